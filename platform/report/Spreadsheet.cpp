/*
 * Writes a table of variants to an .xlsx file through libxlsxwriter. The folder and workbook come
 * first, then the shared formats and column widths, then the caption row and the records from top
 * to bottom, and at last the close, which puts the file on disk. Each value's type picks the kind
 * of cell, and masks are turned into cell formats that are created once and reused. Library errors
 * from writing cells or closing become a FileError that names the file.
 */
#include "platform/report/Spreadsheet.h"

#include "platform/core/Errors.h"
#include "platform/report/NumberMask.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <xlsxwriter.h>

#include <algorithm>
#include <memory>

namespace tolv::report {

namespace {

// Frees the workbook when an exception leaves the writer early. The close result is dropped here,
// since the first error is already on its way to the caller.
struct WorkbookCloser
{
    void operator()(lxw_workbook* w) const
    {
        if (w)
            workbook_close(w);
    }
};

// Turns "Vendas 01/02" into "Vendas 01-02". Apostrophes are stripped at both ends because a sheet
// name may not begin or end with one, while those inside stay. A name with nothing left gets a
// default, as a sheet needs a name.
QString sheetNameOf(const QString& name)
{
    QString out;
    for (const QChar c : name)
        out += QStringLiteral("[]:*?/\\").contains(c) ? QLatin1Char('-') : c;
    out = out.trimmed();
    while (out.startsWith(QLatin1Char('\'')))
        out.remove(0, 1);
    while (out.endsWith(QLatin1Char('\'')))
        out.chop(1);
    // 31 characters as the spreadsheet counts them (UTF-16 units here, which is what it counts).
    out = out.left(31);
    return out.isEmpty() ? QStringLiteral("Planilha1") : out;
}

// Goes by the stored type, not by what could be converted: a string "00123" is not a number here,
// so it is written as text and keeps its zeros.
bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

lxw_datetime toLxw(const QDateTime& dt)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    // Date and time are taken as the value shows them, with no time zone conversion. Milliseconds
    // become a fraction of the seconds: 5 s and 250 ms give 5.25.
    return lxw_datetime{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
}

void check(lxw_error error, const QString& fileName)
{
    if (error != LXW_NO_ERROR)
        throw core::FileError(QStringLiteral("Não foi possível gravar a planilha %1: %2")
                                  .arg(fileName, QString::fromUtf8(lxw_strerror(error))));
}

} // namespace

void writeXlsx(const QString& fileName, const QString& sheetName, const QList<SheetColumn>& columns,
               const QList<QVariantList>& rows)
{
    const QFileInfo info(fileName);
    // mkpath also succeeds when the folder already exists, so only a real failure throws.
    if (!QDir().mkpath(info.absolutePath()))
        throw core::FileError(QStringLiteral("Não foi possível criar a pasta %1.").arg(info.absolutePath()));

    const QByteArray path = QFile::encodeName(info.absoluteFilePath());
    lxw_workbook_options options{};
    // In this mode a row is flushed once a later one begins, so cells must be written row by row
    // and cannot be revisited.
    options.constant_memory = LXW_TRUE; // rows go out in order; memory stays flat for large reports
    std::unique_ptr<lxw_workbook, WorkbookCloser> book(workbook_new_opt(path.constData(), &options));
    if (!book)
        throw core::FileError(QStringLiteral("Não foi possível gravar a planilha %1.").arg(fileName));
    lxw_worksheet* sheet = workbook_add_worksheet(book.get(), sheetNameOf(sheetName).toUtf8().constData());
    if (!sheet)
        throw core::FileError(QStringLiteral("Não foi possível gravar a planilha %1.").arg(fileName));

    // Formats belong to the workbook and are freed with it; the pointers must not be used after
    // the close.
    lxw_format* header = workbook_add_format(book.get());
    format_set_bold(header);
    lxw_format* date = workbook_add_format(book.get());
    format_set_num_format(date, "dd/mm/yyyy");
    lxw_format* dateTime = workbook_add_format(book.get());
    format_set_num_format(dateTime, "dd/mm/yyyy hh:mm:ss");
    QHash<QString, lxw_format*> byMask;
    const auto formatOf = [&](const QString& mask) -> lxw_format* {
        // The cache key is the translated format, so different masks with the same result share
        // one format. An empty translation gives a null pointer, which the library takes as the
        // general format.
        const QString excel = NumberMask::parse(mask).spreadsheetFormat();
        if (excel.isEmpty())
            return nullptr;
        lxw_format* f = byMask.value(excel);
        if (!f) {
            f = workbook_add_format(book.get());
            format_set_num_format(f, excel.toUtf8().constData());
            byMask.insert(excel, f);
        }
        return f;
    };
    QList<lxw_format*> numberFormats;
    for (const SheetColumn& c : columns)
        numberFormats << formatOf(c.mask);

    // Widths from the captions and the first rows' texts, in characters.
    for (int c = 0; c < columns.size(); ++c) {
        // Only the first 200 rows are measured, to bound the cost on long reports. The longest
        // text is held between 8 and 60 and gets 2 more for padding: 3 characters give a width of
        // 10, 12 give 14 and 100 give 62.
        qsizetype width = columns[c].caption.size();
        for (int r = 0; r < std::min<int>(int(rows.size()), 200); ++r)
            if (c < rows[r].size())
                width = std::max(width, rows[r][c].toString().size());
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), double(std::clamp<qsizetype>(width, 8, 60)) + 2, nullptr);
    }

    for (int c = 0; c < columns.size(); ++c)
        check(worksheet_write_string(sheet, 0, lxw_col_t(c), columns[c].caption.toUtf8().constData(), header), fileName);

    for (int r = 0; r < rows.size(); ++r) {
        // Row 0 holds the captions, so record 0 goes to row 1.
        const lxw_row_t row = lxw_row_t(r + 1);
        const QVariantList& values = rows[r];
        // Values beyond the last column are dropped, and a short record leaves its remaining cells
        // empty.
        for (int c = 0; c < std::min<int>(int(values.size()), int(columns.size())); ++c) {
            const QVariant& v = values[c];
            const lxw_col_t col = lxw_col_t(c);
            if (v.isNull() || !v.isValid())
                continue;
            if (isNumber(v)) {
                // value() gives an empty string past the end of the list, so a missing or empty
                // row mask falls back to the column's format.
                const QString rowMask = columns[c].rowMasks.value(r);
                check(worksheet_write_number(sheet, row, col, v.toDouble(),
                                             rowMask.isEmpty() ? numberFormats[c] : formatOf(rowMask)),
                      fileName);
            } else if (v.typeId() == QMetaType::QDate) {
                lxw_datetime d = toLxw(QDateTime(v.toDate(), QTime(0, 0)));
                check(worksheet_write_datetime(sheet, row, col, &d, date), fileName);
            } else if (v.typeId() == QMetaType::QDateTime) {
                lxw_datetime d = toLxw(v.toDateTime());
                check(worksheet_write_datetime(sheet, row, col, &d, dateTime), fileName);
            } else {
                const QString text = v.toString();
                // 32767 characters is the most a cell can hold. The library refuses longer text,
                // which would abort the whole file, so the text is cut instead.
                if (!text.isEmpty())
                    check(worksheet_write_string(sheet, row, col, text.left(32767).toUtf8().constData(), nullptr),
                          fileName);
            }
        }
    }
    // workbook_close frees the workbook even when it fails, so ownership is given up first;
    // otherwise the exception from the check would close it a second time.
    lxw_workbook* raw = book.release();
    check(workbook_close(raw), fileName);
}

} // namespace tolv::report
