#pragma once
// The receipt preview window as the toolbox reaches it (TUtilitarios::PDVVisualizar). The window
// belongs to the point of sale, above the application core, which installs it here when it
// starts; the toolbox hands it the terminal's printer model and port and the lines to show.
#include "app/utilitarios/ModeloPosPrinter.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace tolv::app {

// Shows the lines modally, prepared for that printer model and port; returns when it is closed.
using TVisualizadorPDV = std::function<void(TPosPrinterModelo AModelo, const QString& APorta, const QStringList& ATexto)>;

// Installs the process-wide window (an empty function removes it).
void DefinirVisualizadorPDV(TVisualizadorPDV AVisualizador);

} // namespace tolv::app
