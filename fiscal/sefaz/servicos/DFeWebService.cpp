/*
 * Carries one SOAP request from its body to the reading of its answer, with the service-specific
 * steps left to derived classes. Executar drives it: PrepararServico empties the message fields
 * and settles address and action, DefinirDadosMsg supplies FPDadosMsg, MontarEnvelopeSoap wraps
 * that into FPEnvelopeSoap, and TransmitirDados leaves the raw answer in FPRetornoWS for
 * TratarResposta to read. The steps pass their data through these shared fields, so their order
 * matters. The owner component provides the configuration, the SSL facade, logging, file saving
 * and the transmission events.
 */
#include "fiscal/sefaz/servicos/DFeWebService.h"

#include "fiscal/model/FiscalException.h"
#include "fiscal/model/FiscalXmlWriter.h"
#include "fiscal/model/Gerador.h"
#include "fiscal/sefaz/componente/FiscalDFe.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "fiscal/sefaz/ssl/DFeSSL.h"
#include "platform/core/Errors.h"
#include "platform/toolkit/FusoHorario.h"

#include <QDateTime>
#include <QMutex>

namespace tolv::fiscal {

namespace {

const QString kCRLF = QStringLiteral("\r\n");
const QString kDeclaracaoUTF8 = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

// Built on first use, so it is ready even when a static object of another source file sets the
// notice before main.
QMutex& travaAviso()
{
    static QMutex trava;
    return trava;
}

// Read or replace the function only while holding travaAviso.
TDFeWebService::TAviso& aviso()
{
    static TDFeWebService::TAviso funcao;
    return funcao;
}

// A prefix match: "<SignatureValue" counts as well, while a namespace-prefixed signature tag does
// not.
bool ContemAssinatura(const QString& texto)
{
    return texto.contains(QLatin1String("<signature"), Qt::CaseInsensitive);
}

// Only ASCII letters and digits pass, which keeps path separators, dots and accents out of file
// names. Empty text fails.
bool SoLetrasEDigitos(const QString& texto)
{
    if (texto.isEmpty())
        return false;
    for (const QChar c : texto)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return false;
    return true;
}

// The UTF-8 declaration in front of an envelope that has none saying UTF-8.
QString ComDeclaracaoUTF8(const QString& envelope)
{
    // Only the first 50 characters are examined, enough for the 38 of the usual declaration, so
    // the word "encoding" deep in the body does not count.
    const QString inicio = envelope.left(50);
    const qsizetype encoding = inicio.indexOf(QLatin1String("encoding"), 0, Qt::CaseInsensitive);
    if (encoding >= 0 && inicio.indexOf(QLatin1String("utf-8"), encoding, Qt::CaseInsensitive) >= 0)
        return envelope;
    QString corpo = envelope;
    // A declaration naming another encoding, or none, is cut off first, because a second one after
    // the new one would make the XML malformed.
    if (corpo.startsWith(QLatin1String("<?xml"))) {
        const qsizetype fim = corpo.indexOf(QLatin1String("?>"));
        if (fim >= 0)
            corpo.remove(0, fim + 2);
    }
    return kDeclaracaoUTF8 + corpo;
}

// Position of a start tag "<nome" followed by a blank or '>' (letter case ignored), from `de`.
qsizetype InicioTag(const QString& texto, const QString& nome, qsizetype de = 0)
{
    const QString procura = QLatin1Char('<') + nome;
    for (qsizetype i = texto.indexOf(procura, de, Qt::CaseInsensitive); i >= 0;
         i = texto.indexOf(procura, i + 1, Qt::CaseInsensitive)) {
        // The name must end here: a search for "ret" rejects "<retorno" because an "o" follows,
        // and goes on from the next character.
        const qsizetype depois = i + procura.size();
        if (depois < texto.size() && (texto.at(depois) == u' ' || texto.at(depois) == u'>'))
            return i;
    }
    return -1;
}

// Gives the text between the end of the start tag and the first closing tag of that name after it.
// An unfinished start tag or a missing closing tag gives an empty text.
QString ConteudoDe(const QString& texto, const QString& nome, qsizetype inicio)
{
    const qsizetype fimTag = texto.indexOf(QLatin1Char('>'), inicio);
    if (fimTag < 0)
        return {};
    const qsizetype fim = texto.indexOf(QStringLiteral("</") + nome + QLatin1Char('>'), fimTag + 1, Qt::CaseInsensitive);
    if (fim < 0)
        return {};
    return texto.mid(fimTag + 1, fim - fimTag - 1);
}

} // namespace

QString ExtrairRetornoWS(const QStringList& Elementos, const QString& RetornoSoap)
{
    for (const QString& nome : Elementos) {
        qsizetype inicio = InicioTag(RetornoSoap, nome);
        // The first name with a start tag settles the result, even if its content is empty; later
        // names are then not tried.
        if (inicio >= 0)
            return ConteudoDe(RetornoSoap, nome, inicio);
        const qsizetype doisPontos = RetornoSoap.indexOf(QLatin1Char(':') + nome, 0, Qt::CaseInsensitive);
        if (doisPontos < 0)
            continue;
        // The prefix is what lies between the nearest "<" and the colon: for "retorno" in
        // "<env:retorno>" it is "env", and the search is repeated for "env:retorno".
        const qsizetype menor = RetornoSoap.lastIndexOf(QLatin1Char('<'), doisPontos);
        if (menor < 0)
            continue;
        const QString prefixado = RetornoSoap.mid(menor + 1, doisPontos - menor - 1) + QLatin1Char(':') + nome;
        inicio = InicioTag(RetornoSoap, prefixado);
        if (inicio >= 0)
            return ConteudoDe(RetornoSoap, prefixado, inicio);
    }
    return {};
}

// An empty function turns the notice off, since FazerLog tests it before the call.
void TDFeWebService::DefinirAviso(TAviso Aviso)
{
    const QMutexLocker guarda(&travaAviso());
    aviso() = std::move(Aviso);
}

// The owner is kept by reference and its configuration by pointer, so the owner must outlive this
// object.
TDFeWebService::TDFeWebService(TFiscalDFe& AOwner)
    : FPSoapVersion(QStringLiteral("soap12"))
    , FPSoapEnvelopeAtributtes(QStringLiteral("xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                              "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                                              "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\""))
    , FPHeaderElement(QStringLiteral("nfeCabecMsg"))
    , FPBodyElement(QStringLiteral("nfeDadosMsg"))
    , FPConfiguracoes(&AOwner.Configuracoes())
    , FPDFeOwner(AOwner)
{
    // During construction a virtual call cannot reach a derived override, so a client that extends
    // Clear has to initialise its own fields.
    TDFeWebService::Clear();
}

TDFeWebService::~TDFeWebService() = default;

void TDFeWebService::Clear()
{
    FPDadosMsg.clear();
    FPRetornoWS.clear();
    FPRetWS.clear();
    FPMsg.clear();
}

void TDFeWebService::FazerLog(const QString& Msg, bool Exibir)
{
    if (Msg.isEmpty())
        return;
    bool tratado = false;
    // The owner's log handler gets the text first; if it marks it as handled, the user notice is
    // skipped.
    FPDFeOwner.FazerLog(Msg, tratado);
    if (tratado || !Exibir || !FPConfiguracoes->WebServices().Visualizar)
        return;
    TAviso funcao;
    {
        // The function is copied under the lock and called after its release. A notice that itself
        // calls DefinirAviso would otherwise deadlock, as the mutex is not recursive.
        const QMutexLocker guarda(&travaAviso());
        funcao = aviso();
    }
    if (funcao)
        funcao(Msg);
}

void TDFeWebService::GerarException(const QString& Msg, const std::exception* E)
{
    FPDFeOwner.GerarException(Msg, E);
}

void TDFeWebService::PrepararServico()
{
    // Clear does not touch the URL, the service or the envelope; those are replaced by the later
    // steps.
    Clear();
    DefinirURL();
    if (FPURL.isEmpty())
        GerarException(QStringLiteral("URL não definida para: ") + NomeClasse());
    DefinirServicoEAction();
    if (FPServico.isEmpty())
        GerarException(QStringLiteral("Servico não definido para: ") + NomeClasse());
    if (FPSoapAction.isEmpty())
        GerarException(QStringLiteral("SoapAction não definido para: ") + NomeClasse());
    // An empty action is refused above, so a service that sends none states "*", which becomes
    // empty only after that check.
    if (FPSoapAction == QLatin1String("*"))
        FPSoapAction.clear();
}

void TDFeWebService::DefinirServicoEAction()
{
    FPServico.clear();
    FPSoapAction.clear();
    GerarException(QStringLiteral("DefinirServicoEAction não implementado para: ") + NomeClasse());
}

void TDFeWebService::DefinirURL()
{
    GerarException(QStringLiteral("DefinirURL não implementado para: ") + NomeClasse());
}

void TDFeWebService::DefinirDadosMsg()
{
    FPDadosMsg.clear();
    GerarException(QStringLiteral("DefinirDadosMsg não implementado para: ") + NomeClasse());
}

// FPDadosMsg goes into the body as it is, without escaping, so it must already be well-formed XML
// with no declaration of its own. Header and body elements both take FPServico as their default
// namespace.
void TDFeWebService::MontarEnvelopeSoap()
{
    const QString& V = FPSoapVersion;
    QString envelope = QLatin1Char('<') + V + QStringLiteral(":Envelope ") + FPSoapEnvelopeAtributtes + QLatin1Char('>');
    // An empty header element leaves out the whole SOAP header, and MontarCabecalhoSoap is not
    // called; such a client need not override GerarVersaoDadosSoap.
    if (!FPHeaderElement.isEmpty())
        envelope += QLatin1Char('<') + V + QStringLiteral(":Header>") + QLatin1Char('<') + FPHeaderElement
                    + QStringLiteral(" xmlns=\"") + FPServico + QStringLiteral("\">") + MontarCabecalhoSoap()
                    + QStringLiteral("</") + FPHeaderElement + QLatin1Char('>') + QStringLiteral("</") + V
                    + QStringLiteral(":Header>");
    envelope += QLatin1Char('<') + V + QStringLiteral(":Body>") + QLatin1Char('<') + FPBodyElement
                + QStringLiteral(" xmlns=\"") + FPServico + QStringLiteral("\">") + FPDadosMsg + QStringLiteral("</")
                + FPBodyElement + QLatin1Char('>') + QStringLiteral("</") + V + QStringLiteral(":Body>");
    envelope += QStringLiteral("</") + V + QStringLiteral(":Envelope>");
    FPEnvelopeSoap = envelope;
}

// Worked out anew for the request and for the answer, so the two files of one call can carry
// different prefixes when the clock has moved on or the client takes its prefix from the answer.
QString TDFeWebService::PrefixoArquivo()
{
    const QString prefixo = GerarPrefixoArquivo();
    return SoLetrasEDigitos(prefixo) ? prefixo
                                     : QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
}

// An empty suffix turns saving off. The two settings are independent: with prefix "123" and suffix
// "env", Geral saves the bare body as "123-env.xml" and WebServices the envelope as
// "123-env-soap.xml". This runs before TransmitirDados, so a declaration added there is not yet in
// the text handed over here.
void TDFeWebService::GravarEnvio()
{
    if (FPArqEnv.isEmpty())
        return;
    const QString prefixo = PrefixoArquivo();
    if (FPConfiguracoes->Geral().Salvar)
        FPDFeOwner.Gravar(prefixo + QLatin1Char('-') + FPArqEnv + QStringLiteral(".xml"), FPDadosMsg, {},
                          ContemAssinatura(FPDadosMsg));
    if (FPConfiguracoes->WebServices().Salvar)
        FPDFeOwner.Gravar(prefixo + QLatin1Char('-') + FPArqEnv + QStringLiteral("-soap.xml"), FPEnvelopeSoap, {},
                          ContemAssinatura(FPEnvelopeSoap));
}

// The plain file takes the extracted answer, FPRetWS, and the "-soap" file the raw one,
// FPRetornoWS. Executar calls this also when TratarResposta raised, so an answer that could not be
// read is still kept.
void TDFeWebService::GravarResposta()
{
    if (FPArqResp.isEmpty())
        return;
    const QString prefixo = PrefixoArquivo();
    if (FPConfiguracoes->Geral().Salvar)
        FPDFeOwner.Gravar(prefixo + QLatin1Char('-') + FPArqResp + QStringLiteral(".xml"), FPRetWS, {}, true);
    if (FPConfiguracoes->WebServices().Salvar)
        FPDFeOwner.Gravar(prefixo + QLatin1Char('-') + FPArqResp + QStringLiteral("-soap.xml"), FPRetornoWS, {}, true);
}

void TDFeWebService::TransmitirDados()
{
    FPRetWS.clear();
    FPRetornoWS.clear();

    TDFeSSL& ssl = FPDFeOwner.SSL();
    TCertificadosConf& certificados = FPConfiguracoes->Certificados();
    // Any one of serial number, PFX data or PFX path counts as a configured certificate. With none
    // of them the expiry check is skipped and the facade is not asked for a date.
    const bool temCertificado =
        !certificados.NumeroSerie().isEmpty() || !certificados.DadosPFX().isEmpty() || !certificados.ArquivoPFX().isEmpty();
    if (temCertificado && certificados.VerificarValidade) {
        const QDateTime vencimento = ssl.CertDataVenc();
        if (vencimento < QDateTime::currentDateTime())
            throw EFiscalDFeException(QStringLiteral("Data de Validade do Certificado já expirou: ")
                                      + vencimento.toString(QStringLiteral("dd/MM/yyyy")));
    }

    // An empty MIME type counts as XML. An envelope containing a signature is sent exactly as it
    // was built, with no declaration put in front.
    if ((FPMimeType.isEmpty() || FPMimeType.contains(QLatin1String("xml"), Qt::CaseInsensitive))
        && !FPEnvelopeSoap.isEmpty() && !ContemAssinatura(FPEnvelopeSoap))
        FPEnvelopeSoap = ComDeclaracaoUTF8(FPEnvelopeSoap);

    bool retentar = false;
    do {
        // Reset in each round, so the error handler has to ask for every retry anew. The loop sets
        // no limit of its own; the handler decides when to stop.
        retentar = false;
        bool tratado = false;
        FPRetWS.clear();
        FPRetornoWS.clear();
        int httpResultCode = 0;
        int internalErrorCode = 0;
        try {
            // The event, when set, replaces the facade's sending entirely. It reports a failure by
            // a non-zero internal code, which is turned into an exception here; the HTTP code
            // alone does not fail the call.
            if (FPDFeOwner.OnTransmit) {
                FPDFeOwner.OnTransmit(FPEnvelopeSoap, FPURL, FPSoapAction, FPMimeType, FPRetornoWS, httpResultCode,
                                      internalErrorCode);
                if (internalErrorCode != 0)
                    throw EFiscalDFeException(QStringLiteral("Erro ao Transmitir"));
            } else {
                try {
                    FPRetornoWS = ssl.Enviar(FPEnvelopeSoap, FPURL, FPSoapAction, FPMimeType, FPAuthorizationHeader,
                                             FPValidateReturnCode);
                } catch (...) {
                    // The codes are fetched before rethrowing, because the outer handler passes
                    // them to OnTransmitError and tests them for a time-out.
                    httpResultCode = ssl.HTTPResultCode();
                    internalErrorCode = ssl.InternalErrorCode();
                    throw;
                }
                httpResultCode = ssl.HTTPResultCode();
                internalErrorCode = ssl.InternalErrorCode();
            }
        } catch (...) {
            if (FPDFeOwner.OnTransmitError)
                FPDFeOwner.OnTransmitError(httpResultCode, internalErrorCode, FPURL, FPEnvelopeSoap, FPSoapAction,
                                           retentar, tratado);
            // 10060 is the socket's time-out, 12002 the transport's.
            if (internalErrorCode == 10060 || internalErrorCode == 12002)
                throw EFiscalDFeExceptionTimeOut(QStringLiteral("Connection Time Out"));
            // An error marked as handled without a retry leaves the loop normally. Executar then
            // goes on to TratarResposta, with FPRetornoWS empty if the facade raised.
            if (!retentar && !tratado)
                throw;
        }
    } while (retentar);
}

bool TDFeWebService::TratarResposta()
{
    GerarException(QStringLiteral("TratarResposta não implementado para: ") + NomeClasse());
    return false;
}

// FPRetWS empty while FPRetornoWS has text means that something arrived but no answer message was
// taken from it, so the raw text is added to help find the cause.
void TDFeWebService::VerificarRetornoVazio()
{
    if (!FPRetWS.isEmpty())
        return;
    QString texto = QStringLiteral("Erro ao obter resposta do webservice.");
    if (!FPRetornoWS.isEmpty())
        texto += kCRLF + FPRetornoWS;
    throw EFiscalDFeException(texto);
}

QString TDFeWebService::ObterNameSpaceWsdl()
{
    return FPDFeOwner.GetNameSpaceURI() + QStringLiteral("/wsdl/");
}

void TDFeWebService::AssinarDadosMsg(const QString& ConteudoXML, const QString& docElement, const QString& infElement,
                                     const QString& MsgErro, const QString& SignatureNode,
                                     const QString& SelectionNamespaces, const QString& IdSignature)
{
    try {
        // If signing raises, the assignment does not happen and FPDadosMsg keeps its previous
        // content.
        FPDadosMsg = FPDFeOwner.SSL().Assinar(ConteudoXML, docElement, infElement, SignatureNode, SelectionNamespaces,
                                              IdSignature, {}, {});
    } catch (const std::exception& erro) {
        QString texto = MsgErro;
        // With no MsgErro the message starts directly with the signer's text, without a blank
        // first line.
        if (!texto.isEmpty())
            texto += kCRLF;
        GerarException(texto + tolv::core::messageOf(erro));
    }
}

QString TDFeWebService::MontarCabecalhoSoap()
{
    return GerarUFSoap() + GerarVersaoDadosSoap();
}

QString TDFeWebService::GerarVersaoDadosSoap()
{
    GerarException(QStringLiteral("GerarVersaoDadosSoap não implementado para: ") + NomeClasse());
    return {};
}

QString TDFeWebService::GerarUFSoap()
{
    return QStringLiteral("<cUF>") + QString::number(FPConfiguracoes->WebServices().UFCodigo()) + QStringLiteral("</cUF>");
}

// The stamp is 14 digits and so passes the check in PrefixoArquivo. It resolves to one second:
// calls within the same second get the same prefix.
QString TDFeWebService::GerarPrefixoArquivo()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
}

void TDFeWebService::CopiarOpcoesGerador(TGeradorOpcoes& Opcoes)
{
    Opcoes.FormatoAlerta = FPConfiguracoes->Geral().FormatoAlerta();
    Opcoes.RetirarAcentos = FPConfiguracoes->Geral().RetirarAcentos;
    Opcoes.RetirarEspacos = FPConfiguracoes->Geral().RetirarEspacos;
    Opcoes.IdentarXML = FPConfiguracoes->Geral().IdentarXML;
    Opcoes.QuebraLinha = FPConfiguracoes->WebServices().QuebradeLinha;
    // Unlike the other fields, this setting is global rather than part of Opcoes, so calling this
    // method affects more than the generator being prepared. CopiarOpcoesEscritor does not set it.
    tolv::toolkit::DefinirFusoHorarioGlobal(FPConfiguracoes->WebServices().TimeZoneConf);
}

void TDFeWebService::CopiarOpcoesEscritor(TFiscalXmlWriterOptions& Opcoes)
{
    Opcoes.FormatoAlerta = FPConfiguracoes->Geral().FormatoAlerta();
    Opcoes.RetirarAcentos = FPConfiguracoes->Geral().RetirarAcentos;
    Opcoes.RetirarEspacos = FPConfiguracoes->Geral().RetirarEspacos;
    Opcoes.IdentarXML = FPConfiguracoes->Geral().IdentarXML;
    Opcoes.QuebraLinha = FPConfiguracoes->WebServices().QuebradeLinha;
}

bool TDFeWebService::Executar()
{
    bool resultado = false;
    FazerLog(QStringLiteral("Inicio ") + NomeClasse(), false);
    // Stands outside the try, so a failure here leaves without EncerrarServico.
    PrepararServico();
    try {
        DefinirDadosMsg();
        MontarEnvelopeSoap();
        GravarEnvio();
        // Only errors from the transmission onwards reach the inner handlers. One raised while
        // building or saving the request goes straight to the outer catch, without the "ERRO: "
        // log entry.
        try {
            TransmitirDados();
            try {
                resultado = TratarResposta();
                if (FPDFeOwner.OnTransmitted)
                    FPDFeOwner.OnTransmitted(FPEnvelopeSoap.toUtf8(), FPDFeOwner.SSL().HTTPResultCode());
            } catch (...) {
                // The same two steps follow a successful reading below; here they come before the
                // rethrow, so a failed call also leaves its log text and answer file.
                FazerLog(MontarMsgLog(), true);
                GravarResposta();
                throw;
            }
            FazerLog(MontarMsgLog(), true);
            GravarResposta();
        } catch (const EFiscalDFeException& erro) {
            bool tratado = false;
            FPDFeOwner.FazerLog(QStringLiteral("ERRO: ") + erro.message(), tratado);
            // A fiscal exception goes on unchanged unless the log handler marked it as handled.
            // Other standard exceptions are passed to GerarException with the text of
            // MontarMsgErro.
            if (!tratado)
                throw;
        } catch (const std::exception& erro) {
            resultado = false;
            GerarException(MontarMsgErro(&erro), &erro);
        }
    } catch (...) {
        // Any exception, whatever its type, passes here, so the client's tidying up runs before it
        // leaves; the normal path does the same below.
        EncerrarServico();
        throw;
    }
    EncerrarServico();
    return resultado;
}

} // namespace tolv::fiscal
