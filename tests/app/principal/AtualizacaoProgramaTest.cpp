// The program-update check: version comparison, the download over a loopback HTTP server, the
// automatic check with a stand-in updater that records its arguments, and the update screen; the
// package's location and digest checked before anything runs, and the right to install.
#include "app/LogTestSupport.h"
#include "app/QtTextoTeste.h"
#include "app/SessaoTestSupport.h"
#include "app/ServidorHttpTeste.h"

#include "app/principal/AtualizacaoPrograma.h"
#include "app/principal/FrmAtualiza.h"
#include "app/log/SistemaMensagens.h"
#include "platform/ui/AutoPresenter.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QThread>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tolv;
using tolv::test::RespostaHttp;
using tolv::test::ServidorHttpTeste;

namespace {

// Parts are compared from the left and the first difference decides, so "7" beats "6.9.9" at once
// and "5.9.9" loses to "6" although it has more parts. The count of parts matters only when the
// shared ones are equal. Spaces around the text are ignored.
TEST(VersaoMaisNovaTest, ComparaPartesComoNumeros)
{
    struct Caso
    {
        const char* candidata;
        const char* atual;
        bool maisNova;
    };
    const Caso casos[] = {
        {"6.0.10", "6.0.9", true},   // numbers, not text
        {"6.0.9", "6.0.10", false},
        {"6.1", "6.1.0", false},     // fewer parts, all equal
        {"6.0.2.0", "6.0.2", true},  // more parts
        {"6.x.5", "6.0.4", true},    // not a number counts as 0
        {"6.0.3", "6.0.3", false},
        {"7", "6.9.9", true},
        {"5.9.9", "6", false},
        {" 6.0.4 ", "6.0.3", true},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(app::VersaoMaisNova(QString::fromLatin1(c.candidata), QString::fromLatin1(c.atual)), c.maisNova)
            << c.candidata << " x " << c.atual;
}

TEST(VersaoMaisNovaTest, ExecutavelSemVersaoLegivel)
{
    // A file that exists but carries no readable version gets the fixed answer 5.0.0 instead of an
    // empty text.
    EXPECT_EQ(app::ObterVersaoArquivo(QStringLiteral("/bin/sh")), QStringLiteral("5.0.0"));
    const QStringList partes = app::ObterVersaoAtual().split(QLatin1Char('.'));
    EXPECT_EQ(partes.size(), 3) << "major.minor.release of the running program";
}

class AtualizacaoFixture : public tolv::test::LogFixture
{
protected:
    void SetUp() override
    {
        // Set on the class and not on an object, so each test sets it afresh instead of inheriting
        // what an earlier one left.
        app::TConfigMensagem mensagens;
        mensagens.ExibirNomeUsuario = false;
        app::TSistemaMensagens::DefinirConfig(mensagens);
        // The folder has to exist before criarUpdater() writes the script into it.
        QDir().mkpath(home.file(QStringLiteral("programa")));
        // The server is already listening when SetUp runs, so its address, port included, can be
        // asked for here.
        config.URLVersao = servidor.url(QStringLiteral("/versao.txt"));
        config.PastaApp = home.file(QStringLiteral("programa"));
        config.ArquivoVersao = home.file(QStringLiteral("config_temp.dat"));
        // Installing is the screen's change right: the administrator has it.
        administrador = std::make_unique<tolv::test::AdministradorLogado>(home.file(QStringLiteral("DB/ADMIN.FDB")));
    }

    // Destroyed while the home folder that holds its database and the presenter still exist.
    void TearDown() override { administrador.reset(); }

    // A stand-in updater: records how many arguments it got, each argument, and its working folder.
    void criarUpdater()
    {
        QFile script(config.CaminhoUpdater());
        // ASSERT_TRUE leaves just this helper when it fails; the calling test goes on, and its own
        // checks then report that no updater ran.
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Writes the argument count, one argument per line and the working folder. The quoted "$@"
        // keeps an argument with spaces whole. Output goes to a .tmp file that is renamed at the
        // end, so the waiting test cannot read a half-written record.
        script.write("#!/bin/sh\n"
                     "saida=\"$(dirname \"$0\")/argumentos\"\n"
                     "{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; pwd; } > \"$saida.tmp\"\n"
                     "mv \"$saida.tmp\" \"$saida\"\n");
        script.close();
        // Without the execute bit the system would refuse to start the script.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // What the updater recorded, once it has run (empty when it did not run within 10 s).
    QStringList argumentosDoUpdater()
    {
        const QString arquivo = config.PastaApp + QStringLiteral("/argumentos");
        // The updater is a separate process whose end the test is not told of, so it looks for the
        // file every 20 ms. Inside this function the timer hides the fixture's relogio().
        QElapsedTimer relogio;
        relogio.start();
        while (!QFile::exists(arquivo) && relogio.elapsed() < 10000)
            QThread::msleep(20);
        QFile f(arquivo);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // For one argument the list is "1", the argument, the folder. Skipping empty parts removes
        // the one after the last line break; it would drop an empty argument too, which the
        // leading count would still reveal.
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Plain message boxes, in the order shown. Questions and dialogs are recorded under other
    // kinds and do not appear here.
    QStringList mensagens() const
    {
        QStringList textos;
        for (const auto& m : presenter.shown(ui::AutoPresenter::Kind::Message))
            textos << m.text;
        return textos;
    }
    // A dialog's last label holds its text. One without labels still adds an empty entry, so the
    // size of the list remains the number of dialogs.
    QStringList avisos() const
    {
        QStringList textos;
        for (const auto& d : presenter.shown(ui::AutoPresenter::Kind::Dialog))
            textos << (d.labels.isEmpty() ? QString() : d.labels.last());
        return textos;
    }

    // The package on the version file's own host, with characters a shell would read.
    const QString pacoteHttps = QStringLiteral("https://127.0.0.1/pacotes/tolv%2099.zip?a=1;b=$(id)&c='2'");
    // The version file: the version on the first line, the package location on the second and, in
    // some tests, a digest on the third. It is built from pacoteHttps and so must be declared
    // after it. Tests serve it with either kind of line ending.
    QByteArray versaoServida = "99.0.0\r\n" + pacoteHttps.toUtf8() + "\r\n";
    QByteArray pacoteServido = "PK\x03\x04 o pacote da versao 99";
    int statusServido = 200;
    // The handler reads the members when a request arrives, so assigning versaoServida or
    // statusServido before a call changes the next answer. The two package paths have fixed
    // statuses; every other path gets the version file.
    ServidorHttpTeste servidor{[this](const QByteArray& caminho) {
        if (caminho == "/pacote.zip")
            return RespostaHttp{200, pacoteServido, "application/zip"};
        if (caminho == "/nao-existe.zip")
            return RespostaHttp{404, "não encontrado"};
        return RespostaHttp{statusServido, versaoServida};
    }};
    // The mask drops the file type and keeps the permission bits. A path that cannot be read gives
    // -1, which matches no expected mode.
    static int modo(const QString& caminho)
    {
        struct stat info{};
        return ::stat(QFile::encodeName(caminho).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
    }
    // 64 hexadecimal digits in lower case; tests change the case themselves where that matters.
    QString sha256(const QByteArray& bytes) const
    {
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    }
    app::TConfigAtualizacao config;
    // Comes before presenterAtivo, which refers to it and must be destroyed first.
    ui::AutoPresenter presenter;
    ui::ScopedPresenter presenterAtivo{presenter};
    // A pointer, because it is created in SetUp, once the path of its database is known, and
    // released in TearDown.
    std::unique_ptr<tolv::test::AdministradorLogado> administrador;
};

TEST_F(AtualizacaoFixture, BaixarArquivoGravaSoRespostasComConteudo)
{
    const QString arquivo = config.ArquivoVersao;
    {
        // Old content is put there first to prove that a good download replaces it. The inner
        // block closes the file before the download writes to the same path.
        QFile antigo(arquivo);
        ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
        antigo.write("antigo");
    }
    EXPECT_TRUE(app::BaixarArquivo(config.URLVersao, arquivo));
    QFile lido(arquivo);
    ASSERT_TRUE(lido.open(QIODevice::ReadOnly));
    // Saved byte for byte, line endings included.
    EXPECT_EQ(lido.readAll(), versaoServida);
    lido.close();

    struct Caso
    {
        const char* nome;
        int status;
        QByteArray corpo;
        QString url;
    };
    // The file of the successful download is still there for the first row, which proves that a
    // failure removes an old copy; the later rows prove that a failure creates none. An answer of
    // nothing but white space fails even with status 200. Plain http is accepted from the loopback
    // server above, but not from another machine.
    const QList<Caso> falhas = {
        {"blank answer", 200, " \r\n \t", config.URLVersao},
        {"error status", 404, "não encontrado", config.URLVersao},
        {"nobody listening", 200, "6.0.0\nx", QStringLiteral("http://127.0.0.1:%1/v").arg(ServidorHttpTeste::portaFechada())},
        {"plain http to another machine", 200, "6.0.0\nx", QStringLiteral("http://exemplo.invalid/versao.txt")},
        {"not a web address", 200, "6.0.0\nx", QStringLiteral("file:///etc/hostname")},
    };
    for (const Caso& c : falhas) {
        // Read by the fixture's server; the rows whose address points elsewhere do not reach it.
        statusServido = c.status;
        versaoServida = c.corpo;
        EXPECT_FALSE(app::BaixarArquivo(c.url, arquivo)) << c.nome;
        EXPECT_FALSE(QFile::exists(arquivo)) << c.nome << ": no file is left";
    }
}

TEST_F(AtualizacaoFixture, VerificacaoAceitaIniciaUpdaterComOPacoteComoUmArgumento)
{
    criarUpdater();
    // Queued before the check, which asks its question inside the call below.
    presenter.answer(true); // "Deseja atualizar agora?"
    int encerramentos = 0;
    // The callback stands for closing the program. Counting its calls lets the test see the
    // request without ending its own process.
    app::VerificarAtualizacao(config, [&] { ++encerramentos; });

    ASSERT_EQ(avisos().size(), 1);
    // Label 1 is the dialog's title. value(1) gives an empty text when the label is absent, where
    // an index would stop the run.
    EXPECT_EQ(presenter.shown(ui::AutoPresenter::Kind::Dialog).first().labels.value(1), QStringLiteral("Atualização do Sistema"));
    EXPECT_TRUE(avisos().first().contains(QStringLiteral("Atualização do Sistema disponível!")));
    EXPECT_TRUE(avisos().first().contains(QStringLiteral("Nova versão:  99.0.0")));
    EXPECT_EQ(encerramentos, 1);
    // The version file is a temporary copy and is removed on success as well.
    EXPECT_FALSE(QFile::exists(config.ArquivoVersao));
    const QStringList argumentos = argumentosDoUpdater();
    // Three entries mean one argument: the count, the location and the folder. The location
    // contains &, $( ), ; and quotes, which a shell would act on, so getting it back unchanged
    // shows that it was passed directly.
    ASSERT_EQ(argumentos.size(), 3) << argumentos.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(argumentos[0], QStringLiteral("1"));
    EXPECT_EQ(argumentos[1], pacoteHttps);
    // Both sides are resolved, because pwd and the configured folder may name the same place
    // through different links.
    EXPECT_EQ(QDir(argumentos[2]).canonicalPath(), QDir(config.PastaApp).canonicalPath());
    EXPECT_TRUE(mensagens().isEmpty());
}

TEST_F(AtualizacaoFixture, VerificacaoRecusadaSemUpdaterOuSemNovidade)
{
    struct Caso
    {
        const char* nome;
        QByteArray versao;
        bool updater;
        bool resposta;
        QStringList avisosEsperados; // last line of each message dialog
        QStringList mensagensEsperadas;
    };
    // Declining is silent, a missing updater is reported after the user has agreed, and an old
    // version or a file without a location brings no question at all. In each case the program
    // stays open.
    const QList<Caso> casos = {
        {"answered no", "99.0.0\nhttps://127.0.0.1/pacote.zip\n", true, false, {QStringLiteral("Deseja atualizar agora?")}, {}},
        {"no updater", "99.0.0\nhttps://127.0.0.1/pacote.zip\n", false, true,
         {QStringLiteral("Deseja atualizar agora?"), QStringLiteral("Updater.exe não encontrado!")}, {}},
        {"not newer", "0.0.1\nhttps://127.0.0.1/pacote.zip\n", true, true, {}, {}},
        {"one line only", "99.0.0\n", true, true, {}, {}},
    };
    for (const Caso& c : casos) {
        presenter.clear();
        // The script left by the previous row would hide the "no updater" case.
        QFile::remove(config.CaminhoUpdater());
        if (c.updater)
            criarUpdater();
        versaoServida = c.versao;
        // Answers are queued only for rows that expect the question. One left over would fail the
        // pendingAnswers() check, which thus also proves whether the question was asked.
        if (!c.avisosEsperados.isEmpty())
            presenter.answer(c.resposta); // the question
        int encerramentos = 0;
        app::VerificarAtualizacao(config, [&] { ++encerramentos; });
        EXPECT_EQ(presenter.pendingAnswers(), 0) << c.nome;
        EXPECT_EQ(encerramentos, 0) << c.nome;
        QStringList finais;
        // The texts have several lines, and the last one is enough to tell the question from the
        // warning.
        for (const QString& a : avisos())
            finais << a.split(QRegularExpression(QStringLiteral("[\r\n]+"))).last();
        EXPECT_EQ(finais, c.avisosEsperados) << c.nome;
        EXPECT_EQ(mensagens(), c.mensagensEsperadas) << c.nome;
        EXPECT_FALSE(QFile::exists(config.ArquivoVersao)) << c.nome << ": the local copy is deleted";
        EXPECT_FALSE(QFile::exists(config.PastaApp + QStringLiteral("/argumentos"))) << c.nome;
    }
}

// As the main window runs it at login, under its wait window: a server that cannot be reached is
// told in the log, never in a box at every start, and the wait window is gone.
TEST_F(AtualizacaoFixture, DownloadFalhoAvisaEContinua)
{
    // Nothing listens on this port, so the connection is refused and the test needs no outside
    // network.
    config.URLVersao = QStringLiteral("http://127.0.0.1:%1/versao.txt").arg(ServidorHttpTeste::portaFechada());
    int encerramentos = 0;
    // Opened here by the caller, as the main window does; closing it is left to
    // VerificarAtualizacao, and the order checked below depends on that.
    app::TSistemaMensagens::MsgEsperar(QStringLiteral("ATUALIZAÇÃO..."), QStringLiteral("Verificando se tem alguma Atualização..."),
                                       true);
    app::VerificarAtualizacao(config, [&] { ++encerramentos; });
    EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(encerramentos, 0);
    // Reduces the record to the wait window and the message boxes. A box would enter the list with
    // its title, which then shows in the failure text.
    QStringList ordem;
    for (const auto& s : presenter.shown()) {
        if (s.kind == ui::AutoPresenter::Kind::ShowWindow)
            ordem << QStringLiteral("espera");
        else if (s.kind == ui::AutoPresenter::Kind::HideWindow)
            ordem << QStringLiteral("fim da espera");
        else if (s.kind == ui::AutoPresenter::Kind::Message)
            ordem << QStringLiteral("caixa: ") + s.title;
    }
    EXPECT_EQ(ordem, (QStringList{QStringLiteral("espera"), QStringLiteral("fim da espera")}));
}

// What the version file names is checked before anything runs: a package location that is not
// https on the update server (http to another machine, a file, another host, no host at all), a
// digest that is malformed or does not match the package: refused in words, the updater never
// started, from the check after login and from the screen alike.
TEST_F(AtualizacaoFixture, PacoteForaDoServidorOuComDigestoErradoEhRecusado)
{
    criarUpdater();
    // A plain http address, accepted because it is on the loopback server that also gives the
    // version file. This lets the digest rows get past the location check.
    const QByteArray local = servidor.url(QStringLiteral("/pacote.zip")).toUtf8();
    struct Caso
    {
        const char* nome;
        QByteArray versao;
        QString recusa;  // a part of the refusal
        bool perguntado; // the location passes: "Deseja atualizar agora?" is asked before the download
    };
    // The first four rows fail on the location, before the user is asked. The other three pass it
    // and fail after the answer: a well-formed digest of other bytes, a digest with 8 digits where
    // 64 are needed, and a correct digest whose package answers 404.
    const QList<Caso> casos = {
        {"plain http to another machine", "99.0.0\nhttp://exemplo.com.br/pacotes/tolv-99.zip\n",
         QStringLiteral("Só um endereço https do servidor de atualizações é aceito."), false},
        {"a file", "99.0.0\nfile:///pacotes/tolv-99.zip\n",
         QStringLiteral("Só um endereço https do servidor de atualizações é aceito."), false},
        {"a path", "99.0.0\n/pacotes/tolv-99.zip\n", QStringLiteral("Só um endereço https do servidor de atualizações é aceito."), false},
        {"https on another host", "99.0.0\nhttps://exemplo.com.br/pacotes/tolv-99.zip\n",
         QStringLiteral("O servidor exemplo.com.br não é um servidor de atualizações aceito."), false},
        {"a wrong digest", "99.0.0\n" + local + "\n" + sha256("outro pacote").toLatin1() + "\n",
         QStringLiteral("não confere com o SHA-256 informado no arquivo de versão"), true},
        {"a malformed digest", "99.0.0\n" + local + "\nsha256: 1234abcd\n",
         QStringLiteral("SHA-256 do pacote que não é válido"), true},
        {"a digest of a package not there", "99.0.0\n" + servidor.url(QStringLiteral("/nao-existe.zip")).toUtf8() + "\n"
                                                 + sha256(pacoteServido).toLatin1() + "\n",
         QStringLiteral("Não foi possível baixar o pacote de atualização"), true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        versaoServida = c.versao;

        // After login: told in words, nothing started, the program goes on.
        presenter.clear();
        // With nothing queued for the other rows, the empty queue checked below means that each
        // expected question was really asked.
        if (c.perguntado)
            presenter.answer(true); // "Deseja atualizar agora?"
        int encerramentos = 0;
        app::VerificarAtualizacao(config, [&] { ++encerramentos; });
        EXPECT_EQ(encerramentos, 0);
        EXPECT_EQ(presenter.pendingAnswers(), 0);
        const QStringList ditos = avisos();
        ASSERT_FALSE(ditos.isEmpty());
        // The refusal is the last dialog; where the user was asked, the question comes before it.
        EXPECT_TRUE(ditos.last().contains(c.recusa)) << ditos.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(ditos.last().contains(QStringLiteral("Nada foi instalado."))) << ditos.last().toStdString();

        // The screen: not offered, or refused when installing.
        presenter.clear();
        {
            // The block destroys the screen before the package folder is examined and the next row
            // starts.
            app::TFrmAtualiza tela(nullptr, config);
            tela.DefinirEncerramento([&] { ++encerramentos; });
            tela.show();
            // show() has already run the check. A refused location leaves no update to offer, so
            // the button is not clicked and the reason stands in the status line alone.
            if (tela.TemAtualizacao()) {
                presenter.answer(true);
                tela.btnAtualizacao->click();
                // From the screen the refusal comes as a message box, whereas the check after
                // login uses a dialog; hence mensagens() here and avisos() above.
                ASSERT_FALSE(mensagens().isEmpty());
                EXPECT_TRUE(mensagens().last().contains(c.recusa)) << mensagens().join(QLatin1Char('|')).toStdString();
            }
            EXPECT_TRUE(tela.lbStatus->text().contains(c.recusa)) << tela.lbStatus->text().toStdString();
            tela.btnSair->click();
        }
        // The same counter served both routes, so this covers the check after login and the
        // screen.
        EXPECT_EQ(encerramentos, 0);
        EXPECT_FALSE(QFile::exists(config.PastaApp + QStringLiteral("/argumentos"))) << "the updater never ran";
        // A folder that was never created also lists as empty, so the rows refused before the
        // download pass too.
        EXPECT_TRUE(QDir(config.PastaDoPacote()).entryList(QDir::Files | QDir::Hidden).isEmpty())
            << "no package left where the updater could take it";
    }
}

// A package the version file names the digest of is downloaded, checked, kept readable by its
// owner only and handed to the updater as that checked file; a third line that names no digest
// (as older files may carry) changes nothing.
TEST_F(AtualizacaoFixture, PacoteComDigestoEhConferidoEEntregueJaBaixado)
{
    criarUpdater();
    const QString local = servidor.url(QStringLiteral("/pacote.zip"));
    // Upper case with a "SHA256:" prefix. The refused rows above use bare lower case digits, so
    // both spellings are read as a digest.
    versaoServida = "99.0.0\r\n" + local.toUtf8() + "\r\nSHA256: " + sha256(pacoteServido).toUpper().toLatin1() + "\r\n";
    presenter.answer(true);
    int encerramentos = 0;
    app::VerificarAtualizacao(config, [&] { ++encerramentos; });
    EXPECT_EQ(encerramentos, 1);
    QStringList argumentos = argumentosDoUpdater();
    ASSERT_EQ(argumentos.size(), 3) << argumentos.join(QLatin1Char('|')).toStdString();
    // The updater receives a path in the package folder and not the address, so what it installs
    // is the file whose digest was compared.
    const QString entregue = argumentos[1];
    EXPECT_EQ(QFileInfo(entregue).absolutePath(), QFileInfo(config.PastaDoPacote()).absoluteFilePath());
    QFile pacote(entregue);
    ASSERT_TRUE(pacote.open(QIODevice::ReadOnly));
    EXPECT_EQ(pacote.readAll(), pacoteServido);
    EXPECT_EQ(modo(entregue), 0600) << "the owner's alone";
    // The folder is closed to other users as well; otherwise someone with write access to it could
    // replace the file despite its own mode.
    EXPECT_EQ(modo(config.PastaDoPacote()), 0700);

    // An older file's third line of another kind: the location handed on as it is.
    QFile::remove(config.PastaApp + QStringLiteral("/argumentos"));
    // The earlier record is deleted first, because argumentosDoUpdater() returns as soon as the
    // file exists and would give the previous run's arguments.
    versaoServida = "99.0.0\n" + pacoteHttps.toUtf8() + "\nnotas: correções no caixa\n";
    presenter.clear();
    presenter.answer(true);
    app::VerificarAtualizacao(config, [&] { ++encerramentos; });
    // The counter runs on through the three parts of the test, so each part expects one more.
    EXPECT_EQ(encerramentos, 2);
    argumentos = argumentosDoUpdater();
    ASSERT_EQ(argumentos.size(), 3);
    EXPECT_EQ(argumentos[1], pacoteHttps);

    // A host the shop lists beside the version file's own.
    QFile::remove(config.PastaApp + QStringLiteral("/argumentos"));
    versaoServida = "99.0.0\nhttps://pacotes.exemplo.com.br/tolv-99.zip\n";
    // Without this entry an https address on a host other than the version file's is refused, as
    // the test above shows.
    config.HostsPacote = {QStringLiteral("pacotes.exemplo.com.br")};
    presenter.clear();
    presenter.answer(true);
    app::VerificarAtualizacao(config, [&] { ++encerramentos; });
    EXPECT_EQ(encerramentos, 3);
    argumentos = argumentosDoUpdater();
    ASSERT_EQ(argumentos.size(), 3);
    EXPECT_EQ(argumentos[1], QStringLiteral("https://pacotes.exemplo.com.br/tolv-99.zip"));
}

// A cashier logging in with an update pending is not offered it (nothing is even asked of the
// server); the administrator is.
TEST_F(AtualizacaoFixture, CaixaSemDireitoDeInstalarNaoRecebeAOferta)
{
    criarUpdater();
    // The database the logged-in administrator works on, so the new user is seen by the program's
    // own check of rights.
    db::Database& banco = administrador->modulo.DBConexao();
    {
        db::Transaction t(banco);
        t.start();
        db::Query q(banco, t,
                    QStringLiteral("INSERT INTO CAD_USUARIO (CODIGO, NOME, USERNAME, SENHA, NIVEL, ATIVO) "
                                   "VALUES (5, 'Caixa', 'caixa', 'x', 'USUARIO', 'SIM')"));
        q.execute();
        // Until the commit the row is invisible to other transactions, and the check would not
        // find user 5.
        t.commit();
    }
    // Replaces the administrator's session opened by SetUp; the rights are then those of user 5.
    app::SessaoUsuario().IniciarSessao(5, QStringLiteral("Caixa"), QStringLiteral("caixa"), 1);
    EXPECT_FALSE(app::PodeInstalarAtualizacao());
    int encerramentos = 0;
    // No answer is queued, because no question may come.
    app::VerificarAtualizacao(config, [&] { ++encerramentos; });
    EXPECT_EQ(encerramentos, 0);
    EXPECT_TRUE(presenter.shown(ui::AutoPresenter::Kind::Dialog).isEmpty()) << "no question";
    // The server received no request at all, which proves that the right is checked before the
    // download and not just before the question.
    EXPECT_TRUE(servidor.caminhos().isEmpty()) << "nothing checked for a user who may not install";
    EXPECT_FALSE(QFile::exists(config.PastaApp + QStringLiteral("/argumentos")));

    // Back to the administrator with the same server and version file: the session is what makes
    // the difference.
    app::SessaoUsuario().IniciarSessao(1, QStringLiteral("Administrador"), QStringLiteral("admin"), 1);
    EXPECT_TRUE(app::PodeInstalarAtualizacao());
    presenter.answer(true);
    app::VerificarAtualizacao(config, [&] { ++encerramentos; });
    EXPECT_EQ(encerramentos, 1);
}

// ---- the update screen ----

TEST_F(AtualizacaoFixture, TelaMostraCadaEstadoDaVerificacao)
{
    // One row per outcome of the check: what the screen says on opening, what its button offers
    // and what a click then leads to.
    struct Caso
    {
        const char* nome;
        QByteArray versao;
        bool semServidor;
        QString statusAoAbrir;
        QString botaoAoAbrir;
        QString statusAposClique; // the button clicked once (when it checks again)
    };
    const QString atual = app::ObterVersaoAtual();
    const QList<Caso> casos = {
        {"newer", "99.0.0\nhttps://127.0.0.1/pacote.zip\n", false, QStringLiteral("Nova versão disponível: 99.0.0"),
         QStringLiteral("Baixar e Instalar"), {}},
        {"up to date", "0.0.1\nhttps://127.0.0.1/pacote.zip\n", false, QStringLiteral("Sistema atualizado"),
         QStringLiteral("Verificar Novamente"), QStringLiteral("Você já possui a versão mais recente: ") + atual},
        {"one line", "99.0.0\n", false, QStringLiteral("Arquivo de configuração inválido."),
         QStringLiteral("Tentar Novamente"), QStringLiteral("Arquivo de configuração inválido.")},
        {"no server", "", true, QStringLiteral("Erro ao verificar atualizações. Verifique sua conexão."),
         QStringLiteral("Tentar Novamente"), QStringLiteral("Erro ao verificar atualizações. Verifique sua conexão.")},
    };
    for (const Caso& c : casos) {
        versaoServida = c.versao;
        // A copy, so the closed port of the last row does not change the fixture's configuration.
        app::TConfigAtualizacao ajustes = config;
        if (c.semServidor)
            ajustes.URLVersao = QStringLiteral("http://127.0.0.1:%1/v").arg(ServidorHttpTeste::portaFechada());
        app::TFrmAtualiza tela(nullptr, ajustes);
        // Building the screen checks nothing: the button stays disabled until show() runs the
        // first check.
        EXPECT_EQ(tela.lbStatus->text(), QStringLiteral("Clique em \"Verificar Atualizações\" para começar")) << c.nome;
        EXPECT_FALSE(tela.btnAtualizacao->isEnabled()) << c.nome;
        tela.show();
        EXPECT_EQ(tela.lbStatus->text(), c.statusAoAbrir) << c.nome;
        EXPECT_EQ(tela.btnAtualizacao->text(), c.botaoAoAbrir) << c.nome;
        EXPECT_TRUE(tela.btnAtualizacao->isEnabled()) << c.nome;
        EXPECT_FALSE(tela.pbDownload->isVisible()) << c.nome;
        // The "newer" row leaves this empty, since a click there would start the installation. The
        // other rows check again; an up-to-date system then gets a fuller text with its version,
        // while the failures repeat theirs.
        if (!c.statusAposClique.isEmpty()) {
            tela.btnAtualizacao->click();
            EXPECT_EQ(tela.lbStatus->text(), c.statusAposClique) << c.nome;
        }
        tela.btnSair->click();
        // The temporary version file is gone after each outcome. The copied settings keep the same
        // path, so config can be used here.
        EXPECT_FALSE(QFile::exists(config.ArquivoVersao)) << c.nome;
    }
}

TEST_F(AtualizacaoFixture, TelaIniciaUpdaterEEncerra)
{
    criarUpdater();
    app::TFrmAtualiza tela(nullptr, config);
    int encerramentos = 0;
    tela.DefinirEncerramento([&] { ++encerramentos; });
    tela.show();
    // Without an update on offer the clicks below would check again instead of asking to install.
    ASSERT_TRUE(tela.TemAtualizacao());

    // Declining leaves the screen as it was: the same button asks again at the next click.
    presenter.answer(false); // "Deseja atualizar para a versão 99.0.0?" - no
    tela.btnAtualizacao->click();
    EXPECT_EQ(encerramentos, 0);
    // The screen asks through a Question, unlike the dialog used after login.
    ASSERT_EQ(presenter.shown(ui::AutoPresenter::Kind::Question).size(), 1);
    // Just the beginning is compared, because the running program's version follows it.
    EXPECT_TRUE(presenter.shown(ui::AutoPresenter::Kind::Question).first().text.startsWith(
        QStringLiteral("Deseja atualizar para a versão 99.0.0?\r\n\r\nVersão atual: ")));

    presenter.answer(true);
    tela.btnAtualizacao->click();
    EXPECT_EQ(encerramentos, 1);
    EXPECT_EQ(tela.lbStatus->text(), QStringLiteral("Fechando sistema para atualização..."));
    const QStringList argumentos = argumentosDoUpdater();
    // At least two entries are needed for the count and the location read below; the working
    // folder is not examined here.
    ASSERT_GE(argumentos.size(), 2);
    EXPECT_EQ(argumentos[0], QStringLiteral("1"));
    EXPECT_EQ(argumentos[1], pacoteHttps);
}

// criarUpdater() is not called, so the updater is missing from the program folder. It is looked
// for after the user agrees: the status line gets the short text, the box adds what to do, and the
// program is not closed.
TEST_F(AtualizacaoFixture, TelaSemUpdaterAvisa)
{
    app::TFrmAtualiza tela(nullptr, config);
    int encerramentos = 0;
    tela.DefinirEncerramento([&] { ++encerramentos; });
    tela.show();
    presenter.answer(true);
    tela.btnAtualizacao->click();
    EXPECT_EQ(encerramentos, 0);
    EXPECT_EQ(tela.lbStatus->text(), QStringLiteral("Updater.exe não encontrado!"));
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Arquivo Updater.exe não encontrado!\r\n"
                                                      "Reinstale o sistema ou entre em contato com o suporte.")});
}

} // namespace
