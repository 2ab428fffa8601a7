/*
 * Pins the behaviour of a reversible text scrambler and its helpers, with both round trips and
 * literal expected values. Text becomes UTF-8 bytes, is XORed with the SHA-256 digest of a key,
 * and is written as Base64 in CRLF-separated lines; reading back runs the other way. Calls without
 * a key use a default held in static state, which one test changes and the fixture resets, so
 * tests can run in any order.
 */
#include "app/configuracao/Criptografia.h"
#include "platform/core/Errors.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using tolv::app::TCriptografia;

namespace {

// Every test leaves the built-in key in place.
class CriptografiaTest : public ::testing::Test
{
protected:
    // The default key outlives a test, so without this reset the key set in
    // DefaultKeyComesFromTheSetting could change the literal output expected by
    // StoredFormatIsFixed.
    void TearDown() override { TCriptografia::DefinirChavePadrao(QString()); }
};

TEST_F(CriptografiaTest, RoundTrips)
{
    // The lengths 57 and 58 sit on either side of the first line break, and U+00E7 takes two UTF-8
    // bytes, so 1000 of them give 2000 bytes to scramble.
    const QString textos[] = {
        QString(), QStringLiteral("a"), QStringLiteral("senha123"), QStringLiteral("Ação ção ÇÃO €"),
        QString(57, QLatin1Char('x')), QString(58, QLatin1Char('x')), QString(1000, QChar(0x00E7)),
        QStringLiteral("emoji 🙂 e\r\nquebra"),
    };
    for (const QString& t : textos) {
        SCOPED_TRACE(t.left(20).toStdString());
        EXPECT_EQ(TCriptografia::Descriptografar(TCriptografia::Criptografar(t)), t);
        EXPECT_EQ(TCriptografia::Descriptografar(TCriptografia::Criptografar(t, "outra"), "outra"), t);
    }
    // The loop would also pass if empty text were stored as something non-empty, so these two
    // lines require empty to map to empty in each direction.
    EXPECT_EQ(TCriptografia::Criptografar(QString()), QString());
    EXPECT_EQ(TCriptografia::Descriptografar(QString()), QString());
}

TEST_F(CriptografiaTest, StoredFormatIsFixed)
{
    // Key bytes = SHA-256("k"); 'A' (0x41) XOR the digest's first byte (0x82) = 0xc3.
    EXPECT_EQ(TCriptografia::Criptografar(QStringLiteral("A"), QStringLiteral("k")), QStringLiteral("ww=="));
    EXPECT_EQ(TCriptografia::Descriptografar(QStringLiteral("ww=="), QStringLiteral("k")), QStringLiteral("A"));
    // The built-in key is part of the stored format: values scrambled by another installation read back.
    const QString texto = QStringLiteral("Cadastro de usuário: senha çÇ 1234567890 abcdefghijklmnopqrstuvwxyz ABCDEFGHIJ");
    // The text has 78 characters, three of them two bytes long in UTF-8, so 81 bytes. They make
    // 108 Base64 characters, split 76 and 32, and outrun the 32-byte digest, so the key bytes have
    // to repeat.
    const QString guardado = QStringLiteral("KkFOEg6S5SKDMAwhBChsqIG/MszZZr+MkHNR5Vht5lhJERhASdOhepttWSEQOXoPRas8y4osp4WT\r\n"
                                            "dV+16rhWqxxWXQsEnLcM4RctRDccUSJq");
    EXPECT_EQ(TCriptografia::Criptografar(texto), guardado);
    EXPECT_EQ(TCriptografia::Descriptografar(guardado), texto);
    // Same input, same output; a different key, a different output.
    const QString a = TCriptografia::Criptografar(QStringLiteral("minha senha"));
    EXPECT_EQ(a, TCriptografia::Criptografar(QStringLiteral("minha senha")));
    EXPECT_EQ(a, TCriptografia::Criptografar(QStringLiteral("minha senha"), TCriptografia::ChaveInterna()));
    EXPECT_NE(a, TCriptografia::Criptografar(QStringLiteral("minha senha"), QStringLiteral("chave explícita")));
    EXPECT_NE(a, TCriptografia::Criptografar(QStringLiteral("minha senhb")));
}

TEST_F(CriptografiaTest, LineBreakAfterEvery76Characters)
{
    // 57 bytes make exactly 76 characters: no break.
    EXPECT_FALSE(TCriptografia::Criptografar(QString(57, QLatin1Char('x'))).contains(QLatin1Char('\n')));
    const QString longa = TCriptografia::Criptografar(QString(58, QLatin1Char('x')));
    // The first 57 bytes fill one line, CRLF adds 2, and the one byte left over becomes 4
    // characters with padding.
    EXPECT_EQ(longa.size(), 76 + 2 + 4);
    EXPECT_EQ(longa.mid(76, 2), QStringLiteral("\r\n"));
    const QString muito = TCriptografia::Criptografar(QString(200, QLatin1Char('y')));
    const QStringList linhas = muito.split(QStringLiteral("\r\n"));
    // 200 bytes are 3 * 57 + 29, hence three full lines and a shorter one. The assertion is fatal
    // because the loop below indexes the list.
    ASSERT_EQ(linhas.size(), 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(linhas[i].size(), 76);
    EXPECT_FALSE(muito.endsWith(QStringLiteral("\r\n")));
    EXPECT_EQ(TCriptografia::Descriptografar(muito), QString(200, QLatin1Char('y')));
    // A value stored with bare LF line ends (an edited file) still reads back.
    QString lf = muito;
    lf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_EQ(TCriptografia::Descriptografar(lf), QString(200, QLatin1Char('y')));
}

TEST_F(CriptografiaTest, UndecodableInputRaises)
{
    // The cases cover characters outside the alphabet, a lone character that cannot form a byte,
    // padding followed by more data, and padding alone.
    for (const char* bad : {"não é base64", "abc*", "A", "zA==zA==", "====="}) {
        SCOPED_TRACE(bad);
        try {
            TCriptografia::Descriptografar(QString::fromUtf8(bad));
            // A non-fatal failure, so the remaining inputs are still tried.
            ADD_FAILURE() << "no exception";
        } catch (const tolv::core::Error& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Erro ao descriptografar: ")));
        }
    }
}

TEST_F(CriptografiaTest, DefaultKeyComesFromTheSetting)
{
    EXPECT_EQ(TCriptografia::ChaveInterna().size(), 32);
    const QString comInterna = TCriptografia::Criptografar(QStringLiteral("certificado"));
    TCriptografia::DefinirChavePadrao(QStringLiteral("chave-da-loja"));
    EXPECT_EQ(TCriptografia::ChavePadrao(), QStringLiteral("chave-da-loja"));
    const QString comLoja = TCriptografia::Criptografar(QStringLiteral("certificado"));
    EXPECT_NE(comLoja, comInterna);
    EXPECT_EQ(comLoja, TCriptografia::Criptografar(QStringLiteral("certificado"), QStringLiteral("chave-da-loja")));
    EXPECT_EQ(TCriptografia::Descriptografar(comLoja), QStringLiteral("certificado"));
    // A key of blanks counts as no key: the built-in one comes back, and with it the earlier
    // output.
    TCriptografia::DefinirChavePadrao(QStringLiteral("  "));
    EXPECT_EQ(TCriptografia::ChavePadrao(), TCriptografia::ChaveInterna());
    EXPECT_EQ(TCriptografia::Criptografar(QStringLiteral("certificado")), comInterna);
}

TEST_F(CriptografiaTest, HashAndRandomKey)
{
    // Empty text is hashed like other input, unlike in Criptografar, which returns it empty.
    EXPECT_EQ(TCriptografia::GerarHash(QString()),
              QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    EXPECT_EQ(TCriptografia::GerarHash(QStringLiteral("ç")), // of the UTF-8 bytes C3 A7
              QStringLiteral("8bfa829b8119a6f39b91fd8decec63830b556e4d88a9da29334d7b0558829f2d"));
    const QRegularExpression forma(QStringLiteral("^[A-Za-z0-9!@#$%^&*()]{32}$"));
    QSet<QString> vistas;
    for (int i = 0; i < 20; ++i) {
        const QString k = TCriptografia::GerarChaveAleatoria();
        EXPECT_TRUE(forma.match(k).hasMatch()) << k.toStdString();
        vistas.insert(k);
    }
    // The set drops duplicates, so a size of 20 means no key repeated; with 72 possible characters
    // in 32 positions, a chance collision is negligible.
    EXPECT_EQ(vistas.size(), 20);
}

} // namespace
