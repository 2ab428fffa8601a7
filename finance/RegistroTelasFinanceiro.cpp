/*
 * Ties each finance screen class to the text of its class name in the registry the caller passes
 * in, so that code elsewhere can open a screen by name without including its header. The headers
 * above are needed because each class is a template argument here. A new finance screen takes one
 * include and one more line in the function below.
 */
#include "finance/RegistroTelasFinanceiro.h"

#include "app/principal/RegistroTelas.h"
#include "finance/banco/FrmMovimentacoesBancarias.h"
#include "finance/caixa/FrmAberturaCaixa.h"
#include "finance/caixa/FrmCaixa.h"
#include "finance/caixa/FrmFechamentoCaixa.h"
#include "finance/caixa/FrmSangria.h"
#include "finance/caixa/FrmSuprimento.h"
#include "finance/cartao/FrmControleCartao.h"
#include "finance/cofre/FrmCofre.h"
#include "finance/demonstrativos/FrmDemonstrativos.h"
#include "finance/relatorios/FrmCarneImprimir.h"
#include "finance/relatorios/FrmRelCtaReceber.h"
#include "finance/titulos/FrmContaPagar.h"
#include "finance/titulos/FrmContaReceber.h"
#include "finance/titulos/FrmCtaPagarBaixas.h"
#include "finance/titulos/FrmCtaReceberBaixas.h"
#include "finance/titulos/FrmIncluirCtaPagar.h"
#include "finance/titulos/FrmIncluirCtaReceber.h"

namespace tolv::finance {

void RegistrarTelasFinanceiro(app::TRegistroTelas& ARegistro)
{
    // The compiler checks the class in the angle brackets but not the text beside it: a misspelt
    // name still compiles and only shows when somebody asks for the screen. The text must match
    // letter for letter what the openers use, including the small "f" of this one.
    ARegistro.Registrar<TfrmAberturaCaixa>(QStringLiteral("TfrmAberturaCaixa"));
    ARegistro.Registrar<TFrmFechamentoCaixa>(QStringLiteral("TFrmFechamentoCaixa"));
    ARegistro.Registrar<TFrmSangria>(QStringLiteral("TFrmSangria"));
    ARegistro.Registrar<TFrmSuprimento>(QStringLiteral("TFrmSuprimento"));
    ARegistro.Registrar<TFrmCaixa>(QStringLiteral("TFrmCaixa")); // "Movimento de Caixa" (F11), in a tab
    ARegistro.Registrar<TFrmCofre>(QStringLiteral("TFrmCofre")); // "Cofre", in a tab
    ARegistro.Registrar<TFrmMovimentacoesBancarias>(QStringLiteral("TFrmMovimentacoesBancarias"));
    ARegistro.Registrar<TFrmIncluirCtaPagar>(QStringLiteral("TFrmIncluirCtaPagar"));
    ARegistro.Registrar<TFrmIncluirCtaReceber>(QStringLiteral("TFrmIncluirCtaReceber"));
    ARegistro.Registrar<TFrmCtaPagarBaixas>(QStringLiteral("TFrmCtaPagarBaixas"));
    ARegistro.Registrar<TFrmCtaReceberBaixas>(QStringLiteral("TFrmCtaReceberBaixas"));
    ARegistro.Registrar<TFrmContaPagar>(QStringLiteral("TFrmContaPagar"));     // "Contas a Pagar" (F10), in a tab
    ARegistro.Registrar<TFrmContaReceber>(QStringLiteral("TFrmContaReceber")); // "Contas a Receber" (F9), in a tab
    ARegistro.Registrar<TFrmControleCartao>(QStringLiteral("TFrmControleCartao")); // "Vendas com Cartão", in a tab
    // Tabs and modal dialogs are registered in the same way; nothing in these calls tells them
    // apart.
    ARegistro.Registrar<TFrmCarneImprimir>(QStringLiteral("TFrmCarneImprimir"));   // "Carnês a Receber", modal
    ARegistro.Registrar<TFrmRelCtaReceber>(QStringLiteral("TFrmRelCtaReceber"));   // "Relatórios Receber", modal
    ARegistro.Registrar<TFrmDemonstrativos>(QStringLiteral("TFrmDemonstrativos")); // "Demonstrativo de Faturamento", in a tab
}

} // namespace tolv::finance
