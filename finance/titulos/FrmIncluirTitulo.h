#pragma once
// What the two title add dialogs share ("Lançar Contas a Pagar" and "Lançar Contas a Receber"):
// one row of the title's table over a data set, opened by the caller on a code (Abrir does it with
// the company) and then appended or edited before the dialog shows. A new row is issued today, due
// in 30 days, open ('NAO'), not protested, of the current company; each dialog adds its own
// defaults. "Salvar | F5" puts the value in whole cents (the way it is shown), posts the row
// unless the dialog refuses it (Recusa: a value of 0 or less on both dialogs) or the user's state
// and right, read then, do (Incluir for a new title, Alterar for an edit), and closes;
// "Cancelar | F4" drops the edit and closes. The database keeps an open title's balance equal to
// its value on every edit and refuses a new value on a settled title; that refusal is shown in
// its words.
#include "app/telas/FrmUniversal.h"
#include "platform/ui/DataSet.h"

namespace tolv::finance {

class TFrmIncluirTitulo : public app::TfrmUniversal
{
    Q_OBJECT

public:
    ~TFrmIncluirTitulo() override;

    // Sets CODIGO and the company, and opens the data set.
    void Abrir(int ACodigo);

    void btnSalvarClick();
    void btnCancelarClick();

protected:
    // ASql reads the title by :CODIGO and :EMPRESA from ATabela.
    TFrmIncluirTitulo(const QString& ASql, const QString& ATabela, QWidget* AOwner);
    // After setupUi: binds the controls to the data set, connects "btnSalvar" and "btnCancelar",
    // and sets the screen up with its permission code.
    void Montar(const QString& ACodigoFuncionalidade);
    // The defaults of a new row (derived dialogs call the base first).
    virtual void QryNewRecord();
    // The message refusing the row as typed (and the control to focus); empty when it may be saved.
    virtual QString Recusa(QWidget*& AFoco) const;
    // VALOR rounded to cents (Currency::rounded, ABNT).
    void ValorEmCentavos();

    TAcaoTecla AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores) override;
    void closeEvent(QCloseEvent* AEvento) override;

    ui::DataSet FQry;
};

} // namespace tolv::finance
