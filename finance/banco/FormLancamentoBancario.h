#pragma once
// The dialog "Lançamento Bancário": one manual credit or debit on a bank account of the company,
// moving its balance when "Efetivar" is ticked. Thin over TMovimentoBancario; Esc cancels.
#include "app/telas/FrmUniversal.h"
#include "finance/banco/MovimentoBancario.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace tolv::finance {

class TFormLancamentoBancario : public app::TfrmUniversal
{
    Q_OBJECT

public:
    explicit TFormLancamentoBancario(QWidget* AOwner = nullptr);
    ~TFormLancamentoBancario() override;

    // Prepares a new entry: today, no account, a credit, the proposed document, "Efetivar" ticked.
    void NovoLancamento();

    void btnSalvarClick();
    void btnCancelarClick();

    int IdMovimento() const { return FIdMovimento; } // the movement saved, 0 before

    QLabel* lblTitulo = nullptr;
    QDateEdit* dtpData = nullptr;
    QComboBox* cbxConta = nullptr;
    QLabel* lblSaldoConta = nullptr;
    QRadioButton* rbCredito = nullptr;
    QRadioButton* rbDebito = nullptr;
    QLineEdit* edtValor = nullptr;
    QLineEdit* edtDocumento = nullptr;
    QLineEdit* edtHistorico = nullptr;
    QPlainTextEdit* memObservacoes = nullptr;
    QCheckBox* chkEfetivar = nullptr;
    QPushButton* btnSalvar = nullptr;
    QPushButton* btnCancelar = nullptr;

protected:
    void FormShow() override;
    TAcaoTecla AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores) override;

private:
    void CriarTela();
    void CarregarContas();
    void MostrarSaldo();

    std::unique_ptr<TMovimentoBancario> FServico;
    QList<TContaBancaria> FContas;
    int FIdEmpresa = 0;
    int FIdUsuario = 0;
    bool FModoEdicao = false;
    int FIdMovimento = 0;
};

} // namespace tolv::finance
