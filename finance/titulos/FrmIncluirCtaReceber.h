#pragma once
// "Lançar Contas a Receber": adds or edits one receivable over a data set of FIN_CTARECEBER. The
// caller sets the CODIGO parameter (Abrir does it with the company), opens, then appends or edits
// (and sets the customer) before showing the dialog. A new row is issued today, due in 30 days,
// open ('NAO'), not protested, of the current company, kind 'CREDITOLOJA'. "Salvar | F5" posts as
// typed and closes; "Cancelar | F4" drops the edit and closes. The layout is FrmIncluirCtaReceber.ui.
#include "app/telas/FrmUniversal.h"
#include "platform/ui/DataSet.h"

#include <memory>

namespace Ui { class FrmIncluirCtaReceber; }

namespace tolv::finance {

class TFrmIncluirCtaReceber : public app::TfrmUniversal
{
    Q_OBJECT

public:
    explicit TFrmIncluirCtaReceber(QWidget* AOwner = nullptr);
    ~TFrmIncluirCtaReceber() override;

    ui::DataSet& QryCtaReceber() { return FQry; }
    // Sets CODIGO and the company, and opens the data set.
    void Abrir(int ACodigo);

    void btnSalvarClick();
    void btnCancelarClick();

protected:
    TAcaoTecla AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores) override;
    void closeEvent(QCloseEvent* AEvento) override;

private:
    void QryNewRecord();

    std::unique_ptr<Ui::FrmIncluirCtaReceber> FUi;
    ui::DataSet FQry;
};

} // namespace tolv::finance
