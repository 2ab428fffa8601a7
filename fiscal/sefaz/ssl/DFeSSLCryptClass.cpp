/*
 * Settles which source the certificate comes from, reduces file and address sources to PFX bytes,
 * and keeps the record that the getters answer from. CarregarCertificado drives it: it unloads,
 * follows one source, has the record filled in and only then marks the certificate as read. The
 * file and address routes store their bytes in the facade and end in
 * CarregarCertificadoDeDadosPFX, which throws unless a back end overrides it. The getters load on
 * demand, so a caller needs no explicit load first.
 */
#include "fiscal/sefaz/ssl/DFeSSLCryptClass.h"

#include "fiscal/model/FiscalException.h"
#include "fiscal/sefaz/ssl/DFeSSL.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace tolv::fiscal {

// The facade is kept by reference and must outlive this object; nothing is loaded here.
TDFeSSLCryptClass::TDFeSSLCryptClass(TDFeSSL& ADFeSSL)
    : FpDadosCertificado(std::make_unique<TDadosCertificado>())
    , FpListaCertificados(std::make_unique<TListaCertificados>())
    , FpDFeSSL(ADFeSSL)
{
}

TDFeSSLCryptClass::~TDFeSSLCryptClass() = default;

void TDFeSSLCryptClass::NaoSuportado(const char* Operacao) const
{
    throw EFiscalDFeException(QStringLiteral("\"%1\" não suportado em: ").arg(QLatin1String(Operacao)) + NomeClasse());
}

// After a load from a file or an address these are that source's bytes, since both routes store
// them with setDadosPFX.
QByteArray TDFeSSLCryptClass::CertPFXData()
{
    return FpDFeSSL.DadosPFX();
}

void TDFeSSLCryptClass::CarregarCertificadoDeArquivoPFX()
{
    const QString Arquivo = FpDFeSSL.ArquivoPFX();
    QFile file(Arquivo);
    // isFile turns away an empty path or a directory; a file that exists but can't be opened gets
    // the same message.
    if (!QFileInfo(Arquivo).isFile() || !file.open(QIODevice::ReadOnly))
        throw EFiscalDFeException(QStringLiteral("Arquivo: ") + Arquivo + QStringLiteral(" não encontrado"));
    // From here on the facade holds the bytes, not the file name.
    FpDFeSSL.setDadosPFX(file.readAll());
    CarregarCertificadoDeDadosPFX();
}

void TDFeSSLCryptClass::CarregarCertificadoDeURLPFX()
{
    // Taken before any setter runs: loading moves the bytes into DadosPFX and empties the others.
    const QString URL = FpDFeSSL.URLPFX();
    const QString ArquivoCache = FpDFeSSL.ArquivoPFX();
    const QByteArray Dados = FpDFeSSL.DadosPFX();
    // Checked outside the try, so a refused address changes no source and isn't even served from
    // the cache file.
    if (QUrl(URL).scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        throw EFiscalDFeException(QStringLiteral("O endereço do certificado deve usar https: ") + URL);

    try {
        // Stays empty when there is no cached certificate, which later turns off the CNPJ
        // comparison.
        QString CNPJAtual;
        bool manterCache = false;
        if (!ArquivoCache.isEmpty() && QFileInfo::exists(ArquivoCache)) {
            CarregarCertificadoDeArquivoPFX();
            // The record has to be filled here, because the CNPJ and the expiry date are read from
            // it just below.
            LerInfoCertificadoCarregado();
            CNPJAtual = FpDadosCertificado->CNPJ();
            const QDate hoje = QDate::currentDate();
            const qint64 diasRestantes = hoje.daysTo(FpDadosCertificado->DataVenc().date());
            // The cached certificate is kept while more than 15 days remain, or when its file was
            // written today. With 16 days left it stays; with 15 left and a file from yesterday a
            // new one is downloaded. The file date keeps a certificate close to expiry from being
            // downloaded again at each load of the same day.
            manterCache = diasRestantes > 15 || QFileInfo(ArquivoCache).lastModified().date() >= hoje;
        }
        if (!manterCache)
            BaixarCertificadoDeURL(URL, ArquivoCache, CNPJAtual);
    } catch (...) {
        // A failed load leaves the sources as they were, so the refused certificate is not the
        // one the next load takes from DadosPFX.
        DescarregarCertificado();
        FpDFeSSL.RestaurarFontes(URL, ArquivoCache, Dados);
        throw;
    }
}

// Fetches the PFX, loads it, compares its owner with the cached one and only then replaces the
// cache file. Errors are left to the caller, whose catch unloads the certificate and restores the
// sources.
void TDFeSSLCryptClass::BaixarCertificadoDeURL(const QString& URL, const QString& ArquivoCache,
                                               const QString& CNPJAtual)
{
    // The setting is off only for this GET and is put back on both the normal and the failing
    // path, so the caller's choice survives.
    const bool usarCertificado = FpDFeSSL.UseCertificateHTTP();
    FpDFeSSL.setUseCertificateHTTP(false);
    QByteArray corpo;
    int codigo = 0;
    try {
        corpo = FpDFeSSL.HTTPGet(URL);
        codigo = FpDFeSSL.HTTPResultCode();
    } catch (...) {
        FpDFeSSL.setUseCertificateHTTP(usarCertificado);
        throw;
    }
    FpDFeSSL.setUseCertificateHTTP(usarCertificado);

    // 200, 201 and 202 pass; a 204 or a 304 is an error here, as is a status of 0.
    if (codigo < 200 || codigo > 202)
        throw EFiscalDFeException(QStringLiteral("Http erro %1, baixando Certificado de %2").arg(codigo).arg(URL));
    const QString invalido = QStringLiteral("Certificado obtido de %1 é inválido").arg(URL);
    if (corpo.isEmpty())
        throw EFiscalDFeException(invalido);

    try {
        FpDFeSSL.setDadosPFX(corpo);
        // Clears what the cached certificate left in the record before the new bytes load, so the
        // CNPJ comparison below doesn't see old data.
        DescarregarCertificado();
        CarregarCertificadoDeDadosPFX();
    } catch (const std::exception&) {
        throw EFiscalDFeException(invalido);
    }

    // A renewal must belong to the same CNPJ as the cached certificate; a first download has
    // nothing to compare with and passes.
    if (!CNPJAtual.isEmpty() && FpDadosCertificado->CNPJ() != CNPJAtual)
        throw EFiscalDFeException(
            QStringLiteral("CNPJ do Certificado obtido de %1 é diferente do CNPJ atual").arg(URL));

    if (!ArquivoCache.isEmpty()) {
        QFile::remove(ArquivoCache);
        QDir().mkpath(QFileInfo(ArquivoCache).absolutePath());
        QFile cache(ArquivoCache);
        // A short write counts as a failure too, so a truncated cache file isn't accepted as a
        // successful download.
        if (!cache.open(QIODevice::WriteOnly) || cache.write(corpo) != corpo.size())
            throw EFiscalDFeException(QStringLiteral("Não foi possível gravar o arquivo: ") + ArquivoCache);
    }
}

// Overriding this one method serves three sources, as the file and address routes also end here.
void TDFeSSLCryptClass::CarregarCertificadoDeDadosPFX()
{
    throw EFiscalDFeException(QStringLiteral("\"CarregarCertificadoDeDadosPFX\" não implementado em: ") + NomeClasse());
}

void TDFeSSLCryptClass::CarregarCertificadoDeNumeroSerie()
{
    NaoSuportado("CarregarCertificadoDeNumeroSerie");
}

void TDFeSSLCryptClass::Clear()
{
    FpDadosCertificado->Clear();
    FpListaCertificados->Clear();
}

// This and the other value-returning operations below need no return statement, because
// NaoSuportado is [[noreturn]].
QByteArray TDFeSSLCryptClass::CalcHash(QIODevice&, TSSLDgst, bool)
{
    NaoSuportado("CalcHash");
}

bool TDFeSSLCryptClass::ValidarHash(QIODevice&, TSSLDgst, const QByteArray&, bool)
{
    NaoSuportado("ValidarHash");
}

// Clear alone leaves FpCertificadoLido as it is; resetting it here is what lets
// CarregarCertificadoSeNecessario load again.
void TDFeSSLCryptClass::DescarregarCertificado()
{
    Clear();
    FpCertificadoLido = false;
}

QString TDFeSSLCryptClass::SelecionarCertificado()
{
    NaoSuportado("SelecionarCertificado");
}

void TDFeSSLCryptClass::LerCertificadosStore()
{
    NaoSuportado("LerCertificadosStore");
}

bool TDFeSSLCryptClass::CarregarCertificadoPublico(const QByteArray&)
{
    NaoSuportado("CarregarCertificadoPublico");
}

void TDFeSSLCryptClass::CarregarCertificado()
{
    DescarregarCertificado();
    // Holds even if a back end's DescarregarCertificado doesn't clear the record and list itself.
    Clear();
    if (!FpDFeSSL.URLPFX().isEmpty())
        CarregarCertificadoDeURLPFX();
    else if (!FpDFeSSL.DadosPFX().isEmpty())
        CarregarCertificadoDeDadosPFX();
    else if (!FpDFeSSL.ArquivoPFX().isEmpty())
        CarregarCertificadoDeArquivoPFX();
    else if (!FpDFeSSL.NumeroSerie().isEmpty())
        CarregarCertificadoDeNumeroSerie();
    else
        throw EFiscalDFeException(QStringLiteral("DadosPFX, ArquivoPFX, URLPFX ou NumeroSerie não especificados !"));
    LerInfoCertificadoCarregado();
    // Set last: when a step above throws after the base unload, the flag stays false and the next
    // CarregarCertificadoSeNecessario tries again.
    FpCertificadoLido = true;
}

void TDFeSSLCryptClass::CarregarCertificadoSeNecessario()
{
    if (!FpCertificadoLido)
        CarregarCertificado();
}

// A record that has a serial number is used as it stands, whatever FpCertificadoLido says. If a
// load succeeds but yields no serial number, the flag stops each later getter from loading again.
void TDFeSSLCryptClass::CarregarSeSemNumeroSerie()
{
    if (FpDadosCertificado->NumeroSerie().isEmpty())
        CarregarCertificadoSeNecessario();
}

// The getters can raise any error of CarregarCertificado, since the first one called may trigger
// the load.
QString TDFeSSLCryptClass::CertNumeroSerie() { CarregarSeSemNumeroSerie(); return FpDadosCertificado->NumeroSerie(); }
QString TDFeSSLCryptClass::CertIssuerName() { CarregarSeSemNumeroSerie(); return FpDadosCertificado->IssuerName(); }
QString TDFeSSLCryptClass::CertCertificadora() { CarregarSeSemNumeroSerie(); return FpDadosCertificado->Certificadora(); }
QDateTime TDFeSSLCryptClass::CertDataVenc() { CarregarSeSemNumeroSerie(); return FpDadosCertificado->DataVenc(); }
QString TDFeSSLCryptClass::CertSubjectName() { CarregarSeSemNumeroSerie(); return FpDadosCertificado->SubjectName(); }
QString TDFeSSLCryptClass::CertRazaoSocial() { CarregarSeSemNumeroSerie(); return FpDadosCertificado->RazaoSocial(); }
QString TDFeSSLCryptClass::CertCNPJ() { CarregarSeSemNumeroSerie(); return FpDadosCertificado->CNPJ(); }
TSSLTipoCertificado TDFeSSLCryptClass::CertTipo() { CarregarSeSemNumeroSerie(); return FpDadosCertificado->Tipo(); }

} // namespace tolv::fiscal
