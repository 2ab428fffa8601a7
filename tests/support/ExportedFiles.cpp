/*
 * Runs unzip and pdftotext as child processes and turns what they print into values a test can
 * compare. Every run whose exit code matters goes through toolOutput, which records a non-fatal
 * test failure, so the callers carry on with whatever text came back. Reading a sheet first loads
 * the shared strings and the style formats, because the cells refer to both by index.
 */
#include "support/ExportedFiles.h"

#include <QHash>
#include <QList>
#include <QProcess>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace tolv::test {

QString toolOutput(const QString& program, const QStringList& arguments, const QList<int>& accepted)
{
    QProcess p;
    p.start(program, arguments);
    // A tool that cannot start, crashes or runs past 60 seconds yields an empty string.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << program.toStdString() << " did not run";
        return {};
    }
    // An exit code outside the list is recorded, but the output is still returned.
    if (!accepted.contains(p.exitCode()))
        ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

namespace {

QStringList sharedStrings(const QString& fileName)
{
    QStringList strings;
    // The package is listed first because a workbook may have no shared strings, and asking unzip
    // for an absent part ends with a non-zero code, which toolOutput would report as a failure.
    QProcess probe;
    probe.start(QStringLiteral("unzip"), {QStringLiteral("-l"), fileName});
    probe.waitForFinished(60000);
    if (!QString::fromUtf8(probe.readAllStandardOutput()).contains(QLatin1String("xl/sharedStrings.xml")))
        return strings;
    QXmlStreamReader xml(xlsxPart(fileName, QStringLiteral("xl/sharedStrings.xml")));
    QString current;
    while (!xml.atEnd()) {
        xml.readNext();
        // Text split into several runs is joined until the item closes, so the list position stays
        // equal to the index the cells use.
        if (xml.isStartElement() && xml.name() == u"si")
            current.clear();
        else if (xml.isStartElement() && xml.name() == u"t")
            current += xml.readElementText();
        else if (xml.isEndElement() && xml.name() == u"si")
            strings << current;
    }
    return strings;
}

// Number format of each cell style (index of cellXfs), custom formats by their code.
QList<QString> styleFormats(const QString& fileName)
{
    QHash<int, QString> custom;
    QList<QString> formats;
    QXmlStreamReader xml(xlsxPart(fileName, QStringLiteral("xl/styles.xml")));
    // cellStyleXfs holds xf elements too; counting them would shift the indexes that cells refer
    // to.
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"numFmt")
            custom.insert(xml.attributes().value(QLatin1String("numFmtId")).toInt(), xml.attributes().value(QLatin1String("formatCode")).toString());
        else if (xml.isStartElement() && xml.name() == u"cellXfs")
            inCellXfs = true;
        else if (xml.isEndElement() && xml.name() == u"cellXfs")
            inCellXfs = false;
        else if (inCellXfs && xml.isStartElement() && xml.name() == u"xf") {
            const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
            // Format 14 is built in and has no numFmt entry; any other id without one gives an
            // empty string.
            formats << (id == 14 ? QStringLiteral("m/d/yyyy") : custom.value(id));
        }
    }
    return formats;
}

} // namespace

QString xlsxPart(const QString& fileName, const QString& part)
{
    return toolOutput(QStringLiteral("unzip"), {QStringLiteral("-p"), fileName, part});
}

QMap<QString, XlsxCell> readXlsx(const QString& fileName)
{
    const QStringList strings = sharedStrings(fileName);
    const QList<QString> formats = styleFormats(fileName);
    QMap<QString, XlsxCell> cells;
    QXmlStreamReader xml(xlsxPart(fileName, QStringLiteral("xl/worksheets/sheet1.xml")));
    QString ref, type;
    int style = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"c") {
            ref = xml.attributes().value(QLatin1String("r")).toString();
            type = xml.attributes().value(QLatin1String("t")).toString();
            // A cell without a style attribute gets 0, the first style.
            style = xml.attributes().value(QLatin1String("s")).toInt();
        } else if (xml.isStartElement() && (xml.name() == u"v" || xml.name() == u"t")) {
            const QString value = xml.readElementText();
            XlsxCell cell;
            cell.number = type.isEmpty() || type == u"n";
            // For example, B2 with t="s", s="3" and value 5 takes strings[5] as its text and
            // formats[3] as its format.
            cell.text = type == u"s" ? strings.value(value.toInt()) : value;
            cell.format = formats.value(style);
            cells.insert(ref, cell);
        }
    }
    if (xml.hasError())
        ADD_FAILURE() << "sheet1.xml: " << xml.errorString().toStdString();
    return cells;
}

QString pdfText(const QString& fileName)
{
    return toolOutput(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), fileName, QStringLiteral("-")});
}

} // namespace tolv::test
