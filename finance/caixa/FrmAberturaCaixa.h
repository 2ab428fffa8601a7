#pragma once
// The dialog "Abertura de Caixa": opens a cash shift for the logged-in user on this terminal with
// an initial balance taken from a bank account or the open safe. Thin over TAberturaCaixa; F2
// opens, Esc cancels. Executar shows it modally and answers whether a shift was opened.
#include "app/telas/FrmUniversal.h"
#include "finance/caixa/AberturaCaixa.h"

#include <memory>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace tolv::finance {

class TfrmAberturaCaixa : public app::TfrmUniversal
{
    Q_OBJECT

public:
    explicit TfrmAberturaCaixa(QWidget* AOwner = nullptr);
    ~TfrmAberturaCaixa() override;

    // Shows the dialog modally; true when a shift was opened.
    static bool Executar();

    void rbOrigemClick();
    void btnAbrirClick();
    void btnCancelarClick();

    int IdCaixaAberto() const { return FIdCaixa; } // the shift opened, 0 before

    QLabel* lblOperador = nullptr;
    QDateEdit* dtpDataAbertura = nullptr;
    QPlainTextEdit* memObservacoes = nullptr;
    QLineEdit* edtSaldoInicial = nullptr;
    QRadioButton* rbBanco = nullptr;
    QRadioButton* rbCofre = nullptr;
    QGroupBox* grpOrigem = nullptr;
    QComboBox* cbxOrigem = nullptr;
    QPushButton* btnAbrir = nullptr;
    QPushButton* btnCancelar = nullptr;

protected:
    void FormCreate() override;
    void FormShow() override;
    TAcaoTecla AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores) override;

private:
    void CriarTela();
    void CarregarBancos();
    void CarregarCofres();
    // The open-shift test: shows the warning and answers false when the user has one here.
    bool TestarCaixaAberto();
    bool ValidarSaldoOrigem(TTipoOrigem ATipo, int AIdOrigem);
    TTipoOrigem TipoOrigem() const;
    void MostrarOrigens();

    std::unique_ptr<TAberturaCaixa> FServico;
    QList<TOrigemSaldo> FBancos;
    QList<TOrigemSaldo> FCofres;
    bool FCofresCarregados = false;
    int FIdCaixa = 0;
};

} // namespace tolv::finance
