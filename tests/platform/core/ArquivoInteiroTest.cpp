// Files of record written whole or not at all: a new file, a file replaced, and a write that fails
// on the way (the disk filling up, a folder that is not there), which leaves the old file as it
// was and no temporary file beside it.
#include "platform/core/ArquivoInteiro.h"
#include "platform/core/Errors.h"
#include "platform/core/IniFile.h"
#include "support/LimiteTamanhoArquivo.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

using namespace tolv::core;

namespace {

class ArquivoInteiroTest : public tolv::test::TempHomeTest
{
protected:
    QByteArray ler(const QString& caminho)
    {
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
        return f.readAll();
    }
    // Every entry of the base folder, hidden ones included (where a temporary file would be).
    QStringList naPasta() const
    {
        return QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                           QDir::Name);
    }
};

TEST_F(ArquivoInteiroTest, WritesANewFileAndReplacesAnOldOneWhole)
{
    const QString caminho = home.file(QStringLiteral("35250311222333000181550010000001231102030406-nfe.xml"));
    GravarArquivoInteiro(caminho, "<NFe>primeiro texto, mais longo que o segundo</NFe>");
    EXPECT_EQ(ler(caminho), QByteArray("<NFe>primeiro texto, mais longo que o segundo</NFe>"));
    GravarArquivoInteiro(caminho, "<nfeProc/>");
    EXPECT_EQ(ler(caminho), QByteArray("<nfeProc/>"));
    GravarArquivoInteiro(caminho, QByteArray());
    EXPECT_EQ(ler(caminho), QByteArray());
    EXPECT_EQ(naPasta(), QStringList{QStringLiteral("35250311222333000181550010000001231102030406-nfe.xml")});
}

TEST_F(ArquivoInteiroTest, AWriteThatFailsOnTheWayLeavesTheOldFileAndNoTemporaryFile)
{
    const QString caminho = home.file(QStringLiteral("evento-procEventoNFe.xml"));
    GravarArquivoInteiro(caminho, "<procEventoNFe>registrado</procEventoNFe>");

    const QByteArray grande(256 * 1024, 'x');
    QString mensagem;
    {
        // The disk takes 4 KB of the new text, then is full.
        const tolv::test::LimiteTamanhoArquivo disco(4096);
        try {
            GravarArquivoInteiro(caminho, grande);
        } catch (const FileError& e) {
            mensagem = e.message();
        }
    }
    EXPECT_TRUE(mensagem.startsWith(QStringLiteral("Não foi possível gravar o arquivo \"%1\": ").arg(caminho)))
        << mensagem.toStdString();
    EXPECT_EQ(ler(caminho), QByteArray("<procEventoNFe>registrado</procEventoNFe>"));
    EXPECT_EQ(naPasta(), QStringList{QStringLiteral("evento-procEventoNFe.xml")});

    // A new file that cannot be written whole is not there at all.
    {
        const tolv::test::LimiteTamanhoArquivo disco(4096);
        EXPECT_THROW(GravarArquivoInteiro(home.file(QStringLiteral("novo.xml")), grande), FileError);
    }
    EXPECT_EQ(naPasta(), QStringList{QStringLiteral("evento-procEventoNFe.xml")});

    // A folder that is not there: nothing is created.
    EXPECT_THROW(GravarArquivoInteiro(home.file(QStringLiteral("sem/pasta.xml")), "<a/>"), FileError);
    EXPECT_EQ(naPasta(), QStringList{QStringLiteral("evento-procEventoNFe.xml")});
}

// A file that holds secrets (config.ini, a checked update package, a receipt) is its owner's alone
// from its first byte: written with a process mask that would leave a new file open to everyone,
// and over an old file other users could read, it ends 0600 and nothing else is left in the folder.
TEST_F(ArquivoInteiroTest, APrivateFileIsTheOwnersAloneWhateverTheMaskAndTheOldMode)
{
    const auto modo = [](const QString& caminho) {
        struct stat info{};
        return ::stat(QFile::encodeName(caminho).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
    };
    const mode_t mascara = ::umask(0);
    const QString novo = home.file(QStringLiteral("config.ini"));
    GravarArquivoPrivado(novo, "[PARAMETROS]\nSenha=masterkey\n");
    EXPECT_EQ(modo(novo), 0600);
    EXPECT_EQ(ler(novo), QByteArray("[PARAMETROS]\nSenha=masterkey\n"));

    const QString antigo = home.file(QStringLiteral("antigo.ini"));
    {
        QFile f(antigo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[A]\nB=1\n");
    }
    ASSERT_EQ(modo(antigo), 0666);
    tolv::core::IniFile ini(antigo);
    ini.writeString(QStringLiteral("SEGURANCA"), QStringLiteral("ChaveCriptografia"), QStringLiteral("k"));
    ini.savePrivate();
    EXPECT_EQ(modo(antigo), 0600);
    EXPECT_EQ(tolv::core::IniFile(antigo).readString(QStringLiteral("A"), QStringLiteral("B")), QStringLiteral("1"));

    // A folder that is not there: nothing is created.
    EXPECT_THROW(GravarArquivoPrivado(home.file(QStringLiteral("sem/pasta.ini")), "x"), FileError);
    ::umask(mascara);
    EXPECT_EQ(naPasta(), (QStringList{QStringLiteral("antigo.ini"), QStringLiteral("config.ini")}));
}

} // namespace
