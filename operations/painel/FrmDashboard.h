#pragma once
// The dashboard of the main window's first tab: six cards (purchases and sales of this and last
// month, active products, products with negative stock), the payable and receivable boxes, and
// four charts (sales per day of this and last month, the open cash in and out, sales per payment
// species, the ten best-selling products), all of the selected company. AtualizarGrafico reloads
// every figure; the main window calls it each time the tab becomes active. Each stage of the
// reload shows its own failure ("Erro no dashboard (<stage>): <text>") and keeps its previous data.
//
// The shop's money is shown only to whoever may open the screen that shows it: the purchases and
// sales cards, the sales line and the sales per species follow "Demonstrativo de Faturamento", the
// receivable boxes "Contas a Receber", the payable boxes "Contas a Pagar", and the open cash
// "Movimento de Caixa". A figure the user may not see is neither read nor shown.
#include "app/principal/RegistroTelas.h"
#include "operations/painel/DadosFinanceiros.h"
#include "operations/painel/DmDashboard.h"

#include <QList>
#include <QWidget>
#include <memory>

class QLabel;

namespace tolv::ui {
class TCartaoPainel;
class TGrafico;
class TPaginaGrade;
} // namespace tolv::ui

namespace tolv::operations {

class TFrmDashboard : public QWidget, public app::IDashboard
{
    Q_OBJECT

public:
    // AModulo: the module to read from; by default the process-wide one, else one of its own.
    explicit TFrmDashboard(QWidget* parent = nullptr, TdmDashboard* AModulo = nullptr);
    ~TFrmDashboard() override;

    void AtualizarGrafico() override;
    void GeraDados();
    void AtualizarValores();

    // What of the shop's money the logged user sees (read again at every reload).
    struct TVisaoFinanceira
    {
        bool Vendas = false;
        bool Receber = false;
        bool Pagar = false;
        bool Caixa = false;
    };
    const TVisaoFinanceira& Visao() const { return FVisao; }

    // While loading, the chart data is not reloaded.
    void setIsLoading(bool AValor) { FIsLoading = AValor; }
    const TDadosFinanceiros& DadosFinanceiros() const { return FDadosFinanceiros; }
    const TPeriodo& PeriodoAtual() const { return FPeriodoAtual; }
    const TPeriodo& PeriodoAnterior() const { return FPeriodoAnterior; }

    // The page's parts, in the order of the page.
    ui::TPaginaGrade* Pagina() const { return FPagina; }
    const QList<ui::TCartaoPainel*>& Cartoes() const { return FCartoes; }
    QLabel* ValorReceberHoje() const { return FReceberHoje; }
    QLabel* ValorPagarHoje() const { return FPagarHoje; }
    QLabel* RestanteReceber() const { return FRestanteReceber; }
    QLabel* RestantePagar() const { return FRestantePagar; }
    QLabel* ValorRecebimentosAtraso() const { return FRecebimentosAtraso; }
    QLabel* ValorPagamentosAtraso() const { return FPagamentosAtraso; }
    ui::TGrafico* GraficoLine() const { return FGraficoLine; }
    ui::TGrafico* GraficoPie() const { return FGraficoPie; }
    ui::TGrafico* FormaPagamento() const { return FFormaPagamento; }
    ui::TGrafico* ProdutosMaisVendidos() const { return FMaisVendidos; }

private:
    TdmDashboard& Modulo();
    void MontarPagina();
    void MostrarDados();
    void CarregarCartoes();
    void CarregarDadosGraficos();
    void CarregarFinanceiro();
    void ErroEtapa(const QString& AEtapa, const std::exception& AErro) const;
    void LerVisao();

    TdmDashboard* FModulo;
    std::unique_ptr<TdmDashboard> FModuloProprio;
    bool FIsLoading = false;
    TVisaoFinanceira FVisao;
    TPeriodo FPeriodoAtual;
    TPeriodo FPeriodoAnterior;

    TCartoesDashboard FDadosCartoes;
    QList<TValorGrafico> FVendasAtual;
    QList<TValorGrafico> FVendasAnterior;
    QList<TValorGrafico> FDadosMaisVendidos;
    QList<TValorGrafico> FDadosFormas;
    TCaixaAberto FDadosCaixa;
    TDadosFinanceiros FSomasFinanceiro;
    TDadosFinanceiros FDadosFinanceiros;

    ui::TPaginaGrade* FPagina = nullptr;
    QList<ui::TCartaoPainel*> FCartoes;
    QLabel* FReceberHoje = nullptr;
    QLabel* FPagarHoje = nullptr;
    QLabel* FRestanteReceber = nullptr;
    QLabel* FRestantePagar = nullptr;
    QLabel* FRecebimentosAtraso = nullptr;
    QLabel* FPagamentosAtraso = nullptr;
    ui::TGrafico* FGraficoLine = nullptr;
    ui::TGrafico* FGraficoPie = nullptr;
    ui::TGrafico* FFormaPagamento = nullptr;
    ui::TGrafico* FMaisVendidos = nullptr;
};

} // namespace tolv::operations
