#pragma once
// One receipt text printed on the receipt printer: reset and condensed print before it, full cut
// and reset after it, the tags translated and the text converted to the printer's code page.
#include "app/utilitarios/ModeloPosPrinter.h"

#include <QString>

namespace tolv::app {

class TImpressaoCupom
{
public:
    // The buffer lines of a receipt: "</zera><c>" + text + "</c>", then "</corte_total></zera>".
    static QStringList Buffer(const QString& ATexto);
    // Prints one copy on that printer; the printer is deactivated afterwards in every case. The
    // printer's errors (model, port, time-out) pass to the caller.
    static void Imprimir(TPosPrinterModelo AModelo, const QString& APorta, const QString& ATexto);
};

} // namespace tolv::app
