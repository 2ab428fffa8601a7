/*
 * Scrambles and restores bytes with a repeating XOR, which is its own inverse, so applyXor serves
 * both directions and only the Base64 step differs. keyBytes turns the caller's key, or the
 * current default when it is empty, into the 32 bytes used. That default is shared by the whole
 * process and guarded by keyLock, so it should be set before values relying on it are read.
 */
#include "platform/crypto/Scrambling.h"

#include "platform/core/Errors.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QReadWriteLock>

namespace tolv::crypto {

namespace {

// Every installation that must read values scrambled by another one needs this same value.
const char kBuiltInKey[] = "Tv9#kR2m!Qp7@Lx4$Zw8^Nc3&Hb6*Jf5";
static_assert(sizeof(kBuiltInKey) - 1 == 32, "the built-in key has 32 characters");

QReadWriteLock& keyLock()
{
    static QReadWriteLock lock;
    return lock;
}

// The reference is to the shared string itself, so it may be used only while keyLock is held.
QString& currentKey()
{
    static QString key = QString::fromLatin1(kBuiltInKey);
    return key;
}

QByteArray keyBytes(const QString& key)
{
    // The default is looked up on each call, and this takes the read lock; calling it with the
    // write lock held would deadlock.
    const QString text = key.isEmpty() ? defaultScramblingKey() : key;
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
}

void applyXor(QByteArray& data, const QByteArray& key)
{
    const qsizetype n = key.size();
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = char(data[i] ^ key[i % n]);
}

} // namespace

QByteArray scramble(const QByteArray& data, const QString& key, ScrambledLines lines)
{
    if (data.isEmpty())
        return {};
    QByteArray bytes = data;
    applyXor(bytes, keyBytes(key));
    const QByteArray base64 = bytes.toBase64();
    if (lines == ScrambledLines::OneLine)
        return base64;
    QByteArray out;
    // Room for two bytes per full line: 100 data bytes give 136 characters, so 138 are reserved
    // for lines of 76 and 60 with one break. The break goes before each later line, so the text
    // never ends in one.
    out.reserve(base64.size() + base64.size() / 76 * 2);
    for (qsizetype i = 0; i < base64.size(); i += 76) {
        if (i > 0)
            out += "\r\n";
        out += base64.mid(i, 76);
    }
    return out;
}

QByteArray unscramble(const QByteArray& text, const QString& key)
{
    if (text.isEmpty())
        return {};
    QByteArray clean = text;
    clean.replace('\r', QByteArray()).replace('\n', QByteArray());
    const auto decoded = QByteArray::fromBase64Encoding(clean, QByteArray::AbortOnBase64DecodingErrors);
    // One character beyond a multiple of four carries six bits, less than a byte, so that length
    // is refused separately.
    if (!decoded || (clean.size() % 4) == 1)
        throw core::ConversionError(QStringLiteral("Erro ao descriptografar: texto Base64 inválido."));
    QByteArray bytes = decoded.decoded;
    applyXor(bytes, keyBytes(key));
    return bytes;
}

void setDefaultScramblingKey(const QString& key)
{
    QWriteLocker locker(&keyLock());
    // Trimming only decides whether the key is blank; a key with outer spaces is kept with them,
    // and they count in the digest.
    currentKey() = key.trimmed().isEmpty() ? QString::fromLatin1(kBuiltInKey) : key;
}

QString defaultScramblingKey()
{
    QReadLocker locker(&keyLock());
    return currentKey();
}

QString builtInScramblingKey()
{
    return QString::fromLatin1(kBuiltInKey);
}

QString randomScramblingKey()
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!@#$%^&*()";
    constexpr quint32 size = sizeof(alphabet) - 1; // 72
    QString key;
    key.reserve(32);
    for (int i = 0; i < 32; ++i)
        key += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(size)]);
    return key;
}

} // namespace tolv::crypto
