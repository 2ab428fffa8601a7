// The log rows, on a database with the program's schema.
#include "app/LogTestSupport.h"
#include "support/TextoCampo.h"

#include "app/log/GerenciadorLog.h"
#include "platform/db/Query.h"
#include "support/AppDatabase.h"

#include <QFile>
#include <gtest/gtest.h>
#include <thread>

using tolv::app::TGerenciadorLog;
using tolv::app::TNivelLog;
using tolv::db::Query;

namespace {

// Joins the database fixture with the log's test environment: each test has the logger pointed at
// db(), and the helpers read back its rows and its last-resort file. The helpers open transactions
// of their own, apart from tr(), so a test may hold tr() open or roll it back while the logger
// writes.
class GerenciadorLogBancoTest : public tolv::test::AppDatabaseTest
{
protected:
    // The base class goes first because executar needs db(). The three tables are emptied so the
    // tests can compare their whole contents, and the logger gets the database last, once the
    // tables are ready.
    void SetUp() override
    {
        tolv::test::AppDatabaseTest::SetUp();
        executar("DELETE FROM LOG_ACESSOS");
        executar("DELETE FROM LOG_OPERACOES");
        executar("DELETE FROM LOG_SISTEMA");
        TGerenciadorLog::DefinirBanco(&db());
    }

    // The logger keeps the database in static state that outlives the fixture, so the pointer is
    // cleared before the base class takes the database down. Otherwise a log call in a later test
    // could still reach for it.
    void TearDown() override
    {
        TGerenciadorLog::DefinirBanco(nullptr);
        // A test that stops between start and rollback leaves tr() active; it is ended here, ahead
        // of the base class's own cleanup.
        if (tr().isActive())
            tr().rollback();
        tolv::test::AppDatabaseTest::TearDown();
    }

    // Commits in a transaction of its own, so the change is already there for whatever transaction
    // the logger opens next.
    void executar(const QString& sql)
    {
        tolv::db::Transaction t(db());
        t.start();
        Query q(db(), t, sql);
        q.execute();
        t.commit();
    }

    // The rows of a query, each as its columns' texts joined with "|".
    QStringList linhas(const QString& sql)
    {
        // The transaction starts after the log call under test, so it sees the rows that call
        // committed.
        tolv::db::Transaction t(db());
        t.start();
        Query q(db(), t, sql);
        QStringList resultado;
        for (q.open(); !q.eof(); q.next()) {
            QStringList colunas;
            // A null column becomes "<null>", which keeps it apart from an empty text in the
            // joined row.
            for (int i = 0; i < q.fieldCount(); ++i)
                colunas << (q.field(i).isNull() ? QStringLiteral("<null>") : tolv::test::TextoDoCampo(q.field(i)));
            resultado << colunas.join('|');
        }
        t.commit();
        return resultado;
    }

    QStringList erroCritico() const
    {
        return tolv::test::linhasDoArquivo(TGerenciadorLog::ArquivoErroCritico());
    }

    // Holds the clock the logger reads: a test moves time by assigning to *ambiente.agora. Until
    // then the moment is 15/01/2026 10:20:30.
    tolv::test::LogAmbiente ambiente;
};

// Ten calls give six rows. INFO, WARN and DEBUG entries get none, nor does the operation on
// CAD_CLIENTES, which is not a critical table; errors, critical entries, security events, the
// failed login and the operation on "vendas" each get one.
TEST_F(GerenciadorLogBancoTest, CriticalEntriesBecomeRows)
{
    TGerenciadorLog::LogarSistema(5, "M", "F", "INFO_OK", "d", TNivelLog::nlInfo);
    TGerenciadorLog::LogarSistema(5, "M", "F", "WARN_OK", "d", TNivelLog::nlWarn);
    TGerenciadorLog::LogarSistema(5, "M", "F", "DEBUG_OK", "d", TNivelLog::nlDebug);
    TGerenciadorLog::LogarSistema(5, "CONEXAO", "DMCONEXAO", "ERRO_CONEXAO", "sem rede", TNivelLog::nlError);
    TGerenciadorLog::LogarSistema(6, "PRINCIPAL", "FRMPRINCIPAL", "ERRO_CRITICO", "falhou", TNivelLog::nlCritico);
    // The last argument says whether access was denied, so false gives "[ACESSO PERMITIDO]". The
    // caller passes no module, form or level: the row gets SEGURANCA, SISTEMA and CRITICO for
    // them.
    TGerenciadorLog::LogarSeguranca(1, "SUPER_ADMIN_LOGIN", "Administrador", false);
    TGerenciadorLog::LogarSeguranca(2, "EXCLUIR", "Sem direito", true);
    TGerenciadorLog::LogarAcesso(3, "10.0.0.5", "CAIXA01", false, "Senha inválida");
    TGerenciadorLog::LogarOperacao(4, "vendas", "UPDATE", 77, "antes", "depois");
    TGerenciadorLog::LogarOperacao(4, "CAD_CLIENTES", "INSERT", 78, "", "Novo registro");

    EXPECT_EQ(linhas("SELECT ID_USUARIO, MODULO, FORMULARIO, ACAO, DETALHES, NIVEL, CRITICO FROM LOG_SISTEMA "
                     "ORDER BY ID_LOG"),
              (QStringList{
                  "5|CONEXAO|DMCONEXAO|ERRO_CONEXAO|sem rede|ERROR|SIM",
                  "6|PRINCIPAL|FRMPRINCIPAL|ERRO_CRITICO|falhou|CRITICO|SIM",
                  "1|SEGURANCA|SISTEMA|SUPER_ADMIN_LOGIN|[ACESSO PERMITIDO] Administrador|CRITICO|SIM",
                  "2|SEGURANCA|SISTEMA|EXCLUIR|[ACESSO NEGADO] Sem direito|CRITICO|SIM",
              }));
    // The login time is reduced to present or absent, so the comparison does not hang on its
    // value. The logout stays null until LogarLogout stamps it below.
    EXPECT_EQ(linhas("SELECT ID_USUARIO, IP_MAQUINA, NOME_MAQUINA, SUCESSO, MOTIVO_FALHA, "
                     "IIF(DATA_HORA_LOGIN IS NULL, 'sem data', 'com data'), DATA_HORA_LOGOUT FROM LOG_ACESSOS"),
              QStringList{"3|10.0.0.5|CAIXA01|NAO|Senha inválida|com data|<null>"});
    EXPECT_EQ(linhas("SELECT ID_USUARIO, TABELA, OPERACAO, ID_REGISTRO, VALORES_ANTERIORES, "
                     "VALORES_NOVOS, CRITICO "
                     "FROM LOG_OPERACOES"),
              QStringList{"4|vendas|UPDATE|77|antes|depois|SIM"});
    // A row that cannot be written leaves a line in this file, so its absence shows that the
    // writes above all went through.
    EXPECT_TRUE(erroCritico().isEmpty());

    // The logout stamps the access row.
    const int idLog = linhas("SELECT ID_LOG FROM LOG_ACESSOS").value(0).toInt();
    TGerenciadorLog::LogarLogout(idLog);
    EXPECT_EQ(linhas("SELECT IIF(DATA_HORA_LOGOUT IS NULL, 'aberto', 'fechado') FROM LOG_ACESSOS"),
              QStringList{"fechado"});
}

// The logger must write in a transaction of its own. If it shared the caller's, the record of an
// error would vanish with the very rollback the error caused.
TEST_F(GerenciadorLogBancoTest, RowsSurviveTheCallersRollback)
{
    // The row for user 99 plays the caller's unfinished work: the log call happens while this
    // transaction is open, and only the row for 99 may go with the rollback.
    tr().start();
    Query q(db(), tr(), "INSERT INTO LOG_ACESSOS (ID_USUARIO) VALUES (99)");
    q.execute();
    TGerenciadorLog::LogarSistema(1, "CAIXA", "FRMCAIXA", "ERRO_FECHAR", "falhou", TNivelLog::nlError);
    tr().rollback();

    EXPECT_EQ(linhas("SELECT ACAO FROM LOG_SISTEMA"), QStringList{"ERRO_FECHAR"});
    EXPECT_TRUE(linhas("SELECT ID_USUARIO FROM LOG_ACESSOS").isEmpty());
}

// Logging must not raise errors in the code that calls it: with the connection gone, each call
// swallows the failure and reports it in the last-resort file.
TEST_F(GerenciadorLogBancoTest, ABrokenConnectionGoesToTheLastResortFileAndKeepsTheLine)
{
    db().disconnect();
    EXPECT_NO_THROW(TGerenciadorLog::LogarSistema(3, "VENDAS", "FRMPDV", "ERRO_GRAVAR", "x", TNivelLog::nlError));
    EXPECT_NO_THROW(TGerenciadorLog::LogarOperacao(3, "PRODUTOS", "DELETE", 9, "Produto", ""));
    EXPECT_NO_THROW(TGerenciadorLog::ExecutarManutencao());
    // Brings lines still held in memory to disk before the files are compared.
    TGerenciadorLog::FlushLogs();

    const QStringList erros = erroCritico();
    ASSERT_EQ(erros.size(), 3);
    // Just the start is compared, since the text after "Erro:" comes from the database failure
    // itself.
    EXPECT_TRUE(erros[0].startsWith("[15/01/2026 10:20:30] [ERRO_LOG_SISTEMA] User:3 Modulo:VENDAS Acao:ERRO_GRAVAR Erro:"))
        << erros[0].toStdString();
    EXPECT_TRUE(erros[1].startsWith("[15/01/2026 10:20:30] [ERRO_LOG_OPERACAO] User:3 Tabela:PRODUTOS Op:DELETE Erro:"))
        << erros[1].toStdString();
    EXPECT_TRUE(erros[2].startsWith("[15/01/2026 10:20:30] [ERRO_MANUTENCAO] Falha na manutenção de logs: "))
        << erros[2].toStdString();

    // The file lines are not lost with the rows.
    EXPECT_EQ(tolv::test::linhasDoArquivo(TGerenciadorLog::ArquivoSistema(*ambiente.agora)),
              QStringList{"[15/01/2026 10:20:30] [ERROR] User:3 Modulo:VENDAS Form:FRMPDV Acao:ERRO_GRAVAR - x"});
    EXPECT_EQ(tolv::test::linhasDoArquivo(TGerenciadorLog::ArquivoOperacoes(*ambiente.agora)),
              QStringList{"[15/01/2026 10:20:30] [OPERACAO] User:3 Tabela:PRODUTOS Op:DELETE ID:9 Critico:SIM"});
}

// An entry from a second thread keeps its file line but gets no row, and the refusal is reported
// in the last-resort file.
TEST_F(GerenciadorLogBancoTest, RowsAreNotWrittenFromAnotherThread)
{
    std::thread outra([] {
        TGerenciadorLog::LogarSistema(1, "BACKUP", "THREAD", "ERRO_BACKUP", "falhou", TNivelLog::nlError);
    });
    // The thread has to end before the flush and the reads, so that its line and its report are
    // complete.
    outra.join();
    TGerenciadorLog::FlushLogs();

    EXPECT_TRUE(linhas("SELECT ID_LOG FROM LOG_SISTEMA").isEmpty());
    ASSERT_EQ(erroCritico().size(), 1);
    EXPECT_TRUE(erroCritico()[0].contains("[ERRO_LOG_SISTEMA] User:1 Modulo:BACKUP Acao:ERRO_BACKUP"));
    EXPECT_EQ(tolv::test::linhasDoArquivo(TGerenciadorLog::ArquivoSistema(*ambiente.agora)).size(), 1);
}

// The ages lie a day either side of each limit: 729 and 731 for access and operation rows, 364 and
// 366 for system rows. A critical row stays even at 900 days.
TEST_F(GerenciadorLogBancoTest, MaintenanceDeletesOnlyNonCriticalRowsPastTheirAge)
{
    const QDateTime agora(QDate(2026, 6, 1), QTime(12, 0, 0));
    *ambiente.agora = agora;
    // Gives a quoted timestamp that many days before the fixed clock: 731 days before 01/06/2026
    // 12:00 is '2024-05-31 12:00:00'.
    const auto quando = [&](int dias) {
        return "'" + agora.addDays(-dias).toString("yyyy-MM-dd HH:mm:ss") + "'";
    };
    const struct
    {
        const char* tabela;
        const char* coluna;
        const char* critico; // nullptr: the table has no such column
        int dias;
        bool fica;
    } casos[] = {
        {"LOG_ACESSOS", "DATA_HORA_LOGIN", nullptr, 731, false},
        {"LOG_ACESSOS", "DATA_HORA_LOGIN", nullptr, 729, true},
        {"LOG_OPERACOES", "DATA_HORA", "NAO", 731, false},
        {"LOG_OPERACOES", "DATA_HORA", "SIM", 731, true},
        {"LOG_OPERACOES", "DATA_HORA", "NAO", 729, true},
        {"LOG_SISTEMA", "DATA_HORA", "NAO", 366, false},
        {"LOG_SISTEMA", "DATA_HORA", "SIM", 900, true},
        {"LOG_SISTEMA", "DATA_HORA", "NAO", 364, true},
    };
    // The case's index is stored as ID_USUARIO, which lets a row be traced to its case whichever
    // table it is in.
    for (int i = 0; i < int(std::size(casos)); ++i) {
        const auto& c = casos[i];
        QString colunas = QStringLiteral("ID_USUARIO, %1").arg(c.coluna);
        QString valores = QStringLiteral("%1, %2").arg(i).arg(quando(c.dias));
        if (c.critico) {
            colunas += ", CRITICO";
            valores += QStringLiteral(", '%1'").arg(c.critico);
        }
        // Case 2 becomes INSERT INTO LOG_OPERACOES (ID_USUARIO, DATA_HORA, CRITICO) VALUES (2,
        // '2024-05-31 12:00:00', 'NAO').
        executar(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(c.tabela, colunas, valores));
    }

    TGerenciadorLog::ExecutarManutencao();

    QStringList esperado;
    for (int i = 0; i < int(std::size(casos)); ++i)
        if (casos[i].fica)
            esperado << QString::number(i);
    // Sorting the union by its one column puts the survivors in case order, here 1, 3, 4, 6 and 7,
    // to match esperado.
    const QStringList restantes = linhas("SELECT ID_USUARIO FROM LOG_ACESSOS UNION ALL SELECT ID_USUARIO FROM "
                                         "LOG_OPERACOES UNION ALL SELECT ID_USUARIO FROM LOG_SISTEMA ORDER BY 1");
    EXPECT_EQ(restantes, esperado);
    EXPECT_TRUE(erroCritico().isEmpty());
}

} // namespace
