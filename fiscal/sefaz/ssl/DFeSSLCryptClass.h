#pragma once
// Base of the crypto back ends of the SSL facade: the choice of the certificate source shared by
// every back end (PFX bytes, PFX file, PFX at an address with a local cache file, serial number in
// a certificate store), the certificate record and list, and the operations a back end fills in.
// Operations a back end does not offer raise their "não suportado" message.
#include "fiscal/sefaz/ssl/DadosCertificado.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QIODevice;

namespace tolv::net { class ClientKeyPair; }

namespace tolv::fiscal {

class TDFeSSL;

class TDFeSSLCryptClass
{
public:
    explicit TDFeSSLCryptClass(TDFeSSL& ADFeSSL);
    virtual ~TDFeSSLCryptClass();
    TDFeSSLCryptClass(const TDFeSSLCryptClass&) = delete;
    TDFeSSLCryptClass& operator=(const TDFeSSLCryptClass&) = delete;

    // The run-time class name the messages show.
    virtual QString NomeClasse() const { return QStringLiteral("TDFeSSLCryptClass"); }

    // No CryptoAPI on this platform: always null. Transports present CertPFXData and Senha.
    virtual void* CertContextWinApi() { return nullptr; }
    // The PFX bytes of the loaded certificate: the facade's DadosPFX.
    virtual QByteArray CertPFXData();
    // A loaded certificate whose key is on a card or token, for the transports to present (they
    // use it when CertPFXData is empty); none in the base and for keys in software.
    virtual std::shared_ptr<const tolv::net::ClientKeyPair> ChaveCliente() { return {}; }

    virtual void CarregarCertificadoDeArquivoPFX();
    virtual void CarregarCertificadoDeURLPFX();
    virtual void CarregarCertificadoDeDadosPFX();
    virtual void CarregarCertificadoDeNumeroSerie();
    virtual void LerInfoCertificadoCarregado() {}
    // Clears the record and empties the list.
    virtual void Clear();
    virtual QString Versao() { return {}; }
    // The raw digest of the stream, or with Assina the signature of it made with the private key.
    virtual QByteArray CalcHash(QIODevice& AStream, TSSLDgst Digest, bool Assina);
    virtual bool ValidarHash(QIODevice& AStream, TSSLDgst Digest, const QByteArray& Hash, bool Assinado);
    virtual void DescarregarCertificado();
    virtual QString SelecionarCertificado();
    virtual void LerCertificadosStore();
    virtual bool CarregarCertificadoPublico(const QByteArray& DadosX509Base64);

    // Unloads, then loads from the first source set: URLPFX, DadosPFX, ArquivoPFX, NumeroSerie.
    void CarregarCertificado();
    void CarregarCertificadoSeNecessario();

    bool CertificadoLido() const { return FpCertificadoLido; }
    TDadosCertificado& DadosCertificado() { return *FpDadosCertificado; }
    TListaCertificados& ListaCertificados() { return *FpListaCertificados; }

    // Each loads the certificate first when the record has no serial number yet.
    QString CertNumeroSerie();
    QString CertIssuerName();
    QString CertCertificadora();
    QDateTime CertDataVenc();
    QString CertSubjectName();
    QString CertRazaoSocial();
    QString CertCNPJ();
    TSSLTipoCertificado CertTipo();

protected:
    [[noreturn]] void NaoSuportado(const char* Operacao) const;

    std::unique_ptr<TDadosCertificado> FpDadosCertificado;
    std::unique_ptr<TListaCertificados> FpListaCertificados;
    TDFeSSL& FpDFeSSL;
    bool FpCertificadoLido = false;

private:
    void CarregarSeSemNumeroSerie();
    void BaixarCertificadoDeURL(const QString& URL, const QString& ArquivoCache, const QString& CNPJAtual);
};

} // namespace tolv::fiscal
