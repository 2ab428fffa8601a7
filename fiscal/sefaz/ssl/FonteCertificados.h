#pragma once
// A source of certificates for the program's own certificate store (TDFeWinCrypt): it lists what
// it holds and hands over one certificate with its private key by serial number. The PKCS#12
// files of <base>/Certificados/ are one source; cards and tokens can be another.
#include "fiscal/model/FiscalException.h"
#include "fiscal/sefaz/ssl/SSLTipos.h"

#include <QByteArray>
#include <QString>

#include <memory>

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

namespace tolv::fiscal {

class TListaCertificados;

// The password given opens none of the certificate files of the folder: the certificate may well
// be there, and its password is what cannot be read (scrambled on another computer, or changed).
class EFiscalDFeSenhaCertificado : public EFiscalDFeException
{
public:
    using EFiscalDFeException::EFiscalDFeException;
    ~EFiscalDFeSenhaCertificado() override;
};

// One certificate handed over by a source; the receiver owns Certificado and Chave.
struct TCertificadoDaFonte
{
    X509* Certificado = nullptr;
    EVP_PKEY* Chave = nullptr;
    QByteArray DadosPFX; // the PKCS#12 bytes it came from, empty when there are none
    TSSLTipoCertificado Tipo = TSSLTipoCertificado::tpcA1;
    // For a key on a card or token: the open, logged-in session the key signs through. The
    // receiver frees Chave before it lets this go.
    std::shared_ptr<void> Sessao;
};

class TFonteCertificados
{
public:
    virtual ~TFonteCertificados();
    // Appends one record per certificate the source can open with Senha, in its own order. A
    // source that cannot be read at all raises EFiscalDFeException (the store goes on with the
    // others).
    virtual void Listar(const QByteArray& Senha, TListaCertificados& Lista) = 0;
    // The first certificate with that serial (upper-case hexadecimal); false when none.
    // EFiscalDFeSenhaCertificado when the password opens nothing of what the source holds.
    virtual bool Carregar(const QString& NumeroSerie, const QByteArray& Senha, TCertificadoDaFonte& Saida) = 0;
    // Where the source looks, in words ("a pasta /…/Certificados"), for a certificate not found.
    virtual QString Onde() const = 0;
};

// The PKCS#12 files (*.pfx, *.p12) at the top of a folder, in file-name order; a file opens with
// the given password or with none, and files that open with neither are skipped. Subfolders (the
// trust store "CA") are not read. A serial looked for in a folder whose files the password opens
// none of is no missing certificate but a password that cannot be used: Carregar raises
// EFiscalDFeSenhaCertificado, naming the files, asking for the password to be typed again.
class TFontePastaCertificados : public TFonteCertificados
{
public:
    // The folder <base>/Certificados.
    TFontePastaCertificados();
    explicit TFontePastaCertificados(const QString& Pasta) : FPasta(Pasta) {}

    void Listar(const QByteArray& Senha, TListaCertificados& Lista) override;
    bool Carregar(const QString& NumeroSerie, const QByteArray& Senha, TCertificadoDaFonte& Saida) override;
    QString Onde() const override;

    QString Pasta() const { return FPasta; }

private:
    QString FPasta;
};

} // namespace tolv::fiscal
