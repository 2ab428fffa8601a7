/*
 * These tests pin an INI reader and writer that edits a file without disturbing what it does not
 * own. A file is loaded when the object is constructed, reads and writes then work on memory, and
 * only save() touches the disk. Section and key names match without regard to case, but keep the
 * spelling found in the file. Typed readers fall back to the caller's default when the text does
 * not convert. Most tests compare raw bytes or reopen the file with a second object, so that what
 * they check is what was saved.
 */
#include "platform/core/Errors.h"
#include "platform/core/IniFile.h"
#include "support/TempHome.h"

#include <QFile>

using namespace tolv::core;

namespace {

class IniFileTest : public tolv::test::TempHomeTest
{
protected:
    // Writes exact bytes, so a test controls line ends, byte order mark and encoding. Closing
    // happens when f goes out of scope, before the caller opens the path. EXPECT is used because
    // gtest's ASSERT macros need a function returning void.
    QString put(const QByteArray& bytes)
    {
        const QString p = home.file("t.ini");
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return p;
    }
    // Returns the bytes without text translation, so a changed line end or a lost byte order mark
    // shows up in the comparison.
    QByteArray content(const QString& p)
    {
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
};

TEST_F(IniFileTest, MissingFileReadsDefaultsAndSaveCreatesIt)
{
    const QString p = home.file("novo.ini");
    IniFile ini(p);
    // A missing file is not an error: it counts as an empty one.
    EXPECT_FALSE(ini.sectionExists("PARAMETROS"));
    EXPECT_EQ(ini.readString("PARAMETROS", "Server", "localhost"), QStringLiteral("localhost"));
    EXPECT_EQ(ini.readInteger("PARAMETROS", "Porta", 3050), 3050);
    EXPECT_FALSE(QFile::exists(p));
    ini.writeString("PARAMETROS", "Server", "srv");
    ini.writeInteger("PARAMETROS", "Porta", 3051);
    ini.writeInteger("EMPRESA", "CodigoEmpresa", 1);
    ini.save();
    // A new file gets plain line feeds, no byte order mark, and one blank line between sections;
    // sections and keys stand in the order they were written.
    EXPECT_EQ(content(p), QByteArray("[PARAMETROS]\nServer=srv\nPorta=3051\n\n[EMPRESA]\nCodigoEmpresa=1\n"));
}

TEST_F(IniFileTest, CommentsUnknownKeysAndOrderSurviveAWrite)
{
    // The sample mixes what a careless rewrite would lose: a byte order mark, CRLF line ends,
    // blanks around "=", two comment styles, an unknown key and lower-case names.
    const QByteArray original = "\xEF\xBB\xBF; configuração\r\n"
                                "[Outra]\r\nX = 1\r\n# nota\r\n\r\n"
                                "[parametros]\r\nserver=velho\r\nDesconhecida=ção\r\n; fim da seção\r\n\r\n"
                                "[Final]\r\nY=2\r\n";
    const QString p = put(original);
    IniFile ini(p);
    EXPECT_EQ(ini.readString("PARAMETROS", "SERVER"), QStringLiteral("velho"));
    EXPECT_EQ(ini.readString("Outra", "x"), QStringLiteral("1"));
    // The names differ in case from the file, so this must change the existing line, which stays
    // "server=", and not add a second key.
    ini.writeString("Parametros", "Server", "novo");
    // A new key goes after the section's last key, ahead of the closing comment and blank line.
    ini.writeString("PARAMETROS", "Porta", "3050");
    // An unknown section is added at the end of the file, after a blank line and with the file's
    // own CRLF line ends.
    ini.writeString("Nova", "K", "v");
    ini.save();
    const QByteArray expected = "\xEF\xBB\xBF; configuração\r\n"
                                "[Outra]\r\nX = 1\r\n# nota\r\n\r\n"
                                "[parametros]\r\nserver=novo\r\nDesconhecida=ção\r\nPorta=3050\r\n; fim da seção\r\n\r\n"
                                "[Final]\r\nY=2\r\n\r\n[Nova]\r\nK=v\r\n";
    EXPECT_EQ(content(p), expected);
    IniFile again(p);
    EXPECT_EQ(again.sections(), QStringList({"Outra", "parametros", "Final", "Nova"}));
    EXPECT_EQ(again.keys("PARAMETROS"), QStringList({"server", "Desconhecida", "Porta"}));
    EXPECT_EQ(again.readString("parametros", "desconhecida"), QStringLiteral("ção"));
}

TEST_F(IniFileTest, TypedReadersFallBackToTheDefault)
{
    const QString p = put("[S]\nint=12\nbad=12abc\nneg=-7\nhex=0x1F\ndollar=$10\nbig=99999999999\n"
                          "empty=\nreal=1,5\nreal2=2.25\nexp=2,5E3\nbadreal=1,5x\nnan=nan\n"
                          "t=1\nf=0\nword=True\ndt=09/02/2024 07:05:03\nd=09/02/2024\nbaddt=2024-02-09\n"
                          "quoted=\" a b \"\nsq='x'\nhalf=\"x\n  spaced  =  v  \n");
    IniFile ini(p);
    struct IntCase { const char* key; int expected; };
    // The whole text must be a number, so "12abc" gives the default and not 12. Both "0x" and "$"
    // mark hexadecimal: 0x1F is 31 and $10 is 16. The value 99999999999 does not fit 32 bits and
    // falls back too, though readInt64 reads it below.
    for (const IntCase& c : {IntCase{"int", 12}, {"bad", -1}, {"neg", -7}, {"hex", 31}, {"dollar", 16},
                             {"big", -1}, {"empty", -1}, {"missing", -1}, {"real", -1}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ini.readInteger("S", c.key, -1), c.expected);
    }
    EXPECT_EQ(ini.readInt64("S", "big", -1), 99999999999LL);
    struct RealCase { const char* key; double expected; };
    // Both comma and dot work as the decimal sign, also with an exponent: 2,5E3 is 2500. "nan"
    // would convert in many parsers, but here it yields the default.
    for (const RealCase& c : {RealCase{"real", 1.5}, {"real2", 2.25}, {"exp", 2500}, {"badreal", -1},
                              {"nan", -1}, {"int", 12}, {"missing", -1}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ini.readDouble("S", c.key, -1), c.expected);
    }
    EXPECT_TRUE(ini.readBool("S", "t", false));
    EXPECT_FALSE(ini.readBool("S", "f", true));
    EXPECT_TRUE(ini.readBool("S", "word", true)); // not a number: the default
    EXPECT_FALSE(ini.readBool("S", "word", false));
    // Any non-zero integer counts as true, and the hexadecimal form 31 is one.
    EXPECT_TRUE(ini.readBool("S", "hex", false));
    const QDateTime def(QDate(2000, 1, 1), QTime(0, 0));
    EXPECT_EQ(ini.readDateTime("S", "dt", def), QDateTime(QDate(2024, 2, 9), QTime(7, 5, 3)));
    EXPECT_EQ(ini.readDateTime("S", "d", def), QDateTime(QDate(2024, 2, 9), QTime(0, 0)));
    EXPECT_EQ(ini.readDateTime("S", "baddt", def), def);
    EXPECT_EQ(ini.readString("S", "quoted"), QStringLiteral(" a b "));
    EXPECT_EQ(ini.readString("S", "sq"), QStringLiteral("x"));
    // Quotes are removed only as a matching pair; a lone opening quote belongs to the value.
    EXPECT_EQ(ini.readString("S", "half"), QStringLiteral("\"x"));
    EXPECT_EQ(ini.readString("S", "spaced"), QStringLiteral("v"));
    EXPECT_TRUE(ini.valueExists("s", "EMPTY"));
    // A key that is present but empty returns its empty value. The default is for absent keys.
    EXPECT_EQ(ini.readString("S", "empty", "def"), QString());
}

TEST_F(IniFileTest, WrittenValuesReadBackIntact)
{
    const QString p = home.file("rt.ini");
    const QDateTime dt(QDate(2023, 12, 31), QTime(23, 59, 58));
    {
        // The inner block ends this object before the file is read again, so the second one can
        // only see what reached the disk.
        IniFile ini(p);
        // Each key name is built from the value's length in UTF-8 bytes: "ação" takes 6, giving
        // k6. The lengths here are 10, 8, 3, 7, 6 and 0. A new sample with one of these lengths
        // would overwrite the earlier one.
        for (const char* v : {"  blanks  ", "\"quoted\"", "'q'", "a=b;c#d", "ação", ""})
            ini.writeString("T", QStringLiteral("k%1").arg(QString::fromUtf8(v).size()), QString::fromUtf8(v));
        ini.writeDouble("T", "d", 1234.5678);
        ini.writeDouble("T", "tiny", 1e-20);
        ini.writeBool("T", "b", true);
        ini.writeDateTime("T", "dt", dt);
        ini.writeInteger("T", "i64", -9000000000LL);
        ini.save();
    }
    IniFile ini(p);
    for (const char* v : {"  blanks  ", "\"quoted\"", "'q'", "a=b;c#d", "ação", ""})
        EXPECT_EQ(ini.readString("T", QStringLiteral("k%1").arg(QString::fromUtf8(v).size()), "x"), QString::fromUtf8(v));
    // Doubles are stored with a decimal comma, which readDouble accepts.
    EXPECT_EQ(ini.readString("T", "d"), QStringLiteral("1234,5678"));
    EXPECT_EQ(ini.readDouble("T", "d", 0), 1234.5678);
    EXPECT_EQ(ini.readDouble("T", "tiny", 0), 1e-20);
    EXPECT_TRUE(ini.readBool("T", "b", false));
    EXPECT_EQ(ini.readDateTime("T", "dt", QDateTime()), dt);
    EXPECT_EQ(ini.readInt64("T", "i64", 0), -9000000000LL);
}

TEST_F(IniFileTest, EraseKeyAndInjectionRefused)
{
    const QString p = put("[A]\nk=1\nother=2\nK=3\n");
    IniFile ini(p);
    // The section holds both k and K, which are the same key here. Both lines must go, or the
    // second would become visible after the first is removed.
    ini.eraseKey("a", "K");
    EXPECT_FALSE(ini.valueExists("A", "k"));
    EXPECT_TRUE(ini.valueExists("A", "other"));
    // A line break in a value would end the line and turn the rest into a real section and key on
    // the next load.
    EXPECT_THROW(ini.writeString("A", "x", "1\n[EMPRESA]\nCodigoEmpresa=9"), ArgumentError);
    // These names would be read back differently: "=" ends the key early, "]" ends the section
    // name, and a leading ";" makes the line a comment.
    EXPECT_THROW(ini.writeString("A", "x=y", "1"), ArgumentError);
    EXPECT_THROW(ini.writeString("A]", "x", "1"), ArgumentError);
    EXPECT_THROW(ini.writeString("", "x", "1"), ArgumentError);
    EXPECT_THROW(ini.writeString("A", ";x", "1"), ArgumentError);
    ini.save();
    // Shows that the refused writes left no trace in memory either, since save() writes out just
    // the surviving key.
    EXPECT_EQ(content(p), QByteArray("[A]\nother=2\n"));
}

TEST_F(IniFileTest, Latin1FileIsReadWithoutLoss)
{
    // A lone 0xE3 followed by "o" is not valid UTF-8, so the reader has to fall back to Latin-1,
    // where that byte is "ã".
    const QString p = put("[S]\nNome=Jo\xE3o\n");
    IniFile ini(p);
    EXPECT_EQ(ini.readString("S", "Nome"), QStringLiteral("João"));
}

TEST_F(IniFileTest, SaveFailureRaisesFileError)
{
    put("[S]\n");
    IniFile ini(home.file("t.ini/inner.ini")); // a file stands where the folder should be
    // Writing succeeds because it only changes memory; the failure appears at save(), which must
    // report it and not drop the change silently.
    ini.writeString("S", "k", "v");
    EXPECT_THROW(ini.save(), FileError);
}

} // namespace
