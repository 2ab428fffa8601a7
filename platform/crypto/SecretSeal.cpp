/*
 * Encrypts short secrets with AES-256-GCM and packs nonce, cipher text and tag into one prefixed
 * Base64 text, which openSealed takes apart in the same order. Both directions derive the cipher
 * key from the key text through hmac, and keyCheckValue uses the same function with a different
 * label. The OpenSSL calls follow a fixed sequence: cipher, nonce length, key and nonce, data,
 * then the final step, with the tag read after it when sealing and supplied before it when
 * opening.
 */
#include "platform/crypto/SecretSeal.h"

#include "platform/core/Errors.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <memory>

namespace tolv::crypto {

namespace {

constexpr char kPrefixo[] = "G1:";
constexpr int kNonce = 12;
constexpr int kTag = 16;

// The label separates uses of one key text: different labels give unrelated 32-byte results, the
// size AES-256 needs for its key.
QByteArray hmac(const QString& keyText, const QByteArray& label)
{
    const QByteArray key = keyText.toUtf8();
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!HMAC(EVP_sha256(), key.constData(), int(key.size()), reinterpret_cast<const unsigned char*>(label.constData()),
              std::size_t(label.size()), out, &len))
        throw core::Error(QStringLiteral("Falha ao derivar a chave dos segredos."));
    return QByteArray(reinterpret_cast<const char*>(out), int(len));
}

// The cipher's key: never the key text itself, and never the check value.
QByteArray cipherKey(const QString& keyText)
{
    // Part of the stored format: with another label, texts already sealed would no longer open.
    return hmac(keyText, QByteArrayLiteral("Tolv: chave dos segredos guardados"));
}

using Ctx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// One message covers a wrong key and altered data, because a tag mismatch cannot tell them apart.
[[noreturn]] void unreadable()
{
    throw core::ConversionError(
        QStringLiteral("Erro ao descriptografar: o valor guardado foi gravado com outra chave ou foi alterado."));
}

} // namespace

// Looks at the prefix alone; a text that passes may still fail to decode or authenticate in
// openSealed.
bool isSealed(const QByteArray& text)
{
    return text.startsWith(kPrefixo);
}

QByteArray seal(const QByteArray& data, const QString& keyText)
{
    if (data.isEmpty())
        return {};
    const QByteArray key = cipherKey(keyText);
    QByteArray nonce(kNonce, '\0');
    // GCM breaks down if a nonce repeats under one key, so a failed draw raises instead of sealing
    // with the zero-filled buffer.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), kNonce) != 1)
        throw core::Error(QStringLiteral("Falha ao obter números aleatórios para guardar o segredo."));
    Ctx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    QByteArray cipher(data.size(), '\0');
    QByteArray tag(kTag, '\0');
    int len = 0;
    int total = 0;
    // The cipher is chosen first without key or nonce, because the nonce length has to be set
    // before the nonce is supplied.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonce, nullptr) != 1
        || EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                              reinterpret_cast<const unsigned char*>(nonce.constData()))
               != 1
        || EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(cipher.data()), &len,
                             reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()))
               != 1)
        throw core::Error(QStringLiteral("Falha ao cifrar o segredo."));
    total = len;
    // The tag exists only once the final step has run. That step overwrites len, which is why
    // total keeps the earlier count.
    if (EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(cipher.data()) + total, &len) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTag, tag.data()) != 1)
        throw core::Error(QStringLiteral("Falha ao cifrar o segredo."));
    cipher.truncate(total + len);
    // A 5-byte secret gives 12 + 5 + 16 = 33 bytes, hence 44 Base64 characters and 47 with the
    // prefix.
    return QByteArray(kPrefixo) + (nonce + cipher + tag).toBase64();
}

QByteArray openSealed(const QByteArray& text, const QString& keyText)
{
    // An empty text has no prefix and raises here, although seal returns one for empty data, so an
    // empty stored value must be handled before the call.
    if (!isSealed(text))
        throw core::ConversionError(QStringLiteral("Erro ao descriptografar: o valor guardado não está cifrado."));
    const auto decoded = QByteArray::fromBase64Encoding(text.mid(int(sizeof(kPrefixo) - 1)).trimmed(),
                                                         QByteArray::AbortOnBase64DecodingErrors);
    // At least 28 bytes are needed, otherwise the slices below would overlap or get a negative
    // length.
    if (!decoded || decoded.decoded.size() < kNonce + kTag)
        throw core::ConversionError(QStringLiteral("Erro ao descriptografar: o valor guardado está incompleto."));
    const QByteArray& bytes = decoded.decoded;
    const QByteArray nonce = bytes.left(kNonce);
    const QByteArray cipher = bytes.mid(kNonce, bytes.size() - kNonce - kTag);
    QByteArray tag = bytes.right(kTag);
    const QByteArray key = cipherKey(keyText);
    Ctx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    // GCM output is as long as its input; the extra 16 bytes are spare room, cut off by the
    // truncate below.
    QByteArray plain(cipher.size() + kTag, '\0');
    int len = 0;
    int total = 0;
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonce, nullptr) != 1
        || EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                              reinterpret_cast<const unsigned char*>(nonce.constData()))
               != 1
        || EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &len,
                             reinterpret_cast<const unsigned char*>(cipher.constData()), int(cipher.size()))
               != 1)
        unreadable();
    total = len;
    // The final step compares the tag, so it must be set first. Until that succeeds the bytes in
    // plain are unverified and must not leave this function.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTag, tag.data()) != 1
        || EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + total, &len) != 1)
        unreadable();
    plain.truncate(total + len);
    return plain;
}

QString keyCheckValue(const QString& keyText)
{
    // Its own label keeps this value different from the cipher key, so storing or comparing it
    // does not expose that key.
    return QString::fromLatin1(hmac(keyText, QByteArrayLiteral("Tolv: verificador da chave dos segredos")).toHex());
}

} // namespace tolv::crypto
