#pragma once
// The one entry point of the fiscal chain to certificates, digests, XML signatures, schema
// validation and HTTPS. The facade does no cryptography itself: it holds the settings and hands
// the work to three exchangeable back ends, each chosen by one setting (SSLCryptLib, SSLHttpLib,
// SSLXmlSignLib).
//
// Every send runs under the facade's send lock, bounded by TimeOut through the transport: on the
// caller's thread, or with TimeOutPorThread on a worker thread (TDFeSendThread) that the caller
// waits for until TimeOut's whole seconds have passed. Failures raise EFiscalDFeException.
#include "fiscal/sefaz/ssl/SSLTipos.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QIODevice;

namespace tolv::fiscal {

class TDadosCertificado;
class TListaCertificados;
class TDFeSSLCryptClass;
class TDFeSSLHttpClass;
class TDFeSSLXmlSignClass;
class TDFeSendThread;

// Called before signing with the text to sign; a handler that changes the text makes the changed
// text the result, and no signing follows.
using TDFeSSLAntesDeAssinar =
    std::function<void(QString& ConteudoXML, const QString& docElement, const QString& infElement,
                       const QString& SignatureNode, const QString& SelectionNamespaces, const QString& IdSignature)>;

class TDFeSSL
{
public:
    // Builds the back end of one setting for a facade.
    using TFabricaTransporte = std::function<std::unique_ptr<TDFeSSLHttpClass>(TDFeSSL&)>;
    using TFabricaAssinador = std::function<std::unique_ptr<TDFeSSLXmlSignClass>(TDFeSSL&)>;

    // Process-wide factory slots: the transport for each SSLHttpLib value and the signer for
    // xsLibXml2. An empty factory puts the default back (the HTTPS transport TDFeHttpOpenSSL for
    // httpOpenSSL, httpWinHttp and httpWinINet, the neutral base for other transports, the libxml2
    // signer for xsLibXml2). A facade takes the slot's transport or signer when its setting changes.
    static void DefinirFabricaTransporte(TSSLHttpLib Lib, TFabricaTransporte Fabrica);
    static void DefinirFabricaAssinador(TSSLXmlSignLib Lib, TFabricaAssinador Fabrica);

    TDFeSSL();
    virtual ~TDFeSSL();
    TDFeSSL(const TDFeSSL&) = delete;
    TDFeSSL& operator=(const TDFeSSL&) = delete;

    // Every setting back to its default, the three back ends back to the neutral bases; the
    // AntesDeAssinar handler stays.
    void Clear();

    // ---- Settings -----------------------------------------------------------------------------
    TSSLCryptLib SSLCryptLib() const { return FSSLCryptLib; }
    void setSSLCryptLib(TSSLCryptLib Value);
    TSSLHttpLib SSLHttpLib() const { return FSSLHttpLib; }
    void setSSLHttpLib(TSSLHttpLib Value);
    TSSLXmlSignLib SSLXmlSignLib() const { return FSSLXmlSignLib; }
    void setSSLXmlSignLib(TSSLXmlSignLib Value);
    TSSLType SSLType() const { return FSSLType; }
    void setSSLType(TSSLType Value) { FSSLType = Value; }
    TSSLDgst SSLDgst() const { return FSSLDgst; }
    void setSSLDgst(TSSLDgst Value) { FSSLDgst = Value; }
    TSSLStoreLocation StoreLocation() const { return FStoreLocation; }
    void setStoreLocation(TSSLStoreLocation Value) { FStoreLocation = Value; }
    QString StoreName() const { return FStoreName; }
    void setStoreName(const QString& Value) { FStoreName = Value; }

    // Certificate sources. Setting one that is not empty empties the others (ArquivoPFX and
    // URLPFX may go together: the file is then the address's cache) and unloads the certificate.
    QString ArquivoPFX() const { return FArquivoPFX; }
    void setArquivoPFX(const QString& Value);
    QByteArray DadosPFX() const { return FDadosPFX; }
    void setDadosPFX(const QByteArray& Value);
    QString URLPFX() const { return FURLPFX; }
    void setURLPFX(const QString& Value);
    QString NumeroSerie() const { return FNumeroSerie; }
    // Stored without blanks, upper-cased.
    void setNumeroSerie(const QString& Value);
    // The PFX password or card PIN, kept scrambled in memory. A different password unloads the
    // certificate; the same one again changes nothing.
    QByteArray Senha() const;
    void setSenha(const QByteArray& Value);

    QString ProxyHost() const { return FProxyHost; }
    void setProxyHost(const QString& Value) { FProxyHost = Value; }
    QString ProxyPort() const { return FProxyPort; }
    void setProxyPort(const QString& Value) { FProxyPort = Value; }
    QString ProxyUser() const { return FProxyUser; }
    void setProxyUser(const QString& Value) { FProxyUser = Value; }
    QString ProxyPass() const { return FProxyPass; }
    void setProxyPass(const QString& Value) { FProxyPass = Value; }
    // Milliseconds; the transports bound each request by it.
    int TimeOut() const { return FTimeOut; }
    void setTimeOut(int Value) { FTimeOut = Value; }
    bool TimeOutPorThread() const { return FTimeOutPorThread; }
    void setTimeOutPorThread(bool Value) { FTimeOutPorThread = Value; }
    QString NameSpaceURI() const { return FNameSpaceURI; }
    void setNameSpaceURI(const QString& Value) { FNameSpaceURI = Value; }
    bool UseCertificateHTTP() const { return FUseCertificateHTTP; }
    void setUseCertificateHTTP(bool Value) { FUseCertificateHTTP = Value; }
    TDFeSSLAntesDeAssinar AntesDeAssinar() const { return FAntesDeAssinar; }
    void setAntesDeAssinar(TDFeSSLAntesDeAssinar Value) { FAntesDeAssinar = std::move(Value); }

    // ---- Certificate --------------------------------------------------------------------------
    bool CertificadoLido() const;
    void* CertContextWinApi();
    QString CertNumeroSerie();
    QDateTime CertDataVenc();
    QString CertCertificadora();
    QString CertIssuerName();
    QString CertSubjectName();
    QString CertRazaoSocial();
    QString CertCNPJ();
    TSSLTipoCertificado CertTipo();
    TDadosCertificado& DadosCertificado();
    TListaCertificados& ListaCertificados();

    void CarregarCertificado();
    void CarregarCertificadoSeNecessario();
    void DescarregarCertificado();
    void LerCertificadosStore();
    // The serial of the certificate the user picked (loaded), empty when none was picked.
    QString SelecionarCertificado();
    virtual bool CarregarCertificadoPublico(const QByteArray& DadosX509Base64);
    // The document's CNPJ must share its 8-digit root with the certificate's; CPFs pass unchecked.
    void ValidarCNPJCertificado(const QString& CNPJDocumento);

    // ---- Signing and validation ---------------------------------------------------------------
    QString Assinar(const QString& ConteudoXML, const QString& docElement, const QString& infElement,
                    const QString& SignatureNode = {}, const QString& SelectionNamespaces = {},
                    const QString& IdSignature = {}, const QString& IdAttr = {}, const QString& IdSignatureValue = {});
    bool Validar(const QString& ConteudoXML, const QString& ArqSchema, QString& MsgErro);
    bool VerificarAssinatura(const QString& ConteudoXML, QString& MsgErro, const QString& infElement,
                             const QString& SignatureNode = {}, const QString& SelectionNamespaces = {},
                             const QString& IdSignature = {}, const QString& IdAttr = {});

    // ---- Digests ------------------------------------------------------------------------------
    QByteArray CalcHash(QIODevice* AStream, TSSLDgst Digest, TSSLHashOutput ModoSaida = TSSLHashOutput::outHexa,
                        bool Assina = false);
    QByteArray CalcHash(const QByteArray& BinaryString, TSSLDgst Digest,
                        TSSLHashOutput ModoSaida = TSSLHashOutput::outHexa, bool Assina = false);
    // The list's lines, each ended by CR LF, in UTF-8.
    QByteArray CalcHash(const QStringList& AStringList, TSSLDgst Digest,
                        TSSLHashOutput ModoSaida = TSSLHashOutput::outHexa, bool Assina = false);
    QByteArray CalcHashArquivo(const QString& NomeArquivo, TSSLDgst Digest,
                               TSSLHashOutput ModoSaida = TSSLHashOutput::outHexa, bool Assina = false);
    // Hash is the binary digest, or with Assinado the binary signature.
    bool ValidarHash(QIODevice* AStream, TSSLDgst Digest, const QByteArray& Hash, bool Assinado = false);
    bool ValidarHash(const QByteArray& SourceString, TSSLDgst Digest, const QByteArray& Hash, bool Assinado = false);
    bool ValidarHash(const QStringList& AStringList, TSSLDgst Digest, const QByteArray& Hash, bool Assinado = false);
    // HMAC (RFC 2104) over the chosen digest.
    QByteArray CalcHMAC(const QByteArray& BinaryString, const QByteArray& AKey, TSSLDgst Digest);

    // ---- HTTP ---------------------------------------------------------------------------------
    // Posts the XML under the send lock (the certificate loaded first when UseCertificateHTTP).
    // With TimeOutPorThread the post runs on a worker with a transport of its own, without the
    // Authorization header and always checking the status; the facade's codes do not change. The
    // caller waits until the whole seconds of TimeOut have passed (none below 1000 ms): the
    // worker's failure raises "Erro na thread de envio: " + its text, no answer by then "Timeout -
    // Não foi possível obter a resposta do servidor" (the worker is told to abort). An empty XML or
    // URL raises "TDFeSendThread, parâmetros inválidos".
    QString Enviar(QString& ConteudoXML, const QString& AURL, const QString& ASoapAction,
                   const QString& AMimeType = {}, const QString& AAuthorizationHeader = {},
                   bool AValidateReturnCode = true);
    // Called over and over on the caller's thread while a post waits for its answer: a screen
    // keeps itself painted meanwhile. When set, a post without TimeOutPorThread runs on a worker
    // thread with the same transport, so its codes, time-out and errors stay the same.
    std::function<void()> AoAguardar;
    void HTTPMethod(const QString& AMethod, const QString& AURL);
    // The whole answer body; the status is not checked here (HTTPResultCode).
    QByteArray HTTPGet(const QString& AURL);
    QByteArray HTTPPost(const QByteArray& ADataToSend, const QString& AURL);
    int HTTPResultCode() const;
    int InternalErrorCode() const;

    TDFeSSLCryptClass& SSLCryptClass() { return *FSSLCryptClass; }
    TDFeSSLHttpClass& SSLHttpClass() { return *FSSLHttpClass; }
    TDFeSSLXmlSignClass& SSLXmlSignClass() { return *FSSLXmlSignClass; }

private:
    friend class TDFeSSLCryptClass;
    // A new transport of the SSLHttpLib setting (the factory slot's, else the default).
    std::unique_ptr<TDFeSSLHttpClass> NovoTransporte(TSSLHttpLib Lib);
    QString EnviarAguardando(const QString& ConteudoXML, const QString& AURL, const QString& ASoapAction,
                             const QString& AMimeType, const QString& AAuthorizationHeader, bool AValidateReturnCode);
    QString EnviarPorThread(const QString& ConteudoXML, const QString& AURL, const QString& ASoapAction,
                            const QString& AMimeType);
    // Puts the sources back without unloading (a failed download leaves them as they were).
    void RestaurarFontes(const QString& URL, const QString& Arquivo, const QByteArray& Dados);

    TDFeSSLAntesDeAssinar FAntesDeAssinar;
    QString FURLPFX;
    QString FArquivoPFX;
    QByteArray FDadosPFX;
    QString FNameSpaceURI;
    QString FNumeroSerie;
    QString FProxyHost;
    QString FProxyPass;
    QString FProxyPort;
    QString FProxyUser;
    QByteArray FSenha;
    QString FK;
    std::unique_ptr<TDFeSSLCryptClass> FSSLCryptClass;
    TSSLCryptLib FSSLCryptLib = TSSLCryptLib::cryNone;
    std::unique_ptr<TDFeSSLHttpClass> FSSLHttpClass;
    TSSLHttpLib FSSLHttpLib = TSSLHttpLib::httpNone;
    std::unique_ptr<TDFeSSLXmlSignClass> FSSLXmlSignClass;
    TSSLXmlSignLib FSSLXmlSignLib = TSSLXmlSignLib::xsNone;
    TSSLType FSSLType = TSSLType::LT_TLSv1_2;
    TSSLStoreLocation FStoreLocation = TSSLStoreLocation::slCurrentUser;
    QString FStoreName;
    int FTimeOut = 5000;
    bool FTimeOutPorThread = false;
    bool FUseCertificateHTTP = true;
    TSSLDgst FSSLDgst = TSSLDgst::dgstSHA1;
    std::mutex FHttpSendCriticalSection;
    // Workers the caller stopped waiting for; they are aborted and waited for when the facade goes.
    std::vector<std::unique_ptr<TDFeSendThread>> FEnviosAbandonados;
};

} // namespace tolv::fiscal
