/*
 * These tests pin how Windows-style paths of the program become paths under one base folder, and
 * how folders are created there. The base is read from TOLV_HOME on every call, with a default
 * under the user's home, so a test can change the variable and see the effect at once. Mapping
 * consults the disk: an existing folder's spelling beats the canonical one, so results depend on
 * what ensureFolder made earlier in the same test.
 */
#include "platform/core/BasePath.h"
#include "platform/core/Errors.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>

using namespace tolv::core;

namespace {

class BasePathTest : public tolv::test::TempHomeTest {};

TEST_F(BasePathTest, BaseComesFromTolvHome)
{
    EXPECT_EQ(basePath(), QDir(home.path()).absolutePath());
    // A trailing slash must not survive, or every path built as base + "/..." would hold a double
    // slash.
    qputenv("TOLV_HOME", (home.path() + "/").toUtf8());
    EXPECT_EQ(basePath(), QDir(home.path()).absolutePath());
}

TEST_F(BasePathTest, DefaultBaseIsUnderHome)
{
    qunsetenv("TOLV_HOME");
    EXPECT_EQ(basePath(), QDir::homePath() + "/.local/share/Tolv");
}

TEST_F(BasePathTest, ProgramPathsMapUnderBase)
{
    const QString b = basePath();
    EXPECT_EQ(mapProgramPath(QStringLiteral("C:\\Tolv\\config.ini")), b + "/config.ini");
    EXPECT_EQ(mapProgramPath(QStringLiteral("c:\\tolv\\Binarios\\Tolv.ini")), b + "/Binarios/Tolv.ini");
    EXPECT_EQ(mapProgramPath(QStringLiteral("C:\\Tolv\\NFe\\")), b + "/NFe");
    EXPECT_EQ(mapProgramPath(QStringLiteral("C:\\Tolv")), b);
    EXPECT_EQ(mapProgramPath(QStringLiteral("C:/Tolv/DB/Backups")), b + "/DB/Backups");
    // Two spellings of one folder map to one canonical spelling when none exists yet...
    EXPECT_EQ(mapProgramPath(QStringLiteral("C:\\Tolv\\NFCE\\GERADAS")), b + "/NFCe/GERADAS");
    EXPECT_EQ(mapProgramPath(QStringLiteral("C:\\Tolv\\NFCe\\Eventos")), b + "/NFCe/Eventos");
    // In order: another folder, a longer name that merely starts with Tolv, another drive, a climb
    // out through "..", and a path with no root.
    for (const char* bad : {"C:\\Outro\\x", "C:\\Tolvx\\y", "D:\\Tolv\\x", "C:\\Tolv\\..\\etc", "relative"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(mapProgramPath(QString::fromUtf8(bad)), ArgumentError);
    }
}

TEST_F(BasePathTest, ExistingSpellingWins)
{
    ensureFolder(home.path() + "/nfce/Geradas");
    // Only NFCE exists on disk in another case, and the new spelling carries through the whole
    // path.
    EXPECT_EQ(mapProgramPath(QStringLiteral("C:\\Tolv\\NFCE\\GERADAS")), basePath() + "/nfce/Geradas");
    EXPECT_EQ(pathUnderBase(QStringLiteral("NFCe/Eventos")), basePath() + "/nfce/Eventos");
    // With two spellings on disk the canonical one is chosen, whichever is asked for.
    ensureFolder(home.path() + "/NFCe");
    EXPECT_EQ(pathUnderBase(QStringLiteral("nfce")), basePath() + "/NFCe");
    EXPECT_EQ(pathUnderBase(QStringLiteral("NFCE")), basePath() + "/NFCe");
}

TEST_F(BasePathTest, PathUnderBaseRefusesEscapes)
{
    EXPECT_EQ(pathUnderBase(QStringLiteral("a\\b/./c")), basePath() + "/a/b/c");
    // "a/../../x" starts inside the base yet ends one level above it, so looking at the first
    // segment alone is not enough.
    for (const char* bad : {"../x", "a/../../x", "/etc/passwd", "\\\\server\\x", "C:\\x"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(pathUnderBase(QString::fromUtf8(bad)), ArgumentError);
    }
}

TEST_F(BasePathTest, EnsureFolder)
{
    const QString deep = home.path() + "/a/b/c";
    ensureFolder(deep);
    EXPECT_TRUE(QDir(deep).exists());
    ensureFolder(deep); // already there
    QFile f(home.path() + "/file");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // A plain file is in the way, first as the folder itself and then as its parent.
    EXPECT_THROW(ensureFolder(home.path() + "/file"), FileError);
    EXPECT_THROW(ensureFolder(home.path() + "/file/sub"), FileError);
}

} // namespace
