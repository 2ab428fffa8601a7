#include "app/utilitarios/UtilitariosEscrita.h"

#include "app/sessao/SessaoEmpresa.h"

namespace tolv::app::escrita {

namespace {

using Int128 = __int128;

Int128 potenciaDeDez(int expoente)
{
    Int128 p = 1;
    for (int i = 0; i < expoente; ++i)
        p *= 10;
    return p;
}

// numerador / divisor (divisor > 0) to a whole number: a remainder above half goes up, below half
// down, exactly half to the even neighbour (ABNT NBR 5891); symmetric for negatives.
Int128 dividirABNT(Int128 numerador, Int128 divisor)
{
    const bool negativo = numerador < 0;
    const Int128 n = negativo ? -numerador : numerador;
    Int128 q = n / divisor;
    const Int128 r = n % divisor;
    if (2 * r > divisor || (2 * r == divisor && (q % 2) != 0))
        ++q;
    return negativo ? -q : q;
}

core::Currency deUnidades(Int128 unidades, int decimals)
{
    const Int128 raw = unidades * potenciaDeDez(core::Currency::Decimals - decimals);
    if (raw > Int128(INT64_MAX) || raw < Int128(INT64_MIN))
        throw core::ArgumentError(QStringLiteral("Valor fora do intervalo permitido"));
    return core::Currency::fromRaw(qint64(raw));
}

void conferirCasas(int decimals)
{
    if (decimals < 0 || decimals > core::Currency::Decimals)
        throw core::ArgumentError(QStringLiteral("Casas decimais inválidas: %1").arg(decimals));
}

} // namespace

core::Currency produtoArredondado(core::Currency a, core::Currency b, int decimals)
{
    conferirCasas(decimals);
    // raw x raw is the product in units of 10^-8.
    const Int128 exato = Int128(a.raw()) * Int128(b.raw());
    return deUnidades(dividirABNT(exato, potenciaDeDez(2 * core::Currency::Decimals - decimals)), decimals);
}

core::Currency percentualArredondado(core::Currency aValor, core::Currency aPercentual, int decimals)
{
    conferirCasas(decimals);
    const Int128 exato = Int128(aValor.raw()) * Int128(aPercentual.raw());
    return deUnidades(dividirABNT(exato, potenciaDeDez(2 * core::Currency::Decimals - decimals) * 100), decimals);
}

int empresaAtual()
{
    return SessaoEmpresa().DadosEmpresa().EMPRESA;
}

} // namespace tolv::app::escrita
