// Backup file names, size texts, the history of the backups folder and backup.ini.
#include "app/BackupTestSupport.h"

#include "app/backup/BackupArquivos.h"
#include "app/backup/BackupConfiguracoes.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <gtest/gtest.h>

using namespace tolv::app;

namespace {

// Checks the backup text helpers against tables of inputs, then the history of a folder and the
// settings file against real files under a temporary base folder. The history tests write files
// with chosen sizes and modification times, because the listed lines are composed from both and
// sorted by time. Some files have a description saved beside them, which can rule a backup out or
// mark it. The same lines are then parsed back to their file names, so the format written and the
// format read are held together.
TEST(BackupArquivosTest, FormatarTamanhoPicksTheUnitAndUsesTheDecimalComma)
{
    // The steps are 1024, 1024² and 1024³, and the unit is picked from the bytes before rounding:
    // 1048575 is still below 1 MB, so 1023,999 KB is shown as "1024,00 KB". GB is the last unit
    // here, so 1500 GB stays in GB.
    const struct
    {
        qint64 bytes;
        const char* texto;
    } casos[] = {
        {0, "0 bytes"},
        {500, "500 bytes"},
        {1023, "1023 bytes"},
        {1024, "1,00 KB"},
        {1536, "1,50 KB"},
        {1048575, "1024,00 KB"},
        {1048576, "1,00 MB"},
        {1048576 + 1048576 / 4, "1,25 MB"},
        {1073741823, "1024,00 MB"},
        {1073741824, "1,00 GB"},
        {qint64(1073741824) * 1500, "1500,00 GB"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(FormatarTamanho(c.bytes), QString::fromUtf8(c.texto)) << c.bytes;
}

TEST(BackupArquivosTest, NamesOfNewBackupsAndOfTheRestoreTarget)
{
    // Each part is padded with zeros, which keeps the alphabetical order of the names equal to
    // their order in time.
    EXPECT_EQ(NomeArquivoBackup(QDateTime(QDate(2026, 1, 5), QTime(9, 8, 7))), "Backup_20260105_090807.fbk");
    EXPECT_EQ(NomeArquivoBackup(QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59))), "Backup_20251231_235959.fbk");

    // The suffix goes before the last dot of the file name only. A dot in a folder
    // ("/srv/dados.v2/TOLV") is no extension, with either kind of slash, and neither is a dot that
    // begins the name, so ".FDB" becomes ".FDB_restore".
    const struct
    {
        const char* banco;
        const char* destino;
    } casos[] = {
        {"/srv/Tolv/DB/TOLV.FDB", "/srv/Tolv/DB/TOLV_restore.FDB"},
        {"/srv/Tolv/DB/loja.v2.fdb", "/srv/Tolv/DB/loja.v2_restore.fdb"},
        {"/srv/dados.v2/TOLV", "/srv/dados.v2/TOLV_restore"},
        {"C:\\Tolv\\DB\\Tolv.FDB", "C:\\Tolv\\DB\\Tolv_restore.FDB"},
        {"D:\\bases.2025\\LOJA", "D:\\bases.2025\\LOJA_restore"},
        {"/srv/Tolv/DB/.FDB", "/srv/Tolv/DB/.FDB_restore"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(CaminhoBancoRestore(QString::fromUtf8(c.banco)), QString::fromUtf8(c.destino)) << c.banco;
}

TEST(BackupArquivosTest, FileNameOfAHistoryLine)
{
    // The name may itself contain " - " or parentheses, so it has to run from the first " - " to
    // the parenthesis of the size: "Backup (2).fbk (1,00 MB)" gives "Backup (2).fbk". A mark after
    // the size is ignored, and a line without a separator or a size gives an empty name.
    const struct
    {
        const char* linha;
        const char* arquivo;
    } casos[] = {
        {"05/01/2026 09:08 - Backup_20260105_090807.fbk (1,50 KB)", "Backup_20260105_090807.fbk"},
        {"05/01/2026 09:08 - Backup - cópia.fbk (500 bytes)", "Backup - cópia.fbk"},
        {"05/01/2026 09:08 - Backup (2).fbk (1,00 MB)", "Backup (2).fbk"},
        {"05/01/2026 09:08 - x.fbk (0 bytes)", "x.fbk"},
        {"05/01/2026 09:08 - Backup (3).fbk (2,00 KB) - APENAS METADADOS, SEM DADOS", "Backup (3).fbk"},
        {"sem separador", ""},
        {"05/01/2026 09:08 - sem tamanho", ""},
        {"", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ArquivoDaEntradaHistorico(QString::fromUtf8(c.linha)), QString::fromUtf8(c.arquivo)) << c.linha;
}

class BackupHistoricoTest : public tolv::test::TempHomeTest
{
protected:
    // The member pasta is already initialised from the base folder when SetUp runs, so the path is
    // ready to be created here.
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(pasta)); }

    // A file that begins as the engine's backups do (or, with comoBackup false, with anything else).
    void arquivo(const QString& nome, qint64 tamanho, const QDateTime& modificado, bool comoBackup = true)
    {
        QFile f(pasta + QLatin1Char('/') + nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray conteudo(tamanho, 'x');
        // The marker overwrites the first bytes instead of being put in front, so the file keeps
        // exactly the size asked for, which the listing shows. Below three bytes there is no room
        // and the filler stays.
        if (comoBackup && tamanho >= 3)
            conteudo.replace(0, 3, QByteArray("\x00\x02\x04", 3));
        f.write(conteudo);
        // The buffered bytes must reach the file before its time is set; a write at close would
        // move the modification time to now.
        f.flush();
        ASSERT_TRUE(f.setFileTime(modificado, QFileDevice::FileModificationTime));
        f.close();
    }

    QString pasta = home.file(QStringLiteral("DB/Backups"));
};

TEST_F(BackupHistoricoTest, ListsTheBackupFilesNewestFirst)
{
    const QDateTime cedo(QDate(2026, 1, 5), QTime(9, 8, 7));
    const QDateTime tarde(QDate(2026, 2, 10), QTime(18, 30, 59));
    arquivo(QStringLiteral("Backup_20260105_090807.fbk"), 1536, cedo);
    arquivo(QStringLiteral("Backup (2).fbk"), 500, tarde);
    arquivo(QStringLiteral("Backup_20260105_090808.fbk"), 1048576, cedo); // same time: name order
    // This file and the next are a day newer than the backups, so either would head the list and
    // become the last backup if its name were accepted.
    arquivo(QStringLiteral("notas.txt"), 10, tarde.addDays(1));
    arquivo(QStringLiteral("Backup_antigo.FBK.bak"), 10, tarde.addDays(1));
    // A folder with the right extension must be left out as well.
    ASSERT_TRUE(QDir(pasta).mkdir(QStringLiteral("pasta.fbk")));

    const QList<TEntradaHistorico> h = CarregarHistorico(pasta);
    ASSERT_EQ(h.size(), 3);
    EXPECT_EQ(h[0].Texto, "10/02/2026 18:30 - Backup (2).fbk (500 bytes)");
    EXPECT_EQ(h[1].Texto, "05/01/2026 09:08 - Backup_20260105_090807.fbk (1,50 KB)");
    EXPECT_EQ(h[2].Texto, "05/01/2026 09:08 - Backup_20260105_090808.fbk (1,00 MB)");
    // Each composed line must lead back to its own file, even for "Backup (2).fbk", whose name has
    // parentheses.
    for (const TEntradaHistorico& e : h)
        EXPECT_EQ(ArquivoDaEntradaHistorico(e.Texto), e.Arquivo);

    EXPECT_EQ(ObterDataUltimoBackup(pasta), tarde);
    // The first argument only needs to be a file of known size, so one of the backups stands in
    // for a database. The date here carries seconds, unlike the lines of the history.
    const TInformacoesBanco info = ObterInformacoesBanco(pasta + QStringLiteral("/Backup (2).fbk"), pasta);
    EXPECT_EQ(info.Tamanho, "500 bytes");
    EXPECT_EQ(info.UltimoBackup, "10/02/2026 18:30:59");
}

// Only backups count: a file that is no backup of the engine, and a backup the program described
// with another size (a copy cut short), are neither listed nor the last backup; a backup of the
// structure alone is listed with its mark.
TEST_F(BackupHistoricoTest, FilesThatAreNoWholeBackupAreNotCounted)
{
    // Both rejected files get the later date, so counting either one would change the first line
    // and the date of the last backup.
    const QDateTime cedo(QDate(2026, 1, 5), QTime(9, 8, 7));
    const QDateTime tarde = cedo.addDays(3);
    arquivo(QStringLiteral("bom.fbk"), 600, cedo);
    arquivo(QStringLiteral("aleatorio.fbk"), 700, tarde, false);
    arquivo(QStringLiteral("cortado.fbk"), 300, tarde);
    // One minute older than bom.fbk, which gives 09:07 and the second place.
    arquivo(QStringLiteral("estrutura.fbk"), 400, cedo.addSecs(-60));
    TDescricaoBackup inteiro;
    inteiro.Tamanho = 600;
    ASSERT_TRUE(inteiro.Gravar(pasta + QStringLiteral("/bom.fbk")));
    // The description says 900 bytes and the file has 300, so it counts as cut short even though
    // it begins like a backup.
    TDescricaoBackup maior;
    maior.Tamanho = 900;
    ASSERT_TRUE(maior.Gravar(pasta + QStringLiteral("/cortado.fbk")));
    TDescricaoBackup estrutura;
    estrutura.Tamanho = 400;
    estrutura.ApenasMetadados = true;
    ASSERT_TRUE(estrutura.Gravar(pasta + QStringLiteral("/estrutura.fbk")));
    // The description file must not be readable by the group or by others.
    EXPECT_EQ(QFileInfo(TDescricaoBackup::Arquivo(pasta + QStringLiteral("/bom.fbk"))).permissions()
                  & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions{});

    const QList<TEntradaHistorico> h = CarregarHistorico(pasta);
    ASSERT_EQ(h.size(), 2);
    EXPECT_EQ(h[0].Texto, "05/01/2026 09:08 - bom.fbk (600 bytes)");
    EXPECT_EQ(h[1].Texto, "05/01/2026 09:07 - estrutura.fbk (400 bytes) - APENAS METADADOS, SEM DADOS");
    EXPECT_TRUE(h[1].ApenasMetadados);
    EXPECT_EQ(ObterDataUltimoBackup(pasta), cedo);
}

TEST_F(BackupHistoricoTest, EmptyOrMissingFolderHasNoHistory)
{
    // An existing folder without files and a folder that does not exist must give the same
    // answers: an empty list, an invalid date and the fixed text.
    for (const QString& p : {pasta, home.file(QStringLiteral("nao_existe"))}) {
        EXPECT_TRUE(CarregarHistorico(p).isEmpty());
        EXPECT_FALSE(ObterDataUltimoBackup(p).isValid());
        const TInformacoesBanco info = ObterInformacoesBanco(home.file(QStringLiteral("DB/TOLV.FDB")), p);
        EXPECT_EQ(info.Banco, home.file(QStringLiteral("DB/TOLV.FDB")));
        EXPECT_EQ(info.Tamanho, "0 bytes");
        EXPECT_EQ(info.UltimoBackup, "Nenhum backup encontrado");
    }
    EXPECT_EQ(PastaBackup(), pasta);
}

class BackupConfiguracoesTest : public tolv::test::TempHomeTest
{
};

TEST_F(BackupConfiguracoesTest, DefaultsWrittenValuesAndUnreadableFiles)
{
    EXPECT_EQ(TConfiguracoesBackup::CaminhoArquivo(), home.file(QStringLiteral("backup.ini")));
    // Nothing has been saved by this test yet, so these are the defaults: only Compactar is on.
    const TConfiguracoesBackup padrao = TConfiguracoesBackup::Carregar();
    EXPECT_TRUE(padrao.Compactar);
    EXPECT_FALSE(padrao.Verificar || padrao.Metadata || padrao.IgnoreLimbo || padrao.IgnoreChecksums);

    // All the values set here differ from the defaults, so a load that fell back to them would be
    // noticed. Metadata is left alone to show that it stays off.
    TConfiguracoesBackup c;
    c.UltimoCaminho = home.file(QStringLiteral("DB/Backups/Cópia.fbk"));
    c.Compactar = false;
    c.Verificar = true;
    c.IgnoreLimbo = true;
    c.IgnoreChecksums = true;
    ASSERT_TRUE(c.Salvar());
    const TConfiguracoesBackup lido = TConfiguracoesBackup::Carregar();
    EXPECT_FALSE(lido.Compactar);
    EXPECT_TRUE(lido.Verificar);
    EXPECT_FALSE(lido.Metadata);
    EXPECT_TRUE(lido.IgnoreLimbo);
    EXPECT_TRUE(lido.IgnoreChecksums);
    QFile f(TConfiguracoesBackup::CaminhoArquivo());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The raw text is read as UTF-8 to prove that the accented path is stored as written, not
    // escaped, which a round trip through Carregar alone would not show.
    const QString texto = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(texto.contains(QStringLiteral("[Backup]")));
    EXPECT_TRUE(texto.contains(QStringLiteral("UltimoCaminho=") + c.UltimoCaminho)) << texto.toStdString();
    f.close();

    // A folder where the file should be: reading gives the defaults, writing reports failure.
    const QString bloqueado = home.file(QStringLiteral("bloqueado.ini"));
    // The inner folder keeps the blocking folder from being empty, so it cannot be replaced by
    // renaming a file over it.
    ASSERT_TRUE(QDir().mkpath(bloqueado + QStringLiteral("/x")));
    EXPECT_TRUE(TConfiguracoesBackup::Carregar(bloqueado).Compactar);
    EXPECT_FALSE(c.Salvar(bloqueado));
}

} // namespace
