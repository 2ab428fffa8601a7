// A receipt text on the receipt printer: the bytes that reach a file port per model.
#include "app/impressao/ImpressaoCupom.h"
#include "ImpressaoTestSupport.h"
#include "platform/devices/DeviceError.h"

#include <gtest/gtest.h>

using tolv::app::TImpressaoCupom;
using tolv::app::TPosPrinterModelo;

namespace {

class ImpressaoCupom : public tolv::test::ImpressaoFixture
{
};

TEST_F(ImpressaoCupom, BytesPerModel)
{
    // One text, three models. The Bematech model gets the bytes of the Epson one after four bytes
    // of its own, while the text model gets no commands, just the text and two line feeds.
    const struct
    {
        TPosPrinterModelo modelo;
        QByteArray bytes;
    } casos[] = {
        {TPosPrinterModelo::ppEscPosEpson, tolv::test::bytesCupomEscPos("A\xC7\xC3O")},
        {TPosPrinterModelo::ppEscBematech, QByteArray("\x1D\xF9\x35\x01", 4) + tolv::test::bytesCupomEscPos("A\xC7\xC3O")},
        {TPosPrinterModelo::ppTexto, QByteArray("A\xC7\xC3O\n\n")},
    };
    for (const auto& c : casos) {
        // Each model starts without a file, so the bytes read belong to it alone.
        QFile::remove(porta());
        TImpressaoCupom::Imprimir(c.modelo, porta(), QStringLiteral("AÇÃO"));
        EXPECT_EQ(bytesDaPorta().toHex(' ').toStdString(), c.bytes.toHex(' ').toStdString()) << int(c.modelo);
    }
}

TEST_F(ImpressaoCupom, BufferWrapsTheText)
{
    // Two entries: the whole text between its tags, with its line break kept inside, and then the
    // cut.
    EXPECT_EQ(TImpressaoCupom::Buffer(QStringLiteral("L1\nL2")),
              QStringList({QStringLiteral("</zera><c>L1\nL2</c>"), QStringLiteral("</corte_total></zera>")}));
}

TEST_F(ImpressaoCupom, PrinterErrorsReachTheCaller)
{
    // A model that cannot be printed this way and a port that cannot be opened both throw; nothing
    // is swallowed, so the windows can show the reason.
    EXPECT_THROW(TImpressaoCupom::Imprimir(TPosPrinterModelo::ppExterno, porta(), QStringLiteral("X")),
                 tolv::devices::DeviceError);
    EXPECT_THROW(TImpressaoCupom::Imprimir(TPosPrinterModelo::ppEscPosEpson, home.path(), QStringLiteral("X")),
                 tolv::core::Error);
}

} // namespace
