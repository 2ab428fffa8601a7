#include "pos/modulo/AjusteFormasPagamento.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace tolv::pos {

using core::Currency;

TAjusteFormas TAjusteFormasPagamento::DaForma(Currency aTotal, Currency aAcrescimo, Currency aDesconto)
{
    TAjusteFormas a;
    const Currency total = aTotal.rounded(2);
    if (total <= Currency() || (aAcrescimo.isZero() && aDesconto.isZero())) {
        a.BaseCartoes = total;
        return a;
    }
    // The plan grew the amount by the surcharge, then took the discount from that: the amount is
    // the rows' total over both factors, in cents.
    const Currency cem(100);
    const Currency fator = (cem + aAcrescimo) * (cem - aDesconto); // in hundredths of hundredths
    if (fator <= Currency()) {
        a.BaseCartoes = total;
        return a;
    }
    const Currency base = (total * Currency(10000) / fator).rounded(2);
    a.Acrescimo = (base * aAcrescimo / cem).rounded(2);
    a.Desconto = (base + a.Acrescimo - total).rounded(2);
    if (a.Desconto < Currency()) { // a cent the rounding left: it is surcharge, never a negative discount
        a.Acrescimo -= a.Desconto;
        a.Desconto = Currency();
    }
    a.BaseCartoes = base;
    return a;
}

TAjusteFormas TAjusteFormasPagamento::Calcular(db::Transaction& t, int aIDVenda)
{
    TAjusteFormas soma;
    if (aIDVenda <= 0)
        return soma;
    db::Query q(t.database(), t,
                QStringLiteral("SELECT G.CARTAO, G.TOTAL, COALESCE(F.ACRESCIMO, 0), COALESCE(F.DESCONTO, 0) FROM ("
                               "SELECT 1 AS CARTAO, FORMA_PAGTO, SUM(VALOR) AS TOTAL FROM FIN_CARTAO "
                               "WHERE EMPRESA = (SELECT V.EMPRESA FROM VENDAS V WHERE V.CODIGO = :VENDA_C) "
                               "AND IDVENDA = :VENDA_CARTAO AND ESPECIE IN ('CARTAO DEBITO', 'CARTAO CREDITO') "
                               "AND COALESCE(QUITADO, '') <> 'SIM' GROUP BY FORMA_PAGTO, CARTAO_NSU "
                               "UNION ALL "
                               "SELECT 0, FORMA_PAGTO, SUM(VALOR) FROM FIN_CTARECEBER "
                               "WHERE EMPRESA = (SELECT V.EMPRESA FROM VENDAS V WHERE V.CODIGO = :VENDA_T) "
                               "AND IDVENDA = :VENDA_TITULO AND ESPECIE = 'CREDITOLOJA' GROUP BY FORMA_PAGTO) G "
                               "LEFT JOIN CAD_FORMAPAGTO F ON F.CODIGO = G.FORMA_PAGTO"));
    q.setInt(QStringLiteral("VENDA_C"), aIDVenda);
    q.setInt(QStringLiteral("VENDA_T"), aIDVenda);
    q.setInt(QStringLiteral("VENDA_CARTAO"), aIDVenda);
    q.setInt(QStringLiteral("VENDA_TITULO"), aIDVenda);
    for (q.open(); !q.eof(); q.next()) {
        const TAjusteFormas forma = DaForma(q.field(1).asCurrency(), q.field(2).asCurrency(), q.field(3).asCurrency());
        soma.Acrescimo += forma.Acrescimo;
        soma.Desconto += forma.Desconto;
        (q.field(0).asInt() == 1 ? soma.BaseCartoes : soma.BaseCrediario) += forma.BaseCartoes;
    }
    return soma;
}

QList<Currency> TAjusteFormasPagamento::Ratear(Currency aValor, const QList<Currency>& aPesos)
{
    QList<Currency> partes(aPesos.size());
    Currency total;
    int ultimo = -1;
    for (int i = 0; i < aPesos.size(); ++i)
        if (aPesos.at(i) > Currency()) {
            total += aPesos.at(i);
            ultimo = i;
        }
    const Currency valor = aValor.rounded(2);
    if (ultimo < 0 || valor.isZero())
        return partes;
    Currency distribuido;
    for (int i = 0; i < ultimo; ++i)
        if (aPesos.at(i) > Currency()) {
            partes[i] = (valor * aPesos.at(i) / total).rounded(2);
            distribuido += partes[i];
        }
    partes[ultimo] = valor - distribuido;
    return partes;
}

} // namespace tolv::pos
