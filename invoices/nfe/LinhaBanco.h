#pragma once
// Rows of the NF-e editor's tables held as column -> value maps (the columns of the table's own
// "SELECT *", or the constant names the editor sets), read and written in the caller's
// transaction. A column name never comes from typed text; every value is a bound parameter.
#include "platform/core/Currency.h"
#include "platform/db/Rows.h"

#include <QStringList>
#include <vector>

namespace tolv::db {
class Transaction;
} // namespace tolv::db

namespace tolv::invoices::nfe {

// Every row of a statement, column names upper-cased.
QList<db::Row> LerLinhas(db::Transaction& aTransacao, const QString& aSql, const db::Params& aParametros = {});
// The first row, or an empty map.
db::Row LerLinha(db::Transaction& aTransacao, const QString& aSql, const db::Params& aParametros = {});

// INSERT of every column of aLinha; aRetorno, when given, names a column read back (the code the
// table's trigger assigns).
QVariant InserirLinha(db::Transaction& aTransacao, const QString& aTabela, const db::Row& aLinha,
                      const QString& aRetorno = {});
// UPDATE of every column of aLinha except the key columns, which select the row.
void AtualizarLinha(db::Transaction& aTransacao, const QString& aTabela, const db::Row& aLinha, const QStringList& aChaves);

// A column as money (NULL and a missing column as 0), as a whole number and as trimmed text.
core::Currency Valor(const db::Row& aLinha, const QString& aColuna);
int Inteiro(const db::Row& aLinha, const QString& aColuna);
QString Texto(const db::Row& aLinha, const QString& aColuna);
// Money as the database keeps it (DOUBLE PRECISION columns).
QVariant ValorBanco(core::Currency aValor);

// An item's gross, the document's vProd: its price (three decimals) times its quantity (four),
// rounded once to cents; a return's item valued from the line it gives back (aReferenciada, its
// QTDE_REFERENCIADA, above 0) carries its own share of the line's gross instead, kept as its net
// total plus its discount (aBrutoGuardado = VLR_TOTAL + VLR_DESCONTO).
core::Currency ValorProduto(core::Currency aUnitario, core::Currency aQuantidade, core::Currency aReferenciada,
                            core::Currency aBrutoGuardado);
// The document's weights: each item's gross (ValorProduto), as the composition takes them.
std::vector<core::Currency> PesosDosItens(const QList<db::Row>& aItens);

} // namespace tolv::invoices::nfe
