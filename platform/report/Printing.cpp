/*
 * Sends a document to the installed hook or, when there is none, to a system printer. print picks
 * the route; the printer route resolves the name, sets up the job and draws each page with
 * renderPage. The hook is shared by all threads and is read and replaced only under hookMutex.
 */
#include "platform/report/Printing.h"

#include "platform/core/Errors.h"
#include "platform/core/UserMessageError.h"
#include "platform/report/Document.h"
#include "platform/report/Output.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <mutex>

namespace tolv::report {

namespace {

std::mutex hookMutex;

// Callers must hold hookMutex while they use the returned reference.
PrinterHook& currentHook()
{
    static PrinterHook hook;
    return hook;
}

// The size is given in portrait form because QPageLayout swaps the sides for landscape. FuzzyMatch
// lets a size a fraction of a millimetre off count as the standard paper.
QPageLayout layoutOf(const Page& page)
{
    const QSizeF portrait = page.landscape ? page.size.transposed() : page.size;
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
                       page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

void printOnSystemPrinter(const Document& document, const PrintOptions& options)
{
    // Leaves before a job is started, so an empty document does not feed a blank sheet.
    if (document.pages.empty())
        return;
    QPrinter printer(QPrinter::HighResolution);
    const QString name = resolvePrinterName(options.printer);
    if (!name.isEmpty())
        printer.setPrinterName(name);
    printer.setDuplex(QPrinter::DuplexNone);
    printer.setCopyCount(std::max(1, options.copies));
    printer.setDocName(options.title.isEmpty() ? document.title : options.title);
    // Puts the origin at the paper's edge instead of the printable area, as the page coordinates
    // expect.
    printer.setFullPage(true);
    printer.setPageLayout(layoutOf(document.pages.front()));
    // Told in words, as it stands: what failed and what the user can do.
    if (printer.printerName().isEmpty())
        throw core::UserMessageError(QStringLiteral("Não há impressora instalada neste computador: instale uma impressora "
                                                    "(ou defina uma como padrão) e imprima de novo."));
    QPainter painter;
    if (!painter.begin(&printer))
        throw core::UserMessageError(QStringLiteral("Não foi possível iniciar a impressão na impressora \"%1\": verifique "
                                                    "se ela está ligada e instalada e imprima de novo.")
                                         .arg(printer.printerName()));
    const double s = printer.resolution() / 25.4;
    bool first = true;
    for (const Page& page : document.pages) {
        if (!first) {
            // Applies to the page that newPage starts, so the order matters.
            printer.setPageLayout(layoutOf(page));
            printer.newPage();
        }
        first = false;
        renderPage(painter, page, s);
    }
    painter.end();
}

} // namespace

// Returns the hook it replaces, so the caller can put it back later; an empty hook restores
// printing on the system printer.
PrinterHook setPrinterHook(PrinterHook hook)
{
    std::lock_guard lock(hookMutex);
    PrinterHook previous = std::move(currentHook());
    currentHook() = std::move(hook);
    return previous;
}

// The name must match exactly, apart from outer blanks. An unknown one falls back to the default
// printer, and the result is empty when there is none.
QString resolvePrinterName(const QString& name)
{
    const QString wanted = name.trimmed();
    if (!wanted.isEmpty() && QPrinterInfo::availablePrinterNames().contains(wanted))
        return wanted;
    return QPrinterInfo::defaultPrinterName();
}

void print(const Document& document, const PrintOptions& options)
{
    PrinterHook hook;
    {
        std::lock_guard lock(hookMutex);
        // Copied so that the call below runs without the lock: a hook may then call setPrinterHook
        // without a deadlock, and a long print does not hold up other threads.
        hook = currentHook();
    }
    if (hook)
        hook(document, options);
    else
        printOnSystemPrinter(document, options);
}

} // namespace tolv::report
