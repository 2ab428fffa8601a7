// The cash drawer pulse of the receipt printer, written to a file port.
#include "platform/core/Errors.h"
#include "platform/devices/FiscalPosPrinter.h"
#include "support/TempHome.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace tolv::devices;

namespace {

class Gaveta : public tolv::test::TempHomeTest
{
protected:
    // Removes the file left by the call before, so each result comes from this pulse alone. A
    // model that writes nothing leaves no file, and the marker text keeps that apart from an empty
    // file.
    QByteArray abrir(TPosPrinterModelo modelo, int gaveta = 1)
    {
        const QString porta = home.file(QStringLiteral("gaveta.prn"));
        QFile::remove(porta);
        TFiscalPosPrinter impressora;
        impressora.SetModelo(modelo);
        impressora.SetPorta(porta);
        impressora.Ativar();
        impressora.AbrirGaveta(gaveta);
        QFile f(porta);
        if (!f.open(QIODevice::ReadOnly))
            return QByteArrayLiteral("<sem arquivo>");
        return f.readAll();
    }
};

TEST_F(Gaveta, PulseBytesPerModel)
{
    // The length is given because the third byte is zero: built from the bare literal, the array
    // would stop after two bytes.
    const QByteArray pulso1("\x1B\x70\x00\x19\xFA", 5);
    const struct
    {
        TPosPrinterModelo modelo;
        // Shows up in the third byte: drawer 1 gives 0x00 and drawer 2 gives 0x01.
        int gaveta;
        QByteArray bytes;
    } casos[] = {
        {TPosPrinterModelo::ppEscPosEpson, 1, pulso1},
        {TPosPrinterModelo::ppEscDaruma, 1, pulso1},
        {TPosPrinterModelo::ppEscPosStar, 1, pulso1},
        {TPosPrinterModelo::ppCustomPos, 1, pulso1},
        {TPosPrinterModelo::ppEscPosEpson, 2, QByteArray("\x1B\x70\x01\x19\xFA", 5)},
        // Bematech printers take their ESC/POS command set first, as in every job.
        {TPosPrinterModelo::ppEscBematech, 1, QByteArray("\x1D\xF9\x35\x01", 4) + pulso1},
        {TPosPrinterModelo::ppTexto, 1, QByteArrayLiteral("<sem arquivo>")},
    };
    for (const auto& c : casos)
        EXPECT_EQ(abrir(c.modelo, c.gaveta).toHex(' '), c.bytes.toHex(' ')) << int(c.modelo) << " gaveta " << c.gaveta;
}

TEST_F(Gaveta, NeedsAnActivePrinter)
{
    TFiscalPosPrinter impressora;
    // The port is set but Ativar is not called, so the missing activation is what raises the
    // error.
    impressora.SetPorta(home.file(QStringLiteral("gaveta.prn")));
    EXPECT_THROW(impressora.AbrirGaveta(), tolv::core::InvalidOperation);
}

} // namespace
