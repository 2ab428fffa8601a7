/*
 * Fixes the shared cash dialog to the supply operation; Executar keeps it on the stack, and any
 * result but Accepted answers false.
 */
#include "finance/caixa/FrmSuprimento.h"

#include "platform/ui/Presenter.h"

namespace tolv::finance {

TFrmSuprimento::TFrmSuprimento(QWidget* AOwner) : TFrmOperacaoCaixa(TOperacaoCaixa::Suprimento, AOwner)
{
    setObjectName(QStringLiteral("FrmSuprimento"));
}

bool TFrmSuprimento::Executar()
{
    TFrmSuprimento frm;
    return ui::presenter().execDialog(frm) == QDialog::Accepted;
}

} // namespace tolv::finance
