// The program-update check: version comparison, the download over a loopback HTTP server, the
// automatic check with a stand-in updater that records its arguments, and the update screen.
#include "app/LogTestSupport.h"
#include "app/QtTextoTeste.h"
#include "app/SessaoTestSupport.h"
#include "app/ServidorHttpTeste.h"

#include "app/principal/AtualizacaoPrograma.h"
#include "app/principal/FrmAtualiza.h"
#include "app/log/SistemaMensagens.h"
#include "platform/ui/AutoPresenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QThread>
#include <gtest/gtest.h>

using namespace tolv;
using tolv::test::RespostaHttp;
using tolv::test::ServidorHttpTeste;

namespace {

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
    EXPECT_EQ(app::ObterVersaoArquivo(QStringLiteral("/bin/sh")), QStringLiteral("5.0.0"));
    const QStringList partes = app::ObterVersaoAtual().split(QLatin1Char('.'));
    EXPECT_EQ(partes.size(), 3) << "major.minor.release of the running program";
}

class AtualizacaoFixture : public tolv::test::LogFixture
{
protected:
    void SetUp() override
    {
        app::TConfigMensagem mensagens;
        mensagens.ExibirNomeUsuario = false;
        app::TSistemaMensagens::DefinirConfig(mensagens);
        QDir().mkpath(home.file(QStringLiteral("programa")));
        config.URLVersao = servidor.url(QStringLiteral("/versao.txt"));
        config.PastaApp = home.file(QStringLiteral("programa"));
        config.ArquivoVersao = home.file(QStringLiteral("config_temp.dat"));
        // Installing is the screen's change right: the administrator has it.
        administrador = std::make_unique<tolv::test::AdministradorLogado>(home.file(QStringLiteral("DB/ADMIN.FDB")));
    }

    void TearDown() override { administrador.reset(); }

    // A stand-in updater: records how many arguments it got, each argument, and its working folder.
    void criarUpdater()
    {
        QFile script(config.CaminhoUpdater());
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n"
                     "saida=\"$(dirname \"$0\")/argumentos\"\n"
                     "{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; pwd; } > \"$saida.tmp\"\n"
                     "mv \"$saida.tmp\" \"$saida\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // What the updater recorded, once it has run (empty when it did not run within 10 s).
    QStringList argumentosDoUpdater()
    {
        const QString arquivo = config.PastaApp + QStringLiteral("/argumentos");
        QElapsedTimer relogio;
        relogio.start();
        while (!QFile::exists(arquivo) && relogio.elapsed() < 10000)
            QThread::msleep(20);
        QFile f(arquivo);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QStringList mensagens() const
    {
        QStringList textos;
        for (const auto& m : presenter.shown(ui::AutoPresenter::Kind::Message))
            textos << m.text;
        return textos;
    }
    QStringList avisos() const
    {
        QStringList textos;
        for (const auto& d : presenter.shown(ui::AutoPresenter::Kind::Dialog))
            textos << (d.labels.isEmpty() ? QString() : d.labels.last());
        return textos;
    }

    QByteArray versaoServida = "99.0.0\r\nhttps://exemplo.com.br/pacotes/tolv 99.zip?a=1;b=\"2\"\r\n";
    int statusServido = 200;
    ServidorHttpTeste servidor{[this](const QByteArray&) { return RespostaHttp{statusServido, versaoServida}; }};
    app::TConfigAtualizacao config;
    ui::AutoPresenter presenter;
    ui::ScopedPresenter presenterAtivo{presenter};
    std::unique_ptr<tolv::test::AdministradorLogado> administrador;
};

TEST_F(AtualizacaoFixture, BaixarArquivoGravaSoRespostasComConteudo)
{
    const QString arquivo = config.ArquivoVersao;
    {
        QFile antigo(arquivo);
        ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
        antigo.write("antigo");
    }
    EXPECT_TRUE(app::BaixarArquivo(config.URLVersao, arquivo));
    QFile lido(arquivo);
    ASSERT_TRUE(lido.open(QIODevice::ReadOnly));
    EXPECT_EQ(lido.readAll(), versaoServida);
    lido.close();

    struct Caso
    {
        const char* nome;
        int status;
        QByteArray corpo;
        QString url;
    };
    const QList<Caso> falhas = {
        {"blank answer", 200, " \r\n \t", config.URLVersao},
        {"error status", 404, "não encontrado", config.URLVersao},
        {"nobody listening", 200, "6.0.0\nx", QStringLiteral("http://127.0.0.1:%1/v").arg(ServidorHttpTeste::portaFechada())},
        {"plain http to another machine", 200, "6.0.0\nx", QStringLiteral("http://exemplo.invalid/versao.txt")},
        {"not a web address", 200, "6.0.0\nx", QStringLiteral("file:///etc/hostname")},
    };
    for (const Caso& c : falhas) {
        statusServido = c.status;
        versaoServida = c.corpo;
        EXPECT_FALSE(app::BaixarArquivo(c.url, arquivo)) << c.nome;
        EXPECT_FALSE(QFile::exists(arquivo)) << c.nome << ": no file is left";
    }
}

TEST_F(AtualizacaoFixture, VerificacaoAceitaIniciaUpdaterComOPacoteComoUmArgumento)
{
    criarUpdater();
    presenter.answer(true); // "Deseja atualizar agora?"
    int encerramentos = 0;
    app::VerificarAtualizacao(config, [&] { ++encerramentos; });

    ASSERT_EQ(avisos().size(), 1);
    EXPECT_EQ(presenter.shown(ui::AutoPresenter::Kind::Dialog).first().labels.value(1), QStringLiteral("Atualização do Sistema"));
    EXPECT_TRUE(avisos().first().contains(QStringLiteral("Atualização do Sistema disponível!")));
    EXPECT_TRUE(avisos().first().contains(QStringLiteral("Nova versão:  99.0.0")));
    EXPECT_EQ(encerramentos, 1);
    EXPECT_FALSE(QFile::exists(config.ArquivoVersao));
    const QStringList argumentos = argumentosDoUpdater();
    ASSERT_EQ(argumentos.size(), 3) << argumentos.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(argumentos[0], QStringLiteral("1"));
    EXPECT_EQ(argumentos[1], QStringLiteral("https://exemplo.com.br/pacotes/tolv 99.zip?a=1;b=\"2\""));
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
    const QList<Caso> casos = {
        {"answered no", "99.0.0\npacote\n", true, false, {QStringLiteral("Deseja atualizar agora?")}, {}},
        {"no updater", "99.0.0\npacote\n", false, true,
         {QStringLiteral("Deseja atualizar agora?"), QStringLiteral("Updater.exe não encontrado!")}, {}},
        {"not newer", "0.0.1\npacote\n", true, true, {}, {}},
        {"one line only", "99.0.0\n", true, true, {}, {}},
    };
    for (const Caso& c : casos) {
        presenter.clear();
        QFile::remove(config.CaminhoUpdater());
        if (c.updater)
            criarUpdater();
        versaoServida = c.versao;
        if (!c.avisosEsperados.isEmpty())
            presenter.answer(c.resposta); // the question
        int encerramentos = 0;
        app::VerificarAtualizacao(config, [&] { ++encerramentos; });
        EXPECT_EQ(presenter.pendingAnswers(), 0) << c.nome;
        EXPECT_EQ(encerramentos, 0) << c.nome;
        QStringList finais;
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
    config.URLVersao = QStringLiteral("http://127.0.0.1:%1/versao.txt").arg(ServidorHttpTeste::portaFechada());
    int encerramentos = 0;
    app::TSistemaMensagens::MsgEsperar(QStringLiteral("ATUALIZAÇÃO..."), QStringLiteral("Verificando se tem alguma Atualização..."),
                                       true);
    app::VerificarAtualizacao(config, [&] { ++encerramentos; });
    EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(encerramentos, 0);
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

// ---- the update screen ----

TEST_F(AtualizacaoFixture, TelaMostraCadaEstadoDaVerificacao)
{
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
        {"newer", "99.0.0\npacote\n", false, QStringLiteral("Nova versão disponível: 99.0.0"),
         QStringLiteral("Baixar e Instalar"), {}},
        {"up to date", "0.0.1\npacote\n", false, QStringLiteral("Sistema atualizado"),
         QStringLiteral("Verificar Novamente"), QStringLiteral("Você já possui a versão mais recente: ") + atual},
        {"one line", "99.0.0\n", false, QStringLiteral("Arquivo de configuração inválido."),
         QStringLiteral("Tentar Novamente"), QStringLiteral("Arquivo de configuração inválido.")},
        {"no server", "", true, QStringLiteral("Erro ao verificar atualizações. Verifique sua conexão."),
         QStringLiteral("Tentar Novamente"), QStringLiteral("Erro ao verificar atualizações. Verifique sua conexão.")},
    };
    for (const Caso& c : casos) {
        versaoServida = c.versao;
        app::TConfigAtualizacao ajustes = config;
        if (c.semServidor)
            ajustes.URLVersao = QStringLiteral("http://127.0.0.1:%1/v").arg(ServidorHttpTeste::portaFechada());
        app::TFrmAtualiza tela(nullptr, ajustes);
        EXPECT_EQ(tela.lbStatus->text(), QStringLiteral("Clique em \"Verificar Atualizações\" para começar")) << c.nome;
        EXPECT_FALSE(tela.btnAtualizacao->isEnabled()) << c.nome;
        tela.show();
        EXPECT_EQ(tela.lbStatus->text(), c.statusAoAbrir) << c.nome;
        EXPECT_EQ(tela.btnAtualizacao->text(), c.botaoAoAbrir) << c.nome;
        EXPECT_TRUE(tela.btnAtualizacao->isEnabled()) << c.nome;
        EXPECT_FALSE(tela.pbDownload->isVisible()) << c.nome;
        if (!c.statusAposClique.isEmpty()) {
            tela.btnAtualizacao->click();
            EXPECT_EQ(tela.lbStatus->text(), c.statusAposClique) << c.nome;
        }
        tela.btnSair->click();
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
    ASSERT_TRUE(tela.TemAtualizacao());

    presenter.answer(false); // "Deseja atualizar para a versão 99.0.0?" - no
    tela.btnAtualizacao->click();
    EXPECT_EQ(encerramentos, 0);
    ASSERT_EQ(presenter.shown(ui::AutoPresenter::Kind::Question).size(), 1);
    EXPECT_TRUE(presenter.shown(ui::AutoPresenter::Kind::Question).first().text.startsWith(
        QStringLiteral("Deseja atualizar para a versão 99.0.0?\r\n\r\nVersão atual: ")));

    presenter.answer(true);
    tela.btnAtualizacao->click();
    EXPECT_EQ(encerramentos, 1);
    EXPECT_EQ(tela.lbStatus->text(), QStringLiteral("Fechando sistema para atualização..."));
    const QStringList argumentos = argumentosDoUpdater();
    ASSERT_GE(argumentos.size(), 2);
    EXPECT_EQ(argumentos[0], QStringLiteral("1"));
    EXPECT_EQ(argumentos[1], QStringLiteral("https://exemplo.com.br/pacotes/tolv 99.zip?a=1;b=\"2\""));
}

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
