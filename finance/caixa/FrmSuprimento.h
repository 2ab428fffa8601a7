#pragma once
// The dialog "Suprimento de Caixa": cash into the operator's open shift from a bank account or the
// open safe. Executar shows it modally and answers whether the supply was saved.
#include "finance/caixa/FrmOperacaoCaixa.h"

namespace tolv::finance {

class TFrmSuprimento : public TFrmOperacaoCaixa
{
    Q_OBJECT

public:
    explicit TFrmSuprimento(QWidget* AOwner = nullptr);

    static bool Executar();
};

} // namespace tolv::finance
