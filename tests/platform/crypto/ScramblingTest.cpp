/*
 * These tests pin a reversible XOR scrambling with a key-derived byte stream, written as base64.
 * Its output must stay the same from one release to the next, because stored values are read back
 * with it. Without an explicit key a process-wide default applies, which tests may replace.
 */
#include "platform/crypto/Scrambling.h"
#include "platform/core/Errors.h"

#include <gtest/gtest.h>

namespace tolv::crypto {
namespace {

class ScramblingTest : public ::testing::Test
{
protected:
    // The default key outlives a test, so it is reset here; otherwise the result of a later test
    // would depend on the order of execution.
    void TearDown() override { setDefaultScramblingKey(QString()); }
};

TEST_F(ScramblingTest, BinaryDataRoundTripsInBothLineForms)
{
    QByteArray binary;
    // 600 bytes make 800 base64 characters, enough for the 76-column form to need line breaks.
    for (int i = 0; i < 600; ++i)
        binary += char(i % 256); // zero bytes and every other value
    for (ScrambledLines lines : {ScrambledLines::Broken76, ScrambledLines::OneLine}) {
        const QByteArray text = scramble(binary, QStringLiteral("k"), lines);
        EXPECT_EQ(text.contains('\n'), lines == ScrambledLines::Broken76);
        EXPECT_FALSE(text.contains(binary.toBase64().left(16)));
        EXPECT_EQ(unscramble(text, QStringLiteral("k")), binary);
    }
    EXPECT_EQ(scramble({}), QByteArray());
    EXPECT_EQ(unscramble({}), QByteArray());
}

TEST_F(ScramblingTest, FormatAndDefaultKeyAreFixed)
{
    // Key bytes = SHA-256("k"); 'A' (0x41) XOR the digest's first byte (0x82) = 0xc3.
    EXPECT_EQ(scramble("A", QStringLiteral("k")), QByteArray("ww=="));
    EXPECT_EQ(scramble("A"), scramble("A", builtInScramblingKey()));
    setDefaultScramblingKey(QStringLiteral("k"));
    EXPECT_EQ(defaultScramblingKey(), QStringLiteral("k"));
    EXPECT_EQ(scramble("A"), QByteArray("ww=="));
    // A key of blanks alone counts as none and brings back the built-in key.
    setDefaultScramblingKey(QStringLiteral("  "));
    EXPECT_EQ(defaultScramblingKey(), builtInScramblingKey());
}

TEST_F(ScramblingTest, UndecodableTextRaises)
{
    EXPECT_THROW(unscramble("abc*"), core::ConversionError);
    // One base64 character carries only 6 bits, too few for a byte.
    EXPECT_THROW(unscramble("A"), core::ConversionError);
}

} // namespace
} // namespace tolv::crypto
