/*
 * Keeps the linked prices and margins of a product in step when one of them is edited. SairDoCampo
 * chooses what to derive; each calculation reads its inputs through FLer, rounds them with
 * QuatroCasas, works on 128-bit integers in ten-thousandths and hands the result to FGravar.
 * Guardado drops a calculation asked for while another runs, so chained steps must follow one
 * another and never nest.
 */
#include "masterdata/produtos/CalculadoraPrecos.h"

#include "platform/core/Errors.h"

#include <QString>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace tolv::masterdata {

namespace {

using Inteiro = __int128;

// num / den rounded to an integer, a remainder of exactly one half going to the even quotient.
Inteiro dividirParaPar(Inteiro num, Inteiro den)
{
    // The sign is set aside so that rounding works on magnitudes: 25 / 10 gives 2, 35 / 10 gives 4
    // and -25 / 10 gives -2. den must not be 0.
    const bool negativo = (num < 0) != (den < 0);
    if (num < 0)
        num = -num;
    if (den < 0)
        den = -den;
    Inteiro q = num / den;
    // Doubling the remainder compares it with one half without fractions, which stays exact for an
    // odd divisor.
    const Inteiro resto2 = (num % den) * 2;
    if (resto2 > den || (resto2 == den && (q % 2) != 0))
        ++q;
    return negativo ? -q : q;
}

core::Currency deRaw(Inteiro raw)
{
    // Throws instead of letting the narrowing to 64 bits change the value.
    constexpr Inteiro limite = Inteiro(std::numeric_limits<qint64>::max());
    if (raw > limite || raw < -limite)
        throw core::ArgumentError(QStringLiteral("Valor fora do intervalo permitido."));
    return core::Currency::fromRaw(qint64(raw));
}

} // namespace

TCalculadoraPrecos::TCalculadoraPrecos(TLer ALer, TGravar AGravar) : FLer(std::move(ALer)), FGravar(std::move(AGravar)) {}

core::Currency TCalculadoraPrecos::QuatroCasas(double AValor)
{
    if (!std::isfinite(AValor))
        throw core::ArgumentError(QStringLiteral("Valor inválido."));
    // Large enough for any finite double in fixed notation; the largest has 309 digits before the
    // point.
    char texto[400];
    const auto fim = std::to_chars(texto, texto + sizeof texto, std::fabs(AValor), std::chars_format::fixed);
    const std::string_view decimal(texto, size_t(fim.ptr - texto));
    const size_t ponto = decimal.find('.');
    const std::string_view inteira = decimal.substr(0, ponto);
    const std::string_view fracao = ponto == std::string_view::npos ? std::string_view() : decimal.substr(ponto + 1);
    // Keeps the digit loop far from overflow. Fifteen digits plus four decimals can still exceed
    // 64 bits, so deRaw checks the range again.
    if (inteira.size() > 15)
        throw core::ArgumentError(QStringLiteral("Valor fora do intervalo permitido."));
    Inteiro raw = 0;
    for (char c : inteira)
        raw = raw * 10 + (c - '0');
    // Missing decimals count as zeros: 1.5 becomes 15000.
    for (size_t i = 0; i < 4; ++i)
        raw = raw * 10 + (i < fracao.size() ? fracao[i] - '0' : 0);
    // 2.00015 is a tie on the odd 20001 and goes up to 2.0002; 1.00005 is a tie on the even 10000
    // and stays 1.0000.
    if (fracao.size() > 4) {
        const int primeira = fracao[4] - '0';
        const bool restoAlemDaMetade = fracao.find_first_not_of('0', 5) != std::string_view::npos;
        if (primeira > 5 || (primeira == 5 && (restoAlemDaMetade || raw % 2 != 0)))
            ++raw;
    }
    return deRaw(AValor < 0 ? -raw : raw);
}

core::Currency TCalculadoraPrecos::Acrescimo(core::Currency ABase, core::Currency APercentual)
{
    // base + base x p / 100, in ten-thousandths: (base_raw x 10^6 + base_raw x p_raw) / 10^6, the sum
    // rounded as a whole.
    const Inteiro base = ABase.raw();
    // 10.00 with 25.5 %: (100000 x 1000000 + 100000 x 255000) / 1000000 = 125500, that is 12.55.
    return deRaw(dividirParaPar(base * 1000000 + base * APercentual.raw(), 1000000));
}

// ABase must not be 0; the calculations here call it only with a base above 0. From 8.00 to 10.00:
// 20000 x 1000000 / 80000 = 250000, that is 25 %.
core::Currency TCalculadoraPrecos::Margem(core::Currency ABase, core::Currency AValor)
{
    // (valor - base) / base x 100, in ten-thousandths: (valor_raw - base_raw) x 10^6 / base_raw.
    return deRaw(dividirParaPar((Inteiro(AValor.raw()) - ABase.raw()) * 1000000, ABase.raw()));
}

template <typename F>
void TCalculadoraPrecos::Guardado(F&& ACalculo)
{
    if (FCalculando)
        return;
    FCalculando = true;
    try {
        ACalculo();
    } catch (...) {
        // Released on a failure as well, or every later calculation would be ignored.
        FCalculando = false;
        throw;
    }
    FCalculando = false;
}

void TCalculadoraPrecos::CalcularPrecoCusto()
{
    Guardado([this] {
        const core::Currency compra = Ler(TCampoPreco::PrcCompras);
        if (compra > 0)
            Gravar(TCampoPreco::PrcCusto, Acrescimo(compra, Ler(TCampoPreco::MgCusto)));
    });
}

void TCalculadoraPrecos::CalcularMargemCusto()
{
    Guardado([this] {
        const core::Currency compra = Ler(TCampoPreco::PrcCompras);
        if (compra > 0) {
            const core::Currency custo = Ler(TCampoPreco::PrcCusto);
            Gravar(TCampoPreco::MgCusto, custo >= compra ? Margem(compra, custo) : core::Currency());
        }
    });
}

void TCalculadoraPrecos::CalcularPrecoVenda()
{
    Guardado([this] {
        const core::Currency custo = Ler(TCampoPreco::PrcCusto);
        if (custo > 0)
            Gravar(TCampoPreco::PrcVenda, Acrescimo(custo, Ler(TCampoPreco::MgLucro)));
    });
}

void TCalculadoraPrecos::CalcularMargemLucro()
{
    Guardado([this] {
        const core::Currency custo = Ler(TCampoPreco::PrcCusto);
        if (custo > 0) {
            const core::Currency venda = Ler(TCampoPreco::PrcVenda);
            Gravar(TCampoPreco::MgLucro, venda >= custo ? Margem(custo, venda) : core::Currency());
        }
    });
}

void TCalculadoraPrecos::RecalcularPrecos()
{
    // The cost must be written first, as the sale price reads it back: purchase 10, margins 20 and
    // 50 give cost 12 and sale 18. With no purchase price the cost stays and the sale price still
    // follows from it.
    CalcularPrecoCusto();
    CalcularPrecoVenda();
}

void TCalculadoraPrecos::SairDoCampo(TCampoPreco ACampo)
{
    if (FCalculando)
        return;
    switch (ACampo) {
    case TCampoPreco::PrcCompras:
    case TCampoPreco::MgCusto: RecalcularPrecos(); break;
    case TCampoPreco::PrcCusto:
        // A typed cost works both ways: with purchase 10 and profit margin 50, a cost of 12 sets
        // the cost margin to 20 and the sale price to 18.
        CalcularMargemCusto();
        CalcularPrecoVenda();
        break;
    case TCampoPreco::MgLucro: CalcularPrecoVenda(); break;
    case TCampoPreco::PrcVenda: CalcularMargemLucro(); break;
    }
}

} // namespace tolv::masterdata
