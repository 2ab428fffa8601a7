#pragma once
// The base of every SEFAZ web-service client: one call always runs the same steps (prepare, build
// the request body, wrap it in the SOAP 1.2 envelope, save it, transmit with a retry the
// application may ask for, read the answer, save it, log it, tidy up). A client fills in where to
// send (DefinirURL), the service namespace and SOAP action (DefinirServicoEAction), the request
// body (DefinirDadosMsg) and the reading of the answer (TratarResposta).
//
// Files are saved through the component's Gravar into Arquivos.PathSalvar, named
// <prefix>-<suffix>.xml (Geral.Salvar) and <prefix>-<suffix>-soap.xml (WebServices.Salvar). The
// prefix is GerarPrefixoArquivo's when that is letters and digits alone (clients may take it from
// an answer), otherwise the time stamp "yyyyMMddhhmmss".
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

namespace tolv::fiscal {

class TConfiguracoes;
class TFiscalDFe;
class TFiscalXmlWriterOptions;
struct TGeradorOpcoes;

class TDFeWebService
{
public:
    // Where a logged text is shown to the user when WebServices.Visualizar is set (fiscal code has
    // no screens: the program points it at its message presenter). Process-wide.
    using TAviso = std::function<void(const QString& Texto)>;
    static void DefinirAviso(TAviso Aviso);

    explicit TDFeWebService(TFiscalDFe& AOwner);
    virtual ~TDFeWebService();
    TDFeWebService(const TDFeWebService&) = delete;
    TDFeWebService& operator=(const TDFeWebService&) = delete;

    // Empties DadosMsg, RetornoWS, RetWS and Msg.
    virtual void Clear();
    // The fixed sequence. Gives what TratarResposta gave; false when it did not complete or when
    // an error was logged and marked handled by the log handler. Raises EFiscalDFeException (or
    // EFiscalDFeExceptionTimeOut "Connection Time Out") otherwise.
    virtual bool Executar();

    void CopiarOpcoesGerador(TGeradorOpcoes& Opcoes);
    void CopiarOpcoesEscritor(TFiscalXmlWriterOptions& Opcoes);

    // The run-time class name used in messages ("TNFeRecepcao").
    virtual QString NomeClasse() const { return QStringLiteral("TDFeWebService"); }

    QString SoapVersion() const { return FPSoapVersion; }
    QString SoapEnvelopeAtributtes() const { return FPSoapEnvelopeAtributtes; }
    QString HeaderElement() const { return FPHeaderElement; }
    QString BodyElement() const { return FPBodyElement; }
    QString CabMsg() const { return FPCabMsg; }
    QString DadosMsg() const { return FPDadosMsg; }
    QString EnvelopeSoap() const { return FPEnvelopeSoap; }
    QString RetornoWS() const { return FPRetornoWS; }
    QString RetWS() const { return FPRetWS; }
    QString Msg() const { return FPMsg; }
    QString URL() const { return FPURL; }
    QString VersaoServico() const { return FPVersaoServico; }
    QString ArqEnv() const { return FPArqEnv; }
    QString ArqResp() const { return FPArqResp; }
    QString Servico() const { return FPServico; }
    QString SoapAction() const { return FPSoapAction; }
    QString MimeType() const { return FPMimeType; }
    QString AuthorizationHeader() const { return FPAuthorizationHeader; }
    bool ValidateReturnCode() const { return FPValidateReturnCode; }

protected:
    virtual void FazerLog(const QString& Msg, bool Exibir);
    virtual void GerarException(const QString& Msg, const std::exception* E = nullptr);
    virtual void PrepararServico();
    virtual void DefinirServicoEAction();
    virtual void DefinirURL();
    virtual void DefinirDadosMsg();
    virtual void MontarEnvelopeSoap();
    virtual void GravarEnvio();
    virtual void TransmitirDados();
    virtual bool TratarResposta();
    virtual void GravarResposta();
    virtual void EncerrarServico() {}
    // EFiscalDFeException "Erro ao obter resposta do webservice." (+ CR LF + the raw answer when
    // there is one) when RetWS is empty.
    virtual void VerificarRetornoVazio();
    virtual QString ObterNameSpaceWsdl();
    // DadosMsg := the text signed by the facade; a failure goes to GerarException as MsgErro +
    // CR LF + the signer's message.
    virtual void AssinarDadosMsg(const QString& ConteudoXML, const QString& docElement, const QString& infElement,
                                 const QString& MsgErro, const QString& SignatureNode = {},
                                 const QString& SelectionNamespaces = {}, const QString& IdSignature = {});
    virtual QString MontarMsgLog() { return {}; }
    virtual QString MontarMsgErro(const std::exception* E) { return {}; }
    virtual QString MontarCabecalhoSoap();
    virtual QString GerarVersaoDadosSoap();
    virtual QString GerarUFSoap();
    virtual QString GerarPrefixoArquivo();

    TConfiguracoes& Configuracoes() const { return *FPConfiguracoes; }
    TFiscalDFe& DFeOwner() const { return FPDFeOwner; }

    QString FPSoapVersion;
    QString FPSoapEnvelopeAtributtes;
    QString FPHeaderElement;
    QString FPBodyElement;
    QString FPCabMsg;
    QString FPDadosMsg;
    QString FPEnvelopeSoap;
    QString FPRetornoWS;
    QString FPRetWS;
    QString FPMsg;
    QString FPURL;
    QString FPVersaoServico;
    TConfiguracoes* FPConfiguracoes;
    TFiscalDFe& FPDFeOwner;
    QString FPArqEnv;
    QString FPArqResp;
    QString FPServico;
    QString FPSoapAction;
    QString FPMimeType;
    QString FPAuthorizationHeader;
    bool FPValidateReturnCode = true;

private:
    QString PrefixoArquivo();
};

// The answer message inside a SOAP answer: the inner text (not unescaped) of the first element
// found, trying the names in order. Names match without regard to letter case, a start tag only
// when the name is followed by a blank or '>'; a name not found plain is tried once more with the
// namespace prefix of its first ":name" occurrence. Empty when none is found.
QString ExtrairRetornoWS(const QStringList& Elementos, const QString& RetornoSoap);

} // namespace tolv::fiscal
