#pragma once
// The QR picture of a text (a BR Code): black modules on white with a quiet zone of four modules,
// each module a whole number of pixels, drawn from libzint's symbol.
#include <QImage>
#include <QString>

namespace tolv::pix {

// The picture at the largest module size that fits ALado pixels (at least one pixel per
// module). Raises core::ArgumentError for an empty text.
QImage DesenharQRCode(const QString& ATexto, int ALado = 300);

} // namespace tolv::pix
