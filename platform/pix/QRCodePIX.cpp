/*
 * Paints a text's QR symbol into a square image, scaling the encoder's module rectangles to whole
 * pixels and shifting them past the white margin.
 */
#include "platform/pix/QRCodePIX.h"

#include "platform/report/Barcode.h"
#include "platform/report/Canvas.h"

#include <QPainter>

#include <algorithm>

namespace tolv::pix {

namespace {

constexpr int ZonaQuieta = 4; // modules of white around the symbol

} // namespace

QImage DesenharQRCode(const QString& ATexto, int ALado)
{
    const report::BarcodeSymbol simbolo = report::encodeBarcode(report::BarcodeKind::QrCode, ATexto);
    const int modulos = int(simbolo.width) + 2 * ZonaQuieta;
    // Integer division keeps module edges on pixel borders: 29 modules in 300 give 10 pixels each
    // and a 290-pixel image. When ALado is below modulos, the minimum of 1 makes the image larger
    // than asked.
    const int pixels = std::max(1, ALado / modulos);
    QImage imagem(modulos * pixels, modulos * pixels, QImage::Format_RGB32);
    imagem.fill(Qt::white);
    QPainter pintor(&imagem);
    pintor.setPen(Qt::NoPen);
    pintor.setBrush(Qt::black);
    for (const QRectF& r : simbolo.dark)
        pintor.drawRect(QRectF((r.x() + ZonaQuieta) * pixels, (r.y() + ZonaQuieta) * pixels, r.width() * pixels,
                               r.height() * pixels));
    pintor.end();
    return imagem;
}

} // namespace tolv::pix
