/*
 * Builds a small certificate world in memory with OpenSSL: two root CAs, three server certificates
 * and one client certificate packed as PKCS#12. It is made once, on the first call of get, and the
 * tests then share it. The exporters hand out copies as PEM, DER or PKCS#12, and
 * novoContextoServidor turns a chosen server certificate into a TLS context. Checked OpenSSL
 * failures end as a runtime_error from exigir.
 */
#include "TestPki.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace tolv::net::test {

namespace {

void exigir(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("PKI de teste: ") + what);
}

// Adds one extension written in OpenSSL's text syntax. The context names issuer and subject
// because key identifiers are computed from those certificates.
void extensao(X509* cert, X509* emissor, int nid, const char* valor)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, emissor, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, valor);
    exigir(ext != nullptr, valor);
    // Position -1 appends. The certificate stores its own copy, so ours is freed right after.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// A certificate for `cn` with a fresh P-256 key, signed by the issuer (self-signed when none).
template <typename Par>
Par emitir(const char* cn, const Par* emissor, bool ehCa, const char* usoEstendido, const char* nomesAlternativos)
{
    // Raised before use, so the first certificate gets serial 2 and no two share one.
    static long serial = 1;
    Par par;
    par.key = EVP_EC_gen("P-256");
    exigir(par.key != nullptr, "chave");
    par.cert = X509_new();
    // The field counts from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(par.cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(par.cert), ++serial);
    // Valid from an hour ago, which tolerates small clock differences, until 30 days from now.
    X509_gmtime_adj(X509_getm_notBefore(par.cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(par.cert), 30L * 24 * 3600);
    X509_set_pubkey(par.cert, par.key);
    X509_NAME* nome = X509_get_subject_name(par.cert);
    X509_NAME_add_entry_by_txt(nome, "O", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("Tolv Testes"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(nome, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(cn), -1, -1, 0);
    // A root is its own issuer. Its subject must therefore be complete before it is copied as the
    // issuer name.
    X509* certEmissor = emissor ? emissor->cert : par.cert;
    X509_set_issuer_name(par.cert, X509_get_subject_name(certEmissor));
    // Must follow the public key, which it hashes, and precede the authority identifier: for a
    // root, that one reads the subject identifier just added.
    extensao(par.cert, certEmissor, NID_subject_key_identifier, "hash");
    extensao(par.cert, certEmissor, NID_authority_key_identifier, "keyid:always");
    // A CA ignores the last two parameters, so callers pass null. Other certificates need an
    // extended usage, while null alternative names simply leave that extension out.
    if (ehCa) {
        extensao(par.cert, certEmissor, NID_basic_constraints, "critical,CA:TRUE");
        extensao(par.cert, certEmissor, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        extensao(par.cert, certEmissor, NID_basic_constraints, "critical,CA:FALSE");
        extensao(par.cert, certEmissor, NID_key_usage, "critical,digitalSignature,keyEncipherment");
        extensao(par.cert, certEmissor, NID_ext_key_usage, usoEstendido);
        if (nomesAlternativos)
            extensao(par.cert, certEmissor, NID_subject_alt_name, nomesAlternativos);
    }
    // Signing comes last because the signature covers everything set above. X509_sign returns the
    // signature's size, or 0 on failure.
    exigir(X509_sign(par.cert, emissor ? emissor->key : par.key, EVP_sha256()) > 0, "assinatura");
    return par;
}

QByteArray pem(X509* cert)
{
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    char* dados = nullptr;
    const long n = BIO_get_mem_data(bio, &dados);
    // The pointer leads into the BIO's own buffer, so the bytes are copied before the BIO is
    // freed.
    QByteArray saida(dados, static_cast<qsizetype>(n));
    BIO_free(bio);
    return saida;
}

} // namespace

const TestPki& TestPki::get()
{
    // Built on first use; C++ makes this initialisation run once even if threads race for it.
    static const TestPki pki;
    return pki;
}

TestPki::TestPki()
{
    ca_ = emitir<Par>("AC Tolv Testes", nullptr, true, nullptr, nullptr);
    outraCa_ = emitir<Par>("AC Desconhecida", nullptr, true, nullptr, nullptr);
    servidor_ = emitir<Par>("127.0.0.1", &ca_, false, "serverAuth", "IP:127.0.0.1,DNS:localhost");
    // Same names as the good server and only another signer, so a refusal can come only from the
    // missing trust. The next one is the reverse: trusted signer, wrong host.
    servidorNaoConfiavel_ = emitir<Par>("127.0.0.1", &outraCa_, false, "serverAuth", "IP:127.0.0.1,DNS:localhost");
    servidorOutroHost_ = emitir<Par>("outro.example", &ca_, false, "serverAuth", "DNS:outro.example");
    cliente_ = emitir<Par>(clienteNome().toUtf8().constData(), &ca_, false, "clientAuth", nullptr);

    STACK_OF(X509)* cadeia = sk_X509_new_null();
    sk_X509_push(cadeia, ca_.cert);
    const QByteArray senha = clienteSenha().toUtf8();
    PKCS12* p12 = PKCS12_create(senha.constData(), "cliente", cliente_.key, cliente_.cert, cadeia, 0, 0, 0, 0, 0);
    // Frees only the list; the CA certificate in it still belongs to ca_.
    sk_X509_free(cadeia);
    exigir(p12 != nullptr, "PKCS#12");
    unsigned char* der = nullptr;
    // With a null pointer OpenSSL allocates the output itself, which is why OPENSSL_free follows
    // the copy.
    const int n = i2d_PKCS12(p12, &der);
    p12_ = QByteArray(reinterpret_cast<const char*>(der), n);
    OPENSSL_free(der);
    PKCS12_free(p12);
}

QByteArray TestPki::caPem() const { return pem(ca_.cert); }

QByteArray TestPki::caDer() const
{
    unsigned char* der = nullptr;
    const int n = i2d_X509(ca_.cert, &der);
    QByteArray saida(reinterpret_cast<const char*>(der), n);
    OPENSSL_free(der);
    return saida;
}

QByteArray TestPki::outraCaPem() const { return pem(outraCa_.cert); }

QByteArray TestPki::clienteP12() const { return p12_; }

// Gives a fresh context on each call, so options set on one do not affect another.
SSL_CTX* TestPki::novoContextoServidor(Servidor servidor, bool exigirCliente) const
{
    const Par& par = servidor == Servidor::Confiavel      ? servidor_
                     : servidor == Servidor::NaoConfiavel ? servidorNaoConfiavel_
                                                          : servidorOutroHost_;
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    exigir(ctx != nullptr, "contexto");
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    exigir(SSL_CTX_use_certificate(ctx, par.cert) == 1, "certificado do servidor");
    // Loaded after the certificate, so OpenSSL also checks here that the two belong together.
    exigir(SSL_CTX_use_PrivateKey(ctx, par.key) == 1, "chave do servidor");
    if (exigirCliente) {
        // Two separate settings: the store decides which client certificates are accepted, and the
        // list below tells clients which CAs to choose from.
        X509_STORE_add_cert(SSL_CTX_get_cert_store(ctx), ca_.cert);
        STACK_OF(X509_NAME)* nomes = sk_X509_NAME_new_null();
        // The list takes ownership of its names, so it gets a duplicate and not the one inside
        // ca_.
        sk_X509_NAME_push(nomes, X509_NAME_dup(X509_get_subject_name(ca_.cert)));
        SSL_CTX_set_client_CA_list(ctx, nomes);
        // SSL_VERIFY_PEER alone would still let in a client that shows no certificate; the second
        // flag makes the handshake fail.
        SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
    }
    return ctx;
}

} // namespace tolv::net::test
