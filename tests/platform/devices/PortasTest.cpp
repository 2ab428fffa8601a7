// The ports: a TCP listener, a pseudo-terminal standing for a serial printer, files and the print
// queue road, all on this machine.
#include "platform/devices/DeviceError.h"
#include "platform/devices/DevicePort.h"
#include "platform/devices/FiscalPosPrinter.h"
#include "platform/devices/PortList.h"
#include "support/TempHome.h"

#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <arpa/inet.h>
#include <atomic>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using namespace tolv::devices;

namespace {

// A printer on 127.0.0.1: accepts connections and keeps what each one sent.
class FakeTcpPrinter
{
public:
    // Binds to port 0, so the system picks a free port, and getsockname reads back which one. The
    // thread starts last, when the socket already listens and port_ is set.
    FakeTcpPrinter()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 8);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    // The thread is joined before the socket is closed, so run() never polls a closed descriptor.
    // With no connection being read, the wait is at most one poll, about 50 ms.
    ~FakeTcpPrinter()
    {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    quint16 port() const { return port_; }
    // Hands out a copy taken under the lock, as run() may append at the same moment.
    QList<QByteArray> jobs()
    {
        std::lock_guard l(m_);
        return jobs_;
    }

private:
    void run()
    {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            // The 50 ms limit brings the loop back to look at stop_ even when nobody connects.
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0)
                continue;
            QByteArray job;
            char buf[4096];
            ssize_t n;
            // Reads until the sender closes, so one connection is one job however many pieces it
            // arrives in. A job shows up in jobs() only after that close.
            while ((n = ::read(c, buf, sizeof buf)) > 0)
                job.append(buf, n);
            ::close(c);
            std::lock_guard l(m_);
            jobs_ << job;
        }
    }
    int fd_ = -1;
    quint16 port_ = 0;
    // Atomic because the destructor sets it on the test's thread while run() reads it on its own.
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex m_;
    QList<QByteArray> jobs_;
};

// A port nobody listens on.
quint16 closedTcpPort()
{
    // Takes a free port number from the system and closes the socket without ever listening on it,
    // so a later connection there is refused.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

class Portas : public tolv::test::TempHomeTest
{
protected:
    // Returns a printer already active on the port, with the component's default model. Tests that
    // need another model or other serial settings change them on the returned object before
    // printing.
    TFiscalPosPrinter impressora(const QString& porta)
    {
        TFiscalPosPrinter p;
        p.SetPorta(porta);
        p.SetTimeOut(5000);
        p.Ativar();
        return p;
    }
};

TEST_F(Portas, TcpReceivesOneJobPerCopy)
{
    FakeTcpPrinter fake;
    TFiscalPosPrinter p = impressora(QStringLiteral("TCP:127.0.0.1:%1").arg(fake.port()));
    p.Buffer() << QStringLiteral("</zera></ce><n>TOTAL</n>") << QStringLiteral("<c>x</c>");
    // Built before printing, because Imprimir empties the buffer. The join repeats what the buffer
    // print sends: each line followed by a line feed, the last one included.
    const QByteArray esperado = p.MontarJob(p.Buffer().join(QLatin1Char('\n')) + QLatin1Char('\n'));
    p.Imprimir(QString(), false, true, true, 2);
    EXPECT_TRUE(p.Buffer().isEmpty());
    // The listener records a job on its own thread after the connection closes, so the test gives
    // it up to 100 waits of 10 ms for both copies.
    for (int i = 0; i < 100 && fake.jobs().size() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const QList<QByteArray> jobs = fake.jobs();
    // Stops the test here when a copy is missing, as the lines below index both entries.
    ASSERT_EQ(jobs.size(), 2);
    EXPECT_EQ(jobs[0], esperado);
    EXPECT_EQ(jobs[1], esperado);
    // The condensed font is switched off by ESC M 0 before the line feed that ends the last buffer
    // line. The length 4 keeps the zero byte in the comparison.
    EXPECT_TRUE(esperado.endsWith(QByteArray("\x1B\x4D\x00\n", 4)));
}

TEST_F(Portas, SerialDeviceGetsTheBytesAtTheSetSpeed)
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const QString slave = QString::fromLocal8Bit(::ptsname(master));
    // Held open through the whole test: on Linux, reads on the master side fail once no descriptor
    // of the other side is left, which could lose the end of the job.
    const int slaveFd = ::open(::ptsname(master), O_RDWR | O_NOCTTY); // to read the line settings
    ASSERT_GE(slaveFd, 0);

    TFiscalPosPrinter p = impressora(slave);
    // Set after activation, so the speed seen below shows that the setting is taken when the job
    // opens the port.
    p.Serial().baudRate = 19200;
    // Larger than the pseudo-terminal holds, so the job is still open while the reader checks.
    const QString texto(1 << 20, QLatin1Char('z'));
    const QByteArray esperado = p.MontarJob(texto);

    QByteArray recebido;
    speed_t velocidade = 0;
    // Has to run beside Imprimir, since a write of a megabyte blocks until someone drains the
    // terminal. Until the join, only this thread touches recebido and velocidade.
    std::thread leitor([&] {
        char buf[65536];
        while (recebido.size() < esperado.size()) {
            pollfd pf{master, POLLIN, 0};
            // Gives up after five silent seconds, so a print that sends too little ends in a
            // failed size check instead of a hang.
            if (::poll(&pf, 1, 5000) <= 0)
                break;
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0)
                break;
            // The speed is read with the first chunk, while the printer still has the port open
            // for the rest of the job.
            if (recebido.isEmpty()) {
                termios t{};
                ::tcgetattr(slaveFd, &t);
                velocidade = ::cfgetospeed(&t);
            }
            recebido.append(buf, n);
        }
    });
    EXPECT_NO_THROW(p.Imprimir(texto));
    // Joined before the descriptors are closed and before the results are read, which is why they
    // need no lock.
    leitor.join();
    ::close(slaveFd);
    ::close(master);
    EXPECT_EQ(velocidade, speed_t(B19200));
    EXPECT_EQ(recebido.size(), esperado.size());
    // Compared as a truth value so that a mismatch does not dump a megabyte of bytes into the test
    // log.
    EXPECT_TRUE(recebido == esperado);
}

TEST_F(Portas, FilePortHoldsTheJob)
{
    // A relative path lands under the temporary home, and the test itself does not create the
    // folder.
    TFiscalPosPrinter p = impressora(QStringLiteral("saida/cupom.prn"));
    p.Buffer() << QStringLiteral("AÇÃO</corte>");
    p.Imprimir();
    QFile f(home.file(QStringLiteral("saida/cupom.prn")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The job selects code page 16, writes Ç and Ã as the single bytes C7 and C3, cuts, and ends
    // with the buffer line's line feed. The literal is split after \x10 because the letter A would
    // otherwise be read as another hex digit.
    EXPECT_EQ(f.readAll(), QByteArray("\x1B\x74\x10" "A\xC7\xC3O" "\x1D\x56\x01\n"));

}

// A receipt written to a file is its owner's alone from its first byte, whatever the process mask:
// a print that starts the file anew and one that adds to it.
TEST_F(Portas, FilePortWritesAFileOnlyItsOwnerReads)
{
    // Keeps the permission bits and drops the file type. A file that cannot be examined gives -1,
    // which matches no mode.
    const auto modo = [](const QString& caminho) {
        struct stat info{};
        return ::stat(QFile::encodeName(caminho).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
    };
    // With a zero mask nothing is taken away from the mode asked for at creation, so 0600 can only
    // come from the port's own code. The mask belongs to the whole process and is put back at the
    // end.
    const mode_t mascara = ::umask(0);
    const QString absoluto = home.file(QStringLiteral("recibo.txt"));
    TFiscalPosPrinter t = impressora(absoluto);
    t.SetModelo(TPosPrinterModelo::ppTexto);
    // Two copies: the first creates the file and the second is added to it.
    t.Imprimir(QStringLiteral("CPF 123"), false, true, true, 2);
    EXPECT_EQ(modo(absoluto), 0600);
    // The printer stays active, so the next print is still one that adds to the file. With the
    // file gone it has to create it, and with the same mode.
    QFile::remove(absoluto);
    t.Imprimir(QStringLiteral("CPF 456"));
    EXPECT_EQ(modo(absoluto), 0600);
    ::umask(mascara);
}

// A file port keeps the last print whole: its jobs and the drawer pulses after them, in order; the
// next print starts the file anew.
TEST_F(Portas, FilePortKeepsEveryJobOfTheLastPrint)
{
    const QString absoluto = home.file(QStringLiteral("outro.txt")); // taken as it is
    // Opens the file anew at each call, so it sees what is on disk at that moment, and a missing
    // file differs from an empty one.
    const auto conteudo = [&absoluto] {
        QFile f(absoluto);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sem arquivo>");
    };
    TFiscalPosPrinter t = impressora(absoluto);
    t.SetModelo(TPosPrinterModelo::ppTexto);
    // The two copies run together as "umum" because the second argument is false. With true, the
    // next print adds one line feed after "dois", and PularLinhas(2) adds two more, which makes
    // the three at the end.
    t.Imprimir(QStringLiteral("um"), false, true, true, 2);
    t.Imprimir(QStringLiteral("<n>dois</n>"), true);
    t.PularLinhas(2);
    EXPECT_EQ(conteudo(), QByteArray("umumdois\n\n\n"));

    // Within one activation the jobs add up; after a new activation the first print replaces what
    // the file held.
    t.Desativar();
    t.Ativar();
    t.Imprimir(QStringLiteral("tres"));
    EXPECT_EQ(conteudo(), QByteArray("tres"));

    // A second component with its own activation. Neither activating it nor opening the drawer may
    // clear the file, so the receipt stays and the pulse follows it.
    TFiscalPosPrinter gaveta = impressora(absoluto); // the drawer opened after the print
    gaveta.AbrirGaveta(1);
    EXPECT_EQ(conteudo(), QByteArray("tres") + gaveta.ComandoGaveta(1));
}

TEST_F(Portas, PrintQueueRoadGoesThroughTheSubmitter)
{
    struct Envio { QString fila, nome; QByteArray dados; };
    QList<Envio> envios;
    // The submitter is shared by the whole process, so the one in place before is kept for the
    // tests that follow.
    const PrintQueueSubmitter anterior = setPrintQueueSubmitter(
        [&](const QString& fila, const QString& nome, const QByteArray& dados, int) { envios << Envio{fila, nome, dados}; });
    // Puts the earlier submitter back on every way out, a failed ASSERT included. Declared after
    // envios, it is destroyed first, so the lambda is gone before the list it refers to.
    struct Restaura { PrintQueueSubmitter s; ~Restaura() { setPrintQueueSubmitter(s); } } restaura{anterior};

    // Three spellings of the same queue: the prefix is dropped, as is the computer name of a share
    // path, and each leaves "Recibo".
    for (const QString& porta : {QStringLiteral("RAW:Recibo"), QStringLiteral("usb:Recibo"), QStringLiteral("\\\\caixa01\\Recibo")}) {
        TFiscalPosPrinter p = impressora(porta);
        p.SetNomeJob(QStringLiteral("Tolv - PDV | NFC-e"));
        p.Imprimir(QStringLiteral("x"));
    }
    // Checked first because the loop below would pass on an empty list.
    ASSERT_EQ(envios.size(), 3);
    for (const Envio& e : envios) {
        EXPECT_EQ(e.fila, QStringLiteral("Recibo"));
        EXPECT_EQ(e.nome, QStringLiteral("Tolv - PDV | NFC-e"));
        // Text passed straight to Imprimir gets no line feed after it, unlike lines from the
        // buffer.
        EXPECT_EQ(e.dados, QByteArray("\x1B\x74\x10x"));
    }
}

TEST_F(Portas, PortThatCannotOpenRaisesItsMessageAndKeepsTheBuffer)
{
    const QString tcp = QStringLiteral("TCP:127.0.0.1:%1").arg(closedTcpPort());
    // One port of each kind that fails on opening: a refused connection, missing serial and
    // parallel devices, and a file in a folder that does not exist. Activation accepts all four,
    // so the error comes from Imprimir.
    for (const QString& porta : {tcp, QStringLiteral("/dev/ttyUSB97"), QStringLiteral("LPT98"),
                                 QStringLiteral("/nao/existe/cupom.txt")}) {
        SCOPED_TRACE(porta.toStdString());
        TFiscalPosPrinter p = impressora(porta);
        p.SetTimeOut(1000);
        p.Buffer() << QStringLiteral("linha");
        try {
            p.Imprimir();
            ADD_FAILURE() << "no error";
        } catch (const DeviceError& e) {
            // The message quotes the port as it was configured, not the device path it was turned
            // into: "LPT98" stays "LPT98".
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Porta \"%1\": ").arg(porta))) << e.what();
        }
        // A failed print leaves the lines in place so they can be printed again; a successful one
        // empties the buffer.
        EXPECT_EQ(p.Buffer(), QStringList{QStringLiteral("linha")});
    }
}

TEST_F(Portas, ActivationChecksModelAndPort)
{
    TFiscalPosPrinter p;
    p.Buffer() << QStringLiteral("x");
    // Using a printer that is not active is InvalidOperation, while a port or model that cannot be
    // used is DeviceError.
    EXPECT_THROW(p.Imprimir(), tolv::core::InvalidOperation);
    EXPECT_THROW(p.Ativar(), DeviceError); // no port
    p.SetPorta(QStringLiteral("C:\\cupom.txt"));
    EXPECT_THROW(p.Ativar(), DeviceError);
    p.SetPorta(QStringLiteral("cupom.txt"));
    // The port is valid by now, so the model alone makes this activation fail.
    p.SetModelo(TPosPrinterModelo::ppExterno);
    EXPECT_THROW(p.Ativar(), DeviceError);
    p.SetModelo(TPosPrinterModelo::ppEscPosEpson);
    p.Ativar();
    // After deactivation the printer refuses work again, even though its model and port are still
    // good.
    p.Desativar();
    EXPECT_THROW(p.PularLinhas(3), tolv::core::InvalidOperation);
}

TEST_F(Portas, FeedingLinesIsAJobOfItsOwn)
{
    TFiscalPosPrinter p = impressora(QStringLiteral("feed.prn"));
    p.PularLinhas(3);
    QFile f(home.file(QStringLiteral("feed.prn")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Only ESC d 3 is sent, without the code page selection that opens a text job.
    EXPECT_EQ(f.readAll(), QByteArray("\x1B\x64\x03"));
}

struct ParseCase
{
    QString texto;
    PortKind kind;
    QString alvo;   // for files: relative to the base folder when not absolute
    // Stays 0 for the kinds that have no TCP port, so those rows can leave it out.
    quint16 tcp = 0;
};

class PortParse : public ::testing::TestWithParam<ParseCase>
{
protected:
    // The fixture derives from TestWithParam and so holds its own temporary home, the base folder
    // for relative file paths.
    tolv::test::TempHome home;
};

TEST_P(PortParse, ReadsTheSettingText)
{
    const ParseCase& c = GetParam();
    const PortAddress a = parsePort(c.texto);
    EXPECT_EQ(a.kind, c.kind);
    // Relative file rows are completed with the home folder; absolute paths and the other kinds
    // are compared as written in the row.
    const QString alvo = c.kind == PortKind::File && !c.alvo.startsWith(QLatin1Char('/')) ? home.file(c.alvo) : c.alvo;
    EXPECT_EQ(a.target, alvo);
    EXPECT_EQ(a.tcpPort, c.tcp);
}

// Windows names count from one and Linux devices from zero, so COM1 is ttyS0, com3: is ttyS2 and
// LPT2 is lp1. COM0 has no such device and is taken as a file name. A TCP text without a number,
// even with a trailing colon, gets 9100. Prefixes may be in either case, and spaces around the
// text are dropped.
INSTANTIATE_TEST_SUITE_P(
    Texts, PortParse,
    ::testing::Values(
        ParseCase{QStringLiteral("TCP:192.168.0.50"), PortKind::Tcp, QStringLiteral("192.168.0.50"), 9100},
        ParseCase{QStringLiteral("tcp:impressora:9101"), PortKind::Tcp, QStringLiteral("impressora"), 9101},
        ParseCase{QStringLiteral("TCP:impressora:"), PortKind::Tcp, QStringLiteral("impressora"), 9100},
        ParseCase{QStringLiteral("COM1"), PortKind::Serial, QStringLiteral("/dev/ttyS0")},
        ParseCase{QStringLiteral("com3:"), PortKind::Serial, QStringLiteral("/dev/ttyS2")},
        ParseCase{QStringLiteral("/dev/ttyUSB0"), PortKind::Serial, QStringLiteral("/dev/ttyUSB0")},
        ParseCase{QStringLiteral("/dev/ttyACM1"), PortKind::Serial, QStringLiteral("/dev/ttyACM1")},
        ParseCase{QStringLiteral("LPT2"), PortKind::Parallel, QStringLiteral("/dev/lp1")},
        ParseCase{QStringLiteral("RAW:Bematech MP-4200"), PortKind::PrintQueue, QStringLiteral("Bematech MP-4200")},
        ParseCase{QStringLiteral("\\\\localhost\\EPSON"), PortKind::PrintQueue, QStringLiteral("EPSON")},
        ParseCase{QStringLiteral(" cupons/saida.txt "), PortKind::File, QStringLiteral("cupons/saida.txt")},
        ParseCase{QStringLiteral("COM0"), PortKind::File, QStringLiteral("COM0")},
        ParseCase{QStringLiteral("/tmp/cupom.txt"), PortKind::File, QStringLiteral("/tmp/cupom.txt")}));

TEST(PortParse, RefusesTextsThatNameNoUsablePort)
{
    // Covers empty texts, missing hosts or queue names, TCP numbers that are zero, not numeric or
    // above 65535, drive letters with either slash, and a relative path that climbs out of the
    // base folder.
    for (const char* t : {"", "  ", "TCP:", "TCP::9100", "TCP:host:0", "TCP:host:70000", "TCP:host:x", "RAW:",
                          "\\\\host\\", "C:\\Tolv\\cupom.txt", "d:/cupom.txt", "c:", "../fora.txt"})
        EXPECT_THROW(parsePort(QString::fromUtf8(t)), DeviceError) << t;
    try {
        parsePort(QStringLiteral("C:\\cupom.txt"));
    } catch (const DeviceError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Porta \"C:\\cupom.txt\": caminho do Windows não é aceito; "
                                              "informe um caminho deste computador."));
    }
}

TEST(PortList, EntriesAreUsablePortTexts)
{
    // The entries depend on the machine, and an empty list passes. Each listed name must be
    // accepted by parsePort as it stands, since it can be used as the port setting.
    for (const PortInfo& p : listPorts()) {
        const PortKind k = parsePort(p.name).kind;
        EXPECT_TRUE(k == PortKind::Serial || k == PortKind::PrintQueue) << p.name.toStdString();
    }
}

} // namespace
