/*
 * Turns raw certificate bytes into values the program works with: it opens PKCS#12 files, fills a
 * TDadosCertificado record, finds the holder's CNPJ or CPF and checks whether a certificate leads
 * to a trusted authority. Helpers in the unnamed namespaces convert OpenSSL's names, times and DER
 * to Qt values, and the public functions are built on them. No state is kept between calls except
 * OpenSSL's own error queue: LerPFX leaves it filled on failure so that TextoErroOpenSSL can
 * report the cause, while CadeiaConfiavel and PreencherDadosCertificado empty it before they
 * return.
 */
#include "fiscal/sefaz/ssl/CertificadoOpenSSL.h"

#include "fiscal/sefaz/ssl/DadosCertificado.h"
#include "platform/core/BasePath.h"
#include "platform/net/TrustStore.h"
#include "platform/toolkit/Documentos.h"

#include <QDateTime>
#include <QTimeZone>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <ctime>
#include <memory>

namespace tolv::fiscal::openssl {

namespace {

QString Hexa(const unsigned char* dados, int tamanho)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(dados), tamanho).toHex().toUpper());
}

// Drains the BIO in blocks of up to 1024 bytes. Decoding waits until all bytes are joined, because
// the end of a block may cut a UTF-8 character in two.
QString LerTextoBIO(BIO* bio)
{
    QByteArray texto;
    char bloco[1024];
    int lidos = 0;
    while ((lidos = BIO_read(bio, bloco, sizeof bloco)) > 0)
        texto.append(bloco, lidos);
    return QString::fromUtf8(texto);
}

QString Nome(const X509_NAME* nome)
{
    std::unique_ptr<BIO, decltype(&BIO_free_all)> bio(BIO_new(BIO_s_mem()), &BIO_free_all);
    // ", " between the name's parts and " + " inside one; text read back as UTF-8.
    X509_NAME_print_ex(bio.get(), nome, 0, XN_FLAG_SEP_CPLUS_SPC | ASN1_STRFLGS_UTF8_CONVERT);
    return LerTextoBIO(bio.get());
}

QDateTime Data(const ASN1_TIME* tempo)
{
    if (!tempo)
        return {};
    std::tm tm{};
    if (ASN1_TIME_to_tm(tempo, &tm) != 1)
        return {};
    // std::tm counts years from 1900 and months from 0, so tm_year 125 and tm_mon 0 are January
    // 2025. Certificate times are UTC, so the value is built as UTC before it is turned into local
    // time.
    const QDateTime utc(QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday),
                        QTime(tm.tm_hour, tm.tm_min, tm.tm_sec), Qt::UTC);
    return utc.isValid() ? utc.toLocalTime() : QDateTime();
}

QString DERBase64(X509* certificado)
{
    // Given a null pointer, i2d_X509 allocates the buffer itself, so it must go back through
    // OPENSSL_free once the bytes are copied into the QByteArray.
    unsigned char* der = nullptr;
    const int tamanho = i2d_X509(certificado, &der);
    if (tamanho <= 0)
        return {};
    const QByteArray bytes(reinterpret_cast<const char*>(der), tamanho);
    OPENSSL_free(der);
    return QString::fromLatin1(bytes.toBase64());
}

// The text of the other-name entry of that OID in the subject alternative name.
QString OutroNome(const GENERAL_NAMES* nomes, const ASN1_OBJECT* oid)
{
    for (int i = 0; i < sk_GENERAL_NAME_num(nomes); ++i) {
        const GENERAL_NAME* nome = sk_GENERAL_NAME_value(nomes, i);
        // The type is tested first, because d.otherName is the valid union member only for
        // GEN_OTHERNAME.
        if (nome->type != GEN_OTHERNAME || OBJ_cmp(nome->d.otherName->type_id, oid) != 0)
            continue;
        const ASN1_TYPE* valor = nome->d.otherName->value;
        // The first entry with the OID decides: if it has no value, or a type not listed below,
        // the result is empty and later entries are not looked at.
        if (!valor)
            return {};
        switch (valor->type) {
        case V_ASN1_OCTET_STRING:
        case V_ASN1_PRINTABLESTRING:
        case V_ASN1_UTF8STRING:
        case V_ASN1_IA5STRING:
        case V_ASN1_VISIBLESTRING: {
            const ASN1_STRING* texto = valor->value.asn1_string;
            return QString::fromLatin1(reinterpret_cast<const char*>(ASN1_STRING_get0_data(texto)),
                                       ASN1_STRING_length(texto)).trimmed();
        }
        default: return {};
        }
    }
    return {};
}

} // namespace

QString TextoErroOpenSSL()
{
    const unsigned long codigo = ERR_get_error();
    char texto[1024] = {};
    ERR_error_string_n(codigo, texto, sizeof texto);
    ERR_clear_error();
    return QStringLiteral("Error: %1 - %2").arg(codigo).arg(QString::fromUtf8(texto));
}

// Both outputs are set to null first and again on failure, so the caller never gets half a result:
// a file with a certificate but no key counts as a failure.
bool LerPFX(const QByteArray& Dados, const QByteArray& Senha, X509*& Certificado, EVP_PKEY*& Chave)
{
    Certificado = nullptr;
    Chave = nullptr;
    std::unique_ptr<BIO, decltype(&BIO_free_all)> bio(BIO_new_mem_buf(Dados.constData(), static_cast<int>(Dados.size())),
                                                      &BIO_free_all);
    PKCS12* p12 = d2i_PKCS12_bio(bio.get(), nullptr);
    if (!p12)
        return false;
    STACK_OF(X509)* cadeia = nullptr;
    const QByteArray senha = Senha; // kept alive and NUL-terminated
    const int ok = PKCS12_parse(p12, senha.constData(), &Chave, &Certificado, &cadeia);
    sk_X509_pop_free(cadeia, X509_free);
    PKCS12_free(p12);
    if (ok == 1 && Certificado && Chave)
        return true;
    // PKCS12_parse can succeed with one of the two absent, so whichever came is freed here; both
    // free functions accept null.
    X509_free(Certificado);
    EVP_PKEY_free(Chave);
    Certificado = nullptr;
    Chave = nullptr;
    return false;
}

QString NumeroSerie(X509* Certificado)
{
    const ASN1_INTEGER* serie = X509_get0_serialNumber(Certificado);
    return Hexa(ASN1_STRING_get0_data(serie), ASN1_STRING_length(serie));
}

QString GetCNPJFromCertExtension(X509* Certificado)
{
    // X509_get_ext_d2i returns a decoded copy that the caller must free, hence the owner. Null
    // means the extension is absent, repeated or cannot be decoded.
    std::unique_ptr<GENERAL_NAMES, decltype(&GENERAL_NAMES_free)> nomes(
        static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(Certificado, NID_subject_alt_name, nullptr, nullptr)),
        &GENERAL_NAMES_free);
    if (!nomes)
        return {};
    std::unique_ptr<ASN1_OBJECT, decltype(&ASN1_OBJECT_free)> oidCNPJ(OBJ_txt2obj("2.16.76.1.3.3", 1), &ASN1_OBJECT_free);
    const QString cnpj = OutroNome(nomes.get(), oidCNPJ.get());
    // The company number wins when the certificate has both; left(14) drops whatever follows its
    // 14 digits.
    if (!cnpj.isEmpty())
        return cnpj.left(14);
    std::unique_ptr<ASN1_OBJECT, decltype(&ASN1_OBJECT_free)> oidPF(OBJ_txt2obj("2.16.76.1.3.1", 1), &ASN1_OBJECT_free);
    const QString pessoaFisica = OutroNome(nomes.get(), oidPF.get());
    // mid(8, 11) skips an eight-character birth date: 0101198012345678909 gives 12345678909. An
    // absent entry gives an empty text, and so does mid on it.
    return pessoaFisica.mid(8, 11);
}

QString CNPJCPFDoTitular(const QByteArray& DERBase64)
{
    const QByteArray der = QByteArray::fromBase64(DERBase64.trimmed());
    // d2i_X509 moves the pointer it is given past the bytes it read, so a separate variable is
    // passed, and der must stay alive during the call.
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(der.constData());
    std::unique_ptr<X509, decltype(&X509_free)> certificado(d2i_X509(nullptr, &bytes, static_cast<long>(der.size())),
                                                             &X509_free);
    ERR_clear_error();
    if (!certificado)
        return {};
    const QString icp = tolv::toolkit::SomenteNumeros(GetCNPJFromCertExtension(certificado.get()));
    if (!icp.isEmpty())
        return icp;
    return TDadosCertificado::GetCNPJFromSubjectName(Nome(X509_get_subject_name(certificado.get())));
}

namespace {

QString MotivoDaCadeia(int ACodigo)
{
    switch (ACodigo) {
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        return QStringLiteral("o certificado foi emitido por ele mesmo (autoassinado)");
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
        return QStringLiteral("a autoridade que emitiu o certificado não está entre as confiáveis");
    case X509_V_ERR_CERT_HAS_EXPIRED:
        return QStringLiteral("o certificado estava vencido quando a nota foi assinada");
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return QStringLiteral("o certificado ainda não valia quando a nota foi assinada");
    case X509_V_ERR_CERT_SIGNATURE_FAILURE:
        return QStringLiteral("a assinatura da autoridade no certificado não confere");
    default:
        return QStringLiteral("o certificado não pôde ser conferido (%1)")
            .arg(QString::fromUtf8(X509_verify_cert_error_string(ACodigo)));
    }
}

QString NomeComum(X509* ACertificado)
{
    X509_NAME* nome = X509_get_subject_name(ACertificado);
    const int i = X509_NAME_get_index_by_NID(nome, NID_commonName, -1);
    if (i < 0)
        return Nome(nome);
    // ASN1_STRING_to_UTF8 converts whatever string type the CN uses and allocates the result; a
    // negative length means failure and gives an empty name.
    unsigned char* texto = nullptr;
    const int n = ASN1_STRING_to_UTF8(&texto, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(nome, i)));
    const QString cn = n >= 0 ? QString::fromUtf8(reinterpret_cast<const char*>(texto), n) : QString();
    OPENSSL_free(texto);
    return cn;
}

} // namespace

TCadeiaCertificado CadeiaConfiavel(const QByteArray& DERBase64, const QDateTime& AMomento)
{
    TCadeiaCertificado cadeia;
    const QByteArray der = QByteArray::fromBase64(DERBase64.trimmed());
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(der.constData());
    std::unique_ptr<X509, decltype(&X509_free)> certificado(d2i_X509(nullptr, &bytes, static_cast<long>(der.size())),
                                                             &X509_free);
    if (!certificado) {
        ERR_clear_error();
        cadeia.Motivo = QStringLiteral("a assinatura não traz o certificado de quem assinou");
        return cadeia;
    }
    // The order of declaration matters: the context uses the store and the certificate, and locals
    // are destroyed in reverse order, so the context goes first.
    std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> repositorio(
        net::trustStore(core::pathUnderBase(QStringLiteral("Certificados/CA"))), &X509_STORE_free);
    std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)> contexto(X509_STORE_CTX_new(), &X509_STORE_CTX_free);
    // The last argument is the list of extra untrusted certificates. It is null, so intermediate
    // authorities have to come from the store, or the issuer is not found.
    if (!repositorio || !contexto || X509_STORE_CTX_init(contexto.get(), repositorio.get(), certificado.get(), nullptr) != 1) {
        ERR_clear_error();
        cadeia.Motivo = QStringLiteral("os certificados confiáveis não puderam ser lidos");
        return cadeia;
    }
    // A holder's certificate signs documents: no TLS purpose is asked of it.
    X509_VERIFY_PARAM* parametros = X509_STORE_CTX_get0_param(contexto.get());
    X509_VERIFY_PARAM_set_purpose(parametros, X509_PURPOSE_ANY);
    // The chain is judged at the moment of signing, so a note is not refused because its
    // certificate expired later.
    X509_VERIFY_PARAM_set_time(parametros, static_cast<time_t>((AMomento.isValid() ? AMomento : QDateTime::currentDateTimeUtc())
                                                                   .toSecsSinceEpoch()));
    cadeia.Confiavel = X509_verify_cert(contexto.get()) == 1;
    if (cadeia.Confiavel) {
        STACK_OF(X509)* caminho = X509_STORE_CTX_get0_chain(contexto.get());
        // The chain runs from the holder at index 0 to the trust anchor at the end: with three
        // certificates, index 2 is the authority named.
        if (caminho && sk_X509_num(caminho) > 0)
            cadeia.Autoridade = NomeComum(sk_X509_value(caminho, sk_X509_num(caminho) - 1));
    } else {
        cadeia.Motivo = MotivoDaCadeia(X509_STORE_CTX_get_error(contexto.get()));
    }
    ERR_clear_error();
    return cadeia;
}

void PreencherDadosCertificado(TDadosCertificado& Dados, X509* Certificado)
{
    Dados.Clear();
    if (!Certificado)
        return;
    Dados.setNumeroSerie(NumeroSerie(Certificado));
    unsigned char resumo[EVP_MAX_MD_SIZE];
    unsigned int tamanho = 0;
    if (X509_digest(Certificado, EVP_sha1(), resumo, &tamanho) == 1)
        Dados.setThumbPrint(Hexa(resumo, static_cast<int>(tamanho)));
    Dados.setSubjectName(Nome(X509_get_subject_name(Certificado)));
    // Setting the subject name may already have given the record a CNPJ; the extension is read
    // only if it still has none.
    if (Dados.CNPJ().isEmpty())
        Dados.setCNPJ(GetCNPJFromCertExtension(Certificado));
    Dados.setDataVenc(Data(X509_get0_notAfter(Certificado)));
    Dados.setDataInicioValidade(Data(X509_get0_notBefore(Certificado)));
    Dados.setIssuerName(Nome(X509_get_issuer_name(Certificado)));
    Dados.setDERBase64(DERBase64(Certificado));
    Dados.setTipo(TSSLTipoCertificado::tpcA1);
    ERR_clear_error();
}

} // namespace tolv::fiscal::openssl
