// The program's executable on a temporary base folder with an existing database and the month's log
// folder already there (as any start after the first finds it): a second attachment while it holds
// the embedded file gets the "already open" text, and SIGTERM, SIGINT and SIGHUP end it through the
// shutdown steps (exit code 0, the log's closing line, the database free at once).
#include "app/configuracao/InfFile.h"
#include "app/log/GerenciadorLog.h"
#include "app/sessao/DmConexao.h"
#include "platform/core/Errors.h"
#include "platform/crypto/PasswordHash.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "support/AppDatabase.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

using namespace tolv;

namespace {

const QString TextoBancoAberto = QStringLiteral(
    "O banco de dados já está aberto por outra cópia do programa neste computador. Feche-a e tente novamente; "
    "para vários terminais use um servidor Firebird (Configurações do Servidor).");

void executar(db::Database& banco, const QString& sql, const QVariant& valor = {})
{
    db::Transaction t(banco);
    t.start();
    db::Query q(banco, t, sql);
    if (valor.isValid())
        q.setParam(QStringLiteral("P0"), valor);
    q.execute();
    t.commit();
}

db::ConnectionParams parametros(const QString& caminho)
{
    db::ConnectionParams p;
    p.database = caminho;
    p.password = QStringLiteral("masterkey");
    return p;
}

// True when the process has the file open (its descriptors, as the system lists them).
bool processoAbriu(qint64 pid, const QString& arquivo)
{
    const QString alvo = QFileInfo(arquivo).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::NoDotAndDotDot | QDir::System | QDir::Files))
        if (fd.symLinkTarget() == alvo)
            return true;
    return false;
}

class ProcessoProgramaTest : public test::TempHomeTest
{
protected:
    void SetUp() override
    {
        app::TInfFile ini(app::TInfFile::CaminhoConfigIni());
        ini.GarantirConfigPadrao();
        ini.GravarItemINI(QStringLiteral("ATUALIZACAO"), QStringLiteral("URLVersao"),
                          QStringLiteral("http://127.0.0.1:1/versao.txt"));
        auto banco = test::openAppDatabaseCopy(caminhoBanco());
        executar(*banco, QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL, END_CIDADE, CNPJ) "
                                        "VALUES (1, 'Loja Um', 'Curitiba', '11.222.333/0001-81')"));
        executar(*banco,
                 QStringLiteral("INSERT INTO CAD_USUARIO (CODIGO, NOME, USERNAME, SENHA, NIVEL, FK_EMPRESA) "
                                "VALUES (1, 'Ana Souza', 'ana', :P0, 'ADMIN', 1)"),
                 crypto::hashPassword(QStringLiteral("segredo"), 1000));
        // The month's log folder of an earlier run: the program makes no folder before the signal.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(app::TGerenciadorLog::ArquivoSistema(QDateTime::currentDateTime()))
                                      .absolutePath()));
    }

    void TearDown() override
    {
        if (programa.state() != QProcess::NotRunning) {
            programa.kill();
            programa.waitForFinished(5000);
        }
    }

    QString caminhoBanco() const { return home.file(QStringLiteral("DB/TOLV.FDB")); }

    // Starts the program and waits until it holds the database (at most 60 s on a busy machine).
    bool iniciarPrograma()
    {
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("TOLV_HOME"), home.path());
        ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        programa.setProcessEnvironment(ambiente);
        programa.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        programa.start(QString::fromUtf8(TOLV_EXECUTAVEL), QStringList());
        if (!programa.waitForStarted(10000))
            return false;
        QDeadlineTimer prazo(60000);
        while (!prazo.hasExpired() && programa.state() == QProcess::Running) {
            if (processoAbriu(programa.processId(), caminhoBanco()))
                return true;
            QThread::msleep(20);
        }
        return false;
    }

    // Sends the signal to the waiting program and checks the clean end: exit code 0, the log's
    // closing line naming the signal, the database free at once.
    void encerrarCom(int ASinal, const QString& ANome)
    {
        ASSERT_EQ(programa.state(), QProcess::Running);
        ::kill(static_cast<pid_t>(programa.processId()), ASinal);
        ASSERT_TRUE(programa.waitForFinished(30000)) << qPrintable(ANome) << " must end the program";
        EXPECT_EQ(programa.exitStatus(), QProcess::NormalExit) << qPrintable(ANome);
        EXPECT_EQ(programa.exitCode(), 0) << qPrintable(ANome);

        QFile log(app::TGerenciadorLog::ArquivoSistema(QDateTime::currentDateTime()));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << qPrintable(log.fileName());
        EXPECT_TRUE(QString::fromUtf8(log.readAll())
                        .contains(QStringLiteral("Acao:ENCERRAMENTO_SINAL - Sistema encerrado pelo sinal ") + ANome));

        // Detached on the way out: the database opens at once.
        EXPECT_NO_THROW(db::Database::attach(parametros(caminhoBanco()))) << qPrintable(ANome);
    }

    QProcess programa;
};

TEST_F(ProcessoProgramaTest, SegundaCopiaOuvePedidoDeFecharESigtermEncerraLimpo)
{
    ASSERT_TRUE(iniciarPrograma());

    // A second attachment to the file the program holds: the new text, the engine's text kept.
    app::TdmConexao modulo;
    try {
        modulo.Conectar(parametros(caminhoBanco()));
        FAIL() << "the file is held by the program";
    } catch (const db::DatabaseError& erro) {
        EXPECT_TRUE(app::BancoAbertoPorOutraCopia(erro)) << qPrintable(erro.message());
        EXPECT_EQ(app::MensagemFalhaConexao(erro), TextoBancoAberto);
    }

    // The rest of the splash steps, then the login window waits for the user.
    QThread::msleep(4000);
    encerrarCom(SIGTERM, QStringLiteral("SIGTERM"));
}

// The engine takes SIGINT for itself when it loads; SIGHUP comes when the terminal goes away.
TEST_F(ProcessoProgramaTest, SigintESighupEncerramLimpo)
{
    const struct
    {
        int sinal;
        const char* nome;
    } casos[] = {{SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};
    for (const auto& caso : casos) {
        ASSERT_TRUE(iniciarPrograma()) << caso.nome;
        QThread::msleep(4000);
        encerrarCom(caso.sinal, QString::fromLatin1(caso.nome));
    }
}

// No company yet: the start-up asks whether to register one and the signal must not wait for the
// answer.
TEST_F(ProcessoProgramaTest, SinalComAPerguntaDaPartidaAbertaEncerraLimpo)
{
    {
        auto banco = db::Database::attach(parametros(caminhoBanco()));
        executar(*banco, QStringLiteral("DELETE FROM CAD_USUARIO"));
        executar(*banco, QStringLiteral("DELETE FROM CONFIG_EMPRESAS"));
    }
    ASSERT_TRUE(iniciarPrograma());
    QThread::msleep(6000);
    encerrarCom(SIGTERM, QStringLiteral("SIGTERM"));
}

TEST(MensagemFalhaConexaoTest, SoOArquivoTravadoGanhaOTextoNovo)
{
    const struct
    {
        db::DatabaseError erro;
        bool travado;
    } casos[] = {
        {db::DatabaseError(QStringLiteral("I/O error during \"lock\" operation for file \"/x/DB/TOLV.FDB\"\n"
                                          "-Database is probably already opened by another engine instance"),
                           {db::fbcode::IoError}),
         true},
        {db::DatabaseError(QStringLiteral("I/O error during \"open\" operation for file \"/x/DB/FALTA.FDB\"\n"
                                          "-Error while trying to open file"),
                           {db::fbcode::IoError}),
         false},
        {db::DatabaseError(QStringLiteral("Unable to complete network request to host \"10.0.0.9\""),
                           {db::fbcode::NetworkError}),
         false},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(app::BancoAbertoPorOutraCopia(caso.erro), caso.travado) << qPrintable(caso.erro.message());
        if (caso.travado)
            EXPECT_EQ(app::MensagemFalhaConexao(caso.erro), TextoBancoAberto);
        else
            EXPECT_EQ(app::MensagemFalhaConexao(caso.erro),
                      QStringLiteral("[Fechando sistema]\r\nErro ao conectar ao Firebird.\r\nDetalhes: ")
                          + caso.erro.message() + QStringLiteral("\r\nSugestão: Verifique a instalação do Firebird"));
    }
}

TEST(MensagemFalhaConexaoTest, ArquivoInexistenteMantemOTextoAtual)
{
    test::TempHome home;
    try {
        db::Database::attach(parametros(home.file(QStringLiteral("DB/NAO_EXISTE.FDB"))));
        FAIL() << "no such file";
    } catch (const db::DatabaseError& erro) {
        EXPECT_FALSE(app::BancoAbertoPorOutraCopia(erro));
        EXPECT_TRUE(app::MensagemFalhaConexao(erro).startsWith(
            QStringLiteral("[Fechando sistema]\r\nErro ao conectar ao Firebird.\r\nDetalhes: ")));
    }
}

} // namespace
