#pragma once
// "Lançar Contas a Receber": adds or edits one receivable of FIN_CTARECEBER (see
// TFrmIncluirTitulo); the caller sets the customer of a new row. A new row is also of kind
// 'CREDITOLOJA'. "Salvar | F5" refuses a value of 0 or less. The layout is FrmIncluirCtaReceber.ui.
#include "finance/titulos/FrmIncluirTitulo.h"

#include <memory>

namespace Ui { class FrmIncluirCtaReceber; }

namespace tolv::finance {

class TFrmIncluirCtaReceber : public TFrmIncluirTitulo
{
    Q_OBJECT

public:
    explicit TFrmIncluirCtaReceber(QWidget* AOwner = nullptr);
    ~TFrmIncluirCtaReceber() override;

    ui::DataSet& QryCtaReceber() { return FQry; }

protected:
    void QryNewRecord() override;

private:
    std::unique_ptr<Ui::FrmIncluirCtaReceber> FUi;
};

} // namespace tolv::finance
