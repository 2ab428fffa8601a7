/*
 * Checks the file side of the log with no database set: which file a line goes to, how it reads,
 * when it leaves memory for the disk and what becomes of it when a write fails. Lines wait in a
 * buffer that is written when it fills, on FlushLogs or by a timer that needs a running event
 * loop, while errors and security events are written at once. The fixture's clock starts at
 * 15/01/2026 10:20:30 and moves only when a test sets it, so paths and stamps can be compared
 * exactly. A test that reads ordinary lines therefore flushes first, unless the timing of the
 * write is what it checks. One test runs this same program again as a child process to see what
 * survives an abort.
 */
#include "app/LogTestSupport.h"

#include "app/log/GerenciadorLog.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

using tolv::app::TConfigLog;
using tolv::app::TGerenciadorLog;
using tolv::app::TNivelLog;

namespace {

// The helpers work out the path from the clock at each call, so after relogio() they look at the
// new day's file.
class GerenciadorLogTest : public tolv::test::LogFixture
{
protected:
    QString sistema() const { return TGerenciadorLog::ArquivoSistema(*agora); }
    QStringList linhasSistema() const { return tolv::test::linhasDoArquivo(sistema()); }
    QStringList erroCritico() const
    {
        return tolv::test::linhasDoArquivo(TGerenciadorLog::ArquivoErroCritico());
    }
};

TEST_F(GerenciadorLogTest, FilesLieInTheMonthFolderWithTheDayInTheirName)
{
    EXPECT_EQ(TGerenciadorLog::ArquivoSistema(*agora), home.file("Logs/2026/01/sistema_2026-01-15.log"));
    EXPECT_EQ(TGerenciadorLog::ArquivoAcessos(*agora), home.file("Logs/2026/01/acessos_2026-01-15.log"));
    EXPECT_EQ(TGerenciadorLog::ArquivoOperacoes(*agora), home.file("Logs/2026/01/operacoes_2026-01-15.log"));
    // The last-resort file lies directly in the home folder, outside Logs, so it can still be
    // written when a folder under Logs cannot be made.
    EXPECT_EQ(TGerenciadorLog::ArquivoErroCritico(), home.file("erro_critico_log.txt"));
}

// Security events share the system file but have a format of their own, with "Negado" in place of
// module and form. Access and operation lines go to their own files.
TEST_F(GerenciadorLogTest, EachCallWritesItsLineFormat)
{
    TGerenciadorLog::LogarSistema(7, "CAIXA", "FRMCAIXA", "ABRIR", "Caixa 3 | turno 1", TNivelLog::nlInfo);
    TGerenciadorLog::LogarSistema(7, "CAIXA", "FRMCAIXA", "SANGRIA", "acima do limite", TNivelLog::nlWarn);
    TGerenciadorLog::LogarSistema(0, "CONEXAO", "DM", "ERRO_CONEXAO", "sem rede", TNivelLog::nlError);
    TGerenciadorLog::LogarSistema(0, "PRINCIPAL", "FRMPRINCIPAL", "ERRO_CRITICO", "falhou", TNivelLog::nlCritico);
    TGerenciadorLog::LogarSeguranca(1, "ADMIN_LOGIN", "Sessão iniciada", false);
    TGerenciadorLog::LogarSeguranca(2, "EXCLUIR", "Sem direito", true);
    TGerenciadorLog::LogarAcesso(3, "10.0.0.5", "CAIXA01", false, "Senha inválida");
    TGerenciadorLog::LogarOperacao(4, "CAD_CLIENTES", "UPDATE", 42, "", "Registro alterado");
    // Ordinary lines such as the INFO entry and the operation may still be in memory, so the
    // buffer is written before the files are read.
    TGerenciadorLog::FlushLogs();

    // The lines stand in call order, although some are written at once and others wait: an
    // immediate write must not overtake an earlier line.
    EXPECT_EQ(linhasSistema(),
              (QStringList{
                  "[15/01/2026 10:20:30] [INFO] User:7 Modulo:CAIXA Form:FRMCAIXA Acao:ABRIR - Caixa 3 | turno 1",
                  "[15/01/2026 10:20:30] [WARN] User:7 Modulo:CAIXA Form:FRMCAIXA Acao:SANGRIA - acima do limite",
                  "[15/01/2026 10:20:30] [ERROR] User:0 Modulo:CONEXAO Form:DM Acao:ERRO_CONEXAO - sem rede",
                  "[15/01/2026 10:20:30] [CRITICO] User:0 Modulo:PRINCIPAL Form:FRMPRINCIPAL Acao:ERRO_CRITICO - falhou",
                  "[15/01/2026 10:20:30] [SEGURANCA] User:1 Acao:ADMIN_LOGIN Negado:NAO - Sessão iniciada",
                  "[15/01/2026 10:20:30] [SEGURANCA] User:2 Acao:EXCLUIR Negado:SIM - Sem direito",
              }));
    EXPECT_EQ(tolv::test::linhasDoArquivo(TGerenciadorLog::ArquivoAcessos(*agora)),
              QStringList{"[15/01/2026 10:20:30] [ACESSO] User:3 IP:10.0.0.5 Maquina:CAIXA01 Sucesso:NAO "
                          "Motivo:Senha inválida"});
    // The old and new values are left out of the file line: "Registro alterado" does not appear in
    // it.
    EXPECT_EQ(tolv::test::linhasDoArquivo(TGerenciadorLog::ArquivoOperacoes(*agora)),
              QStringList{"[15/01/2026 10:20:30] [OPERACAO] User:4 Tabela:CAD_CLIENTES Op:UPDATE ID:42 Critico:NAO"});
    // Without a database nothing fails.
    EXPECT_FALSE(QFile::exists(TGerenciadorLog::ArquivoErroCritico()));
}

// With debug mode off the entry is dropped before any folder is made, so even after a flush there
// is no Logs folder.
TEST_F(GerenciadorLogTest, DebugEntriesOnlyInDebugMode)
{
    TGerenciadorLog::LogarSistema(1, "M", "F", "A", "oculto", TNivelLog::nlDebug);
    TGerenciadorLog::FlushLogs();
    EXPECT_FALSE(QFile::exists(sistema()));
    EXPECT_FALSE(QDir(home.file("Logs")).exists());

    // Starting from the defaults changes debug mode alone and leaves the other settings as they
    // were meant to be.
    TConfigLog config = TConfigLog::Padrao();
    config.ModoDebug = true;
    TGerenciadorLog::ConfigurarLogs(config);
    EXPECT_TRUE(TGerenciadorLog::ObterConfig().ModoDebug);
    TGerenciadorLog::LogarSistema(1, "M", "F", "A", "visível", TNivelLog::nlDebug);
    TGerenciadorLog::FlushLogs();
    EXPECT_EQ(linhasSistema(), QStringList{"[15/01/2026 10:20:30] [DEBUG] User:1 Modulo:M Form:F Acao:A - visível"});
}

// The whole name must match, in any case: "vendas" is critical, but VENDAS_ITENS is not, though it
// begins with a critical name. An empty name is not critical either.
TEST_F(GerenciadorLogTest, CriticalTablesAreRecognisedWithoutRegardToCase)
{
    const struct
    {
        const char* tabela;
        bool critica;
    } casos[] = {
        {"vendas", true},       {"VENDAS", true},         {"Produtos", true},    {"usuarios_perfis", true},
        {"FINANCEIRO", true},   {"PERFIS_PERMISSOES", true}, {"CAD_CLIENTES", false}, {"VENDAS_ITENS", false},
        {"", false},
    };
    // Each name is tried twice over, through TabelaCritica and through the mark on the line that
    // LogarOperacao writes, so the two cannot drift apart.
    for (const auto& caso : casos) {
        EXPECT_EQ(TGerenciadorLog::TabelaCritica(caso.tabela), caso.critica) << caso.tabela;
        TGerenciadorLog::LogarOperacao(1, caso.tabela, "DELETE", 5, "Produto X", "");
    }
    TGerenciadorLog::FlushLogs();
    const QStringList linhas = tolv::test::linhasDoArquivo(TGerenciadorLog::ArquivoOperacoes(*agora));
    // The loop below pairs line i with case i, so the counts must agree before it indexes casos.
    ASSERT_EQ(linhas.size(), int(std::size(casos)));
    for (int i = 0; i < linhas.size(); ++i)
        EXPECT_TRUE(linhas[i].endsWith(casos[i].critica ? "Critico:SIM" : "Critico:NAO")) << linhas[i].toStdString();
}

TEST_F(GerenciadorLogTest, TheHundredthEntryWritesTheBuffer)
{
    // Starts at 1 and stops below TamanhoBuffer, which is 100, so 99 entries are logged, one short
    // of a full buffer. No event loop runs here, so the timer cannot write them early.
    for (int i = 1; i < TGerenciadorLog::TamanhoBuffer; ++i)
        TGerenciadorLog::LogarSistema(i, "M", "F", "A", QString::number(i));
    EXPECT_FALSE(QFile::exists(sistema())) << "99 lines stay in memory";

    // This entry fills the buffer, and the call itself writes all 100 lines, the oldest first,
    // without a flush.
    TGerenciadorLog::LogarSistema(100, "M", "F", "A", "100");
    QStringList linhas = linhasSistema();
    ASSERT_EQ(linhas.size(), 100);
    EXPECT_TRUE(linhas.first().endsWith("User:1 Modulo:M Form:F Acao:A - 1"));
    EXPECT_TRUE(linhas.last().endsWith("User:100 Modulo:M Form:F Acao:A - 100"));

    // The next 99 wait for the flush at exit.
    for (int i = 101; i < 200; ++i)
        TGerenciadorLog::LogarSistema(i, "M", "F", "A", QString::number(i));
    // The count starts again after a write: entries 101 to 199 are 99 lines, so the file stays at
    // 100 until the flush brings it to 199.
    EXPECT_EQ(linhasSistema().size(), 100);
    TGerenciadorLog::FlushLogs();
    EXPECT_EQ(linhasSistema().size(), 199);
}

// Security events (a denied or granted right, a failed login) reach the disk at once, as warnings
// and errors do, so a crash right after them loses none; ordinary lines wait for the buffer.
TEST_F(GerenciadorLogTest, SecurityEventsAreWrittenAtOnce)
{
    // One event to log, the file its line belongs in, and whether that line must be on disk before
    // any flush.
    struct Caso
    {
        const char* nome;
        std::function<void()> logar;
        std::function<QString()> arquivo;
        bool imediata;
    };
    const auto arqSistema = [&] { return sistema(); };
    const auto arqAcessos = [&] { return TGerenciadorLog::ArquivoAcessos(*agora); };
    const Caso casos[] = {
        {"info", [] { TGerenciadorLog::LogarSistema(1, "M", "F", "A", "info"); }, arqSistema, false},
        {"seguranca negada", [] { TGerenciadorLog::LogarSeguranca(2, "EXCLUIR", "Sem direito", true); }, arqSistema, true},
        {"seguranca permitida", [] { TGerenciadorLog::LogarSeguranca(1, "ADMIN_LOGIN", "ok", false); }, arqSistema, true},
        {"login falho", [] { TGerenciadorLog::LogarAcesso(3, "10.0.0.5", "CAIXA01", false, "Senha inválida"); }, arqAcessos, true},
        {"login aceito", [] { TGerenciadorLog::LogarAcesso(3, "10.0.0.5", "CAIXA01", true, ""); }, arqAcessos, false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Several cases write to the same file, so each compares with the count before its own
        // call. The flush that ends a case leaves the buffer empty for the next one.
        const int antes = tolv::test::linhasDoArquivo(caso.arquivo()).size();
        caso.logar();
        EXPECT_EQ(tolv::test::linhasDoArquivo(caso.arquivo()).size(), antes + (caso.imediata ? 1 : 0));
        TGerenciadorLog::FlushLogs();
        // One more line in both kinds of case: the flush brings a waiting line to disk and does
        // not repeat one already written.
        EXPECT_EQ(tolv::test::linhasDoArquivo(caso.arquivo()).size(), antes + 1);
    }
}

// A line's stamp and file are settled when it is logged, not when it is written. The flush comes
// in February, yet the January line must still land in January's file.
TEST_F(GerenciadorLogTest, ALineGoesToTheFileOfItsMomentAndANewMonthMakesItsFolder)
{
    relogio(QDateTime(QDate(2026, 1, 31), QTime(23, 59, 59)));
    TGerenciadorLog::LogarSistema(1, "M", "F", "A", "janeiro");
    // The month's folder is there right after the call, before the line itself is written.
    EXPECT_TRUE(QDir(home.file("Logs/2026/01")).exists());
    // Two seconds later by the clock, but in a new month, so this line needs another folder and
    // another file.
    relogio(QDateTime(QDate(2026, 2, 1), QTime(0, 0, 1)));
    TGerenciadorLog::LogarSistema(1, "M", "F", "A", "fevereiro");
    EXPECT_TRUE(QDir(home.file("Logs/2026/02")).exists());
    TGerenciadorLog::FlushLogs();

    EXPECT_EQ(tolv::test::linhasDoArquivo(home.file("Logs/2026/01/sistema_2026-01-31.log")),
              QStringList{"[31/01/2026 23:59:59] [INFO] User:1 Modulo:M Form:F Acao:A - janeiro"});
    EXPECT_EQ(tolv::test::linhasDoArquivo(home.file("Logs/2026/02/sistema_2026-02-01.log")),
              QStringList{"[01/02/2026 00:00:01] [INFO] User:1 Modulo:M Form:F Acao:A - fevereiro"});
}

TEST_F(GerenciadorLogTest, AFailedWriteKeepsTheUnwrittenLinesForTheNextFlush)
{
    // February's folder is blocked by a file of the same name.
    QDir().mkpath(home.file("Logs/2026"));
    // A plain file named 02 stands where the folder should be, so the folder cannot be made until
    // the file is removed.
    QFile bloqueio(home.file("Logs/2026/02"));
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();

    // Logged while the clock still shows 15 January, so this line has a folder that can be
    // written. The buffer then holds one line that will succeed and two that will fail.
    TGerenciadorLog::LogarSistema(1, "M", "F", "A", "janeiro");
    relogio(QDateTime(QDate(2026, 2, 10), QTime(8, 0, 0)));
    TGerenciadorLog::LogarSistema(1, "M", "F", "A", "fevereiro 1");
    TGerenciadorLog::LogarSistema(1, "M", "F", "A", "fevereiro 2");
    TGerenciadorLog::FlushLogs(); // no exception reaches the caller

    const QString jan = home.file("Logs/2026/01/sistema_2026-01-15.log");
    const QString fev = home.file("Logs/2026/02/sistema_2026-02-10.log");
    EXPECT_EQ(tolv::test::linhasDoArquivo(jan).size(), 1);
    const QStringList erros = erroCritico();
    // The failed flush leaves one report, not one for each of the two lines it could not write.
    ASSERT_EQ(erros.size(), 1);
    EXPECT_TRUE(erros[0].startsWith("[10/02/2026 08:00:00] [ERRO_PROCESSAR_BUFFER] ")) << erros[0].toStdString();

    // With the obstacle gone, the next flush must write the two kept February lines in their order
    // and must not touch January's again.
    ASSERT_TRUE(QFile::remove(home.file("Logs/2026/02")));
    TGerenciadorLog::FlushLogs();
    EXPECT_EQ(tolv::test::linhasDoArquivo(jan).size(), 1) << "written lines are not written twice";
    EXPECT_EQ(tolv::test::linhasDoArquivo(fev),
              (QStringList{"[10/02/2026 08:00:00] [INFO] User:1 Modulo:M Form:F Acao:A - fevereiro 1",
                           "[10/02/2026 08:00:00] [INFO] User:1 Modulo:M Form:F Acao:A - fevereiro 2"}));
}

// LogarLogout and maintenance concern rows alone: with no database they write no file line and
// report no error, and not even the Logs folder appears.
TEST_F(GerenciadorLogTest, WithoutADatabaseRowCallsAndMaintenanceDoNothing)
{
    TGerenciadorLog::LogarLogout(12);
    TGerenciadorLog::ExecutarManutencao();
    TGerenciadorLog::FlushLogs();
    EXPECT_FALSE(QFile::exists(TGerenciadorLog::ArquivoErroCritico()));
    EXPECT_FALSE(QDir(home.file("Logs")).exists());
}

} // namespace

namespace {

// The child side of LinesReachTheDiskBeforeAnAbort: it logs and then aborts, as a crash would end
// the program. "timer": five system lines and one access line, the event loop run until the
// timer wrote them; "erro": one error line, aborted at once.
void filhoQueAborta(const QByteArray& modo)
{
    // The child runs the fixture too and so has a home of its own, which the parent does not know.
    // The folder is switched to the parent's before anything is logged.
    qputenv("TOLV_HOME", qgetenv("TOLV_TESTE_LOG_PASTA"));
    tolv::test::LogAmbiente ambiente;
    const QDateTime momento = *ambiente.agora;
    if (modo == "erro") {
        TGerenciadorLog::LogarSistema(1, "PDV", "FRMPDV", "ERRO_VENDA", "falhou", TNivelLog::nlError);
    } else {
        // Five lines and the access line below are far short of the 100 that fill the buffer, and
        // none of them is written at once, so it takes the timer to bring them to disk.
        for (int i = 1; i <= 5; ++i)
            TGerenciadorLog::LogarSistema(1, "PDV", "FRMPDV", "ITEM", QString::number(i), TNivelLog::nlInfo);
        TGerenciadorLog::LogarAcesso(1, "10.0.0.5", "CAIXA01", true, "");
        // The limit of 20 seconds is below the parent's wait of 60. If the timer does not write in
        // time, the child aborts all the same and the parent's line counts fail.
        QDeadlineTimer prazo(20000);
        while (!prazo.hasExpired() && !(QFile::exists(TGerenciadorLog::ArquivoSistema(momento))
                                        && QFile::exists(TGerenciadorLog::ArquivoAcessos(momento))))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    // abort() runs no destructors and no exit handlers, so no last flush can help: the parent
    // finds just what was on disk by now.
    std::abort();
}

} // namespace

TEST_F(GerenciadorLogTest, LinesReachTheDiskBeforeAnAbort)
{
    // The variable is set only for the child. There filhoQueAborta ends the process, so the child
    // does not reach the loop below and starts no children of its own.
    const QByteArray modoFilho = qgetenv("TOLV_TESTE_LOG_ABORTO");
    if (!modoFilho.isEmpty())
        filhoQueAborta(modoFilho);

    for (const char* modo : {"timer", "erro"}) {
        SCOPED_TRACE(modo);
        // A new home for each mode keeps the lines of one child out of the other's files.
        tolv::test::TempHome casa;
        QProcess filho;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert("TOLV_TESTE_LOG_ABORTO", modo);
        ambiente.insert("TOLV_TESTE_LOG_PASTA", casa.path());
        filho.setProcessEnvironment(ambiente);
        // The filter makes the child run this one test and nothing else of the suite.
        filho.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=GerenciadorLogTest.LinesReachTheDiskBeforeAnAbort"});
        ASSERT_TRUE(filho.waitForFinished(60000));
        // Shows that the child got as far as its abort; an ordinary end of the test run, passed or
        // failed, would be a normal exit.
        EXPECT_EQ(filho.exitStatus(), QProcess::CrashExit);

        const QString sistema = casa.file("Logs/2026/01/sistema_2026-01-15.log");
        if (QByteArray(modo) == "erro") {
            EXPECT_EQ(tolv::test::linhasDoArquivo(sistema),
                      QStringList{"[15/01/2026 10:20:30] [ERROR] User:1 Modulo:PDV Form:FRMPDV Acao:ERRO_VENDA - falhou"});
        } else {
            EXPECT_EQ(tolv::test::linhasDoArquivo(sistema).size(), 5);
            EXPECT_EQ(tolv::test::linhasDoArquivo(casa.file("Logs/2026/01/acessos_2026-01-15.log")).size(), 1);
        }
    }
}

// Logs are for the owner's eyes only: files 0600, every folder the log made 0700.
TEST_F(GerenciadorLogTest, LogFilesAndFoldersAreTheOwnersOnly)
{
    TGerenciadorLog::LogarSistema(1, "PDV", "FRMPDV", "ITEM", "1", TNivelLog::nlInfo);
    TGerenciadorLog::FlushLogs();
    // The group and other bits (0077) are all clear.
    const auto grupoEOutros = [](const QString& caminho) { return int(QFile::permissions(caminho)) & 0x0077; };
    // Qt gives each class of user one hexadecimal digit, so the mask 0x0077 covers the group and
    // the others, and 0 means neither has a right.
    EXPECT_EQ(grupoEOutros(sistema()), 0);
    // A file that does not exist has no permission bits and would pass the check above, so this
    // one shows that there is a file and that its owner can write it.
    EXPECT_TRUE(QFile::permissions(sistema()) & QFileDevice::WriteOwner);
    // Each level is checked, since a single log line creates all three folders.
    for (const char* pasta : {"Logs", "Logs/2026", "Logs/2026/01"})
        EXPECT_EQ(grupoEOutros(home.file(pasta)), 0) << pasta;
}
