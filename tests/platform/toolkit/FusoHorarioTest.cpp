#include "platform/toolkit/FusoHorario.h"
#include "platform/toolkit/DataHoraFiscal.h"

#include "platform/core/Errors.h"

#include "QStringPrint.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>

using namespace tolv::toolkit;

namespace {

class FusoHorarioTest : public ::testing::Test
{
protected:
    void SetUp() override { anterior_ = FusoHorarioGlobal(); }
    void TearDown() override { DefinirFusoHorarioGlobal(anterior_); }

    static QDateTime utc(int ano, int mes, int dia, int hora, int minuto = 0)
    {
        return QDateTime(QDate(ano, mes, dia), QTime(hora, minuto), QTimeZone::utc());
    }

private:
    ConfiguracaoFusoHorario anterior_;
};

} // namespace

TEST_F(FusoHorarioTest, ZonaDeCadaUFNoBancoDoSistema)
{
    const struct
    {
        const char* uf;
        int offsetHoras;
    } casos[] = {{"SP", -3}, {"AC", -5}, {"AM", -4}, {"MT", -4}, {"MS", -4}, {"RO", -4},
                 {"RR", -4}, {"BA", -3}, {"PE", -3}, {"DF", -3}, {"RS", -3}, {"TO", -3}};
    const QDateTime instante = utc(2024, 6, 1, 12);
    for (const auto& c : casos) {
        const QTimeZone zona = FusoHorarioUF(QString::fromLatin1(c.uf));
        ASSERT_TRUE(zona.isValid()) << c.uf;
        EXPECT_EQ(zona.offsetFromUtc(instante), c.offsetHoras * 3600) << c.uf;
    }
    // the national bodies 90 and 91 take the zone of DF
    EXPECT_EQ(FusoHorarioUF(91).offsetFromUtc(instante), FusoHorarioUF(53).offsetFromUtc(instante));
    EXPECT_THROW(FusoHorarioUF(u"XX"), tolv::core::ArgumentError);
    EXPECT_THROW(FusoHorarioUF(99), tolv::core::ArgumentError);
}

TEST_F(FusoHorarioTest, ModoUFSegueOHorarioDeVeraoHistorico)
{
    // São Paulo kept daylight saving until February 2019: the zone database knows it.
    DefinirFusoHorarioGlobal({ModoFusoHorario::tzUF, {}});
    EXPECT_EQ(DataHoraDFe(utc(2018, 1, 15, 12), u"SP"), QStringLiteral("2018-01-15T10:00:00-02:00"));
    EXPECT_EQ(DataHoraDFe(utc(2024, 1, 15, 12), u"SP"), QStringLiteral("2024-01-15T09:00:00-03:00"));
    EXPECT_EQ(DataHoraDFe(utc(2024, 1, 15, 12), 12), QStringLiteral("2024-01-15T07:00:00-05:00"));
    EXPECT_EQ(OffsetUTCDFe(utc(2024, 1, 15, 12), u"MT"), QStringLiteral("-04:00"));
}

TEST_F(FusoHorarioTest, ModoUFPorCodigoAcompanhaAsTransicoesEmQualquerOrdem)
{
    // The offset of the span between two transitions is reused: instants on both sides of the
    // start and the end of daylight saving, to the millisecond, asked forwards, backwards and
    // skipping between years, give what the zone database gives for each of them.
    DefinirFusoHorarioGlobal({ModoFusoHorario::tzUF, {}});
    const QTimeZone zona = FusoHorarioUF(35);
    const QDateTime fimDoVerao = utc(2018, 2, 18, 2);   // 00:00 at -02:00 back to 23:00 at -03:00
    const QDateTime inicioDoVerao = utc(2018, 11, 4, 3); // 00:00 at -03:00 forward to 01:00 at -02:00
    QList<QDateTime> instantes;
    for (const QDateTime& transicao : {fimDoVerao, inicioDoVerao})
        for (const qint64 ms : {-3600000LL, -60000LL, -1LL, 0LL, 1LL, 60000LL, 3600000LL})
            instantes << transicao.addMSecs(ms);
    instantes << utc(2024, 1, 15, 12) << utc(2017, 6, 1, 12) << utc(2030, 12, 31, 23, 59);
    QList<QDateTime> ordem = instantes;
    std::reverse(ordem.begin(), ordem.end());
    ordem = instantes + ordem + QList<QDateTime>{instantes[3], instantes[10], instantes[3], instantes[14]};
    for (const QDateTime& instante : ordem) {
        const QDateTime local = instante.toTimeZone(zona);
        const int offset = local.offsetFromUtc();
        const QString esperado = local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
                                 (offset < 0 ? QStringLiteral("-") : QStringLiteral("+")) +
                                 QTime(0, 0).addSecs(std::abs(offset)).toString(QStringLiteral("HH:mm"));
        EXPECT_EQ(DataHoraDFe(instante, 35), esperado) << instante.toString(Qt::ISODateWithMs).toStdString();
        EXPECT_EQ(DataNoFusoDFe(instante, 35), local.date()) << instante.toString(Qt::ISODateWithMs).toStdString();
    }
}

TEST_F(FusoHorarioTest, ModoManualFixaOOffset)
{
    DefinirFusoHorarioGlobal({ModoFusoHorario::tzManual, QStringLiteral("-03:00")});
    EXPECT_EQ(DataHoraDFe(utc(2018, 1, 15, 12), u"AC"), QStringLiteral("2018-01-15T09:00:00-03:00"));
    const QDateTime convertido = ConverterParaFusoDFe(utc(2024, 4, 1, 1, 30), u"SP");
    EXPECT_EQ(convertido.date(), QDate(2024, 3, 31));
    EXPECT_EQ(convertido.toUTC(), utc(2024, 4, 1, 1, 30));

    const struct
    {
        const char* texto;
        int segundos;
    } textos[] = {{"-03:00", -10800}, {"-0300", -10800}, {"-3", -10800}, {"+05:30", 19800}, {" +00:00 ", 0}};
    for (const auto& t : textos)
        EXPECT_EQ(OffsetManualEmSegundos(QString::fromLatin1(t.texto)), t.segundos) << t.texto;
    for (const char* invalido : {"", "03:00", "-3:0", "-25:00", "-03:60", "abc", "-0a:00"})
        EXPECT_THROW(OffsetManualEmSegundos(QString::fromLatin1(invalido)), tolv::core::ArgumentError) << invalido;
    // a bad manual text is refused when set, and the previous setting stays
    EXPECT_THROW(DefinirFusoHorarioGlobal({ModoFusoHorario::tzManual, QStringLiteral("x")}), tolv::core::ArgumentError);
    EXPECT_EQ(FusoHorarioGlobal().TimeZoneStr, QStringLiteral("-03:00"));
    EXPECT_EQ(FormatarOffsetUTC(-9000), QStringLiteral("-02:30"));
}

TEST_F(FusoHorarioTest, ModoSistemaUsaAHoraLocal)
{
    DefinirFusoHorarioGlobal({ModoFusoHorario::tzSistema, {}});
    const QDateTime instante = utc(2024, 6, 1, 12);
    const QDateTime local = instante.toLocalTime();
    EXPECT_EQ(ConverterParaFusoDFe(instante, u"AC"), local);
    EXPECT_EQ(DataHoraDFe(instante, u"AC").left(19), local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
    EXPECT_EQ(DataHoraDFe(instante, u"AC").size(), 25);
}

TEST_F(FusoHorarioTest, DataHoraAtualDFe)
{
    DefinirFusoHorarioGlobal({ModoFusoHorario::tzSistema, {}});
    const QDateTime antes = QDateTime::currentDateTimeUtc();
    const QDateTime agora = DataHoraAtualDFe({ModoFusoHorario::tzManual, QStringLiteral("-05:00")}, u"SP");
    const QDateTime depois = QDateTime::currentDateTimeUtc();
    EXPECT_EQ(agora.offsetFromUtc(), -5 * 3600);
    EXPECT_GE(agora.toUTC(), antes.addMSecs(-1));
    EXPECT_LE(agora.toUTC(), depois.addMSecs(1));
    // the configured mode became the process-wide one
    EXPECT_EQ(FusoHorarioGlobal().Modo, ModoFusoHorario::tzManual);

    // the system mode leaves the global setting alone and answers in local time
    const QDateTime local = DataHoraAtualDFe({ModoFusoHorario::tzSistema, {}}, u"SP");
    EXPECT_EQ(FusoHorarioGlobal().Modo, ModoFusoHorario::tzManual);
    EXPECT_EQ(local.timeSpec(), Qt::LocalTime);

    const QDateTime uf = DataHoraAtualDFe({ModoFusoHorario::tzUF, {}}, u"AC");
    EXPECT_EQ(uf.offsetFromUtc(), -5 * 3600);
}

TEST_F(FusoHorarioTest, DataHoraFiscalMostraORelogioDaUFQualquerQueSejaOAjuste)
{
    // The fiscal date-time of an issuer ignores the global setting and the computer's zone: an
    // NFC-e issued at 14:26:57 UTC reads 11:26:57 in São Paulo whatever the machine runs on.
    const struct
    {
        const char* uf;
        QDateTime instante;
        const char* esperado; // wall clock and offset in the UF
    } casos[] = {
        {"SP", utc(2026, 12, 15, 14, 26).addSecs(57), "2026-12-15T11:26:57-03:00"},
        {"35", utc(2026, 12, 15, 14, 26).addSecs(57), "2026-12-15T11:26:57-03:00"},
        {"AM", utc(2026, 12, 15, 14, 26), "2026-12-15T10:26:00-04:00"},
        {"AC", utc(2026, 12, 15, 2, 0), "2026-12-14T21:00:00-05:00"}, // the day before in Acre
        {"sp", utc(2018, 1, 15, 12), "2018-01-15T10:00:00-02:00"},   // daylight saving of its time
        // an instant already given with another offset is the same instant
        {"PR", QDateTime(QDate(2026, 3, 2), QTime(9, 0), QTimeZone(3600)), "2026-03-02T05:00:00-03:00"},
    };
    for (ModoFusoHorario modo : {ModoFusoHorario::tzSistema, ModoFusoHorario::tzManual}) {
        DefinirFusoHorarioGlobal({modo, QStringLiteral("+02:00")});
        for (const auto& c : casos) {
            const QDateTime fiscal = DataHoraFiscalUF(c.instante, QString::fromLatin1(c.uf));
            EXPECT_EQ(fiscal, c.instante) << c.uf; // the same instant
            EXPECT_EQ(fiscal.toString(Qt::ISODate), QString::fromLatin1(c.esperado)) << c.uf;
        }
    }
    // the IBGE code (90 and 91 as DF) and the letters give the same clock
    EXPECT_EQ(DataHoraFiscalUF(utc(2026, 1, 5, 15), 91).toString(Qt::ISODate), QStringLiteral("2026-01-05T12:00:00-03:00"));
    // an unknown UF or an invalid date-time are given back as they came
    EXPECT_EQ(DataHoraFiscalUF(utc(2026, 1, 5, 15), u"XX").toString(Qt::ISODate), utc(2026, 1, 5, 15).toString(Qt::ISODate));
    EXPECT_FALSE(DataHoraFiscalUF(QDateTime(), u"SP").isValid());
}
