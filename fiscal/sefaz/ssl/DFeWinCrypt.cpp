#include "fiscal/sefaz/ssl/DFeWinCrypt.h"

#include "fiscal/model/FiscalException.h"
#include "fiscal/sefaz/ssl/DFeSSL.h"
#include "fiscal/sefaz/ssl/FonteCertificados.h"

#include <mutex>

namespace tolv::fiscal {

namespace {

struct Escolha
{
    std::mutex trava;
    TDFeWinCrypt::TEscolhaCertificado funcao;
};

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
}

TDFeWinCrypt::~TDFeWinCrypt()
{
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
        if (FpPFXData.isEmpty())
            FpPFXData = FpDFeSSL.DadosPFX();
    }
    return FpPFXData;
}

void TDFeWinCrypt::CarregarCertificadoDeNumeroSerie()
{
    const QString serie = FpDFeSSL.NumeroSerie();
    const QByteArray senha = FpDFeSSL.Senha();
    for (const auto& fonte : FFontes) {
        TCertificadoDaFonte achado;
        if (!fonte->Carregar(serie, senha, achado))
            continue;
        AssumirCertificado(achado.Certificado, achado.Chave);
        FpDadosCertificado->setTipo(achado.Tipo);
        FpPFXData = achado.DadosPFX;
        return;
    }
    throw EFiscalDFeException(QStringLiteral("Certificado Série: \"") + serie + QStringLiteral("\", não encontrado!"));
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
    FpPFXData.clear();
    TDFeOpenSSL::DescarregarCertificado();
}

void TDFeWinCrypt::LerCertificadosStore()
{
    FpListaCertificados->Clear();
    const QByteArray senha = FpDFeSSL.Senha();
    for (const auto& fonte : FFontes)
        fonte->Listar(senha, *FpListaCertificados);
}

QString TDFeWinCrypt::SelecionarCertificado()
{
    DescarregarCertificado();
    LerCertificadosStore();
    TEscolhaCertificado funcao;
    {
        std::lock_guard trava(escolha().trava);
        funcao = escolha().funcao;
    }
    const QString serie = funcao ? funcao(*FpListaCertificados).trimmed() : QString();
    DescarregarCertificado();
    if (!serie.isEmpty()) {
        FpDFeSSL.setNumeroSerie(serie);
        CarregarCertificado();
    }
    return serie;
}

} // namespace tolv::fiscal
