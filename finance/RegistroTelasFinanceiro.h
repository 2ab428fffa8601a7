#pragma once
// The finance screens opened by class name (see app/principal/RegistroTelas.h): the point of sale
// and the cash screen open the cash dialogs through the registry and read an accepted dialog as
// done. The program calls this once at start-up, after the master-data screens.
namespace tolv::app { class TRegistroTelas; }

namespace tolv::finance {

// "TfrmAberturaCaixa" (cash shift opening), "TFrmFechamentoCaixa" (cash shift closing),
// "TFrmSangria" (withdrawal), "TFrmSuprimento" (supply), "TFrmCaixa" (the cash screen),
// "TFrmMovimentacoesBancarias" (the bank movements tab, the main window's "Movimento Bancário"),
// the title add dialogs "TFrmIncluirCtaPagar" and "TFrmIncluirCtaReceber", and the settlement
// dialogs "TFrmCtaPagarBaixas" and "TFrmCtaReceberBaixas", and the title tabs "TFrmContaPagar"
// (the main window's "Contas a Pagar") and "TFrmContaReceber" ("Contas a Receber", also opened by
// the point of sale), and the card instalments tab "TFrmControleCartao" ("Vendas com Cartão").
void RegistrarTelasFinanceiro(app::TRegistroTelas& ARegistro);

} // namespace tolv::finance
