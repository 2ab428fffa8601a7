#pragma once
// Sealing of the secrets the program must read back (certificate password, SMTP password, CSC):
// AES-256-GCM under a key derived from the shop's key text, with a fresh random nonce per value, so
// that knowing one secret and its stored text tells nothing of another, and a stored text changed
// or read with another key is refused instead of read as other text. The stored text is
//   "G1:" + Base64(nonce (12 bytes) | cipher text | tag (16 bytes))
// on one line. The prefix cannot start a scrambled text (Scrambling.h, plain Base64), so both forms
// can live in the same column while old values are rewritten.
#include <QByteArray>
#include <QString>

namespace tolv::crypto {

// Empty data gives an empty text.
QByteArray seal(const QByteArray& data, const QString& keyText);
// Raises tolv::core::ConversionError when the text is not a sealed value, or when it was sealed
// with another key or changed since (the tag does not match).
QByteArray openSealed(const QByteArray& text, const QString& keyText);
bool isSealed(const QByteArray& text);

// A value that tells whether two key texts are the same without telling the key: 64 lower-case
// hexadecimal digits of an HMAC-SHA256 keyed with the key text.
QString keyCheckValue(const QString& keyText);

} // namespace tolv::crypto
