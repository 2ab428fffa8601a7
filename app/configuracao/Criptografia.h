#pragma once
// Reversible scrambling of the secrets the program must read back (certificate password, SMTP
// password, CSC). The scrambled text is a stored format, so its steps are fixed:
//   key bytes = SHA-256 digest of the key text's UTF-8 bytes (32 bytes);
//   Criptografar: UTF-8 bytes of the text XOR the key bytes repeated, then Base64 (standard
//   alphabet, '=' padding) with CR LF after every 76 output characters;
//   Descriptografar: the reverse (line breaks skipped), read as UTF-8.
// An empty key means the default key: the value held in the program, or the one the start-up read
// from config.ini ([SEGURANCA] ChaveCriptografia) and set with DefinirChavePadrao.
// User passwords do not use this: they are stored as salted hashes (platform/crypto/PasswordHash.h).
#include <QString>

namespace tolv::app {

class TCriptografia
{
public:
    TCriptografia() = delete;

    static QString Criptografar(const QString& Texto, const QString& Chave = QString());
    // Raises tolv::core::ConversionError "Erro ao descriptografar: ..." when the input does not decode.
    static QString Descriptografar(const QString& TextoCriptografado, const QString& Chave = QString());
    // SHA-256 of the UTF-8 bytes, 64 lower-case hexadecimal digits.
    static QString GerarHash(const QString& Texto);
    // 32 characters drawn uniformly from A-Z, a-z, 0-9 and "!@#$%^&*()", from the system's
    // cryptographic random source.
    static QString GerarChaveAleatoria();

    // The key used when a caller passes an empty key. An empty (or blank) value restores the
    // built-in key. Safe to call from any thread.
    static void DefinirChavePadrao(const QString& Chave);
    static QString ChavePadrao();
    // The 32-character key held in the program (the default of the config.ini setting).
    static QString ChaveInterna();
};

} // namespace tolv::app
