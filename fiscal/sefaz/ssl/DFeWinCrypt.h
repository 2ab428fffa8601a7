#pragma once
// The crypto back end of the stored SSL type "WINCRYPT": the OpenSSL back end over a certificate
// store of the program's own instead of the Windows one. The store is made of sources
// (TFonteCertificados), first the PKCS#12 files at the top of <base>/Certificados/, then the cards
// and tokens of each PKCS#11 module of the settings (TFonteTokenPKCS11); a certificate is found
// there by its serial number, listed, or picked through the installed chooser. A source that
// cannot be read (a module that does not load) does not stop the others: its message is kept in
// AvisosStore and shown by the chooser.
//
// Deleting key containers and exporting PFX files, which the Windows store needs, have no place
// here: a store certificate's PFX is its file's bytes.
#include "fiscal/sefaz/ssl/DFeOpenSSL.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace tolv::fiscal {

class TFonteCertificados;

class TDFeWinCrypt : public TDFeOpenSSL
{
public:
    // Shows the store's certificates, with the messages of the sources that could not be read,
    // and answers the serial of the one picked, or empty text.
    using TEscolhaCertificado = std::function<QString(const TListaCertificados& Lista, const QStringList& Avisos)>;
    // Installs the chooser for the whole process (the screens' dialog; tests an automatic one).
    // Without one, every choice is cancelled.
    static void DefinirEscolhaCertificado(TEscolhaCertificado Escolha);

    explicit TDFeWinCrypt(TDFeSSL& ADFeSSL);
    ~TDFeWinCrypt() override;

    QString NomeClasse() const override { return QStringLiteral("TDFeWinCrypt"); }

    // A store certificate's file bytes; otherwise the facade's DadosPFX.
    QByteArray CertPFXData() override;
    // The first source that has the serial. A refused or missing PIN empties the facade's Senha
    // (the same PIN is not presented again) and raises the token's message.
    void CarregarCertificadoDeNumeroSerie() override;
    QByteArray CalcHash(QIODevice& AStream, TSSLDgst Digest, bool Assina) override;
    bool ValidarHash(QIODevice& AStream, TSSLDgst Digest, const QByteArray& Hash, bool Assinado) override;
    void DescarregarCertificado() override;
    // Lists, lets the chooser pick and sets the facade's NumeroSerie; the facade loads it.
    QString SelecionarCertificado() override;
    void LerCertificadosStore() override;
    // The messages of the sources the last listing could not read.
    QStringList AvisosStore() const { return FAvisosStore; }

    // A further source, asked after the ones already there.
    void AdicionarFonte(std::unique_ptr<TFonteCertificados> Fonte);

private:
    void RecusarDigest(TSSLDgst Digest) const;

    std::vector<std::unique_ptr<TFonteCertificados>> FFontes;
    QByteArray FpPFXData;
    QStringList FAvisosStore;
};

} // namespace tolv::fiscal
