#pragma once
// "Lançar Contas a Pagar": adds or edits one payable of FIN_CTAPAGAR (see TFrmIncluirTitulo). A new
// row is also 'PAGAR', for IdFornecedor when above 0. "Salvar | F5" refuses an empty document and
// a value of 0 or less. The layout is FrmIncluirCtaPagar.ui.
#include "finance/titulos/FrmIncluirTitulo.h"

#include <memory>

namespace Ui { class FrmIncluirCtaPagar; }

namespace tolv::finance {

class TFrmIncluirCtaPagar : public TFrmIncluirTitulo
{
    Q_OBJECT

public:
    explicit TFrmIncluirCtaPagar(QWidget* AOwner = nullptr);
    ~TFrmIncluirCtaPagar() override;

    ui::DataSet& QryCtaPagar() { return FQry; }
    // The message that refuses the row as typed; empty when it may be saved.
    static QString ConferirTitulo(const ui::DataSet& AQry);

    int IdFornecedor = 0;

protected:
    void QryNewRecord() override;
    QString Recusa(QWidget*& AFoco) const override;

private:
    std::unique_ptr<Ui::FrmIncluirCtaPagar> FUi;
};

} // namespace tolv::finance
