#pragma once
// The tab screen "Movimentações Bancárias": the company's bank movements of a period, filtered by
// account, kind and state, with the totals of money in and out; opens the manual entry (F2), the
// transfer (F3) and a movement's detail (F7, double-click). Thin over TMovimentoBancario. The
// layout is FrmMovimentacoesBancarias.ui.
#include "app/telas/FrmUniversal.h"
#include "finance/banco/MovimentoBancario.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;

namespace Ui { class FrmMovimentacoesBancarias; }

namespace tolv::finance {

class TFrmMovimentacoesBancarias : public app::TfrmUniversal
{
    Q_OBJECT

public:
    explicit TFrmMovimentacoesBancarias(QWidget* AOwner = nullptr);
    ~TFrmMovimentacoesBancarias() override;

    // Re-reads the list with the filters; false when the dates or the accounts stop it.
    bool AtualizarDados();

    void btnFiltrarClick();
    void btnLimparClick();
    void btnNovoLancamentoClick();
    void btnTransferenciaClick();
    void btnConciliarClick();
    void btnEstornarClick();
    void btnVerDetalhesClick();
    void btnAtualizarClick();

    const QList<TLinhaMovimento>& Linhas() const { return FLinhas; }
    const TTotaisMovimentos& Totais() const { return FTotais; }

    QDateEdit* dtpDataInicial = nullptr;
    QDateEdit* dtpDataFinal = nullptr;
    QComboBox* cbxConta = nullptr;
    QComboBox* cbxTipoMovimentacao = nullptr;
    QComboBox* cbxTipoOperacao = nullptr;
    QCheckBox* chkApenasConciliados = nullptr;
    QCheckBox* chkApenasEstornados = nullptr;
    QTableWidget* grdMovimentos = nullptr;
    QLabel* lblTotalEntradas = nullptr;
    QLabel* lblTotalSaidas = nullptr;
    QLabel* lblSaldoPeriodo = nullptr;

protected:
    void FormCreate() override;
    void FormShow() override;
    TAcaoTecla AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores) override;

private:
    void ConfigurarGrid();
    void CarregarContas();
    void FiltrosPadrao();
    void PreencherGrid();
    void MostrarTotais();
    const TLinhaMovimento* LinhaAtual() const;

    std::unique_ptr<Ui::FrmMovimentacoesBancarias> FUi;
    std::unique_ptr<TMovimentoBancario> FServico;
    QList<TLinhaMovimento> FLinhas;
    TTotaisMovimentos FTotais;
    int FIdEmpresa = 0;
    int FIdUsuario = 0;
};

} // namespace tolv::finance
