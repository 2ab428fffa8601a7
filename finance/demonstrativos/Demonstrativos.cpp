#include "finance/demonstrativos/Demonstrativos.h"

#include "app/banco/FigurasDocumentos.h"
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

// Every figure reads what the one rule counts (app/banco/FigurasDocumentos.h): a sale once, a
// complementary NF-e its own value, a customer's return less its value and its cost, a cancelled or
// denied document nothing; a purchase once posted, until it is reversed or its supplier cancels it.
// %1 is the documents' view, %2 the purchases', %3 the cancelled sales the income statement shows,
// %4 the settled titles that count on their own.
QString Sql(const char* ATexto)
{
    return QString::fromUtf8(ATexto)
        .replace(QLatin1String("%1"), app::FigurasDocumentos::Vendas)
        .replace(QLatin1String("%2"), app::FigurasDocumentos::Compras)
        .replace(QLatin1String("%3"), app::FigurasDocumentos::CanceladasDRE)
        .replace(QLatin1String("%4"), app::FigurasDocumentos::Titulos);
}

// The card figures: the sales counted (the customers served) and the sums; the averages are worked
// out by the program, rounded as every sum of money.
const char* const SqlCartoes =
    "SELECT COUNT(CASE WHEN NATUREZA = 'VENDA' THEN 1 END) AS QTDCLIENTES, COALESCE(SUM(VALOR), 0) AS TOTAL_NF, "
    "COALESCE(SUM(CUSTO), 0) AS VLR_CUSTO_PRODUTO FROM %1 "
    "WHERE EMPRESA = :EMPRESA AND EMISSAO BETWEEN :DATAINICIO AND :DATAFIM";

// The company's documents of the window in one pass, per month: the billing and the sales of the
// sales-and-purchases series, both what the rule counts.
const char* const SqlVendasMes =
    "SELECT EXTRACT(YEAR FROM EMISSAO) AS ANO, EXTRACT(MONTH FROM EMISSAO) AS MES, "
    "SUM(VALOR) AS VENDAS, COUNT(*) AS QTD_VENDAS "
    "FROM %1 WHERE EMPRESA = :EMPRESA AND EMISSAO BETWEEN :INICIO AND :FIM GROUP BY 1, 2";

const char* const SqlComprasMes =
    "SELECT EXTRACT(YEAR FROM DATA) AS ANO, EXTRACT(MONTH FROM DATA) AS MES, "
    "SUM(VALOR) AS COMPRAS FROM %2 "
    "WHERE EMPRESA = :EMPRESA AND DATA BETWEEN :INICIO AND :FIM GROUP BY 1, 2";

// Each source summed per account in its own derived table, so that no sum is repeated by the rows
// of another; each movement of money counted once, from one source, by the one rule. The documents
// are summed by their own account, with their sign (a return in its account less); a cancelled sale
// only where the income statement shows it issued and deducted (both its company's sales account
// and the account its cancellation moved it to reach a line), in both accounts. A purchase counts
// by its posted note's total. The titles are those of their own (%4: none that stands for a sale or
// a purchase, which count by their documents), by what the settled ones paid (interest and fines in
// it, a discount out of it): a title paid in parts counts each part once, on its own title and on
// its complementary one, which keeps the parent's account.
const char* const SqlDREPorConta =
    "SELECT PC.ID_DRE AS ID, PC.NOME, "
    "COALESCE(VD.TOTAL, 0) + COALESCE(T.TOTAL, 0) + COALESCE(C.TOTAL, 0) AS VALOR "
    "FROM PLANO_CONTAS_DETALHES PC "
    "LEFT JOIN (SELECT CONTA, SUM(TOTAL) AS TOTAL FROM ("
    "SELECT ID_PLANO_CONTAS AS CONTA, VALOR AS TOTAL FROM %1 "
    "WHERE EMPRESA = :EMPRESA AND EMISSAO BETWEEN :DATAINICIO AND :DATAFIM "
    "UNION ALL SELECT CONTA_VENDAS, VALOR FROM %3 WHERE EMPRESA = :EMPRESA AND EMISSAO BETWEEN :DATAINICIO AND :DATAFIM "
    "UNION ALL SELECT CONTA_CANCELADA, VALOR FROM %3 WHERE EMPRESA = :EMPRESA AND EMISSAO BETWEEN :DATAINICIO AND :DATAFIM"
    ") VS GROUP BY CONTA) VD ON VD.CONTA = PC.CODIGO "
    "LEFT JOIN (SELECT ID_PLANO_CONTA AS CONTA, SUM(VALOR) AS TOTAL FROM %4 "
    "WHERE EMPRESA = :EMPRESA AND DATA_PAGTO BETWEEN :DATAINICIO AND :DATAFIM GROUP BY ID_PLANO_CONTA) T "
    "ON T.CONTA = PC.CODIGO "
    "LEFT JOIN (SELECT ID_PLANO_CONTAS AS CONTA, SUM(VALOR) AS TOTAL FROM %2 "
    "WHERE EMPRESA = :EMPRESA AND DATA BETWEEN :DATAINICIO AND :DATAFIM GROUP BY ID_PLANO_CONTAS) C "
    "ON C.CONTA = PC.CODIGO "
    "WHERE PC.ID_DRE > 0 AND (VD.TOTAL <> 0 OR T.TOTAL > 0 OR C.TOTAL > 0) "
    "ORDER BY 1, 2, PC.CODIGO";

// The documents SP_DRE sums whose account leads to no line of ESTRUTURA_DRE that sums accounts.
const char* const SqlVendasSemLinhaDRE =
    "SELECT COALESCE(V.ID_PLANO_CONTAS, 0) AS CONTA, MAX(P.CODIGO) AS EXISTE, MAX(P.NOME) AS NOME, "
    "COUNT(*) AS QTD, SUM(V.VALOR) AS TOTAL FROM %1 V "
    "LEFT JOIN PLANO_CONTAS_DETALHES P ON P.CODIGO = V.ID_PLANO_CONTAS "
    "LEFT JOIN ESTRUTURA_DRE E ON E.CODIGO = P.ID_DRE AND UPPER(TRIM(COALESCE(E.OPERACAO, ''))) <> 'TOTALIZADOR' "
    "WHERE V.EMPRESA = :EMPRESA AND V.EMISSAO BETWEEN :DATAINICIO AND :DATAFIM "
    "AND E.CODIGO IS NULL GROUP BY 1 ORDER BY 1";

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
    const QList<db::Row> linhas = db::readRows(FBanco, Sql(SqlCartoes), Periodo(AEmpresa, AInicio, AFim));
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
    // The billing and the sales beside purchases are the same documents, counted by the one rule.
    for (const db::Row& r : db::readRows(FBanco, Sql(SqlVendasMes), p)) {
        if (r.value(QStringLiteral("QTD_VENDAS")).toInt() <= 0)
            continue;
        const Currency vendas = Dinheiro(r.value(QStringLiteral("VENDAS")));
        mes(faturamento, r).Total = vendas;
        mes(compraVenda, r).Vendas = vendas;
    }
    for (const db::Row& r : db::readRows(FBanco, Sql(SqlComprasMes), p))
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
    return LinhasDe(db::readRows(FBanco, Sql(SqlDREPorConta), Periodo(AEmpresa, AInicio, AFim)),
                    QStringLiteral("ID"), QStringLiteral("NOME"));
}

QList<TVendasSemLinhaDRE> TDemonstrativos::VendasSemLinhaDRE(int AEmpresa, const QDate& AInicio, const QDate& AFim) const
{
    ExigirPeriodo(AInicio, AFim);
    QList<TVendasSemLinhaDRE> vendas;
    for (const db::Row& r :
         db::readRows(FBanco, Sql(SqlVendasSemLinhaDRE), Periodo(AEmpresa, AInicio, AFim)))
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
