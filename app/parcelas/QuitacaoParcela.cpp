/*
 * Decides and records which store-credit and boleto instalments of a sale are received at once as
 * its down payment, and sums what stays on credit. QuitacaoParcela gives the settlement values for
 * a planned instalment, while the other functions read or update FIN_CTARECEBER for one company
 * and sale. They run inside the caller's transaction and leave the commit to it.
 */
#include "app/parcelas/QuitacaoParcela.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace tolv::app {

using core::Currency;

TQuitacaoParcela QuitacaoParcela(const TParcelaPlano& aParcela, const QDate& aEmissao, bool aRecebeNoCaixa)
{
    // Both conditions are needed: an instalment due on the issue date still stays open when
    // nothing is received at the till. The settled values match what QuitarEntrada writes to a
    // stored row.
    if (aRecebeNoCaixa && aParcela.Vencimento == aEmissao)
        return {QStringLiteral("SIM"), aParcela.Valor, Currency(), aEmissao, QStringLiteral("NAO")};
    return {QStringLiteral("NAO"), Currency(), aParcela.Valor, QDate(), QStringLiteral("CAIXA")};
}

Currency EntradaDaVenda(db::Transaction& aTransacao, int aEmpresa, int aIDVenda)
{
    // SUM over no rows is NULL; COALESCE makes it 0, so a sale without such rows reads as 0.
    // BANCO_CAIXA = 'NAO' picks the down payment, since QuitacaoParcela marks open instalments
    // 'CAIXA'.
    db::Query q(aTransacao.database(), aTransacao,
                QStringLiteral("SELECT COALESCE(SUM(VALOR_PAGO), 0) FROM FIN_CTARECEBER WHERE EMPRESA = :EMPRESA "
                               "AND IDVENDA = :IDVENDA AND ESPECIE IN ('CREDITOLOJA', 'FBOLETO') AND QUITADO = 'SIM' "
                               "AND BANCO_CAIXA = 'NAO'"));
    q.setInt(QStringLiteral("EMPRESA"), aEmpresa);
    q.setInt(QStringLiteral("IDVENDA"), aIDVenda);
    q.open();
    return q.field(0).asCurrency().rounded(2);
}

namespace {

// Shared by the sum and the update so that both cover the same rows. Each query using it must bind
// EMPRESA, IDVENDA and EMISSAO.
const QString kCondicaoEntrada =
    QStringLiteral("EMPRESA = :EMPRESA AND IDVENDA = :IDVENDA AND ESPECIE IN ('CREDITOLOJA', 'FBOLETO') "
                   "AND QUITADO = 'NAO' AND VENCIMENTO <= :EMISSAO");

} // namespace

Currency EntradaEmAberto(db::Transaction& aTransacao, int aEmpresa, int aIDVenda, const QDate& aEmissao)
{
    db::Query q(aTransacao.database(), aTransacao,
                QStringLiteral("SELECT COALESCE(SUM(VALOR), 0) FROM FIN_CTARECEBER WHERE ") + kCondicaoEntrada);
    q.setInt(QStringLiteral("EMPRESA"), aEmpresa);
    q.setInt(QStringLiteral("IDVENDA"), aIDVenda);
    q.setDate(QStringLiteral("EMISSAO"), aEmissao);
    q.open();
    return q.field(0).asCurrency().rounded(2);
}

Currency QuitarEntrada(db::Transaction& aTransacao, int aEmpresa, int aIDVenda, const QDate& aEmissao,
                       const QDate& aPagamento)
{
    // Must be read before the update, which sets QUITADO to 'SIM' and so takes the rows out of the
    // condition; read afterwards, the sum would miss them. For the same reason a repeated call
    // finds nothing open and returns 0.
    const Currency entrada = EntradaEmAberto(aTransacao, aEmpresa, aIDVenda, aEmissao);
    if (entrada <= Currency())
        return {};
    // The rows end up as EntradaDaVenda looks for them, so it then counts this amount as down
    // payment.
    db::Query q(aTransacao.database(), aTransacao,
                QStringLiteral("UPDATE FIN_CTARECEBER SET QUITADO = 'SIM', VALOR_PAGO = VALOR, VALOR_SALDO = 0, "
                               "DATA_PAGTO = :PAGTO, BANCO_CAIXA = 'NAO', DATA_ATUALIZACAO = CURRENT_TIMESTAMP WHERE ")
                    + kCondicaoEntrada);
    q.setDate(QStringLiteral("PAGTO"), aPagamento);
    q.setInt(QStringLiteral("EMPRESA"), aEmpresa);
    q.setInt(QStringLiteral("IDVENDA"), aIDVenda);
    q.setDate(QStringLiteral("EMISSAO"), aEmissao);
    q.execute();
    return entrada;
}

QString AvisoEntradaEmAberto(Currency aEntrada)
{
    return QStringLiteral("Parcela com vencimento hoje: R$ %1 ficam em aberto no contas a receber, pois não há caixa "
                          "aberto neste terminal para recebê-los.")
        .arg(aEntrada.formatBR(2));
}

Currency CrediarioDaVenda(db::Transaction& aTransacao, int aEmpresa, int aIDVenda)
{
    db::Query q(aTransacao.database(), aTransacao,
                QStringLiteral("SELECT COALESCE(SUM(VALOR), 0) FROM FIN_CTARECEBER WHERE EMPRESA = :EMPRESA "
                               "AND IDVENDA = :IDVENDA AND ESPECIE IN ('CREDITOLOJA', 'FBOLETO') "
                               "AND QUITADO IN ('SIM', 'NAO')"));
    q.setInt(QStringLiteral("EMPRESA"), aEmpresa);
    q.setInt(QStringLiteral("IDVENDA"), aIDVenda);
    q.open();
    // Three instalments of 100,00 with the first received as down payment give 300,00 - 100,00 =
    // 200,00. Instalments settled otherwise still count as credit.
    const Currency credito = q.field(0).asCurrency().rounded(2) - EntradaDaVenda(aTransacao, aEmpresa, aIDVenda);
    // The down payment sums VALOR_PAGO but the total sums VALOR, so the difference can fall below
    // zero; it is then returned as 0.
    return credito > Currency() ? credito : Currency();
}

QString AvisoEntrada(Currency aEntrada)
{
    return QStringLiteral("Parcela com vencimento hoje: receba agora R$ %1 em dinheiro.").arg(aEntrada.formatBR(2));
}

} // namespace tolv::app
