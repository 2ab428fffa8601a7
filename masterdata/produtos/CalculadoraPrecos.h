#pragma once
// The price chain of a product, from the purchase price to the sale price through the cost margin,
// the cost price and the profit margin. Every input is taken at four decimals and every result is
// rounded to four decimals, both by ABNT NBR 5891 (a dropped part of exactly one half goes to the
// even neighbour); the arithmetic in between is exact.
//
// The calculator reads and writes the five values through the screen's functions, so the values
// it writes land in the record being edited. While one calculation writes (Calculando()), a
// request for another one is ignored: the screen's field events cannot start a second one.
//
//   TCalculadoraPrecos precos([&](TCampoPreco c) { return ler(c); }, [&](TCampoPreco c, double v) { gravar(c, v); });
//   precos.SairDoCampo(TCampoPreco::MgLucro); // the profit margin was left: sale price again
#include "platform/core/Currency.h"

#include <functional>

namespace tolv::masterdata {

enum class TCampoPreco { PrcCompras, MgCusto, PrcCusto, MgLucro, PrcVenda };

class TCalculadoraPrecos
{
public:
    using TLer = std::function<double(TCampoPreco)>;
    using TGravar = std::function<void(TCampoPreco, double)>;

    TCalculadoraPrecos(TLer ALer, TGravar AGravar);

    // What leaving each edit runs: purchase price or cost margin, RecalcularPrecos; cost price,
    // CalcularMargemCusto then CalcularPrecoVenda; profit margin, CalcularPrecoVenda; sale price,
    // CalcularMargemLucro. Nothing while a calculation is writing.
    void SairDoCampo(TCampoPreco ACampo);

    // Cost price = purchase + purchase x cost margin / 100, when the purchase price is above 0.
    void CalcularPrecoCusto();
    // Cost margin = (cost - purchase) / purchase x 100 (0 when the cost is below the purchase), when
    // the purchase price is above 0.
    void CalcularMargemCusto();
    // Sale price = cost + cost x profit margin / 100, when the cost price is above 0.
    void CalcularPrecoVenda();
    // Profit margin = (sale - cost) / cost x 100 (0 when the sale price is below the cost), when the
    // cost price is above 0.
    void CalcularMargemLucro();
    // CalcularPrecoCusto, then CalcularPrecoVenda.
    void RecalcularPrecos();

    bool Calculando() const { return FCalculando; }

    // A typed value at four decimals, ties to even (decided on the shortest decimal text of the
    // double, so 1.00005 is a tie).
    static core::Currency QuatroCasas(double AValor);
    // The formulas on four-decimal values, results rounded to four decimals by ABNT NBR 5891.
    static core::Currency Acrescimo(core::Currency ABase, core::Currency APercentual);    // base + base x % / 100
    static core::Currency Margem(core::Currency ABase, core::Currency AValor);           // (valor - base) / base x 100

private:
    template <typename F>
    void Guardado(F&& ACalculo);
    core::Currency Ler(TCampoPreco ACampo) const { return QuatroCasas(FLer(ACampo)); }
    void Gravar(TCampoPreco ACampo, core::Currency AValor) { FGravar(ACampo, AValor.toDouble()); }

    TLer FLer;
    TGravar FGravar;
    bool FCalculando = false;
};

} // namespace tolv::masterdata
