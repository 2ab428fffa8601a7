#pragma once
// Crypto back end over OpenSSL 3 (linked, so always usable): A1 certificates from PFX bytes,
// digests and RSA signatures. The "legacy" provider is loaded with the "default" one, so PFX files
// written with RC2 or 3DES open. No store, serial number or selection of its own.
#include "fiscal/sefaz/ssl/DFeSSLCryptClass.h"

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

namespace tolv::fiscal {

class TDFeOpenSSL : public TDFeSSLCryptClass
{
public:
    explicit TDFeOpenSSL(TDFeSSL& ADFeSSL);
    ~TDFeOpenSSL() override;

    QString NomeClasse() const override { return QStringLiteral("TDFeOpenSSL"); }

    void CarregarCertificadoDeDadosPFX() override;
    void Clear() override;
    QString Versao() override;
    QByteArray CalcHash(QIODevice& AStream, TSSLDgst Digest, bool Assina) override;
    // Without Assinado, Hash must be exactly the digest; with it, the signature checked against
    // the loaded certificate's public key.
    bool ValidarHash(QIODevice& AStream, TSSLDgst Digest, const QByteArray& Hash, bool Assinado) override;
    void DescarregarCertificado() override;
    bool CarregarCertificadoPublico(const QByteArray& DadosX509Base64) override;
    // The certificate with its key handle when the key is on a card or token.
    std::shared_ptr<const tolv::net::ClientKeyPair> ChaveCliente() override;

    // The library's own version text.
    QString OpenSSLVersion();
    // Always false: the program is linked with OpenSSL 3.
    bool OpenSSLOldVersion();

    X509* Certificado() const { return FCert; }

protected:
    // Reads the PFX bytes with the facade's Senha into the key and certificate; false when they do
    // not open.
    bool CarregarPFX(const QByteArray& Dados);
    // Takes over the certificate and key (the old ones are freed) and fills the record. Sessao
    // keeps the session of a key on a device open; it goes after the key.
    void AssumirCertificado(X509* Cert, EVP_PKEY* Chave, std::shared_ptr<void> Sessao = {});
    // The digest of the stream read from its start.
    QByteArray Resumo(QIODevice& AStream, TSSLDgst Digest, const char*& Nome);

private:
    void LiberarChave();

    EVP_PKEY* FPrivKey = nullptr;
    std::shared_ptr<void> FSessaoChave;
    X509* FCert = nullptr;
    QString FVersion;
    bool FOldVersion = false;
};

} // namespace tolv::fiscal
