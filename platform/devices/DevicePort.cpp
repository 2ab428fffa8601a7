/*
 * Sends one print job to the port that a settings text names. parsePort turns the text into a kind
 * and a target, and sendJob passes both to the sender for that kind, which opens the destination,
 * writes the bytes and closes it again. A path taken as a file can still turn out to be a device,
 * in which case sendFile hands it to the device writer. Failures met here are thrown as
 * DeviceError with the port text or queue name. The one state kept between jobs is the print-queue
 * submitter, guarded by submitterMutex.
 */
#include "platform/devices/DevicePort.h"

#include "platform/core/ArquivoInteiro.h"
#include "platform/core/BasePath.h"
#include "platform/devices/DeviceError.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPort>
#include <QTcpSocket>

#include <cups/cups.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <unistd.h>

namespace tolv::devices {

namespace {

QString errnoText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// Returns the error instead of throwing it, so the throw stays visible at the place that fails.
DeviceError portError(const QString& port, const QString& what)
{
    return DeviceError(QStringLiteral("Porta \"%1\": %2").arg(port, what));
}

// A time-out of zero or less waits without limit.
QDeadlineTimer deadlineOf(const PortSettings& s)
{
    // remainingTime() of a Forever deadline is -1, which the Qt wait functions take as no limit.
    return s.timeoutMs > 0 ? QDeadlineTimer(s.timeoutMs) : QDeadlineTimer(QDeadlineTimer::Forever);
}

QString timeoutText(int timeoutMs)
{
    return QStringLiteral("tempo esgotado (%1 ms) ao enviar os dados.").arg(timeoutMs);
}

// ---- TCP -----------------------------------------------------------------------------------

void sendTcp(const QString& port, const PortAddress& a, const QByteArray& data, const PortSettings& s)
{
    // Started before connecting, so one time-out covers the connection and the sending together.
    QDeadlineTimer deadline = deadlineOf(s);
    QTcpSocket socket;
    socket.connectToHost(a.target, a.tcpPort);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        throw portError(port, QStringLiteral("não foi possível conectar (%1).").arg(socket.errorString()));
    qint64 written = 0;
    // write only places bytes in the socket's buffer; the loop below pushes them to the network
    // and waits for that.
    while (written < data.size()) {
        const qint64 n = socket.write(data.constData() + written, data.size() - written);
        if (n < 0)
            throw portError(port, QStringLiteral("falha ao enviar os dados (%1).").arg(socket.errorString()));
        written += n;
    }
    while (socket.bytesToWrite() > 0) {
        if (deadline.hasExpired())
            throw portError(port, timeoutText(s.timeoutMs));
        if (!socket.waitForBytesWritten(int(deadline.remainingTime()))) {
            // A failed wait is either the time-out or a broken connection, and the two get
            // different messages.
            if (socket.error() == QAbstractSocket::SocketTimeoutError || deadline.hasExpired())
                throw portError(port, timeoutText(s.timeoutMs));
            throw portError(port, QStringLiteral("falha ao enviar os dados (%1).").arg(socket.errorString()));
        }
    }
    socket.disconnectFromHost();
    // disconnectFromHost may finish at once, and then there is nothing to wait for. The result of
    // the wait is ignored: the buffer is already empty, so a slow close does not fail the job.
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.waitForDisconnected(deadline.isForever() ? -1 : int(qMax<qint64>(0, deadline.remainingTime())));
}

// ---- serial ----------------------------------------------------------------------------------

void sendSerial(const QString& port, const PortAddress& a, const QByteArray& data, const PortSettings& s)
{
    QSerialPort serial;
    serial.setPortName(a.target);
    serial.setBaudRate(s.serial.baudRate);
    switch (s.serial.dataBits) {
    case 5: serial.setDataBits(QSerialPort::Data5); break;
    case 6: serial.setDataBits(QSerialPort::Data6); break;
    case 7: serial.setDataBits(QSerialPort::Data7); break;
    // A value outside 5 to 8 is sent as 8 data bits instead of being refused.
    default: serial.setDataBits(QSerialPort::Data8); break;
    }
    switch (s.serial.parity) {
    case SerialParity::None: serial.setParity(QSerialPort::NoParity); break;
    case SerialParity::Even: serial.setParity(QSerialPort::EvenParity); break;
    case SerialParity::Odd: serial.setParity(QSerialPort::OddParity); break;
    case SerialParity::Mark: serial.setParity(QSerialPort::MarkParity); break;
    case SerialParity::Space: serial.setParity(QSerialPort::SpaceParity); break;
    }
    switch (s.serial.stopBits) {
    case SerialStopBits::One: serial.setStopBits(QSerialPort::OneStop); break;
    case SerialStopBits::OneAndHalf: serial.setStopBits(QSerialPort::OneAndHalfStop); break;
    case SerialStopBits::Two: serial.setStopBits(QSerialPort::TwoStop); break;
    }
    switch (s.serial.flowControl) {
    case SerialFlowControl::None: serial.setFlowControl(QSerialPort::NoFlowControl); break;
    case SerialFlowControl::Hardware: serial.setFlowControl(QSerialPort::HardwareControl); break;
    case SerialFlowControl::Software: serial.setFlowControl(QSerialPort::SoftwareControl); break;
    }
    if (!serial.open(QIODevice::WriteOnly))
        throw portError(port, QStringLiteral("não foi possível abrir %1 (%2).").arg(a.target, serial.errorString()));
    if (serial.baudRate() != s.serial.baudRate)
        throw portError(port, QStringLiteral("velocidade %1 não aceita pelo dispositivo.").arg(s.serial.baudRate));
    QDeadlineTimer deadline = deadlineOf(s);
    if (serial.write(data) != data.size())
        throw portError(port, QStringLiteral("falha ao enviar os dados (%1).").arg(serial.errorString()));
    while (serial.bytesToWrite() > 0) {
        if (deadline.hasExpired() || !serial.waitForBytesWritten(int(deadline.remainingTime()))) {
            // A real port error is reported as such; without one, the wait ended because the time
            // ran out.
            if (serial.error() != QSerialPort::NoError && serial.error() != QSerialPort::TimeoutError)
                throw portError(port, QStringLiteral("falha ao enviar os dados (%1).").arg(serial.errorString()));
            throw portError(port, timeoutText(s.timeoutMs));
        }
    }
    serial.close();
}

// ---- device files (parallel ports, USB printer devices, pipes) -------------------------------

void sendDeviceFile(const QString& port, const QString& path, const QByteArray& data, const PortSettings& s)
{
    const QByteArray native = QFile::encodeName(path);
    // O_NONBLOCK keeps a busy printer from holding write beyond the deadline, and makes opening a
    // pipe that has no reader fail at once instead of blocking. O_NOCTTY keeps a terminal device
    // from becoming the program's controlling terminal.
    const int fd = ::open(native.constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw portError(port, QStringLiteral("não foi possível abrir %1 (%2).").arg(path, errnoText(errno)));
    // Closes the descriptor on every way out, including the throws below.
    struct Closer { int fd; ~Closer() { ::close(fd); } } closer{fd};
    QDeadlineTimer deadline = deadlineOf(s);
    qsizetype written = 0;
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + written, size_t(data.size() - written));
        if (n > 0) {
            written += n;
            continue;
        }
        // A full device buffer or an interrupted call is not a failure: the loop checks the
        // deadline, waits for room and writes again from the same offset.
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            throw portError(port, QStringLiteral("falha ao enviar os dados (%1).").arg(errnoText(errno)));
        if (deadline.hasExpired())
            throw portError(port, timeoutText(s.timeoutMs));
        // The result of poll is not needed, because the next write shows whether there is room.
        // The minimum of 1 ms avoids a busy loop when less than a millisecond is left.
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, deadline.isForever() ? -1 : int(qMax<qint64>(1, deadline.remainingTime())));
    }
}

void sendFile(const QString& port, const QString& path, bool underBase, const QByteArray& data,
              const PortSettings& s)
{
    const QFileInfo info(path);
    // parsePort gives every path it does not recognise the kind File, so a printer device such as
    // /dev/usb/lp0 arrives here and is told apart by what exists on disk. It must not be treated
    // as a file to be replaced.
    if (info.exists() && !info.isFile() && !info.isDir()) {
        sendDeviceFile(port, path, data, s); // a device or a pipe: written as it is
        return;
    }
    // Only a name under the base folder has its folder prepared here; an absolute path is used as
    // given.
    if (underBase) {
        try {
            core::ensureFolder(info.absolutePath());
        } catch (const core::Error& e) {
            throw portError(port, e.message());
        }
    }
    // A receipt holds the consumer's document number, items and amounts: a file it creates is
    // readable and writable by its owner only from its first byte.
    if (s.appendToFile) {
        // O_APPEND puts each write at the current end of the file. The mode 0600 applies only when
        // this call creates the file; an existing one keeps its permissions.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            throw portError(port, QStringLiteral("não foi possível abrir o arquivo %1 (%2).").arg(path, errnoText(errno)));
        struct Closer { int fd; ~Closer() { ::close(fd); } } closer{fd};
        qsizetype written = 0;
        // write may take only part of the data, so the loop goes on from the count already written
        // and retries when a signal interrupts it.
        while (written < data.size()) {
            const ssize_t n = ::write(fd, data.constData() + written, size_t(data.size() - written));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                throw portError(port, QStringLiteral("não foi possível gravar o arquivo %1 (%2).").arg(path, errnoText(errno)));
            written += n;
        }
        return;
    }
    try {
        core::GravarArquivoPrivado(path, data);
    } catch (const core::Error& e) {
        throw portError(port, e.message());
    }
}

// ---- print queues ------------------------------------------------------------------------------

void cupsSubmit(const QString& queue, const QString& jobName, const QByteArray& data, int timeoutMs)
{
    const QString where = QStringLiteral("Fila de impressão \"%1\"").arg(queue);
    auto fail = [&](const QString& what) {
        return DeviceError(QStringLiteral("%1: %2 (%3).").arg(where, what, QString::fromUtf8(cupsLastErrorString())));
    };
    // A time-out of zero or less becomes -1, so connecting waits without limit, as on the other
    // ports.
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                timeoutMs > 0 ? timeoutMs : -1, nullptr);
    if (!http)
        throw fail(QStringLiteral("serviço de impressão não disponível"));
    struct Closer { http_t* h; ~Closer() { httpClose(h); } } closer{http};
    // CUPS takes seconds as a double: 3000 ms becomes 3.0.
    if (timeoutMs > 0)
        httpSetTimeout(http, timeoutMs / 1000.0, nullptr, nullptr);
    const QByteArray name = queue.toUtf8();
    const QByteArray title = (jobName.isEmpty() ? QStringLiteral("Tolv") : jobName).toUtf8();
    const int job = cupsCreateJob(http, name.constData(), title.constData(), 0, nullptr);
    if (job == 0)
        throw fail(QStringLiteral("não foi possível criar o trabalho"));
    // The raw format makes CUPS pass the bytes on without converting them, which printer command
    // data needs. The final 1 marks this as the job's last document.
    if (cupsStartDocument(http, name.constData(), job, title.constData(), CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE)
        throw fail(QStringLiteral("não foi possível iniciar o trabalho"));
    // After a failed write the job is cancelled, so that a partly sent document does not stay in
    // the queue.
    if (cupsWriteRequestData(http, data.constData(), size_t(data.size())) != HTTP_STATUS_CONTINUE) {
        cupsFinishDocument(http, name.constData());
        cupsCancelJob2(http, name.constData(), job, 0);
        throw fail(QStringLiteral("falha ao enviar os dados"));
    }
    // Success means that the print service accepted the job, not that the paper has been printed.
    if (cupsFinishDocument(http, name.constData()) != IPP_STATUS_OK)
        throw fail(QStringLiteral("o trabalho não foi aceito"));
}

std::mutex submitterMutex;
// Built on first use with the CUPS submitter as default. It returns a reference to shared state,
// so callers must hold submitterMutex while they use it.
PrintQueueSubmitter& currentSubmitter()
{
    static PrintQueueSubmitter submitter = cupsSubmit;
    return submitter;
}

void sendQueue(const QString& port, const PortAddress& a, const QByteArray& data, const PortSettings& s)
{
    PrintQueueSubmitter submitter;
    {
        // The submitter is copied under the lock and called after its release, so a slow job does
        // not block other jobs or setPrintQueueSubmitter. A job already running keeps the
        // submitter it started with.
        std::lock_guard lock(submitterMutex);
        submitter = currentSubmitter();
    }
    submitter(a.target, s.jobName, data, s.timeoutMs);
}

bool matchesDevice(const QString& p, QRegularExpressionMatch* m, const char* pattern)
{
    const QRegularExpression re(QString::fromLatin1(pattern), QRegularExpression::CaseInsensitiveOption);
    *m = re.match(p);
    return m->hasMatch();
}

} // namespace

// The order of the tests matters: prefixes and device names come first, because whatever is left
// over is taken as a file name.
PortAddress parsePort(const QString& portText)
{
    const QString p = portText.trimmed();
    if (p.isEmpty())
        throw DeviceError(QStringLiteral("Porta do dispositivo não informada."));
    PortAddress a;
    QRegularExpressionMatch m;
    if (p.startsWith(QLatin1String("TCP:"), Qt::CaseInsensitive)) {
        const QString rest = p.mid(4);
        // The last colon separates the port number: "TCP:printer:9101" gives "printer" and 9101.
        // With no colon, or nothing after it, 9100 stays.
        const qsizetype colon = rest.lastIndexOf(QLatin1Char(':'));
        a.kind = PortKind::Tcp;
        a.target = (colon < 0 ? rest : rest.left(colon)).trimmed();
        a.tcpPort = 9100;
        if (colon >= 0 && !rest.mid(colon + 1).trimmed().isEmpty()) {
            bool ok = false;
            const uint n = rest.mid(colon + 1).trimmed().toUInt(&ok);
            if (!ok || n == 0 || n > 65535)
                throw portError(p, QStringLiteral("número de porta TCP inválido."));
            a.tcpPort = quint16(n);
        }
        if (a.target.isEmpty())
            throw portError(p, QStringLiteral("endereço do equipamento não informado."));
        return a;
    }
    // Windows counts from 1 and Linux from 0, so "COM3" or "COM3:" gives /dev/ttyS2. "COM0" does
    // not match.
    if (matchesDevice(p, &m, "^COM(\\d{1,3}):?$") && m.captured(1).toInt() >= 1) {
        a.kind = PortKind::Serial;
        a.target = QStringLiteral("/dev/ttyS%1").arg(m.captured(1).toInt() - 1);
        return a;
    }
    if (matchesDevice(p, &m, "^LPT(\\d{1,3}):?$") && m.captured(1).toInt() >= 1) {
        a.kind = PortKind::Parallel;
        a.target = QStringLiteral("/dev/lp%1").arg(m.captured(1).toInt() - 1);
        return a;
    }
    // These prefixes are compared with case, as Linux paths are. Other /dev paths go on to the
    // file kind.
    if (p.startsWith(QLatin1String("/dev/ttyS")) || p.startsWith(QLatin1String("/dev/ttyUSB"))
        || p.startsWith(QLatin1String("/dev/ttyACM")) || p.startsWith(QLatin1String("/dev/pts/"))) {
        a.kind = PortKind::Serial;
        a.target = p;
        return a;
    }
    if (p.startsWith(QLatin1String("RAW:"), Qt::CaseInsensitive) || p.startsWith(QLatin1String("USB:"), Qt::CaseInsensitive)) {
        a.kind = PortKind::PrintQueue;
        a.target = p.mid(4).trimmed();
    } else if (p.startsWith(QLatin1String("\\\\"))) {
        a.kind = PortKind::PrintQueue;
        // Only the text after the last backslash is used: "\\host\receipt" gives the queue
        // "receipt" of this computer, and the host part is dropped.
        a.target = p.mid(p.lastIndexOf(QLatin1Char('\\')) + 1).trimmed();
    }
    // PortAddress starts as File, so this holds only when one of the two branches above has set
    // the kind.
    if (a.kind == PortKind::PrintQueue) {
        if (a.target.isEmpty())
            throw portError(p, QStringLiteral("nome da fila de impressão não informado."));
        return a;
    }
    // Matches "C:", "C:\x" and "C:/x". Without this test such a path has no leading slash and
    // would be taken as a name relative to the base folder.
    if (matchesDevice(p, &m, "^[A-Z]:([\\\\/]|$)"))
        throw portError(p, QStringLiteral("caminho do Windows não é aceito; informe um caminho deste computador."));
    a.kind = PortKind::File;
    if (p.startsWith(QLatin1Char('/'))) {
        a.target = p;
    } else {
        try {
            a.target = core::pathUnderBase(p);
        } catch (const core::Error& e) {
            throw portError(p, e.message());
        }
    }
    return a;
}

void sendJob(const QString& port, const QByteArray& data, const PortSettings& settings)
{
    const PortAddress a = parsePort(port);
    const QString name = port.trimmed();
    switch (a.kind) {
    case PortKind::Tcp: sendTcp(name, a, data, settings); return;
    case PortKind::Serial: sendSerial(name, a, data, settings); return;
    case PortKind::Parallel: sendDeviceFile(name, a.target, data, settings); return;
    case PortKind::PrintQueue: sendQueue(name, a, data, settings); return;
    // The leading slash is tested on the trimmed text, as in parsePort, so both agree on which
    // names lie under the base folder.
    case PortKind::File: sendFile(name, a.target, !name.startsWith(QLatin1Char('/')), data, settings); return;
    }
}

PrintQueueSubmitter setPrintQueueSubmitter(PrintQueueSubmitter submitter)
{
    std::lock_guard lock(submitterMutex);
    // Copied before the replacement, so the caller can later hand the old submitter back to
    // restore it.
    PrintQueueSubmitter old = currentSubmitter();
    currentSubmitter() = submitter ? std::move(submitter) : PrintQueueSubmitter(cupsSubmit);
    return old;
}

} // namespace tolv::devices
