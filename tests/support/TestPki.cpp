/*
 * Issues the certificates the tests need in memory and hands them out as PEM, DER, PKCS#12 or a
 * ready TLS server context. Two families exist: a plain one for TLS servers and clients, signed by
 * ca_ or by the unrelated outraCa_, and an ICP-style chain (root, intermediate, RSA holders) for
 * signing. The authorities and the TLS pairs are made once in the constructor, issuers before what
 * they sign. Holders are made on first request under a lock and then cached, so repeated calls
 * speak of the same key and certificate.
 */
#include "support/TestPki.h"

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <mutex>
#include <stdexcept>

namespace tolv::test {

namespace {

// Turns a failed OpenSSL step into an exception naming that step, so a broken setup stops there
// instead of surfacing later as a puzzling test failure.
void exigir(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("PKI de teste: ") + what);
}

// Adds one extension written in OpenSSL's configuration syntax. The context ties in both
// certificates because some values are computed from them: "hash" needs the subject's public key
// already set, and "keyid:always" reads the issuer's key identifier. Callers therefore set the key
// first and add the subject identifier before the authority one, which a self-signed certificate
// finds in itself.
void extensao(X509* cert, X509* emissor, int nid, const char* valor)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, emissor, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, valor);
    exigir(ext != nullptr, valor);
    // The certificate stores its own copy, appended last (-1), so ext is still ours to free.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// A certificate for `cn` with a fresh P-256 key, signed by the issuer (self-signed when none).
template <typename Par>
Par emitir(const char* cn, const Par* emissor, bool ehCa, const char* usoEstendido, const char* nomesAlternativos)
{
    // Not locked: the calls come from the constructor alone. The increment precedes the use, so
    // the first serial is 2.
    static long serial = 1;
    Par par;
    par.key = EVP_EC_gen("P-256");
    exigir(par.key != nullptr, "chave");
    par.cert = X509_new();
    // The field counts from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(par.cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(par.cert), ++serial);
    // Starts an hour in the past, so a small clock difference cannot make a fresh certificate "not
    // yet valid".
    X509_gmtime_adj(X509_getm_notBefore(par.cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(par.cert), 30L * 24 * 3600);
    X509_set_pubkey(par.cert, par.key);
    X509_NAME* nome = X509_get_subject_name(par.cert);
    X509_NAME_add_entry_by_txt(nome, "O", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("Tolv Testes"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(nome, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(cn), -1, -1, 0);
    X509* certEmissor = emissor ? emissor->cert : par.cert;
    X509_set_issuer_name(par.cert, X509_get_subject_name(certEmissor));
    extensao(par.cert, certEmissor, NID_subject_key_identifier, "hash");
    extensao(par.cert, certEmissor, NID_authority_key_identifier, "keyid:always");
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
    // Signed last, because the signature covers every field and extension set above. Without an
    // issuer the certificate's own key signs it.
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

// The caller owns the returned name and must free it.
X509_NAME* nomeIcp(const char* ou, const char* cn)
{
    X509_NAME* nome = X509_NAME_new();
    const auto add = [nome](const char* campo, const char* valor) {
        X509_NAME_add_entry_by_txt(nome, campo, MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(valor), -1, -1, 0);
    };
    add("C", "BR");
    add("O", "ICP-Brasil");
    add("OU", ou);
    add("CN", cn);
    return nome;
}

// A certificate of the test ICP chain: CAs with P-256 keys, holders with RSA keys (the fiscal
// signatures are RSA). The serial carries letters, so its upper-case form is visible.
TestPki::Par emitirIcp(const char* ou, const char* cn, const TestPki::Par* emissor, bool ehCa, long validadeSegundos,
                       const char* nomesAlternativos, int numero)
{
    TestPki::Par par;
    par.key = ehCa ? EVP_EC_gen("P-256") : EVP_RSA_gen(2048);
    exigir(par.key != nullptr, "chave");
    par.cert = X509_new();
    X509_set_version(par.cert, 2);
    BIGNUM* bn = nullptr;
    // The digits of 10 + numero are appended and read as hex: numero 10 ends the serial in 20,
    // numero 100 in 110. Callers keep to separate ranges (0 and 1 for the authorities, 10 and up
    // for titular(), above 100 for pfxDoTitular()) so that serials of one issuer do not collide.
    const std::string serial = "7ACE0FB1D2E3F4A5B6C7D8E9F0" + std::to_string(10 + numero);
    BN_hex2bn(&bn, serial.c_str());
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(par.cert));
    BN_free(bn);
    // Valid since long before the fixtures' documents were issued (a signer's chain is checked at
    // the document's emission), whatever day the tests run.
    ASN1_TIME_set_string_X509(X509_getm_notBefore(par.cert), "20240101000000Z");
    // Counted from now, and it may be negative: -3600 gives a certificate that expired an hour
    // ago, still after its fixed start date.
    X509_gmtime_adj(X509_getm_notAfter(par.cert), validadeSegundos);
    X509_set_pubkey(par.cert, par.key);
    X509_NAME* nome = nomeIcp(ou, cn);
    X509_set_subject_name(par.cert, nome);
    // X509_set_subject_name() copied the name, so this one is released.
    X509_NAME_free(nome);
    X509* certEmissor = emissor ? emissor->cert : par.cert;
    X509_set_issuer_name(par.cert, X509_get_subject_name(certEmissor));
    extensao(par.cert, certEmissor, NID_subject_key_identifier, "hash");
    extensao(par.cert, certEmissor, NID_authority_key_identifier, "keyid:always");
    if (ehCa) {
        extensao(par.cert, certEmissor, NID_basic_constraints, "critical,CA:TRUE");
        extensao(par.cert, certEmissor, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        extensao(par.cert, certEmissor, NID_basic_constraints, "critical,CA:FALSE");
        extensao(par.cert, certEmissor, NID_key_usage, "critical,digitalSignature,nonRepudiation,keyEncipherment");
        extensao(par.cert, certEmissor, NID_ext_key_usage, "clientAuth,emailProtection");
        // A holder has to come with alternative names; for an authority the argument is not read
        // and may be null.
        extensao(par.cert, certEmissor, NID_subject_alt_name, nomesAlternativos);
    }
    exigir(X509_sign(par.cert, emissor ? emissor->key : par.key, EVP_sha256()) > 0, "assinatura");
    return par;
}

// Takes over p12: it is encoded and freed here, so the caller must not use it again. A null one,
// as left by a failed PKCS12_create(), throws.
QByteArray der(PKCS12* p12)
{
    exigir(p12 != nullptr, "PKCS#12");
    unsigned char* bytes = nullptr;
    const int n = i2d_PKCS12(p12, &bytes);
    QByteArray saida(reinterpret_cast<const char*>(bytes), n);
    OPENSSL_free(bytes);
    PKCS12_free(p12);
    return saida;
}

} // namespace

// Built at the first call and shared by the whole process; the language makes that first
// construction safe between threads.
const TestPki& TestPki::get()
{
    static const TestPki pki;
    return pki;
}

TestPki::TestPki()
{
    ca_ = emitir<Par>("AC Tolv Testes", nullptr, true, nullptr, nullptr);
    outraCa_ = emitir<Par>("AC Desconhecida", nullptr, true, nullptr, nullptr);
    servidor_ = emitir<Par>("127.0.0.1", &ca_, false, "serverAuth", "IP:127.0.0.1,DNS:localhost");
    servidorNaoConfiavel_ = emitir<Par>("127.0.0.1", &outraCa_, false, "serverAuth", "IP:127.0.0.1,DNS:localhost");
    servidorOutroHost_ = emitir<Par>("outro.example", &ca_, false, "serverAuth", "DNS:outro.example");
    cliente_ = emitir<Par>(clienteNome().toUtf8().constData(), &ca_, false, "clientAuth", nullptr);

    // The stack only borrows the certificates: pushing takes no reference, and sk_X509_free()
    // frees the stack but not its contents.
    STACK_OF(X509)* cadeia = sk_X509_new_null();
    sk_X509_push(cadeia, ca_.cert);
    const QByteArray senha = clienteSenha().toUtf8();
    // The zeros leave the algorithms and iteration counts to the library's defaults.
    PKCS12* p12 = PKCS12_create(senha.constData(), "cliente", cliente_.key, cliente_.cert, cadeia, 0, 0, 0, 0, 0);
    sk_X509_free(cadeia);
    p12_ = der(p12);
    // Same name and password as the known client but signed by the other authority, so a test that
    // swaps them varies the trust and nothing a user would see.
    clienteDesconhecido_ = emitir<Par>(clienteNome().toUtf8().constData(), &outraCa_, false, "clientAuth", nullptr);
    p12Desconhecido_ = der(PKCS12_create(senha.constData(), "cliente", clienteDesconhecido_.key,
                                         clienteDesconhecido_.cert, nullptr, 0, 0, 0, 0, 0));

    raizIcp_ = emitirIcp("Instituto Nacional de Tecnologia da Informacao - ITI", "AC RAIZ TESTE", nullptr, true,
                         3650L * 86400, nullptr, 0);
    acIcp_ = emitirIcp("Secretaria da Receita Federal do Brasil - RFB", "AC TESTE RFB v5", &raizIcp_, true,
                       3650L * 86400, nullptr, 1);
}

// Returns the holder's pair, issuing it at the first request because RSA key generation is slow.
// The enum value is the index into titulares_, so each value needs its slot there. The reference
// stays usable after the lock is released, as a filled entry is not written again.
const TestPki::Par& TestPki::titular(Titular titular) const
{
    static std::mutex trava;
    std::lock_guard guarda(trava);
    const int i = static_cast<int>(titular);
    Par& par = titulares_[i];
    // A set certificate marks the entry as filled. Should the issuing throw, it stays null and the
    // next call tries again.
    if (par.cert)
        return par;
    const long umAno = 365L * 86400;
    const char* ouPj = "Certificado PJ A1";
    switch (titular) {
    case Titular::Empresa:
        par = emitirIcp(ouPj, "LOJA TESTE LTDA:11222333000181", &acIcp_, false, umAno,
                        "otherName:2.16.76.1.3.3;OCTETSTRING:11222333000181", 10 + i);
        break;
    case Titular::DigitoErrado:
        // The common name ends in 99 while the alternative name ends in 81, so the two disagree on
        // the holder's number.
        par = emitirIcp(ouPj, "LOJA DIGITO ERRADO:11222333000199", &acIcp_, false, umAno,
                        "otherName:2.16.76.1.3.3;OCTETSTRING:11222333000181", 10 + i);
        break;
    case Titular::PessoaFisica:
        // The common name carries no number here. The 11-digit document stands only in the
        // alternative name, after its first eight characters, the layout pfxDoTitular() builds
        // too.
        par = emitirIcp("Certificado PF A1", "FULANO DE TAL", &acIcp_, false, umAno,
                        "otherName:2.16.76.1.3.1;OCTETSTRING:0101198012345678909000000000000000000000000000SSPSP",
                        10 + i);
        break;
    case Titular::OutraEmpresa:
        par = emitirIcp(ouPj, "OUTRA LOJA LTDA:11444777000161", &acIcp_, false, umAno,
                        "otherName:2.16.76.1.3.3;OCTETSTRING:11444777000161", 10 + i);
        break;
    case Titular::Vence16Dias:
    case Titular::Vence15Dias:
        // The term runs in seconds from the moment of issue, so by the time a test looks, slightly
        // less than 16 or 15 full days remain.
        par = emitirIcp(ouPj, "LOJA TESTE LTDA:11222333000181", &acIcp_, false,
                        (titular == Titular::Vence16Dias ? 16L : 15L) * 86400,
                        "otherName:2.16.76.1.3.3;OCTETSTRING:11222333000181", 10 + i);
        break;
    case Titular::Vencido:
        par = emitirIcp(ouPj, "LOJA TESTE LTDA:11222333000181", &acIcp_, false, -3600L,
                        "otherName:2.16.76.1.3.3;OCTETSTRING:11222333000181", 10 + i);
        break;
    case Titular::VencidoOntem:
        // A full 24 hours back, so the expiry falls on the previous date; the single hour of
        // Vencido usually falls on the same day.
        par = emitirIcp(ouPj, "LOJA TESTE LTDA:11222333000181", &acIcp_, false, -86400L,
                        "otherName:2.16.76.1.3.3;OCTETSTRING:11222333000181", 10 + i);
        break;
    }
    return par;
}

// Packs the cached holder anew at each call, so files asked for with different passwords hold the
// same key and certificate. The intermediate and the root travel along.
QByteArray TestPki::pfx(Titular titularPedido, const QByteArray& senha) const
{
    const Par& par = titular(titularPedido);
    STACK_OF(X509)* cadeia = sk_X509_new_null();
    sk_X509_push(cadeia, acIcp_.cert);
    sk_X509_push(cadeia, raizIcp_.cert);
    PKCS12* p12 = PKCS12_create(senha.constData(), "titular", par.key, par.cert, cadeia, 0, 0, 0, 0, 0);
    sk_X509_free(cadeia);
    return der(p12);
}

// Issues a holder for any document number, cached by number and issuer. Eleven characters make a
// person, any other length a company: "12345678909" gets the common name "PESSOA
// TESTE:12345678909".
QByteArray TestPki::pfxDoTitular(const QByteArray& documento, Emissor emissor, const QByteArray& senha) const
{
    static std::mutex trava;
    std::lock_guard guarda(trava);
    Par& par = avulsos_[{documento, static_cast<int>(emissor)}];
    if (!par.cert) {
        const bool pessoa = documento.size() == 11;
        const QByteArray cn = (pessoa ? "PESSOA TESTE:" : "EMITENTE TESTE:") + documento;
        const QByteArray nomes = pessoa ? "otherName:2.16.76.1.3.1;OCTETSTRING:01011980" + documento + "000000000000000000000000000SSPSP"
                                        : "otherName:2.16.76.1.3.3;OCTETSTRING:" + documento;
        // Any issuer other than the two named leaves ac null, which makes emitirIcp() sign the
        // certificate with its own key.
        const Par* ac = emissor == Emissor::AcTeste ? &acIcp_ : emissor == Emissor::AcDesconhecida ? &outraCa_ : nullptr;
        // The lookup above has already inserted this entry, so size() is at least 1 and the first
        // number is 101.
        par = emitirIcp(pessoa ? "Certificado PF A1" : "Certificado PJ A1", cn.constData(), ac, false, 365L * 86400,
                        nomes.constData(), 100 + static_cast<int>(avulsos_.size()));
    }
    // Carries the issuers that belong to the choice; for a self-signed holder the stack stays
    // empty.
    STACK_OF(X509)* cadeia = sk_X509_new_null();
    if (emissor == Emissor::AcTeste) {
        sk_X509_push(cadeia, acIcp_.cert);
        sk_X509_push(cadeia, raizIcp_.cert);
    } else if (emissor == Emissor::AcDesconhecida) {
        sk_X509_push(cadeia, outraCa_.cert);
    }
    PKCS12* p12 = PKCS12_create(senha.constData(), "titular", par.key, par.cert, cadeia, 0, 0, 0, 0, 0);
    sk_X509_free(cadeia);
    return der(p12);
}

QByteArray TestPki::pfxLegado(Titular titularPedido, const QByteArray& senha) const
{
    const Par& par = titular(titularPedido);
    // Written in a library context of its own with the legacy provider, so the tests' default
    // context stays as the program finds it.
    OSSL_LIB_CTX* contexto = OSSL_LIB_CTX_new();
    OSSL_PROVIDER* legado = OSSL_PROVIDER_load(contexto, "legacy");
    // Loading a provider explicitly turns off the automatic default one in this context, so both
    // are loaded: the RC2 cipher comes from the legacy provider, the rest from the default.
    OSSL_PROVIDER* padrao = OSSL_PROVIDER_load(contexto, "default");
    exigir(legado != nullptr && padrao != nullptr, "provedor legacy");
    STACK_OF(X509)* cadeia = sk_X509_new_null();
    sk_X509_push(cadeia, acIcp_.cert);
    PKCS12* p12 = PKCS12_create_ex(senha.constData(), "titular", par.key, par.cert, cadeia,
                                   NID_pbe_WithSHA1And3_Key_TripleDES_CBC, NID_pbe_WithSHA1And40BitRC2_CBC,
                                   2048, 1, 0, contexto, nullptr);
    sk_X509_free(cadeia);
    QByteArray saida = der(p12);
    // Unloaded only after der() has encoded and freed the PKCS#12, and before the context they
    // belong to.
    OSSL_PROVIDER_unload(legado);
    OSSL_PROVIDER_unload(padrao);
    OSSL_LIB_CTX_free(contexto);
    return saida;
}

// The serial as upper-case hex, two digits per byte: for numero 10 it is
// 7ACE0FB1D2E3F4A5B6C7D8E9F020.
QString TestPki::serie(Titular titularPedido) const
{
    const ASN1_INTEGER* serial = X509_get0_serialNumber(titular(titularPedido).cert);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(ASN1_STRING_get0_data(serial)), ASN1_STRING_length(serial))
            .toHex()
            .toUpper());
}

// The bare DER in one base64 run, without PEM header lines or line breaks.
QByteArray TestPki::derBase64(Titular titularPedido) const
{
    unsigned char* bytes = nullptr;
    const int n = i2d_X509(titular(titularPedido).cert, &bytes);
    QByteArray saida(reinterpret_cast<const char*>(bytes), n);
    OPENSSL_free(bytes);
    return saida.toBase64();
}

// The pointer is borrowed from the cache: the caller must not free it, as later calls use the same
// certificate.
X509* TestPki::certificado(Titular titularPedido) const
{
    return titular(titularPedido).cert;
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

QByteArray TestPki::cadeiaIcpPem() const { return pem(acIcp_.cert) + pem(raizIcp_.cert); }

QByteArray TestPki::clienteP12() const { return p12_; }
QByteArray TestPki::clienteDesconhecidoP12() const { return p12Desconhecido_; }

// Each call makes a new context that the caller must free or hand on. It takes its own references
// to certificate and key, so freeing it leaves the cached pairs intact.
SSL_CTX* TestPki::novoContextoServidor(Servidor servidor, bool exigirCliente) const
{
    const Par& par = servidor == Servidor::Confiavel      ? servidor_
                     : servidor == Servidor::NaoConfiavel ? servidorNaoConfiavel_
                                                          : servidorOutroHost_;
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    exigir(ctx != nullptr, "contexto");
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    exigir(SSL_CTX_use_certificate(ctx, par.cert) == 1, "certificado do servidor");
    exigir(SSL_CTX_use_PrivateKey(ctx, par.key) == 1, "chave do servidor");
    if (exigirCliente) {
        // Clients of both families are accepted, while one signed by outraCa_ fails the handshake.
        X509_STORE_add_cert(SSL_CTX_get_cert_store(ctx), ca_.cert);
        X509_STORE_add_cert(SSL_CTX_get_cert_store(ctx), raizIcp_.cert);
        X509_STORE_add_cert(SSL_CTX_get_cert_store(ctx), acIcp_.cert);
        STACK_OF(X509_NAME)* nomes = sk_X509_NAME_new_null();
        // Names of the direct issuers, sent to the client as a hint for choosing its certificate.
        // They are duplicated because the context takes over the list and frees it with its names.
        sk_X509_NAME_push(nomes, X509_NAME_dup(X509_get_subject_name(ca_.cert)));
        sk_X509_NAME_push(nomes, X509_NAME_dup(X509_get_subject_name(acIcp_.cert)));
        SSL_CTX_set_client_CA_list(ctx, nomes);
        // The second flag is what refuses a client that presents no certificate; SSL_VERIFY_PEER
        // alone would let it through.
        SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
    }
    return ctx;
}

} // namespace tolv::test
