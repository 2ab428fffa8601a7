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

void CalcularValores(TValoresTitulo& AValores)
{
    for (core::Currency* campo : {&AValores.Desconto, &AValores.Juros, &AValores.DescontoValor, &AValores.DespesasTotal,
                                  &AValores.Boleto, &AValores.Cartorio, &AValores.Multa})
        zerarNegativo(*campo);
    const core::Currency valorDesconto = app::TUtilitarios::GetValorPercentual(AValores.Valor, AValores.Desconto);
    const core::Currency valorJuros = app::TUtilitarios::GetValorPercentual(AValores.Valor, AValores.Juros);
    AValores.JurosValor = valorJuros;
    AValores.DescontoValor = valorDesconto;
    AValores.DespesasTotal = AValores.Boleto + valorJuros + AValores.Cartorio + AValores.Multa;
    AValores.ValorPago = AValores.Valor - valorDesconto + AValores.DespesasTotal;
}

} // namespace tolv::finance
