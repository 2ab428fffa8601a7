/*
 * Decides whether an instalment is written settled or open, and reads a sale's receivables back as
 * down payment and credit. EntradaDaVenda recognises a down payment by the QUITADO 'SIM' and
 * BANCO_CAIXA 'NAO' that QuitacaoParcela sets, so these must change together.
 */
#include "app/utilitarios/QuitacaoParcela.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace tolv::app {

using core::Currency;

TQuitacaoParcela QuitacaoParcela(const TParcelaPlano& aParcela, const QDate& aEmissao, bool aRecebeNoCaixa)
{
    // 100.00 due on the issue date gives paid 100.00, balance 0; due a day later, paid 0, balance
    // 100.00.
    if (aRecebeNoCaixa && aParcela.Vencimento == aEmissao)
        return {QStringLiteral("SIM"), aParcela.Valor, Currency(), aEmissao, QStringLiteral("NAO")};
    return {QStringLiteral("NAO"), Currency(), aParcela.Valor, QDate(), QStringLiteral("CAIXA")};
}

Currency EntradaDaVenda(db::Transaction& aTransacao, int aEmpresa, int aIDVenda)
{
    db::Query q(aTransacao.database(), aTransacao,
                QStringLiteral("SELECT COALESCE(SUM(VALOR_PAGO), 0) FROM FIN_CTARECEBER WHERE EMPRESA = :EMPRESA "
                               "AND IDVENDA = :IDVENDA AND ESPECIE IN ('CREDITOLOJA', 'FBOLETO') AND QUITADO = 'SIM' "
                               "AND BANCO_CAIXA = 'NAO'"));
    q.setInt(QStringLiteral("EMPRESA"), aEmpresa);
    q.setInt(QStringLiteral("IDVENDA"), aIDVenda);
    q.open();
    // SUM without GROUP BY yields one row even when nothing matches, so no eof check is needed.
    return q.field(0).asCurrency().rounded(2);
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
    // Receivables of 300.00 with 100.00 settled at the counter leave 200.00 of credit.
    const Currency credito = q.field(0).asCurrency().rounded(2) - EntradaDaVenda(aTransacao, aEmpresa, aIDVenda);
    return credito > Currency() ? credito : Currency();
}

QString AvisoEntrada(Currency aEntrada)
{
    return QStringLiteral("Parcela com vencimento hoje: receba agora R$ %1 em dinheiro.").arg(aEntrada.formatBR(2));
}

} // namespace tolv::app
