#pragma once
// The fixtures' sizes. The benchmarks measure on the sizes their comments give; the check that
// every benchmark still runs to its end (the bench_uma_vez test, which sets TOLV_BENCH_PEQUENO)
// runs them on a hundredth, so that a whole pass takes seconds.
#include <QString>
#include <QtGlobal>

#include <algorithm>

namespace tolv::bench {

inline bool fixturasPequenas()
{
    static const bool pequenas = qEnvironmentVariableIsSet("TOLV_BENCH_PEQUENO");
    return pequenas;
}

// n, or a hundredth of n (at least 1) when the fixtures are small.
inline int tamanho(int n)
{
    return fixturasPequenas() ? std::max(1, n / 100) : n;
}

// n rounds of a benchmark with a fixed round count, or one when the fixtures are small.
inline int voltas(int n)
{
    return fixturasPequenas() ? 1 : n;
}

// The file name of a fixture database kept between runs: the small fixtures keep their own.
inline QString nomeDoCache(const QString& nome)
{
    return fixturasPequenas() ? QStringLiteral("pequeno_") + nome : nome;
}

} // namespace tolv::bench
