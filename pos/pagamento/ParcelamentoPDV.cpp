/*
 * Turns an amount paid by card or store credit into instalment rows of the sale, and sums,
 * describes or deletes such rows. Both generators take the same path: lerForma and lerVenda read
 * the terms, planejar makes the plan or the refusal, gravarParcelas runs the INSERT per
 * instalment, and GravarTotaisVenda then updates the sale in the same transaction. Refusals come
 * back as a result with a message, before any row is written. Card rows live in FIN_CARTAO;
 * store-credit titles and cheques share FIN_CTARECEBER and are told apart by ESPECIE.
 */
#include "pos/pagamento/ParcelamentoPDV.h"

#include "app/banco/TransacaoPropria.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/sessao/SessaoUsuario.h"
#include "app/parcelas/PartesFormaPagamento.h"
#include "app/parcelas/PlanoParcelas.h"
#include "app/parcelas/QuitacaoParcela.h"
#include "app/utilitarios/Utilitarios.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "pos/modulo/ModuloPDV.h"

#include <QDateTime>

#include <functional>

namespace tolv::pos {

namespace {

using core::Currency;

// The company comes from the session at each call and is not kept here. Reads and writes of the
// instalment rows both use it, so rows written under one company are not summed under another.
int empresa() { return app::SessaoEmpresa().DadosEmpresa().EMPRESA; }
db::Database& banco() { return app::dmConexao().DBConexao(); }

// What lerForma found. Forma holds the form's terms only when Encontrada is true; otherwise it
// keeps its defaults, so callers test the flag before they plan.
struct TFormaLida
{
    bool Encontrada = false;
    app::TFormaParcelamento Forma;
};

// The form with its day rows, when its kind is one of aTipos. A form without days is found, with
// no days: the plan then says its "PRAZOS" are missing, not that no form was chosen.
TFormaLida lerForma(db::Transaction& t, int aForma, const QString& aTipo1, const QString& aTipo2)
{
    TFormaLida lida;
    // The join gives one row per day of the form, in ascending order of days: a form of 30, 60 and
    // 90 days comes as three rows that repeat the same terms. A form of another TIPO_PAGAMENTO
    // gives no row, just like a code that does not exist.
    db::Query q(t.database(), t,
                QStringLiteral("SELECT A.CODIGO, A.ACRESCIMO, A.DESCONTO, A.PARCELAMINIMA, A.VENCIMENTO_DIA, A.ARREDONDAR, B.DIAS "
                               "FROM CAD_FORMAPAGTO A LEFT JOIN CAD_FORMAPAGTODIAS B ON B.CODIGO = A.CODIGO "
                               "WHERE A.CODIGO = :CODIGO AND A.TIPO_PAGAMENTO IN (:TIPO1, :TIPO2) "
                               "ORDER BY A.CODIGO, B.DIAS"));
    q.setInt(QStringLiteral("CODIGO"), aForma);
    q.setString(QStringLiteral("TIPO1"), aTipo1);
    q.setString(QStringLiteral("TIPO2"), aTipo2);
    for (q.open(); !q.eof(); q.next()) {
        // The terms are the same in each joined row, so the first one is enough; the later rows
        // only add their day.
        if (!lida.Encontrada) {
            lida.Encontrada = true;
            lida.Forma.Acrescimo = q.field(QStringLiteral("ACRESCIMO")).asCurrency();
            lida.Forma.Desconto = q.field(QStringLiteral("DESCONTO")).asCurrency();
            lida.Forma.ParcelaMinima = q.field(QStringLiteral("PARCELAMINIMA")).asCurrency();
            lida.Forma.VencimentoDia = q.field(QStringLiteral("VENCIMENTO_DIA")).asInt();
            lida.Forma.Centavos = app::CentavosDaForma(q.field(QStringLiteral("ARREDONDAR")).asString());
        }
        // DIAS is null in the single row the LEFT JOIN gives a form without days. Skipping it
        // keeps Dias empty, instead of adding an instalment day that nobody registered.
        if (!q.field(QStringLiteral("DIAS")).isNull())
            lida.Forma.Dias << q.field(QStringLiteral("DIAS")).asInt();
    }
    return lida;
}

// The fields of the sale that its instalments copy, read in the caller's transaction. A sale that
// is not found comes back with only IDVenda set, without an error, so the callers have to check
// the fields they depend on.
TVendaParcelas lerVenda(db::Transaction& t, int aIDVenda)
{
    TVendaParcelas venda;
    venda.IDVenda = aIDVenda;
    db::Query q(t.database(), t,
                QStringLiteral("SELECT EMISSAO, ID_VENDEDOR, ID_CLIENTE, ID_FORMAPAGTO, NUMERO_NOTAFISCAL FROM VENDAS "
                               "WHERE CODIGO = :CODIGO"));
    q.setInt(QStringLiteral("CODIGO"), aIDVenda);
    q.open();
    if (!q.eof()) {
        venda.Emissao = q.field(QStringLiteral("EMISSAO")).asDate();
        venda.Vendedor = q.field(QStringLiteral("ID_VENDEDOR")).asInt();
        venda.Cliente = q.field(QStringLiteral("ID_CLIENTE")).asInt();
        venda.FormaPagto = q.field(QStringLiteral("ID_FORMAPAGTO")).asInt();
        venda.NotaFiscal = q.field(QStringLiteral("NUMERO_NOTAFISCAL")).asString();
    }
    return venda;
}

TGeracaoParcelas recusa(TResultadoParcelas aResultado, const QString& aMensagem)
{
    return TGeracaoParcelas{aResultado, aMensagem, {}};
}

// The plan of the form, or its refusal.
bool planejar(const app::TFormaParcelamento& aForma, Currency aValor, const QDate& aEmissao,
              app::TPlanoParcelas& aPlano, TGeracaoParcelas& aRecusa)
{
    // aPlano is replaced whatever the outcome, while aRecusa is written only on a refusal. Callers
    // may use the plan's instalments only when this returns true.
    aPlano = app::GerarPlanoParcelas(aValor, aForma, aEmissao);
    switch (aPlano.Situacao) {
    case app::TSituacaoPlano::spGerado:
        return true;
    case app::TSituacaoPlano::spSemParcelas:
        aRecusa = recusa(TResultadoParcelas::rpSemParcelas, app::MensagemSemParcelas());
        return false;
    case app::TSituacaoPlano::spAbaixoMinima:
        // The refused plan still carries the instalment value that fell short, and the message
        // shows it beside the form's minimum.
        aRecusa = recusa(TResultadoParcelas::rpAbaixoMinima,
                         app::MensagemParcelaMinima(aForma.ParcelaMinima, aPlano.Parcela));
        return false;
    }
    return false;
}

// Each instalment's share of the form's surcharge and discount: the plan's figures (what its rows
// charge beyond or below aValor) shared by the instalments' values.
app::TPartesItens partesDoPlano(const app::TFormaParcelamento& aForma, Currency aValor, const app::TPlanoParcelas& aPlano)
{
    // The values are collected in plan order, because gravarParcelas later picks each row's share
    // by the instalment's index. For 100.00 planned as two instalments of 55.00, cobrado is
    // 110.00, and Figuras compares it with the 100.00 of aValor.
    std::vector<Currency> valores;
    Currency cobrado;
    for (const app::TParcelaPlano& p : aPlano.Parcelas) {
        valores.push_back(p.Valor);
        cobrado += p.Valor;
    }
    using app::TPartesFormaPagamento;
    const app::TFigurasForma figuras = TPartesFormaPagamento::Figuras(aValor, cobrado, aForma.Acrescimo, aForma.Desconto);
    // Surcharge and discount are shared separately over the same values, so an instalment has one
    // part in each of the two lists.
    return {TPartesFormaPagamento::Ratear(figuras.Acrescimo, valores), TPartesFormaPagamento::Ratear(figuras.Desconto, valores)};
}

// The plan's instalments written through q (an INSERT of the sale's card rows or titles), each with
// what every such row carries (company, sale, operator, value, number, due date, its share of the
// form's surcharge and discount, seller, customer, the sale's date and the times) and what
// aProprios sets for its kind; what they add up to.
Currency gravarParcelas(db::Query& q, int aIDVenda, const TVendaParcelas& aVenda, const app::TFormaParcelamento& aForma,
                        Currency aValor, const app::TPlanoParcelas& aPlano,
                        const std::function<void(const app::TParcelaPlano&)>& aProprios)
{
    // Taken once, before the loop, so that all the rows of one generation carry the same creation
    // and update time.
    const QDateTime agora = QDateTime::currentDateTime();
    // The text is the same for every instalment. It is read through the transaction of q, so it
    // sees the sale as this transaction does.
    const QString historico = TParcelamentoPDV::Historico(q.transaction(), aIDVenda);
    const app::TPartesItens partes = partesDoPlano(aForma, aValor, aPlano);
    Currency total;
    // Goes by index because partes runs parallel to the plan: position i in both lists belongs to
    // instalment i.
    for (qsizetype i = 0; i < aPlano.Parcelas.size(); ++i) {
        const app::TParcelaPlano& p = aPlano.Parcelas.at(i);
        q.setCurrency(QStringLiteral("ACRESCIMO_FORMA"), partes.Acrescimos[std::size_t(i)]);
        q.setCurrency(QStringLiteral("DESCONTO_FORMA"), partes.Descontos[std::size_t(i)]);
        q.setInt(QStringLiteral("EMPRESA"), empresa());
        q.setInt(QStringLiteral("IDVENDA"), aIDVenda);
        q.setInt(QStringLiteral("IDOPERADOR"), app::SessaoUsuario().UsuarioID());
        q.setCurrency(QStringLiteral("VALOR"), p.Valor);
        q.setInt(QStringLiteral("PARCELA"), p.Numero);
        q.setDate(QStringLiteral("VENCIMENTO"), p.Vencimento);
        q.setDateTime(QStringLiteral("AGORA"), agora);
        q.setString(QStringLiteral("DOCUMENTO"), app::DocumentoParcela(aIDVenda, p.Numero));
        q.setInt(QStringLiteral("VENDEDOR"), aVenda.Vendedor);
        q.setInt(QStringLiteral("CLIENTE"), aVenda.Cliente);
        q.setDate(QStringLiteral("DATA"), aVenda.Emissao);
        q.setString(QStringLiteral("HISTORICO"), historico);
        // The caller's part comes after the common parameters and before execute(). It binds to
        // this same q, so the INSERT must name all the parameters set above, and aProprios must
        // fill whatever others it has.
        aProprios(p);
        q.execute();
        total += p.Valor;
    }
    return total;
}

// Runs a one-figure query. aSql has to take :EMPRESA and :IDVENDA and give the amount in its first
// column; no row at all counts as zero.
Currency somar(db::Transaction& t, const QString& aSql, int aIDVenda)
{
    db::Query q(t.database(), t, aSql);
    q.setInt(QStringLiteral("EMPRESA"), empresa());
    q.setInt(QStringLiteral("IDVENDA"), aIDVenda);
    q.open();
    return q.eof() ? Currency() : q.field(0).asCurrency();
}

// The sum of a column of the sale's store-credit titles (those aFiltro keeps), in a read of its own.
Currency somarCrediario(int aIDVenda)
{
    // There is no test of QUITADO, so settled titles are in the sum as well as open ones. COALESCE
    // gives 0 for a sale without titles, where SUM alone would give null.
    return app::EmLeituraPropria(banco(), [&](db::Transaction& t) {
        return somar(t,
                     QStringLiteral("SELECT COALESCE(SUM(VALOR), 0) FROM FIN_CTARECEBER WHERE EMPRESA = :EMPRESA "
                                    "AND IDVENDA = :IDVENDA AND ESPECIE = 'CREDITOLOJA'"),
                     aIDVenda);
    });
}

const QString SemSaldo = QStringLiteral("Não há saldo disponivel para gerar faturas.");
const QString SemForma = QStringLiteral("É necessário informar a forma de pagamento");

} // namespace

// Two cheques read "Cheques: 2 | Valor Total: R$ " followed by their sum with two decimals.
QString TTotaisCheque::Texto() const
{
    return QStringLiteral("Cheques: ") + QString::number(Quantidade) + QStringLiteral(" | Valor Total: R$ ") +
           Valor.formatBR(2);
}

QString TParcelamentoPDV::Historico(db::Transaction& aTransacao, int aIDVenda)
{
    // A sale the checkout made without a fiscal document ('PDV') is the checkout's, not an NFC-e's.
    db::Query q(aTransacao.database(), aTransacao, QStringLiteral("SELECT TIPO_NF FROM VENDAS WHERE CODIGO = :CODIGO"));
    q.setInt(QStringLiteral("CODIGO"), aIDVenda);
    q.open();
    // Only the exact value 'PDV', once trimmed, marks a sale without a fiscal document. Any other
    // value, and also a sale that is not found, reads as "NFC-e". Sale 123 of type 'PDV' gives
    // "ORIGEM: PDV | CÓDIGO DA VENDA: 123".
    const bool naoFiscal = !q.eof() && q.field(0).asString().trimmed() == QLatin1String("PDV");
    return QStringLiteral("ORIGEM: %1 | CÓDIGO DA VENDA: %2")
        .arg(naoFiscal ? QStringLiteral("PDV") : QStringLiteral("NFC-e"))
        .arg(aIDVenda);
}

// For callers that have no transaction at hand. Code already inside one, such as gravarParcelas,
// uses the other overload and stays in its own transaction.
QString TParcelamentoPDV::Historico(int aIDVenda)
{
    return app::EmLeituraPropria(banco(), [&](db::Transaction& t) { return Historico(t, aIDVenda); });
}

TVendaParcelas TParcelamentoPDV::LerVenda(int aIDVenda)
{
    return app::EmLeituraPropria(banco(), [&](db::Transaction& t) { return lerVenda(t, aIDVenda); });
}

// Adds the card rows for aValor without looking for earlier ones, so a sale paid with two cards
// takes two calls and a repeated call doubles the rows. A form code of zero or less is refused
// before the database is touched. After that an amount not above zero is reported ahead of an
// unknown form, the reverse of the order in GerarParcelasCrediario.
TGeracaoParcelas TParcelamentoPDV::GerarParcelasCartao(int aIDVenda, int aForma, Currency aValor,
                                                       const QString& aTipo, const QString& aNSU, int aBandeiraFiscal)
{
    if (aForma <= 0)
        return recusa(TResultadoParcelas::rpSemForma, SemForma);
    return app::EmTransacaoPropria(banco(), [&](db::Transaction& t) {
        const TFormaLida lida =
            lerForma(t, aForma, QStringLiteral("FPCARTAODEBITO"), QStringLiteral("FPCARTAOCREDITO"));
        if (aValor <= 0)
            return recusa(TResultadoParcelas::rpSemSaldo, SemSaldo);
        if (!lida.Encontrada)
            return recusa(TResultadoParcelas::rpSemForma, SemForma);
        const TVendaParcelas venda = lerVenda(t, aIDVenda);
        app::TPlanoParcelas plano;
        TGeracaoParcelas resultado;
        if (!planejar(lida.Forma, aValor, venda.Emissao, plano, resultado))
            return resultado;
        // Only the exact text "DEBITO" counts as debit; any other aTipo is booked under the credit
        // species. TIPO_CARTAO still stores aTipo as it was given.
        const QString especie = aTipo == QLatin1String("DEBITO") ? EspecieDebito : EspecieCredito;
        // Rows start with QUITADO 'NAO', which is what lets SomasCartao count them. :AGORA is used
        // twice, so creation and update times are equal.
        db::Query q(t.database(), t,
                    QStringLiteral("INSERT INTO FIN_CARTAO (EMPRESA, IDVENDA, IDOPERADOR, VALOR, FORMA_PAGTO, PARCELA, "
                                   "VENCIMENTO, TIPO, TIPO_CARTAO, DATA_CRIACAO, DATA_ATUALIZACAO, QUITADO, ESPECIE, "
                                   "CARTAO_NSU, CARTAO_BANDEIRA, DOCUMENTO, VENDEDOR, CLIENTE, NOTAFISCAL, DATA, "
                                   "HISTORICO, VLR_ACRESCIMO_FORMA, VLR_DESCONTO_FORMA) VALUES (:EMPRESA, :IDVENDA, :IDOPERADOR, :VALOR, "
                                   ":FORMA_PAGTO, :PARCELA, :VENCIMENTO, 'RECEBER', :TIPO_CARTAO, :AGORA, :AGORA, 'NAO', "
                                   ":ESPECIE, :CARTAO_NSU, :CARTAO_BANDEIRA, :DOCUMENTO, :VENDEDOR, :CLIENTE, :NOTAFISCAL, "
                                   ":DATA, :HISTORICO, :ACRESCIMO_FORMA, :DESCONTO_FORMA)"));
        // The callback ignores the instalment, because form, species, NSU, brand and invoice
        // number are the same on every row of one card payment.
        resultado.Total += gravarParcelas(q, aIDVenda, venda, lida.Forma, aValor, plano, [&](const app::TParcelaPlano&) {
            q.setInt(QStringLiteral("FORMA_PAGTO"), aForma);
            q.setString(QStringLiteral("TIPO_CARTAO"), aTipo);
            q.setString(QStringLiteral("ESPECIE"), especie);
            q.setString(QStringLiteral("CARTAO_NSU"), aNSU);
            q.setInt(QStringLiteral("CARTAO_BANDEIRA"), aBandeiraFiscal);
            q.setString(QStringLiteral("NOTAFISCAL"), venda.NotaFiscal);
        });
        // The form's surcharge or discount is the sale's, with the rows that carry it.
        TModuloPDV::GravarTotaisVenda(t, aIDVenda);
        resultado.Resultado = TResultadoParcelas::rpGeradas;
        return resultado;
    });
}

// Card amounts not yet settled, by species. A null QUITADO counts as unsettled through the
// COALESCE. The grouping gives at most one row for each of the two species, and a species without
// rows keeps its default amount.
TSomasCartao TParcelamentoPDV::SomasCartao(int aIDVenda)
{
    return app::EmLeituraPropria(banco(), [&](db::Transaction& t) {
        TSomasCartao somas;
        db::Query q(t.database(), t,
                    QStringLiteral("SELECT ESPECIE, SUM(VALOR) FROM FIN_CARTAO WHERE EMPRESA = :EMPRESA "
                                   "AND IDVENDA = :IDVENDA AND ESPECIE IN (:DEBITO, :CREDITO) "
                                   "AND COALESCE(QUITADO, '') <> 'SIM' GROUP BY ESPECIE"));
        q.setInt(QStringLiteral("EMPRESA"), empresa());
        q.setInt(QStringLiteral("IDVENDA"), aIDVenda);
        q.setString(QStringLiteral("DEBITO"), EspecieDebito);
        q.setString(QStringLiteral("CREDITO"), EspecieCredito);
        for (q.open(); !q.eof(); q.next()) {
            // Trimmed because the choice below has only two ways: a debit species padded with
            // blanks would not match EspecieDebito and would land in the credit sum.
            const QString especie = q.field(0).asString().trimmed();
            (especie == EspecieDebito ? somas.Debito : somas.Credito) = q.field(1).asCurrency();
        }
        return somas;
    });
}

void TParcelamentoPDV::ExcluirCartoes(int aIDVenda)
{
    app::EmTransacaoPropria(banco(), [&](db::Transaction& t) {
        // The rows go first and the totals after them, in one transaction, so the sale's totals
        // are worked out without the deleted rows.
        app::TUtilitarios::SQLExcluirCtaCartao(t, aIDVenda);
        TModuloPDV::GravarTotaisVenda(t, aIDVenda); // their forms' surcharge or discount leaves with them
    });
}

// Writes the sale's store-credit titles once. The form is not an argument: it is the one stored on
// the sale row, which must therefore be saved before this call. The checks run in a fixed order
// that decides which message the cashier sees: form, amount, existing titles, customer, plan.
TGeracaoParcelas TParcelamentoPDV::GerarParcelasCrediario(int aIDVenda, Currency aValor)
{
    return app::EmTransacaoPropria(banco(), [&](db::Transaction& t) {
        const TVendaParcelas venda = lerVenda(t, aIDVenda);
        const TFormaLida lida =
            lerForma(t, venda.FormaPagto, QStringLiteral("FPCREDITOLOJA"), QStringLiteral("FBOLETO"));
        if (!lida.Encontrada)
            return recusa(TResultadoParcelas::rpSemForma, SemForma);
        if (aValor <= 0)
            return recusa(TResultadoParcelas::rpSemSaldo, SemSaldo);
        // Counts the titles in the transaction that would insert them. Settled ones count too, so
        // a sale with even one title is refused, and the old titles have to be deleted before new
        // ones can be generated.
        db::Query existe(t.database(), t,
                         QStringLiteral("SELECT COUNT(*) FROM FIN_CTARECEBER WHERE EMPRESA = :EMPRESA "
                                        "AND IDVENDA = :IDVENDA AND ESPECIE = :ESPECIE"));
        existe.setInt(QStringLiteral("EMPRESA"), empresa());
        existe.setInt(QStringLiteral("IDVENDA"), aIDVenda);
        existe.setString(QStringLiteral("ESPECIE"), EspecieCrediario);
        existe.open();
        // COUNT without a GROUP BY returns one row even when nothing matches, so the field is read
        // without testing eof().
        if (existe.field(0).asInt() > 0)
            return recusa(TResultadoParcelas::rpFaturaExiste, QStringLiteral("Fatura já existe"));
        // A title is a debt and needs a debtor. The card path has no such check and writes the
        // sale's customer as it stands.
        if (venda.Cliente <= 0)
            return recusa(TResultadoParcelas::rpSemCliente, QStringLiteral("É necessário informar um cliente"));
        app::TPlanoParcelas plano;
        TGeracaoParcelas resultado;
        if (!planejar(lida.Forma, aValor, venda.Emissao, plano, resultado))
            return resultado;
        db::Query q(t.database(), t,
                    QStringLiteral("INSERT INTO FIN_CTARECEBER (EMPRESA, IDVENDA, IDOPERADOR, NOTAFISCAL, VALOR, "
                                   "PARCELA, VENCIMENTO, DATA_CRIACAO, DATA_ATUALIZACAO, QUITADO, VALOR_PAGO, VALOR_SALDO, "
                                   "DATA_PAGTO, BANCO_CAIXA, TIPO, ESPECIE, DOCUMENTO, FORMA_PAGTO, VENDEDOR, CLIENTE, DATA, "
                                   "HISTORICO, VLR_ACRESCIMO_FORMA, VLR_DESCONTO_FORMA) "
                                   "VALUES (:EMPRESA, :IDVENDA, :IDOPERADOR, :NOTAFISCAL, :VALOR, :PARCELA, :VENCIMENTO, "
                                   ":AGORA, :AGORA, :QUITADO, :VALOR_PAGO, :VALOR_SALDO, :DATA_PAGTO, :BANCO_CAIXA, 'RECEBER', "
                                   ":ESPECIE, "
                                   ":DOCUMENTO, :FORMA_PAGTO, :VENDEDOR, :CLIENTE, :DATA, :HISTORICO, :ACRESCIMO_FORMA, "
                                   ":DESCONTO_FORMA)"));
        // NOTAFISCAL and DATA_PAGTO are either set or nulled for every instalment, since the same
        // q serves all the rows and none should depend on what the row before it left. An empty or
        // non-numeric invoice number converts to 0 and is therefore stored as null.
        resultado.Total += gravarParcelas(q, aIDVenda, venda, lida.Forma, aValor, plano, [&](const app::TParcelaPlano& p) {
            // The sale's NFC-e number, as its card rows carry it; none before it has one.
            if (venda.NotaFiscal.toInt() > 0)
                q.setString(QStringLiteral("NOTAFISCAL"), venda.NotaFiscal);
            else
                q.setNull(QStringLiteral("NOTAFISCAL"));
            // Every instalment is written owed, the one due on the sale's date too: it is the down
            // payment the cashier takes with the sale's cash, and it is settled only where that cash
            // is booked in the shift (TRegistraPgtPDV::RegistrarCaixa), so a sale left open, refused
            // or abandoned leaves it owed.
            const app::TQuitacaoParcela quitacao = app::QuitacaoParcela(p, venda.Emissao, false);
            q.setString(QStringLiteral("QUITADO"), quitacao.Quitado);
            q.setCurrency(QStringLiteral("VALOR_PAGO"), quitacao.ValorPago);
            q.setCurrency(QStringLiteral("VALOR_SALDO"), quitacao.Saldo);
            if (quitacao.DataPagto.isValid())
                q.setDate(QStringLiteral("DATA_PAGTO"), quitacao.DataPagto);
            else
                q.setNull(QStringLiteral("DATA_PAGTO"));
            q.setString(QStringLiteral("BANCO_CAIXA"), quitacao.BancoCaixa);
            q.setString(QStringLiteral("ESPECIE"), EspecieCrediario);
            q.setInt(QStringLiteral("FORMA_PAGTO"), venda.FormaPagto);
        });
        // The form's surcharge or discount is the sale's, with the rows that carry it.
        TModuloPDV::GravarTotaisVenda(t, aIDVenda);
        resultado.Resultado = TResultadoParcelas::rpGeradas;
        return resultado;
    });
}

// The face value of all the store-credit titles, paid or not; it is not the balance still owed.
// Cheques are left out, although they sit in the same table.
Currency TParcelamentoPDV::TotalCrediario(int aIDVenda)
{
    return somarCrediario(aIDVenda);
}

Currency TParcelamentoPDV::EntradaCrediario(int aIDVenda)
{
    return app::EmLeituraPropria(banco(), [&](db::Transaction& t) {
        // The sale's date picks the open instalments that count as down payment.
        const QDate emissao = lerVenda(t, aIDVenda).Emissao;
        // The down payment is the sum of two figures read in the same transaction, rounded to
        // cents only after the addition. A sale that has no valid date, or is not found, falls
        // back to today.
        return (app::EntradaDaVenda(t, empresa(), aIDVenda)
                + app::EntradaEmAberto(t, empresa(), aIDVenda, emissao.isValid() ? emissao : QDate::currentDate()))
            .rounded(2);
    });
}

void TParcelamentoPDV::ExcluirTitulos(int aIDVenda)
{
    app::EmTransacaoPropria(banco(), [&](db::Transaction& t) {
        // Same order as in ExcluirCartoes: the totals must be rewritten after the deletion and
        // within its transaction, or the sale would keep a surcharge whose titles are gone.
        app::TUtilitarios::SQLExcluirCtaReceber(t, aIDVenda);
        TModuloPDV::GravarTotaisVenda(t, aIDVenda); // their forms' surcharge or discount leaves with them
    });
}

TTotaisCheque TParcelamentoPDV::TotaisCheques(int aIDVenda)
{
    return app::EmLeituraPropria(banco(), [&](db::Transaction& t) {
        TTotaisCheque totais;
        // The rows the payment screen and the document count (TUtilitarios::SQLGetValorParcelas),
        // whoever the customer of each cheque is.
        db::Query q(t.database(), t,
                    QStringLiteral("SELECT COUNT(*), COALESCE(SUM(VALOR), 0) FROM FIN_CTARECEBER WHERE EMPRESA = "
                                   ":EMPRESA AND IDVENDA = :IDVENDA AND ESPECIE = 'CHEQUE'"));
        q.setInt(QStringLiteral("EMPRESA"), empresa());
        q.setInt(QStringLiteral("IDVENDA"), aIDVenda);
        q.open();
        // The aggregates always return one row, so no eof() test is needed; a sale without cheques
        // gives a count of 0 and a sum of 0. Settled cheques are counted as well.
        totais.Quantidade = q.field(0).asInt();
        totais.Valor = q.field(1).asCurrency();
        return totais;
    });
}

// The form's name whatever its kind, unlike lerForma, which filters by TIPO_PAGAMENTO. An unknown
// code gives an empty text, not an error, so callers can show the result directly.
QString TParcelamentoPDV::NomeFormaPagamento(int aForma)
{
    return app::EmLeituraPropria(banco(), [&](db::Transaction& t) {
        db::Query q(t.database(), t, QStringLiteral("SELECT NOME FROM CAD_FORMAPAGTO WHERE CODIGO = :CODIGO"));
        q.setInt(QStringLiteral("CODIGO"), aForma);
        q.open();
        return q.eof() ? QString() : q.field(0).asString().trimmed();
    });
}

} // namespace tolv::pos
