// Signing at the point of sale: an NF-e of 500 items signed, and an NFC-e of 20 items signed and
// validated against the layout's schema (every sale does this). Beside them, the RSA signature
// alone, measured in the same run.
#include "fiscal/sefaz/ssl/DFeSSL.h"

#include "PfxBench.h"

#include <benchmark/benchmark.h>
#include <openssl/rsa.h>

#include <QFile>

using namespace tolv::fiscal;

namespace {

void Preparar(TDFeSSL& ssl)
{
    ssl.setSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    ssl.setSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    ssl.setDadosPFX(PfxDeBench());
    ssl.setSenha("bench");
    ssl.CarregarCertificado();
}

// The writer's document with its one item repeated up to `itens` items.
QString Documento(const char* arquivo, int itens)
{
    QFile fonte(QStringLiteral(TOLV_FIXTURES_DIR "/fiscal/") + QString::fromLatin1(arquivo));
    fonte.open(QIODevice::ReadOnly);
    QString xml = QString::fromUtf8(fonte.readAll()).trimmed();
    const qsizetype inicio = xml.indexOf(QStringLiteral("<det nItem=\"1\">"));
    const qsizetype fim = xml.indexOf(QStringLiteral("</det>"), inicio) + 6;
    const QString item = xml.mid(inicio, fim - inicio);
    QString itensXml;
    for (int i = 1; i <= itens; ++i)
        itensXml += QString(item).replace(QStringLiteral("nItem=\"1\""), QStringLiteral("nItem=\"%1\"").arg(i));
    return xml.replace(inicio, fim - inicio, itensXml);
}

const QString kSchema = QStringLiteral(TOLV_FIXTURES_DIR "/referencia/schemas/PL_010_V1.30/nfe_v4.00.xsd");

void BM_AssinarNFe(benchmark::State& state)
{
    TDFeSSL ssl;
    Preparar(ssl);
    const QString xml = Documento("escritor-nfe55-minima.xml", static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ssl.Assinar(xml, QStringLiteral("NFe"), QStringLiteral("infNFe")));
    state.counters["itens"] = static_cast<double>(state.range(0));
    state.counters["bytes"] = static_cast<double>(xml.size());
}
BENCHMARK(BM_AssinarNFe)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_AssinarEValidarNFCe(benchmark::State& state)
{
    TDFeSSL ssl;
    Preparar(ssl);
    const QString xml = Documento("escritor-nfce65-minima.xml", static_cast<int>(state.range(0)));
    QString msg;
    if (!ssl.Validar(ssl.Assinar(xml, QStringLiteral("NFe"), QStringLiteral("infNFe")), kSchema, msg)) {
        state.SkipWithError(("documento fora do schema: " + msg.toStdString()).c_str());
        return;
    }
    for (auto _ : state) {
        const QString assinado = ssl.Assinar(xml, QStringLiteral("NFe"), QStringLiteral("infNFe"));
        benchmark::DoNotOptimize(ssl.Validar(assinado, kSchema, msg));
    }
    state.counters["itens"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_AssinarEValidarNFCe)->Arg(20)->Unit(benchmark::kMicrosecond);

// The floor: one RSA-2048 PKCS #1 v1.5 signature (SHA-1) of a SignedInfo-sized text.
void BM_AssinaturaRSA(benchmark::State& state)
{
    TDFeSSL ssl;
    Preparar(ssl);
    const QByteArray signedInfo(560, 'x');
    for (auto _ : state)
        benchmark::DoNotOptimize(ssl.CalcHash(signedInfo, TSSLDgst::dgstSHA1, TSSLHashOutput::outBase64, true));
}
BENCHMARK(BM_AssinaturaRSA)->Unit(benchmark::kMicrosecond);

} // namespace
