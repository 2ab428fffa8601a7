#pragma once
// The certificates of the cards and tokens behind one PKCS#11 module (the library the card or
// token maker ships), for the program's certificate store. Their private keys never leave the
// device: a loaded certificate's key is a handle that signs on the device, through the session
// opened with the PIN.
//
// The PIN is the facade's Senha when set; otherwise the installed request asks the user. It is
// presented once: a refused PIN is never presented again by the program (cards lock after a few
// wrong PINs), and it is neither logged nor kept. While any component of the process holds a
// certificate of a token loaded, the token stays logged in and other components load its
// certificates without the PIN; when the last one unloads, the token is logged out.
//
// Every module is loaded once per process while something uses it, and unloaded after.
#include "fiscal/model/FiscalException.h"
#include "fiscal/sefaz/ssl/FonteCertificados.h"

#include <QStringList>

#include <functional>
#include <optional>

namespace tolv::fiscal {

// A PIN that the token refused or that the user did not give.
class EFiscalDFePINCertificado : public EFiscalDFeException
{
public:
    using EFiscalDFeException::EFiscalDFeException;
    ~EFiscalDFePINCertificado() override;
};

class TFonteTokenPKCS11 : public TFonteCertificados
{
public:
    // Asks the user for the PIN of the token named Token that holds the certificate of Titular;
    // nothing when the user cancels.
    using TPedidoPIN = std::function<std::optional<QByteArray>(const QString& Titular, const QString& Token)>;
    // Installs the request for the whole process (the screens' dialog; tests an automatic one).
    // Without one, a PIN that Senha does not give is not informed.
    static void DefinirPedidoPIN(TPedidoPIN Pedido);

    // The module paths of the settings: config.ini, section [Certificados], key ModulosPKCS11,
    // separated by ";". None by default.
    static QStringList ModulosConfigurados();

    explicit TFonteTokenPKCS11(const QString& Modulo) : FModulo(Modulo) {}

    // The holders' certificates of every token present (certificates of authorities are left
    // out), with Tipo A3. No PIN is needed.
    void Listar(const QByteArray& Senha, TListaCertificados& Lista) override;
    // Logs in (unless the token is already) and hands over the certificate with its key handle and
    // session. A refused or missing PIN raises EFiscalDFePINCertificado with the token's message.
    bool Carregar(const QString& NumeroSerie, const QByteArray& Senha, TCertificadoDaFonte& Saida) override;
    QString Onde() const override;

    QString Modulo() const { return FModulo; }

private:
    QString FModulo;
};

} // namespace tolv::fiscal
