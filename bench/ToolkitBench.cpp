// Validators and access keys on the point-of-sale hot path.
#include "platform/toolkit/ChaveAcesso.h"
#include "platform/toolkit/Documentos.h"
#include "platform/toolkit/FusoHorario.h"
#include "platform/toolkit/Gtin.h"
#include "platform/toolkit/InscricaoEstadual.h"

#include <QDateTime>
#include <QTimeZone>
#include <benchmark/benchmark.h>

using namespace tolv::toolkit;

namespace {

// The benchmarks below index this table with "i & 3", so it must keep exactly four entries. It
// mixes bare digits, a punctuated number, one with letters, and the first number again with its
// last digit changed from 1 to 2.
const QString kCNPJs[] = {QStringLiteral("11222333000181"), QStringLiteral("11.222.333/0001-81"),
                          QStringLiteral("12ABC34501DE35"), QStringLiteral("11222333000182")};
// Also four entries for the same mask. The last key is the first with its final digit changed from
// 8 to 9.
const QString kChaves[] = {QStringLiteral("35240311222333000181550010000001231123456788"),
                           QStringLiteral("35240300052998224725659200000000421876543211"),
                           QStringLiteral("43240312ABC34501DE35550010000000101102030403"),
                           QStringLiteral("35240311222333000181550010000001231123456789")};

void BM_CNPJValido(benchmark::State& state)
{
    std::size_t i = 0;
    for (auto _ : state) {
        // The mask walks the table in a circle (i = 6 reads entry 2), so the reported time is an
        // average over the four inputs.
        benchmark::DoNotOptimize(CNPJValido(kCNPJs[i & 3]));
        ++i;
    }
}
BENCHMARK(BM_CNPJValido)->Iterations(1000000);

void BM_ValidarChaveAcesso(benchmark::State& state)
{
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ValidarChaveAcesso(kChaves[i & 3]));
        ++i;
    }
}
BENCHMARK(BM_ValidarChaveAcesso)->Iterations(1000000);

void BM_MontarChaveAcesso(benchmark::State& state)
{
    // This setting is process-wide, so it is made once, outside the timed loop.
    DefinirFusoHorarioGlobal({ModoFusoHorario::tzUF, {}});
    const QDateTime emissao(QDate(2024, 3, 15), QTime(10, 0), QTimeZone::utc());
    int numero = 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            MontarChaveAcesso(35, emissao, kCNPJs[0], 65, 1, numero++, 1, 12345678));
    // Puts default settings back, so that benchmarks run later do not inherit the mode set above.
    DefinirFusoHorarioGlobal({});
}
// The fixed count also bounds numero, which grows by one per round: it runs from 1 to 1000000.
BENCHMARK(BM_MontarChaveAcesso)->Iterations(1000000);

void BM_GerarCodigoNumerico(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(GerarCodigoNumerico(123, 8));
}
BENCHMARK(BM_GerarCodigoNumerico);

void BM_ValidarIE(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ValidarIE(u"110042490114", u"SP"));
}
BENCHMARK(BM_ValidarIE);

void BM_GTINValido(benchmark::State& state)
{
    for (auto _ : state) {
        // Two calls share one round, so the reported time is their sum.
        benchmark::DoNotOptimize(GTINValido(u"7891000315507"));
        benchmark::DoNotOptimize(PrefixoGTINValido(u"7891000315507"));
    }
}
BENCHMARK(BM_GTINValido);

} // namespace
