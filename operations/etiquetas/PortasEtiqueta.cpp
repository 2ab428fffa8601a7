/*
 * Builds the port list in two steps: ListarPortasEtiqueta queries the devices, and PortasEtiqueta
 * sorts and names what it is given, so the ordering can be run on a made-up list.
 */
#include "operations/etiquetas/PortasEtiqueta.h"

#include "platform/core/BasePath.h"
#include "platform/devices/PortList.h"

namespace tolv::operations {

QStringList PortasEtiqueta(const QList<devices::PortInfo>& AEncontradas)
{
    const QString fila = QStringLiteral("RAW:");
    QStringList usb;
    QStringList outras;
    for (const devices::PortInfo& p : AEncontradas) {
        // The prefix is swapped, not added: a USB "RAW:Balcao" becomes "USB:Balcao". A USB port
        // without "RAW:" keeps its name and goes with the others.
        if (p.usb && p.name.startsWith(fila))
            usb << QStringLiteral("USB:") + p.name.mid(fila.size());
        else
            outras << p.name;
    }
    return usb + outras
         + QStringList{QStringLiteral("LPT1"), QStringLiteral("\\\\localhost\\L42"), core::basePath() + QStringLiteral("/teste.txt"),
                       QStringLiteral("TCP:192.168.0.100:9100")};
}

QStringList ListarPortasEtiqueta()
{
    QList<devices::PortInfo> encontradas;
    try {
        encontradas = devices::listPorts();
    } catch (...) {
        encontradas.clear();
    }
    return PortasEtiqueta(encontradas);
}

} // namespace tolv::operations
