#pragma once
// Reversible scrambling of the secrets the program must read back (certificate password, SMTP
// password, CSC, CSRT, PFX bytes kept in a settings file). It hides them from a casual reader of a
// file or a database row; it is not encryption. The scrambled text is a stored format, so its steps
// are fixed:
//   key bytes = SHA-256 digest of the key text's UTF-8 bytes (32 bytes);
//   scramble: the data bytes XOR the key bytes repeated, then Base64 (standard alphabet, '='
//   padding), with CR LF after every 76 output characters unless asked for one line;
//   unscramble: the reverse (line breaks skipped).
// An empty key means the default key: the built-in value, or the one the start-up read from
// config.ini ([SEGURANCA] ChaveCriptografia) and set with setDefaultScramblingKey.
// User passwords do not use this: they are stored as salted hashes (PasswordHash.h).
#include <QByteArray>
#include <QString>

namespace tolv::crypto {

enum class ScrambledLines { Broken76, OneLine };

// Empty data gives an empty text.
QByteArray scramble(const QByteArray& data, const QString& key = {}, ScrambledLines lines = ScrambledLines::Broken76);
// Raises tolv::core::ConversionError "Erro ao descriptografar: ..." when the text does not decode.
QByteArray unscramble(const QByteArray& text, const QString& key = {});

// The key used when a caller passes an empty key. An empty (or blank) value restores the built-in
// key. Safe to call from any thread.
void setDefaultScramblingKey(const QString& key);
QString defaultScramblingKey();
// The 32-character key held in the program (the default of the config.ini setting).
QString builtInScramblingKey();
// 32 characters drawn uniformly from A-Z, a-z, 0-9 and "!@#$%^&*()", from the system's
// cryptographic random source.
QString randomScramblingKey();

} // namespace tolv::crypto
