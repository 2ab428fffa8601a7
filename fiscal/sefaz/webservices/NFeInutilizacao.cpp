/*
 * Asks the tax authority to void a range of document numbers and keeps request and answer together
 * as one XML document. The caller fills in the range, the model and the justification; DefinirURL
 * and DefinirServicoEAction settle the endpoint, version and SOAP names, DefinirDadosMsg builds
 * and signs the request, and TratarResposta reads the result. That order matters: the request
 * carries the version found by DefinirURL, and the file names come from the Id that exists only
 * once the request has been generated.
 */
#include "fiscal/sefaz/webservices/NFeInutilizacao.h"

#include "fiscal/model/CodigosGerais.h"
#include "fiscal/model/FiscalException.h"
#include "fiscal/model/NFeXmlWriter.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "fiscal/sefaz/mensagens/InutNFe.h"
#include "fiscal/sefaz/mensagens/RetInutNFe.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"

namespace tolv::fiscal {

namespace {

// The signed request is placed inside ProcInutNFe, where a second XML declaration would make the
// document malformed.
QString SemDeclaracao(const QString& Texto)
{
    const QString texto = Texto.trimmed();
    if (!texto.startsWith(QLatin1String("<?xml")))
        return texto;
    const qsizetype fim = texto.indexOf(QLatin1String("?>"));
    return fim < 0 ? texto : texto.mid(fim + 2);
}

QString SoDigitos(const QString& Texto)
{
    QString digitos;
    // Compares with '0' to '9' instead of asking QChar for a digit, which would also accept digits
    // of other scripts. "ID35a7" gives "357".
    for (const QChar c : Texto)
        if (c >= u'0' && c <= u'9')
            digitos += c;
    return digitos;
}

} // namespace

TNFeInutilizacao::TNFeInutilizacao(TFiscalNFe& AOwner) : TNFeWebService(AOwner)
{
    TNFeInutilizacao::Clear();
}

TNFeInutilizacao::~TNFeInutilizacao() = default;

// The length is measured after trimming, so 14 characters padded with blanks are still too short.
void TNFeInutilizacao::setJustificativa(const QString& AValue)
{
    const QString texto = AValue.trimmed();
    if (texto.isEmpty())
        GerarException(QStringLiteral("Informar uma Justificativa para Inutilização de numeração da Nota Fiscal Eletrônica"));
    if (texto.size() < 15)
        GerarException(QStringLiteral(
            "A Justificativa para Inutilização de numeração da Nota Fiscal Eletrônica deve ter no mínimo 15 caracteres"));
    FJustificativa = texto;
}

// Environment and state start with the configured values and are replaced by those of the answer
// in TratarResposta. The range, CNPJ, Modelo and Justificativa are the caller's input and are left
// alone.
void TNFeInutilizacao::Clear()
{
    TNFeWebService::Clear();
    FPStatus = TStatusFiscalNFe::stNFeInutilizacao;
    FPLayout = TLayOut::LayNfeInutilizacao;
    FPArqEnv = QStringLiteral("ped-inu");
    FPArqResp = QStringLiteral("inu");
    FverAplic.clear();
    FcStat = 0;
    FxMotivo.clear();
    Fversao.clear();
    FdhRecbto = {};
    FProtocolo.clear();
    FXML_ProcInutNFe.clear();
    FTpAmb = ConfiguracoesNFe().WebServices().Ambiente;
    FcUF = ConfiguracoesNFe().WebServices().UFCodigo();
}

void TNFeInutilizacao::DefinirURL()
{
    FPVersaoServico.clear();
    FPURL.clear();
    FPServico.clear();
    FPSoapAction.clear();
    // Modelo starts at 0, so a caller that forgets to set it is stopped here, before any lookup.
    if (Modelo != 55 && Modelo != 65)
        throw EFiscalNFeException(QStringLiteral("Modelo Inválido: ") + QString::number(Modelo));
    TConfiguracoesNFe& cfg = ConfiguracoesNFe();
    const TnfModeloDF modelo = Modelo == 65 ? TnfModeloDF::moNFCe : TnfModeloDF::moNFe;
    double versao = VersaoDFToDbl(cfg.Geral().VersaoDF);
    // There is no access key in this request, so the state and the environment come from the
    // configuration, and the model from the caller's Modelo. The service and action were emptied
    // above so that the next step can tell whether the lookup supplied them.
    FiscalNFe().TFiscalDFe::LerServicoDeParams(ModeloDFToPrefixo(modelo), cfg.WebServices().UF(),
                                               cfg.WebServices().Ambiente, LayOutToServico(FPLayout), versao, FPURL,
                                               FPServico, FPSoapAction);
    FPVersaoServico = QString::number(versao, 'f', 2);
}

// From layout 4.00 on, names found by the lookup are respected and only the empty ones are filled,
// the service first because the action is built on it. Older layouts follow one of the two cases
// below.
void TNFeInutilizacao::DefinirServicoEAction()
{
    TConfiguracoesNFe& cfg = ConfiguracoesNFe();
    const QString wsdl = ObterNameSpaceWsdl();
    if (cfg.Geral().VersaoDF >= TnfVersaoDF::ve400) {
        if (FPServico.isEmpty())
            FPServico = wsdl + QStringLiteral("NFeInutilizacao4");
        if (FPSoapAction.isEmpty())
            FPSoapAction = FPServico + QStringLiteral("/nfeInutilizacaoNF");
        return;
    }
    // All four conditions must hold for this older service name. A service from the lookup is kept
    // here, but the action is always rebuilt from it. If one condition fails, for example Modelo
    // 65, both names become "NfeInutilizacao2".
    if (cfg.WebServices().UFCodigo() == 29 && Modelo == 55 && cfg.Geral().VersaoDF == TnfVersaoDF::ve310 &&
        cfg.Geral().FormaEmissao() == TFiscalTipoEmissao::teNormal) {
        if (FPServico.isEmpty())
            FPServico = wsdl + QStringLiteral("NfeInutilizacao");
        FPSoapAction = FPServico + QStringLiteral("/NfeInutilizacao");
    } else {
        FPServico = wsdl + QStringLiteral("NfeInutilizacao2");
        FPSoapAction = FPServico;
    }
}

void TNFeInutilizacao::DefinirDadosMsg()
{
    TConfiguracoesNFe& cfg = ConfiguracoesNFe();
    // This is the component's own request object, taken by reference, so what an earlier call left
    // in it is overwritten field by field and the result stays available there afterwards.
    TinutNFe& pedido = FiscalNFe().InutNFe();
    pedido.tpAmb = cfg.WebServices().Ambiente;
    pedido.cUF = cfg.WebServices().UFCodigo();
    pedido.ano = Ano;
    pedido.CNPJ = CNPJ;
    pedido.modelo = Modelo;
    pedido.serie = Serie;
    pedido.nNFIni = NumeroInicial;
    pedido.nNFFin = NumeroFinal;
    pedido.xJust = FJustificativa;
    pedido.Versao = FPVersaoServico;
    const QString texto = pedido.GerarXML();
    // Read after GerarXML, so that FID matches the text just generated. GerarPrefixoArquivo
    // depends on it.
    FID = pedido.ID();
    AssinarDadosMsg(texto, QStringLiteral("inutNFe"), QStringLiteral("infInut"),
                    QStringLiteral("Falha ao assinar Inutilização Nota Fiscal Eletrônica "));
    // Holds the signed text, not the one GerarXML returned, because AssinarDadosMsg leaves its
    // result in FPDadosMsg.
    pedido.XML = FPDadosMsg;
}

// Empty until DefinirDadosMsg has set FID; the letters of the Id are dropped.
QString TNFeInutilizacao::GerarPrefixoArquivo()
{
    return SoDigitos(FID);
}

bool TNFeInutilizacao::TratarResposta()
{
    FPRetWS = ExtrairRetornoWS({QStringLiteral("nfeInutilizacaoNF2Result"), QStringLiteral("nfeInutilizacaoNFResult"),
                                QStringLiteral("nfeResultMsg")},
                               FPRetornoWS);
    VerificarRetornoVazio();

    TRetInutNFe retorno;
    retorno.XmlRetorno = FPRetWS;
    retorno.LerXml();
    Fversao = retorno.versao;
    FTpAmb = retorno.tpAmb;
    FverAplic = retorno.verAplic;
    FcStat = retorno.cStat;
    FxMotivo = retorno.xMotivo;
    FcUF = retorno.cUF;
    FdhRecbto = retorno.dhRecbto;
    FProtocolo = retorno.nProt;
    FPMsg = FxMotivo;

    // Both statuses store the document, but only 102 makes the method return true. A caller that
    // gets false with 563 can still read XML_ProcInutNFe().
    if (FcStat == 102 || FcStat == 563) {
        FXML_ProcInutNFe = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><ProcInutNFe versao=\"") +
                           FPVersaoServico + QStringLiteral("\" xmlns=\"") + kNamespaceNFe + QStringLiteral("\">") +
                           SemDeclaracao(FPDadosMsg) + FPRetWS + QStringLiteral("</ProcInutNFe>");
        TArquivosConfNFe& arquivos = ConfiguracoesNFe().Arquivos();
        // The CNPJ is passed on only when folders are separated by CNPJ; otherwise an empty text
        // takes its place.
        QString pasta = arquivos.GetPathInu(arquivos.SepararPorCNPJ ? CNPJ : QString(), QString(), Modelo);
        if (!pasta.endsWith(QLatin1Char('/')))
            pasta += QLatin1Char('/');
        const QString nome = GerarPrefixoArquivo() + QStringLiteral("-procInutNFe.xml");
        // The full name is set even when saving is turned off, so NomeArquivo() does not prove
        // that a file was written.
        FNomeArquivo = pasta + nome;
        if (arquivos.Salvar)
            FiscalNFe().Gravar(nome, FXML_ProcInutNFe, pasta);
    }
    return FcStat == 102;
}

QString TNFeInutilizacao::MontarMsgLog()
{
    // An invalid date, as when the answer brought none, leaves the field blank in the log.
    const QString recebimento =
        FdhRecbto.isValid() ? FdhRecbto.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) : QString();
    // The values come from the fields TratarResposta fills; before an answer is read they are the
    // ones Clear left.
    return QStringLiteral("Versão Layout: %1 \r\nAmbiente: %2 \r\nVersão Aplicativo: %3 \r\nStatus Código: %4 \r\n"
                          "Status Descrição: %5 \r\nUF: %6 \r\nRecebimento: %7 \r\n")
        .arg(Fversao, AmbienteTexto(FTpAmb), FverAplic, QString::number(FcStat), FxMotivo, CUFToUF(FcUF), recebimento);
}

} // namespace tolv::fiscal
