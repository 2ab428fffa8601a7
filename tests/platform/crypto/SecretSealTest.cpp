/*
 * These tests pin authenticated encryption of short secrets, stored as "G1:" followed by base64.
 * The prefix tells a sealed value from an older scrambled one. A wrong key or an altered value
 * must end in a ConversionError, never in garbled text passed on as the secret.
 */
#include "platform/crypto/SecretSeal.h"
#include "platform/core/Errors.h"
#include "platform/crypto/Scrambling.h"

#include <gtest/gtest.h>

namespace tolv::crypto {
namespace {

const QString kChave = QStringLiteral("Ab3!chave-da-loja-0123456789xyzW");

TEST(SecretSealTest, RoundTripsWithAFreshNonceEveryTime)
{
    QByteArray binario;
    for (int i = 0; i < 300; ++i)
        binario += char(i % 256);
    for (const QByteArray& dados : {QByteArray("a"), QByteArray("Ação ção €"), QByteArray(200, 'x'), binario}) {
        const QByteArray primeiro = seal(dados, kChave);
        const QByteArray segundo = seal(dados, kChave);
        EXPECT_TRUE(isSealed(primeiro));
        EXPECT_FALSE(primeiro.contains('\n'));
        // Equal inputs give different texts, so sealed values cannot be compared to find out
        // whether their contents match.
        EXPECT_NE(primeiro, segundo);
        EXPECT_EQ(openSealed(primeiro, kChave), dados);
        EXPECT_EQ(openSealed(segundo, kChave), dados);
    }
    EXPECT_EQ(seal({}, kChave), QByteArray());
    // A value of the older form is never taken for a sealed one.
    EXPECT_FALSE(isSealed(scramble("senha", kChave)));
}

TEST(SecretSealTest, AnotherKeyOrAChangedValueIsRefusedNotReadAsOtherText)
{
    const QByteArray selado = seal("0123456789ABCDEF0123456789ABCDEF0123", kChave);
    QByteArray alterado = QByteArray::fromBase64(selado.mid(3));
    // Flips a single bit and encodes again, so prefix and base64 stay valid and only the integrity
    // check can refuse it.
    alterado[14] = char(alterado[14] ^ 1);
    const QByteArray casos[] = {selado, "G1:" + alterado.toBase64(), "G1:", "G1:AAAA", "G1:não é base64", "texto"};
    for (int i = 0; i < int(std::size(casos)); ++i) {
        SCOPED_TRACE(i);
        // Only the first case is an intact value, and there the key is wrong; the others use the
        // right key on a bad value.
        const QString chave = i == 0 ? QStringLiteral("outra chave") : kChave;
        try {
            openSealed(casos[i], chave);
            // Reached only if opening succeeded, which is the failure here. The try block replaces
            // EXPECT_THROW because the message is checked too.
            ADD_FAILURE() << "aberto";
        } catch (const core::ConversionError& erro) {
            EXPECT_TRUE(erro.message().startsWith(QStringLiteral("Erro ao descriptografar: ")));
        }
    }
}

TEST(SecretSealTest, CheckValueTellsKeysApartWithoutShowingThem)
{
    const QString valor = keyCheckValue(kChave);
    EXPECT_EQ(valor.size(), 64);
    EXPECT_EQ(valor, keyCheckValue(kChave));
    EXPECT_NE(valor, keyCheckValue(kChave + QLatin1Char('x')));
    // The 32-byte key is also 64 hex digits long, so this rules out a check value that is just the
    // key in hex.
    EXPECT_FALSE(valor.contains(QString::fromLatin1(kChave.toUtf8().toHex())));
}

} // namespace
} // namespace tolv::crypto
