/*
 * Computes a title's settlement in place on a TValoresTitulo. CalcularEncargos cleans the inputs
 * and derives the charges; ValorDevido reads those results, so it must run after it, as
 * CalcularValores does.
 */
#include "finance/titulos/CalculoTitulo.h"

#include "app/utilitarios/Utilitarios.h"

namespace tolv::finance {

namespace {
void zerarNegativo(core::Currency& AValor)
{
    if (AValor <= core::Currency())
        AValor = core::Currency();
}
} // namespace

void CalcularEncargos(TValoresTitulo& AValores)
{
    for (core::Currency* campo : {&AValores.Desconto, &AValores.Juros, &AValores.Boleto, &AValores.Cartorio, &AValores.Multa})
        zerarNegativo(*campo);
    // Money changes hands in whole cents: every amount is rounded once, here, and the sums below
    // add what is shown.
    for (core::Currency* campo : {&AValores.Boleto, &AValores.Cartorio, &AValores.Multa})
        *campo = campo->rounded(2);
    // With a value of 250.00, 2.5 % discount gives 6.25 and 1 % interest 2.50; a boleto of 3.00
    // makes the costs 5.50 and the amount due 249.25.
    AValores.DescontoValor = app::TUtilitarios::GetValorPercentual(AValores.Valor, AValores.Desconto).rounded(2);
    AValores.JurosValor = app::TUtilitarios::GetValorPercentual(AValores.Valor, AValores.Juros).rounded(2);
    AValores.DespesasTotal = AValores.Boleto + AValores.JurosValor + AValores.Cartorio + AValores.Multa;
}

core::Currency ValorDevido(const TValoresTitulo& AValores)
{
    return AValores.Valor.rounded(2) - AValores.DescontoValor + AValores.DespesasTotal;
}

void CalcularValores(TValoresTitulo& AValores)
{
    CalcularEncargos(AValores);
    AValores.ValorPago = ValorDevido(AValores);
}

} // namespace tolv::finance
