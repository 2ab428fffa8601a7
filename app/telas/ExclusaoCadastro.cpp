#include "app/telas/ExclusaoCadastro.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QStringList>

namespace tolv::app {

namespace {

// A place of the books that keeps a register's code. The names are the program's own (never typed
// text): they are written into the query as they stand, the code is a parameter.
struct Referencia
{
    const char* tabela;
    const char* coluna;
    const char* singular;
    const char* plural;
    const char* condicao = nullptr; // further filter of the referring rows, or none
};

struct Cadastro
{
    const char* tabela;
    std::initializer_list<Referencia> referencias;
};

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
      {"CAD_PRODUTOS", "FORNECEDOR", "produto", "produtos"}}},
    {"CAD_TRANSPORTADORA",
     {{"VENDAS", "ID_TRANSPORTADORA", "venda", "vendas"},
      {"PEDIDOS", "TRANSPORTADORA", "pedido de venda", "pedidos de venda"},
      {"COMPRAS", "TRANSPORTADORA", "compra", "compras"}}},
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
      {"COFRE_MOVIMENTO", "ID_USUARIO", "movimento do cofre", "movimentos do cofre"},
      {"CONTA_CORRENTE_MOVIMENTO", "ID_USUARIO", "movimento bancário", "movimentos bancários"}}},
};

qint64 contar(db::Transaction& t, const QString& ASql, int ACodigo)
{
    db::Query q(t.database(), t, ASql);
    q.setInt(QStringLiteral("CODIGO"), ACodigo);
    q.open();
    return q.eof() ? 0 : q.field(0).asInt64();
}

QString quantos(qint64 n, const char* singular, const char* plural)
{
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(n == 1 ? singular : plural));
}

QString juntar(const QStringList& partes)
{
    if (partes.size() <= 1)
        return partes.join(QString());
    return partes.mid(0, partes.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" e ") + partes.last();
}

// The refusals of a user that no reference explains: the logged user, the last administrator, an
// open shift.
QString recusaUsuario(db::Transaction& t, int ACodigo, const QString& ADescricao, int AUsuarioLogado)
{
    if (ACodigo == AUsuarioLogado)
        return QStringLiteral("O usuário %1 é o usuário desta sessão e não pode excluir a si mesmo.").arg(ADescricao);
    const QString administrador = QStringLiteral("(CODIGO = 1 OR UPPER(TRIM(NIVEL)) = 'ADMIN')");
    const bool ehAdministrador =
        contar(t, QStringLiteral("SELECT COUNT(*) FROM CAD_USUARIO WHERE CODIGO = :CODIGO AND ") + administrador, ACodigo) > 0;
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
    if (contar(t, QStringLiteral("SELECT COUNT(*) FROM CAIXA WHERE ID_USUARIO = :CODIGO AND STATUS = 'ABERTO'"), ACodigo) > 0)
        return QStringLiteral("O usuário %1 tem um caixa aberto: feche o caixa antes de excluí-lo, ou o seu dinheiro "
                              "nunca chegaria ao cofre.")
            .arg(ADescricao);
    return {};
}

} // namespace

QString TExclusaoCadastro::Recusa(db::Transaction& ATransacao, const QString& ATabela, int ACodigo,
                                  const QString& ADescricao, int AUsuarioLogado)
{
    const QString tabela = ATabela.trimmed().toUpper();
    for (const Cadastro& cadastro : kCadastros) {
        if (tabela != QLatin1String(cadastro.tabela))
            continue;
        if (tabela == QLatin1String("CAD_USUARIO")) {
            const QString recusa = recusaUsuario(ATransacao, ACodigo, ADescricao, AUsuarioLogado);
            if (!recusa.isEmpty())
                return recusa;
        }
        QStringList partes;
        for (const Referencia& r : cadastro.referencias) {
            QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :CODIGO")
                              .arg(QLatin1String(r.tabela), QLatin1String(r.coluna));
            if (r.condicao)
                sql += QStringLiteral(" AND ") + QLatin1String(r.condicao);
            const qint64 n = contar(ATransacao, sql, ACodigo);
            if (n > 0)
                partes << quantos(n, r.singular, r.plural);
        }
        if (partes.isEmpty())
            return {};
        return QStringLiteral("O registro %1 não pode ser excluído: os registros do sistema guardam o seu código "
                              "em %2.\r\nPara que não seja mais usado, marque-o como inativo.")
            .arg(ADescricao, juntar(partes));
    }
    return {};
}

} // namespace tolv::app
