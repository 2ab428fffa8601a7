#include "finance/RegistroTelasFinanceiro.h"

#include "app/principal/RegistroTelas.h"
#include "finance/banco/FrmMovimentacoesBancarias.h"
#include "finance/caixa/FrmAberturaCaixa.h"
#include "finance/caixa/FrmFechamentoCaixa.h"

namespace tolv::finance {

void RegistrarTelasFinanceiro(app::TRegistroTelas& ARegistro)
{
    ARegistro.Registrar<TfrmAberturaCaixa>(QStringLiteral("TfrmAberturaCaixa"));
    ARegistro.Registrar<TFrmFechamentoCaixa>(QStringLiteral("TFrmFechamentoCaixa"));
    ARegistro.Registrar<TFrmMovimentacoesBancarias>(QStringLiteral("TFrmMovimentacoesBancarias"));
}

} // namespace tolv::finance
