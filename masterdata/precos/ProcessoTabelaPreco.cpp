/*
 * Rewrites the rows of one price table, either from the product register or from the products'
 * current prices. A run clears the stop flag, reads the adjustment in a short transaction of its
 * own, then counts and writes the rows in a second one, reporting through the callback as it goes.
 * Parar sets the flag that Avancar returns and the row loops test. The two runs treat a failure
 * differently: Gerar lets its transaction roll back, Recalcular commits what it has done and
 * passes the error on.
 */
#include "masterdata/precos/ProcessoTabelaPreco.h"

#include "masterdata/precos/PrecoTabela.h"
#include "platform/core/Currency.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QDateTime>

namespace tolv::masterdata {

using core::Currency;

struct TProcessoTabelaPreco::TAjuste
{
    QString Tipo;
    Currency Percentual;
};

namespace {

// A NULL reference fails the comparison too, so such a product gets no row. The counting and the
// reading query of Gerar share this text, which keeps the total in step with the rows read.
const QString FiltroProdutos = QStringLiteral("FROM CAD_PRODUTOS WHERE REFERENCIA > ''");

QString filtroProdutos(const std::optional<int>& grupo, const std::optional<int>& subGrupo)
{
    QString sql = FiltroProdutos;
    if (grupo)
        sql += QStringLiteral(" AND GRUPO = :GRUPO");
    if (subGrupo)
        sql += QStringLiteral(" AND SUBGRUPO = :SUBGRUPO");
    return sql;
}

// Binds just the parameters that filtroProdutos put in the text, so both must get the same two
// values: with group 5 and no subgroup, only :GRUPO exists and only it is set.
void ligarFiltro(db::Query& q, const std::optional<int>& grupo, const std::optional<int>& subGrupo)
{
    if (grupo)
        q.setInt(QStringLiteral("GRUPO"), *grupo);
    if (subGrupo)
        q.setInt(QStringLiteral("SUBGRUPO"), *subGrupo);
}

} // namespace

TProcessoTabelaPreco::TProcessoTabelaPreco(db::Database& ABanco) : FBanco(ABanco) {}

int TProcessoTabelaPreco::ContarLinhas(int ATabela) const
{
    db::Transaction t(FBanco);
    t.start();
    db::Query q(FBanco, t, QStringLiteral("SELECT COUNT(*) FROM TPRECO_REFERENCIAS WHERE CODIGO = :CODIGO"));
    q.setInt(QStringLiteral("CODIGO"), ATabela);
    q.open();
    const int linhas = q.field(0).asInt();
    q.close();
    t.commit();
    return linhas;
}

// When the table has no record, Tipo stays empty and matches no adjustment: a generation then
// writes 0 and a recalculation keeps each product's price.
TProcessoTabelaPreco::TAjuste TProcessoTabelaPreco::LerAjuste(int ATabela) const
{
    db::Transaction t(FBanco);
    t.start();
    db::Query q(FBanco, t, QStringLiteral("SELECT AJUSTE_TIPO, AJUSTE_VALOR FROM TPRECO WHERE CODIGO = :CODIGO"));
    q.setInt(QStringLiteral("CODIGO"), ATabela);
    q.open();
    TAjuste ajuste;
    if (!q.eof()) {
        ajuste.Tipo = q.field(0).asString().trimmed();
        ajuste.Percentual = Currency::fromDouble(q.field(1).asDouble());
    }
    q.close();
    t.commit();
    return ajuste;
}

void TProcessoTabelaPreco::ApagarLinhas(db::Transaction& ATransacao, int ATabela, int ATotal)
{
    // In slices of keys, reporting Ocupado after each, so window events keep running while a large
    // table is emptied (a stop asked meanwhile takes effect after the first new row: stopping here would
    // leave the table half emptied). "CODIGO + 0" keeps the engine on the key's index.
    db::Query limites(FBanco, ATransacao,
                      QStringLiteral("SELECT MIN(ID), MAX(ID) FROM TPRECO_REFERENCIAS WHERE CODIGO = :CODIGO"));
    limites.setInt(QStringLiteral("CODIGO"), ATabela);
    limites.open();
    // MIN over no rows is NULL: the table has nothing to delete.
    if (limites.field(0).isNull())
        return;
    const qint64 primeiro = limites.field(0).asInt64(), ultimo = limites.field(1).asInt64();
    limites.close();
    constexpr qint64 Fatia = 2000;
    db::Query apagar(FBanco, ATransacao,
                     QStringLiteral("DELETE FROM TPRECO_REFERENCIAS WHERE ID BETWEEN :DE AND :ATE AND CODIGO + 0 = :CODIGO"));
    apagar.prepare();
    apagar.setInt(QStringLiteral("CODIGO"), ATabela);
    // BETWEEN includes both ends, hence the - 1: keys 1 to 4500 go as 1-2000, 2001-4000 and
    // 4001-6000. Rows of other tables may lie within a slice; the CODIGO condition spares them.
    for (qint64 de = primeiro; de <= ultimo; de += Fatia) {
        apagar.setInt64(QStringLiteral("DE"), de);
        apagar.setInt64(QStringLiteral("ATE"), de + Fatia - 1);
        apagar.execute();
        Ocupar(ATotal);
    }
}

// Does not look at the stop flag, so a stop asked during these phases stays pending until the next
// Avancar.
void TProcessoTabelaPreco::Ocupar(int ATotal)
{
    if (FProgresso)
        FProgresso(Ocupado, ATotal);
}

// The flag is read after the callback, so a stop asked inside it already counts for the row just
// reported.
bool TProcessoTabelaPreco::Avancar(int AFeitos, int ATotal)
{
    if (FProgresso)
        FProgresso(AFeitos, ATotal);
    return !FParar;
}

TProcessoTabelaPreco::TResultado TProcessoTabelaPreco::Gerar(int ATabela, std::optional<int> AGrupo,
                                                             std::optional<int> ASubGrupo)
{
    // Cleared before the first report: a stop left by an earlier run must not end this one, and
    // one asked from here on must not be lost.
    FParar = false;
    Ocupar(0); // counting, deleting and sorting come before the first row
    // Read once, so every row of the run gets the same adjustment even if the record changes
    // meanwhile.
    const TAjuste ajuste = LerAjuste(ATabela);
    TResultado resultado;

    // The deletion and every row in one transaction: destroyed on a failure, it rolls them back.
    db::Transaction t(FBanco);
    t.start();
    const QString filtro = filtroProdutos(AGrupo, ASubGrupo);
    int total = 0;
    {
        db::Query contar(FBanco, t, QStringLiteral("SELECT COUNT(*) ") + filtro);
        ligarFiltro(contar, AGrupo, ASubGrupo);
        contar.open();
        total = contar.field(0).asInt();
    }
    // Has to come before the first insert: it picks its rows by CODIGO alone and would take the
    // new ones as well.
    ApagarLinhas(t, ATabela, total);
    db::Query produtos(FBanco, t, QStringLiteral("SELECT REFERENCIA, DESCRICAO, PRC_VENDA ") + filtro
                                      + QStringLiteral(" ORDER BY REFERENCIA"));
    ligarFiltro(produtos, AGrupo, ASubGrupo);
    db::Query inserir(FBanco, t, QStringLiteral("INSERT INTO TPRECO_REFERENCIAS (CODIGO, REFERENCIA, DESCRICAO, PRC_VENDA, "
                                                "DTPRECOALTERADO) VALUES (:CODIGO, :REFERENCIA, :DESCRICAO, :PRC_VENDA, "
                                                ":DTPRECOALTERADO)"));
    inserir.prepare();
    inserir.setInt(QStringLiteral("CODIGO"), ATabela);

    produtos.open();
    // A stop already pending here skips the loop, and the commit below still keeps the deletion.
    if (Avancar(0, total)) {
        for (; !produtos.eof(); produtos.next()) {
            const Currency preco = Currency::fromDouble(produtos.field(2).asDouble());
            inserir.setString(QStringLiteral("REFERENCIA"), produtos.field(0).asString());
            inserir.setString(QStringLiteral("DESCRICAO"), produtos.field(1).asString());
            inserir.setCurrency(QStringLiteral("PRC_VENDA"), CalcularPrecoTabela(ajuste.Tipo, ajuste.Percentual, preco));
            inserir.setDateTime(QStringLiteral("DTPRECOALTERADO"), QDateTime::currentDateTime());
            inserir.execute();
            // Counted after the insert has succeeded, so a stop at row 3 of 10 reports and commits
            // exactly 3 rows.
            ++resultado.Linhas;
            if (!Avancar(resultado.Linhas, total))
                break;
        }
    }
    produtos.close();
    // Leaves the row count for the busy state, since the commit has no progress to show.
    Ocupar(total);
    t.commit();
    // Parado can be true with Linhas equal to the total: a stop asked at the last row or during
    // the final report sets it too.
    resultado.Parado = FParar;
    return resultado;
}

// Updates the rows the table already has; products without a row are not added, and none are
// removed.
TProcessoTabelaPreco::TResultado TProcessoTabelaPreco::Recalcular(int ATabela)
{
    FParar = false;
    Ocupar(0); // counting, deleting and sorting come before the first row
    const TAjuste ajuste = LerAjuste(ATabela);
    TResultado resultado;

    db::Transaction t(FBanco);
    t.start();
    int total = 0;
    {
        db::Query contar(FBanco, t, QStringLiteral("SELECT COUNT(*) FROM TPRECO_REFERENCIAS WHERE CODIGO = :CODIGO"));
        contar.setInt(QStringLiteral("CODIGO"), ATabela);
        contar.open();
        total = contar.field(0).asInt();
    }
    // The product's price as the toolbox reads it (reference trimmed and upper-cased); NULL when
    // no product has the reference any more.
    db::Query linhas(FBanco, t, QStringLiteral("SELECT R.ID, (SELECT P.PRC_VENDA FROM CAD_PRODUTOS P "
                                               "WHERE P.REFERENCIA = UPPER(TRIM(R.REFERENCIA))) AS PRECO "
                                               "FROM TPRECO_REFERENCIAS R WHERE R.CODIGO = :CODIGO ORDER BY R.REFERENCIA"));
    linhas.setInt(QStringLiteral("CODIGO"), ATabela);
    db::Query gravar(FBanco, t, QStringLiteral("UPDATE TPRECO_REFERENCIAS SET PRC_VENDA = :PRC_VENDA, "
                                               "DTPRECOALTERADO = :DTPRECOALTERADO WHERE ID = :ID"));
    gravar.prepare();
    // The handler is needed because the transaction, left to its destructor, would roll back the
    // rows already updated.
    try {
        linhas.open();
        if (Avancar(0, total)) {
            for (; !linhas.eof(); linhas.next()) {
                const Currency preco = Currency::fromDouble(linhas.field(1).asDouble());
                gravar.setInt(QStringLiteral("ID"), linhas.field(0).asInt());
                gravar.setCurrency(QStringLiteral("PRC_VENDA"), RecalcularItem(ajuste.Tipo, ajuste.Percentual, preco));
                gravar.setDateTime(QStringLiteral("DTPRECOALTERADO"), QDateTime::currentDateTime());
                gravar.execute();
                ++resultado.Linhas;
                if (!Avancar(resultado.Linhas, total))
                    break;
            }
        }
        linhas.close();
    } catch (...) {
        // The rows recalculated before the failure stay; the failed statement left nothing.
        try {
            // The reading query may still be open if the failure came inside the loop; it is
            // closed before the commit, as on the normal path.
            if (linhas.isOpen())
                linhas.close();
            t.commit();
        } catch (...) {
        }
        // Rethrows the first failure: the inner handler has ended by now, so an error from closing
        // or committing does not replace it.
        throw;
    }
    Ocupar(total);
    t.commit();
    resultado.Parado = FParar;
    return resultado;
}

} // namespace tolv::masterdata
