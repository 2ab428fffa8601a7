#pragma once
// Barcode symbols from libzint, as dark modules in module units.
#include <QList>
#include <QRectF>
#include <QString>

namespace tolv::report {

enum class BarcodeKind;

struct BarcodeSymbol
{
    bool matrix = false; // two-dimensional (QR): square modules; else bars over the full height
    double width = 0;    // in modules
    double height = 0;   // in modules (bars: 1)
    QList<QRectF> dark;
};

// Code 128 takes digits in pairs (set C); EAN-13 takes 12 or 13 digits; QR takes any text, as
// UTF-8 without a byte-order mark. Raises core::ArgumentError for data the symbology refuses.
BarcodeSymbol encodeBarcode(BarcodeKind kind, const QString& data);

} // namespace tolv::report
