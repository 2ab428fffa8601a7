/*
 * Adds up a customer's sales orders and receivables within one company and turns the sums into
 * caption texts. Totais runs two aggregate queries in the caller's transaction and raises a flag
 * for each one that found something. Rotulos relies on those flags to choose between an amount and
 * a fixed zero, so flags and amounts must be filled together.
 */
#include "masterdata/pessoas/HistoricoCliente.h"

#include "platform/core/Formats.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace tolv::masterdata {

TTotaisHistorico THistoricoCliente::Totais(db::Transaction& ATransacao, int AEmpresa, int ACliente)
{
    TTotaisHistorico t;
    // COALESCE keeps the orders whose STATUS is null: comparing null with 'CANCELADO' is not true
    // in SQL and would drop them.
    db::Query pedidos(ATransacao.database(), ATransacao,
                      QStringLiteral("SELECT SUM(QTDE_TOTAL) AS QTDE_TOTAL, SUM(VLR_TOTAL) AS VLR_TOTAL "
                                     "FROM VIEW_PEDIDOSVENDAS WHERE EMPRESA=:EMPRESA AND CODIGO_CLIENTE=:CODIGO "
                                     "AND COALESCE(STATUS, '') <> 'CANCELADO'"));
    pedidos.setInt(QStringLiteral("EMPRESA"), AEmpresa);
    pedidos.setInt(QStringLiteral("CODIGO"), ACliente);
    pedidos.open();
    // A SUM without GROUP BY returns one row even when no order matches, with null in it. The null
    // test, not eof, is what detects a customer without orders.
    if (!pedidos.eof() && !pedidos.field(1).isNull()) {
        t.TemPedidos = true;
        t.QuantidadeVendida = pedidos.field(0).asDouble();
        t.TotalVendas = pedidos.field(1).asDouble();
    }
    pedidos.close();

    db::Query titulos(ATransacao.database(), ATransacao,
                      QStringLiteral("SELECT SUM(COALESCE(VALOR, 0)) AS TOTALRECEBER, SUM(COALESCE(VALOR_PAGO, 0)) AS TOTALPAGO, "
                                     "SUM(CASE WHEN QUITADO = 'NAO' THEN COALESCE(VALOR_SALDO, 0) ELSE 0 END) AS SALDOFINAL "
                                     "FROM FIN_CTARECEBER WHERE EMPRESA=:EMPRESA AND CLIENTE=:CODIGO "
                                     "AND COALESCE(QUITADO, 'NAO') <> 'CENCELADO'"));
    titulos.setInt(QStringLiteral("EMPRESA"), AEmpresa);
    titulos.setInt(QStringLiteral("CODIGO"), ACliente);
    titulos.open();
    // Each VALOR counts as 0 when null, so a null sum here means that no title matched, not that
    // the amounts were blank.
    if (!titulos.eof() && !titulos.field(0).isNull()) {
        t.TemTitulos = true;
        t.TotalReceber = titulos.field(0).asDouble();
        t.TotalPago = titulos.field(1).asDouble();
        t.Saldo = titulos.field(2).asDouble();
    }
    titulos.close();
    return t;
}

QStringList THistoricoCliente::Rotulos(const TTotaisHistorico& ATotais)
{
    const QString moeda = QStringLiteral("R$ ");
    // With the flag off the number is ignored and the text is a fixed zero.
    const auto valor = [&](bool tem, double v) { return moeda + (tem ? core::formatNumber(v, 2) : QStringLiteral("0,00")); };
    return {
        QStringLiteral("Quantidade Vendida: ")
            + (ATotais.TemPedidos ? core::formatNumber(ATotais.QuantidadeVendida, 0) : QStringLiteral("0")),
        QStringLiteral("Total Vendas: ") + valor(ATotais.TemPedidos, ATotais.TotalVendas),
        QStringLiteral("A Receber: ") + valor(ATotais.TemTitulos, ATotais.TotalReceber),
        QStringLiteral("Recebidos: ") + valor(ATotais.TemTitulos, ATotais.TotalPago),
        QStringLiteral("Saldo a Receber: ") + valor(ATotais.TemTitulos, ATotais.Saldo),
    };
}

} // namespace tolv::masterdata
