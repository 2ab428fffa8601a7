/*
 * Each method passes straight through to platform/crypto and keeps no state here; text goes in as
 * UTF-8 bytes and comes back as a QString.
 */
#include "app/configuracao/Criptografia.h"

#include "platform/crypto/PasswordHash.h"
#include "platform/crypto/Scrambling.h"

#include <QByteArray>

namespace tolv::app {

QString TCriptografia::Criptografar(const QString& Texto, const QString& Chave)
{
    // The scrambled form is Base64, plain ASCII, so fromLatin1 keeps it byte for byte.
    return QString::fromLatin1(crypto::scramble(Texto.toUtf8(), Chave));
}

QString TCriptografia::Descriptografar(const QString& TextoCriptografado, const QString& Chave)
{
    return QString::fromUtf8(crypto::unscramble(TextoCriptografado.toUtf8(), Chave));
}

QString TCriptografia::GerarHash(const QString& Texto)
{
    return crypto::sha256Hex(Texto.toUtf8());
}

QString TCriptografia::GerarChaveAleatoria()
{
    return crypto::randomScramblingKey();
}

void TCriptografia::DefinirChavePadrao(const QString& Chave)
{
    // The default key is held in platform/crypto, so a change reaches every later call with an
    // empty key.
    crypto::setDefaultScramblingKey(Chave);
}

QString TCriptografia::ChavePadrao()
{
    return crypto::defaultScramblingKey();
}

QString TCriptografia::ChaveInterna()
{
    return crypto::builtInScramblingKey();
}

} // namespace tolv::app
