#pragma once
// The ports the label-layout editor offers: the USB print queues as "USB:" + the queue's name, the
// other print queues and the serial devices of this computer, then the examples of the other kinds
// (parallel, shared queue, file under the base folder, network).
#include <QList>
#include <QStringList>

namespace tolv::devices { struct PortInfo; }

namespace tolv::operations {

// The list from the ports found, in that order.
QStringList PortasEtiqueta(const QList<devices::PortInfo>& AEncontradas);
// The list from this computer's ports; a failure while listing them leaves only the examples.
QStringList ListarPortasEtiqueta();

} // namespace tolv::operations
