// TEdicaoNFe: the payment form's surcharge and discount in the NF-e's items, and the items' weights.
#include "invoices/nfe/EdicaoNFe.h"

#include "app/banco/TransacaoPropria.h"
#include "app/parcelas/PartesFormaPagamento.h"
#include "invoices/nfe/LinhaBanco.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <algorithm>

namespace tolv::invoices {

using core::Currency;
using nfe::Inteiro;
using nfe::PesosDosItens;
using nfe::Valor;

// Runs the work in a transaction of its own. The editor is read again only after the commit, so
// its rows reflect what was stored.
void TEdicaoNFe::AplicarFormaPagamento(Currency aAcrescimo, Currency aDesconto)
{
    app::TTransacaoIniciada t(FBanco);
    AplicarFormaPagamentoNaTransacao(*t, aAcrescimo, aDesconto);
    t.Confirmar();
    Reler();
}

// Works in the caller's transaction and leaves the commit and the new reading to the caller. The
// shares are overwritten, not added to, so a second call replaces the first, and callers pass two
// zeros to take an earlier adjustment out.
void TEdicaoNFe::AplicarFormaPagamentoNaTransacao(db::Transaction& t, Currency aAcrescimo, Currency aDesconto)
{
    ConferirAlteravel();
    const QList<db::Row> itens = nfe::LerLinhas(t, QStringLiteral("SELECT ITEM, VLR_UNIT, QUANTIDADE, VLR_DESCONTO, VLR_TOTAL, "
                                                                  "QTDE_REFERENCIADA FROM VENDAS_ITENS "
                                                                  "WHERE CODIGO=:CODIGO ORDER BY ITEM"),
                                                {{QStringLiteral("CODIGO"), Codigo()}});
    // Each item's value (vProd, as the composition writes it) and its own discount.
    const std::vector<Currency> valores = PesosDosItens(itens);
    // Values, shares and rows are matched by position: index n must mean the same item in all of
    // them.
    std::vector<app::TItemForma> porItem;
    for (qsizetype n = 0; n < itens.size(); ++n)
        porItem.push_back({valores[std::size_t(n)], Valor(itens[n], QStringLiteral("VLR_DESCONTO"))});
    const app::TPartesItens partes =
        app::TPartesFormaPagamento::RatearNosItens({aAcrescimo.rounded(2), aDesconto.rounded(2)}, porItem);
    db::Query q(FBanco, t,
                QStringLiteral("UPDATE VENDAS_ITENS SET VLR_OUTROS_FORMA = :OUTROS, VLR_DESCONTO_FORMA = :DESCONTO "
                               "WHERE CODIGO = :CODIGO AND ITEM = :ITEM"));
    // One prepared statement serves all the items; the four parameters are set again on each turn.
    for (qsizetype n = 0; n < itens.size(); ++n) {
        q.setCurrency(QStringLiteral("OUTROS"), partes.Acrescimos[std::size_t(n)]);
        q.setCurrency(QStringLiteral("DESCONTO"), partes.Descontos[std::size_t(n)]);
        q.setInt(QStringLiteral("CODIGO"), Codigo());
        q.setInt(QStringLiteral("ITEM"), Inteiro(itens[n], QStringLiteral("ITEM")));
        q.execute();
    }
    // The shares must be stored before the items are recalculated, and the items before the NF-e's
    // totals, because each step builds on the one before.
    RecalcularItensNaTransacao(t, false);
    CalcularTotaisNaTransacao(t);
}

// Looks at the item rows held in memory, not at the database. One nonzero surcharge or discount
// share in one item is enough.
bool TEdicaoNFe::TemPartesForma() const
{
    return std::any_of(FItens.cbegin(), FItens.cend(), [](const db::Row& item) {
        return !Valor(item, QStringLiteral("VLR_OUTROS_FORMA")).isZero() || !Valor(item, QStringLiteral("VLR_DESCONTO_FORMA")).isZero();
    });
}

} // namespace tolv::invoices
