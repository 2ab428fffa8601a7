#pragma once
// A report's table as a spreadsheet file (.xlsx, Office Open XML): one sheet with the column
// captions in the first row (bold) and one row per record below. Each value keeps its kind: numbers
// are numbers shown with their column's display mask ("#,##0.00", "R$ #,##0.00"), dates are dates
// shown "dd/mm/yyyy", texts are texts; a null value leaves its cell empty.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace tolv::report {

struct SheetColumn
{
    QString caption;
    QString mask; // display mask of numbers (NumberMask); empty: the general format
    QStringList rowMasks; // when given, the mask of each row's number instead (empty: `mask`)
};

// Writes the file (its folder is created when missing). The sheet's name is `sheetName` without
// the characters a sheet name cannot hold, cut to 31 characters. core::FileError when it cannot be
// written.
void writeXlsx(const QString& fileName, const QString& sheetName, const QList<SheetColumn>& columns,
               const QList<QVariantList>& rows);

} // namespace tolv::report
