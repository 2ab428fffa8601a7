/*
 * Finds, lists and picks certificates across an ordered list of sources, and leaves the
 * cryptography to the OpenSSL base class. A search by serial takes the first source that answers
 * and keeps its PFX bytes until the certificate is unloaded. Picking runs the listing first,
 * passes it to a process-wide chooser guarded by a mutex, and gives the chosen serial to the
 * facade.
 */
#include "fiscal/sefaz/ssl/DFeWinCrypt.h"

#include "fiscal/model/FiscalException.h"
#include "fiscal/sefaz/ssl/DFeSSL.h"
#include "fiscal/sefaz/ssl/FonteCertificados.h"
#include "fiscal/sefaz/ssl/FonteTokenPKCS11.h"

#include <mutex>

namespace tolv::fiscal {

namespace {

struct Escolha
{
    std::mutex trava;
    TDFeWinCrypt::TEscolhaCertificado funcao;
};

// A function-local static is built on first use, so a chooser can be installed even during static
// initialisation.
Escolha& escolha()
{
    static Escolha e;
    return e;
}

} // namespace

void TDFeWinCrypt::DefinirEscolhaCertificado(TEscolhaCertificado Funcao)
{
    std::lock_guard trava(escolha().trava);
    escolha().funcao = std::move(Funcao);
}

TDFeWinCrypt::TDFeWinCrypt(TDFeSSL& ADFeSSL)
    : TDFeOpenSSL(ADFeSSL)
{
    FFontes.push_back(std::make_unique<TFontePastaCertificados>());
    for (const QString& modulo : TFonteTokenPKCS11::ModulosConfigurados())
        FFontes.push_back(std::make_unique<TFonteTokenPKCS11>(modulo));
}

TDFeWinCrypt::~TDFeWinCrypt()
{
    // The qualified name shows that no override of a derived class can run from a destructor.
    TDFeWinCrypt::DescarregarCertificado();
}

void TDFeWinCrypt::AdicionarFonte(std::unique_ptr<TFonteCertificados> Fonte)
{
    FFontes.push_back(std::move(Fonte));
}

QByteArray TDFeWinCrypt::CertPFXData()
{
    if (FpPFXData.isEmpty()) {
        CarregarCertificadoSeNecessario();
        // Loading may fill FpPFXData itself, so the facade's bytes are taken only if it is still
        // empty. Either result is kept until DescarregarCertificado clears it.
        if (FpPFXData.isEmpty())
            FpPFXData = FpDFeSSL.DadosPFX();
    }
    return FpPFXData;
}

// Asks the sources in order and stops at the first hit. An unreadable password or a general source
// failure lets the search go on, while a PIN or missing private key error ends it at once.
void TDFeWinCrypt::CarregarCertificadoDeNumeroSerie()
{
    const QString serie = FpDFeSSL.NumeroSerie();
    QStringList falhas;
    QString senhaIlegivel;
    for (const auto& fonte : FFontes) {
        TCertificadoDaFonte achado;
        try {
            if (!fonte->Carregar(serie, FpDFeSSL.Senha(), achado))
                continue;
        } catch (const EFiscalDFeSenhaCertificado& erro) {
            senhaIlegivel = erro.message(); // another source (a token) may still have it
            continue;
        } catch (const EFiscalDFePINCertificado&) {
            FpDFeSSL.setSenha(QByteArray()); // never presented to the card again
            throw;
        } catch (const EFiscalDFeExceptionNoPrivateKey&) {
            // Caught ahead of the general handler so that it reaches the caller instead of being
            // noted as one more failed source.
            throw;
        } catch (const EFiscalDFeException& erro) {
            falhas << erro.message(); // a source that cannot be read; the others may have it
            continue;
        }
        AssumirCertificado(achado.Certificado, achado.Chave, std::move(achado.Sessao));
        FpDadosCertificado->setTipo(achado.Tipo);
        FpPFXData = achado.DadosPFX;
        return;
    }
    // The certificate is not missing when its password is what cannot be read: that is said.
    QString mensagem = senhaIlegivel;
    // For serial 0A1B and sources described as X and Y, the text is: Certificado Série: "0A1B",
    // não encontrado! and, on the next line, Procurado em: X; Y. Messages of failed sources
    // follow, one per line.
    if (mensagem.isEmpty()) {
        QStringList onde;
        for (const auto& fonte : FFontes)
            onde << fonte->Onde();
        mensagem = QStringLiteral("Certificado Série: \"") + serie + QStringLiteral("\", não encontrado!");
        if (!onde.isEmpty())
            mensagem += QStringLiteral("\r\nProcurado em: ") + onde.join(QStringLiteral("; ")) + QLatin1Char('.');
    }
    for (const QString& falha : std::as_const(falhas))
        mensagem += QStringLiteral("\r\n") + falha;
    // The exception type is kept so that callers can tell a password problem from a missing
    // certificate.
    if (!senhaIlegivel.isEmpty())
        throw EFiscalDFeSenhaCertificado(mensagem);
    throw EFiscalDFeException(mensagem);
}

void TDFeWinCrypt::RecusarDigest(TSSLDgst Digest) const
{
    if (Digest == TSSLDgst::dgstRMD160)
        throw EFiscalDFeException(QStringLiteral("Digest ") + QLatin1String(NomeDgst(Digest)) +
                                  QStringLiteral(" não suportado em ") + NomeClasse());
}

QByteArray TDFeWinCrypt::CalcHash(QIODevice& AStream, TSSLDgst Digest, bool Assina)
{
    RecusarDigest(Digest);
    return TDFeOpenSSL::CalcHash(AStream, Digest, Assina);
}

bool TDFeWinCrypt::ValidarHash(QIODevice& AStream, TSSLDgst Digest, const QByteArray& Hash, bool Assinado)
{
    RecusarDigest(Digest);
    return TDFeOpenSSL::ValidarHash(AStream, Digest, Hash, Assinado);
}

void TDFeWinCrypt::DescarregarCertificado()
{
    // Without this, CertPFXData would go on answering the bytes of the previous certificate.
    FpPFXData.clear();
    TDFeOpenSSL::DescarregarCertificado();
}

void TDFeWinCrypt::LerCertificadosStore()
{
    FpListaCertificados->Clear();
    FAvisosStore.clear();
    const QByteArray senha = FpDFeSSL.Senha();
    for (const auto& fonte : FFontes) {
        try {
            fonte->Listar(senha, *FpListaCertificados);
        } catch (const EFiscalDFeException& erro) {
            // With three sources and the second failing, the first and third are still listed and
            // one message is kept.
            FAvisosStore << erro.message();
        }
    }
}

QString TDFeWinCrypt::SelecionarCertificado()
{
    DescarregarCertificado();
    LerCertificadosStore();
    TEscolhaCertificado funcao;
    {
        // The chooser is copied under the lock and called after its release, so a long dialog
        // blocks no other thread and may itself install another chooser.
        std::lock_guard trava(escolha().trava);
        funcao = escolha().funcao;
    }
    // A missing chooser and a blank answer both give an empty serial, which leaves the facade's
    // NumeroSerie as it was.
    const QString serie = funcao ? funcao(*FpListaCertificados, FAvisosStore).trimmed() : QString();
    DescarregarCertificado();
    // The facade loads the certificate picked right after: loading it here as well would ask a
    // token's PIN twice.
    if (!serie.isEmpty())
        FpDFeSSL.setNumeroSerie(serie);
    return serie;
}

} // namespace tolv::fiscal
