#pragma once
// "Lançar Contas a Pagar": adds or edits one payable over a data set of FIN_CTAPAGAR. The caller
// sets the CODIGO parameter (Abrir does it with the company), opens, then appends or edits before
// showing the dialog. A new row is issued today, due in 30 days, open ('NAO'), not protested, of the
// current company, 'PAGAR', for IdFornecedor when above 0. "Salvar | F5" refuses an empty document
// and a value of 0 or less, else posts and closes; "Cancelar | F4" drops the edit and closes. The
// layout is FrmIncluirCtaPagar.ui.
#include "app/telas/FrmUniversal.h"
#include "platform/ui/DataSet.h"

#include <memory>

class QPushButton;

namespace Ui { class FrmIncluirCtaPagar; }

namespace tolv::finance {

class TFrmIncluirCtaPagar : public app::TfrmUniversal
{
    Q_OBJECT

public:
    explicit TFrmIncluirCtaPagar(QWidget* AOwner = nullptr);
    ~TFrmIncluirCtaPagar() override;

    ui::DataSet& QryCtaPagar() { return FQry; }
    // Sets CODIGO and the company, and opens the data set.
    void Abrir(int ACodigo);
    // The message that refuses the row as typed; empty when it may be saved.
    static QString ConferirTitulo(const ui::DataSet& AQry);

    int IdFornecedor = 0;

    void btnSalvarClick();
    void btnCancelarClick();

protected:
    TAcaoTecla AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores) override;
    void closeEvent(QCloseEvent* AEvento) override;

private:
    void QryNewRecord();

    std::unique_ptr<Ui::FrmIncluirCtaPagar> FUi;
    ui::DataSet FQry;
};

} // namespace tolv::finance
