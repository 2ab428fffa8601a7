#pragma once
// The figures of the financial statements, read without a window: the sales analysis of a company
// (the five cards of a period, and the monthly series of the last twelve months: billing, and
// sales beside purchases) and the income statement of a period (the rows of SP_DRE, the sums
// per chart account and the sales that reach no line). Every value goes in through a bound parameter; the reference date of the
// twelve months is passed in, so the window does not depend on the machine's clock.
#include "platform/core/Currency.h"

#include <QDate>
#include <QList>
#include <QString>

namespace tolv::db { class Database; }

namespace tolv::finance {

// The five cards of the sales analysis.
struct TCartoesDemonstrativo
{
    int QtdClientes = 0;          // the number of sales ("Clientes Atendidos")
    core::Currency TotalNF;       // "Vendas Líquidas"
    core::Currency TicketMedio;   // the total over the number of sales
    core::Currency MediaDiaria;   // the total over the days of the period
    int Dias = 0;
    core::Currency LucroBruto;    // the total less the products' cost
};

// A month of a series: "JULHO/2025" and its values.
struct TMesDemonstrativo
{
    int Ano = 0;
    int Mes = 0;
    QString MesAno;
    core::Currency Total;    // billing
    core::Currency Vendas;   // sales beside purchases
    core::Currency Compras;
};

struct TSeriesDemonstrativo
{
    // Months with documents the rule counts, oldest first (Total).
    QList<TMesDemonstrativo> Faturamento;
    // Months with sales or purchases, oldest first (Vendas, Compras; 0 where there was none).
    QList<TMesDemonstrativo> CompraVenda;
};

// A row of the income statement.
struct TLinhaDRE
{
    int Codigo = 0;
    QString Descricao;
    double Valor = 0;
};

// Sales of a period that reach no line of the income statement, for one chart account.
struct TVendasSemLinhaDRE
{
    int Conta = 0;       // the sales' ID_PLANO_CONTAS; 0 when they have none
    bool Existe = false; // the account is in the chart (it then has no line, or a total line)
    QString Nome;        // the account's name, when it exists
    int Quantidade = 0;
    core::Currency Total;
};

class TDemonstrativos
{
public:
    explicit TDemonstrativos(db::Database& ABanco) : FBanco(ABanco) {}

    // Both dates set and the final one not before the initial one.
    static bool PeriodoValido(const QDate& AInicio, const QDate& AFim);
    // The twelve months up to AReferencia: from the first day of the month eleven months back to
    // the same day of the month after AReferencia.
    static QDate InicioDozeMeses(const QDate& AReferencia);
    static QDate FimDozeMeses(const QDate& AReferencia);
    // "JANEIRO/2026" ... "DEZEMBRO/2026".
    static QString MesAno(int AMes, int AAno);

    // The company's documents of the period as the one rule counts them (app/banco/FigurasDocumentos.h:
    // a sale once, a complement its value, a return less its value and cost, a cancelled or denied
    // document nothing); the customers served are the sales. The period must be valid
    // (InvalidArgument otherwise).
    TCartoesDemonstrativo Cartoes(int AEmpresa, const QDate& AInicio, const QDate& AFim) const;
    // The company's monthly series of the twelve months up to AReferencia.
    TSeriesDemonstrativo UltimosDozeMeses(int AEmpresa, const QDate& AReferencia) const;

    // The income statement counts the documents and purchases by the same rule as the cards, and
    // follows the company chosen, as the cards do.

    // The rows of SP_DRE for the company and the period.
    QList<TLinhaDRE> LinhasDRE(int AEmpresa, const QDate& AInicio, const QDate& AFim) const;
    // The income-statement accounts (ID_DRE above 0) with sales, settled titles of their own or
    // purchases of the company in the period: the account's statement line, its name and the sum
    // of its sales, what its settled titles paid (a sale's or a purchase's titles count by their
    // document, never again), and its purchases: each movement of money once, as SP_DRE sums it.
    QList<TLinhaDRE> DREPorConta(int AEmpresa, const QDate& AInicio, const QDate& AFim) const;
    // The documents SP_DRE sums for the company and the period (those the one rule counts) that
    // reach none of its lines, per account: no account, an account not in the
    // chart, or one without a line that is no total. Empty when every sale reaches a line.
    QList<TVendasSemLinhaDRE> VendasSemLinhaDRE(int AEmpresa, const QDate& AInicio, const QDate& AFim) const;
    // The warning the statement shows for them; empty for none.
    static QString AvisoVendasSemLinhaDRE(const QList<TVendasSemLinhaDRE>& AVendas);

private:
    db::Database& FBanco;
};

} // namespace tolv::finance
