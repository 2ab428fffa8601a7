// Several terminals against one Firebird server: real program processes, each with its own
// attachment, competing for the same rows of the server the test run started (scripts/
// firebird-server; TOLV_TESTE_SERVIDOR and its companions). Skipped, with the reason, without it.
#include "app/LogTestSupport.h"
#include "app/SessaoTestSupport.h"
#include "app/backup/FrmBackup.h"
#include "app/log/TratamentoErros.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SenhaUsuario.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/ui/AutoPresenter.h"
#include "support/AppDatabase.h"
#include "support/ConferenciaLivros.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QLineEdit>
#include <QCheckBox>
#include <QListWidget>
#include <QSettings>
#include <QTest>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

// What the backup's and the restore's messages add about a move to another computer.
const QString kItensOutroComputador = QStringLiteral("a linha ChaveCriptografia do config.ini (a chave dos segredos da empresa), as linhas Host e Porta da seção [INTERNET] do config.ini (o endereço que a verificação de internet usa; sem elas o outro computador pode emitir tudo em contingência) e o arquivo FiscalNFeServicos.ini, quando houver, o certificado digital (pasta Certificados, ou o cartão ou token), as pastas NFe e NFCe inteiras (documentos, eventos e inutilizações) e a pasta ENTRADA (XML dos fornecedores).");
const QString kOutroComputador = QStringLiteral("Para levar a empresa a outro computador, leve junto com o backup, da pasta base deste: ") + kItensOutroComputador;
const QString kRestoreOutroComputador =
    QStringLiteral("\nSe o backup veio de outro computador, traga da pasta base do computador ANTIGO (o de onde o backup "
                   "veio) para a pasta base deste: ")
    + kItensOutroComputador
    + QStringLiteral(" Com as pastas NFe e NFCe trazidas depois do restore, restaure o backup de novo para que os documentos "
                     "emitidos depois dele sejam encontrados.");

struct Servidor
{
    QString endereco;    // host/port
    QString pasta;       // the database folder as the server sees it
    QString pastaLocal;  // the same folder seen from here
};

std::optional<Servidor> servidorDeTeste()
{
    Servidor s{qEnvironmentVariable("TOLV_TESTE_SERVIDOR"), qEnvironmentVariable("TOLV_TESTE_SERVIDOR_PASTA"),
               qEnvironmentVariable("TOLV_TESTE_SERVIDOR_PASTA_LOCAL")};
    if (s.endereco.isEmpty() || s.pasta.isEmpty() || s.pastaLocal.isEmpty())
        return std::nullopt;
    return s;
}

class ServidorTerminaisTest : public tolv::test::TempHomeTest
{
protected:
    void SetUp() override
    {
        const auto s = servidorDeTeste();
        if (!s)
            GTEST_SKIP() << "no Firebird server for the several-terminals tests (./test.sh starts one)";
        servidor = *s;
        exclusivo = tolv::test::usoExclusivoDoServidorDeTeste();
        // The program's database, copied from the tests' template into the server's folder.
        nome = QStringLiteral("TERMINAIS_%1.FDB").arg(QUuid::createUuid().toString(QUuid::Id128));
        ASSERT_TRUE(QFile::copy(tolv::test::appDatabaseTemplate(), servidor.pastaLocal + QLatin1Char('/') + nome));
        executar(QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL) VALUES (1, 'LOJA TESTE LTDA')"));
    }
    tolv::db::ConnectionParams parametros() const { return tolv::test::parametrosNoServidorDeTeste(caminhoNoServidor()); }
    QString caminhoNoServidor() const { return servidor.pasta + QLatin1Char('/') + nome; }
    // One statement in a transaction of its own, through the server as a terminal reaches it;
    // :P0, :P1... take the texts given. Gives the first column of the first row, if any.
    QString executar(const QString& sql, const QStringList& valores = {})
    {
        auto banco = tolv::db::Database::attach(parametros());
        tolv::db::Transaction t(*banco);
        t.start();
        tolv::db::Query q(*banco, t, sql);
        for (int i = 0; i < valores.size(); ++i)
            q.setString(QStringLiteral("P%1").arg(i), valores[i]);
        QString resultado;
        if (sql.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive)) {
            q.open();
            if (!q.eof())
                resultado = q.field(0).asString();
            q.close();
        } else {
            q.execute();
        }
        t.commit();
        banco->disconnect();
        return resultado;
    }
    void TearDown() override
    {
        if (!nome.isEmpty())
            QFile::remove(servidor.pastaLocal + QLatin1Char('/') + nome);
    }

    // A workstation's config.ini pointing at the test's database on the server.
    void configIni(const QString& caminho) const
    {
        const tolv::db::ConnectionParams p = parametros();
        QSettings ini(caminho, QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("PARAMETROS"));
        ini.setValue(QStringLiteral("TipoConexao"), QStringLiteral("REDE"));
        ini.setValue(QStringLiteral("Server"), p.server);
        ini.setValue(QStringLiteral("Porta"), p.port);
        ini.setValue(QStringLiteral("Database"), p.database);
        ini.setValue(QStringLiteral("Usuario"), QStringLiteral("SYSDBA"));
        ini.setValue(QStringLiteral("Senha"), p.password);
        ini.endGroup();
        ini.sync();
    }
    // Starts a terminal with these arguments and, besides this process's, these variables.
    std::unique_ptr<QProcess> terminal(const QStringList& argumentos, const QStringList& variaveis = {})
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        for (const QString& v : variaveis)
            ambiente.insert(v.section(QLatin1Char('='), 0, 0), v.section(QLatin1Char('='), 1));
        p->setProcessEnvironment(ambiente);
        p->start(QStringLiteral(TOLV_TERMINAL_TESTE), argumentos);
        return p;
    }
    // Starts `n` terminals with these arguments after the database.
    std::vector<std::unique_ptr<QProcess>> terminais(int n, const QStringList& argumentos)
    {
        std::vector<std::unique_ptr<QProcess>> lista;
        for (int i = 0; i < n; ++i)
            lista.push_back(terminal(QStringList{argumentos.first(), caminhoNoServidor()}
                                     + argumentos.mid(1)));
        for (auto& p : lista)
            EXPECT_TRUE(p->waitForStarted(10000));
        return lista;
    }
    // The lines a finished terminal wrote; its exit code checked against `codigo`.
    static QStringList linhas(QProcess& p, int codigo = 0)
    {
        EXPECT_TRUE(p.waitForFinished(240000));
        EXPECT_EQ(p.exitCode(), codigo) << p.readAllStandardError().constData();
        QStringList resultado;
        for (const QByteArray& linha : p.readAllStandardOutput().split('\n'))
            if (!linha.trimmed().isEmpty())
                resultado << QString::fromUtf8(linha.trimmed());
        return resultado;
    }

    Servidor servidor;
    std::unique_ptr<QLockFile> exclusivo;
    QString nome;
};

// Ten terminals drawing the company's NFC-e numbers at once, one hundred each: a thousand
// distinct numbers in one run, none skipped, none given twice.
TEST_F(ServidorTerminaisTest, DezTerminaisNumeramNFCeSemBuracoNemRepeticao)
{
    auto lista = terminais(10, {QStringLiteral("numeros"), QStringLiteral("1"), QStringLiteral("100")});
    QList<int> numeros;
    for (auto& p : lista)
        for (const QString& linha : linhas(*p))
            numeros << linha.toInt();
    ASSERT_EQ(numeros.size(), 1000);
    std::sort(numeros.begin(), numeros.end());
    EXPECT_EQ(QSet<int>(numeros.begin(), numeros.end()).size(), 1000);
    EXPECT_EQ(numeros.last() - numeros.first(), 999) << "from " << numeros.first() << " to " << numeros.last();
}

// Two terminals selling, one unit at a time, the last thirty units of a product: thirty sales go
// through between them, every other attempt is refused with the stock message, and the balance
// ends at zero, never below.
TEST_F(ServidorTerminaisTest, DoisTerminaisVendemAsUltimasUnidades)
{
    executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, DESCRICAO, REFERENCIA, PRC_VENDA, ESTOQUESALDO) "
                            "VALUES (7, 1, 'CANETA AZUL', 'CAN7', 2.5, 30)"));
    auto lista = terminais(2, {QStringLiteral("vender"), QStringLiteral("7"), QStringLiteral("25")});
    int vendidas = 0;
    QStringList recusas;
    for (auto& p : lista)
        for (const QString& linha : linhas(*p)) {
            if (linha == QLatin1String("OK"))
                ++vendidas;
            else
                recusas << linha;
        }
    EXPECT_EQ(vendidas, 30);
    ASSERT_EQ(recusas.size(), 20);
    for (const QString& recusa : recusas)
        EXPECT_TRUE(recusa.startsWith(QStringLiteral("RECUSADO Estoque insuficiente. Disponível: 0,0000, Solicitado: 1,0000")))
            << recusa.toStdString();
    EXPECT_EQ(executar(QStringLiteral("SELECT CAST(ESTOQUESALDO AS INTEGER) FROM CAD_PRODUTOS WHERE CODIGO = 7")), "0");
    EXPECT_EQ(executar(QStringLiteral("SELECT CAST(SUM(QUANTIDADE) AS INTEGER) FROM MOV_ESTOQUE WHERE PRODUTO_CODIGO = 7")), "30");
    auto banco = tolv::db::Database::attach(parametros());
    tolv::test::LivrosEmOrdem(*banco);
    banco->disconnect();
}

// Two copies of the program starting at once on one workstation, each with its own config.ini
// pointing at the server: both log in and register the workstation, which ends up as one terminal.
TEST_F(ServidorTerminaisTest, DoisProgramasEntramERegistramOTerminalAoMesmoTempo)
{
    executar(QStringLiteral("INSERT INTO CAD_USUARIO (CODIGO, NOME, USERNAME, SENHA, NIVEL, FK_EMPRESA, ATIVO) "
                            "VALUES (1, 'CAIXA UM', 'CAIXA', :P0, 'USUARIO', 1, 'SIM')"),
                {tolv::app::TSenhaUsuario::Resumo(QStringLiteral("segredo-1"), 1000)});
    std::vector<std::unique_ptr<QTemporaryDir>> casas;
    std::vector<std::unique_ptr<QProcess>> lista;
    for (int i = 0; i < 2; ++i) {
        casas.push_back(std::make_unique<QTemporaryDir>());
        configIni(casas.back()->filePath(QStringLiteral("config.ini")));
    }
    for (auto& casa : casas)
        lista.push_back(terminal({QStringLiteral("entrar"), QStringLiteral("caixa"), QStringLiteral("1")},
                                 {QStringLiteral("TOLV_HOME=") + casa->path(), QStringLiteral("TOLV_TESTE_USUARIO_SENHA=segredo-1")}));
    QStringList nomes;
    for (auto& p : lista) {
        const QStringList saida = linhas(*p);
        ASSERT_EQ(saida.size(), 1) << saida.join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(saida.first().startsWith(QLatin1String("OK "))) << saida.first().toStdString();
        nomes << saida.first().mid(3);
    }
    EXPECT_EQ(nomes[0], nomes[1]);
    EXPECT_EQ(executar(QStringLiteral("SELECT COUNT(*) FROM CONFIG_TERMINAIS WHERE NOME = :P0 AND EMPRESA = 1"), {nomes[0]}), "1");
    EXPECT_EQ(executar(QStringLiteral("SELECT TENTATIVAS_LOGIN FROM CAD_USUARIO WHERE CODIGO = 1")), "0");
}

// The server goes away in the middle of a transaction and comes back: the commit reports the lost
// connection in Portuguese and keeps nothing of that work, a transaction started while it is away
// fails the same way, and once it is back the same attachment works again with every committed
// row in place.
TEST_F(ServidorTerminaisTest, ServidorCaiNoMeioDaTransacaoEVolta)
{
    const QString raiz = qEnvironmentVariable("TOLV_TESTE_SERVIDOR_RAIZ");
    if (raiz.isEmpty())
        GTEST_SKIP() << "the test server cannot be stopped and started again from here";
    using tolv::db::DatabaseError;
    const QString conexaoPerdida = QStringLiteral("Erro de conexão com o banco de dados. Verifique a conexão.");
    auto banco = tolv::db::Database::attach(parametros());
    auto gravar = [&](tolv::db::Transaction& t, int codigo) {
        tolv::db::Query q(*banco, t, QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, DESCRICAO) VALUES (:C, 1, 'ITEM')"));
        q.setInt(QStringLiteral("C"), codigo);
        q.execute();
    };
    {
        tolv::db::Transaction antes(*banco);
        antes.start();
        gravar(antes, 8);
        antes.commit();
    }
    tolv::db::Transaction venda(*banco);
    venda.start();
    gravar(venda, 9);

    ASSERT_EQ(QProcess::execute(QStringLiteral(TOLV_SCRIPT_SERVIDOR), {QStringLiteral("stop"), raiz}), 0);
    try {
        venda.commit();
        ADD_FAILURE() << "the commit went through with the server stopped";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.isConnectionLost()) << e.message().toStdString();
        EXPECT_EQ(tolv::app::TTratamentoErros::TextoDoErro(e), conexaoPerdida);
    }
    {
        tolv::db::Transaction fora(*banco);
        EXPECT_THROW(fora.start(), DatabaseError);
    }
    ASSERT_EQ(QProcess::execute(QStringLiteral(TOLV_SCRIPT_SERVIDOR), {QStringLiteral("resume"), raiz}), 0);

    tolv::db::Transaction depois(*banco);
    depois.start();
    tolv::db::Query q(*banco, depois, QStringLiteral("SELECT LIST(CODIGO) FROM CAD_PRODUTOS WHERE CODIGO IN (8, 9)"));
    q.open();
    EXPECT_EQ(q.field(0).asString(), "8");
    q.close();
    gravar(depois, 10);
    depois.commit();
    EXPECT_EQ(executar(QStringLiteral("SELECT COUNT(*) FROM CAD_PRODUTOS WHERE CODIGO = 10")), "1");
}

// The backup screen of a workstation whose config.ini points at the server: the backup goes
// through the server's services and lands in this machine's history; replacing the database is
// refused while another program process is attached, and goes through once it has left.
TEST_F(ServidorTerminaisTest, BackupERestauracaoPeloServidorComOutroTerminalAberto)
{
    using tolv::ui::AutoPresenter;
    tolv::test::LogAmbiente ambiente;
    AutoPresenter respostas;
    tolv::ui::ScopedPresenter escopo(respostas);
    auto mensagens = [&] {
        QStringList out;
        for (const AutoPresenter::Shown& m : respostas.shown(AutoPresenter::Kind::Dialog))
            out << m.labels.value(2).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        respostas.clear();
        return out;
    };
    auto esperar = [](const std::function<bool()>& condicao) { return QTest::qWaitFor(condicao, 120000); };
    configIni(home.file(QStringLiteral("config.ini")));
    executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, DESCRICAO) VALUES (20, 1, 'ANTES DO BACKUP')"));
    tolv::app::TdmConexao dm;
    dm.Conectar(parametros());

    // The screen opens for a user with its rights; the session ends with the test.
    tolv::test::EntrarComoAdministrador(dm.DBConexao());
    const std::unique_ptr<void, void (*)(void*)> sessao(&dm, [](void*) { tolv::app::RedefinirSessaoUsuario(); });
    tolv::app::TfrmBackup frm;
    frm.show();
    EXPECT_EQ(frm.CaminhoBanco(), caminhoNoServidor());
    frm.btnExecutarBackupClick();
    ASSERT_TRUE(esperar([&] { return !frm.BackupEmAndamento(); }));
    const QString arquivo = frm.UltimoArquivoBackup();
    EXPECT_EQ(mensagens().value(0), QStringLiteral("Backup realizado com sucesso!\nArquivo: ") + arquivo + "\n" + kOutroComputador);
    EXPECT_TRUE(arquivo.startsWith(home.file(QStringLiteral("DB/Backups/")))) << arquivo.toStdString();
    ASSERT_EQ(frm.lstHistorico->count(), 1);
    EXPECT_TRUE(frm.lstHistorico->item(0)->text().contains(QFileInfo(arquivo).fileName()));
    executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, DESCRICAO) VALUES (21, 1, 'DEPOIS DO BACKUP')"));

    frm.edtArquivoBackup->setText(arquivo);
    frm.chkSubstituir->setChecked(true);
    auto outro = terminal({QStringLiteral("esperar"), caminhoNoServidor()});
    ASSERT_TRUE(outro->waitForReadyRead(60000)) << outro->readAllStandardError().constData();
    frm.btnExecutarRestoreClick();
    EXPECT_FALSE(frm.RestoreEmAndamento());
    EXPECT_EQ(mensagens().value(0),
              QStringLiteral("Não é possível substituir o banco de dados enquanto houver outras conexões ativas (1).\n"
                             "Feche o sistema nos outros terminais e aguarde o término de outros processos antes de "
                             "continuar."));
    EXPECT_EQ(executar(QStringLiteral("SELECT COUNT(*) FROM CAD_PRODUTOS WHERE CODIGO IN (20, 21)")), "2");
    outro->closeWriteChannel();
    EXPECT_EQ(linhas(*outro), QStringList{QStringLiteral("PRONTO")});

    respostas.answer(true);
    frm.btnExecutarRestoreClick();
    ASSERT_TRUE(esperar([&] { return !frm.RestoreEmAndamento(); }));
    EXPECT_EQ(mensagens().value(1), QStringLiteral("Restore realizado com sucesso!\nBanco: ") + caminhoNoServidor()
                                        + kRestoreOutroComputador);
    EXPECT_TRUE(dm.EstaConectado());
    EXPECT_EQ(executar(QStringLiteral("SELECT LIST(CODIGO) FROM CAD_PRODUTOS WHERE CODIGO IN (20, 21)")), "20");
    frm.close();
}

} // namespace
