#include "fiscal/sefaz/nfe/DocumentoRegistro.h"

#include "fiscal/model/CodigosGerais.h"
#include "fiscal/model/NFe.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "fiscal/sefaz/mensagens/SituacaoDocumento.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/NotaFiscal.h"
#include "fiscal/sefaz/nfe/NotasFiscais.h"
#include "fiscal/sefaz/ssl/DFeSSL.h"
#include "fiscal/sefaz/webservices/NFeConsulta.h"
#include "fiscal/sefaz/webservices/WebServices.h"
#include "platform/core/Errors.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace tolv::fiscal {

namespace {

// The query's answers that settle a key: unknown to SEFAZ, or its number held under another key.
constexpr int kNaoConsta = 217;
constexpr int kChaveDiferente = 562;

QString ChaveNoTexto(const QString& aTexto)
{
    static const QRegularExpression kChave(QStringLiteral("\\d{44}"));
    return kChave.match(aTexto).captured(0);
}

} // namespace

QString TDocumentoRegistro::Arquivo(const TFiscalNFe& aFiscalNFe, int aModelo, int aNumero, int aCNF)
{
    if (aNumero <= 0 || aCNF <= 0)
        return {};
    // The key's positions: cUF(2) AAMM(4) CNPJ(14) mod(2) serie(3) nNF(9) tpEmis(1) cNF(8) cDV(1).
    const QString filtro = QString(20, QLatin1Char('?')) + QStringLiteral("%1???%2?%3?-nfe.xml")
                                                               .arg(aModelo, 2, 10, QLatin1Char('0'))
                                                               .arg(aNumero, 9, 10, QLatin1Char('0'))
                                                               .arg(aCNF, 8, 10, QLatin1Char('0'));
    const QString pasta = const_cast<TFiscalNFe&>(aFiscalNFe).Configuracoes().Arquivos().PathNFe;
    if (pasta.trimmed().isEmpty())
        return {};
    QString achado;
    QDateTime quando;
    QDirIterator it(pasta, {filtro}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo arquivo(it.next());
        if (achado.isEmpty() || arquivo.lastModified() > quando) {
            achado = arquivo.filePath();
            quando = arquivo.lastModified();
        }
    }
    return achado;
}

TResultadoRegistro TDocumentoRegistro::Verificar(TFiscalNFe& aFiscalNFe, const QString& aArquivo, bool aSemConexao)
{
    TResultadoRegistro r;
    r.Arquivo = aArquivo;
    if (aArquivo.isEmpty())
        return r; // NaoEnviado
    TNotasFiscais& notas = aFiscalNFe.NotasFiscais();
    notas.Clear();
    r.Chave = QFileInfo(aArquivo).fileName().left(44);
    try {
        if (!notas.LoadFromFile(aArquivo) || notas.Count() != 1)
            throw core::Error(QStringLiteral("o arquivo não contém um documento."));
    } catch (const std::exception& e) {
        // A document that may be at SEFAZ and cannot be read is never composed again on a guess.
        notas.Clear();
        r.Situacao = TSituacaoRegistro::SemConfirmacao;
        r.Motivo = QStringLiteral("O arquivo %1 não pôde ser lido: %2").arg(aArquivo, core::messageOf(e));
        return r;
    }
    r.Chave = notas.Items(0).NumID();
    if (notas.Items(0).NFe().Ide.tpEmis != TFiscalTipoEmissao::teNormal) {
        r.Situacao = TSituacaoRegistro::Contingencia;
        return r;
    }
    if (aSemConexao) {
        r.Situacao = TSituacaoRegistro::SemConfirmacao;
        r.Motivo = QStringLiteral("Sem conexão com a internet.");
        return r;
    }
    TResultadoRegistro consulta = ConsultarEnviado(aFiscalNFe);
    consulta.Arquivo = aArquivo;
    return consulta;
}

TResultadoRegistro TDocumentoRegistro::ConsultarEnviado(TFiscalNFe& aFiscalNFe)
{
    TResultadoRegistro r;
    TNotasFiscais& notas = aFiscalNFe.NotasFiscais();
    if (notas.Count() == 0) {
        r.Situacao = TSituacaoRegistro::SemConfirmacao;
        r.Motivo = QStringLiteral("Nenhum documento carregado para consultar.");
        return r;
    }
    r.Chave = notas.Items(0).NumID();
    r.Arquivo = notas.Items(0).NomeArq();
    TNFeConsulta& consulta = aFiscalNFe.WebServices().Consulta();
    consulta.Clear();
    bool respondeu = false;
    QString erro;
    try {
        respondeu = aFiscalNFe.Consultar();
    } catch (const std::exception& e) {
        erro = core::messageOf(e);
    }
    r.cStat = consulta.cStat();
    r.Motivo = erro.isEmpty() ? consulta.XMotivo() : erro;
    if (SituacaoAutorizada(r.cStat) || SituacaoDenegada(r.cStat)) {
        // The protocol is this document's only when SEFAZ's digest is the one of the text kept;
        // the query joins it only then and raises otherwise.
        const bool deste = respondeu && erro.isEmpty() && notas.Items(0).NFe().procNFe.chNFe == r.Chave;
        if (!deste && !erro.isEmpty())
            r.Situacao = TSituacaoRegistro::Divergente;
        else if (SituacaoDenegada(r.cStat))
            r.Situacao = TSituacaoRegistro::Denegado;
        else
            r.Situacao = deste ? TSituacaoRegistro::Autorizado : TSituacaoRegistro::SemConfirmacao;
        return r;
    }
    if (r.cStat == kNaoConsta) {
        r.Situacao = TSituacaoRegistro::NaoConsta;
        return r;
    }
    const QString outra = ChaveNoTexto(consulta.XMotivo());
    if (r.cStat == kChaveDiferente && !outra.isEmpty() && outra != r.Chave) {
        r.Situacao = TSituacaoRegistro::OutraChave;
        r.ChaveOcupante = outra;
        return r;
    }
    r.Situacao = TSituacaoRegistro::SemConfirmacao;
    if (r.Motivo.isEmpty())
        r.Motivo = QStringLiteral("A SEFAZ não respondeu à consulta.");
    return r;
}

void TDocumentoRegistro::Descartar(TFiscalNFe& aFiscalNFe)
{
    TNotasFiscais& notas = aFiscalNFe.NotasFiscais();
    if (notas.Count() == 0)
        return;
    NotaFiscal& nota = notas.Items(0);
    const QString arquivo = nota.NomeArq().isEmpty() ? nota.CalcularNomeArquivoCompleto() : nota.NomeArq();
    if (!arquivo.isEmpty())
        QFile::remove(arquivo);
}

bool TDocumentoRegistro::EnvioNaoChegou(TFiscalNFe& aFiscalNFe)
{
    // The transport's codes of a failure before any byte of the request left: name not resolved,
    // connection refused (or the proxy's), the server's or the client's certificate refused, the
    // secure channel not set up.
    // An HTTP refusal of the request itself (no such service, not allowed...) means the service
    // never took it; a gateway's 5xx may come after the service did.
    const int http = aFiscalNFe.SSL().HTTPResultCode();
    if (http >= 400 && http < 500 && http != 408)
        return true;
    switch (aFiscalNFe.SSL().InternalErrorCode()) {
    case 12007:
    case 12029:
    case 12045:
    case 12157:
    case 12175:
    case 12186:
        return true;
    default:
        return false;
    }
}

QString TDocumentoRegistro::MensagemParada(const TResultadoRegistro& aResultado, const QString& aDocumento, int aNumero)
{
    const QString resposta = aResultado.cStat > 0 ? QStringLiteral("%1 - %2").arg(aResultado.cStat).arg(aResultado.Motivo)
                                                  : aResultado.Motivo;
    if (aResultado.Situacao == TSituacaoRegistro::Divergente)
        return QStringLiteral("A %1 nº %2 (chave %3) consta na SEFAZ com um conteúdo diferente do documento guardado "
                              "(%4).\rNada foi reenviado nem renumerado. Consulte a chave no portal da SEFAZ antes de "
                              "prosseguir.")
            .arg(aDocumento)
            .arg(aNumero)
            .arg(aResultado.Chave, resposta);
    return QStringLiteral("A %1 nº %2 (chave %3) já foi enviada à SEFAZ e não foi possível confirmar a sua situação.\r"
                          "%4\rNada foi reenviado nem renumerado: tente novamente quando a SEFAZ responder.")
        .arg(aDocumento)
        .arg(aNumero)
        .arg(aResultado.Chave, resposta);
}

} // namespace tolv::fiscal
