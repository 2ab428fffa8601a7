/*
 * Checks TInfFile, which reads and writes the program's INI settings, against real files in a
 * temporary home folder. Tests place raw bytes with put() or let GarantirConfigPadrao() write the
 * defaults, then go through TInfFile and compare what it answers with what is on disk. Connection,
 * company and generic values belong to the file given to the constructor, while the scale settings
 * come from a fixed path under the base folder. Shared rules run through the cases: bad or missing
 * values fall back to defaults, and a rewrite keeps the keys, line endings and permissions that
 * were there.
 */
#include "app/configuracao/InfFile.h"
#include "platform/core/Currency.h"
#include "platform/core/Errors.h"
#include "platform/core/IniFile.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace tolv::app;

namespace {

class InfFileTest : public tolv::test::TempHomeTest
{
protected:
    QString config() const { return home.file("config.ini"); }
    // Parent folders are made first because QFile does not create them. The bytes go out without
    // the Text flag, so a test decides the exact line endings. A failed ASSERT only leaves this
    // helper, and the calling test goes on.
    void put(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Uses EXPECT rather than ASSERT because a fatal assertion can only stand in a function that
    // returns void. Reading without the Text flag keeps CR LF visible to the comparison.
    QByteArray content(const QString& path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
};

TEST_F(InfFileTest, PathsLiveUnderTheBaseFolder)
{
    const QString b = QDir(home.path()).absolutePath();
    EXPECT_EQ(TInfFile::CaminhoConfigIni(), b + "/config.ini");
    EXPECT_EQ(TInfFile::CaminhoBalancaIni(), b + "/Binarios/Tolv.ini");
    EXPECT_EQ(TInfFile::ObterCaminhoBancoPadrao(), b + "/DB/TOLV.FDB");
    EXPECT_EQ(CaminhosNFCe(), QStringList({b + "/Schemas/NFe", b + "/NFCe/Inutilizadas", b + "/NFCe/GERADAS",
                                           b + "/NFCe/Eventos", b + "/NFCe/Salvar", b + "/NFCe/PDF",
                                           b + "/Log/NFCe"}));
    // A folder an older installation created as "NFCE" is the one used for every entry.
    QDir().mkpath(b + "/NFCE");
    // Entries 1 and 2 follow the folder found on disk: NFCe/Inutilizadas becomes NFCE/Inutilizadas
    // once the upper-case folder exists. The lookup happens at each call, since the list asked for
    // above still had NFCe.
    EXPECT_EQ(CaminhosNFCe()[1], b + "/NFCE/Inutilizadas");
    EXPECT_EQ(CaminhosNFCe()[2], b + "/NFCE/GERADAS");
}

TEST_F(InfFileTest, ConstructorCreatesTheFolderButNotTheFile)
{
    const QString p = home.file("a/b/config.ini");
    TInfFile inf(p);
    EXPECT_EQ(inf.ArquivoINI(), p);
    EXPECT_TRUE(QFileInfo(home.file("a/b")).isDir());
    EXPECT_FALSE(inf.ArquivoINIExiste());
    // A plain file stands where the folder would have to be, so creating it must fail and the
    // constructor reports that as FileError.
    put(home.file("blocker"), "x");
    EXPECT_THROW(TInfFile(home.file("blocker/config.ini")), tolv::core::FileError);
}

TEST_F(InfFileTest, DefaultsWrittenWhenMissing)
{
    TInfFile inf(config());
    // Loading with no file answers the defaults in memory and creates nothing:
    // GarantirConfigPadrao() just below still finds no file and returns true.
    const TDadosBancoDados semArquivo = inf.CarregarConfigBancoDados();
    EXPECT_EQ(semArquivo.Endereco, QStringLiteral("localhost"));
    EXPECT_EQ(semArquivo.Porta, 3050);
    EXPECT_EQ(semArquivo.BancoDados, TInfFile::ObterCaminhoBancoPadrao());
    // With nothing stored, this reader gives the bare file name, not the full default path that
    // CarregarConfigBancoDados() fills in.
    EXPECT_EQ(inf.LerCaminhoDatabase(), QStringLiteral("Tolv.FDB"));

    ASSERT_TRUE(inf.GarantirConfigPadrao());
    EXPECT_FALSE(inf.GarantirConfigPadrao()); // an existing file is left alone
    // The file holds the database password, so neither group nor others may read it; the mask
    // leaves only those two bits and both must be off.
    EXPECT_EQ(QFileInfo(config()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

    const tolv::core::IniFile ini(config());
    EXPECT_EQ(ini.readString("PARAMETROS", "Server"), QStringLiteral("localhost"));
    EXPECT_EQ(ini.readString("PARAMETROS", "Database"), TInfFile::ObterCaminhoBancoPadrao());
    EXPECT_EQ(ini.readString("PARAMETROS", "Porta"), QStringLiteral("3050"));
    EXPECT_EQ(ini.readString("PARAMETROS", "TipoConexao"), QStringLiteral("LOCAL"));
    EXPECT_EQ(ini.readString("PARAMETROS", "Usuario"), QStringLiteral("SYSDBA"));
    EXPECT_EQ(ini.readString("PARAMETROS", "Senha"), QStringLiteral("masterkey"));
    EXPECT_EQ(ini.readString("EMPRESA", "CodigoEmpresa"), QStringLiteral("1"));
    // The company name must be absent from the default file, not stored as an empty text.
    EXPECT_FALSE(ini.valueExists("EMPRESA", "NomeEmpresa"));
    EXPECT_EQ(inf.LerChaveCriptografia().size(), 32);

    const TDadosBancoDados d = inf.CarregarConfigBancoDados();
    EXPECT_EQ(d.Usuario, QStringLiteral("SYSDBA"));
    EXPECT_EQ(d.Senha, QStringLiteral("masterkey"));
    EXPECT_EQ(d.TipoConexao, QStringLiteral("LOCAL"));
}

TEST_F(InfFileTest, SavingKeepsUnknownKeysAndPermissions)
{
    TInfFile inf(config());
    inf.GarantirConfigPadrao();
    // A key that TDadosBancoDados has no field for; it must outlive the two saves below.
    inf.GravarItemINI("PARAMETROS", "Extra", QStringLiteral("mantida"));
    TDadosBancoDados d = inf.CarregarConfigBancoDados();
    d.Endereco = "servidor";
    d.Porta = 3051;
    d.TipoConexao = "REDE";
    d.Usuario = "OUTRO"; // not written by GravarConfigBancoDados
    inf.GravarConfigBancoDados(d);
    inf.GravarUltimaEmpresa(7);

    // Everything is read back from the file. The user is still the SYSDBA of the default file,
    // because the changed Usuario was never saved.
    const TDadosBancoDados lido = inf.CarregarConfigBancoDados();
    EXPECT_EQ(lido.Endereco, QStringLiteral("servidor"));
    EXPECT_EQ(lido.Porta, 3051);
    EXPECT_EQ(lido.TipoConexao, QStringLiteral("REDE"));
    EXPECT_EQ(lido.Usuario, QStringLiteral("SYSDBA"));
    EXPECT_EQ(inf.LerServidorDatabase(), QStringLiteral("servidor"));
    EXPECT_EQ(inf.LerItemINI("PARAMETROS", "Extra", QString()).toString(), QStringLiteral("mantida"));
    EXPECT_EQ(inf.CarregarUltimaEmpresa().CodigoEmpresa, 7);
    EXPECT_EQ(inf.CarregarUltimaEmpresa().NomeEmpresa, QString());
    // Rewriting the file must not widen its permissions to the system's defaults.
    EXPECT_EQ(QFileInfo(config()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
}

TEST_F(InfFileTest, WindowsFileWithCrLfReads)
{
    // The backslashes of the Windows path are plain characters in the INI and no escapes. The port
    // is text on purpose, to reach the fallback.
    put(config(), "[PARAMETROS]\r\nServer=192.168.0.10\r\nDatabase=C:\\Tolv\\DB\\Tolv.FDB\r\nPorta=abc\r\n"
                  "[EMPRESA]\r\nCodigoEmpresa=3\r\nNomeEmpresa=Padaria São João\r\n");
    TInfFile inf(config());
    const TDadosBancoDados d = inf.CarregarConfigBancoDados();
    EXPECT_EQ(d.Endereco, QStringLiteral("192.168.0.10"));
    EXPECT_EQ(d.Porta, 3050); // not a number: the default
    const TDadosUltimaEmpresa e = inf.CarregarUltimaEmpresa();
    EXPECT_EQ(e.CodigoEmpresa, 3);
    EXPECT_EQ(e.NomeEmpresa, QStringLiteral("Padaria São João"));
    // Replacing both values must keep CR LF on the lines written, which the raw bytes below show.
    inf.GravarUltimaEmpresa(4, QStringLiteral("Mercado Ação"));
    EXPECT_TRUE(content(config()).contains("\r\nCodigoEmpresa=4\r\nNomeEmpresa=Mercado Ação\r\n"));
}

TEST_F(InfFileTest, LerItemIniFollowsTheKindOfTheDefault)
{
    // One set of values is read with defaults of different types; the type of the default decides
    // how the text is converted.
    put(config(), "[S]\nv=12abc\nn=42\nr=1,25\nb=1\ndt=05/06/2024 10:20:30\nbig=5000000000\n");
    TInfFile inf(config());
    // A number must fill the whole text: 12abc is not read as 12 but gives the default 7, while a
    // text default gets 12abc as stored.
    EXPECT_EQ(inf.LerItemINI("S", "v", 7), QVariant(7));
    EXPECT_EQ(inf.LerItemINI("S", "v", QStringLiteral("x")), QVariant(QStringLiteral("12abc")));
    EXPECT_EQ(inf.LerItemINI("S", "n", 7), QVariant(42));
    EXPECT_EQ(inf.LerItemINI("S", "n", short(7)).toInt(), 42);
    EXPECT_EQ(inf.LerItemINI("S", "big", 7), QVariant(7)); // beyond 32 bits
    EXPECT_EQ(inf.LerItemINI("S", "big", qlonglong(7)).toLongLong(), 5000000000LL);
    // The decimal separator in the file is a comma, so 1,25 reads as 1.25 both as a double and as
    // Currency.
    EXPECT_EQ(inf.LerItemINI("S", "r", 0.0), QVariant(1.25));
    EXPECT_EQ(inf.LerItemINI("S", "r", QVariant::fromValue(tolv::core::Currency(0))).toDouble(), 1.25);
    EXPECT_EQ(inf.LerItemINI("S", "v", 2.5), QVariant(2.5));
    EXPECT_EQ(inf.LerItemINI("S", "b", false), QVariant(true));
    EXPECT_EQ(inf.LerItemINI("S", "v", true), QVariant(true));
    // Day comes before month: 05/06/2024 is 5 June.
    EXPECT_EQ(inf.LerItemINI("S", "dt", QDateTime()).toDateTime(), QDateTime(QDate(2024, 6, 5), QTime(10, 20, 30)));
    // A signed char default has no conversion of its own, so the stored value comes back as text,
    // and a missing key gives the default turned into text.
    EXPECT_EQ(inf.LerItemINI("S", "n", QVariant::fromValue<signed char>(-5)), QVariant(QStringLiteral("42")));
    EXPECT_EQ(inf.LerItemINI("S", "falta", QVariant::fromValue<signed char>(-5)), QVariant(QStringLiteral("-5")));
    EXPECT_EQ(inf.LerItemINI("S", "falta", QVariant()), QVariant(QString()));

    // Writing uses the forms the reads above accept: decimal comma, 1 for true, and day, month,
    // year with the time.
    inf.GravarItemINI("W", "i", 5);
    inf.GravarItemINI("W", "r", 0.5);
    inf.GravarItemINI("W", "c", QVariant::fromValue(tolv::core::Currency::parse("12,34")));
    inf.GravarItemINI("W", "b", true);
    inf.GravarItemINI("W", "dt", QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)));
    inf.GravarItemINI("W", "s", QStringLiteral("texto"));
    // Above the signed 64-bit limit of about 9.22 x 10^18, so it would come out negative if
    // written as a signed number.
    inf.GravarItemINI("W", "u64", QVariant::fromValue<qulonglong>(18000000000000000000ULL));
    const QByteArray c = content(config());
    EXPECT_TRUE(c.contains("[W]\ni=5\nr=0,5\nc=12,34\nb=1\ndt=02/01/2024 03:04:05\ns=texto\nu64=18000000000000000000\n"))
        << c.toStdString();
}

TEST_F(InfFileTest, ScaleSettings)
{
    TParametrosBalanca p = TInfFile::GetConfigBalanca(); // no scale INI
    EXPECT_EQ(p.BalancaModelo, QStringLiteral("balNenhum"));
    EXPECT_EQ(p.BalancaPorta, QStringLiteral("COM1"));
    EXPECT_EQ(p.BalancaTimeOut, 2000);
    EXPECT_EQ(p.BalancaVelocidade, 4800);
    EXPECT_EQ(p.BalancaMascara, QStringLiteral("2CCCC0TTTTTTDV"));

    // Double quotes, single quotes and the spaces inside or around them must all be stripped, and
    // the time-out x falls back to 2000.
    put(home.file("Binarios/Tolv.ini"), "[balanca]\r\nModelo=\"  balToledo  \"\r\nPorta='/dev/ttyUSB0 '\r\n"
                                        "TimeOut=x\r\nBaudrate=9600\r\nMascaraBalanca=  2CCCCCTTTTTDV \r\n");
    // The instance names another INI, yet the scale settings still come from Binarios/Tolv.ini.
    TInfFile outro(home.file("outro.ini")); // whatever file the instance is for
    p = outro.GetConfigBalanca();
    EXPECT_EQ(p.BalancaModelo, QStringLiteral("balToledo"));
    EXPECT_EQ(p.BalancaPorta, QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(p.BalancaTimeOut, 2000);
    EXPECT_EQ(p.BalancaVelocidade, 9600);
    EXPECT_EQ(p.BalancaMascara, QStringLiteral("2CCCCCTTTTTDV"));
}

} // namespace
