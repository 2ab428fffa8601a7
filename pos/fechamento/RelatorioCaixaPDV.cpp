/*
 * Turns a shift's figures into the fixed-width text of the cash summary. GerarRelatorioCaixa makes
 * the filter from the session, has Ler fill one TDadosRelatorioCaixa in a read transaction, and
 * hands that to Montar, which works from its arguments alone. The filters differ by block: sales
 * go by user and shift, the ICMS block by date as well, and the cash lines by shift whoever wrote
 * them. Withdrawals and refunds travel as debit amounts, and Montar gives them their minus sign in
 * the totals.
 */
#include "pos/fechamento/RelatorioCaixaPDV.h"

#include "app/banco/FigurasDocumentos.h"
#include "app/banco/TransacaoPropria.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/sessao/SessaoUsuario.h"
#include "app/utilitarios/Utilitarios.h"
#include "finance/caixa/FechamentoCaixa.h"
#include "finance/caixa/ResumoFinanceiroCaixa.h"
#include "finance/caixa/SaldoCaixa.h"
#include "finance/caixa/VendasCaixa.h"
#include "platform/core/Formats.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace tolv::pos {

using app::TUtilitarios;
using core::Currency;

namespace {

QString L(const QString& ATexto, int ATamanho)
{
    return TUtilitarios::AlinhaEsquerda(ATexto, ATamanho);
}

QString R(const QString& ATexto, int ATamanho)
{
    return TUtilitarios::AlinhaDireita(ATexto, ATamanho);
}

QString Valor(Currency AValor)
{
    // Rounds to cents before formatting, so the text shows the rounded amount.
    return AValor.rounded(2).formatBR(2);
}

QString Quantidade(int AQuantidade)
{
    // A count of 7 is printed as 0007.
    return TUtilitarios::ZeroEsquerda(QString::number(AQuantidade), 4);
}

QString Espacos(int n)
{
    return QString(n, QLatin1Char(' '));
}

// " AND <coluna> = :<parametro>" when the value is above 0, with the parameter bound.
struct Filtros
{
    // The condition text and its values grow together in Somar; a query that appends sql must also
    // call Ligar, or its parameters stay unbound.
    QString sql;
    QList<std::pair<QString, int>> valores;
    // The column and parameter names go straight into the SQL text, so callers pass fixed names;
    // the value itself is bound later.
    void Somar(const QString& AColuna, const QString& AParametro, int AValor)
    {
        // Zero or less means no restriction. With user 7 and shift 0 the text is " AND
        // V.ID_USUARIO = :USUARIO" and a single value, 7, is kept for binding.
        if (AValor <= 0)
            return;
        sql += QStringLiteral(" AND %1 = :%2").arg(AColuna, AParametro);
        valores.append({AParametro, AValor});
    }
    void Ligar(db::Query& q) const
    {
        for (const auto& [nome, valor] : valores)
            q.setInt(nome, valor);
    }
};

} // namespace

TDadosRelatorioCaixa TRelatorioCaixaPDV::Ler(db::Transaction& t, const TFiltroRelatorioCaixa& F)
{
    TDadosRelatorioCaixa d;
    db::Database& banco = t.database();

    // These conditions refer to the alias V, so they fit a query that names its sales source V, as
    // the ICMS one does. The cash queries further down filter by shift on their own.
    Filtros vendas;
    vendas.Somar(QStringLiteral("V.ID_USUARIO"), QStringLiteral("USUARIO"), F.UsuarioID);
    vendas.Somar(QStringLiteral("V.ID_CAIXA"), QStringLiteral("CAIXA"), F.CaixaID);

    // Sold and cancelled sales of every kind, as the closing counts them.
    const finance::TVendasCaixa vendidas = finance::TVendasCaixa::Ler(t, F.CaixaID, F.UsuarioID);
    d.QtdVendas = vendidas.Quantidade;
    d.Vendido = vendidas.Vendido;
    d.Desconto = vendidas.Desconto;
    d.Cancelado = vendidas.Cancelado;

    {
        // The taxes of the documents the sales above count, by the same rule (a return's less, a
        // denied or cancelled document's none), without the items cancelled on their sale; the base
        // is the items' ICMS base, the documents' vBC (with a payment form's share, less a reduction).
        db::Query q(banco, t,
                    QStringLiteral("SELECT I.ICMS, COALESCE(SUM(I.VLR_ICMS * V.SINAL), 0), COALESCE(SUM(I.BASE_ICMS * V.SINAL), 0) "
                                   "FROM VENDAS_ITENS I JOIN %1 V ON V.CODIGO = I.CODIGO WHERE V.EMISSAO = :DATA "
                                   "AND COALESCE(I.STATUS, '') <> 'C'")
                        .arg(app::FigurasDocumentos::Vendas)
                        + vendas.sql + QStringLiteral(" GROUP BY I.ICMS ORDER BY I.ICMS"));
        // The date narrows this block but not the sales totals above. For a shift that runs over
        // two days, those totals take in both days while the ICMS rows cover the report date.
        q.setDate(QStringLiteral("DATA"), F.Data);
        vendas.Ligar(q);
        // One row per rate, in the field order of TIcmsRelatorioCaixa: rate, tax, base. With no
        // rows the list stays empty and Montar still prints its total line.
        for (q.open(); !q.eof(); q.next())
            d.Icms.append({q.field(0).asCurrency(), q.field(1).asCurrency(), q.field(2).asCurrency()});
    }

    // The shift's lines, whoever wrote them (a supply from the safe carries its operator).
    const auto contar = [&](const QString& ASoma, const QString& ATipos) {
        // ASoma and ATipos are pasted into the statement as SQL, so they must be fixed text like
        // that of the two calls below; the shift is bound.
        db::Query q(banco, t,
                    QStringLiteral("SELECT COUNT(CODIGO), COALESCE(SUM(%1), 0) FROM CAIXA_MOVIMENTO WHERE ID_CAIXA = "
                                   ":CAIXA_LINHAS AND TIPO_MOVIMENTO IN (%2) AND %3")
                        .arg(ASoma, ATipos, finance::TSaldoCaixa::CondicaoLinhaConta()));
        q.setInt(QStringLiteral("CAIXA_LINHAS"), F.CaixaID);
        // An aggregate without GROUP BY returns one row even when no line matches, so the fields
        // are read without an eof test; COALESCE turns the empty sum into 0.
        q.open();
        return std::pair<int, Currency>{q.field(0).asInt(), q.field(1).asCurrency()};
    };
    // Credit less debit, so a debit line lowers the amount yet still counts as a line: credits of
    // 200 and 100 with a debit of 50 give 3 lines and 250.
    std::tie(d.QtdReforco, d.VlrReforco) =
        contar(QStringLiteral("VLR_CREDITO - VLR_DEBITO"), QStringLiteral("'SUPRIMENTO', 'ABERTURA'"));
    // Takes the debit side as a positive amount, which Montar subtracts in its total.
    std::tie(d.QtdSangria, d.VlrSangria) = contar(QStringLiteral("VLR_DEBITO"), QStringLiteral("'SANGRIA'"));
    using namespace finance::TipoMovimento;
    std::tie(d.QtdTitulos, d.VlrTitulos) = finance::TResumoFinanceiroCaixa::Titulos(t, F.CaixaID);
    {
        // The cash this shift handed back of sales whose own shift was closed; their card, PIX and
        // cheque reversals are in those species below.
        db::Query q(banco, t,
                    QStringLiteral("SELECT COUNT(CODIGO), COALESCE(SUM(VLR_DEBITO - VLR_CREDITO), 0) FROM CAIXA_MOVIMENTO "
                                   "WHERE ID_CAIXA = :CAIXA_LINHAS AND ESPECIE = :DINHEIRO AND TIPO_MOVIMENTO = :DEVOLUCAO "
                                   "AND %1")
                        .arg(finance::TSaldoCaixa::CondicaoLinhaConta()));
        // The sum is debit less credit, the reverse of the supplies above: 80 handed back is
        // stored as 80 and printed as -80.
        q.setInt(QStringLiteral("CAIXA_LINHAS"), F.CaixaID);
        q.setString(QStringLiteral("DINHEIRO"), finance::Especie::Dinheiro);
        q.setString(QStringLiteral("DEVOLUCAO"), EstornoVenda);
        q.open();
        d.QtdDevolucoes = q.field(0).asInt();
        d.VlrDevolucoes = q.field(1).asCurrency();
    }

    // Without a shift there are no drawer lines to read, and the six registers keep their initial
    // value.
    if (F.CaixaID > 0) {
        using finance::TSaldoCaixa;
        // The company in the filter serves this reading; the sales and cash queries above do not
        // use it.
        const finance::TLinhasCaixa caixa = finance::TFechamentoCaixa::LerLinhas(t, F.CaixaID, F.Empresa);
        // The opening balance goes in beside the lines because the cash total starts from it.
        const finance::TTotaisEspecie especies = TSaldoCaixa::TotaisPorEspecie(caixa.SaldoInicial, caixa.Linhas);
        d.Dinheiro = especies.Dinheiro;
        d.CartaoCredito = especies.Credito;
        d.CartaoDebito = especies.Debito;
        d.Prazo = especies.Prazo;
        d.Cheque = especies.Cheques;
        d.PIX = especies.Pix;
    }
    return d;
}

// The kind changes the heading alone; the blocks below are the same for the three kinds. An
// unknown kind gets no heading, and the report starts at the date line.
QStringList TRelatorioCaixaPDV::Montar(const QString& ATipo, const TDadosRelatorioCaixa& D, const QDateTime& AAgora,
                                       int AUsuarioID, const QString& AUsuarioNome)
{
    using finance::TResumoFinanceiroCaixa;
    QStringList s;
    if (ATipo == QLatin1String("OPERADOR"))
        s << QStringLiteral("SAIDA DE OPERADOR")
          << QStringLiteral("Operador: ") + QString::number(AUsuarioID) + QLatin1Char(' ') + AUsuarioNome;
    else if (ATipo == QLatin1String("CAIXA"))
        s << QStringLiteral("FECHAMENTO DO CAIXA");
    else if (ATipo == QLatin1String("RESUMO"))
        s << QStringLiteral("RESUMO FINANCEIRO");
    s << QStringLiteral("MOVIMENTO DO DIA: ") + core::formatDateTime(AAgora) << QString();

    // Appends straight to s, so the order of the calls is the printed order. The widths 50 + 1 +
    // 10 put the right edge of the amount at column 61, where the amounts of the other blocks end
    // too (30 + 10 + 9 + 12 and 25 + 11 + 15 + 10); change them together.
    const auto valorLinha = [&](const QString& ARotulo, Currency AValor) {
        s << L(ARotulo, 50) + QLatin1Char(' ') + R(Valor(AValor), 10);
    };
    s << TResumoFinanceiroCaixa::Titulo(QStringLiteral(" TOTALIZADORES "));
    // The gross is rebuilt from the net: 900 sold, 50 cancelled and 30 of discount print 980, and
    // taking off the two lines below gives back the 900 of the net line.
    valorLinha(QStringLiteral("=Venda Bruta"), D.Vendido + D.Cancelado + D.Desconto);
    valorLinha(QStringLiteral("-Descontos"), D.Desconto);
    valorLinha(QStringLiteral("-Cancelamentos"), D.Cancelado);
    valorLinha(QStringLiteral("=Venda Liquida"), D.Vendido);
    s << QStringLiteral(" ");

    s << TResumoFinanceiroCaixa::Titulo(QStringLiteral(" I C M S "))
      << L(QStringLiteral("TOTALIZADOR"), 30) + L(QStringLiteral("   Imposto"), 15) + Espacos(5)
             + L(QStringLiteral("Base Calculo"), 12);
    // The totals add the amounts as read and are rounded when printed, not summed from the rounded
    // rows.
    Currency imposto, base;
    for (const TIcmsRelatorioCaixa& i : D.Icms) {
        s << L(Valor(i.Aliquota).left(6), 30) + R(Valor(i.Imposto), 10) + Espacos(9) + R(Valor(i.Base), 12);
        imposto += i.Imposto;
        base += i.Base;
    }
    s << L(QStringLiteral(" "), 30) + R(QString(10, QLatin1Char('-')), 10) + Espacos(9) + QString(12, QLatin1Char('-'))
      << L(QStringLiteral("TOTAL"), 30) + R(Valor(imposto), 10) + Espacos(9) + R(Valor(base), 12) << QStringLiteral(" ");

    s << TResumoFinanceiroCaixa::Titulo(QStringLiteral(" REGISTRADORES NAO FISCAIS "))
      << L(QStringLiteral("REFORCO"), 25) + R(Quantidade(D.QtdReforco), 11) + Espacos(15) + R(Valor(D.VlrReforco), 10)
      << L(QStringLiteral("SANGRIA"), 25) + R(Quantidade(D.QtdSangria), 11) + Espacos(15) + R(Valor(D.VlrSangria), 10)
      << L(QStringLiteral("TITULOS"), 25) + R(Quantidade(D.QtdTitulos), 11) + Espacos(15) + R(Valor(D.VlrTitulos), 10);
    // The line appears when there was a refund; its amount is negated so that the column adds up
    // to the total below.
    if (D.QtdDevolucoes > 0)
        s << L(QStringLiteral("DEVOLUCOES"), 25) + R(Quantidade(D.QtdDevolucoes), 11) + Espacos(15)
                 + R(Valor(-D.VlrDevolucoes), 10);
    // A supply of 300, a withdrawal of 100, titles of 50 and refunds of 20 give 300 - 100 + 50 -
    // 20 = 230. Titles may be negative when more was paid than received.
    s << R(QString(12, QLatin1Char('-')), 61)
      << L(QStringLiteral("TOTAL"), 51) + R(Valor(D.VlrReforco - D.VlrSangria + D.VlrTitulos - D.VlrDevolucoes), 10)
      << QStringLiteral(" ");

    s << TResumoFinanceiroCaixa::Titulo(QStringLiteral(" REGISTRADORES DE PAGAMENTO "));
    valorLinha(QStringLiteral("Dinheiro"), D.Dinheiro);
    valorLinha(QStringLiteral("TEFPos-Credito"), D.CartaoCredito);
    valorLinha(QStringLiteral("TEFPos-Debito"), D.CartaoDebito);
    valorLinha(QStringLiteral("Crediario"), D.Prazo);
    valorLinha(QStringLiteral("Cheque"), D.Cheque);
    valorLinha(QStringLiteral("PIX"), D.PIX);
    s << R(QString(12, QLatin1Char('-')), 61);
    // Adds the same six registers printed above. A new payment species needs its field, its
    // reading in Ler, its own line and a term here, or the total no longer matches the lines.
    valorLinha(QStringLiteral("TOTAL DA GAVETA"), D.Dinheiro + D.CartaoCredito + D.CartaoDebito + D.Prazo + D.Cheque + D.PIX);
    s << QStringLiteral(" ");

    // Blank lines leave room to sign above the rule.
    s << QStringLiteral(" ") << QStringLiteral(" ") << QStringLiteral(" ")
      << QStringLiteral("_________________________________________") << QStringLiteral("Assinatura") << QStringLiteral(" ")
      << QStringLiteral(" ") << QStringLiteral(" ");
    return s;
}

QStringList TRelatorioCaixaPDV::GerarRelatorioCaixa(const QString& ATipo, const QDate& ADataRelatorio, int AIDCaixa)
{
    TFiltroRelatorioCaixa filtro;
    filtro.Empresa = app::SessaoEmpresa().DadosEmpresa().EMPRESA;
    // The same user id restricts the sales and is printed in the operator heading.
    filtro.UsuarioID = app::SessaoUsuario().UsuarioID();
    filtro.CaixaID = AIDCaixa;
    filtro.Data = ADataRelatorio.isValid() ? ADataRelatorio : QDate::currentDate();
    db::Database& banco = app::dmConexao().DBConexao();
    // The lambda borrows filtro, which outlives the call. The figures come back by value, so the
    // layout runs after the reading has returned.
    const TDadosRelatorioCaixa dados =
        app::EmLeituraPropria(banco, [&](db::Transaction& t) { return Ler(t, filtro); });
    return Montar(ATipo, dados, QDateTime::currentDateTime(), filtro.UsuarioID, app::SessaoUsuario().NomeUsuario());
}

} // namespace tolv::pos
