/*
 * Turns text into dark rectangles measured in modules, with libzint doing the encoding.
 * encodeBarcode checks the data against the symbology, encodes it into a temporary symbol, then
 * divides the vector picture back into module units. The rectangles are copied into the result, so
 * it stays valid after the symbol is freed.
 */
#include "platform/report/Barcode.h"

#include "platform/core/Errors.h"
#include "platform/report/Canvas.h"

#include <zint.h>

#include <memory>

namespace tolv::report {

namespace {

struct SymbolDeleter
{
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

bool allDigits(const QString& s)
{
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    // Empty text has to fail here: its length 0 is even and would pass the pair test of Code 128
    // C.
    return !s.isEmpty();
}

} // namespace

BarcodeSymbol encodeBarcode(BarcodeKind kind, const QString& data)
{
    QByteArray bytes = data.toUtf8();
    switch (kind) {
    case BarcodeKind::Code128C:
        if (!allDigits(data) || data.size() % 2 != 0)
            throw core::ArgumentError(
                QStringLiteral("Código de barras Code 128 C inválido (número par de dígitos): %1").arg(data));
        break;
    case BarcodeKind::Ean13:
        if (!allDigits(data) || (data.size() != 12 && data.size() != 13))
            throw core::ArgumentError(QStringLiteral("Código de barras EAN-13 inválido: %1").arg(data));
        break;
    case BarcodeKind::QrCode:
        // The mark is removed before the empty test, so a text of nothing but the mark is refused
        // too.
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
        if (bytes.isEmpty())
            throw core::ArgumentError(QStringLiteral("QR Code sem conteúdo"));
        break;
    }

    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    zint_symbol* s = symbol.get();
    s->symbology = kind == BarcodeKind::Code128C ? BARCODE_CODE128
                   : kind == BarcodeKind::Ean13  ? BARCODE_EANX
                                                 : BARCODE_QRCODE;
    s->input_mode = DATA_MODE;
    // With no text line, margin or border, positions start at the symbol's own edge; a quiet zone
    // is left to the code that draws it.
    s->show_hrt = 0;
    s->whitespace_width = 0;
    s->border_width = 0;
    s->scale = 1.0f;
    const int rc = ZBarcode_Encode_and_Buffer_Vector(s, reinterpret_cast<const unsigned char*>(bytes.constData()),
                                                     int(bytes.size()), 0);
    // Codes below ZINT_ERROR are warnings, and the symbol is still used.
    if (rc >= ZINT_ERROR || !s->vector)
        throw core::ArgumentError(QStringLiteral("Não foi possível gerar o código de barras: %1")
                                      .arg(QString::fromLatin1(s->errtxt)));

    BarcodeSymbol out;
    out.matrix = kind == BarcodeKind::QrCode;
    out.width = s->width;
    const double vw = s->vector->width;
    const double vh = s->vector->height;
    // A vector 58 wide for 29 modules gives a unit of 2, so a rectangle at x 6 starts at module 3.
    const double unit = vw / s->width; // vector units per module
    // Bars are stored from 0 to 1 whatever heights libzint drew, leaving the real height to the
    // caller's box.
    out.height = out.matrix ? s->rows : 1.0;
    for (zint_vector_rect* r = s->vector->rectangles; r; r = r->next) {
        if (out.matrix)
            out.dark << QRectF(r->x / unit, r->y / unit, r->width / unit, r->height / unit);
        else
            out.dark << QRectF(r->x / unit, 0.0, r->width / unit, 1.0);
    }
    Q_UNUSED(vh);
    return out;
}

} // namespace tolv::report
