#pragma once
// "Demonstrativos" (a tab, the main window's "Demonstrativo de Faturamento"): for a company and a
// period, the sales analysis (five cards, and the page of the two charts of the last twelve
// months: "g1" the company's billing, "g2" its sales beside its purchases) and the income
// statement (the rows of SP_DRE, above them the warning of sales that reach no line, and below
// them the sums per chart account). The figures are
// TDemonstrativos'; the charts are the dashboard's chart layer. The layout is FrmDemonstrativos.ui.
#include "app/telas/FrmUniversal.h"
#include "finance/demonstrativos/Demonstrativos.h"

#include <QDate>
#include <functional>
#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace Ui { class FrmDemonstrativos; }
namespace tolv::ui {
class TGrafico;
class TPaginaGrade;
} // namespace tolv::ui

namespace tolv::finance {

enum class TTipoDemonstrativo { tdAnaliseVendas = 0, tdDRE = 1, tdHistorico = 2 };

class TFrmDemonstrativos : public app::TfrmUniversal
{
    Q_OBJECT

public:
    explicit TFrmDemonstrativos(QWidget* AOwner = nullptr);
    ~TFrmDemonstrativos() override;

    // Refreshes one statement for the chosen company and period; nothing while a refresh runs.
    void AtualizarDemonstrativo(TTipoDemonstrativo ATipo);

    void btnAnaliseVendasClick();
    void btnDREClick();
    void btnAtualizarClick();

    bool IsLoading() const { return FIsLoading; }
    void setIsLoading(bool AValor) { FIsLoading = AValor; }
    // The day the twelve months and the default period count from (today when not set).
    void setDataReferencia(const QDate& ADia) { FDataReferencia = ADia; }
    QDate DataReferencia() const;
    int Empresa() const;
    const TCartoesDemonstrativo& Cartoes() const { return FCartoes; }

    QComboBox* cbxEmpresa = nullptr;
    QDateEdit* dtpDataInicial = nullptr;
    QDateEdit* dtpDataFinal = nullptr;
    QPushButton* btnAtualizar = nullptr;
    QPushButton* btnAnaliseVendas = nullptr;
    QPushButton* btnDRE = nullptr;
    QPushButton* btnDFC = nullptr;
    QStackedWidget* pgcDemonstrativos = nullptr;
    QLabel* lblVendasLiquidas = nullptr;
    QLabel* lblLucroBruto = nullptr;
    QLabel* lblMediaDiaria = nullptr;
    QLabel* lblClientesAtendidos = nullptr;
    QLabel* lblTicketMedio = nullptr;
    QTableWidget* grdDRE = nullptr;
    QLabel* lblDRESemLinha = nullptr; // the sales of the period that reach no line, when there are any
    QTableWidget* grdDREContas = nullptr;
    ui::TPaginaGrade* Pagina = nullptr;
    ui::TGrafico* g1 = nullptr;
    ui::TGrafico* g2 = nullptr;

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    void MontarGraficos();
    void CarregarEmpresas();
    void AtualizarAnaliseVendas(const QDate& AInicio, const QDate& AFim);
    void AtualizarDRE(const QDate& AInicio, const QDate& AFim);
    void MostrarCartoes();
    void Ultimos12Meses();
    // Runs ATrabalho; a failure shows "Erro nos demonstrativos (<AEtapa>): <text>". False on failure.
    bool Etapa(const QString& AEtapa, const std::function<void()>& ATrabalho);

    std::unique_ptr<Ui::FrmDemonstrativos> FUi;
    bool FIsLoading = false;
    bool FMostrado = false;
    QDate FDataReferencia;
    TCartoesDemonstrativo FCartoes;
};

} // namespace tolv::finance
