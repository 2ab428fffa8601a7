#pragma once
// The dialog "Fechamento de Caixa": closes the logged-in user's newest open cash shift. "Carregar
// Dados" shows its figures by the balance rules; the operator types the counted balance and, when
// it differs from the calculated one, a justification. Thin over TFechamentoCaixa. Executar shows
// it modally and answers whether the shift was closed. The layout is FrmFechamentoCaixa.ui.
#include "app/telas/FrmUniversal.h"
#include "finance/caixa/FechamentoCaixa.h"

#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace Ui { class FrmFechamentoCaixa; }

namespace tolv::finance {

class TFrmFechamentoCaixa : public app::TfrmUniversal
{
    Q_OBJECT

public:
    explicit TFrmFechamentoCaixa(QWidget* AOwner = nullptr);
    ~TFrmFechamentoCaixa() override;

    // Shows the dialog modally; true when the shift was closed.
    static bool Executar();

    void btnCarregarDadosClick();
    void edtSaldoInformadoExit();
    void btnFecharCaixaClick();
    void btnCancelarClick();
    void btnFecharClick();

    int IdCaixa() const { return FIdCaixa; }

    QComboBox* cbxCaixa = nullptr;
    QDateEdit* dtpFechamento = nullptr;
    QPushButton* btnCarregarDados = nullptr;
    QLabel* lblOperacao = nullptr;
    QLineEdit* edtOperador = nullptr;
    QLineEdit* edtSaldoInicial = nullptr;
    QLineEdit* edtTotalEntradas = nullptr;
    QLineEdit* edtTotalSaidas = nullptr;
    QLineEdit* edtSaldoCalculado = nullptr;
    QLineEdit* edtSaldoInformado = nullptr;
    QLineEdit* edtDiferenca = nullptr;
    QPlainTextEdit* memJustificativa = nullptr;
    QLineEdit* edtDinheiro = nullptr;
    QLineEdit* edtCheques = nullptr;
    QLineEdit* edtCartaoDebito = nullptr;
    QLineEdit* edtCartaoCredito = nullptr;
    QLineEdit* edtPix = nullptr;
    QLineEdit* edtOutros = nullptr;
    QPlainTextEdit* memObservacoes = nullptr;
    QPushButton* btnFecharCaixa = nullptr;
    QPushButton* btnCancelar = nullptr;
    QPushButton* btnFechar = nullptr;

protected:
    void FormCreate() override;
    void FormShow() override;
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    void CriarTela();
    void CarregarCaixa();
    // Loads and shows the shift's figures; false when it failed (reported).
    bool CarregarDados();
    void MostrarResumo();
    // Shows the figures the shift's lines give now, keeping the counted balance typed.
    void AtualizarResumo(const TResumoCaixa& AResumo);
    void CalcularDiferenca();

    std::unique_ptr<Ui::FrmFechamentoCaixa> FUi;
    std::unique_ptr<TFechamentoCaixa> FServico;
    int FIdCaixa = 0;
    int FIdEmpresa = 0;
    bool FCarregado = false;
    TResumoCaixa FResumo;
};

} // namespace tolv::finance
