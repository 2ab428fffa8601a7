#pragma once
// A statement's rows read whole, each a map from column name to value: for reports and other
// readers that lay out a small result after reading it. Runs in a read-only transaction of its
// own; every value goes in through its named parameter.
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantHash>

#include <utility>

namespace tolv::db {

class Database;

using Row = QVariantHash;
using Params = QList<std::pair<QString, QVariant>>;

QList<Row> readRows(Database& database, const QString& sql, const Params& params = {});

} // namespace tolv::db
