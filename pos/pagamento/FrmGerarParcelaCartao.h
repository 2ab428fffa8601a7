#pragma once
// "Cartão de Crédito ou Debito | Parcelas": a debit or credit card payment of the open sale. The
// operator picks the card payment form (on the sale's ID_FORMAPAGTO, F8 searches), the brand and
// the NSU; "Parcelar (F3)" writes one FIN_CARTAO row per instalment of the form's plan, the
// "Fatura" page lists the sale's open card payments by NSU and the "Parcelas" page the
// instalments of the NSU chosen there. "Gravar (F5)" closes with OK and the totals, "Excluir
// Parcelas (F11)" deletes every card row of the sale, "Sair (Esc)" closes with Cancel (not while
// instalments of this dialog wait to be confirmed). Enter moves to the next control.
//
// Whatever the result, FValorDebito and FValorCredito are the sums of the sale's open card rows.
#include "platform/core/Currency.h"
#include "pos/pagamento/PreviaTeclas.h"

#include <QDialog>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace tolv::ui {
class DataGrid;
class DataSet;
} // namespace tolv::ui

namespace tolv::masterdata {
class TIDBEditDialog;
} // namespace tolv::masterdata

namespace tolv::pos {

class TFrmGerarParcelaCartao : public QDialog
{
    Q_OBJECT

public:
    // aTipo 'DEBITO' lists the debit payment forms, anything else ('CREDITO') the credit ones.
    TFrmGerarParcelaCartao(core::Currency aValorReceber, int aIDVenda, const QString& aTipo,
                           QWidget* parent = nullptr);
    ~TFrmGerarParcelaCartao() override;

    // Inputs.
    core::Currency FValorReceber;
    int FIDVenda = 0;
    QString FTipo;
    // Results.
    core::Currency FValorDebito;
    core::Currency FValorCredito;
    int FIDBandeiraCad = 0;
    QString FBandeiraNome;
    int FBandeiraCartao = 0;
    QString FBandeiraCNPJ;
    QString FNumeroNSU;
    bool FGerouParcelas = false;

    void Parcelar();
    void Gravar();
    void ExcluirParcelas();
    void Sair();

    masterdata::TIDBEditDialog* IDBEditFormaPagto = nullptr;
    QLineEdit* edtNomeFormaPagto = nullptr;
    QComboBox* cbBandeira = nullptr;
    QLineEdit* edtNSU = nullptr;
    QLabel* lblSubtitulo = nullptr;
    QTabWidget* pgFaturas = nullptr;
    ui::DataGrid* grdFatura = nullptr;
    ui::DataGrid* grdParcelas = nullptr;
    ui::DataSet& QryFatura() const { return *FQryFatura; }
    ui::DataSet& QryParcelas() const { return *FQryParcelas; }

protected:
    void showEvent(QShowEvent* event) override;
    // Enter moves to the next control; the F-keys and Esc are AcaoDaTecla's.
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    // F3 "Parcelar", F5 "Gravar", F11 "Excluir Parcelas", Esc "Sair", whatever control has the
    // focus (TPreviaTeclas).
    TPreviaTeclas::TAcao AcaoDaTecla(int ATecla);
    void AbrirFaturas();
    void AbrirParcelas();
    void LerSomas();
    void PostarVenda();

    std::unique_ptr<ui::DataSet> FQryFatura;
    std::unique_ptr<ui::DataSet> FQryParcelas;
    int mIDCliente = 0;
    int mIDFPagto = 0;
    bool FMostrado = false;
};

} // namespace tolv::pos
