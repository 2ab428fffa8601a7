/*
 * Turns a password into a text that carries its own parameters, and checks a typed password by
 * repeating the derivation with the parameters read from that text. Hashing draws a salt through
 * randomBytes and hands it to pbkdf2; verifying splits and validates the text first, then calls
 * the same pbkdf2. Since the iteration count and salt travel with each hash, the default count can
 * change and older texts still verify. sha256Hex is independent of this path.
 */
#include "platform/crypto/PasswordHash.h"

#include "platform/core/Errors.h"

#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace tolv::crypto {

namespace {

constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
// Checked on hashing and on verifying, so a stored text asking for more is refused before any
// derivation time is spent.
constexpr int kMaxIterations = 10000000;
const char* const kScheme = "pbkdf2-sha256";

QByteArray pbkdf2(const QByteArray& password, const QByteArray& salt, int iterations, int length)
{
    QByteArray out(length, '\0');
    if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()), iterations,
                          EVP_sha256(), length, reinterpret_cast<unsigned char*>(out.data())) != 1)
        throw core::Error(QStringLiteral("Falha ao calcular o hash da senha."));
    return out;
}

} // namespace

QString hashPassword(const QString& password, int iterations)
{
    if (iterations < 1 || iterations > kMaxIterations)
        throw core::ArgumentError(QStringLiteral("Número de iterações inválido: %1.").arg(iterations));
    const QByteArray salt = randomBytes(kSaltBytes);
    const QByteArray hash = pbkdf2(password.toUtf8(), salt, iterations, kHashBytes);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(QLatin1String(kScheme))
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

// A malformed text gives false, but a failure inside pbkdf2 still raises Error, so the two
// outcomes stay distinct.
bool verifyPassword(const QString& password, const QString& stored)
{
    // Base64 never contains '$', so a well-formed text splits into exactly four parts; an empty
    // text gives one part and is refused.
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != QLatin1String(kScheme))
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1 || iterations > kMaxIterations)
        return false;
    const auto saltResult = QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto hashResult = QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!saltResult || !hashResult)
        return false;
    const QByteArray& salt = saltResult.decoded;
    const QByteArray& hash = hashResult.decoded;
    // The length comes from the text, so 16 to 64 bytes are accepted although hashPassword writes
    // 32.
    if (salt.isEmpty() || hash.size() < 16 || hash.size() > 64)
        return false;
    // Deriving as many bytes as were stored gives both buffers the same size, which CRYPTO_memcmp
    // relies on because it takes a single length.
    const QByteArray computed = pbkdf2(password.toUtf8(), salt, iterations, int(hash.size()));
    return CRYPTO_memcmp(computed.constData(), hash.constData(), std::size_t(hash.size())) == 0;
}

QString sha256Hex(const QByteArray& data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(data.constData(), std::size_t(data.size()), digest, &len, EVP_sha256(), nullptr) != 1)
        throw core::Error(QStringLiteral("Falha ao calcular o SHA-256."));
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), int(len)).toHex());
}

QByteArray randomBytes(int n)
{
    if (n < 0)
        throw core::ArgumentError(QStringLiteral("Quantidade de bytes aleatórios inválida: %1.").arg(n));
    QByteArray out(n, '\0');
    if (n > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), n) != 1)
        throw core::Error(QStringLiteral("Falha ao obter bytes aleatórios do sistema."));
    return out;
}

} // namespace tolv::crypto
