/*
 * Fixes the shared cash dialog to the withdrawal operation; Executar keeps it on the stack and
 * maps Accepted to true.
 */
#include "finance/caixa/FrmSangria.h"

#include "platform/ui/Presenter.h"

namespace tolv::finance {

TFrmSangria::TFrmSangria(QWidget* AOwner) : TFrmOperacaoCaixa(TOperacaoCaixa::Sangria, AOwner)
{
    setObjectName(QStringLiteral("FrmSangria"));
}

bool TFrmSangria::Executar()
{
    TFrmSangria frm;
    return ui::presenter().execDialog(frm) == QDialog::Accepted;
}

} // namespace tolv::finance
