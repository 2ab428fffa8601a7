#pragma once
// "Baixa em Lote - Cartões": the payment date, the bank account and the amount the bank credited
// for the instalments selected on the card screen, beside their count and sums (set by the screen
// with Definir) and the difference between the bank amount and the net, red when it exceeds 0,01,
// else green. "Confirmar" checks the fields, asks about a difference, and ends the dialog with OK;
// "Cancelar" ends it with Cancel.
#include "app/telas/FrmUniversal.h"
#include "finance/cartao/BaixaCartao.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tolv::finance {

class TFrmBaixarCartaoLote : public app::TfrmUniversal
{
    Q_OBJECT

public:
    explicit TFrmBaixarCartaoLote(QWidget* AOwner = nullptr);

    // The selection's sums and the company's accounts; the bank amount starts at the net.
    void Definir(const TSelecaoCartao& ASelecao, const QList<QPair<int, QString>>& AContas);

    QDate DataPagamento() const;
    int Conta() const; // 0: none
    core::Currency ValorBanco() const;
    core::Currency Diferenca() const { return ValorBanco() - FValorLiquido; }

    void AtualizarDiferenca();
    void btnConfirmarClick();

    int FQuantidade = 0;
    core::Currency FValorBruto;
    core::Currency FTotalTaxas;
    core::Currency FValorLiquido;

    QDateEdit* edtDataPagamento = nullptr;
    QComboBox* cbConta = nullptr;
    QLineEdit* edtValorBanco = nullptr;
    QLineEdit* edtQuantidade = nullptr;
    QLineEdit* edtValorBruto = nullptr;
    QLineEdit* edtTotalTaxas = nullptr;
    QLineEdit* edtValorLiquido = nullptr;
    QLabel* lblDiferenca = nullptr;
    QPushButton* btnConfirmar = nullptr;
    QPushButton* btnCancelar = nullptr;
};

} // namespace tolv::finance
