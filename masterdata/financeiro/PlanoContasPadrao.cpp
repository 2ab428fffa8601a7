/*
 * Fills an empty chart of accounts with two grouping accounts and the default accounts below them,
 * and an empty income statement with its lines. Contas holds the accounts as a fixed table, and
 * CriarSeVazio turns the tables into inserts. Both emptiness tests and all inserts run in the
 * transaction handed in, which is neither committed nor rolled back here. The income-statement
 * lines go in first, then the groups, then the accounts that refer to both.
 */
#include "masterdata/financeiro/PlanoContasPadrao.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace tolv::masterdata {

namespace {

// A row to insert into ESTRUTURA_DRE; Codigo is the number that LinhaDRE of a default account
// refers to.
struct TLinhaDREPadrao
{
    int Codigo;
    const char* Descricao; // UTF-8
    const char* Operacao;
};

// Every line that is no total sums the accounts tied to it; a total shows the sum of the lines
// above it.
const TLinhaDREPadrao LinhasDRE[] = {
    {1, "RECEITA BRUTA DE VENDAS", "RECEITA"},
    {2, "(-) VENDAS CANCELADAS", "DEDUCAO"},
    {3, "RECEITA LÍQUIDA", "TOTALIZADOR"},
    {4, "(-) COMPRAS DE MERCADORIAS", "DESPESA"},
    {5, "LUCRO BRUTO", "TOTALIZADOR"},
    {6, "(-) DESPESAS OPERACIONAIS", "DESPESA"},
    {7, "RECEITAS FINANCEIRAS", "RECEITA"},
    {8, "(-) DESPESAS FINANCEIRAS", "DESPESA"},
    {9, "RESULTADO DO PERÍODO", "TOTALIZADOR"},
};

// The grouping accounts: the default accounts' classification starts with theirs.
struct TGrupoPadrao
{
    int Codigo;
    const char* Classificacao;
    const char* Nome;
};
// These codes become the ID_PAI of the default accounts, and CriarSeVazio picks them as plain 1
// and 2, so a change here has to be made there too.
const TGrupoPadrao Grupos[] = {{1, "1", "RECEITAS"}, {2, "2", "DESPESAS"}};

// Asks for one row at most, so the cost does not grow with the table. The name is joined into the
// SQL because a table name cannot be a parameter; pass fixed names only. Rows the same transaction
// has inserted count too.
bool Vazia(db::Transaction& ATransacao, const QString& ATabela)
{
    db::Query q(ATransacao.database(), ATransacao, QStringLiteral("SELECT FIRST 1 1 FROM ") + ATabela);
    q.open();
    return q.eof();
}

} // namespace

const QList<TContaPadrao>& TPlanoContasPadrao::Contas()
{
    static const QList<TContaPadrao> contas = {
        {QStringLiteral("PLA_CONTAS_VENDASPADRAO"), 205, QStringLiteral("1.01"), QStringLiteral("VENDAS"), 1},
        {QStringLiteral("PLA_CONTAS_VENDACANCELADA"), 212, QStringLiteral("1.02"), QStringLiteral("VENDAS CANCELADAS"), 2},
        {QStringLiteral("PLA_CONTAS_RECEBJUROS"), 335, QStringLiteral("1.03"), QStringLiteral("JUROS RECEBIDOS"), 7},
        {QStringLiteral("PLA_CONTAS_RECEBEMULTA"), 333, QStringLiteral("1.04"), QStringLiteral("MULTAS RECEBIDAS"), 7},
        {QStringLiteral("PLA_CONTAS_DESC_RECEBIDO"), 334, QStringLiteral("1.05"), QStringLiteral("DESCONTOS RECEBIDOS"), 7},
        {QStringLiteral("PLA_CONTAS_FORNECEDOR"), 229, QStringLiteral("2.01"), QStringLiteral("COMPRAS DE MERCADORIAS"), 4},
        {QStringLiteral("PLA_CONTAS_COMISSAO"), 283, QStringLiteral("2.02"), QStringLiteral("COMISSÕES"), 6},
        {QStringLiteral("PLA_CONTAS_PGTOJUROS"), 330, QStringLiteral("2.03"), QStringLiteral("JUROS PAGOS"), 8},
        {QStringLiteral("PLA_CONTAS_PGTOMULTA"), 377, QStringLiteral("2.04"), QStringLiteral("MULTAS PAGAS"), 8},
        {QStringLiteral("PLA_CONTAS_DESC_CONCEDIDO"), 331, QStringLiteral("2.05"), QStringLiteral("DESCONTOS CONCEDIDOS"), 8},
    };
    return contas;
}

// Returns false without writing when the chart has even one row, so a second call does nothing.
// Database errors are not caught: the caller has to roll back, or a partly filled chart could be
// committed and would no longer count as empty.
bool TPlanoContasPadrao::CriarSeVazio(db::Transaction& ATransacao)
{
    if (!Vazia(ATransacao, QStringLiteral("PLANO_CONTAS_DETALHES")))
        return false;
    db::Database& banco = ATransacao.database();
    // Tested before the lines are inserted and kept, since the table is no longer empty by the
    // time the accounts need the answer.
    const bool comDRE = Vazia(ATransacao, QStringLiteral("ESTRUTURA_DRE"));
    if (comDRE) {
        db::Query linha(banco, ATransacao,
                        QStringLiteral("INSERT INTO ESTRUTURA_DRE (CODIGO, DESCRICAO, OPERACAO) "
                                       "VALUES (:CODIGO, :DESCRICAO, :OPERACAO)"));
        for (const TLinhaDREPadrao& l : LinhasDRE) {
            linha.setInt(QStringLiteral("CODIGO"), l.Codigo);
            // The descriptions hold accented letters and are read as UTF-8; the operations are
            // plain ASCII.
            linha.setString(QStringLiteral("DESCRICAO"), QString::fromUtf8(l.Descricao));
            linha.setString(QStringLiteral("OPERACAO"), QString::fromLatin1(l.Operacao));
            linha.execute();
        }
    }
    // One statement serves both loops, so each pass sets every parameter, lest a value from the
    // row before remain.
    db::Query conta(banco, ATransacao,
                    QStringLiteral("INSERT INTO PLANO_CONTAS_DETALHES (CODIGO, ID_PAI, CODIGO_PLANO, NOME, TIPO, ATIVO, "
                                   "ID_DRE, DRE) VALUES (:CODIGO, :ID_PAI, :CODIGO_PLANO, :NOME, :TIPO, 'SIM', :ID_DRE, :DRE)"));
    // The groups go in before the accounts, which name them as parents.
    for (const TGrupoPadrao& g : Grupos) {
        conta.setInt(QStringLiteral("CODIGO"), g.Codigo);
        conta.setNull(QStringLiteral("ID_PAI"));
        conta.setString(QStringLiteral("CODIGO_PLANO"), QString::fromLatin1(g.Classificacao));
        conta.setString(QStringLiteral("NOME"), QString::fromLatin1(g.Nome));
        conta.setString(QStringLiteral("TIPO"), QStringLiteral("SINTETICA"));
        conta.setInt(QStringLiteral("ID_DRE"), 0);
        conta.setString(QStringLiteral("DRE"), QStringLiteral("NAO"));
        conta.execute();
    }
    for (const TContaPadrao& c : Contas()) {
        conta.setInt(QStringLiteral("CODIGO"), c.Codigo);
        // The first character picks the parent: "1.03" goes under 1 and "2.05" under 2. Anything
        // not starting with '1' would also go under 2, so a third group needs a change here.
        conta.setInt(QStringLiteral("ID_PAI"), c.Classificacao.startsWith(QLatin1Char('1')) ? 1 : 2);
        conta.setString(QStringLiteral("CODIGO_PLANO"), c.Classificacao);
        conta.setString(QStringLiteral("NOME"), c.Nome);
        conta.setString(QStringLiteral("TIPO"), QStringLiteral("ANALITICA"));
        // Line numbers are used only when the lines were created just above. In a statement that
        // already had rows, the same number may mean another line, so the account is left untied:
        // 205 gets 1 and 'SIM' in the first case, 0 and 'NAO' in the second.
        conta.setInt(QStringLiteral("ID_DRE"), comDRE ? c.LinhaDRE : 0);
        conta.setString(QStringLiteral("DRE"), comDRE ? QStringLiteral("SIM") : QStringLiteral("NAO"));
        conta.execute();
    }
    return true;
}

} // namespace tolv::masterdata
