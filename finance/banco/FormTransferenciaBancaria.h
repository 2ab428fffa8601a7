#pragma once
// The dialog "Transferência entre Contas": moves an amount from one bank account of the company
// to another, a debit on the origin and a credit on the destination in one transaction. Thin over
// TMovimentoBancario; the balance check uses the balances loaded when the dialog opened; Esc cancels.
#include "app/telas/FrmUniversal.h"
#include "finance/banco/MovimentoBancario.h"

#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tolv::finance {

class TFormTransferenciaBancaria : public app::TfrmUniversal
{
    Q_OBJECT

public:
    explicit TFormTransferenciaBancaria(QWidget* AOwner = nullptr);
    ~TFormTransferenciaBancaria() override;

    void btnTransferirClick();
    void btnCancelarClick();

    QString Documento() const { return FDocumento; } // the transfer's document, empty before

    QDateEdit* dtpData = nullptr;
    QComboBox* cbxOrigem = nullptr;
    QLabel* lblSaldoOrigem = nullptr;
    QComboBox* cbxDestino = nullptr;
    QLabel* lblSaldoDestino = nullptr;
    QLineEdit* edtValor = nullptr;
    QLineEdit* edtHistorico = nullptr;
    QPlainTextEdit* memObservacoes = nullptr;
    QPushButton* btnTransferir = nullptr;
    QPushButton* btnCancelar = nullptr;

protected:
    void FormCreate() override;
    void FormShow() override;
    TAcaoTecla AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores) override;

private:
    void CriarTela();
    void CarregarContas();
    core::Currency SaldoDe(const QComboBox* ACombo) const;

    std::unique_ptr<TMovimentoBancario> FServico;
    QList<TContaBancaria> FContas;
    int FIdEmpresa = 0;
    int FIdUsuario = 0;
    QString FDocumento;
};

} // namespace tolv::finance
