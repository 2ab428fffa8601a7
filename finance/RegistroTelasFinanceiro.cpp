#include "finance/RegistroTelasFinanceiro.h"

#include "app/principal/RegistroTelas.h"
#include "finance/caixa/FrmAberturaCaixa.h"
#include "finance/caixa/FrmFechamentoCaixa.h"
#include "finance/titulos/FrmCtaPagarBaixas.h"
#include "finance/titulos/FrmCtaReceberBaixas.h"
#include "finance/titulos/FrmIncluirCtaPagar.h"
#include "finance/titulos/FrmIncluirCtaReceber.h"

namespace tolv::finance {

void RegistrarTelasFinanceiro(app::TRegistroTelas& ARegistro)
{
    ARegistro.Registrar<TfrmAberturaCaixa>(QStringLiteral("TfrmAberturaCaixa"));
    ARegistro.Registrar<TFrmFechamentoCaixa>(QStringLiteral("TFrmFechamentoCaixa"));
    ARegistro.Registrar<TFrmIncluirCtaPagar>(QStringLiteral("TFrmIncluirCtaPagar"));
    ARegistro.Registrar<TFrmIncluirCtaReceber>(QStringLiteral("TFrmIncluirCtaReceber"));
    ARegistro.Registrar<TFrmCtaPagarBaixas>(QStringLiteral("TFrmCtaPagarBaixas"));
    ARegistro.Registrar<TFrmCtaReceberBaixas>(QStringLiteral("TFrmCtaReceberBaixas"));
}

} // namespace tolv::finance
