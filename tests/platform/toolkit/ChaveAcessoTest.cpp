/*
 * Exercises the 44-character access key through its whole life: assembling it from its fields,
 * drawing its numeric code, checking it, reading fields back, and formatting or cleaning it. Three
 * sample keys, with a CNPJ, a CPF and an alphanumeric CNPJ, are first compared with what
 * MontarChaveAcesso builds and then serve as input to the validation, extraction and formatting
 * tests. The year and month in a key depend on a global time zone setting, so the tests that
 * assemble keys run in a fixture that pins the setting and restores it afterwards. The remaining
 * tests work on finished keys or bare codes and need no fixture.
 */
#include "platform/toolkit/ChaveAcesso.h"
#include "platform/toolkit/FusoHorario.h"

#include "platform/core/Errors.h"

#include <QTimeZone>
#include "QStringPrint.h"

#include <gtest/gtest.h>

using namespace tolv::toolkit;

namespace {

// Pins the offset used for YYMM so that the keys do not depend on the machine's zone.
class ChaveAcessoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The previous setting has to be read before it is replaced, since TearDown puts it back.
        // A test may therefore change the zone again in its body without affecting the next one.
        anterior_ = FusoHorarioGlobal();
        DefinirFusoHorarioGlobal({ModoFusoHorario::tzManual, QStringLiteral("-03:00")});
    }
    void TearDown() override { DefinirFusoHorarioGlobal(anterior_); }

    // Carries the same -03:00 offset that SetUp pins, and lies far from a month's end, so it gives
    // "2403" in the key.
    static QDateTime emissao() { return QDateTime(QDate(2024, 3, 15), QTime(10, 0), QTimeZone(-3 * 3600)); }

private:
    ConfiguracaoFusoHorario anterior_;
};

// Reads as 35 | 2403 | 11222333000181 | 55 | 001 | 000000123 | 1 | 12345678 | 8: state, year and
// month, issuer, model, series, number, emission type, numeric code and check digit. In the next
// key the 11-digit CPF is filled with three zeros on the left to take the same 14 places.
const QString kChaveCNPJ = QStringLiteral("35240311222333000181550010000001231123456788");
const QString kChaveCPF = QStringLiteral("35240300052998224725659200000000421876543211");
const QString kChaveAlfanumerica = QStringLiteral("43240312ABC34501DE35550010000000101102030403");

} // namespace

TEST_F(ChaveAcessoTest, MontaChavesDeCNPJCPFEAlfanumerico)
{
    // The document is passed with its punctuation, which must not reach the key. Series 1 and
    // number 123 are padded with zeros to three and nine digits.
    EXPECT_EQ(MontarChaveAcesso(35, emissao(), u"11.222.333/0001-81", 55, 1, 123, 1, 12345678), kChaveCNPJ);
    // CPF issuer, NFC-e of series 920
    EXPECT_EQ(MontarChaveAcesso(35, emissao(), u"529.982.247-25", 65, 920, 42, 1, 87654321), kChaveCPF);
    // alphanumeric CNPJ: its letters enter the key and the check digit
    EXPECT_EQ(MontarChaveAcesso(43, emissao(), u"12.ABC.345/01DE-35", 55, 1, 10, 1, 10203040), kChaveAlfanumerica);
    for (const QString& chave : {kChaveCNPJ, kChaveCPF, kChaveAlfanumerica}) {
        EXPECT_EQ(chave.size(), 44);
        EXPECT_TRUE(ValidarChaveAcesso(chave)) << chave.toStdString();
    }
}

TEST_F(ChaveAcessoTest, CamposAjustadosAoTamanho)
{
    // site digit: cNF in seven digits after it
    EXPECT_EQ(MontarChaveAcesso(35, emissao(), u"11222333000181", 55, 1, 123, 1, 1234567, 2),
              QStringLiteral("35240311222333000181550010000001231212345671"));
    // a code read back as 0 is kept as 00000000 (no new draw)
    EXPECT_EQ(MontarChaveAcesso(35, emissao(), u"11222333000181", 55, 1, 123, 1, -2),
              QStringLiteral("35240311222333000181550010000001231000000000"));
    // longer numbers keep their leftmost digits
    const QString longa = MontarChaveAcesso(35, emissao(), u"11222333000181", 55, 1234, 1234567890, 1, 12345678);
    // mid counts from 0, so the series starts at 22 and the number at 25. Series 1234 becomes 123
    // and number 1234567890 becomes 123456789; keeping the total at 44 matters because the fields
    // are found by position alone.
    EXPECT_EQ(longa.mid(22, 3), QStringLiteral("123"));
    EXPECT_EQ(longa.mid(25, 9), QStringLiteral("123456789"));
    EXPECT_EQ(longa.size(), 44);
}

TEST_F(ChaveAcessoTest, AnoMesNoFusoDaUF)
{
    // 1 April 2024 01:30 UTC is still 31 March in São Paulo and in Acre.
    const QDateTime utc(QDate(2024, 4, 1), QTime(1, 30), QTimeZone::utc());
    // In this mode the zone follows from the state code in the first argument: for 35 the instant
    // is 22:30 on 31 March, hence "2403". With the manual +00:00 below, the same instant already
    // belongs to April.
    DefinirFusoHorarioGlobal({ModoFusoHorario::tzUF, {}});
    EXPECT_EQ(MontarChaveAcesso(35, utc, u"11222333000181", 55, 1, 1, 1, 12345678).mid(2, 4), QStringLiteral("2403"));
    DefinirFusoHorarioGlobal({ModoFusoHorario::tzManual, QStringLiteral("+00:00")});
    EXPECT_EQ(MontarChaveAcesso(35, utc, u"11222333000181", 55, 1, 1, 1, 12345678).mid(2, 4), QStringLiteral("2404"));
}

TEST_F(ChaveAcessoTest, CodigoSorteadoNuncaProibido)
{
    // Both 0 and -1 ask for a random code, unlike -2, which stands for a code of zeros. As the
    // result is random, each is repeated 200 times.
    for (int codigo : {0, -1}) {
        for (int i = 0; i < 200; ++i) {
            const QString chave = MontarChaveAcesso(35, emissao(), u"11222333000181", 55, 1, 123, 1, codigo);
            const int cNF = ExtrairCodigoNumericoChave(chave);
            EXPECT_TRUE(CodigoNumericoValido(cNF, 123, 8)) << cNF;
            EXPECT_TRUE(ValidarChaveAcesso(chave));
        }
    }
    // with a site digit the seven digits that enter the key are a valid seven-digit code
    for (int i = 0; i < 200; ++i) {
        const QString chave = MontarChaveAcesso(35, emissao(), u"11222333000181", 55, 1, 123, 1, 0, 1);
        // The site digit takes the first of the eight code places, index 35, and the drawn code
        // the seven after it. The code is therefore checked with length 7; padded to eight digits
        // it would face a different set of forbidden values.
        EXPECT_EQ(chave.at(35), QLatin1Char('1'));
        EXPECT_TRUE(CodigoNumericoValido(chave.mid(36, 7).toInt(), 123, 7));
    }
}

TEST(CodigoNumerico, CemMilSorteios)
{
    const int numero = 4321;
    // ASSERT instead of EXPECT ends the test at the first bad draw, so a broken generator does not
    // print up to 100000 failures. The upper bound is exclusive because 99999999 is itself
    // forbidden.
    for (int i = 0; i < 100000; ++i) {
        const int c = GerarCodigoNumerico(numero, 8);
        ASSERT_GE(c, 0);
        ASSERT_LT(c, 99999999);
        ASSERT_TRUE(CodigoNumericoValido(c, numero, 8)) << c;
    }
    for (int i = 0; i < 10000; ++i) {
        const int c = GerarCodigoNumerico(numero, 7);
        ASSERT_LT(c, 9999999);
        ASSERT_TRUE(CodigoNumericoValido(c, numero, 7)) << c;
    }
    // A length of 6 is refused with an exception, whereas CodigoNumericoValido just answers false
    // when asked with 6.
    EXPECT_THROW(GerarCodigoNumerico(1, 6), tolv::core::ArgumentError);
}

TEST(CodigoNumerico, ValoresProibidos)
{
    // Codes are judged as zero-padded text: one digit repeated or a run of consecutive digits is
    // forbidden. The run may pass from 9 to 0, as in 90123456, and 1234567 counts as 01234567.
    for (int c : {0, 11111111, 99999999, 12345678, 90123456, 1234567})
        EXPECT_FALSE(CodigoNumericoValido(c, 1, 8)) << c;
    // The same rules at seven places, where 123456 becomes 0123456 and is a run. At eight places
    // it is 00123456, which is allowed.
    for (int c : {0, 1111111, 9999999, 1234567, 9012345, 123456})
        EXPECT_FALSE(CodigoNumericoValido(c, 1, 7)) << c;
    EXPECT_FALSE(CodigoNumericoValido(555, 555, 8));   // equal to the document number
    EXPECT_TRUE(CodigoNumericoValido(87654321, 1, 8));
    EXPECT_TRUE(CodigoNumericoValido(123456, 1, 8));   // forbidden only in seven digits
    EXPECT_TRUE(CodigoNumericoValido(1234567, 1, 6) == false);
}

TEST(ChaveAcesso, Validacao)
{
    // Several refused keys carry a check digit that is right for their content, so that only the
    // named fault can be the reason; without that, the check digit would hide whether the state,
    // month or CNPJ is looked at.
    const struct
    {
        QString chave;
        bool valida;
        const char* motivo;
    } casos[] = {
        {kChaveCNPJ, true, "CNPJ"},
        {QStringLiteral("3524 0311 2223 3300 0181 5500 1000 0001 2311 2345 6788"), true, "blanks"},
        {QStringLiteral("NFe") + kChaveCNPJ, true, "NFe prefix"},
        {QStringLiteral("35-2403-11.222.333/0001-81-55-001-000000123-1-12345678-8"), true, "punctuation"},
        {kChaveCNPJ.left(43) + QLatin1Char('9'), false, "check digit"},
        {kChaveCNPJ.left(43), false, "43 characters"},
        {kChaveCNPJ + QLatin1Char('1'), false, "45 characters"},
        // same layout with cUF 00 and month 13, check digits recomputed
        {QStringLiteral("00240311222333000181550010000001231123456781"), false, "cUF 00"},
        {QStringLiteral("35241311222333000181550010000001231123456785"), false, "month 13"},
        // CNPJ 11222333000182 with a right key digit
        {QStringLiteral("35240311222333000182550010000001231123456786"), false, "invalid CNPJ"},
        // letter outside the CNPJ positions
        {QStringLiteral("352403112223330001815A0010000001231123456788"), false, "letter in model"},
        {kChaveCPF, true, "CPF issuer"},
        {kChaveAlfanumerica, true, "alphanumeric CNPJ"},
        {QString(), false, "empty"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ValidarChaveAcesso(c.chave), c.valida) << c.motivo;

    // Starts at a value no digit can have, so a call that leaves it untouched is noticed.
    int digito = -1;
    EXPECT_TRUE(CalcularDigitoChaveAcesso(kChaveCNPJ.left(43), digito));
    EXPECT_EQ(digito, 8);
    EXPECT_TRUE(CalcularDigitoChaveAcesso(kChaveAlfanumerica.left(43), digito));
    EXPECT_EQ(digito, 3);
    // With 42 characters the call fails and also overwrites the 3 left by the previous call with
    // 0, so callers must look at the returned bool: 0 can be a real check digit as well.
    EXPECT_FALSE(CalcularDigitoChaveAcesso(kChaveCNPJ.left(42), digito));
    EXPECT_EQ(digito, 0);
}

TEST(ChaveAcesso, Extratores)
{
    EXPECT_EQ(ExtrairUFChave(kChaveCNPJ), 35);
    EXPECT_EQ(ExtrairModeloChave(kChaveCNPJ), QStringLiteral("55"));
    EXPECT_EQ(ExtrairSerieChave(kChaveCNPJ), 1);
    EXPECT_EQ(ExtrairTipoEmissaoChave(kChaveCNPJ), 1);
    EXPECT_EQ(ExtrairCodigoNumericoChave(kChaveCNPJ), 12345678);
    EXPECT_EQ(ExtrairDigitoChave(kChaveCNPJ), 8);
    // The "NFe" prefix has to be dropped before positions are counted, or each field would be read
    // three places off.
    EXPECT_EQ(ExtrairCodigoNumericoChave(QStringLiteral("NFe") + kChaveCNPJ), 12345678);
    EXPECT_EQ(ExtrairDigitoChave(QStringLiteral("NFe") + kChaveCNPJ), 8);
    EXPECT_EQ(ExtrairSerieChave(kChaveCPF), 920);
    // A field that is not numeric or lies beyond the end of the text gives 0 instead of an
    // exception.
    EXPECT_EQ(ExtrairUFChave(u"XX"), 0);
    EXPECT_EQ(ExtrairSerieChave(u"35"), 0);

    // model 59 (SAT): series of 9 digits at 23, cNF of 6 at 38, no tpEmis
    const QString sat = QStringLiteral("35240311222333000181590001234561234561234560");
    // After model 59 come the series 000123456, the number 123456, the code 123456 and the digit
    // 0. Read with the usual layout, the series would be 000.
    EXPECT_EQ(ExtrairSerieChave(sat), 123456);
    EXPECT_EQ(ExtrairCodigoNumericoChave(sat), 123456);
    EXPECT_EQ(ExtrairTipoEmissaoChave(sat), 0);
    // models 62, 66 and 99: cNF of 7 at 37
    const QString m66 = QStringLiteral("35240311222333000181660010000001231123456788");
    // Position 36 holds a 1 that does not belong to the code, so the result is 2345678 and not
    // 12345678.
    EXPECT_EQ(ExtrairCodigoNumericoChave(m66), 2345678);
}

TEST(ChaveAcesso, DocumentoDoEmitentePorModelo)
{
    // Positions: 7-20 document, 21-22 model, 23-25 series, 26-34 number (30 is its 5th digit), 35 tpEmis.
    auto chave = [](const char* doc14, const char* modelo, const char* serie, const char* numero, char tpEmis) {
        // The parts add up to 6 + 14 + 2 + 3 + 9 + 1 + 9 = 44. The tail is a code of eight digits
        // and a fixed 0 in the check digit's place: the issuer is read by position, whether or not
        // that digit is right.
        return QStringLiteral("352403") + QString::fromLatin1(doc14) + QString::fromLatin1(modelo)
            + QString::fromLatin1(serie) + QString::fromLatin1(numero) + QLatin1Char(tpEmis)
            + QStringLiteral("123456780");
    };
    const char* cnpj = "11222333000181";
    const char* cpf = "00052998224725";
    // For models 55 and 65 the series decides, with 909 and 970 just outside the CPF range, unless
    // tpEmis is 3; then the number's fifth digit decides and 920 no longer means CPF. Model 57
    // goes by tpEmis and ignores series 920. For model 58 the range starts at 920, so 919 is still
    // a CNPJ. A CPF is returned as the last 11 of the 14 places.
    const struct
    {
        QString chave;
        const char* esperado;
    } casos[] = {
        {chave(cpf, "55", "920", "000000001", '1'), "52998224725"},      // series 910-969: CPF
        {chave(cpf, "65", "910", "000000001", '1'), "52998224725"},
        {chave(cpf, "55", "969", "000000001", '1'), "52998224725"},
        {chave(cnpj, "55", "970", "000000001", '1'), "11222333000181"},
        {chave(cnpj, "55", "909", "000000001", '1'), "11222333000181"},
        {chave(cpf, "55", "001", "000020001", '3'), "52998224725"},      // tpEmis 3 and "2" at 30
        {chave(cnpj, "55", "920", "000010001", '3'), "11222333000181"},  // tpEmis 3 decides alone
        {chave(cpf, "57", "001", "000000001", '3'), "52998224725"},
        {chave(cnpj, "57", "920", "000000001", '1'), "11222333000181"},
        {chave(cnpj, "58", "919", "000000001", '1'), "11222333000181"},
        {chave(cpf, "58", "920", "000000001", '1'), "52998224725"},
        {chave(cnpj, "58", "970", "000000001", '1'), "11222333000181"},
        {chave(cnpj, "59", "920", "000000001", '1'), "11222333000181"},   // other models: 14 at 7
    };
    for (const auto& c : casos)
        EXPECT_EQ(ExtrairCNPJCPFChave(c.chave), QString::fromLatin1(c.esperado)) << c.chave.toStdString();
}

TEST(ChaveAcesso, Formatacao)
{
    EXPECT_EQ(FormatarChaveAcesso(kChaveCNPJ),
              QStringLiteral("3524 0311 2223 3300 0181 5500 1000 0001 2311 2345 6788"));
    EXPECT_EQ(FormatarChaveAcesso(QStringLiteral("NFe") + kChaveCNPJ), FormatarChaveAcesso(kChaveCNPJ));
    // Formatting does not validate: an incomplete key is grouped in fours as far as it goes.
    EXPECT_EQ(FormatarChaveAcesso(u"123456"), QStringLiteral("1234 56"));
    EXPECT_EQ(FormatarChaveAcesso(u""), QString());

    // what passes validation with punctuation is cleaned to the bare key before it names a file
    const QString comLixo = QStringLiteral("NFe35/../2403-1122 2333000181550010000001231123456788");
    EXPECT_TRUE(ValidarChaveAcesso(comLixo));
    EXPECT_EQ(LimparChaveAcesso(comLixo), kChaveCNPJ);
    EXPECT_EQ(LimparChaveAcesso(kChaveAlfanumerica), kChaveAlfanumerica);
}
