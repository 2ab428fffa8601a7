#pragma once
// Sending a document to a printer. Everything goes through a replaceable hook, so tests capture
// the pages instead of spooling a job; without a hook the system printer is used.
#include <QString>

#include <functional>

namespace tolv::report {

struct Document;

struct PrintOptions
{
    QString printer;  // empty or unknown: the default printer
    int copies = 1;   // below 1: one copy
    QString title;    // job name; empty: the document's title
};

using PrinterHook = std::function<void(const Document&, const PrintOptions&)>;

// Puts `hook` in place (an empty hook restores the system printer) and returns the one before.
PrinterHook setPrinterHook(PrinterHook hook);

// Prints through the hook in place. Duplex is off; each page takes its own paper size.
void print(const Document& document, const PrintOptions& options);

// The printer that `print` picks for a name: the named one when the system knows it, else the
// default printer (empty when there is none).
QString resolvePrinterName(const QString& name);

class ScopedPrinterHook
{
public:
    explicit ScopedPrinterHook(PrinterHook hook) : previous_(setPrinterHook(std::move(hook))) {}
    ~ScopedPrinterHook() { setPrinterHook(std::move(previous_)); }
    ScopedPrinterHook(const ScopedPrinterHook&) = delete;
    ScopedPrinterHook& operator=(const ScopedPrinterHook&) = delete;

private:
    PrinterHook previous_;
};

} // namespace tolv::report
