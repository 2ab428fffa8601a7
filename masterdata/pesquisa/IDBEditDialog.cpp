/*
 * Backs the lookup edit with two data sets, one for the search and one for the count, both run on
 * one transaction. A statement from the dialog reaches KeepSearchSql or KeepCountSql, goes to the
 * base class first and is then loaded with its bound values into the matching data set.
 */
#include "masterdata/pesquisa/IDBEditDialog.h"

#include "platform/db/Transaction.h"

namespace tolv::masterdata {

TIDBEditDialog::TIDBEditDialog(QWidget* parent) : TIDBEdit(parent) {}

TIDBEditDialog::TIDBEditDialog(ui::DataSet& DataSource, const QString& DataField, QWidget* parent)
    : TIDBEdit(DataSource, DataField, parent)
{
}

TIDBEditDialog::~TIDBEditDialog()
{
    // An open dialog shows the data sets below; it goes first.
    DestroyDialog();
}

void TIDBEditDialog::SetConnection(db::Transaction* transaction)
{
    connection_ = transaction;
    if (transaction) {
        search_.setTransaction(*transaction);
        count_.setTransaction(*transaction);
    } else {
        // Without a transaction no rows may stay open.
        search_.close();
        count_.close();
    }
}

void TIDBEditDialog::SetConnections(db::Transaction& transaction)
{
    SetConnection(&transaction);
    SetConnectionDialog(&transaction);
}

void TIDBEditDialog::Assign(const TIDBEdit& source)
{
    TIDBEdit::Assign(source);
    // A source of another class leaves the present connection as it is.
    if (const auto* other = qobject_cast<const TIDBEditDialog*>(&source))
        SetConnection(other->connection_);
}

void TIDBEditDialog::putStatement(ui::DataSet& dataSet, const TSearchSql& sql)
{
    dataSet.close();
    // The text goes in before the values, whose names belong to it.
    dataSet.setSql(sql.Sql);
    for (const TSearchSqlParam& p : sql.Params)
        dataSet.setParam(p.Name, p.Value);
}

void TIDBEditDialog::KeepSearchSql(QObject* sender, const TSearchSql& sql)
{
    TIDBEdit::KeepSearchSql(sender, sql);
    putStatement(search_, sql);
}

void TIDBEditDialog::KeepCountSql(QObject* sender, const TSearchSql& sql)
{
    TIDBEdit::KeepCountSql(sender, sql);
    putStatement(count_, sql);
}

} // namespace tolv::masterdata
