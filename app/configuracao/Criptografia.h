#pragma once
// The application's front to the reversible scrambling of the secrets the program must read back
// (certificate password, SMTP password, CSC), over platform/crypto/Scrambling.h, which fixes the
// stored format and holds the default key:
//   Criptografar: the text's UTF-8 bytes scrambled, Base64 with CR LF after every 76 characters;
//   Descriptografar: the reverse (line breaks skipped), read as UTF-8.
// An empty key means the default key: the value held in the program, or the one the start-up read
// from config.ini ([SEGURANCA] ChaveCriptografia) and set with DefinirChavePadrao.
// The company's secrets are written sealed now (app/sessao/SegredosEmpresa.h); this form still reads
// the values stored before. User passwords do not use this: they are stored as salted hashes (platform/crypto/PasswordHash.h).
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
