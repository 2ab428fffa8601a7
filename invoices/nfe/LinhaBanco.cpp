/*
 * Turns database rows into column -> value maps and maps back into INSERT and UPDATE statements,
 * all inside the transaction the caller passes, which nothing here commits or rolls back. The
 * statements are built from the map's own keys, so a caller decides what is written by what it
 * puts in the row. The readers of single columns and the item gross work on such maps without
 * touching the database.
 */
#include "invoices/nfe/LinhaBanco.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QDate>
#include <QDateTime>

namespace tolv::invoices::nfe {

namespace {

void Vincular(db::Query& q, const db::Params& aParametros)
{
    for (const auto& [nome, valor] : aParametros)
        q.setParam(nome, valor);
}

// Columns in a fixed order, so the same row always gives the same statement.
QStringList Colunas(const db::Row& aLinha)
{
    QStringList colunas = aLinha.keys();
    colunas.sort();
    return colunas;
}

} // namespace

QList<db::Row> LerLinhas(db::Transaction& aTransacao, const QString& aSql, const db::Params& aParametros)
{
    db::Query q(aTransacao.database(), aTransacao, aSql);
    Vincular(q, aParametros);
    QList<db::Row> linhas;
    for (q.open(); !q.eof(); q.next()) {
        db::Row linha;
        // Upper-casing the names lets the callers look columns up by upper-case constants,
        // whatever case the statement used.
        for (int c = 0; c < q.fieldCount(); ++c)
            linha.insert(q.field(c).name().toUpper(), q.field(c).asVariant());
        linhas.append(linha);
    }
    return linhas;
}

db::Row LerLinha(db::Transaction& aTransacao, const QString& aSql, const db::Params& aParametros)
{
    const QList<db::Row> linhas = LerLinhas(aTransacao, aSql, aParametros);
    return linhas.isEmpty() ? db::Row() : linhas.first();
}

QVariant InserirLinha(db::Transaction& aTransacao, const QString& aTabela, const db::Row& aLinha, const QString& aRetorno)
{
    // The row needs at least one column: an empty map would give empty column and value lists.
    // With {A, B} and aRetorno ID the text is INSERT INTO T (A, B) VALUES (:A, :B) RETURNING ID.
    const QStringList colunas = Colunas(aLinha);
    QStringList marcas;
    for (const QString& coluna : colunas)
        marcas << QLatin1Char(':') + coluna;
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(aTabela, colunas.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", ")));
    if (!aRetorno.isEmpty())
        sql += QStringLiteral(" RETURNING ") + aRetorno;
    db::Query q(aTransacao.database(), aTransacao, sql);
    for (const QString& coluna : colunas)
        q.setParam(coluna, aLinha.value(coluna));
    if (aRetorno.isEmpty()) {
        q.execute();
        return {};
    }
    // With RETURNING the statement yields a row, so it is opened as a query and its single field
    // read, instead of executed.
    q.open();
    return q.field(0).asVariant();
}

void AtualizarLinha(db::Transaction& aTransacao, const QString& aTabela, const db::Row& aLinha, const QStringList& aChaves)
{
    QStringList atribuicoes, condicoes;
    for (const QString& coluna : Colunas(aLinha)) {
        // Key names are compared exactly, so they must have the same case as the row's columns.
        if (!aChaves.contains(coluna))
            atribuicoes << QStringLiteral("%1 = :%1").arg(coluna);
    }
    for (const QString& chave : aChaves)
        condicoes << QStringLiteral("%1 = :%1").arg(chave);
    // A row holding only its keys has nothing to set, and an empty SET list would not be valid
    // SQL.
    if (atribuicoes.isEmpty())
        return;
    db::Query q(aTransacao.database(), aTransacao,
                QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                    .arg(aTabela, atribuicoes.join(QStringLiteral(", ")), condicoes.join(QStringLiteral(" AND "))));
    // Binds the key columns too, as the WHERE uses them: aLinha must therefore hold each name in
    // aChaves.
    for (auto it = aLinha.cbegin(); it != aLinha.cend(); ++it)
        q.setParam(it.key(), it.value());
    q.execute();
}

core::Currency Valor(const db::Row& aLinha, const QString& aColuna)
{
    const QVariant v = aLinha.value(aColuna);
    return v.isNull() || !v.isValid() ? core::Currency() : core::Currency::fromDouble(v.toDouble());
}

int Inteiro(const db::Row& aLinha, const QString& aColuna)
{
    const QVariant v = aLinha.value(aColuna);
    // Going through double drops the decimals toward zero: 2.9 gives 2.
    return v.isNull() || !v.isValid() ? 0 : int(v.toDouble());
}

QString Texto(const db::Row& aLinha, const QString& aColuna) { return aLinha.value(aColuna).toString().trimmed(); }

QVariant ValorBanco(core::Currency aValor) { return aValor.toDouble(); }

core::Currency ValorProduto(core::Currency aUnitario, core::Currency aQuantidade, core::Currency aReferenciada,
                            core::Currency aBrutoGuardado)
{
    if (aReferenciada > 0)
        return aBrutoGuardado.rounded(2);
    // For instance 1.234 x 3 = 3.702 gives 3.70.
    return core::produtoArredondado(aUnitario.rounded(3), aQuantidade.rounded(4), 2);
}

std::vector<core::Currency> PesosDosItens(const QList<db::Row>& aItens)
{
    // One weight per item, in the order of aItens, so a weight's index is its item's index.
    std::vector<core::Currency> pesos;
    for (const db::Row& item : aItens)
        pesos.push_back(ValorProduto(Valor(item, QStringLiteral("VLR_UNIT")), Valor(item, QStringLiteral("QUANTIDADE")),
                                     Valor(item, QStringLiteral("QTDE_REFERENCIADA")),
                                     Valor(item, QStringLiteral("VLR_TOTAL")) + Valor(item, QStringLiteral("VLR_DESCONTO"))));
    return pesos;
}

} // namespace tolv::invoices::nfe
