#pragma once
// The ports the settings screens offer: the serial devices and the print queues of this computer.
#include <QList>
#include <QString>

namespace tolv::devices {

struct PortInfo
{
    QString name;          // the text to store as the port ("/dev/ttyUSB0", "RAW:Recibo")
    QString description;
    bool usb = false;      // a USB serial adapter or a queue printing to a USB device
};

// Serial devices first, then the print queues, each group in name order.
QList<PortInfo> listPorts();

} // namespace tolv::devices
