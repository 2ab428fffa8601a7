/*
 * Sends one SEFAZ request through the network layer's HttpClient and stores the answer in the base
 * class's fields. Execute copies the facade's settings and the request fields into HttpSettings
 * and HttpRequest, adds the client certificate when asked, sends, and keeps status, body and
 * headers. ErroDe turns a network failure into a code and text, which are kept for LastErrorDesc
 * and thrown as EFiscalDFeException. ConfigurarHTTP drops the previous answer's headers and error
 * text before an exchange, and Abortar raises a flag shared with the running client.
 */
#include "fiscal/sefaz/ssl/DFeHttpOpenSSL.h"

#include "fiscal/model/FiscalException.h"
#include "fiscal/sefaz/ssl/DFeSSL.h"
#include "fiscal/sefaz/ssl/DFeSSLCryptClass.h"
#include "platform/core/Errors.h"
#include "platform/net/HttpClient.h"
#include "platform/net/NetError.h"
#include "platform/net/NetSettings.h"

#include <openssl/x509_vfy.h>

namespace tolv::fiscal {

namespace {

// Texto points to a string literal or is null, so nothing has to be freed.
struct ErroTransporte
{
    int Codigo;
    const char* Texto;
};

// The code and fixed text of a failure of the network layer; code 0 keeps the layer's message.
ErroTransporte ErroDe(const tolv::net::NetError& erro)
{
    using tolv::net::NetErrorKind;
    switch (erro.kind()) {
    case NetErrorKind::TimedOut: return {12002, "TimeOut de Requisição"};
    case NetErrorKind::HostNotFound: return {12007, "O nome do servidor não pode ser resolvido"};
    case NetErrorKind::ConnectionRefused:
    case NetErrorKind::Proxy: return {12029, "Conexão com o Servidor falhou"};
    case NetErrorKind::ServerCertificate:
        // Results that mean no trusted issuer was found give 12045; other certificate faults, such
        // as an expired one, give 12175.
        switch (erro.certificateVerifyResult()) {
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
        case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
        case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        case X509_V_ERR_CERT_UNTRUSTED:
            return {12045, "Certificado raiz não é confiável pelo provedor de confiança"};
        default:
            return {12175, "Um ou mais erros foram encontrados no certificado Secure Sockets Layer (SSL) enviado pelo servidor"};
        }
    case NetErrorKind::ClientCertificate: return {12186, "Falha ao obter a Chave Privada do Certificado para comunicação segura"};
    case NetErrorKind::Tls:
    case NetErrorKind::TlsUnavailable: return {12157, "Erro relacionado ao Canal Seguro"};
    default: return {0, nullptr};
    }
}

// The text a"b becomes "a""b", outer quotes included.
QByteArray EntreAspas(const QString& texto)
{
    QString dobrado = texto;
    dobrado.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return '"' + dobrado.toUtf8() + '"';
}

} // namespace

TDFeHttpOpenSSL::TDFeHttpOpenSSL(TDFeSSL& ADFeSSL)
    : TDFeSSLHttpClass(ADFeSSL)
{
}

TDFeHttpOpenSSL::~TDFeHttpOpenSSL() = default;

void TDFeHttpOpenSSL::ConfigurarHTTP()
{
    TDFeSSLHttpClass::ConfigurarHTTP();
    FHeaderResp.clear();
    FLastErrorMsg.clear();
}

void TDFeHttpOpenSSL::Abortar()
{
    // Nothing in this class lowers the flag again, so a new transport is needed after an abort.
    // The shared pointer keeps the flag alive for a client that still holds it.
    FAbortado->store(true);
}

void TDFeHttpOpenSSL::Execute()
{
    TDFeSSLHttpClass::Execute(); // ConfigurarHTTP

    tolv::net::HttpSettings ajustes;
    ajustes.httpsOnly = true;
    ajustes.minimumTls =
        FpDFeSSL.SSLType() == TSSLType::LT_TLSv1_3 ? tolv::net::TlsMinimum::Tls13 : tolv::net::TlsMinimum::Tls12;
    if (FpDFeSSL.TimeOut() > 0) {
        ajustes.connectTimeoutMs = FpDFeSSL.TimeOut();
        ajustes.totalTimeoutMs = FpDFeSSL.TimeOut();
    }
    ajustes.proxy.host = FpDFeSSL.ProxyHost().trimmed();
    // An empty or non-numeric port becomes 0.
    ajustes.proxy.port = FpDFeSSL.ProxyPort().trimmed().toInt();
    ajustes.proxy.user = FpDFeSSL.ProxyUser();
    ajustes.proxy.password = FpDFeSSL.ProxyPass();
    ajustes.cancel = FAbortado;

    tolv::net::HttpRequest pedido;
    pedido.method = FMethod.compare(QLatin1String("GET"), Qt::CaseInsensitive) == 0 ? tolv::net::HttpMethod::Get
                                                                                    : tolv::net::HttpMethod::Post;
    pedido.url = FURL.trimmed();
    // A GET carries no body, even when FDataReq still holds data.
    if (pedido.method == tolv::net::HttpMethod::Post)
        pedido.body = FDataReq;
    if (!FMimeType.isEmpty())
        pedido.headers.append({QByteArrayLiteral("Content-Type"), FMimeType.toUtf8()});
    if (!FSoapAction.isEmpty())
        pedido.headers.append({QByteArrayLiteral("SOAPAction"), EntreAspas(FSoapAction)});
    for (const QString& linha : std::as_const(FHeaderReq)) {
        // Splitting at the first colon keeps later ones in the value: "X-Ref: a:b" gives "X-Ref"
        // and "a:b". A line without a colon, or with nothing before it, is left out.
        const qsizetype doisPontos = linha.indexOf(QLatin1Char(':'));
        if (doisPontos > 0)
            pedido.headers.append({linha.left(doisPontos).trimmed().toUtf8(), linha.mid(doisPontos + 1).trimmed().toUtf8()});
    }

    // The certificate calls stand inside the try as well, so a tolv::core::Error raised there also
    // reaches LastErrorDesc and leaves as EFiscalDFeException.
    try {
        if (FpDFeSSL.UseCertificateHTTP()) {
            ajustes.clientCertificate.pkcs12 = FpDFeSSL.SSLCryptClass().CertPFXData();
            if (ajustes.clientCertificate.pkcs12.isEmpty()) // a card or token signs the handshake itself
                ajustes.clientCertificate.keyPair = FpDFeSSL.SSLCryptClass().ChaveCliente();
            else
                ajustes.clientCertificate.password = QString::fromUtf8(FpDFeSSL.Senha());
        }
        const tolv::net::HttpResponse resposta = tolv::net::HttpClient(ajustes).send(pedido);
        // The answer's fields are filled only after send has returned, so a transfer that throws
        // does not write to them.
        FpHTTPResultCode = resposta.status;
        FDataResp = resposta.body;
        for (const auto& [nome, valor] : resposta.headers)
            FHeaderResp.append(QString::fromUtf8(nome) + QStringLiteral(": ") + QString::fromUtf8(valor));
    } catch (const tolv::net::NetError& erro) {
        const ErroTransporte mapeado = ErroDe(erro);
        // The code is stored before the throw, so the kind of failure can still be asked for after
        // the exception is caught.
        FpInternalErrorCode = mapeado.Codigo;
        FLastErrorMsg = mapeado.Codigo == 0
                            ? erro.message()
                            : QStringLiteral("Erro: %1 - %2").arg(mapeado.Codigo).arg(QString::fromUtf8(mapeado.Texto));
        throw EFiscalDFeException(FLastErrorMsg);
    } catch (const tolv::core::Error& erro) {
        FLastErrorMsg = erro.message();
        throw EFiscalDFeException(FLastErrorMsg);
    }
}

} // namespace tolv::fiscal
