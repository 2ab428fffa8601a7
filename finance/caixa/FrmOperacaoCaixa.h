#pragma once
// What the withdrawal and supply dialogs share: the operator and shift read when shown, the
// checks of "F2 (Concluir)" in order, the account lists ("Banco" or "Cofre") and the keys (F2,
// Esc). Thin over TSangriaSuprimento; each dialog says which operation it is and its texts. The
// layout is FrmOperacaoCaixa.ui.
#include "app/telas/FrmUniversal.h"
#include "finance/caixa/SangriaSuprimento.h"

#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace Ui { class FrmOperacaoCaixa; }

namespace tolv::finance {

class TFrmOperacaoCaixa : public app::TfrmUniversal
{
    Q_OBJECT

public:
    ~TFrmOperacaoCaixa() override;

    void btnOkClick();
    void btnCancelarClick();
    void RadioGroup1Click();

    int IdCaixa() const { return FIDCaixa; } // the shift read when shown, 0 before

    QLineEdit* edtOperadorID = nullptr;
    QLineEdit* edtOperadorNome = nullptr;
    QLineEdit* edtValor = nullptr;
    QLineEdit* edtSenha = nullptr;
    QRadioButton* rbBanco = nullptr;
    QRadioButton* rbCofre = nullptr;
    QComboBox* cbxConta = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancelar = nullptr;

protected:
    TFrmOperacaoCaixa(TOperacaoCaixa AOperacao, QWidget* AOwner);

    void FormCreate() override;
    void FormShow() override;
    TAcaoTecla AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores) override;

private:
    void Cancelar(); // ends the dialog with the cancel result once the show is over
    TTipoOrigem TipoConta() const;

    TOperacaoCaixa FOperacao;
    std::unique_ptr<Ui::FrmOperacaoCaixa> FUi;
    std::unique_ptr<TSangriaSuprimento> FServico;
    int FIDCaixa = 0;
};

} // namespace tolv::finance
