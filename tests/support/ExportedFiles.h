#pragma once
// Reading back the files the program exports, with outside tools as a user's program would:
// spreadsheets (.xlsx) unpacked with `unzip -p`, PDFs turned to text with `pdftotext`.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace tolv::test {

struct XlsxCell
{
    QString text;      // the value as written in the file (numbers as their decimal text)
    bool number = false; // a numeric cell (dates are numbers too)
    QString format;    // the number format of its style ("" for the general format)
};

// The first sheet's cells by reference ("A1", "B2", ...). Fails the test when the file does not
// unpack.
QMap<QString, XlsxCell> readXlsx(const QString& fileName);
// A part of the package as it is stored ("xl/workbook.xml").
QString xlsxPart(const QString& fileName, const QString& part);

// The standard output of a tool run with these arguments; fails the test (ADD_FAILURE) when it does
// not run or ends with an exit code not in `accepted`.
QString toolOutput(const QString& program, const QStringList& arguments, const QList<int>& accepted = {0});

// The PDF's text, pages in order, in reading order (`pdftotext -raw`).
QString pdfText(const QString& fileName);

} // namespace tolv::test
