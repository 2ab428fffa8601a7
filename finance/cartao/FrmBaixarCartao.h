#pragma once
// "Baixar de Cartão" (heading "Baixa de Parcela Cartão"): one card instalment of the company,
// credited ("&Baixar (F4)") into a bank account of the company or, once credited, reversed
// ("Estornar (F6)"). Leaving the value, the fee or the amount received recomputes the net
// (value − fee) into the amount received. The checks and the writes are TBaixaCartao's.
#include "app/telas/FrmUniversal.h"
#include "finance/cartao/BaixaCartao.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace tolv::masterdata { class TIDBEditDialog; }

namespace tolv::finance {

class TFrmBaixarCartao : public app::TfrmUniversal
{
    Q_OBJECT

public:
    explicit TFrmBaixarCartao(QWidget* AOwner = nullptr);

    // Reads the instalment and sets the dialog up: to settle (today's date, fields open) or, with
    // AEstornar, to reverse (fields and "Baixar" off).
    void Abrir(int ACodigo, bool AEstornar);
    const TParcelaCartao& Parcela() const { return FParcela; }

    void CalcularLiquido();
    void btnBaixarClick();
    void btnEstornarClick();

    QLineEdit* edtVencimento = nullptr;
    QLineEdit* edtDocumento = nullptr;
    QLineEdit* edtValor = nullptr;
    QLineEdit* edtTarifa = nullptr;
    QDateEdit* edtDataPagto = nullptr;
    QLineEdit* edtValorPago = nullptr;
    QLineEdit* edtEmpresa = nullptr;
    QComboBox* cbConta = nullptr;
    // The chart account: F8 searches VIEW_PLANOCONTAS by classification, name and type; the
    // classification code found is what the row keeps, its name shows beside it.
    masterdata::TIDBEditDialog* edtPlanoContas = nullptr;
    QLineEdit* edtHistorico = nullptr;
    QWidget* pnlCampos = nullptr;
    QPushButton* btnBaixar = nullptr;
    QPushButton* btnEstornar = nullptr;
    QPushButton* btnSair = nullptr;

protected:
    TAcaoTecla AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores) override;
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    // The instalment as typed.
    TParcelaCartao Digitada() const;

    TBaixaCartao FServico;
    TParcelaCartao FParcela;
};

} // namespace tolv::finance
