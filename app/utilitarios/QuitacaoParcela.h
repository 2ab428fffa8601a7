#pragma once
// How an instalment's receivable is written: the one due on the day of issue is the payment made
// at the counter, so it is settled carrying that payment (paid = its value, balance 0, paid that
// day); every other one is open with its whole value as balance. The point-of-sale store credit
// and the NF-e billing write their receivables so.
//
// The settled one was not received through a settlement, so no shift line or bank movement of
// its own carries it: its destination is 'NAO', the one a reversal moves no money for (it takes
// out only what its settlement put in). An open one keeps the column's default, 'CAIXA'.
#include "app/utilitarios/PlanoParcelas.h"

namespace tolv::app {

struct TQuitacaoParcela
{
    QString Quitado; // 'SIM' or 'NAO'
    core::Currency ValorPago;
    core::Currency Saldo;
    QDate DataPagto; // invalid while open
    QString BancoCaixa; // BANCO_CAIXA: 'NAO' settled here, 'CAIXA' open
};

inline TQuitacaoParcela QuitacaoParcela(const TParcelaPlano& aParcela, const QDate& aEmissao)
{
    if (aParcela.Vencimento == aEmissao)
        return {QStringLiteral("SIM"), aParcela.Valor, core::Currency(), aEmissao, QStringLiteral("NAO")};
    return {QStringLiteral("NAO"), core::Currency(), aParcela.Valor, QDate(), QStringLiteral("CAIXA")};
}

} // namespace tolv::app
