// The program's start-up and shutdown under offscreen Qt on a temporary base folder: config.ini
// written with its defaults, the database created when missing, the company check answered no, an
// unreachable server, a cancelled login, the administrator of a database without users, the login
// that reaches the main window, the exit question, the shutdown steps, the splash and the daily
// log maintenance.
#include "app/InicioTestSupport.h"
#include "app/LogTestSupport.h"
#include "app/QtTextoTeste.h"

#include "app/log/AgendaManutencaoLog.h"
#include "app/principal/AtualizacaoPrograma.h"
#include "app/sessao/DmConexao.h"
#include "app/principal/FinalizacaoSistema.h"
#include "app/sessao/FrmCriarAdministrador.h"
#include "app/sessao/FrmLogin.h"
#include "app/backup/BackupServicos.h"
#include "app/backup/FrmBackup.h"
#include "app/inicio/FrmPrimeiroInicio.h"
#include "app/log/FrmAvisoSistema.h"
#include "app/inicio/InicioSistema.h"
#include "app/principal/FrmPrincipal.h"
#include "app/inicio/FrmSplash.h"
#include "app/configuracao/Criptografia.h"
#include "app/configuracao/InfFile.h"
#include "app/principal/RegistroTelas.h"
#include "app/sessao/SegredosEmpresa.h"
#include "app/sessao/ServicoAdministrador.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/sessao/SessaoUsuario.h"
#include "platform/core/Errors.h"
#include "app/sessao/SenhaUsuario.h"
#include "platform/crypto/PasswordHash.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/AutoPresenter.h"
#include "support/AppDatabase.h"

#include <QApplication>
#include <QDialog>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tolv;

namespace {

// Runs one statement in a transaction of its own and commits it, so the rows are in the database
// before the start under test opens it. The values are bound by position, counting from zero: the
// first one fills :P0, the next :P1. A statement that throws leaves here before the commit, and
// the test that called it fails.
void executar(db::Database& banco, const QString& sql, std::initializer_list<QVariant> valores = {})
{
    db::Transaction t(banco);
    t.start();
    db::Query q(banco, t, sql);
    int i = 0;
    for (const QVariant& v : valores)
        q.setParam(QStringLiteral("P%1").arg(i++), v);
    q.execute();
    t.commit();
}

// Each test writes the files it needs under the temporary home, queues answers on the presenter,
// runs TInicioSistema on the window held here, and then reads back what was shown, the exit code
// and the files. Answers must be queued before the start runs, because its dialogs are answered
// while it is still running.
class InicializacaoTest : public test::LogFixture
{
protected:
    void SetUp() override
    {
        test::PrepararInicioPrograma();
    }

    void TearDown() override
    {
        // The window goes first, while the screen registry and the two sessions are still there.
        // These outlive a single test in the same process, so they are emptied here; a user left
        // logged in would change what the next test sees.
        janela.reset();
        // Tests create the splash with a bare new and keep no pointer, so one that a start left
        // behind is reached through Instancia(). It is null when the start already closed it, and
        // deleting null does nothing.
        delete app::TFrmSplash::Instancia();
        app::RegistroTelas().Limpar();
        app::RedefinirSessaoUsuario();
        app::RedefinirSessaoEmpresa();
    }

    // The place where a first start puts its database and where criarBanco puts a ready one. A
    // test that expects no database to be created checks this path too.
    QString caminhoBanco() const { return home.file(QStringLiteral("DB/TOLV.FDB")); }
    // Permission bits of a path as an octal number, or -1 when it cannot be read, which matches no
    // expected mode. The mask 07777 drops the file type: a regular file with st_mode 0100600 gives
    // 0600.
    static int modo(const QString& caminho)
    {
        struct stat info{};
        return ::stat(QFile::encodeName(caminho).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
    }

    // config.ini with its defaults, the update check pointed at a closed port of this machine.
    void escreverConfig() { test::EscreverConfigPadrao(); }

    // A copy of the program's database at the default place: with company 1 and, when asked, the
    // administrator "ana" (password "segredo").
    void criarBanco(bool comEmpresa, bool comUsuario)
    {
        // The company goes in before the user because the user row names it in FK_EMPRESA. The two
        // flags choose how far a start gets by itself: with both it reaches the login, and without
        // the user it asks for an administrator first.
        auto banco = test::openAppDatabaseCopy(caminhoBanco());
        if (comEmpresa)
            executar(*banco, QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL, END_CIDADE, CNPJ) "
                                            "VALUES (1, 'Loja Um', 'Curitiba', '11.222.333/0001-81')"));
        // The password is stored as its hash while the tests type the plain text, so a login that
        // succeeds has gone through the real password check.
        if (comUsuario)
            executar(*banco,
                     QStringLiteral("INSERT INTO CAD_USUARIO (CODIGO, NOME, USERNAME, SENHA, NIVEL, FK_EMPRESA) "
                                    "VALUES (1, 'Ana Souza', 'ana', :P0, 'ADMIN', 1)"),
                     {app::TSenhaUsuario::Resumo(QStringLiteral("segredo"), 1000)});
    }

    // The login dialog answered with a user and password.
    void responderLogin(const QString& usuario, const QString& senha)
    {
        // The answer runs later, inside the start, when this function has long returned; the texts
        // are therefore captured by value. Another dialog in the login's place is rejected, which
        // makes the test fail instead of hang. The click goes through the form's own button, and
        // the result is the one the form set, not one imposed here.
        presenter.answerDialog([usuario, senha](QDialog& dialogo) {
            auto* login = dynamic_cast<app::TfrmLogin*>(&dialogo);
            if (!login)
                return int(QDialog::Rejected);
            login->edtUsuario->setText(usuario);
            login->edtSenha->setText(senha);
            login->btnEntrar->click();
            return login->result();
        });
    }

    // Class names of the dialogs in the order they were shown. Plain message boxes and questions
    // are left out, so a test that must rule those out as well looks at textosMostrados.
    QStringList classesMostradas() const
    {
        QStringList classes;
        for (const auto& d : presenter.shown(ui::AutoPresenter::Kind::Dialog))
            classes << d.className;
        return classes;
    }
    // One text for each thing shown, of whatever kind: the last label of a dialog, or the message
    // of anything else. A dialog without labels still adds an empty string, so the size of the
    // list counts everything shown.
    QStringList textosMostrados() const
    {
        QStringList textos;
        for (const auto& d : presenter.shown())
            textos << (d.kind == ui::AutoPresenter::Kind::Dialog ? (d.labels.isEmpty() ? QString() : d.labels.last())
                                                                 : d.text);
        return textos;
    }

    // The order of these three members matters. Members are built from top to bottom and destroyed
    // in reverse, so the presenter exists before it is made the active one, and the window is
    // built with it already in place.
    ui::AutoPresenter presenter;
    ui::ScopedPresenter presenterAtivo{presenter};
    std::unique_ptr<app::TfrmPrincipal> janela = std::make_unique<app::TfrmPrincipal>();
};

// The splash stays above every window while it shows: any dialog of the start-up (the company
// question of a first start, a box of a step) shows with the splash gone, on any window manager.
TEST_F(InicializacaoTest, TheSplashIsGoneBeforeAnyDialogOfTheStartUp)
{
    presenter.setShowWindows(true);
    // Looks through the real top-level windows instead of asking Instancia(), since a splash may
    // exist and be hidden. The loop variable janela is local and hides the fixture's main window
    // of the same name.
    const auto splashNaTela = [] {
        for (QWidget* janela : QApplication::topLevelWidgets())
            if (qobject_cast<app::TFrmSplash*>(janela) && janela->isVisible())
                return true;
        return false;
    };
    {
        SCOPED_TRACE("a box of a step");
        auto* splash = new app::TFrmSplash();
        splash->show();
        ASSERT_TRUE(splashNaTela());
        // Starts as true so that the check below fails if the answer never runs; the flag can turn
        // false only from inside an open dialog.
        bool naTela = true;
        presenter.answerDialog([&](QDialog&) {
            naTela = splashNaTela();
            return int(QDialog::Rejected);
        });
        // A bare dialog sent straight to the presenter, with no start-up code around it: showing a
        // dialog is enough to take the splash off the screen.
        QDialog caixa;
        ui::presenter().execDialog(caixa);
        EXPECT_FALSE(naTela);
        // The dialog hid the splash but did not destroy it, so the test still owns it and deletes
        // it before the second block makes another.
        delete splash;
    }
    {
        SCOPED_TRACE("the company question of a first start");
        // No pointer is kept this time, because the start itself ends this splash: Instancia() is
        // expected to be null afterwards. Rejecting the company question makes Executar return
        // false.
        new app::TFrmSplash();
        app::TFrmSplash::Instancia()->show();
        bool naTela = true;
        presenter.answerDialog([&](QDialog&) {
            naTela = splashNaTela();
            return int(QDialog::Rejected);
        });
        EXPECT_FALSE(app::TInicioSistema(*janela).Executar());
        EXPECT_EQ(presenter.shown(ui::AutoPresenter::Kind::Dialog).size(), 2) << "the box above, then the question";
        EXPECT_FALSE(naTela);
        EXPECT_EQ(app::TFrmSplash::Instancia(), nullptr);
    }
    presenter.setShowWindows(false);
}

// Neither config.ini nor a database exists, which is what makes this a first start. The test
// follows it through the creation of both files, the refused company question and the orderly end,
// then checks contents and permissions on disk.
TEST_F(InicializacaoTest, PrimeiroInicioCriaConfigEBancoEPerguntaPelaEmpresa)
{
    // Asserted and not just expected: with files left from elsewhere the checks below could pass
    // without the start having created anything.
    ASSERT_FALSE(QFile::exists(app::TInfFile::CaminhoConfigIni()));
    ASSERT_FALSE(QFile::exists(caminhoBanco()));
    // A base folder as a shell leaves a new folder (0755): the start makes it the user's alone.
    QFile::setPermissions(home.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                           | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                           | QFileDevice::ExeOther);
    new app::TFrmSplash();
    presenter.answer(false); // "Nenhuma empresa cadastrada. Deseja cadastrar agora?" - "Sair"

    EXPECT_FALSE(app::TInicioSistema(*janela).Executar());
    EXPECT_FALSE(janela->isVisible());
    EXPECT_TRUE(janela->Encerrado());
    // Leaving by one's own choice ends with code 0, as a cancelled login does further down. A
    // server out of reach or a missing database ends with 1.
    EXPECT_EQ(janela->CodigoSaida(), 0);
    EXPECT_EQ(app::TFrmSplash::Instancia(), nullptr);
    EXPECT_EQ(classesMostradas(), QStringList{QStringLiteral("tolv::app::TFrmPrimeiroInicio")});
    EXPECT_EQ(textosMostrados(),
              QStringList{QStringLiteral("Nenhuma empresa cadastrada.\nDeseja cadastrar agora?\n\nSe a empresa já usa o "
                                         "sistema em outro computador, restaure um backup dela em vez de cadastrá-la de "
                                         "novo.")});

    // config.ini with its defaults, and the database where it names it.
    const app::TInfFile ini(app::TInfFile::CaminhoConfigIni());
    // Read back through a new TInfFile, so the values come from what was written. The database is
    // recorded with its full path, which is why a base folder that moves later needs the handling
    // tested in BancoDaPastaBaseTest.
    const app::TDadosBancoDados dados = ini.CarregarConfigBancoDados();
    EXPECT_EQ(dados.Endereco, QStringLiteral("localhost"));
    EXPECT_EQ(dados.Porta, 3050);
    EXPECT_EQ(dados.TipoConexao, QStringLiteral("LOCAL"));
    EXPECT_EQ(dados.BancoDados, caminhoBanco());
    EXPECT_EQ(ini.CarregarUltimaEmpresa().CodigoEmpresa, 1);
    EXPECT_EQ(ini.LerItemINI(QStringLiteral("ATUALIZACAO"), QStringLiteral("URLVersao"), QString()).toString(),
              app::UrlVersaoPadrao());
    EXPECT_TRUE(QFile::exists(caminhoBanco()));
    // The connection object outlives the refused start, only disconnected; the pointer is asserted
    // first because the next line dereferences it.
    ASSERT_NE(app::TdmConexao::Atual(), nullptr);
    EXPECT_FALSE(app::TdmConexao::Atual()->EstaConectado()) << "the forced end disconnects";
    // What holds the books and the secrets is the user's alone.
    EXPECT_EQ(modo(caminhoBanco()), 0600);
    // The folder has 0700 where the file has 0600, since its owner needs the execute bit to enter
    // it.
    EXPECT_EQ(modo(QFileInfo(caminhoBanco()).path()), 0700);
    EXPECT_EQ(modo(app::TInfFile::CaminhoConfigIni()), 0600);
    EXPECT_EQ(modo(home.path()), 0700) << "the base folder, where the documents go, is the user's alone";
}

// A config.ini written by hand before the first start (to point at the internet check, say),
// without a key and readable by everyone: the start writes a random key of its own before any
// secret is sealed (never the program's built-in key), the file becomes the user's alone, and the
// secrets sealed then open with that key.
TEST_F(InicializacaoTest, ConfigSemChaveGanhaUmaChaveAleatoriaAntesDoPrimeiroSegredo)
{
    {
        // The file starts as 0644 and with no SEGURANCA section, so both the key and the 0600 mode
        // found later must come from the start.
        QFile config(app::TInfFile::CaminhoConfigIni());
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write("[INTERNET]\r\nHost=127.0.0.1\r\nPorta=1\r\n");
        config.close();
        config.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                              | QFileDevice::ReadOther);
    }
    new app::TFrmSplash();
    presenter.answer(false); // "Nenhuma empresa cadastrada..." - "Sair"
    EXPECT_FALSE(app::TInicioSistema(*janela).Executar());
    EXPECT_TRUE(QFile::exists(caminhoBanco())) << textosMostrados().join(QLatin1Char('\n')).toStdString();

    const app::TInfFile ini(app::TInfFile::CaminhoConfigIni());
    // The default passed is an empty string, which is what a missing key would give back. The
    // assert below therefore proves that a key was written, and the comparison after it that it is
    // not the built-in one.
    const QString chave =
        ini.LerItemINI(QStringLiteral("SEGURANCA"), QStringLiteral("ChaveCriptografia"), QString()).toString();
    ASSERT_FALSE(chave.isEmpty());
    EXPECT_NE(chave, app::TCriptografia::ChaveInterna());
    EXPECT_EQ(app::TCriptografia::ChavePadrao(), chave) << "the key in use is the one written";
    EXPECT_EQ(modo(app::TInfFile::CaminhoConfigIni()), 0600);
    EXPECT_EQ(ini.LerItemINI(QStringLiteral("INTERNET"), QStringLiteral("Host"), QString()).toString(),
              QStringLiteral("127.0.0.1"))
        << "what the file held is kept";

    // A secret sealed now is sealed with that key: the database records it as its own.
    auto banco = test::openAppDatabaseCopy(home.file(QStringLiteral("DB/SEGREDOS.FDB")));
    // The key in use belongs to the whole process, so sealing in this separate database copy uses
    // the key that the start has just put in place. Guardar also leaves in the database the record
    // that Situacao compares below.
    const QString selado = app::TChaveSegredos::Guardar(*banco, QStringLiteral("CSC-DA-LOJA"));
    EXPECT_EQ(app::TChaveSegredos::Abrir(selado, QStringLiteral("O Token CSC da NFC-e")), QStringLiteral("CSC-DA-LOJA"));
    {
        db::Transaction t(*banco);
        t.start();
        EXPECT_EQ(app::TChaveSegredos::Situacao(t), app::TSituacaoChaveSegredos::Confere);
        t.commit();
    }
    // Only the key in use changes here; the database stays as it was. The same question then goes
    // from Confere to Diverge, which shows that Situacao compares the database's record with the
    // current key.
    app::TCriptografia::DefinirChavePadrao(app::TCriptografia::ChaveInterna());
    {
        db::Transaction t(*banco);
        t.start();
        EXPECT_EQ(app::TChaveSegredos::Situacao(t), app::TSituacaoChaveSegredos::Diverge)
            << "the built-in key is not the one the secrets were sealed with";
        t.commit();
    }
}

// A first start on an empty base folder restores the shop's backup instead of registering a
// company and inventing an administrator: the question offers it, the backup screen opens on its
// restore alone (no user to ask rights of, the empty books replaced), the restore names the
// backup's company before it replaces them, and the start goes on with the restored books: the
// shop's own administrator logs in and the window names the company.
TEST_F(InicializacaoTest, PrimeiroInicioRestauraUmBackupESegueComOsLivrosRestaurados)
{
    // The shop's backup, made by the program from its books on another computer.
    const QString livrosDaLoja = home.file(QStringLiteral("outro-computador/LOJA.FDB"));
    QDir().mkpath(QFileInfo(livrosDaLoja).path());
    {
        auto banco = test::openAppDatabaseCopy(livrosDaLoja);
        executar(*banco, QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL, END_CIDADE, CNPJ) "
                                        "VALUES (1, 'Loja Um', 'Curitiba', '11.222.333/0001-81')"));
        executar(*banco,
                 QStringLiteral("INSERT INTO CAD_USUARIO (CODIGO, NOME, USERNAME, SENHA, NIVEL, FK_EMPRESA) "
                                "VALUES (1, 'Ana Souza', 'ana', :P0, 'ADMIN', 1)"),
                 {app::TSenhaUsuario::Resumo(QStringLiteral("segredo"), 1000)});
        // The test's own connection is closed before the backup service opens the same file
        // through its own parameters.
        banco->disconnect();
    }
    const QString backup = home.file(QStringLiteral("pendrive/Backup_loja.fbk"));
    QDir().mkpath(QFileInfo(backup).path());
    app::TServicoBackup servico;
    servico.Parametros.database = livrosDaLoja;
    servico.Parametros.password = QStringLiteral("masterkey");
    servico.ArquivoBackup = backup;
    servico.Executar();
    // Making the backup must not have written config.ini in the base folder, or the start below
    // would no longer count as a first start.
    ASSERT_FALSE(QFile::exists(app::TInfFile::CaminhoConfigIni()));

    // Every dialog answered by its class, as the new owner answers them.
    QStringList perguntasDoRestore;
    int perguntas = 0;
    // Each queued answer serves one dialog, so the handler queues itself again before doing
    // anything else. That must come first: the click on the restore button opens notices while
    // this handler is still running, and they need an answer already waiting. It is a
    // std::function because a lambda held in an auto variable cannot name itself. It captures by
    // reference, which holds because Executar returns before these locals go away.
    std::function<void()> atender = [&] {
        presenter.answerDialog([&](QDialog& dialogo) {
            atender();
            if (auto* pergunta = dynamic_cast<app::TFrmPrimeiroInicio*>(&dialogo)) {
                // Asked again only when the restore did not take: then the program is left.
                (++perguntas == 1 ? pergunta->btnRestaurar : pergunta->btnSair)->click();
                return pergunta->result();
            }
            if (auto* restore = dynamic_cast<app::TfrmBackup*>(&dialogo)) {
                restore->show();
                EXPECT_FALSE(restore->pgcPrincipal->isTabEnabled(0)) << "nothing to back up";
                EXPECT_EQ(restore->pgcPrincipal->currentIndex(), 1);
                EXPECT_TRUE(restore->chkSubstituir->isChecked());
                EXPECT_FALSE(restore->chkSubstituir->isEnabled());
                EXPECT_FALSE(restore->btnExecutarRestore->isHidden()) << "no user, and no right asked";
                restore->edtArquivoBackup->setText(backup);
                restore->btnExecutarRestore->click();
                // The restore goes on after the click returns, so events are processed until it
                // ends, for at most 120000 ms. Without the wait, the result would be read before
                // the books were replaced and before the success notice was shown.
                EXPECT_TRUE(QTest::qWaitFor([&] { return !restore->RestoreEmAndamento(); }, 120000));
                return restore->result();
            }
            // Accepting stands for yes to the replacement and for closing the success notice. The
            // texts are kept in the order shown, so index 0 is the confirmation and index 1 the
            // outcome.
            if (auto* aviso = dynamic_cast<app::TFrmAvisoSistema*>(&dialogo)) {
                perguntasDoRestore << aviso->sMSG;
                return int(QDialog::Accepted);
            }
            if (auto* login = dynamic_cast<app::TfrmLogin*>(&dialogo)) {
                login->edtUsuario->setText(QStringLiteral("ana"));
                login->edtSenha->setText(QStringLiteral("segredo"));
                login->btnEntrar->click();
                return login->result();
            }
            // A company register or an administrator form would end up here: rejected, and still
            // visible in the list of classes checked below.
            return int(QDialog::Rejected);
        });
    };
    atender();

    ASSERT_TRUE(app::TInicioSistema(*janela).Executar()) << textosMostrados().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(classesMostradas(),
              (QStringList{"tolv::app::TFrmPrimeiroInicio", "tolv::app::TfrmBackup", "tolv::app::TFrmAvisoSistema",
                           "tolv::app::TFrmAvisoSistema", "tolv::app::TfrmLogin"}))
        << "no company register, no administrator invented";
    // Asserted because both entries are indexed right after; with fewer than two the test stops
    // here and does not read past the end.
    ASSERT_EQ(perguntasDoRestore.size(), 2);
    EXPECT_TRUE(perguntasDoRestore[0].contains(QStringLiteral("SUBSTITUÍDO pelo backup da empresa Loja Um "
                                                              "(CNPJ 11.222.333/0001-81)")))
        << perguntasDoRestore[0].toStdString();
    EXPECT_TRUE(perguntasDoRestore[1].startsWith(QStringLiteral("Restore realizado com sucesso!")))
        << perguntasDoRestore[1].toStdString();
    EXPECT_TRUE(janela->isVisible());
    EXPECT_EQ(janela->LblEmpresa->text(), QStringLiteral("Empresa: Loja Um"));
    EXPECT_EQ(janela->LblUsuario->text(), QStringLiteral("Usuário: Ana Souza"));
    // The one user is the one from the backup, so the login above was checked against the restored
    // books.
    EXPECT_EQ(test::LinhasDoBanco(app::dmConexao().DBConexao(), QStringLiteral("SELECT USERNAME FROM CAD_USUARIO")),
              QStringList{QStringLiteral("ana")});
    EXPECT_EQ(app::dmConexao().DBConexao().params().database, caminhoBanco()) << "the base folder's own books";
    EXPECT_EQ(modo(caminhoBanco()), 0600) << "the restored books are the user's alone";
    EXPECT_EQ(modo(QFileInfo(caminhoBanco()).path()), 0700);
}

// A config.ini is present, so this is not a first start. REDE takes the place of the default
// LOCAL, and port 1 of this same machine stands for a server that does not answer.
TEST_F(InicializacaoTest, ServidorInalcancavelAvisaUmaVezEEncerra)
{
    escreverConfig();
    app::TInfFile ini(app::TInfFile::CaminhoConfigIni());
    ini.GravarItemINI(QStringLiteral("PARAMETROS"), QStringLiteral("Server"), QStringLiteral("127.0.0.1"));
    ini.GravarItemINI(QStringLiteral("PARAMETROS"), QStringLiteral("Porta"), 1);
    ini.GravarItemINI(QStringLiteral("PARAMETROS"), QStringLiteral("TipoConexao"), QStringLiteral("REDE"));

    EXPECT_FALSE(app::TInicioSistema(*janela).Executar());
    EXPECT_FALSE(janela->isVisible());
    EXPECT_EQ(janela->CodigoSaida(), 1);
    const QStringList textos = textosMostrados();
    ASSERT_EQ(textos.size(), 1) << "no message follows the one that reports the cause";
    // Only the beginning and the end of the message are fixed here. The details in between come
    // from the failed connection and may differ from one machine to another.
    EXPECT_TRUE(textos.first().startsWith(QStringLiteral("[Fechando sistema]\nErro ao conectar ao Firebird.\nDetalhes: ")));
    EXPECT_TRUE(textos.first().endsWith(QStringLiteral("\nSugestão: Verifique a instalação do Firebird")));
    // Log entries may still be waiting in memory; they are flushed before the day's file is read.
    app::TGerenciadorLog::FlushLogs();
    const QStringList log = test::linhasDoArquivo(app::TGerenciadorLog::ArquivoSistema(*agora));
    EXPECT_TRUE(log.join(QLatin1Char('\n')).contains(QStringLiteral("Acao:ERRO_CONEXAO - Erro ao conectar: ")));
}

// The company and the user are both there, so nothing needs to be asked before the login, and the
// login is the one dialog expected. Giving up there is a normal end, with code 0 and nobody logged
// in.
TEST_F(InicializacaoTest, LoginCanceladoEncerraSemMensagem)
{
    escreverConfig();
    criarBanco(true, true);
    // The login dialog gets no answer: it ends rejected.
    EXPECT_FALSE(app::TInicioSistema(*janela).Executar());
    EXPECT_FALSE(janela->isVisible());
    EXPECT_EQ(janela->CodigoSaida(), 0);
    EXPECT_EQ(classesMostradas(), QStringList{QStringLiteral("tolv::app::TfrmLogin")});
    EXPECT_FALSE(app::SessaoUsuario().EstaLogado());
}

// The books open where they are: config.ini records the database where it was when the file was
// written. Moved with its base folder (another user's home), brought from a Windows computer, or
// written relative to the base folder, the base folder's own database opens (the login follows)
// and nothing is created where the record points.
class BancoDaPastaBaseTest : public InicializacaoTest, public ::testing::WithParamInterface<const char*>
{
};

// The database lies in the base folder while config.ini points elsewhere. Reaching the login
// proves that the right file was opened, since a database not found would end with code 1 and no
// login. For the first record, "{antiga}" becomes the folder outro-usuario inside the test's home,
// which does not exist.
TEST_P(BancoDaPastaBaseTest, AbreOsLivrosDaPropriaPastaBase)
{
    // "{antiga}" stands for a base folder that is gone; it lies in this test's own folder, so a
    // database wrongly created there stays in it.
    const QString registrado =
        QString::fromUtf8(GetParam()).replace(QStringLiteral("{antiga}"), home.file(QStringLiteral("outro-usuario")));
    escreverConfig();
    app::TInfFile(app::TInfFile::CaminhoConfigIni())
        .GravarItemINI(QStringLiteral("PARAMETROS"), QStringLiteral("Database"), registrado);
    criarBanco(true, true);
    EXPECT_FALSE(app::TInicioSistema(*janela).Executar()); // the login gets no answer
    EXPECT_EQ(janela->CodigoSaida(), 0) << textosMostrados().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(classesMostradas(), QStringList{QStringLiteral("tolv::app::TfrmLogin")});
    // Outside Windows, Qt takes a path such as C:\Tolv as relative because it does not begin with
    // a slash. The check thus applies to the "{antiga}" record; a relative one would be looked up
    // from the current directory, which says nothing about the base folder.
    if (!QDir::isRelativePath(registrado))
        EXPECT_FALSE(QFile::exists(registrado));
    // config.ini is left as it was.
    EXPECT_EQ(app::TInfFile(app::TInfFile::CaminhoConfigIni()).CarregarConfigBancoDados().BancoDados, registrado);
}

// The four records are a home that has moved, two Windows drives and a relative path. Each one
// ends in the DB folder and the file name TOLV.FDB, the same as the base folder's own database.
INSTANTIATE_TEST_SUITE_P(Registros, BancoDaPastaBaseTest,
                         ::testing::Values("{antiga}/.local/share/Tolv/DB/TOLV.FDB", "C:\\Tolv\\DB\\TOLV.FDB",
                                           "D:\\Sistemas\\Tolv\\DB\\TOLV.FDB", "DB/TOLV.FDB"));

// A configured database that is not there is an error naming it, and no database is created: not
// where it points, not in the base folder. Only a first start (no config.ini) creates one.
TEST_F(InicializacaoTest, BancoConfiguradoAusenteEErroSemBancoNovo)
{
    escreverConfig();
    // The first round points at the default place, the second at another folder and file name. In
    // the second, the check on caminhoBanco() also shows that no database was created in the base
    // folder as a substitute.
    for (const QString& registrado : {caminhoBanco(), home.file(QStringLiteral("Dados/LOJA.FDB"))}) {
        SCOPED_TRACE(registrado.toStdString());
        QDir().mkpath(QFileInfo(registrado).path()); // its folder is there, the file is not
        app::TInfFile(app::TInfFile::CaminhoConfigIni())
            .GravarItemINI(QStringLiteral("PARAMETROS"), QStringLiteral("Database"), registrado);
        // The messages of the round before are dropped, so that the count of one below refers to
        // this start alone.
        presenter.clear();
        // A window that was ended keeps its exit code, so each round gets a fresh one and the code
        // read below belongs to it.
        janela = std::make_unique<app::TfrmPrincipal>();
        EXPECT_FALSE(app::TInicioSistema(*janela).Executar());
        EXPECT_EQ(janela->CodigoSaida(), 1);
        const QStringList textos = textosMostrados();
        ASSERT_EQ(textos.size(), 1) << textos.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(textos.first().contains(QStringLiteral("O banco de dados configurado não foi encontrado:\n") + registrado))
            << textos.first().toStdString();
        EXPECT_TRUE(textos.first().contains(QStringLiteral("Nenhum banco de dados novo foi criado."))) << textos.first().toStdString();
        EXPECT_FALSE(QFile::exists(registrado));
        EXPECT_FALSE(QFile::exists(caminhoBanco()));
        EXPECT_FALSE(classesMostradas().contains(QStringLiteral("tolv::app::TfrmLogin")));
    }
}

// FormCreate and FormShow are called one by one, where other tests use Executar, so that the
// splash can be looked at between them. The first prepares everything up to step 8; the second
// closes the splash, asks for the login and fills the main window.
TEST_F(InicializacaoTest, LoginChegaAJanelaPrincipalComODashboard)
{
    escreverConfig();
    criarBanco(true, true);
    new app::TFrmSplash();
    responderLogin(QStringLiteral("ana"), QStringLiteral("segredo"));

    app::TInicioSistema inicio(*janela);
    ASSERT_TRUE(inicio.FormCreate());
    ASSERT_NE(app::TFrmSplash::Instancia(), nullptr);
    // Eight steps out of nine give 800 / 9 = 88 once the fraction is dropped. The ninth step is
    // left for FormShow.
    EXPECT_EQ(app::TFrmSplash::Instancia()->EtapaAtual(), 8);
    EXPECT_EQ(app::TFrmSplash::Instancia()->ProgressoAtual(), 88);
    ASSERT_TRUE(inicio.FormShow());
    EXPECT_EQ(app::TFrmSplash::Instancia(), nullptr) << "the splash closes before the login";

    EXPECT_EQ(classesMostradas(), QStringList{QStringLiteral("tolv::app::TfrmLogin")});
    EXPECT_EQ(janela->PageControl->count(), 1);
    EXPECT_EQ(janela->PageControl->tabText(0), QStringLiteral("Dashboard"));
    EXPECT_EQ(janela->LblUsuario->text(), QStringLiteral("Usuário: Ana Souza"));
    EXPECT_EQ(janela->LblEmpresa->text(), QStringLiteral("Empresa: Loja Um"));
    EXPECT_EQ(janela->lblStatus->text(), QStringLiteral("Status: CONECTADO"));
    EXPECT_TRUE(janela->Timer2->isActive()) << "the update check, one second later";
    EXPECT_EQ(janela->Timer2->interval(), 1000);
    EXPECT_TRUE(janela->Timer3->isActive());
    // criarBanco adds no terminal. After the login the table holds exactly one, and the current
    // terminal carries this computer's name.
    EXPECT_EQ(app::SessaoEmpresa().TerminalAtual().NOME, app::TdmConexao::Getcomputer());
    EXPECT_EQ(test::LinhasDoBanco(app::dmConexao().DBConexao(), QStringLiteral("SELECT COUNT(*) FROM CONFIG_TERMINAIS")),
              QStringList{QStringLiteral("1")});
}

// The same window is closed twice, first with the answer no and then with yes. The refusal must
// leave the window, the login and the connection as they were; the acceptance must undo all three
// and stop Timer3.
TEST_F(InicializacaoTest, PerguntaDeSaidaRespondidaNaoMantemOSistema)
{
    escreverConfig();
    criarBanco(true, true);
    responderLogin(QStringLiteral("ana"), QStringLiteral("segredo"));
    ASSERT_TRUE(app::TInicioSistema(*janela).Executar());
    ASSERT_TRUE(janela->isVisible());
    // Forgets the login dialog, so that the list compared below holds the exit question and
    // nothing else.
    presenter.clear();

    // close() asks its question before it returns, so the answer has to be queued first.
    presenter.answer(false);
    janela->close();
    EXPECT_TRUE(janela->isVisible());
    EXPECT_TRUE(app::SessaoUsuario().EstaLogado());
    EXPECT_TRUE(app::dmConexao().EstaConectado());
    EXPECT_EQ(textosMostrados(), QStringList{QStringLiteral("Deseja sair do sistema?\nO sistema será fechado, "
                                                            "certifique-se de salvar suas alterações.")});

    presenter.answer(true);
    janela->close();
    EXPECT_FALSE(janela->isVisible());
    EXPECT_FALSE(app::SessaoUsuario().EstaLogado());
    EXPECT_FALSE(app::SessaoEmpresa().EmpresaSelecionada());
    EXPECT_FALSE(app::dmConexao().EstaConectado());
    EXPECT_FALSE(janela->Timer3->isActive());
    // Closed outside an event loop, the window leaves no mark that would end a later loop at once.
    EXPECT_EQ(test::CodigoDeUmLacoNovo(), 7);
}

// Two answers are queued in the order in which the dialogs must come: the administrator form, then
// the login with the user just created. In the opposite order each handler would find the wrong
// class and reject it, and the start would fail.
TEST_F(InicializacaoTest, BancoSemUsuarioCriaOAdministradorAntesDoLogin)
{
    escreverConfig();
    criarBanco(true, false);
    presenter.answerDialog([](QDialog& dialogo) {
        auto* admin = dynamic_cast<app::TfrmCriarAdministrador*>(&dialogo);
        if (!admin)
            return int(QDialog::Rejected);
        admin->edtUsuario->setText(QStringLiteral("gerente"));
        admin->edtSenha->setText(QStringLiteral("minhasenha"));
        admin->edtConfirmacao->setText(QStringLiteral("minhasenha"));
        admin->btnGravar->click();
        return admin->result();
    });
    responderLogin(QStringLiteral("gerente"), QStringLiteral("minhasenha"));

    ASSERT_TRUE(app::TInicioSistema(*janela).Executar());
    EXPECT_EQ(classesMostradas(),
              (QStringList{QStringLiteral("tolv::app::TfrmCriarAdministrador"), QStringLiteral("tolv::app::TfrmLogin")}));
    const QStringList usuarios = test::LinhasDoBanco(app::dmConexao().DBConexao(),
                                          QStringLiteral("SELECT CODIGO, USERNAME, NIVEL, FK_EMPRESA, ATIVO, SENHA "
                                                         "FROM CAD_USUARIO"));
    ASSERT_EQ(usuarios.size(), 1);
    // The columns of a row come joined by a bar, so index 5 is SENHA, the last one selected. The
    // first five are compared by value, and the hash by its prefix and by verifying it.
    const QStringList colunas = usuarios.first().split(QLatin1Char('|'));
    EXPECT_EQ(colunas.mid(0, 5), (QStringList{"1", "gerente", "ADMIN", "1", "SIM"}));
    EXPECT_TRUE(colunas[5].startsWith(QStringLiteral("pbkdf2-sha256$")));
    // The password was typed as minhasenha, yet the stored hash matches its upper-case form. A
    // change in how letter case is treated on saving or on checking would show here.
    EXPECT_TRUE(crypto::verifyPassword(QStringLiteral("MINHASENHA"), colunas[5]));
    EXPECT_EQ(app::SessaoUsuario().UsuarioID(), 1);
    EXPECT_TRUE(app::SessaoUsuario().EhAdministrador());
}

// Without an administrator there is nobody to log in, so the login must not appear after the
// cancelled form. It counts as leaving by choice, with code 0.
TEST_F(InicializacaoTest, AdministradorCanceladoEncerraSemMensagem)
{
    escreverConfig();
    criarBanco(true, false);
    EXPECT_FALSE(app::TInicioSistema(*janela).Executar()); // the administrator dialog gets no answer
    EXPECT_EQ(classesMostradas(), QStringList{QStringLiteral("tolv::app::TfrmCriarAdministrador")});
    EXPECT_EQ(janela->CodigoSaida(), 0);
}

// ---- the administrator's checks ----

class AdministradorTest : public InicializacaoTest
{
};

TEST_F(AdministradorTest, ConfereNomeSenhaEConfirmacao)
{
    auto banco = test::openAppDatabaseCopy(caminhoBanco());
    executar(*banco, QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Loja Um')"));
    using C = app::TServicoAdministrador::TCampo;
    // One attempt with the field that Validar must point at and the message it must show. A null
    // message means that nothing may be shown.
    struct Caso
    {
        const char* usuario;
        const char* senha;
        const char* confirmacao;
        C campo;
        const char* mensagem;
    };
    // Each row breaks one rule and keeps the others. Blanks count as empty and are caught before
    // the length: three spaces as a password get the request to inform it, not the one about six
    // characters. The limits are tried just below: "ab" has 2 characters where 3 are needed,
    // "12345" has 5 where 6 are needed.
    const Caso casos[] = {
        {"  ", "segredo1", "segredo1", C::Usuario, "Informe o nome de usuário do administrador."},
        {"ab", "segredo1", "segredo1", C::Usuario, "O usuário deve ter pelo menos 3 caracteres"},
        {"admin", "   ", "   ", C::Senha, "Informe a senha do administrador."},
        {"admin", "12345", "12345", C::Senha, "A senha deve ter pelo menos 6 caracteres."},
        {"admin", "segredo1", "segredo2", C::Confirmacao, "As senhas digitadas não conferem."},
        {"admin", "segredo1", "segredo1", C::Nenhum, nullptr},
    };
    app::TServicoAdministrador servico(*banco);
    for (const Caso& c : casos) {
        presenter.clear();
        EXPECT_EQ(servico.Validar(QString::fromUtf8(c.usuario), QString::fromUtf8(c.senha),
                                  QString::fromUtf8(c.confirmacao)),
                  c.campo)
            << c.usuario << "/" << c.senha;
        EXPECT_EQ(textosMostrados(), c.mensagem ? QStringList{QString::fromUtf8(c.mensagem)} : QStringList())
            << c.usuario << "/" << c.senha;
    }
    EXPECT_FALSE(servico.ExisteUsuario());
    // The spaces around the name are there on purpose: the query below finds "admin" without them,
    // in USERNAME and in NOME alike. It finds a single row, so the refused second creation left
    // nothing behind.
    servico.CriarAdministrador(QStringLiteral(" admin "), QStringLiteral("segredo1"));
    EXPECT_TRUE(servico.ExisteUsuario());
    EXPECT_THROW(servico.CriarAdministrador(QStringLiteral("outro"), QStringLiteral("segredo1")), core::Error)
        << "only the first user is made here";
    EXPECT_EQ(test::LinhasDoBanco(*banco, QStringLiteral("SELECT USERNAME, NOME FROM CAD_USUARIO")),
              QStringList{QStringLiteral("admin|admin")});
}

// ---- shutdown ----

TEST_F(InicializacaoTest, CadaPassoDoFechamentoRodaMesmoQuandoOAnteriorFalha)
{
    QStringList executados;
    // Each step pairs the name used when it fails with the work itself. The first two throw
    // different types, an Error of the program and a plain standard exception, because both must
    // be caught for the later steps to run.
    const QList<app::TPassoFinalizacao> passos = {
        {QStringLiteral("ERRO_ENCERRAR_SESSAO"),
         [&] {
             executados << QStringLiteral("sessão");
             throw core::Error(QStringLiteral("sessão quebrada"));
         }},
        {QStringLiteral("ERRO_LIMPAR_EMPRESA"),
         [&] {
             executados << QStringLiteral("empresa");
             throw std::runtime_error("falha qualquer");
         }},
        {QStringLiteral("ERRO_DESCONECTAR"), [&] { executados << QStringLiteral("conexão"); }},
        {QStringLiteral("ERRO_FLUSH_LOG"), [&] { executados << QStringLiteral("log"); }},
    };
    // The names of the steps that failed come back in order, 2 out of 4 here, while executados
    // shows that all four ran.
    EXPECT_EQ(app::ExecutarPassosFinalizacao(passos),
              (QStringList{QStringLiteral("ERRO_ENCERRAR_SESSAO"), QStringLiteral("ERRO_LIMPAR_EMPRESA")}));
    EXPECT_EQ(executados, (QStringList{"sessão", "empresa", "conexão", "log"}));
    app::TGerenciadorLog::FlushLogs();
    const QString log = test::linhasDoArquivo(app::TGerenciadorLog::ArquivoSistema(*agora)).join(QLatin1Char('\n'));
    EXPECT_TRUE(log.contains(QStringLiteral("Form:FECHAMENTO Acao:ERRO_ENCERRAR_SESSAO - sessão quebrada")));
    EXPECT_TRUE(log.contains(QStringLiteral("Form:FECHAMENTO Acao:ERRO_LIMPAR_EMPRESA - falha qualquer")));
}

// FinalizarSistema is called directly, with the window still open and a user logged in. The first
// call ends the session, clears the company and disconnects; the second finds nothing left to undo
// and must not throw.
TEST_F(InicializacaoTest, FinalizarSistemaDuasVezesEhInofensivo)
{
    escreverConfig();
    criarBanco(true, true);
    responderLogin(QStringLiteral("ana"), QStringLiteral("segredo"));
    ASSERT_TRUE(app::TInicioSistema(*janela).Executar());
    ASSERT_TRUE(app::SessaoUsuario().EstaLogado());

    app::FinalizarSistema();
    EXPECT_FALSE(app::SessaoUsuario().EstaLogado());
    EXPECT_FALSE(app::SessaoEmpresa().EmpresaSelecionada());
    EXPECT_FALSE(app::dmConexao().EstaConectado());
    EXPECT_NO_THROW(app::FinalizarSistema());
    EXPECT_FALSE(app::dmConexao().EstaConectado());
    app::TGerenciadorLog::FlushLogs();
    const QString log = test::linhasDoArquivo(app::TGerenciadorLog::ArquivoSistema(*agora)).join(QLatin1Char('\n'));
    // A step that fails is logged under the form FECHAMENTO, as the test above shows. Its absence
    // means that no step failed in either call, which the lack of an exception alone would not
    // prove.
    EXPECT_FALSE(log.contains(QStringLiteral("Form:FECHAMENTO"))) << log.toStdString();
}

// ---- the splash and the maintenance schedule ----

TEST(FrmSplashTest, ProgressoChegaA100NaNonaEtapa)
{
    // Lives on the stack, so it must not be deleted through Instancia() as the fixture does with
    // its own.
    app::TFrmSplash splash;
    splash.ProximaEtapa(QStringLiteral("antes de iniciar"));
    EXPECT_EQ(splash.EtapaAtual(), 0) << "nothing before IniciarCarregamento";
    splash.IniciarCarregamento(9);
    EXPECT_EQ(splash.LblBarraTitulo->text(), QStringLiteral("[Iniciando sistema...]"));
    EXPECT_EQ(splash.lblCarregando->text(), QStringLiteral("Preparando..."));
    QList<int> progresso;
    for (int i = 1; i <= 9; ++i) {
        splash.ProximaEtapa(QStringLiteral("Etapa %1").arg(i));
        progresso << splash.ProgressoAtual();
    }
    // Each value is step * 100 / 9 with the fraction dropped: step 1 gives 11, step 8 gives 88,
    // and step 9 gives exactly 100.
    EXPECT_EQ(progresso, (QList<int>{11, 22, 33, 44, 55, 66, 77, 88, 100}));
    EXPECT_EQ(splash.LblBarraTitulo->text(), QStringLiteral("[Etapa 9]"));
    // One call more than the announced total changes nothing: the step stays at 9 and the bar no
    // wider than its panel.
    splash.ProximaEtapa(QStringLiteral("além do total"));
    EXPECT_EQ(splash.EtapaAtual(), 9);
    EXPECT_EQ(splash.ProgressoAtual(), 100);
    EXPECT_EQ(splash.pnlProgresso->width(), splash.pnlBarraProgresso->width());
    splash.FinalizarCarregamento(QStringLiteral("Sistema pronto!"));
    EXPECT_EQ(splash.LblBarraTitulo->text(), QStringLiteral("[Sistema pronto!]"));
    EXPECT_EQ(splash.lblCarregando->text(), QStringLiteral("Sistema pronto!"));

    // A total of zero is raised to one, which keeps the percentage defined: a single step then
    // goes straight to 100.
    splash.IniciarCarregamento(0);
    EXPECT_EQ(splash.TotalEtapas(), 1);
    splash.ProximaEtapa(QStringLiteral("única"));
    EXPECT_EQ(splash.ProgressoAtual(), 100);
}

TEST(AgendaManutencaoLogTest, UmaVezPorDiaAPartirDasDuas)
{
    // One schedule serves all the rows, so their order is part of the test: each expected value
    // depends on what the rows before it reported as run.
    app::TAgendaManutencaoLog agenda;
    const QDate hoje(2026, 3, 10);
    // devida is what the schedule must answer at that moment; executar tells whether the test then
    // reports the maintenance as done.
    struct Caso
    {
        QDateTime momento;
        bool devida;
        bool executar;
    };
    // On the first day the work is due from 2:00:00 and stays due, because nobody reports it as
    // run until 14:30. From then on that day is settled, so 15:30 is not due. The next day 1:00 is
    // still too early, 2:00 is due again, and once reported, 3:00 is not.
    const Caso casos[] = {
        {QDateTime(hoje, QTime(1, 59, 59)), false, false},
        {QDateTime(hoje, QTime(2, 0, 0)), true, false},
        {QDateTime(hoje, QTime(2, 5, 0)), true, false},
        {QDateTime(hoje, QTime(2, 5, 1)), true, false},   // a tick past the window still runs it
        {QDateTime(hoje, QTime(14, 30, 0)), true, true},  // the first tick of a program started later
        {QDateTime(hoje, QTime(15, 30, 0)), false, false}, // once that day
        {QDateTime(hoje, QTime(23, 59, 59)), false, false},
        {QDateTime(hoje.addDays(1), QTime(1, 0, 0)), false, false},
        {QDateTime(hoje.addDays(1), QTime(2, 0, 0)), true, true}, // and again the next day
        {QDateTime(hoje.addDays(1), QTime(3, 0, 0)), false, false},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(agenda.Devida(c.momento), c.devida) << c.momento.toString(Qt::ISODate).toStdString();
        // Asking does not mark the day: the rows from 2:00:00 to 2:05:01 all get yes. Only
        // Executada closes the day, and it takes the date without the time.
        if (c.executar)
            agenda.Executada(c.momento.date());
    }
}

} // namespace
