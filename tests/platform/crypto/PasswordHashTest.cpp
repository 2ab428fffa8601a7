/*
 * These tests pin salted password hashing and two small helpers, a SHA-256 hex digest and random
 * bytes. A stored text carries everything needed to check it later: scheme, iteration count, salt
 * and hash, joined by "$". Verification takes the count and salt from that text and derives the
 * hash again, so old entries still verify after the default count changes. A damaged text gives
 * false and not an exception.
 */
#include "platform/core/Errors.h"
#include "platform/crypto/PasswordHash.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace tolv::crypto;

namespace {

// A low count keeps the tests quick; the format and comparison are the same at any count.
constexpr int kFast = 1000;

TEST(PasswordHash, VerifiesOnlyTheRightPassword)
{
    const QString stored = hashPassword(QStringLiteral("Senha çom acento"), kFast);
    EXPECT_TRUE(stored.startsWith(QStringLiteral("pbkdf2-sha256$1000$")));
    EXPECT_TRUE(verifyPassword(QStringLiteral("Senha çom acento"), stored));
    // Case, accents and trailing blanks all count: the password is not trimmed or folded before
    // hashing.
    for (const char* wrong : {"", "senha çom acento", "Senha com acento", "Senha çom acento "}) {
        SCOPED_TRACE(wrong);
        EXPECT_FALSE(verifyPassword(QString::fromUtf8(wrong), stored));
    }
    const QString empty = hashPassword(QString(), kFast);
    // An empty password is hashed like any other, and it matches only itself.
    EXPECT_TRUE(verifyPassword(QString(), empty));
    EXPECT_FALSE(verifyPassword(QStringLiteral("x"), empty));
}

TEST(PasswordHash, DefaultIterationsRoundTrip)
{
    const QString stored = hashPassword(QStringLiteral("admin"));
    EXPECT_TRUE(stored.startsWith(QStringLiteral("pbkdf2-sha256$%1$").arg(kPasswordHashIterations)));
    EXPECT_TRUE(verifyPassword(QStringLiteral("admin"), stored));
}

TEST(PasswordHash, SaltMakesEveryHashDifferent)
{
    const QString a = hashPassword(QStringLiteral("1234"), kFast);
    const QString b = hashPassword(QStringLiteral("1234"), kFast);
    EXPECT_NE(a, b);
    // Field 2, counting from zero, is the salt. Comparing it alone shows that the difference comes
    // from a new salt for each call.
    EXPECT_NE(a.section('$', 2, 2), b.section('$', 2, 2));
    EXPECT_TRUE(verifyPassword(QStringLiteral("1234"), a));
    EXPECT_TRUE(verifyPassword(QStringLiteral("1234"), b));
}

TEST(PasswordHash, DamagedOrForeignStoredTextsNeverVerify)
{
    const QString good = hashPassword(QStringLiteral("pw"), kFast);
    const QStringList parts = good.split('$');
    // Each entry spoils one thing in an otherwise good text: the scheme name, a zero, huge or
    // non-numeric count, a hash that is not base64, an empty salt, or an extra field. The one with
    // 1001 is well formed, but one more iteration derives another hash. A huge count must be
    // refused before any work is done with it, or a damaged entry could block the login for a long
    // time.
    const QStringList bad = {
        QString(), QStringLiteral("pw"), QStringLiteral("QUJD"), // a plain or scrambled password
        QStringLiteral("md5$1000$%1$%2").arg(parts[2], parts[3]),
        QStringLiteral("pbkdf2-sha256$0$%1$%2").arg(parts[2], parts[3]),
        QStringLiteral("pbkdf2-sha256$99999999$%1$%2").arg(parts[2], parts[3]),
        QStringLiteral("pbkdf2-sha256$x$%1$%2").arg(parts[2], parts[3]),
        QStringLiteral("pbkdf2-sha256$1000$%1$%2").arg(parts[2], QStringLiteral("!!")),
        QStringLiteral("pbkdf2-sha256$1000$$%1").arg(parts[3]),
        QStringLiteral("pbkdf2-sha256$1001$%1$%2").arg(parts[2], parts[3]),
        good + QStringLiteral("$x"),
    };
    for (const QString& s : bad) {
        SCOPED_TRACE(s.toStdString());
        EXPECT_FALSE(verifyPassword(QStringLiteral("pw"), s));
    }
    // When hashing, a bad count is the caller's mistake and throws, unlike a bad stored text.
    EXPECT_THROW(hashPassword(QStringLiteral("pw"), 0), tolv::core::ArgumentError);
}

TEST(PasswordHash, Sha256AndRandomBytes)
{
    // The published SHA-256 digests of the empty input and of "abc" fix both the algorithm and the
    // lower-case hex form.
    EXPECT_EQ(sha256Hex(QByteArray()), QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    EXPECT_EQ(sha256Hex("abc"), QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    EXPECT_EQ(randomBytes(0).size(), 0);
    const QByteArray a = randomBytes(32);
    EXPECT_EQ(a.size(), 32);
    EXPECT_NE(a, randomBytes(32));
}

} // namespace
