#pragma once
// User passwords are never stored: only a salted PBKDF2-HMAC-SHA256 hash of them, kept as one text
// "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>", and verified against a typed password.
#include <QByteArray>
#include <QString>

namespace tolv::crypto {

constexpr int kPasswordHashIterations = 600000;

// A new hash with a fresh 16-byte random salt; the same password gives a different text every time.
QString hashPassword(const QString& password, int iterations = kPasswordHashIterations);

// True when password matches the stored text (compared in constant time). A stored text that is
// not in the format above (empty, damaged, or an iteration count outside 1..10,000,000) gives false.
bool verifyPassword(const QString& password, const QString& stored);

// SHA-256 digest as 64 lower-case hexadecimal digits.
QString sha256Hex(const QByteArray& data);

// n bytes from the operating system's cryptographic random source; tolv::core::Error on failure.
QByteArray randomBytes(int n);

} // namespace tolv::crypto
