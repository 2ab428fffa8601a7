// The tree reader base: typed readings of elements and attributes, CNPJ/CPF, and loading files.
#include "fiscal/model/FiscalXmlReader.h"
#include "fiscal/model/LeituraGrupo.h"
#include "platform/xml/ArvoreXml.h"

#include "support/TempHome.h"

#include <QBuffer>
#include <QFile>
#include <QTimeZone>
#include <ctime>
#include <gtest/gtest.h>

using namespace tolv::fiscal;
using T = TFiscalTipoCampo;

namespace {

// Gives the tests an object of the reader base; LerXml reads nothing, so what is exercised is the
// inherited loading and CNPJ/CPF lookup.
class LeitorTeste : public TFiscalXmlReader
{
public:
    bool LerXml() override { return true; }
};

} // namespace

TEST(FiscalXmlReader, ObterConteudoTagByType)
{
    // inteiroImplicito marks a number written without its decimal separator, the type telling how
    // many places to restore: "12345" as tcDe2 is 123.45, and "-15" as tcDe4 is -0.0015.
    struct Caso { T tipo; QString texto; QVariant esperado; bool inteiroImplicito = false; };
    // Day and month differ, so a format that swapped them would give 5 January instead of 1 May.
    const QDate maio(2024, 5, 1);
    const Caso casos[] = {
        {T::tcStr, QStringLiteral("  A & B "), QStringLiteral("A & B")},
        {T::tcEsp, QStringLiteral(" 0012 "), QStringLiteral("0012")},
        {T::tcInt, QStringLiteral("-5"), -5},
        {T::tcInt, QStringLiteral(" +42 "), 42},
        {T::tcInt, QStringLiteral("12.345-6"), 0}, // a decimal point or stray characters are refused, not dropped
        {T::tcInt, QStringLiteral("1,5"), 0},
        {T::tcInt, QStringLiteral("9999999999"), 0},
        {T::tcInt, QString(), 0},
        {T::tcInt64, QStringLiteral("9999999999"), qint64(9999999999)},
        {T::tcDe2, QStringLiteral("1,5"), 1.5},
        {T::tcDe2, QStringLiteral("1.5"), 1.5},
        {T::tcDe2, QStringLiteral("1.234,56"), 1234.56},
        {T::tcDe2, QStringLiteral("1,234.56"), 1234.56},
        {T::tcDe2, QStringLiteral("abc"), 0.0},
        {T::tcDe2, QStringLiteral("12345"), 123.45, true},
        {T::tcDe2, QStringLiteral("5"), 0.05, true},
        {T::tcDe4, QStringLiteral("-15"), -0.0015, true},
        {T::tcDat, QStringLiteral("2024-05-01"), QDateTime(maio, QTime(0, 0))},
        // A date-time keeps the offset written with it: the instant SEFAZ meant, whatever the
        // computer's zone; one written without an offset is local time.
        {T::tcDatHor, QStringLiteral("2024-05-01T10:20:30-03:00"), QDateTime(maio, QTime(10, 20, 30), QTimeZone(-3 * 3600))},
        {T::tcDatHor, QStringLiteral("2024-05-01T10:20:30"), QDateTime(maio, QTime(10, 20, 30))},
        {T::tcDatCFe, QStringLiteral("20240501"), QDateTime(maio, QTime(0, 0))},
        {T::tcDatVcto, QStringLiteral("01/05/2024"), QDateTime(maio, QTime(0, 0))},
        {T::tcDatUSA, QStringLiteral("05/01/2024"), QDateTime(maio, QTime(0, 0))},
        {T::tcDatBol, QStringLiteral("01052024"), QDateTime(maio, QTime(0, 0))},
        {T::tcDat, QString(), QDateTime()},
        {T::tcHor, QStringLiteral("10:20:30"), QTime(10, 20, 30)},
        {T::tcHorCFe, QStringLiteral("102030"), QTime(10, 20, 30)},
        {T::tcHor, QString(), QTime()},
        {T::tcBool, QStringLiteral("TRUE"), true},
        {T::tcBool, QStringLiteral("1"), false},
        {T::tcBoolStr, QStringLiteral("true"), true},
    };
    for (const Caso& caso : casos) {
        TFiscalXmlDocument doc(QStringLiteral("v"));
        doc.Root()->SetContent(caso.texto);
        // The implied-decimals mark belongs to the node, not to the call, so it must be set before
        // the reading.
        doc.Root()->SetFloatIsIntString(caso.inteiroImplicito);
        const QVariant lido = ObterConteudoTag(doc.Root(), caso.tipo);
        // Doubles are compared with a small tolerance, since a scaled value such as 123.45 need
        // not match the literal bit for bit.
        if (caso.esperado.metaType().id() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(lido.toDouble(), caso.esperado.toDouble()) << caso.texto.toStdString();
        else
            EXPECT_EQ(lido, caso.esperado) << caso.texto.toStdString();
    }

    // A missing element: empty text, zero, the null date, false.
    EXPECT_EQ(ObterConteudoTag(nullptr, T::tcStr), QVariant(QString()));
    EXPECT_EQ(ObterConteudoTag(nullptr, T::tcInt), QVariant(0));
    EXPECT_EQ(ObterConteudoTag(nullptr, T::tcDe2).toDouble(), 0.0);
    EXPECT_EQ(ObterConteudoTag(nullptr, T::tcDat), QVariant(QDateTime()));
    EXPECT_EQ(ObterConteudoTag(nullptr, T::tcBool), QVariant(false));

    TFiscalXmlDocument ruim(QStringLiteral("d"));
    ruim.Root()->SetContent(QStringLiteral("2024-13-45"));
    // A date that is present but impossible, here month 13, raises; only an absent or empty one
    // gives the null date.
    EXPECT_THROW(ObterConteudoTag(ruim.Root(), T::tcDat), tolv::core::ConversionError);
    // Taken at the places of hh:mm:ss, this text would give "20", "4-" and "3-", which agrees with
    // 20:00:00.
    EXPECT_EQ(ObterConteudoTag(ruim.Root(), T::tcHor), QVariant(QTime(20, 0, 0))); // parts that are no number count 0
    TFiscalXmlDocument hora(QStringLiteral("h"));
    hora.Root()->SetContent(QStringLiteral("25:00:00"));
    // 25 is a number, so it is not replaced by 0; being out of range for an hour, it raises.
    EXPECT_THROW(ObterConteudoTag(hora.Root(), T::tcHor), tolv::core::ConversionError);
    // A value outside the enumeration raises instead of falling back to plain text.
    EXPECT_THROW(ObterConteudoTag(ruim.Root(), static_cast<T>(99)), tolv::core::Error);
}

TEST(FiscalXmlReader, AttributesAndCnpjCpf)
{
    TFiscalXmlDocument doc;
    doc.LoadFromXml(QStringLiteral("<r><emit versao=\" 4.00 \"><CNPJ> </CNPJ><CPF>52998224725</CPF></emit>"
                                   "<dest><CNPJ>11222333000181</CNPJ><CPF>1</CPF></dest><vazio/></r>"));
    const auto& filhos = doc.Root()->Childrens();
    // The CNPJ element exists but holds only a space, so it counts as empty and the CPF is used.
    EXPECT_EQ(ObterCNPJCPF(filhos.Find(QStringLiteral("emit"))), QStringLiteral("52998224725"));
    // With both filled in, the CNPJ wins.
    EXPECT_EQ(ObterCNPJCPF(filhos.Find(QStringLiteral("dest"))), QStringLiteral("11222333000181"));
    EXPECT_EQ(ObterCNPJCPF(filhos.Find(QStringLiteral("vazio"))), QString());
    EXPECT_EQ(ObterCNPJCPF(nullptr), QString());
    LeitorTeste leitor;
    // The member function must agree with the free function of the same name.
    EXPECT_EQ(leitor.ObterCNPJCPF(filhos.Find(QStringLiteral("emit"))), QStringLiteral("52998224725"));

    const auto* emitente = filhos.Find(QStringLiteral("emit"));
    // The spaces around 4.00 in the attribute are trimmed, as they are for elements.
    EXPECT_EQ(ObterConteudoAtributo(emitente->Attributes()[QStringLiteral("versao")]), QStringLiteral("4.00"));
    // Asking for an attribute that is not there is allowed and reads as empty text.
    EXPECT_EQ(ObterConteudoAtributo(emitente->Attributes()[QStringLiteral("nada")]), QString());
}

TEST(FiscalXmlReader, LoadsFilesAsCrLfLinesHonouringAByteOrderMark)
{
    tolv::test::TempHome home;
    const QString caminho = home.file(QStringLiteral("nota.xml"));
    QFile arquivo(caminho);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    // FF FE is the UTF-16 little-endian mark; the explicit length writes exactly these two bytes.
    arquivo.write(QByteArray("\xFF\xFE", 2));
    // Mixes a bare line feed with a CR LF and leaves the last line unterminated, so that all three
    // endings must come out as CR LF.
    const QString texto = QStringLiteral("<a>\nçã</a>\r\n<b/>");
    // utf16() exposes code units of two bytes each in the host's order, which fits the mark above
    // on a little-endian machine.
    arquivo.write(reinterpret_cast<const char*>(texto.utf16()), texto.size() * 2);
    arquivo.close();

    LeitorTeste leitor;
    EXPECT_TRUE(leitor.CarregarArquivo(caminho));
    EXPECT_EQ(leitor.Arquivo(), QStringLiteral("<a>\r\nçã</a>\r\n<b/>\r\n"));
    // Loading a file only fills Arquivo(); no tree is built from it at this point.
    EXPECT_EQ(leitor.Document()->Root(), nullptr);

    // Opening for writing alone truncates the file, so the earlier mark is gone and the new text
    // must be recognised as UTF-8 without one.
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write(QStringLiteral("<a>ção</a>").toUtf8());
    arquivo.close();
    EXPECT_TRUE(leitor.CarregarArquivo(caminho));
    EXPECT_EQ(leitor.Arquivo(), QStringLiteral("<a>ção</a>\r\n"));

    QByteArray bytes = QStringLiteral("<x>é</x>").toUtf8();
    QBuffer stream(&bytes);
    ASSERT_TRUE(stream.open(QIODevice::ReadOnly));
    EXPECT_TRUE(leitor.CarregarArquivo(stream));
    // Unlike the file overload, the stream overload adds no line ending.
    EXPECT_EQ(leitor.Arquivo(), QStringLiteral("<x>é</x>"));

    // A missing file raises; callers cannot rely on a false result for it.
    EXPECT_THROW(leitor.CarregarArquivo(home.file(QStringLiteral("falta.xml"))), tolv::core::FileError);
}

// A date-time written with its UTC offset keeps the clock time written, even where the computer's
// own zone skips that hour (a daylight-saving gap); one without an offset is local time.
TEST(FiscalXmlReader, DateTimeWithOffsetKeepsItsClockTimeInAGapOfTheLocalZone)
{
    // Kept so the zone can be put back; a null value means TZ was not set at all, which differs
    // from being set to empty text.
    const QByteArray zonaAntes = qgetenv("TZ");
    qputenv("TZ", "America/New_York"); // 2025-03-09 02:00 to 03:00 does not exist there
    // Makes the C library take up the changed TZ; without it the old zone could stay in force.
    tzset();
    const auto arvore = tolv::xml::LerArvoreXml(
        QByteArrayLiteral("<a><d>2025-03-09T02:30:00-05:00</d><u>2025-03-09T12:00:00Z</u><s>2025-03-10T08:15:00</s></a>"));
    const leitura::Grupo g(tolv::xml::RaizDaArvore(arvore));
    // All three readings happen while the New York zone is in force, as the gap matters only
    // during conversion.
    const QDateTime comOffset = g.Data(QLatin1StringView("d"), T::tcDatHor);
    const QDateTime utc = g.Data(QLatin1StringView("u"), T::tcDatHor);
    const QDateTime semOffset = g.Data(QLatin1StringView("s"), T::tcDatHor);
    if (zonaAntes.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zonaAntes);
    // The restored variable needs the same refresh, or later tests in this process could still run
    // in the New York zone.
    tzset();

    // Equality of date-times compares instants only: 02:30 at -05:00 is 07:30 UTC, the same
    // instant as 03:30 in New York after the change. The clock time and the offset are therefore
    // checked separately below.
    EXPECT_EQ(comOffset, QDateTime(QDate(2025, 3, 9), QTime(2, 30), QTimeZone(-5 * 3600)));
    EXPECT_EQ(comOffset.time(), QTime(2, 30));
    EXPECT_EQ(comOffset.offsetFromUtc(), -5 * 3600);
    // The Z suffix counts as a written offset of zero, so noon stays noon and is not shifted to
    // local time.
    EXPECT_EQ(utc.offsetFromUtc(), 0);
    EXPECT_EQ(utc.time(), QTime(12, 0));
    // Without an offset the value is marked as local time and keeps 08:15 as written.
    EXPECT_EQ(semOffset.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(semOffset.time(), QTime(8, 15));
}
