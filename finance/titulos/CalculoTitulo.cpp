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
    AValores.DescontoValor = app::TUtilitarios::GetValorPercentual(AValores.Valor, AValores.Desconto);
    AValores.JurosValor = app::TUtilitarios::GetValorPercentual(AValores.Valor, AValores.Juros);
    AValores.DespesasTotal = AValores.Boleto + AValores.JurosValor + AValores.Cartorio + AValores.Multa;
}

core::Currency ValorDevido(const TValoresTitulo& AValores)
{
    return AValores.Valor - AValores.DescontoValor + AValores.DespesasTotal;
}

void CalcularValores(TValoresTitulo& AValores)
{
    CalcularEncargos(AValores);
    AValores.ValorPago = ValorDevido(AValores);
}

} // namespace tolv::finance
