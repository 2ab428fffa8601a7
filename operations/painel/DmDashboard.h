#pragma once
// The dashboard's data module: the queries behind its cards, charts and payable and receivable
// boxes, every one for the selected company and with bound parameters. No window is needed: the
// screen (TFrmDashboard) only shows what these return.
//
// The module is registered as "TdmDashboard"; while one exists it is the process-wide one
// (dmDashboard()). The screen reads through the virtual groups below. It reads through the connection module's attachment unless given a database.
#include "operations/painel/DadosFinanceiros.h"
#include "platform/core/Currency.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>

namespace tolv::db { class Database; }

namespace tolv::operations {

struct TPeriodo
{
    QDate Inicio;
    QDate Fim;
    // The month of ADia, first to last day.
    static TPeriodo MesDe(const QDate& ADia);
};

// A label and a value of a chart.
struct TValorGrafico
{
    QString Rotulo;
    double Valor = 0;
};

// The figures of the six cards.
struct TCartoesDashboard
{
    core::Currency ComprasMesAtual;
    core::Currency ComprasMesAnterior;
    core::Currency VendasMesAtual;
    core::Currency VendasMesAnterior;
    int ProdutosAtivos = 0;
    int EstoqueNegativo = 0;
};

// The open cash shifts' totals.
struct TCaixaAberto
{
    core::Currency Entrada;
    core::Currency Saida;
};

class TdmDashboard : public QObject
{
    Q_OBJECT

public:
    explicit TdmDashboard(db::Database* ABanco = nullptr, QObject* parent = nullptr);
    ~TdmDashboard() override;

    static TdmDashboard* Atual();

    // Every figure of sales and purchases counts the documents by the one rule of
    // app/banco/FigurasDocumentos.h (a sale once, a complementary NF-e its value, a customer's return
    // less its value, a cancelled or denied document nothing), as the statements and the income
    // statement do.

    // Sum of the purchases of the period that count: posted, not reversed, not cancelled by their
    // supplier.
    core::Currency TotalCompras(int AEmpresa, const TPeriodo& APeriodo) const;
    // Sum of the documents of the period.
    core::Currency TotalVendas(int AEmpresa, const TPeriodo& APeriodo) const;
    int ProdutosAtivos(int AEmpresa) const;
    int ProdutosEstoqueNegativo(int AEmpresa) const;
    virtual TCartoesDashboard Cartoes(int AEmpresa, const TPeriodo& AAtual, const TPeriodo& AAnterior) const;

    // Sales per day of the period: the day of the month and the day's total, days with sales only.
    virtual QList<TValorGrafico> VendasPorDia(int AEmpresa, const TPeriodo& APeriodo) const;
    // The ten best-selling products of the period (name and quantity sold less returned), largest first.
    virtual QList<TValorGrafico> ProdutosMaisVendidos(int AEmpresa, const TPeriodo& APeriodo) const;
    // The period's sales (those of the sales cards) by payment kind, from their payment columns
    // (cash net of change), largest first; kinds without sales are left out.
    virtual QList<TValorGrafico> FormasPagamento(int AEmpresa, const TPeriodo& APeriodo) const;
    // Credits and debits of the open cash shifts' lines that count (those the closing counts).
    virtual TCaixaAberto CaixaAberto(int AEmpresa) const;
    // Open payables and receivables due on AHoje, in its month, and before it.
    virtual TDadosFinanceiros Financeiro(int AEmpresa, const QDate& AHoje) const;

    // The label of a payment species ('Dinheiro' for DINHEIRO ...); empty for others.
    static QString RotuloEspecie(const QString& AEspecie);

private:
    db::Database& Banco() const;

    db::Database* FBanco;
};

// The process-wide dashboard module; InvalidOperation when there is none.
TdmDashboard& dmDashboard();

} // namespace tolv::operations
