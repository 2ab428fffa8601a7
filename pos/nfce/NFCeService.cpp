#include "pos/nfce/NFCeService.h"
#include "invoices/nfce/TributosVenda.h"
#include "invoices/emissao/ErroCadastroNFe.h"

#include "app/banco/TransacaoPropria.h"
#include "app/log/SistemaMensagens.h"
#include "app/sessao/DadosEmpresa.h"
#include "app/sessao/DadosTerminal.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/documentos/NumerosGuardados.h"
#include "app/documentos/RegistroVenda.h"
#include "app/utilitarios/Utilitarios.h"
#include "fiscal/model/CodigosGerais.h"
#include "fiscal/model/NFe.h"
#include "fiscal/printing/danfce/FiscalNFeDANFCeFortes.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "fiscal/sefaz/mensagens/SituacaoDocumento.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/MensagemSefaz.h"
#include "fiscal/sefaz/nfe/DocumentoRegistro.h"
#include "fiscal/sefaz/nfe/ErroSchemaNFe.h"
#include "fiscal/sefaz/nfe/NotaFiscal.h"
#include "fiscal/sefaz/nfe/NotasFiscais.h"
#include "fiscal/sefaz/nfe/ProtocoloDenegado.h"
#include "fiscal/sefaz/webservices/NFeConsulta.h"
#include "fiscal/sefaz/webservices/NFeRecepcao.h"
#include "fiscal/sefaz/webservices/NFeRetRecepcao.h"
#include "fiscal/sefaz/webservices/WebServices.h"
#include "platform/core/Errors.h"
#include "platform/core/PontoDeControle.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/devices/FiscalPosPrinter.h"
#include "platform/toolkit/ChaveAcesso.h"
#include "pos/cliente/ClienteRecord.h"
#include "pos/modulo/ModuloPDV.h"

#include <QFileInfo>

namespace tolv::pos {

namespace {

const QString kTituloProcessando = QStringLiteral("Processando NFC-e");
const QString kTituloContingencia = QStringLiteral("Processando NFC-e em contingência (sem conexão com a SEFAZ)");
const QString kNFCe = QStringLiteral("NFC-e");
// What completes a closing that stopped: the sale stays open with its number and payments.
const QString kConcluirVenda = QStringLiteral("conclua a venda de novo (F5)");
// The send's answer when SEFAZ holds the number under another key, and the query's answer naming it.
constexpr int kNumeroDeOutraChave = 539;
// The send's answer for a number voided at SEFAZ: no document ever takes it.
constexpr int kNumeroInutilizado = 206;

bool Autorizada(int aCStat) { return fiscal::SituacaoAutorizada(aCStat); }
bool Denegada(int aCStat) { return fiscal::SituacaoDenegada(aCStat); }

QString TextoDe(const std::exception& e) { return app::TSistemaMensagens::TextoDoErro(e); }

// The schema check's first error of a document that failed it, for the cashier and the
// accountant: the item and the field it is about, then the check's own words.
QString ErroDoSchema(const fiscal::NotaFiscal& aNota)
{
    const fiscal::TErroSchemaNFe erro = fiscal::PrimeiroErroSchema(aNota);
    const QString texto = QStringLiteral("A NFC-e nº %1 não passou na validação do schema").arg(aNota.NFe().Ide.nNF);
    return erro.Local().isEmpty() ? texto + QStringLiteral(" - ") + erro.Mensagem
                                  : texto + QStringLiteral(": ") + invoices::TextoErroCadastro(erro);
}

// The wait box closed when the call ends, however it ends.
struct TFecharEspera
{
    ~TFecharEspera() { app::TSistemaMensagens::MsgEsperar({}, {}, false); }
};

} // namespace

TNFCeService::TNFCeService(TModuloPDV& aModuloPDV)
    : FModuloPDV(aModuloPDV)
    , FiscalNFe(aModuloPDV.FiscalNFe1())
    , FiscalPosPrinter(aModuloPDV.FiscalPosPrinter1())
    , mCliente(std::make_unique<TClienteRecord>())
{
    FiscalNFe.OnStatusChange = [this](fiscal::TFiscalDFe& Sender) { TratarStatusNFCe(Sender); };
    FiscalNFe.OnTransmitError = [this](int HttpError, int InternalError, const QString& URL, const QString& Dados,
                                       const QString& SoapAction, bool& Retentar, bool& Tratado) {
        TratarErroTransmissao(HttpError, InternalError, URL, Dados, SoapAction, Retentar, Tratado);
    };
    ConfigurarImpressora();
}

TNFCeService::~TNFCeService()
{
    FiscalNFe.OnStatusChange = nullptr;
    FiscalNFe.OnTransmitError = nullptr;
    if (FiscalNFe.DANFE() == FDANFCeImpressora || FiscalNFe.DANFE() == FDANFCeRelatorio)
        FiscalNFe.setDANFE(&FModuloPDV.FiscalNFeDANFeESCPOS1());
}

void TNFCeService::SubstituirDANFCe(fiscal::TFiscalNFeDANFCEClass* aImpressora, fiscal::TFiscalNFeDANFCEClass* aRelatorio)
{
    FDANFCeImpressora = aImpressora;
    FDANFCeRelatorio = aRelatorio;
    FiscalNFe.setDANFE(&DANFCeImpressora());
}

fiscal::TFiscalNFeDANFCEClass& TNFCeService::DANFCeImpressora() const
{
    return FDANFCeImpressora ? *FDANFCeImpressora : FModuloPDV.FiscalNFeDANFeESCPOS1();
}

fiscal::TFiscalNFeDANFCEClass& TNFCeService::DANFCeRelatorio() const
{
    return FDANFCeRelatorio ? *FDANFCeRelatorio : FModuloPDV.FiscalNFeDANFCeFortes1();
}

void TNFCeService::Esperar(const QString& aTexto)
{
    // A closing without a connection says so in the wait window's title for all its steps.
    app::TSistemaMensagens::MsgEsperar(FContigencia ? kTituloContingencia : kTituloProcessando, aTexto, true);
}

void TNFCeService::Erro(const QString& aTexto)
{
    if (OnNFCeError)
        OnNFCeError(*this, aTexto);
}

void TNFCeService::Falhar(TTipoFalha aTipo, const QString& aTexto)
{
    FTipoFalha = aTipo;
    FFalha = aTexto;
}

QString TNFCeService::MensagemDaFalha(bool aTentativasEsgotadas) const
{
    QString texto = FFalha.isEmpty() ? QStringLiteral("A NFC-e nº %1 não foi processada.").arg(FNumeroAtual) : FFalha;
    if (aTentativasEsgotadas)
        texto = QStringLiteral("Após %1 tentativas: ").arg(MaxTentativas) + texto;
    const QString aberta = kConcluirVenda + QStringLiteral(": ela continua aberta com a NFC-e nº %1.").arg(FNumeroAtual);
    // Numbers SEFAZ already holds (voided elsewhere, or another document's), one after another:
    // nothing is wrong in the sale, the next closing leaves this one too.
    if (aTentativasEsgotadas)
        return texto + QStringLiteral("\rNada precisa ser corrigido: os números tentados já estavam inutilizados ou usados "
                                      "na SEFAZ, fora desta venda. Conclua a venda de novo (F5): ela continua aberta e "
                                      "deixa o número %1 pelo seguinte.")
                           .arg(FNumeroAtual);
    switch (FTipoFalha) {
    case TTipoFalha::Sefaz: return texto + QStringLiteral("\rCorrija o que a SEFAZ apontou e ") + aberta;
    case TTipoFalha::Schema: return texto + QStringLiteral("\rCorrija o cadastro indicado e ") + aberta;
    case TTipoFalha::Conexao: // the connection's message names the key that completes it
    case TTipoFalha::Parada: return texto;
    case TTipoFalha::Outra: break;
    }
    return texto + QStringLiteral("\rSe o problema continuar, ") + aberta;
}

void TNFCeService::ConfigurarImpressora()
{
    if (!FConfigCache.CacheValido) {
        const app::TDadosTerminal& terminal = app::SessaoEmpresa().TerminalAtual();
        FConfigCache.ModeloEscPos = terminal.MODELOESCPOS;
        FConfigCache.PortaEscPos = terminal.PORTAESCPOS;
        FConfigCache.TipoDANFE = terminal.NFCE_DANFE;
        FConfigCache.CacheValido = true;
    }
    fiscal::TFiscalNFeDANFCEClass& danfce = DANFCeImpressora();
    danfce.Sistema = QStringLiteral("Tolv - PDV | NFC-e");
    FiscalNFe.setDANFE(&danfce);

    FiscalPosPrinter.Desativar();
    FiscalPosPrinter.SetModelo(app::TUtilitarios::StrToModeloPosPrinter(FConfigCache.ModeloEscPos));
    FiscalPosPrinter.SetPorta(FConfigCache.PortaEscPos.trimmed());
    FiscalPosPrinter.SetColunasFonteNormal(48);
    FiscalPosPrinter.SetLinhasEntreCupons(7);
    FiscalPosPrinter.SetTimeOut(10000);
    FiscalPosPrinter.SetCortaPapel(true);
}

void TNFCeService::ImprimirDANFCe(bool ViaConsumidor)
{
    fiscal::NotaFiscal& nota = FiscalNFe.NotasFiscais().Items(0);
    const QString tipo = FConfigCache.TipoDANFE.trimmed().toUpper();
    const bool impressoraDeCupom = tipo == QLatin1String("PDV") || tipo == QLatin1String("ESCPOS");
    FDANFCeSalvo.clear();
    if (impressoraDeCupom && FConfigCache.PortaEscPos.trimmed().isEmpty()) {
        fiscal::TFiscalNFeDANFCEClass& relatorio = DANFCeRelatorio();
        relatorio.ViaConsumidor = ViaConsumidor;
        FiscalNFe.setDANFE(&relatorio);
        relatorio.ImprimirDANFEPDF(&nota.NFe());
        FDANFCeSalvo = relatorio.ArquivoPDF();
        app::TSistemaMensagens::Logar(QStringLiteral("Terminal sem porta de impressora de cupom: DANFCe da NFC-e %1 salvo em %2")
                                          .arg(FNumeroAtual)
                                          .arg(FDANFCeSalvo),
                                      app::TTipoMensagem::tmAviso);
        return;
    }
    if (impressoraDeCupom) {
        fiscal::TFiscalNFeDANFCEClass& danfce = DANFCeImpressora();
        danfce.ViaConsumidor = ViaConsumidor;
        FiscalNFe.setDANFE(&danfce);
        danfce.ImprimirDANFE(&nota.NFe());
        if (!FiscalPosPrinter.Ativo())
            FiscalPosPrinter.Ativar();
        FiscalPosPrinter.PularLinhas(3);
    } else {
        fiscal::TFiscalNFeDANFCEClass& relatorio = DANFCeRelatorio();
        relatorio.ViaConsumidor = ViaConsumidor;
        FiscalNFe.setDANFE(&relatorio);
        FiscalNFe.NotasFiscais().Imprimir();
    }
}

bool TNFCeService::ImprimirRegistrada(int aIDVenda)
{
    FErroImpressao.clear();
    FDANFCeSalvo.clear();
    FIDVenda = aIDVenda;
    try {
        const QString arquivo = app::TRegistroVenda::Documento(app::dmConexao().DBConexao(), FiscalNFe, aIDVenda);
        fiscal::TNotasFiscais& notas = FiscalNFe.NotasFiscais();
        notas.Clear();
        if (arquivo.isEmpty() || !QFileInfo(arquivo).isFile() || !notas.LoadFromFile(arquivo) || notas.Count() == 0)
            throw core::Error(QStringLiteral("O documento da venda não foi encontrado neste computador: ") + arquivo);
        FNumeroAtual = notas.Items(0).NFe().Ide.nNF;
        ConfigurarImpressora();
        TributosDaVenda(aIDVenda);
        ImprimirDANFCe(true);
        return true;
    } catch (const std::exception& e) {
        FErroImpressao = TextoDe(e);
        app::TSistemaMensagens::LogarExcecao(e, QStringLiteral("Impressão do DANFCe da venda %1").arg(aIDVenda));
        return false;
    }
}

bool TNFCeService::ImprimeNaImpressoraDeCupom()
{
    ConfigurarImpressora();
    const QString tipo = FConfigCache.TipoDANFE.trimmed().toUpper();
    return (tipo == QLatin1String("PDV") || tipo == QLatin1String("ESCPOS")) && !FConfigCache.PortaEscPos.trimmed().isEmpty();
}

void TNFCeService::TributosDaVenda(int aIDVenda)
{
    const invoices::TTributosVenda tributos = app::EmLeituraPropria(
        app::dmConexao().DBConexao(), [&](db::Transaction& t) { return invoices::LerTributosVenda(t, aIDVenda); });
    for (fiscal::TFiscalNFeDANFCEClass* danfce : {&DANFCeImpressora(), &DANFCeRelatorio()})
        invoices::DefinirTributos(*danfce, tributos);
}

void TNFCeService::Reimprimir(int aIDVenda, const QString& aArquivo, const QString& aProtocolo)
{
    ConfigurarImpressora();
    TributosDaVenda(aIDVenda);
    FiscalNFe.NotasFiscais().Clear();
    if (!FiscalNFe.NotasFiscais().LoadFromFile(aArquivo) || FiscalNFe.NotasFiscais().Count() == 0)
        throw core::Error(QStringLiteral("Arquivo XML inválido: ") + aArquivo);
    fiscal::TFiscalNFeDANFCEClass& danfce = DANFCeImpressora();
    danfce.Protocolo = FiscalNFe.NotasFiscais().Items(0).NFe().procNFe.nProt.trimmed().isEmpty() ? aProtocolo : QString();
    struct TLimpar
    {
        fiscal::TFiscalNFeDANFCEClass& d;
        ~TLimpar() { d.Protocolo.clear(); }
    } limpar{danfce};
    FNumeroAtual = FiscalNFe.NotasFiscais().Items(0).NFe().Ide.nNF;
    ImprimirDANFCe(true);
}

void TNFCeService::PrepararVenda(const TVendaFiscalInfo& aVendaInfo)
{
    FIDVenda = aVendaInfo.IDVenda;
    FNumeroAtual = aVendaInfo.NumeroNotaFiscal;
    mCliente->Limpar();
    if (aVendaInfo.IDCliente > 0)
        mCliente->GetByID(aVendaInfo.IDCliente);
    else if (!aVendaInfo.CPFCNPJCliente.trimmed().isEmpty())
        mCliente->GetCliente(aVendaInfo.CPFCNPJCliente);
    else
        mCliente->GetByID(1);
}

int TNFCeService::NovoNumero()
{
    db::Database& banco = app::dmConexao().DBConexao();
    app::TTransacaoIniciada t(banco);
    const int numero = app::TUtilitarios::GetNumeroNFCe(*t, app::SessaoEmpresa().DadosEmpresa().EMPRESA);
    db::Query q(banco, *t,
                QStringLiteral("UPDATE VENDAS SET NUMERO_NOTAFISCAL = :NUMERO, NFE_CNF = :CNF WHERE CODIGO = :CODIGO"));
    q.setInt(QStringLiteral("NUMERO"), numero);
    q.setInt(QStringLiteral("CNF"), toolkit::GerarCodigoNumerico(numero));
    q.setInt(QStringLiteral("CODIGO"), FIDVenda);
    q.execute();
    // The sale's titles and card rows name its NFC-e: the new number, with it.
    for (const char* tabela : {"FIN_CTARECEBER", "FIN_CARTAO"}) {
        db::Query titulos(banco, *t,
                          QStringLiteral("UPDATE %1 SET NOTAFISCAL = :NUMERO WHERE IDVENDA = :CODIGO").arg(QLatin1String(tabela)));
        titulos.setString(QStringLiteral("NUMERO"), QString::number(numero));
        titulos.setInt(QStringLiteral("CODIGO"), FIDVenda);
        titulos.execute();
    }
    t.Confirmar();
    return numero;
}

bool TNFCeService::DeixarNumero(TResultadoTentativa aMotivo)
{
    Esperar(QStringLiteral("Gerando nova numeração..."));
    const int deixado = FNumeroAtual;
    const bool inutilizado = aMotivo == TResultadoTentativa::NumeroInutilizado;
    try {
        FNumeroAtual = NovoNumero();
        ++FNumerosGerados;
        if (OnNumeroNFCe)
            OnNumeroNFCe(FNumeroAtual);
        // The sale holds its new number now: the voided one is booked as voided, so no draw and no
        // other terminal takes it again.
        if (inutilizado)
            app::EmTransacaoPropria(app::dmConexao().DBConexao(), [&](db::Transaction& t) {
                const app::TDadosEmpresa& empresa = app::SessaoEmpresa().DadosEmpresa();
                app::TNumerosGuardados::RegistrarInutilizados(t, empresa.EMPRESA, 65, empresa.NFCE_SERIE, deixado, deixado);
            });
    } catch (const std::exception& e) {
        Falhar(TTipoFalha::Outra, QStringLiteral("Erro ao gerar novo número NFCe: ") + TextoDe(e));
        return false;
    }
    if (inutilizado) {
        const QString texto = QStringLiteral("O número %1 da NFC-e está inutilizado na SEFAZ (%2).\r"
                                             "A venda deixa esse número e passa a usar o número %3.")
                                  .arg(deixado)
                                  .arg(fiscal::TMensagemSefaz::Resposta(kNumeroInutilizado, FMotivoInutilizado))
                                  .arg(FNumeroAtual);
        app::TSistemaMensagens::Logar(QString(texto).replace(QLatin1Char('\r'), QLatin1Char(' ')),
                                      app::TTipoMensagem::tmAtencao, true);
        app::TSistemaMensagens::Atencao(texto, QStringLiteral("Numeração NFC-e"));
    }
    if (aMotivo == TResultadoTentativa::NumeroOcupado) {
        QString texto = QStringLiteral("O número %1 da NFC-e já pertence a outro documento na SEFAZ (chave %2).\r"
                                       "A venda deixa esse número e passa a usar o número %3.")
                            .arg(deixado)
                            .arg(FChaveOcupante)
                            .arg(FNumeroAtual);
        if (const QString propria = fiscal::TMensagemSefaz::ChaveDoProprioEmitente(
                FChaveOcupante, app::SessaoEmpresa().DadosEmpresa().CNPJ, QStringLiteral("NFC-e"));
            !propria.isEmpty())
            texto += QLatin1Char('\r') + propria;
        app::TSistemaMensagens::Logar(QString(texto).replace(QLatin1Char('\r'), QLatin1Char(' ')),
                                      app::TTipoMensagem::tmAtencao, true);
        app::TSistemaMensagens::Atencao(texto, QStringLiteral("Numeração NFC-e"));
    }
    return true;
}

bool TNFCeService::NFCeEnviar(const TVendaFiscalInfo& aVendaInfo)
{
    FErroImpressao.clear();
    FRegistradaSemDocumento.clear();
    FNumerosGerados = 0;
    if (!aVendaInfo.TipoVendaFiscal) {
        Erro(QStringLiteral("Venda não é fiscal"));
        return false;
    }
    if (aVendaInfo.NaturezaFiscal != QLatin1String("NFCE")) {
        Erro(QStringLiteral("Natureza fiscal não é NFC-e"));
        return false;
    }

    // The fiscal settings and the secrets as the database holds them now: one changed on another
    // terminal is used at once, and a terminal that cannot read them issues nothing (no number
    // drawn, nothing signed).
    try {
        FModuloPDV.AtualizarConfiguracaoFiscal();
    } catch (const std::exception& erro) {
        Erro(core::messageOf(erro));
        return false;
    }

    TFecharEspera fechar;
    bool sucesso = false;
    FCodigoStatus = 0;
    FFalha.clear();
    FTipoFalha = TTipoFalha::Outra;
    int tentativa = 0;
    // A sale whose document another road recorded meanwhile is never composed again: its closing
    // concludes it from its record.
    if (app::TRegistroVenda::Guarda(app::dmConexao().DBConexao(), aVendaInfo.IDVenda) == app::TGuardaVenda::Concluida) {
        Falhar(TTipoFalha::Parada,
               QStringLiteral("A NFC-e da venda %1 já foi registrada por outro terminal ou pela recuperação de vendas: "
                              "nada foi enviado. Conclua a venda (F5) para encerrá-la com o que foi registrado.")
                   .arg(aVendaInfo.IDVenda));
        Erro(FFalha);
        return false;
    }
    PrepararVenda(aVendaInfo);
    ConfigurarImpressora();

    FContigencia = !app::TUtilitarios::CheckInternet();
    FParalisada = false;
    if (FContigencia)
        Esperar(QStringLiteral("Modo contingência detectado..."));
    if (FNumeroAtual <= 0) {
        FNumeroAtual = NovoNumero();
        if (OnNumeroNFCe)
            OnNumeroNFCe(FNumeroAtual);
    }

    // A document of this number and key sent before may have been authorised while its answer was
    // lost: SEFAZ is asked about the kept document first, and an authorised one is the sale's
    // document. It is composed again only once SEFAZ says its key is unknown; when SEFAZ cannot
    // say, the closing stops here with everything as it was.
    bool parada = false;
    TResultadoTentativa resultado = ConsultarEnviado(FNumeroAtual, CodigoNumericoGravado(FIDVenda, FNumeroAtual));
    switch (resultado) {
    case TResultadoTentativa::Sucesso:
        sucesso = true;
        tentativa = 1;
        break;
    case TResultadoTentativa::Parada:
        parada = true;
        break;
    default:
        break;
    }
    while (!sucesso && !parada) {
        if (resultado == TResultadoTentativa::Duplicidade || resultado == TResultadoTentativa::NumeroOcupado
            || resultado == TResultadoTentativa::NumeroInutilizado) {
            if (!DeixarNumero(resultado))
                break;
        }
        ++tentativa;
        Esperar(tentativa == 1 ? QStringLiteral("Gerando documento fiscal nº %1...").arg(FNumeroAtual)
                               : QStringLiteral("Nova tentativa (%1/%2) - NFCe nº %3...")
                                     .arg(tentativa)
                                     .arg(MaxTentativas)
                                     .arg(FNumeroAtual));
        const QString lote = app::TUtilitarios::GerarLoteNFe();
        MontarNFCe(FNumeroAtual, FContigencia);
        ConferirRegrasNFCe();

        resultado = Tentar(tentativa, lote);
        if (resultado == TResultadoTentativa::Paralisado && !FContigencia) {
            EntrarEmContingencia();
            continue;
        }
        sucesso = resultado == TResultadoTentativa::Sucesso;
        parada = resultado == TResultadoTentativa::Parada;
        const bool deixar = resultado == TResultadoTentativa::Duplicidade || resultado == TResultadoTentativa::NumeroOcupado
                            || resultado == TResultadoTentativa::NumeroInutilizado;
        if (!deixar || tentativa >= MaxTentativas)
            break;
    }

    if (sucesso && !FRegistradaSemDocumento.isEmpty()) {
        // Recorded from SEFAZ's answer: no document to write back nor to print.
        app::TSistemaMensagens::MsgEsperar({}, {}, false);
        app::TSistemaMensagens::Atencao(FRegistradaSemDocumento, QStringLiteral("NFC-e autorizada"));
        if (OnNFCeSuccess)
            OnNFCeSuccess(*this, QString());
    } else if (sucesso) {
        const bool denegada = Denegada(FCodigoStatus);
        Esperar(denegada ? QStringLiteral("Gravando NFC-e denegada...") : QStringLiteral("Documento processado com sucesso!"));
        GravarRetornoNFCe();
        app::TSistemaMensagens::MsgEsperar({}, {}, false);
        if (denegada)
            app::TSistemaMensagens::Erro(QStringLiteral("A SEFAZ denegou a NFC-e nº %1: %2\rO número fica registrado como "
                                                        "denegado e a venda foi concluída.")
                                             .arg(FNumeroAtual)
                                             .arg(fiscal::TMensagemSefaz::Resposta(FCodigoStatus, FMotivoNegada)),
                                         QStringLiteral("Erro NFC-e"));
        if (!FDANFCeSalvo.isEmpty())
            app::TSistemaMensagens::Informar(
                QStringLiteral("Este terminal não tem impressora de cupom (porta em branco nas configurações do "
                               "terminal).\rO DANFCe da NFC-e nº %1 foi salvo em:\r%2")
                    .arg(FNumeroAtual)
                    .arg(FDANFCeSalvo),
                QStringLiteral("Impressão NFC-e"));
        if (!FErroImpressao.isEmpty())
            app::TSistemaMensagens::Erro(QStringLiteral("A NFC-e foi emitida, mas o DANFCe não foi impresso:\r")
                                             + FErroImpressao
                                             + QStringLiteral("\rReimprima-o pela lista de NFC-e do terminal."),
                                         QStringLiteral("Impressão NFC-e"));
        if (OnNFCeSuccess) {
            const auto& notas = FiscalNFe.NotasFiscais();
            OnNFCeSuccess(*this, notas.Count() > 0 ? notas.Items(0).NFe().procNFe.chNFe
                                                   : QStringLiteral("NFC-e processada com sucesso"));
        }
    } else {
        // One failure, one message: what failed and what the cashier can do.
        app::TSistemaMensagens::MsgEsperar({}, {}, false);
        const bool esgotadas = !parada && tentativa >= MaxTentativas
                               && (resultado == TResultadoTentativa::Duplicidade
                                   || resultado == TResultadoTentativa::NumeroOcupado
                                   || resultado == TResultadoTentativa::NumeroInutilizado);
        Erro(MensagemDaFalha(esgotadas));
    }
    return sucesso;
}

TNFCeService::TResultadoTentativa TNFCeService::Tentar(int aTentativa, const QString& aLote)
{
    // The document is written back after the attempt, unless it failed its checks: then it never
    // left the program, and its file goes (it is no document SEFAZ may hold). The attempt writes
    // its document itself, once signed and once answered: the component's own saves (at signing,
    // of the processed document) wait until it ends.
    struct TGravarXML
    {
        TNFCeService& s;
        bool& salvar;
        const bool salvarAntes = salvar;
        bool descartar = false;
        ~TGravarXML()
        {
            salvar = salvarAntes;
            if (descartar)
                s.Descartar();
            else
                s.GravarXMLDocumento();
        }
    } gravarAoFim{*this, FiscalNFe.Configuracoes().Arquivos().Salvar};
    gravarAoFim.salvar = false;
    FXMLGravado.clear();

    if (FContigencia) {
        try {
            EmitirContingencia();
        } catch (const std::exception&) {
            if (!FalhaDeSchema())
                throw;
            gravarAoFim.descartar = true;
            return TResultadoTentativa::Falha;
        }
        return TResultadoTentativa::Sucesso;
    }

    DANFCeImpressora().ViaConsumidor = true;
    db::Database& banco = app::dmConexao().DBConexao();
    try {
        // The signed document is on disk, and recorded as the sale's, before it leaves: when the
        // answer is lost (the terminal dies while SEFAZ answers), the next start finds it and asks
        // SEFAZ about it. It is signed and checked once, and the lot carries that very document
        // (the component's Enviar would sign and check it again).
        FiscalNFe.NotasFiscais().Assinar();
        FiscalNFe.NotasFiscais().Validar();
        app::TRegistroVenda::Registrar(banco, FiscalNFe, FIDVenda);
        FXMLGravado = FiscalNFe.NotasFiscais().Items(0).XMLOriginal();
        core::PontoDeControle("nfce.assinada");
        FFalhaTransporte = false;
        // A lot SEFAZ receives to process later is at SEFAZ: its receipt is kept with the sale.
        const app::TRegistroVenda::TGuardaRecibo recibo(banco, FiscalNFe, FIDVenda);
        fiscal::TWebServices& ws = FiscalNFe.WebServices();
        ws.Enviar().Clear();
        ws.Retorno().Clear();
        if (!ws.Envia(aLote, true, false)) {
            const fiscal::TRespostaEnvio resposta = fiscal::TDocumentoRegistro::RespostaDoEnvio(FiscalNFe);
            if (resposta.Pendente || fiscal::TDocumentoRegistro::ServicoParalisado(resposta.cStat))
                return Responder(resposta, gravarAoFim.descartar);
            // The document may have reached SEFAZ: it is not issued again in contingency under
            // another key of the same number; the next closing asks SEFAZ about it first.
            return SemResposta();
        }
    } catch (const TParadaSilenciosa&) {
        throw;
    } catch (const std::exception& e) {
        // A document the schema check refused never left: no answer, no duplicate, the same number.
        if (FalhaDeSchema()) {
            gravarAoFim.descartar = true;
            return TResultadoTentativa::Falha;
        }
        // SEFAZ answered (the document's protocol, or the lot received): its code decides (a
        // refusal whose text mentions the key, such as 539, is no duplicate). No answer: the words
        // of the error.
        const fiscal::TRespostaEnvio resposta = fiscal::TDocumentoRegistro::RespostaDoEnvio(FiscalNFe);
        if (resposta.Pendente || (resposta.cStat > 0 && !Autorizada(resposta.cStat)))
            return Responder(resposta, gravarAoFim.descartar);
        // A request that never left is no document SEFAZ may hold.
        if (fiscal::TDocumentoRegistro::EnvioNaoChegou(FiscalNFe))
            gravarAoFim.descartar = true;
        const QString texto = TextoDe(e);
        const QString maiusculo = texto.toUpper();
        if (maiusculo.contains(QLatin1String("DUPLICIDADE")) || maiusculo.contains(QLatin1String("DUPLICATE"))
            || maiusculo.contains(QLatin1String("CHAVE DE ACESSO")))
            return ConsultarDuplicidade();
        if (FFalhaTransporte)
            return SemResposta();
        Falhar(TTipoFalha::Outra, QStringLiteral("A NFC-e nº %1 não foi autorizada: %2")
                                      .arg(FNumeroAtual)
                                      .arg(fiscal::TMensagemSefaz::Falha(FiscalNFe, e)));
        return TResultadoTentativa::Falha;
    }

    core::PontoDeControle("nfce.enviada");
    return Responder(fiscal::TDocumentoRegistro::RespostaDoEnvio(FiscalNFe), gravarAoFim.descartar);
}

TNFCeService::TResultadoTentativa TNFCeService::Responder(const fiscal::TRespostaEnvio& aResposta, bool& aDescartar)
{
    FCodigoStatus = aResposta.cStat;
    // A lot SEFAZ received and has not settled: the document is at SEFAZ, kept with its receipt.
    if (aResposta.Pendente)
        return TratarRegistro(fiscal::TDocumentoRegistro::LotePendente(FiscalNFe, aResposta));
    if (Autorizada(aResposta.cStat)) {
        ImprimirAutorizada(QStringLiteral("NFCe autorizada! Imprimindo cupom..."));
        return TResultadoTentativa::Sucesso;
    }
    if (Denegada(aResposta.cStat))
        return GravarNegada(aResposta.cStat, aResposta.Motivo);
    if (aResposta.cStat == 204)
        return ConsultarDuplicidade();
    if (aResposta.cStat == kNumeroDeOutraChave)
        return ConsultarNumeroOcupado(aResposta.Motivo, aDescartar);
    if (aResposta.cStat == kNumeroInutilizado) {
        // SEFAZ took nothing of it and never will take this number: the sale leaves it.
        aDescartar = true;
        FMotivoInutilizado = aResposta.Motivo;
        Falhar(TTipoFalha::Sefaz, QStringLiteral("A SEFAZ recusou a NFC-e nº %1: %2")
                                      .arg(FNumeroAtual)
                                      .arg(fiscal::TMensagemSefaz::Resposta(aResposta.cStat, aResposta.Motivo)));
        return TResultadoTentativa::NumeroInutilizado;
    }
    if (fiscal::TDocumentoRegistro::ServicoParalisado(aResposta.cStat)) {
        // SEFAZ took nothing: the document is no document of record, and the sale goes on in
        // offline contingency with the same number, as in an outage.
        aDescartar = true;
        Falhar(TTipoFalha::Sefaz, fiscal::TMensagemSefaz::Resposta(aResposta.cStat, aResposta.Motivo));
        return TResultadoTentativa::Paralisado;
    }
    if (aResposta.cStat > 0)
        aDescartar = true; // refused: SEFAZ holds nothing of this document
    return Recusada(aResposta.cStat, aResposta.Motivo);
}

TNFCeService::TResultadoTentativa TNFCeService::SemResposta()
{
    // A request that never reached SEFAZ is told apart from an answer lost on its way back: the
    // document of the second may be authorised, and the next closing asks SEFAZ about it.
    const QString falha = fiscal::TMensagemSefaz::Transporte(FiscalNFe);
    if (fiscal::TDocumentoRegistro::EnvioNaoChegou(FiscalNFe)) {
        Falhar(TTipoFalha::Conexao, fiscal::TMensagemSefaz::NaoChegou(kNFCe, FNumeroAtual, falha, kConcluirVenda));
    } else {
        const fiscal::TNotasFiscais& notas = FiscalNFe.NotasFiscais();
        Falhar(TTipoFalha::Conexao,
               fiscal::TMensagemSefaz::RespostaPerdida(kNFCe, FNumeroAtual, notas.Count() > 0 ? notas.Items(0).NumID() : QString(),
                                                       falha, kConcluirVenda));
    }
    return TResultadoTentativa::Falha;
}

TNFCeService::TResultadoTentativa TNFCeService::Recusada(int aCStat, const QString& aMotivo)
{
    Falhar(TTipoFalha::Sefaz, QStringLiteral("A SEFAZ recusou a NFC-e nº %1: %2")
                                  .arg(FNumeroAtual)
                                  .arg(fiscal::TMensagemSefaz::Resposta(aCStat, aMotivo)));
    return TResultadoTentativa::Falha;
}

bool TNFCeService::FalhaDeSchema()
{
    fiscal::TNotasFiscais& notas = FiscalNFe.NotasFiscais();
    if (notas.Count() == 0 || notas.Items(0).ErroValidacao().isEmpty())
        return false;
    Falhar(TTipoFalha::Schema, ErroDoSchema(notas.Items(0)));
    return true;
}

TNFCeService::TResultadoTentativa TNFCeService::ConsultarDuplicidade()
{
    // SEFAZ already holds this key: its query says whether it holds this very document.
    Esperar(QStringLiteral("Verificando situação do documento..."));
    const fiscal::TResultadoRegistro r = fiscal::TDocumentoRegistro::ConsultarEnviado(FiscalNFe);
    core::PontoDeControle("nfce.consultada");
    // Unknown after a duplicate answer: the number is left for the next one.
    if (r.Situacao == fiscal::TSituacaoRegistro::NaoConsta)
        return TResultadoTentativa::Duplicidade;
    return TratarRegistro(r);
}

TNFCeService::TResultadoTentativa TNFCeService::ConsultarNumeroOcupado(const QString& aMotivo, bool& aDescartar)
{
    // SEFAZ holds this number under another key, or holds this very key (an answer lost before):
    // its query by the key tells which. A number taken by another document is left behind.
    Esperar(QStringLiteral("Verificando situação do documento..."));
    const fiscal::TResultadoRegistro r = fiscal::TDocumentoRegistro::ConsultarEnviado(FiscalNFe);
    core::PontoDeControle("nfce.consultada");
    switch (r.Situacao) {
    case fiscal::TSituacaoRegistro::OutraChave:
        // SEFAZ holds the number under another key and not this one: this document is none of
        // record, and its file goes (a restore would otherwise name it as issued).
        aDescartar = true;
        return TratarRegistro(r);
    case fiscal::TSituacaoRegistro::Autorizado:
    case fiscal::TSituacaoRegistro::Denegado:
    case fiscal::TSituacaoRegistro::Divergente:
    case fiscal::TSituacaoRegistro::Ausente: // the sale's own document under another key
        return TratarRegistro(r);
    default:
        break;
    }
    // Refused for its number and not found as this sale's: SEFAZ did not take this key.
    aDescartar = true;
    return Recusada(kNumeroDeOutraChave, aMotivo);
}

TNFCeService::TResultadoTentativa TNFCeService::TratarRegistro(const fiscal::TResultadoRegistro& aRegistro)
{
    fiscal::TNotasFiscais& notas = FiscalNFe.NotasFiscais();
    switch (aRegistro.Situacao) {
    case fiscal::TSituacaoRegistro::Autorizado:
        FCodigoStatus = aRegistro.cStat;
        app::TSistemaMensagens::Logar(
            QStringLiteral("NFC-e %1 da venda %2 encontrada autorizada na SEFAZ: chave %3, protocolo %4")
                .arg(FNumeroAtual)
                .arg(FIDVenda)
                .arg(notas.Items(0).NumID(), notas.Items(0).NFe().procNFe.nProt),
            app::TTipoMensagem::tmInfo, true);
        GravarXMLDocumento();
        ImprimirAutorizada(QStringLiteral("Documento já autorizado! Imprimindo cupom..."));
        return TResultadoTentativa::Sucesso;
    case fiscal::TSituacaoRegistro::Denegado:
        FCodigoStatus = aRegistro.cStat;
        return GravarNegada(aRegistro.cStat, aRegistro.Motivo);
    case fiscal::TSituacaoRegistro::Contingencia:
        // Issued in offline contingency (signed, its DANFCe printed or about to be): it is the
        // sale's document, transmitted later like every contingency one.
        FContigencia = true;
        FCodigoStatus = 999;
        app::TSistemaMensagens::Logar(QStringLiteral("NFC-e %1 da venda %2 emitida em contingência encontrada: chave %3")
                                          .arg(FNumeroAtual)
                                          .arg(FIDVenda)
                                          .arg(notas.Items(0).NumID()),
                                      app::TTipoMensagem::tmInfo, true);
        ImprimirAutorizada(QStringLiteral("Imprimindo cupom em contingência..."));
        return TResultadoTentativa::Sucesso;
    case fiscal::TSituacaoRegistro::OutraChave:
        FChaveOcupante = aRegistro.ChaveOcupante;
        return TResultadoTentativa::NumeroOcupado;
    case fiscal::TSituacaoRegistro::Recusado:
        // The lot's receipt brought SEFAZ's refusal: the document is no document of record, and the
        // number is composed again, the same key (a voided number is left for the next one).
        Descartar();
        Recusada(aRegistro.cStat, aRegistro.Motivo);
        if (aRegistro.cStat == kNumeroInutilizado) {
            FMotivoInutilizado = aRegistro.Motivo;
            return TResultadoTentativa::NumeroInutilizado;
        }
        return TResultadoTentativa::Falha;
    case fiscal::TSituacaoRegistro::Divergente:
    case fiscal::TSituacaoRegistro::Processando:
    case fiscal::TSituacaoRegistro::SemConfirmacao:
    case fiscal::TSituacaoRegistro::Ausente: {
        // SEFAZ authorised the key and its document is found nowhere: the sale is recorded from
        // SEFAZ's answer, concluded with the payments its row keeps and cancellable by its key.
        if (aRegistro.AutorizadoSemDocumento()
            && app::TRegistroVenda::RegistrarAutorizadaSemDocumento(app::dmConexao().DBConexao(), FIDVenda, aRegistro)) {
            FCodigoStatus = aRegistro.cStat;
            FRegistradaSemDocumento = app::TRegistroVenda::TextoAutorizadaSemDocumento(FNumeroAtual, aRegistro);
            return TResultadoTentativa::Sucesso;
        }
        // The sale's document SEFAZ holds under another key is the one it asks about from now on.
        if (aRegistro.SobOutraChave)
            app::TRegistroVenda::RegistrarSobOutraChave(app::dmConexao().DBConexao(), FIDVenda, aRegistro.Arquivo);
        const QString texto = fiscal::TDocumentoRegistro::MensagemParada(aRegistro, kNFCe, FNumeroAtual, kConcluirVenda);
        app::TSistemaMensagens::Logar(QString(texto).replace(QLatin1Char('\r'), QLatin1Char(' ')),
                                      app::TTipoMensagem::tmErro, true);
        FProcessando = aRegistro.Situacao == fiscal::TSituacaoRegistro::Processando;
        Falhar(TTipoFalha::Parada, texto);
        return TResultadoTentativa::Parada;
    }
    case fiscal::TSituacaoRegistro::NaoEnviado:
    case fiscal::TSituacaoRegistro::NaoConsta:
        break;
    }
    return TResultadoTentativa::Falha;
}

bool TNFCeService::ImprimirAutorizada(const QString& aTexto)
{
    Esperar(aTexto);
    try {
        ImprimirDANFCe(true);
        return true;
    } catch (const std::exception& e) {
        // The document is authorised: the sale goes on and the DANFCe is printed again later.
        FErroImpressao = TextoDe(e);
        app::TSistemaMensagens::LogarExcecao(e, QStringLiteral("Impressão do DANFCe da NFC-e %1").arg(FNumeroAtual));
        return false;
    }
}

void TNFCeService::EmitirContingencia()
{
    fiscal::NotaFiscal& nota = FiscalNFe.NotasFiscais().Items(0);
    Esperar(QStringLiteral("Processando em modo contingência..."));
    nota.Assinar();
    nota.Validar();
    app::TRegistroVenda::Registrar(app::dmConexao().DBConexao(), FiscalNFe, FIDVenda);
    FXMLGravado = nota.XMLOriginal();
    // Signed, the document is the sale's: a printer that fails leaves it for a reprint from the
    // terminal's NFC-e list, as an authorised one, instead of stopping the closing.
    ImprimirAutorizada(QStringLiteral("Imprimindo cupom em contingência..."));
    core::PontoDeControle("nfce.contingencia");
    FCodigoStatus = 999;
}

TNFCeService::TResultadoTentativa TNFCeService::GravarNegada(int aCStat, const QString& aMotivo)
{
    fiscal::NotaFiscal& nota = FiscalNFe.NotasFiscais().Items(0);
    // The answer's protocol kept with the signed document: the number is used up at SEFAZ, and the
    // denied document is the sale's, printed and written back like an authorised one.
    FProtocoloNegada = fiscal::IncluirProtocoloDenegado(
        nota, FiscalNFe.WebServices().Enviar().RetWS() + FiscalNFe.WebServices().Retorno().RetWS()
                  + FiscalNFe.WebServices().Consulta().RetWS());
    FMotivoNegada = aMotivo;
    FCodigoStatus = aCStat;
    app::TSistemaMensagens::Logar(QStringLiteral("NFC-e denegada: número %1, chave %2, protocolo %3 - %4 %5")
                                      .arg(FNumeroAtual)
                                      .arg(nota.NumID(), FProtocoloNegada)
                                      .arg(aCStat)
                                      .arg(aMotivo),
                                  app::TTipoMensagem::tmErro, true);
    GravarXMLDocumento();
    ImprimirAutorizada(QStringLiteral("NFC-e denegada pela SEFAZ. Imprimindo cupom..."));
    return TResultadoTentativa::Sucesso;
}

void TNFCeService::Descartar()
{
    app::TRegistroVenda::Descartar(app::dmConexao().DBConexao(), FiscalNFe, FIDVenda);
}

void TNFCeService::EntrarEmContingencia()
{
    app::TSistemaMensagens::Logar(QStringLiteral("NFC-e %1 da venda %2: %3. A NFC-e é emitida em contingência.")
                                      .arg(FNumeroAtual)
                                      .arg(FIDVenda)
                                      .arg(FFalha),
                                  app::TTipoMensagem::tmAviso, true);
    FContigencia = true;
    FParalisada = true;
    FFalha.clear();
    FTipoFalha = TTipoFalha::Outra;
    Esperar(QStringLiteral("SEFAZ em paralisação: modo contingência..."));
}

fiscal::TDocumentoGuardado TNFCeService::DocumentoGuardado(int aIDVenda, int aNumero, int aCNF) const
{
    return app::TRegistroVenda::Localizar(app::dmConexao().DBConexao(), FiscalNFe, aIDVenda, 65, aNumero, aCNF);
}

int TNFCeService::CodigoNumericoGravado(int aIDVenda, int aNumero) const
{
    db::Database& banco = app::dmConexao().DBConexao();
    return app::EmLeituraPropria(banco, [&](db::Transaction& t) {
        db::Query q(banco, t,
                    QStringLiteral("SELECT NFE_CNF FROM VENDAS WHERE CODIGO = :CODIGO AND NUMERO_NOTAFISCAL = :NUMERO "
                                   "AND STATUS = 'ABERTO' AND COALESCE(NFE_CHAVEACESSO, '') = ''"));
        q.setInt(QStringLiteral("CODIGO"), aIDVenda);
        q.setInt(QStringLiteral("NUMERO"), aNumero);
        q.open();
        return q.eof() || q.field(0).isNull() ? 0 : q.field(0).asInt();
    });
}

TNFCeService::TResultadoTentativa TNFCeService::ConsultarEnviado(int aNumero, int aCNF)
{
    const fiscal::TDocumentoGuardado documento = DocumentoGuardado(FIDVenda, aNumero, aCNF);
    if (documento.Vazio())
        return TResultadoTentativa::Falha; // never sent: composed as new
    Esperar(QStringLiteral("Verificando situação do documento..."));
    // Without a connection the query would only wait for its time-out.
    return TratarRegistro(fiscal::TDocumentoRegistro::Verificar(FiscalNFe, documento, FContigencia));
}

bool TNFCeService::RecuperarNFCe(int aIDVenda)
{
    int numero = 0;
    {
        db::Database& banco = app::dmConexao().DBConexao();
        numero = app::EmLeituraPropria(banco, [&](db::Transaction& t) {
            db::Query q(banco, t, QStringLiteral("SELECT NUMERO_NOTAFISCAL FROM VENDAS WHERE CODIGO = :CODIGO"));
            q.setInt(QStringLiteral("CODIGO"), aIDVenda);
            q.open();
            return q.eof() ? 0 : q.field(0).asInt();
        });
    }
    const int cnf = CodigoNumericoGravado(aIDVenda, numero);
    FFalha.clear();
    FRegistradaSemDocumento.clear();
    FTipoFalha = TTipoFalha::Outra;
    if (numero <= 0 || cnf <= 0 || DocumentoGuardado(aIDVenda, numero, cnf).Vazio())
        return false; // nothing sent: the closing sends it
    TFecharEspera fechar;
    FIDVenda = aIDVenda;
    FNumeroAtual = numero;
    FContigencia = !app::TUtilitarios::CheckInternet();
    FErroImpressao.clear();
    if (ConsultarEnviado(numero, cnf) != TResultadoTentativa::Sucesso)
        return false;
    if (FRegistradaSemDocumento.isEmpty()) // else recorded from SEFAZ's answer already
        GravarRetornoNFCe();
    return true;
}

void TNFCeService::GravarXMLDocumento()
{
    try {
        const QString xml = FiscalNFe.NotasFiscais().Items(0).XMLOriginal();
        if (xml == FXMLGravado)
            return; // the file holds this very text
        FiscalNFe.NotasFiscais().GravarXML();
        FXMLGravado = xml;
    } catch (const std::exception& e) {
        app::TSistemaMensagens::LogarExcecao(e, QStringLiteral("Gravação do XML da NFC-e %1").arg(FNumeroAtual));
    }
}

void TNFCeService::GravarRetornoNFCe()
{
    fiscal::NotaFiscal& nota = FiscalNFe.NotasFiscais().Items(0);
    const fiscal::TProcNFe& proc = nota.NFe().procNFe;
    const bool confirmada = fiscal::TFiscalNFe::CstatConfirmada(proc.cStat);
    QString arquivo = nota.NomeArq();
    if (arquivo.isEmpty())
        arquivo = nota.CalcularNomeArquivoCompleto();

    db::Database& banco = app::dmConexao().DBConexao();
    app::TTransacaoIniciada t(banco);
    if (Denegada(FCodigoStatus)) {
        // Concluded, its number recorded as denied: not an open sale to be offered back.
        app::TRegistroVenda::RegistrarDenegada(*t, FIDVenda,
                                              {arquivo, nota.NumID(), FProtocoloNegada, FCodigoStatus, FMotivoNegada,
                                               nota.XMLOriginal().toUtf8()});
    } else {
        QString transmitido = QStringLiteral("NAO");
        QString status = QStringLiteral("ABERTO");
        if (confirmada) {
            transmitido = QStringLiteral("SIM");
            status = QStringLiteral("TRANSMITIDO");
        } else if (FContigencia) {
            transmitido = QStringLiteral("OFFLINE");
            status = QStringLiteral("CONTIGENCIA");
        }
        db::Query q(banco, *t,
                    QStringLiteral("UPDATE VENDAS SET NFE_ARQUIVO = :ARQUIVO, NFE_CHAVEACESSO = :CHAVE, NFE_VALIDADO = 'SIM', "
                                   "NFE_RECIBO = :PROTOCOLO, NFE_SITUACAOSEFAZ = :MOTIVO, NFE_SITUACAOCODIGO = :CODIGO_SEFAZ, "
                                   "NFE_PROTOCOLOUSO = :PROTOCOLO, NFE_TRANSMITIDO = :TRANSMITIDO, STATUS = :STATUS "
                                   "WHERE CODIGO = :CODIGO"));
        q.setString(QStringLiteral("ARQUIVO"), arquivo);
        // A contingency document has no protocol of its own: its key is the document's, so the NFC-e
        // management lists it with its key.
        q.setString(QStringLiteral("CHAVE"), FContigencia && !confirmada ? nota.NumID() : proc.chNFe);
        q.setString(QStringLiteral("PROTOCOLO"), proc.nProt);
        q.setString(QStringLiteral("MOTIVO"), proc.xMotivo);
        q.setString(QStringLiteral("CODIGO_SEFAZ"), QString::number(proc.cStat));
        q.setString(QStringLiteral("TRANSMITIDO"), transmitido);
        q.setString(QStringLiteral("STATUS"), status);
        q.setInt(QStringLiteral("CODIGO"), FIDVenda);
        q.execute();
        // The document with SEFAZ's answer kept beside the sale, as its file holds it.
        if (confirmada)
            app::TRegistroVenda::GuardarAposEnvio(*t, FIDVenda, app::TDocumentoAposEnvio::Processado, nota.NumID(),
                                                  nota.XMLOriginal().toUtf8());
    }
    core::PontoDeControle("nfce.retorno");
    t.Confirmar();
    core::PontoDeControle("nfce.gravada");
}

void TNFCeService::TratarStatusNFCe(fiscal::TFiscalDFe& /*Sender*/)
{
    using fiscal::TStatusFiscalNFe;
    QString texto;
    switch (FiscalNFe.Status()) {
    case TStatusFiscalNFe::stNFeStatusServico: texto = QStringLiteral("Verificando status do serviço..."); break;
    case TStatusFiscalNFe::stNFeRecepcao: texto = QStringLiteral("Enviando dados da NFC-e..."); break;
    case TStatusFiscalNFe::stNFeRetRecepcao: texto = fiscal::TMensagemSefaz::AguardandoLote(); break;
    case TStatusFiscalNFe::stNFeConsulta: texto = QStringLiteral("Consultando NFe..."); break;
    case TStatusFiscalNFe::stNFeCancelamento: texto = QStringLiteral("Enviando cancelamento de NFC-e..."); break;
    case TStatusFiscalNFe::stNFeInutilizacao: texto = QStringLiteral("Enviando pedido de inutilização..."); break;
    case TStatusFiscalNFe::stNFeRecibo: texto = QStringLiteral("Consultando recibo de lote..."); break;
    case TStatusFiscalNFe::stNFeCadastro: texto = QStringLiteral("Consultando cadastro..."); break;
    case TStatusFiscalNFe::stNFeEmail: texto = QStringLiteral("Enviando nota eletrônica por e-mail..."); break;
    case TStatusFiscalNFe::stNFeCCe: texto = QStringLiteral("Enviando carta de correção eletrônica..."); break;
    case TStatusFiscalNFe::stNFeEvento: texto = QStringLiteral("Enviando evento..."); break;
    default: break;
    }
    if (texto.isEmpty())
        app::TSistemaMensagens::MsgEsperar({}, {}, false);
    else
        app::TSistemaMensagens::MsgEsperar(QStringLiteral("Enviando NFC-e"), texto, true);
}

void TNFCeService::TratarErroTransmissao(int HttpError, int InternalError, const QString& /*URL*/,
                                         const QString& /*DadosEnviados*/, const QString& /*SoapAction*/,
                                         bool& Retentar, bool& /*Tratado*/)
{
    // The failure is told once, in words, when the closing ends (MensagemDaFalha).
    Q_UNUSED(HttpError);
    Q_UNUSED(InternalError);
    FFalhaTransporte = true;
    Retentar = false;
}

} // namespace tolv::pos
