#include "finance/demonstrativos/Demonstrativos.h"

#include "platform/core/Errors.h"
#include "platform/core/Formats.h"
#include "platform/db/Rows.h"

#include <QMap>
#include <QStringList>
#include <utility>

namespace tolv::finance {

using core::Currency;

namespace {

Currency Dinheiro(const QVariant& AValor)
{
    return AValor.isNull() ? Currency() : Currency::fromDouble(AValor.toDouble()).rounded(2);
}

// A sale counts as billed when it is closed, billed or transmitted (the cards, the billing series
// and the dashboard), and as sold when it is that or issued in contingency (the sales series and
// both halves of the income statement). A sale still open (being keyed, an NFC-e not issued, an
// NF-e being composed or denied), a denied NFC-e ('DENEGADO') and a cancelled one are neither.
#define TOLV_FATURADAS "STATUS IN ('FECHADO', 'FATURADO', 'TRANSMITIDO')"
#define TOLV_VENDIDAS "STATUS IN ('FECHADO', 'FATURADO', 'TRANSMITIDO', 'CONTIGENCIA')"
// A sale is a normal document (finNFe 1, FINALIDADE '0'): a return to the supplier, an adjustment
// or a complementary note leaves by the same exit operation but is no sale.
#define TOLV_NORMAL(ALIAS) "COALESCE(" ALIAS "FINALIDADE, '0') = '0'"

// The card figures: the count and the sums; the averages are worked out by the program, rounded
// as every sum of money.
const char* const SqlCartoes =
    "SELECT COUNT(*) AS QTDCLIENTES, COALESCE(SUM(TOTAL_NF), 0) AS TOTAL_NF, "
    "COALESCE(SUM(VLR_CUSTO_PRODUTO), 0) AS VLR_CUSTO_PRODUTO FROM VENDAS "
    "WHERE EMPRESA = :EMPRESA AND " TOLV_FATURADAS " AND OPERACAO = 'SAIDA' AND " TOLV_NORMAL("") " "
    "AND EMISSAO BETWEEN :DATAINICIO AND :DATAFIM";

// The company's sales of the window in one pass, per month: the billing and the sales of the
// sales-and-purchases series. A sale whose operation is cancelled counts in neither, whatever
// status it was left with.
const char* const SqlVendasMes =
    "SELECT EXTRACT(YEAR FROM EMISSAO) AS ANO, EXTRACT(MONTH FROM EMISSAO) AS MES, "
    "SUM(CASE WHEN " TOLV_FATURADAS " THEN COALESCE(TOTAL_NF, 0) END) AS FATURAMENTO, "
    "COUNT(CASE WHEN " TOLV_FATURADAS " THEN 1 END) AS QTD_FATURAMENTO, "
    "SUM(CASE WHEN " TOLV_VENDIDAS " THEN COALESCE(TOTAL_NF, 0) END) AS VENDAS, "
    "COUNT(CASE WHEN " TOLV_VENDIDAS " THEN 1 END) AS QTD_VENDAS "
    "FROM VENDAS WHERE EMPRESA = :EMPRESA AND EMISSAO BETWEEN :INICIO AND :FIM "
    "AND COALESCE(OPERACAO, '') <> 'CANCELADO' AND " TOLV_NORMAL("") " GROUP BY 1, 2";

const char* const SqlComprasMes =
    "SELECT EXTRACT(YEAR FROM DATA) AS ANO, EXTRACT(MONTH FROM DATA) AS MES, "
    "SUM(COALESCE(TOTAL_NF, 0)) AS COMPRAS FROM COMPRAS "
    "WHERE EMPRESA = :EMPRESA AND DATA BETWEEN :INICIO AND :FIM GROUP BY 1, 2";

// Each source summed per account in its own derived table, so that no sum is repeated by the rows
// of another. The titles are what the settled ones paid (interest and fines in it, a discount out
// of it), as SP_DRE sums them: a title paid in parts counts each part once, on its own title and
// on its complementary one, which keeps the parent's account; a receivable cancelled with its sale
// (MOTIVO_BAIXA 999: its payment day is the cancellation's, nothing was received) is none. The sales are the sold ones and the
// cancelled ones, which their cancellation moved to the company's account of cancelled sales; a
// cancelled sale was issued first, so it is in the company's sales account too, as SP_DRE counts
// it (gross revenue, then the deduction); without a sales account of its company in the chart it is
// in no account, as in no line. An open or denied sale is in no account.
const char* const SqlDREPorConta =
    "SELECT PC.ID_DRE AS ID, PC.NOME, "
    "COALESCE(VD.TOTAL, 0) + COALESCE(CR.TOTAL, 0) + COALESCE(CP.TOTAL, 0) + COALESCE(C.TOTAL, 0) AS VALOR "
    "FROM PLANO_CONTAS_DETALHES PC "
    "LEFT JOIN (SELECT CONTA, SUM(TOTAL) AS TOTAL FROM ("
    "SELECT ID_PLANO_CONTAS AS CONTA, TOTAL_NF AS TOTAL FROM VENDAS "
    "WHERE EMPRESA = :EMPRESA AND EMISSAO BETWEEN :DATAINICIO AND :DATAFIM AND " TOLV_NORMAL("") " "
    "AND ((" TOLV_VENDIDAS " AND OPERACAO = 'SAIDA') "
    "OR (STATUS = 'CANCELADO' AND EXISTS (SELECT 1 FROM CONFIG_EMPRESAS E JOIN PLANO_CONTAS_DETALHES P "
    "ON P.CODIGO = E.PLA_CONTAS_VENDASPADRAO WHERE E.EMPRESA = VENDAS.EMPRESA))) UNION ALL SELECT E.PLA_CONTAS_VENDASPADRAO, V.TOTAL_NF FROM VENDAS V "
    "JOIN CONFIG_EMPRESAS E ON E.EMPRESA = V.EMPRESA "
    "WHERE V.EMPRESA = :EMPRESA AND V.EMISSAO BETWEEN :DATAINICIO AND :DATAFIM AND V.STATUS = 'CANCELADO' "
    "AND " TOLV_NORMAL("V.") ") VS "
    "GROUP BY CONTA) VD ON VD.CONTA = PC.CODIGO "
    "LEFT JOIN (SELECT ID_PLANO_CONTA AS CONTA, SUM(VALOR_PAGO) AS TOTAL FROM FIN_CTARECEBER "
    "WHERE EMPRESA = :EMPRESA AND QUITADO = 'SIM' AND DATA_PAGTO BETWEEN :DATAINICIO AND :DATAFIM "
    "AND COALESCE(MOTIVO_BAIXA, 0) <> 999 GROUP BY ID_PLANO_CONTA) CR ON CR.CONTA = PC.CODIGO "
    "LEFT JOIN (SELECT ID_PLANO_CONTA AS CONTA, SUM(VALOR_PAGO) AS TOTAL FROM FIN_CTAPAGAR "
    "WHERE EMPRESA = :EMPRESA AND QUITADO = 'SIM' AND DATA_PAGTO BETWEEN :DATAINICIO AND :DATAFIM "
    "GROUP BY ID_PLANO_CONTA) CP "
    "ON CP.CONTA = PC.CODIGO "
    "LEFT JOIN (SELECT ID_PLANO_CONTAS AS CONTA, SUM(TOTAL_NF) AS TOTAL FROM COMPRAS "
    "WHERE EMPRESA = :EMPRESA AND DATA BETWEEN :DATAINICIO AND :DATAFIM GROUP BY ID_PLANO_CONTAS) C "
    "ON C.CONTA = PC.CODIGO "
    "WHERE PC.ID_DRE > 0 AND (VD.TOTAL > 0 OR CP.TOTAL > 0 OR CR.TOTAL > 0 OR C.TOTAL > 0) "
    "ORDER BY 1, 2, PC.CODIGO";

// The sales SP_DRE sums whose account leads to no line of ESTRUTURA_DRE that sums accounts.
const char* const SqlVendasSemLinhaDRE =
    "SELECT COALESCE(V.ID_PLANO_CONTAS, 0) AS CONTA, MAX(P.CODIGO) AS EXISTE, MAX(P.NOME) AS NOME, "
    "COUNT(*) AS QTD, SUM(V.TOTAL_NF) AS TOTAL FROM VENDAS V "
    "LEFT JOIN PLANO_CONTAS_DETALHES P ON P.CODIGO = V.ID_PLANO_CONTAS "
    "LEFT JOIN ESTRUTURA_DRE E ON E.CODIGO = P.ID_DRE AND UPPER(TRIM(COALESCE(E.OPERACAO, ''))) <> 'TOTALIZADOR' "
    "WHERE V.EMPRESA = :EMPRESA AND V.EMISSAO BETWEEN :DATAINICIO AND :DATAFIM AND V." TOLV_VENDIDAS " "
    "AND V.OPERACAO = 'SAIDA' AND " TOLV_NORMAL("V.") " AND E.CODIGO IS NULL GROUP BY 1 ORDER BY 1";

#undef TOLV_FATURADAS
#undef TOLV_VENDIDAS
#undef TOLV_NORMAL

db::Params Periodo(const QDate& AInicio, const QDate& AFim)
{
    return {{QStringLiteral("DATAINICIO"), AInicio}, {QStringLiteral("DATAFIM"), AFim}};
}

db::Params Periodo(int AEmpresa, const QDate& AInicio, const QDate& AFim)
{
    db::Params p = Periodo(AInicio, AFim);
    p << std::pair{QStringLiteral("EMPRESA"), QVariant(AEmpresa)};
    return p;
}

void ExigirPeriodo(const QDate& AInicio, const QDate& AFim)
{
    if (!TDemonstrativos::PeriodoValido(AInicio, AFim))
        throw core::ArgumentError(QStringLiteral("Período inválido. Verifique as datas informadas."));
}

QList<TLinhaDRE> LinhasDe(const QList<db::Row>& ALinhas, const QString& ACodigo, const QString& ADescricao)
{
    QList<TLinhaDRE> linhas;
    for (const db::Row& r : ALinhas)
        linhas << TLinhaDRE{r.value(ACodigo).toInt(), r.value(ADescricao).toString().trimmed(),
                            r.value(QStringLiteral("VALOR")).toDouble()};
    return linhas;
}

} // namespace

bool TDemonstrativos::PeriodoValido(const QDate& AInicio, const QDate& AFim)
{
    return AInicio.isValid() && AFim.isValid() && AFim >= AInicio;
}

QDate TDemonstrativos::InicioDozeMeses(const QDate& AReferencia)
{
    const QDate mes = AReferencia.addMonths(-11);
    return QDate(mes.year(), mes.month(), 1);
}

QDate TDemonstrativos::FimDozeMeses(const QDate& AReferencia)
{
    return AReferencia.addMonths(1);
}

QString TDemonstrativos::MesAno(int AMes, int AAno)
{
    static const char* const Nomes[] = {"JANEIRO", "FEVEREIRO", "MARÇO",    "ABRIL",   "MAIO",     "JUNHO",
                                        "JULHO",   "AGOSTO",    "SETEMBRO", "OUTUBRO", "NOVEMBRO", "DEZEMBRO"};
    if (AMes < 1 || AMes > 12)
        throw core::ArgumentError(QStringLiteral("Mês inválido: %1.").arg(AMes));
    return QString::fromUtf8(Nomes[AMes - 1]) + QLatin1Char('/') + QString::number(AAno);
}

TCartoesDemonstrativo TDemonstrativos::Cartoes(int AEmpresa, const QDate& AInicio, const QDate& AFim) const
{
    ExigirPeriodo(AInicio, AFim);
    const QList<db::Row> linhas = db::readRows(FBanco, QString::fromUtf8(SqlCartoes), Periodo(AEmpresa, AInicio, AFim));
    TCartoesDemonstrativo c;
    c.Dias = int(AInicio.daysTo(AFim)) + 1;
    if (linhas.isEmpty())
        return c;
    const db::Row& r = linhas.first();
    c.QtdClientes = r.value(QStringLiteral("QTDCLIENTES")).toInt();
    c.TotalNF = Dinheiro(r.value(QStringLiteral("TOTAL_NF")));
    c.LucroBruto = (c.TotalNF - Dinheiro(r.value(QStringLiteral("VLR_CUSTO_PRODUTO")))).rounded(2);
    if (c.QtdClientes > 0)
        c.TicketMedio = (c.TotalNF / double(c.QtdClientes)).rounded(2);
    c.MediaDiaria = (c.TotalNF / double(c.Dias)).rounded(2);
    return c;
}

TSeriesDemonstrativo TDemonstrativos::UltimosDozeMeses(int AEmpresa, const QDate& AReferencia) const
{
    const db::Params p{{QStringLiteral("EMPRESA"), AEmpresa},
                       {QStringLiteral("INICIO"), InicioDozeMeses(AReferencia)},
                       {QStringLiteral("FIM"), FimDozeMeses(AReferencia)}};
    // Month key: year * 100 + month, so the map keeps the months in order.
    QMap<int, TMesDemonstrativo> faturamento;
    QMap<int, TMesDemonstrativo> compraVenda;
    auto mes = [](QMap<int, TMesDemonstrativo>& AMapa, const db::Row& ALinha) -> TMesDemonstrativo& {
        const int ano = ALinha.value(QStringLiteral("ANO")).toInt();
        const int numero = ALinha.value(QStringLiteral("MES")).toInt();
        TMesDemonstrativo& m = AMapa[ano * 100 + numero];
        if (m.MesAno.isEmpty()) {
            m.Ano = ano;
            m.Mes = numero;
            m.MesAno = MesAno(numero, ano);
        }
        return m;
    };
    for (const db::Row& r : db::readRows(FBanco, QString::fromUtf8(SqlVendasMes), p)) {
        if (r.value(QStringLiteral("QTD_FATURAMENTO")).toInt() > 0)
            mes(faturamento, r).Total = Dinheiro(r.value(QStringLiteral("FATURAMENTO")));
        if (r.value(QStringLiteral("QTD_VENDAS")).toInt() > 0)
            mes(compraVenda, r).Vendas = Dinheiro(r.value(QStringLiteral("VENDAS")));
    }
    for (const db::Row& r : db::readRows(FBanco, QString::fromUtf8(SqlComprasMes), p))
        mes(compraVenda, r).Compras = Dinheiro(r.value(QStringLiteral("COMPRAS")));
    return {faturamento.values(), compraVenda.values()};
}

QList<TLinhaDRE> TDemonstrativos::LinhasDRE(int AEmpresa, const QDate& AInicio, const QDate& AFim) const
{
    ExigirPeriodo(AInicio, AFim);
    return LinhasDe(db::readRows(FBanco,
                                 QStringLiteral("SELECT CODIGO, DESCRICAO, VALOR FROM SP_DRE(:DATAINICIO, :DATAFIM, :EMPRESA)"),
                                 Periodo(AEmpresa, AInicio, AFim)),
                    QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO"));
}

QList<TLinhaDRE> TDemonstrativos::DREPorConta(int AEmpresa, const QDate& AInicio, const QDate& AFim) const
{
    ExigirPeriodo(AInicio, AFim);
    return LinhasDe(db::readRows(FBanco, QString::fromUtf8(SqlDREPorConta), Periodo(AEmpresa, AInicio, AFim)),
                    QStringLiteral("ID"), QStringLiteral("NOME"));
}

QList<TVendasSemLinhaDRE> TDemonstrativos::VendasSemLinhaDRE(int AEmpresa, const QDate& AInicio, const QDate& AFim) const
{
    ExigirPeriodo(AInicio, AFim);
    QList<TVendasSemLinhaDRE> vendas;
    for (const db::Row& r :
         db::readRows(FBanco, QString::fromUtf8(SqlVendasSemLinhaDRE), Periodo(AEmpresa, AInicio, AFim)))
        vendas << TVendasSemLinhaDRE{r.value(QStringLiteral("CONTA")).toInt(), !r.value(QStringLiteral("EXISTE")).isNull(),
                                     r.value(QStringLiteral("NOME")).toString().trimmed(),
                                     r.value(QStringLiteral("QTD")).toInt(), Dinheiro(r.value(QStringLiteral("TOTAL")))};
    return vendas;
}

QString TDemonstrativos::AvisoVendasSemLinhaDRE(const QList<TVendasSemLinhaDRE>& AVendas)
{
    if (AVendas.isEmpty())
        return {};
    int quantidade = 0;
    Currency total;
    QStringList contas;
    for (const TVendasSemLinhaDRE& v : AVendas) {
        quantidade += v.Quantidade;
        total += v.Total;
        if (v.Conta <= 0)
            contas << QStringLiteral("sem conta do plano de contas");
        else if (!v.Existe)
            contas << QStringLiteral("conta %1, que não existe no plano de contas").arg(v.Conta);
        else
            contas << QStringLiteral("conta %1 (%2), sem grupo DRE").arg(v.Conta).arg(v.Nome);
    }
    return QStringLiteral("Atenção: %1 do período, somando R$ %2, não %3 a nenhuma linha do D.R.E. (%4). Confira a "
                          "conta de vendas nas configurações da empresa e o grupo DRE das contas no plano de contas.")
        .arg(quantidade == 1 ? QStringLiteral("1 venda") : QStringLiteral("%1 vendas").arg(quantidade),
             core::formatMask(total.rounded(2).toDouble(), QStringLiteral("#,##0.00")), quantidade == 1 ? QStringLiteral("chega")
                                                                                 : QStringLiteral("chegam"),
             contas.join(QStringLiteral("; ")));
}

} // namespace tolv::finance
