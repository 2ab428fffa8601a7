/*
 * Reads the PKCS#12 files of one folder, either to list their certificates or to hand over the one
 * with a given serial number. Both operations share one walk that opens each file and passes the
 * certificate, key and raw bytes to a callback, which takes ownership of the two OpenSSL objects
 * and says whether to go on. The search also collects the names of files that would not open, to
 * tell a wrong password from a missing certificate.
 */
#include "fiscal/sefaz/ssl/FonteCertificados.h"

#include "fiscal/sefaz/ssl/CertificadoOpenSSL.h"
#include "fiscal/sefaz/ssl/DadosCertificado.h"
#include "platform/core/BasePath.h"

#include <QDir>
#include <QFile>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <functional>

namespace tolv::fiscal {

namespace {

// Each file of the folder that opens, in name order, until the visitor says to stop; the names of
// the files that open neither with the password nor with none go to Fechados.
void PercorrerArquivos(const QString& Pasta, const QByteArray& Senha,
                       const std::function<bool(X509*, EVP_PKEY*, const QByteArray&)>& Visitar,
                       QStringList* Fechados = nullptr)
{
    const QDir pasta(Pasta);
    const QStringList arquivos = pasta.entryList({QStringLiteral("*.pfx"), QStringLiteral("*.p12")},
                                                 QDir::Files | QDir::Readable, QDir::Name);
    for (const QString& nome : arquivos) {
        QFile arquivo(pasta.filePath(nome));
        if (!arquivo.open(QIODevice::ReadOnly))
            continue;
        const QByteArray dados = arquivo.readAll();
        X509* cert = nullptr;
        EVP_PKEY* chave = nullptr;
        // The attempt without a password is skipped when Senha is already empty, as it would
        // repeat the first one.
        const bool aberto = openssl::LerPFX(dados, Senha, cert, chave)
                            || (!Senha.isEmpty() && openssl::LerPFX(dados, QByteArray(), cert, chave));
        // A failed attempt can leave entries in OpenSSL's error queue even when the second one
        // succeeds; they must not be taken for the error of a later call.
        ERR_clear_error();
        if (!aberto) {
            if (Fechados)
                *Fechados << nome;
            continue;
        }
        // From here cert and chave belong to the visitor, which must free them or pass them on
        // whether it returns true or false.
        if (!Visitar(cert, chave, dados))
            return;
    }
}

} // namespace

EFiscalDFeSenhaCertificado::~EFiscalDFeSenhaCertificado() = default;

TFonteCertificados::~TFonteCertificados() = default;

TFontePastaCertificados::TFontePastaCertificados()
    : FPasta(tolv::core::pathUnderBase(QStringLiteral("Certificados")))
{
}

void TFontePastaCertificados::Listar(const QByteArray& Senha, TListaCertificados& Lista)
{
    PercorrerArquivos(FPasta, Senha, [&](X509* cert, EVP_PKEY* chave, const QByteArray&) {
        // The record is filled before the certificate is freed on the next line.
        openssl::PreencherDadosCertificado(Lista.New(), cert);
        X509_free(cert);
        EVP_PKEY_free(chave);
        return true;
    });
}

QString TFontePastaCertificados::Onde() const
{
    return QStringLiteral("a pasta %1 (arquivos .pfx e .p12)").arg(QDir::toNativeSeparators(FPasta));
}

bool TFontePastaCertificados::Carregar(const QString& NumeroSerie, const QByteArray& Senha, TCertificadoDaFonte& Saida)
{
    bool achou = false;
    int abertos = 0;
    QStringList fechados;
    PercorrerArquivos(FPasta, Senha, [&](X509* cert, EVP_PKEY* chave, const QByteArray& dados) {
        ++abertos;
        // The comparison is exact, so the serial asked for must have the same letter case and form
        // as openssl::NumeroSerie gives.
        if (openssl::NumeroSerie(cert) != NumeroSerie) {
            X509_free(cert);
            EVP_PKEY_free(chave);
            return true;
        }
        // Ownership moves to Saida, so this branch frees nothing; returning false ends the walk at
        // the first match.
        Saida.Certificado = cert;
        Saida.Chave = chave;
        Saida.DadosPFX = dados;
        Saida.Tipo = TSSLTipoCertificado::tpcA1;
        achou = true;
        return false;
    }, &fechados);
    // One file that opens is enough to rule out a password problem: with two files, one opened
    // with another serial and one closed, the result is false. With both closed it throws, and
    // with an empty folder it is false.
    if (!achou && abertos == 0 && !fechados.isEmpty())
        throw EFiscalDFeSenhaCertificado(
            QStringLiteral("Certificado Série: \"%1\": a senha do certificado digital não abre %2 da pasta %3 (%4).\r\n"
                           "A senha gravada não pode ser lida neste computador (por exemplo, com o banco de dados "
                           "restaurado de outro computador) ou não é a do certificado: digite a senha do certificado "
                           "de novo nas Configurações da Empresa.")
                .arg(NumeroSerie,
                     fechados.size() == 1 ? QStringLiteral("o arquivo de certificado")
                                          : QStringLiteral("nenhum dos arquivos de certificado"),
                     QDir::toNativeSeparators(FPasta), fechados.join(QStringLiteral(", "))));
    return achou;
}

} // namespace tolv::fiscal
