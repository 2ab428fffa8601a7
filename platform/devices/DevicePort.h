#pragma once
// The ports of the devices (receipt and label printers). A port is named by the text of the
// terminal settings and opened per job: opened, written whole and closed again.
//
//   "TCP:host:port"      a TCP connection (port 9100 when none is given)
//   "COM1", "COM2", ...  the serial devices /dev/ttyS0, /dev/ttyS1, ...; /dev/ttyS*, /dev/ttyUSB*,
//                        /dev/ttyACM* and pseudo-terminals (/dev/pts/*) are serial devices as named
//   "LPT1", "LPT2", ...  the parallel devices /dev/lp0, /dev/lp1, ...
//   "RAW:name", "USB:name", "\\host\name"
//                        the print queue `name` of this computer, sent as a raw job
//   anything else        a file: a job rewrites it whole, or is added whole at its end when the
//                        settings say so (the later jobs of one print); a relative name lies
//                        under the base folder, a Windows drive path ("C:\...") is refused
#include <QByteArray>
#include <QString>
#include <functional>

namespace tolv::devices {

enum class PortKind { Tcp, Serial, Parallel, PrintQueue, File };

struct PortAddress
{
    PortKind kind = PortKind::File;
    QString target;        // host, device path, queue name or file path
    quint16 tcpPort = 0;   // TCP only
};

// How the text of the settings is read; DeviceError for an empty name, a bad TCP port number or a
// Windows drive path.
PortAddress parsePort(const QString& port);

enum class SerialParity { None, Even, Odd, Mark, Space };
enum class SerialStopBits { One, OneAndHalf, Two };
enum class SerialFlowControl { None, Hardware, Software };

struct SerialSettings
{
    qint32 baudRate = 9600;
    int dataBits = 8;   // 5 to 8
    SerialParity parity = SerialParity::None;
    SerialStopBits stopBits = SerialStopBits::One;
    SerialFlowControl flowControl = SerialFlowControl::None;
};

struct PortSettings
{
    int timeoutMs = 3000;     // for opening and for writing the whole job; 0 or less: no limit
    SerialSettings serial;
    QString jobName;          // the name of a print-queue job
    bool appendToFile = false; // a file port: the job goes after what the file holds
};

// Opens the port, writes `data` whole and closes the port: one job. DeviceError (Portuguese,
// naming the port) when the port cannot be opened, the write fails or the time-out passes.
void sendJob(const QString& port, const QByteArray& data, const PortSettings& settings);

// Sends a raw job to a print queue of this computer. The default submits through the CUPS
// library; tests replace it.
using PrintQueueSubmitter =
    std::function<void(const QString& queue, const QString& jobName, const QByteArray& data, int timeoutMs)>;
// Installs `submitter` (an empty one restores the default) and returns the one it replaces.
PrintQueueSubmitter setPrintQueueSubmitter(PrintQueueSubmitter submitter);

} // namespace tolv::devices
