#pragma once
// How an instalment's receivable is written: the one due on the day of issue is the payment made
// at the counter, so it is settled carrying that payment (paid = its value, balance 0, paid that
// day); every other one is open with its whole value as balance. The point-of-sale store credit
// and the NF-e billing write their receivables so.
#include "app/utilitarios/PlanoParcelas.h"

namespace tolv::app {

struct TQuitacaoParcela
{
    QString Quitado; // 'SIM' or 'NAO'
    core::Currency ValorPago;
    core::Currency Saldo;
    QDate DataPagto; // invalid while open
};

inline TQuitacaoParcela QuitacaoParcela(const TParcelaPlano& aParcela, const QDate& aEmissao)
{
    if (aParcela.Vencimento == aEmissao)
        return {QStringLiteral("SIM"), aParcela.Valor, core::Currency(), aEmissao};
    return {QStringLiteral("NAO"), core::Currency(), aParcela.Valor, QDate()};
}

} // namespace tolv::app
