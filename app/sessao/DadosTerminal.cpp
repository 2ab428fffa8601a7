/*
 * Describes one workstation's settings as data and derives a few tests and display texts from
 * them. Campos() ties each column name to a member and to the value it takes on clearing, and
 * Limpar() hands that table to LimparRegistro. The constructor calls Limpar(), so a fresh record
 * already carries these defaults. Flags are plain texts, so the tests compare with the exact words
 * 'SIM' and 'NAO'.
 */
#include "app/sessao/DadosTerminal.h"

namespace tolv::app {

// The list is a function-local static: it is built on the first call, which may come from the
// first TDadosTerminal constructed, and every later call returns a reference to that same list.
const QList<TCampoRegistro<TDadosTerminal>>& TDadosTerminal::Campos()
{
    using T = TDadosTerminal;
    // These defaults win over the initialisers in the struct, because the constructor clears the
    // record after they have run: VELOCIDADE starts at 0 there but ends at 9600. The two date
    // fields take the markers Agora and Hoje instead of a value, since the list is built once and
    // a time computed here would stay frozen at the first call. A member without an entry here
    // would keep its old value through Limpar().
    static const QList<TCampoRegistro<T>> campos = {
        CampoColuna("IP", &T::IP),
        CampoColuna("NOME", &T::NOME),
        CampoColuna("EMPRESA", &T::EMPRESA),
        CampoColuna("VERSAO", &T::VERSAO, QStringLiteral("NAO")),
        CampoColuna("TIPO_BROWSER", &T::TIPO_BROWSER),
        CampoColuna("DT_VERSAO", &T::DT_VERSAO),
        CampoColuna("DT_ULTIMA_ATUALIZACAO", &T::DT_ULTIMA_ATUALIZACAO, {}, TPadraoCampo::Agora),
        CampoColuna("DATA_SISTEMA", &T::DATA_SISTEMA, {}, TPadraoCampo::Hoje),
        CampoColuna("IMPRIME", &T::IMPRIME, QStringLiteral("NAO")),
        CampoColuna("USAGAVETA", &T::USAGAVETA, QStringLiteral("NAO")),
        CampoColuna("FABIMPRESSORA", &T::FABIMPRESSORA),
        CampoColuna("MODELO", &T::MODELO),
        CampoColuna("PORTA", &T::PORTA, QStringLiteral("USB")),
        CampoColuna("VELOCIDADE", &T::VELOCIDADE, 9600),
        CampoColuna("NVIAS", &T::NVIAS, 1),
        CampoColuna("TIPOIMPRESSORA", &T::TIPOIMPRESSORA, QStringLiteral("NAO")),
        CampoColuna("IMPRIME_FECHAMENTO", &T::IMPRIME_FECHAMENTO, QStringLiteral("NAO")),
        CampoColuna("DESTINO_IMPRESSAO", &T::DESTINO_IMPRESSAO, QStringLiteral("IMPRESSORA")),
        CampoColuna("ESC_POS_DIRETO", &T::ESC_POS_DIRETO, QStringLiteral("NAO")),
        CampoColuna("PAGINA_CODIGO", &T::PAGINA_CODIGO, QStringLiteral("CP850")),
        CampoColuna("TAMANHO_FONTE", &T::TAMANHO_FONTE, 12),
        CampoColuna("MARGEM_DIREITA", &T::MARGEM_DIREITA),
        CampoColuna("MARGEM_ESQUERDA", &T::MARGEM_ESQUERDA),
        CampoColuna("MARGEM_INFERIOR", &T::MARGEM_INFERIOR),
        CampoColuna("MARGEM_SUPERIOR", &T::MARGEM_SUPERIOR),
        CampoColuna("LARGURA_BOBINA", &T::LARGURA_BOBINA, 80),
        CampoColuna("IMPRIME_DUAS_LINHAS", &T::IMPRIME_DUAS_LINHAS, QStringLiteral("NAO")),
        CampoColuna("ESPACO_ENTRE_LINHAS", &T::ESPACO_ENTRE_LINHAS, QStringLiteral("NAO")),
        CampoColuna("LINHAS_ENTRE_CUPOM", &T::LINHAS_ENTRE_CUPOM, QStringLiteral("NAO")),
        CampoColuna("SERIE", &T::SERIE, QStringLiteral("NAO")),
        CampoColuna("NUMERACAO_INICIAL", &T::NUMERACAO_INICIAL, 1),
        CampoColuna("CONTINGENCIA", &T::CONTINGENCIA, QStringLiteral("NAO")),
        CampoColuna("LOGADO", &T::LOGADO, QStringLiteral("NAO")),
        CampoColuna("EH_CAIXA", &T::EH_CAIXA, QStringLiteral("NAO")),
        CampoColuna("FLAG", &T::FLAG, QStringLiteral("NAO")),
        CampoColuna("BALANCA_PORTA", &T::BALANCA_PORTA, QStringLiteral("NAO")),
        CampoColuna("BALANCA_MARCA", &T::BALANCA_MARCA, QStringLiteral("NAO")),
        CampoColuna("BALANCA_PARIDADE", &T::BALANCA_PARIDADE, QStringLiteral("NONE")),
        CampoColuna("BALANCA_STOPBITS", &T::BALANCA_STOPBITS, QStringLiteral("NAO")),
        CampoColuna("BALANCA_HANDSHAKING", &T::BALANCA_HANDSHAKING, QStringLiteral("NONE")),
        CampoColuna("BALANCA_VELOCIDADE", &T::BALANCA_VELOCIDADE, QStringLiteral("NAO")),
        CampoColuna("BALANCA_DATABITS", &T::BALANCA_DATABITS, QStringLiteral("NAO")),
        CampoColuna("VBCUFDEST", &T::VBCUFDEST),
        CampoColuna("PFCPUFDEST", &T::PFCPUFDEST),
        CampoColuna("PICMSUFDEST", &T::PICMSUFDEST),
        CampoColuna("PICMSINTER", &T::PICMSINTER),
        CampoColuna("PICMSINTERPART", &T::PICMSINTERPART),
        CampoColuna("VFCPUFDEST", &T::VFCPUFDEST),
        CampoColuna("VICMSUFDEST", &T::VICMSUFDEST),
        CampoColuna("VICMSUFREMET", &T::VICMSUFREMET),
        CampoColuna("CALCULA_ST", &T::CALCULA_ST, QStringLiteral("NAO")),
        CampoColuna("IVA_ST", &T::IVA_ST),
        CampoColuna("ICMS_ST", &T::ICMS_ST),
        CampoColuna("BICMS_ST", &T::BICMS_ST),
        CampoColuna("VLR_ICMS_ST", &T::VLR_ICMS_ST),
        CampoColuna("BCICMS", &T::BCICMS),
        CampoColuna("NFCE_DANFE", &T::NFCE_DANFE, QStringLiteral("ESCPOS")),
        CampoColuna("MODELOESCPOS", &T::MODELOESCPOS),
        CampoColuna("PORTAESCPOS", &T::PORTAESCPOS),
        CampoColuna("ABRIRGAVETA", &T::ABRIRGAVETA, QStringLiteral("NAO")),
        CampoColuna("PDVTIPOFISCAL", &T::PDVTIPOFISCAL, QStringLiteral("FISCAL")),
        CampoColuna("NFCE_CFOP", &T::NFCE_CFOP, 5102),
        CampoColuna("NFCE_QRCODE", &T::NFCE_QRCODE, 1),
        CampoColuna("SAT_CFOP", &T::SAT_CFOP, 5102),
        CampoColuna("SATASSINATURA", &T::SATASSINATURA),
        CampoColuna("SATCODATIV", &T::SATCODATIV),
        CampoColuna("SATDLL", &T::SATDLL),
        CampoColuna("CREDIARIO", &T::CREDIARIO),
        CampoColuna("TIPO_PDV", &T::TIPO_PDV, QStringLiteral("NORMAL")),
    };
    return campos;
}

void TDadosTerminal::Limpar()
{
    LimparRegistro(*this, Campos());
}

// Both the port and the maker must differ from 'NAO', the text each takes on clearing, so a fresh
// record reports no scale. With a port chosen and the maker still 'NAO' the answer is also false.
bool TDadosTerminal::UsaBalanca() const
{
    return BALANCA_PORTA != QLatin1String("NAO") && BALANCA_MARCA != QLatin1String("NAO");
}

QString TDadosTerminal::DescricaoCompleta() const
{
    // The three texts go in through a single arg() call, so a percent mark followed by a digit
    // inside a terminal name is not taken for a placeholder. NOME CAIXA01 with TIPO_PDV NORMAL
    // gives a text that starts with CAIXA01 and ends with "- NORMAL", before any cash mark.
    QString descricao = QStringLiteral("%1 (%2) - %3").arg(NOME, IP, TIPO_PDV);
    if (EhCaixa())
        descricao += QStringLiteral(" [CAIXA]");
    return descricao;
}

QString TDadosTerminal::ConfiguracaoImpressao() const
{
    // The roll width needs its own arg() call because the call with several arguments takes only
    // strings. It fills %4, the one placeholder left: port USB and width 80 end the text with
    // "Porta: USB - Bobina: 80mm".
    return QStringLiteral("Impressora: %1 %2 - Porta: %3 - Bobina: %4mm")
        .arg(FABIMPRESSORA, MODELO, PORTA)
        .arg(LARGURA_BOBINA);
}

} // namespace tolv::app
