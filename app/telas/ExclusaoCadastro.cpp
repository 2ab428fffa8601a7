/*
 * Decides whether a register's row may be deleted by counting, in the caller's transaction, the
 * rows elsewhere that carry its code. A static table lists the places that keep the codes of each
 * register; the entry point finds the register there, runs one count per place, merges places that
 * share the same wording and joins the counts into one Portuguese sentence. Users first pass
 * through refusals of their own, and the first one found ends the check. An empty text means
 * nothing was found, so callers test for emptiness. Nothing is written here.
 */
#include "app/telas/ExclusaoCadastro.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QStringList>

#include <algorithm>

namespace tolv::app {

namespace {

// A place of the books that keeps a register's code. The names are the program's own (never typed
// text): they are written into the query as they stand, the code is a parameter.
struct Referencia
{
    // A table may appear in several entries of one register, each with its own column or filter.
    const char* tabela;
    // An entry needs a column, a condition or both: with neither, the WHERE clause built by contar
    // would be empty and the statement would not parse.
    const char* coluna; // nullptr: the condition alone finds the rows
    // Wording for a count of exactly one. It is also the key by which Recusa merges entries, so
    // two entries with equal text here are reported as one.
    const char* singular;
    const char* plural;
    const char* condicao = nullptr; // further filter of the referring rows, or none
    // What is counted: COUNT(*) by default; the documents of item rows (an order's or a sale's
    // lines) are counted once each.
    const char* contagem = nullptr;
    // Code 12 is then looked for as the text "12" in the trimmed column, so a column holding "012"
    // does not match.
    bool texto = false; // the column keeps the code as text
};

// One register and the places that may hold its codes. The refusal names the places in the order
// they have here.
struct Cadastro
{
    // Compared with the caller's table name after that is trimmed and upper-cased, so it has to be
    // written in capitals.
    const char* tabela;
    // An initializer_list does not own its elements. The arrays behind kCadastros live as long as
    // that constant; a Cadastro assigned later from a braced list would be left pointing at a dead
    // array.
    std::initializer_list<Referencia> referencias;
};

// Every place of the books that points at a register's row: titles, sales (the NF-e drafts and the
// open sales of the checkout among them), sales orders, movements, shifts and the settings.
const Cadastro kCadastros[] = {
    {"CAD_CLIENTES",
     {{"FIN_CTARECEBER", "CLIENTE", "título a receber", "títulos a receber"},
      {"VENDAS", "ID_CLIENTE", "venda", "vendas"},
      {"PEDIDOS", "CLIENTE", "pedido de venda", "pedidos de venda"},
      {"FIN_CARTAO", "CLIENTE", "lançamento de cartão", "lançamentos de cartão"},
      {"CAIXA_MOVIMENTO", "ID_CLIENTE", "movimento de caixa", "movimentos de caixa"},
      {"ENTREGAS", "ID_CLIENTE", "entrega", "entregas"},
      {"CONFIG_EMPRESAS", "FK_CLIENTEPADRAO", "empresa que o tem como cliente padrão",
       "empresas que o têm como cliente padrão"}}},
    {"CAD_FORNECEDOR",
     {{"FIN_CTAPAGAR", "FORNECEDOR", "título a pagar", "títulos a pagar"},
      {"COMPRAS", "FORNECEDOR", "compra", "compras"},
      {"COMPRA_PEDIDOS", "FORNECEDOR", "pedido de compra", "pedidos de compra"},
      {"CAD_PRODUTOS", "FORNECEDOR", "produto", "produtos"},
      {"CONTROLE_LOTES", "FORNECEDOR_ID", "lote de produto", "lotes de produtos"}}},
    {"CAD_TRANSPORTADORA",
     {{"VENDAS", "ID_TRANSPORTADORA", "venda", "vendas"},
      {"PEDIDOS", "TRANSPORTADORA", "pedido de venda", "pedidos de venda"},
      {"COMPRAS", "TRANSPORTADORA", "compra", "compras"},
      {"CAD_FORNECEDOR", "IDTRANSPORTADORA", "fornecedor", "fornecedores"}}},
    {"CAD_COLABORADOR",
     {{"VENDAS", "ID_VENDEDOR", "venda", "vendas"},
      {"PEDIDOS", "VENDEDOR", "pedido de venda", "pedidos de venda"},
      {"FIN_CTARECEBER", "VENDEDOR", "título a receber", "títulos a receber"},
      {"FIN_CARTAO", "VENDEDOR", "lançamento de cartão", "lançamentos de cartão"},
      {"CAIXA", "ID_VENDEDOR", "turno de caixa", "turnos de caixa"},
      {"ENTREGAS", "ID_ENTREGADOR", "entrega", "entregas"},
      {"CONFIG_EMPRESAS", "FK_VENDPADRAO", "empresa que o tem como vendedor padrão",
       "empresas que o têm como vendedor padrão"}}},
    {"CONTA_CORRENTE",
     {{"CONTA_CORRENTE_MOVIMENTO", "CTA_CORRENTE", "movimento bancário", "movimentos bancários"},
      {"FIN_CTARECEBER", "CONTA_CREDITO", "título a receber", "títulos a receber"},
      {"FIN_CTAPAGAR", "CONTA_CREDITO", "título a pagar", "títulos a pagar"},
      {"FIN_CARTAO", "CONTACAIXA", "lançamento de cartão", "lançamentos de cartão"},
      {"CONFIG_EMPRESAS", "PIX_IDBANCO", "empresa que a usa como conta do PIX",
       "empresas que a usam como conta do PIX"}}},
    {"CAD_FORMAPAGTO",
     {{"VENDAS", "ID_FORMAPAGTO", "venda", "vendas"},
      {"PEDIDOS", "FORMAPAGTO", "pedido de venda", "pedidos de venda"},
      {"FIN_CTARECEBER", "FORMA_PAGTO", "título a receber", "títulos a receber"},
      {"FIN_CTAPAGAR", "FORMA_PAGTO", "título a pagar", "títulos a pagar"},
      {"FIN_CARTAO", "FORMA_PAGTO", "lançamento de cartão", "lançamentos de cartão"},
      {"CAIXA_MOVIMENTO", "FORMA_PAGTO", "movimento de caixa", "movimentos de caixa"}}},
    {"TPRECO",
     {{"VENDAS", "TABELA", "venda", "vendas"},
      {"PEDIDOS", "TABELA", "pedido de venda", "pedidos de venda"}}},
    {"CAD_USUARIO",
     {{"CAIXA", "ID_USUARIO", "turno de caixa", "turnos de caixa"},
      {"VENDAS", "ID_USUARIO", "venda", "vendas"},
      {"CAIXA_MOVIMENTO", "ID_USUARIO", "movimento de caixa", "movimentos de caixa"},
      {"COFRE_MOVIMENTO", "ID_USUARIO", "movimento do cofre", "movimentos do cofre"},
      {"CONTA_CORRENTE_MOVIMENTO", "ID_USUARIO", "movimento bancário", "movimentos bancários"},
      {"MOV_ESTOQUE", "USUARIO_ID", "movimento de estoque", "movimentos de estoque"}}},
    {"CAD_PRODUTOS",
     {{"VENDAS_ITENS", "ID_PRODUTO", "NF-e em digitação", "NF-e em digitação",
       "EXISTS (SELECT 1 FROM VENDAS V WHERE V.CODIGO = VENDAS_ITENS.CODIGO AND V.STATUS = 'ABERTO' "
       "AND V.TIPO_NF = 'NFE')",
       "COUNT(DISTINCT CODIGO)"},
      {"VENDAS_ITENS", "ID_PRODUTO", "venda em aberto", "vendas em aberto",
       "EXISTS (SELECT 1 FROM VENDAS V WHERE V.CODIGO = VENDAS_ITENS.CODIGO AND V.STATUS = 'ABERTO' "
       "AND COALESCE(V.TIPO_NF, '') <> 'NFE')",
       "COUNT(DISTINCT CODIGO)"},
      {"VENDAS_ITENS", "ID_PRODUTO", "venda", "vendas",
       "NOT EXISTS (SELECT 1 FROM VENDAS V WHERE V.CODIGO = VENDAS_ITENS.CODIGO AND V.STATUS = 'ABERTO')",
       "COUNT(DISTINCT CODIGO)"},
      {"PEDIDOS_ITENS", "ID_PRODUTO", "pedido de venda", "pedidos de venda", nullptr, "COUNT(DISTINCT CODIGO)"},
      {"COMPRAS_ITENS", "IDPRODUTO", "item de compra", "itens de compra"},
      {"MOV_ESTOQUE", "PRODUTO_CODIGO", "movimento de estoque", "movimentos de estoque"},
      {"BALANCO_ESTOQUE_ITENS", "FK_PRODUTO", "item de balanço de estoque", "itens de balanço de estoque"},
      {"CONTROLE_LOTES", "PRODUTO_CODIGO", "lote", "lotes"}}},
    {"CAD_GRUPO",
     {{"CAD_PRODUTOS", "GRUPO", "produto", "produtos"},
      {"TPRECO", "GRUPO", "tabela de preço", "tabelas de preço"}}},
    {"CAD_SUBGRUPO",
     {{"CAD_PRODUTOS", "SUBGRUPO", "produto", "produtos"},
      {"TPRECO", "SUBGRUPO", "tabela de preço", "tabelas de preço"}}},
    {"CAD_NCM", {{"CAD_PRODUTOS", "ID_NCM", "produto", "produtos"}}},
    {"CAD_BANCOS",
     {{"CONTA_CORRENTE", "BANCO", "conta corrente", "contas correntes"},
      {"CONTA_CORRENTE_BOLETO", "BANCO", "configuração de boleto", "configurações de boleto"}}},
    {"PLANO_CONTAS_DETALHES",
     {{"PLANO_CONTAS_DETALHES", "ID_PAI", "conta filha", "contas filhas"},
      {"VENDAS", "ID_PLANO_CONTAS", "venda", "vendas"},
      {"COMPRAS", "ID_PLANO_CONTAS", "compra", "compras"},
      {"FIN_CTARECEBER", "ID_PLANO_CONTA", "título a receber", "títulos a receber"},
      {"FIN_CTARECEBER", "PLANO_CONTAS", "título a receber", "títulos a receber", nullptr, nullptr, true},
      {"FIN_CTAPAGAR", "ID_PLANO_CONTA", "título a pagar", "títulos a pagar"},
      {"FIN_CTAPAGAR", "PLANO_CONTAS", "título a pagar", "títulos a pagar", nullptr, nullptr, true},
      {"FIN_CARTAO", "PLANO_CONTAS", "lançamento de cartão", "lançamentos de cartão", nullptr, nullptr, true},
      {"CAIXA_MOVIMENTO", "PLN_CONTA", "movimento de caixa", "movimentos de caixa", nullptr, nullptr, true},
      {"CONTA_CORRENTE_MOVIMENTO", "PLN_CONTA", "movimento bancário", "movimentos bancários", nullptr, nullptr, true},
      {"CONFIG_EMPRESAS", nullptr, "empresa que a usa como conta padrão", "empresas que a usam como conta padrão",
       "PLA_CONTAS_VENDACANCELADA = :CODIGO OR PLA_CONTAS_FORNECEDOR = :CODIGO OR PLA_CONTAS_COMISSAO = :CODIGO "
       "OR PLA_CONTAS_VENDASPADRAO = :CODIGO OR PLA_CONTAS_PGTOMULTA = :CODIGO OR PLA_CONTAS_PGTOJUROS = :CODIGO "
       "OR PLA_CONTAS_DESC_CONCEDIDO = :CODIGO OR PLA_CONTAS_RECEBJUROS = :CODIGO "
       "OR PLA_CONTAS_RECEBEMULTA = :CODIGO OR PLA_CONTAS_DESC_RECEBIDO = :CODIGO"}}},
};

// Runs a COUNT statement and returns its first column. The code can reach the SQL only under the
// names :CODIGO and :TEXTO, the two that are bound here.
qint64 contar(db::Transaction& t, const QString& ASql, int ACodigo)
{
    db::Query q(t.database(), t, ASql);
    // Bound only when the SQL mentions it, since entries matched by text carry no :CODIGO. A name
    // repeated in the statement, as in the CONFIG_EMPRESAS condition, is set once.
    if (ASql.contains(QLatin1String(":CODIGO")))
        q.setInt(QStringLiteral("CODIGO"), ACodigo);
    if (ASql.contains(QLatin1String(":TEXTO")))
        q.setString(QStringLiteral("TEXTO"), QString::number(ACodigo));
    q.open();
    // A COUNT gives a row even when nothing matches; the end test only keeps field 0 from being
    // read without a row.
    return q.eof() ? 0 : q.field(0).asInt64();
}

// How many rows of that place point at the code.
qint64 contar(db::Transaction& t, const Referencia& r, int ACodigo)
{
    // A product in open sales gives "ID_PRODUTO = :CODIGO AND (EXISTS ...)"; the CONFIG_EMPRESAS
    // entry of the chart of accounts has no column and gives the bracketed condition alone.
    QStringList filtros;
    if (r.coluna)
        filtros << (r.texto ? QStringLiteral("TRIM(%1) = :TEXTO") : QStringLiteral("%1 = :CODIGO")).arg(QLatin1String(r.coluna));
    // The parentheses keep a condition made of ORs whole; without them a joined AND would bind to
    // its first alternative only.
    if (r.condicao)
        filtros << QStringLiteral("(%1)").arg(QLatin1String(r.condicao));
    // The three values go into a single arg call, which replaces them together, so a percent sign
    // inside a condition would not be taken for a placeholder.
    return contar(t,
                  QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                      .arg(r.contagem ? QLatin1String(r.contagem) : QLatin1String("COUNT(*)"), QLatin1String(r.tabela),
                           filtros.join(QStringLiteral(" AND "))),
                  ACodigo);
}

// Count with its noun: 1 gives "1 venda", 4 gives "4 vendas". Recusa drops places without rows
// beforehand, so zero does not get here.
QString quantos(qint64 n, const char* singular, const char* plural)
{
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(n == 1 ? singular : plural));
}

// Joins the parts as a Portuguese list: "2 vendas", "1 entrega" and "3 compras" become "2 vendas,
// 1 entrega e 3 compras".
QString juntar(const QStringList& partes)
{
    // With no part or a single one there is no "e" to place, and last() below must not be called
    // on an empty list.
    if (partes.size() <= 1)
        return partes.join(QString());
    return partes.mid(0, partes.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" e ") + partes.last();
}

// The refusals of a user that no reference explains: the logged user, the last administrator, an
// open shift.
QString recusaUsuario(db::Transaction& t, int ACodigo, const QString& ADescricao, int AUsuarioLogado)
{
    // Comes before the queries, so the logged user reads this reason even when also the last
    // administrator or the holder of an open shift.
    if (ACodigo == AUsuarioLogado)
        return QStringLiteral("O usuário %1 é o usuário desta sessão e não pode excluir a si mesmo.").arg(ADescricao);
    // Code 1 counts as an administrator whatever its level says. The outer parentheses are needed
    // because the fragment is appended after an AND in both queries below.
    const QString administrador = QStringLiteral("(CODIGO = 1 OR UPPER(TRIM(NIVEL)) = 'ADMIN')");
    const bool ehAdministrador =
        contar(t, QStringLiteral("SELECT COUNT(*) FROM CAD_USUARIO WHERE CODIGO = :CODIGO AND ") + administrador, ACodigo) > 0;
    // Another administrator counts only when active and not blocked, and a null BLOQUEADO reads as
    // not blocked. With administrators 1 and 7 and 7 blocked, deleting 1 finds 0 others and is
    // refused.
    if (ehAdministrador
        && contar(t,
                  QStringLiteral("SELECT COUNT(*) FROM CAD_USUARIO WHERE CODIGO <> :CODIGO AND ATIVO = 'SIM' AND "
                                 "COALESCE(BLOQUEADO, 'NAO') <> 'SIM' AND ")
                      + administrador,
                  ACodigo)
               == 0)
        return QStringLiteral("O usuário %1 é o único administrador ativo: sem ele ninguém poderia conceder direitos "
                              "nem administrar o sistema. Cadastre outro administrador antes de excluí-lo.")
            .arg(ADescricao);
    // Only open shifts are refused with this text. Closed ones are found later by the CAIXA entry
    // of the table and named there as "turno de caixa".
    if (contar(t, QStringLiteral("SELECT COUNT(*) FROM CAIXA WHERE ID_USUARIO = :CODIGO AND STATUS = 'ABERTO'"), ACodigo) > 0)
        return QStringLiteral("O usuário %1 tem um caixa aberto: feche o caixa antes de excluí-lo, ou o seu dinheiro "
                              "nunca chegaria ao cofre.")
            .arg(ADescricao);
    // Empty here does not yet allow the delete: Recusa goes on to count the references.
    return {};
}

} // namespace

// Only counts, so it can be asked more than once for one delete: the register screen calls it
// before the confirmation and again inside the deleting transaction.
QString TExclusaoCadastro::Recusa(db::Transaction& ATransacao, const QString& ATabela, int ACodigo,
                                  const QString& ADescricao, int AUsuarioLogado)
{
    const QString tabela = ATabela.trimmed().toUpper();
    for (const Cadastro& cadastro : kCadastros) {
        if (tabela != QLatin1String(cadastro.tabela))
            continue;
        // Goes before the general counts so that an operator with an open shift is told to close
        // it, not merely that shifts keep the user's code.
        if (tabela == QLatin1String("CAD_USUARIO")) {
            const QString recusa = recusaUsuario(ATransacao, ACodigo, ADescricao, AUsuarioLogado);
            if (!recusa.isEmpty())
                return recusa;
        }
        QStringList partes;
        // One place may keep the code in two columns (a title's account by code and as text): the
        // words are said once, with the larger count.
        QList<std::pair<const Referencia*, qint64>> achados;
        // Each place is counted, without stopping at the first hit, so that one refusal can name
        // them all.
        for (const Referencia& r : cadastro.referencias) {
            const qint64 n = contar(ATransacao, r, ACodigo);
            if (n <= 0)
                continue;
            // Compares the characters and not the pointers, because equal literals in two entries
            // need not share an address.
            auto mesmo = std::find_if(achados.begin(), achados.end(), [&r](const auto& a) {
                return qstrcmp(a.first->singular, r.singular) == 0;
            });
            // A title may hold the account in both columns, so adding would count it twice: 3
            // titles found by ID_PLANO_CONTA and 5 by PLANO_CONTAS read "5 títulos a receber", not
            // 8.
            if (mesmo == achados.end())
                achados.append({&r, n});
            else
                mesmo->second = std::max(mesmo->second, n);
        }
        for (const auto& [r, n] : achados)
            partes << quantos(n, r->singular, r->plural);
        if (partes.isEmpty())
            return {};
        return QStringLiteral("O registro %1 não pode ser excluído: os registros do sistema guardam o seu código "
                              "em %2.\r\nPara que não seja mais usado, marque-o como inativo.")
            .arg(ADescricao, juntar(partes));
    }
    // The table has no entry in kCadastros and nothing was counted. A new register needs an entry
    // there before its references can hold back a delete.
    return {};
}

} // namespace tolv::app
