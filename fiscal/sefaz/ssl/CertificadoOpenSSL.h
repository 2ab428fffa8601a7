#pragma once
// Reading certificates with OpenSSL for the crypto back ends: PKCS#12 files, the certificate
// record and the ICP-Brasil holder data of the subject alternative name.
#include <QByteArray>
#include <QDateTime>
#include <QString>

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

namespace tolv::fiscal {

class TDadosCertificado;

namespace openssl {

// "Error: <code> - <text>" of the oldest error OpenSSL queued; the queue is emptied.
QString TextoErroOpenSSL();

// The holder's certificate and private key of a PKCS#12 file (the password may be empty; a file
// without password opens with it). False when the bytes are not a PKCS#12 or the password is
// wrong; OpenSSL's error stays queued. On success the caller owns both.
bool LerPFX(const QByteArray& Dados, const QByteArray& Senha, X509*& Certificado, EVP_PKEY*& Chave);

// Fills the record from the certificate (Tipo A1); the record is cleared first.
void PreencherDadosCertificado(TDadosCertificado& Dados, X509* Certificado);

// The CNPJ from the other-name 2.16.76.1.3.3 of the subject alternative name, else the CPF from
// 2.16.76.1.3.1 (characters 9 to 19, after the birth date); empty when neither is there.
QString GetCNPJFromCertExtension(X509* Certificado);

// The holder's CNPJ or CPF, digits only, of a certificate in DER as Base64 (as an XML signature
// carries it): the ICP-Brasil other-name fields above, else the CNPJ or CPF after ":" in the
// subject's CN as the store reads its own certificates (TDadosCertificado). Empty when neither is
// there or the bytes are not a certificate.
QString CNPJCPFDoTitular(const QByteArray& DERBase64);

// Whether a certificate leads to an authority the program trusts.
struct TCadeiaCertificado
{
    bool Confiavel = false;
    QString Autoridade; // the trusted authority the chain ends at (its CN), when it leads to one
    QString Motivo;     // why it does not, in words
};

// The chain of a certificate in DER as Base64 (as an XML signature carries it, the holder's alone),
// verified by OpenSSL against the program's store: the system bundle plus the certificates the
// shop put into <base>/Certificados/CA (its roots and intermediate authorities), at AMomento (when
// it signed; invalid: now), for any purpose.
TCadeiaCertificado CadeiaConfiavel(const QByteArray& DERBase64, const QDateTime& AMomento);

// The serial number as upper-case hexadecimal, most significant byte first.
QString NumeroSerie(X509* Certificado);

} // namespace openssl
} // namespace tolv::fiscal
