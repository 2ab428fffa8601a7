/*
 * Builds the key and certificate in memory with OpenSSL, packs both into DER bytes and frees the
 * OpenSSL objects, so callers only ever hold a QByteArray.
 */
#pragma once
// The benchmarks' A1-like certificate: a PKCS#12 (password "bench") with an RSA-2048 key and its
// self-signed certificate of the emitter's CNPJ 11.222.333/0001-81, made once per run.
#include <QByteArray>

#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

inline QByteArray PfxDeBench()
{
    // The static's initialiser runs on the first call only; later calls skip the costly key
    // generation and get the same bytes.
    static const QByteArray pfx = [] {
        EVP_PKEY* chave = EVP_RSA_gen(2048);
        X509* cert = X509_new();
        // X.509 versions count from zero, so 2 means v3.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 365L * 86400);
        X509_NAME* nome = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(nome, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("LOJA BENCH LTDA:11222333000181"), -1, -1, 0);
        // Copies the subject, so the name must be complete by now.
        X509_set_issuer_name(cert, nome);
        X509_set_pubkey(cert, chave);
        // The signature covers every field set above; a later change would invalidate it.
        X509_sign(cert, chave, EVP_sha256());
        PKCS12* p12 = PKCS12_create("bench", "titular", chave, cert, nullptr, 0, 0, 0, 0, 0);
        unsigned char* der = nullptr;
        // With der null, i2d_PKCS12 allocates the buffer itself, hence the OPENSSL_free after the
        // copy.
        const int tamanho = i2d_PKCS12(p12, &der);
        QByteArray bytes(reinterpret_cast<const char*>(der), tamanho);
        OPENSSL_free(der);
        PKCS12_free(p12);
        X509_free(cert);
        EVP_PKEY_free(chave);
        return bytes;
    }();
    return pfx;
}
