/*
 * Collects serial devices and CUPS print queues into one list of port names. Each group is sorted
 * by itself before joining, which keeps serial ports ahead of queues.
 */
#include "platform/devices/PortList.h"

#include <QSerialPortInfo>

#include <cups/cups.h>

#include <algorithm>

namespace tolv::devices {

QList<PortInfo> listPorts()
{
    QList<PortInfo> serial;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        PortInfo p;
        p.name = info.systemLocation();
        p.description = info.description();
        // The name test catches USB adapters for which the system reports no vendor identifier.
        p.usb = info.hasVendorIdentifier() || p.name.contains(QLatin1String("USB"))
             || p.name.contains(QLatin1String("ACM"));
        serial << p;
    }
    auto byName = [](const PortInfo& a, const PortInfo& b) { return a.name < b.name; };
    std::sort(serial.begin(), serial.end(), byName);

    QList<PortInfo> queues;
    cups_dest_t* dests = nullptr;
    const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    for (int i = 0; i < n; ++i) {
        const cups_dest_t& d = dests[i];
        // An instance is a saved set of options for a queue; skipping it keeps the queue from
        // being listed twice.
        if (d.instance)
            continue;
        PortInfo p;
        p.name = QStringLiteral("RAW:") + QString::fromUtf8(d.name);
        const char* info = cupsGetOption("printer-info", d.num_options, d.options);
        p.description = info ? QString::fromUtf8(info) : QString::fromUtf8(d.name);
        const char* uri = cupsGetOption("device-uri", d.num_options, d.options);
        p.usb = uri && QByteArray(uri).startsWith("usb:");
        queues << p;
    }
    // The strings were copied into QString above, so the CUPS array can go.
    cupsFreeDests(n, dests);
    std::sort(queues.begin(), queues.end(), byName);
    return serial + queues;
}

} // namespace tolv::devices
