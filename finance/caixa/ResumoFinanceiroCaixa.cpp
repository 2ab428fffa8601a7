/*
 * Reads a cash shift's figures and lays them out as the text lines of a printed summary. Ler
 * gathers sales, drawer movements and species totals into one TDadosResumoFinanceiro, handing the
 * same transaction to every query; Montar then turns that struct into lines without touching the
 * database, so Ler must come first. LerTotaisTela is a separate path that loads the shift's
 * movements and leaves the totalling to TSaldoCaixa. Withdrawals and refunds travel as credit
 * minus debit, so totals add them with their sign instead of subtracting them.
 */
#include "finance/caixa/ResumoFinanceiroCaixa.h"

#include "app/banco/TransacaoPropria.h"
#include "app/utilitarios/Utilitarios.h"
#include "finance/caixa/FechamentoCaixa.h"
#include "finance/caixa/SaldoCaixa.h"
#include "finance/caixa/VendasCaixa.h"
#include "platform/core/Formats.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <algorithm>
#include <tuple>

namespace tolv::finance {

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

// Rounding happens only here, at printing; the sums in Montar are made on the unrounded amounts.
QString Valor(Currency AValor)
{
    return AValor.rounded(2).formatBR(2);
}

// Pads with zeros to four digits, so 7 prints as "0007"; a longer count such as 12345 is not cut.
QString Quantidade(int AQuantidade)
{
    return QStringLiteral("%1").arg(AQuantidade, 4, 10, QLatin1Char('0'));
}

// Count and sum of a statement with :ID_CAIXA.
std::pair<int, Currency> ContarSomar(db::Database& ABanco, db::Transaction& t, const QString& ASql, int AIdCaixa)
{
    // ASql must be an aggregate without GROUP BY, with the count first and the sum second: it then
    // returns one row even for a shift with no lines, which is why the fields are read without
    // testing eof. The callers' COALESCE turns the null sum of that case into 0.
    db::Query q(ABanco, t, ASql);
    q.setInt(QStringLiteral("ID_CAIXA"), AIdCaixa);
    q.open();
    return {q.field(0).asInt(), q.field(1).asCurrency()};
}

TTotaisTelaCaixa Totais(db::Database& ABanco, db::Transaction& t, int AEmpresa, int AIdCaixa)
{
    QList<TLinhaCaixa> linhas;
    // No filter on reversal or status here: both columns go along with each line, so that
    // TotaisTela can decide on them. Fields are read by position below, so the SELECT order must
    // match.
    db::Query q(ABanco, t,
                QStringLiteral("SELECT ESPECIE, VLR_CREDITO, VLR_DEBITO, ESTORNADO, STATUS_MOVIMENTO FROM CAIXA_MOVIMENTO "
                               "WHERE ID_CAIXA = :ID_CAIXA AND EMPRESA = :EMPRESA"));
    q.setInt(QStringLiteral("ID_CAIXA"), AIdCaixa);
    q.setInt(QStringLiteral("EMPRESA"), AEmpresa);
    for (q.open(); !q.eof(); q.next()) {
        TLinhaCaixa l;
        l.Especie = q.field(0).asString();
        l.VlrCredito = q.field(1).asCurrency();
        l.VlrDebito = q.field(2).asCurrency();
        l.Estornado = q.field(3).asString();
        l.StatusMovimento = q.field(4).asString();
        linhas.append(l);
    }
    return TSaldoCaixa::TotaisTela(linhas);
}

} // namespace

TTotaisTelaCaixa TResumoFinanceiroCaixa::LerTotaisTela(db::Database& ABanco, int AEmpresa, int AIdCaixa)
{
    return app::EmLeituraPropria(ABanco, [&](db::Transaction& t) { return Totais(ABanco, t, AEmpresa, AIdCaixa); });
}

std::pair<int, Currency> TResumoFinanceiroCaixa::Titulos(db::Transaction& t, int AIdCaixa)
{
    using namespace TipoMovimento;
    // The five values go in one arg call, which replaces all markers in a single pass; chained
    // calls would also rewrite any "%n" found inside a text already inserted, such as the
    // condition.
    return ContarSomar(t.database(), t,
                       QStringLiteral("SELECT COUNT(CODIGO), COALESCE(SUM(VLR_CREDITO - VLR_DEBITO), 0) FROM "
                                      "CAIXA_MOVIMENTO WHERE ID_CAIXA = :ID_CAIXA AND TIPO_MOVIMENTO IN ('%1', '%2', "
                                      "'%3', '%4') AND %5")
                           .arg(DuplicataRecebida, EstornoRecebida, DuplicataPaga, EstornoPaga,
                                TSaldoCaixa::CondicaoLinhaConta()),
                       AIdCaixa);
}

QString TResumoFinanceiroCaixa::Titulo(const QString& ATexto)
{
    // The max keeps a text longer than Colunas from giving a negative fill; it comes back whole,
    // without dashes. For " TOTALIZADORES " (15 characters) the fill is 49: 24 dashes on the left
    // and 25 on the right.
    const int falta = std::max(0, int(Colunas - ATexto.size()));
    const int esquerda = falta / 2;
    return QString(esquerda, QLatin1Char('-')) + ATexto + QString(falta - esquerda, QLatin1Char('-'));
}

TDadosResumoFinanceiro TResumoFinanceiroCaixa::Ler(db::Database& ABanco, int AEmpresa, int AIdCaixa)
{
    return app::EmLeituraPropria(ABanco, [&](db::Transaction& t) {
        TDadosResumoFinanceiro d;
        {
            // The shift's sales as the closing and the cash summary (F7) count them: the concluded
            // ones, and the cancelled ones as both cancellation roads write them.
            const TVendasCaixa vendas = TVendasCaixa::Ler(t, AIdCaixa);
            d.VendaLiquida = vendas.Vendido;
            d.Descontos = vendas.Desconto;
            d.Cancelamentos = vendas.Cancelado;
        }
        // The opening counts as a reinforcement: an 'ABERTURA' of 100 and a 'SUPRIMENTO' of 50
        // give 2 and 150.
        std::tie(d.QtdReforco, d.VlrReforco) = ContarSomar(
            ABanco, t,
            QStringLiteral("SELECT COUNT(ID_CAIXA), COALESCE(SUM(VLR_CREDITO - VLR_DEBITO), 0) FROM CAIXA_MOVIMENTO "
                           "WHERE ID_CAIXA = :ID_CAIXA AND TIPO_MOVIMENTO IN ('SUPRIMENTO', 'ABERTURA') AND ")
                + TSaldoCaixa::CondicaoLinhaConta(),
            AIdCaixa);
        std::tie(d.QtdSangria, d.VlrSangria) = ContarSomar(
            ABanco, t,
            QStringLiteral("SELECT COUNT(ID_CAIXA), COALESCE(SUM(VLR_CREDITO - VLR_DEBITO), 0) FROM CAIXA_MOVIMENTO "
                           "WHERE ID_CAIXA = :ID_CAIXA AND TIPO_MOVIMENTO = 'SANGRIA' AND ")
                + TSaldoCaixa::CondicaoLinhaConta(),
            AIdCaixa);
        std::tie(d.QtdRecebimento, d.VlrRecebimento) = Titulos(t, AIdCaixa);

        // Restricted to 'DINHEIRO', so a reversal in another species does not enter this register.
        std::tie(d.QtdDevolucao, d.VlrDevolucao) = ContarSomar(
            ABanco, t,
            QStringLiteral("SELECT COUNT(CODIGO), COALESCE(SUM(VLR_CREDITO - VLR_DEBITO), 0) FROM CAIXA_MOVIMENTO "
                           "WHERE ID_CAIXA = :ID_CAIXA AND ESPECIE = 'DINHEIRO' AND TIPO_MOVIMENTO = '")
                + TipoMovimento::EstornoVenda + QStringLiteral("' AND ") + TSaldoCaixa::CondicaoLinhaConta(),
            AIdCaixa);

        // The drawer as the closing and F7 count it, species by species.
        const TLinhasCaixa caixa = TFechamentoCaixa::LerLinhas(t, AIdCaixa, AEmpresa);
        // The opening balance is passed apart from the lines, both coming from the same LerLinhas
        // call.
        const TTotaisEspecie especies = TSaldoCaixa::TotaisPorEspecie(caixa.SaldoInicial, caixa.Linhas);
        d.Dinheiro = especies.Dinheiro;
        d.CartaoCredito = especies.Credito;
        d.CartaoDebito = especies.Debito;
        d.Prazo = especies.Prazo;
        d.Cheque = especies.Cheques;
        d.PIX = especies.Pix;
        return d;
    });
}

QStringList TResumoFinanceiroCaixa::Montar(const TDadosResumoFinanceiro& D, const QDateTime& AAgora)
{
    QStringList s;
    s << QStringLiteral("RESUMO FINANCEIRO") << QStringLiteral("MOVIMENTO DO DIA: ") + core::formatDateTime(AAgora)
      << QString();

    s << Titulo(QStringLiteral(" TOTALIZADORES "));
    const auto totalizador = [&](const QString& ARotulo, Currency AValor) {
        s << L(ARotulo, 50) + QLatin1Char(' ') + R(Valor(AValor), 10);
    };
    // Gross is rebuilt from the net, not read: net 90, cancelled 20 and discounts 10 print 120,
    // and the two "-" lines below lead back to 90.
    totalizador(QStringLiteral("=Venda Bruta"), D.VendaLiquida + D.Cancelamentos + D.Descontos);
    totalizador(QStringLiteral("-Descontos"), D.Descontos);
    totalizador(QStringLiteral("-Cancelamentos"), D.Cancelamentos);
    totalizador(QStringLiteral("=Venda Liquida"), D.VendaLiquida);
    s << QString();

    s << Titulo(QStringLiteral(" REGISTRADORES NAO FISCAIS "));
    const auto registrador = [&](const QString& ARotulo, int AQuantidade, Currency AValor) {
        // The widths 25 + 11 + 15 + 10 make 61, the same as totalizador's 50 + 1 + 10, so amounts
        // end in the same column in every section. Changing one means changing the other, the
        // rules of dashes and the TOTAL line.
        s << L(ARotulo, 25) + R(Quantidade(AQuantidade), 11) + QString(15, QLatin1Char(' ')) + R(Valor(AValor), 10);
    };
    registrador(QStringLiteral("Reforço"), D.QtdReforco, D.VlrReforco);
    registrador(QStringLiteral("Sangria"), D.QtdSangria, D.VlrSangria);
    registrador(QStringLiteral("Recebimento"), D.QtdRecebimento, D.VlrRecebimento);
    // Left out when there is none; the total below can still add VlrDevolucao, which is then 0.
    if (D.QtdDevolucao > 0)
        registrador(QStringLiteral("Devolução"), D.QtdDevolucao, D.VlrDevolucao);
    s << R(QString(12, QLatin1Char('-')), 61);
    // A plain sum, as withdrawals and refunds are already negative: 150 of reinforcement, -80
    // withdrawn and 40 received give 110.
    s << L(QStringLiteral("TOTAL"), 51)
             + R(Valor(D.VlrReforco + D.VlrSangria + D.VlrRecebimento + D.VlrDevolucao), 10);
    s << QStringLiteral(" ");

    s << Titulo(QStringLiteral(" REGISTRADORES DE PAGAMENTO "));
    totalizador(QStringLiteral("Dinheiro"), D.Dinheiro);
    totalizador(QStringLiteral("TEFPos-Credito"), D.CartaoCredito);
    totalizador(QStringLiteral("TEFPos-Debito"), D.CartaoDebito);
    totalizador(QStringLiteral("Crediario"), D.Prazo);
    totalizador(QStringLiteral("Cheque"), D.Cheque);
    totalizador(QStringLiteral("PIX"), D.PIX);
    s << R(QString(12, QLatin1Char('-')), 61);
    // Sums the same six species printed above; a species added to the list must be added here too.
    totalizador(QStringLiteral("TOTAL DA GAVETA"),
                D.Dinheiro + D.CartaoCredito + D.CartaoDebito + D.Prazo + D.Cheque + D.PIX);
    s << QStringLiteral(" ") << QStringLiteral(" ") << QStringLiteral(" ")
      << QStringLiteral("_________________________________________") << QStringLiteral("Assinatura")
      << QStringLiteral(" ") << QStringLiteral(" ") << QStringLiteral(" ");
    return s;
}

} // namespace tolv::finance
