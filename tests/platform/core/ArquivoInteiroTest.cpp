// Files of record written whole or not at all: a new file, a file replaced, and a write that fails
// on the way (the disk filling up, a folder that is not there), which leaves the old file as it
// was and no temporary file beside it.
#include "platform/core/ArquivoInteiro.h"
#include "platform/core/Errors.h"
#include "support/LimiteTamanhoArquivo.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>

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

} // namespace
