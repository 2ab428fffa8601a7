#pragma once
// The dialog "Retirada do Caixa": cash out of the operator's open shift into a bank account or the
// open safe. Executar shows it modally and answers whether the withdrawal was saved.
#include "finance/caixa/FrmOperacaoCaixa.h"

namespace tolv::finance {

class TFrmSangria : public TFrmOperacaoCaixa
{
    Q_OBJECT

public:
    explicit TFrmSangria(QWidget* AOwner = nullptr);

    static bool Executar();
};

} // namespace tolv::finance
