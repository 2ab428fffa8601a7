#pragma once
// The parts of a BR Code (the EMV merchant-presented text of a PIX payment): fields as id, two
// digit length and value, the texts the rules allow in them, and the CRC-16 that closes the code.
#include <QByteArray>
#include <QString>

namespace tolv::pix {

// CRC-16/CCITT-FALSE (polynomial 0x1021, start 0xFFFF, no reflection, no final xor).
quint16 CRC16CCITTFalse(const QByteArray& ADados);
// The CRC above as four upper-case hexadecimal digits.
QString CRC16Hex(const QString& ATexto);

// One field: the id, the value's length in two digits and the value. Raises core::ArgumentError
// when the value is longer than 99 characters.
QString CampoEMV(const QString& AId, const QString& AValor);

// A receiver name or city: upper case, accents removed, printable ASCII only, blanks trimmed,
// cut to ATamanho characters.
QString TextoRecebedor(const QString& ATexto, int ATamanho);
// Free text (the additional information): accents removed, printable ASCII only, trimmed.
QString TextoLivre(const QString& ATexto);
// A transaction id: letters and digits only, cut to 25; "***" when nothing is left.
QString IdentificadorTransacao(const QString& ATexto);

} // namespace tolv::pix
