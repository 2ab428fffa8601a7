// The database server settings dialog on the offscreen platform, over a config.ini in the test's
// own base folder, with an answering presenter and the program's end replaced.
#include "app/LogTestSupport.h"
#include "app/SessaoTestSupport.h"

#include "app/principal/Aplicacao.h"
#include "app/configuracao/InfFile.h"
#include "app/principal/RegistroTelas.h"
#include "masterdata/FrmServidorSistema.h"
#include "masterdata/RegistroTelasCadastros.h"
#include "platform/db/Database.h"
#include "platform/ui/AutoPresenter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace tolv;
using masterdata::TFrmServidorSistema;
using ui::AutoPresenter;

namespace {

// Dialogs raised while a test runs are answered by the presenter, so the code under test never
// waits for a person. The tests drive the real widgets and then check three things: the bytes or
// values of config.ini, the messages shown, and how often the program's end was asked for.
class FrmServidorSistemaTest : public test::LogFixture
{
protected:
    void SetUp() override
    {
        app::TConfigMensagem config;
        config.ExibirNomeUsuario = false;
        app::TSistemaMensagens::DefinirConfig(config);
        // The handler captures this, so TearDown has to replace it with an empty one before the
        // fixture is destroyed. A later call would otherwise count into freed memory.
        app::DefinirEncerramentoPrograma([this] { ++fechamentos; });
        // What the shop had before the dialog.
        ini().GarantirConfigPadrao();
        // These two values are the baseline of the save test: ADMINFB must reappear whenever the
        // user field is left blank, and the stored password must survive an OK with another one
        // typed.
        ini().GravarItemINI(QStringLiteral("PARAMETROS"), QStringLiteral("Usuario"), QStringLiteral("ADMINFB"));
        ini().GravarItemINI(QStringLiteral("PARAMETROS"), QStringLiteral("Senha"), QStringLiteral("senha-gravada"));
        administrador = std::make_unique<test::AdministradorLogado>(home.file(QStringLiteral("DB/ADMIN.FDB")));
    }

    void TearDown() override
    {
        // A test that already deleted its form leaves the QPointer null, and deleting null does
        // nothing. The form goes first, while the session and the end handler it was opened under
        // still exist.
        delete form.data();
        administrador.reset();
        app::DefinirEncerramentoPrograma({});
    }

    static app::TInfFile ini() { return app::TInfFile(app::TInfFile::CaminhoConfigIni()); }

    // A file that cannot be opened gives an empty array, so a missing file and an empty one look
    // the same to the callers that compare contents.
    static QByteArray conteudoIni()
    {
        QFile f(app::TInfFile::CaminhoConfigIni());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The previous form is not deleted here, only the pointer to it is replaced. A loop therefore
    // has to delete its form before calling this again, or that form leaks and stays alive beside
    // the new one. show() returns at once, which lets the test go on and use the fields.
    TFrmServidorSistema* abrir()
    {
        form = new TFrmServidorSistema;
        form->show();
        return form;
    }

    // Every message dialog as "heading|message" (line breaks as "\n").
    QStringList avisos() const
    {
        QStringList textos;
        // Only the last two labels count: labels A, B and C give "B|C". With fewer than two labels
        // the dialog's plain text is taken instead.
        for (const auto& d : presenter.shown(AutoPresenter::Kind::Dialog)) {
            QString texto = d.labels.size() >= 2 ? d.labels[d.labels.size() - 2] + QLatin1Char('|') + d.labels.last()
                                                 : d.text;
            textos << texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        }
        return textos;
    }

    // Every file under the base folder's Logs folder, read whole.
    QByteArray logs() const
    {
        // The directory iterator promises no order, so the joined text suits only searches such as
        // contains(), not a comparison of the whole.
        QByteArray tudo;
        QDirIterator it(home.file(QStringLiteral("Logs")), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly))
                tudo += f.readAll();
        }
        return tudo;
    }

    AutoPresenter presenter;
    // Declared after presenter on purpose: members are destroyed in reverse order, so the
    // activation ends before the presenter it refers to is gone.
    ui::ScopedPresenter presenterAtivo{presenter};
    QPointer<TFrmServidorSistema> form;
    int fechamentos = 0;
    std::unique_ptr<test::AdministradorLogado> administrador;
};

TEST_F(FrmServidorSistemaTest, ShowsTheStoredSettingsWithAnEmptyMaskedPassword)
{
    // The last two members stay empty, yet the dialog is expected to show ADMINFB below: saving
    // these settings must not blank the user stored by SetUp.
    ini().GravarConfigBancoDados({QStringLiteral("/dados/LOJA.FDB"), QStringLiteral("servidor01"), 3051,
                                  QStringLiteral("REDE"), {}, {}});
    // As the main menu's "Configurações do Servidor" creates it.
    app::TRegistroTelas registro;
    masterdata::RegistrarTelasCadastros(registro);
    form = qobject_cast<TFrmServidorSistema*>(registro.Criar(QStringLiteral("TFrmServidorSistema"), nullptr));
    // qobject_cast gives null for an object of another class, so the test has to stop here before
    // the form is used.
    ASSERT_TRUE(form);
    form->show();
    EXPECT_EQ(form->EditServidor->text(), QStringLiteral("servidor01"));
    EXPECT_EQ(form->EditLocalDB->text(), QStringLiteral("/dados/LOJA.FDB"));
    EXPECT_EQ(form->EditPorta->text(), QStringLiteral("3051"));
    EXPECT_EQ(form->editUsurario->text(), QStringLiteral("ADMINFB"));
    EXPECT_TRUE(form->EditSenha->text().isEmpty());
    EXPECT_EQ(form->EditSenha->echoMode(), QLineEdit::Password);
}

TEST_F(FrmServidorSistemaTest, OkSavesTheConnectionKindPortAndUserAndEndsTheProgram)
{
    struct Caso
    {
        QString servidor, porta, usuario;
        QString tipo;
        int portaGravada;
        QString usuarioGravado;
    } casos[] = {
        {QStringLiteral("LOCALHOST"), QStringLiteral("3050"), QStringLiteral("SYSDBA"), QStringLiteral("LOCAL"), 3050,
         QStringLiteral("SYSDBA")},
        {QStringLiteral(" localhost "), QStringLiteral("3051"), QString(), QStringLiteral("LOCAL"), 3051,
         QStringLiteral("ADMINFB")},
        {QStringLiteral("127.0.0.1"), QStringLiteral("abc"), QStringLiteral("   "), QStringLiteral("LOCAL"), 3050,
         QStringLiteral("ADMINFB")},
        {QString(), QStringLiteral(" 3052 "), QStringLiteral(" caixa "), QStringLiteral("LOCAL"), 3052,
         QStringLiteral("caixa")},
        {QStringLiteral("servidor01"), QString(), QStringLiteral("joao"), QStringLiteral("REDE"), 3050,
         QStringLiteral("joao")},
        {QStringLiteral("192.168.0.10"), QStringLiteral("3050"), QString(), QStringLiteral("REDE"), 3050,
         QStringLiteral("ADMINFB")},
        {QStringLiteral("127.0.0.2"), QStringLiteral("3050"), QString(), QStringLiteral("REDE"), 3050,
         QStringLiteral("ADMINFB")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.servidor.toStdString() + " / " + c.porta.toStdString());
        // An earlier case may have stored its own user. Without this reset the second case, which
        // leaves the user blank, would find SYSDBA from the first one instead of ADMINFB.
        ini().GravarItemINI(QStringLiteral("PARAMETROS"), QStringLiteral("Usuario"), QStringLiteral("ADMINFB"));
        presenter.clear();
        fechamentos = 0;
        abrir();
        form->EditServidor->setText(c.servidor);
        form->EditLocalDB->setText(QStringLiteral("/dados/LOJA.FDB"));
        form->EditPorta->setText(c.porta);
        form->editUsurario->setText(c.usuario);
        form->EditSenha->setText(QStringLiteral("digitada-no-teste"));
        form->BtnOk->click();

        const app::TDadosBancoDados gravado = ini().CarregarConfigBancoDados();
        EXPECT_EQ(gravado.TipoConexao, c.tipo);
        // The address is kept exactly as typed: " localhost " is classed as LOCAL but comes back
        // with both spaces.
        EXPECT_EQ(gravado.Endereco, c.servidor);
        EXPECT_EQ(gravado.BancoDados, QStringLiteral("/dados/LOJA.FDB"));
        EXPECT_EQ(gravado.Porta, c.portaGravada);
        EXPECT_EQ(gravado.Usuario, c.usuarioGravado);
        EXPECT_EQ(gravado.Senha, QStringLiteral("senha-gravada")); // the typed password is never written
        EXPECT_EQ(avisos(), QStringList{QStringLiteral(
                                "O Sistema será fechado.|Execute-o novamente, para carregar as configurações adequadas.")});
        EXPECT_EQ(fechamentos, 1);
        EXPECT_FALSE(form->isVisible());
        delete form.data();
    }
    // Searches the raw file after all the cases, so the typed password would be found under any
    // key, not just under Senha.
    EXPECT_FALSE(conteudoIni().contains("digitada-no-teste"));
}

TEST_F(FrmServidorSistemaTest, CancelEscAndFecharSistemaWriteNothing)
{
    const QByteArray antes = conteudoIni();
    struct Caso
    {
        const char* nome;
        std::function<void(TFrmServidorSistema&)> acao;
        int fechamentos;
    } casos[] = {
        {"Cancelar", [](TFrmServidorSistema& f) { f.BtnCancelar->click(); }, 0},
        {"Esc", [](TFrmServidorSistema& f) { QTest::keyClick(f.EditServidor, Qt::Key_Escape); }, 0},
        {"Fechar Sistema", [](TFrmServidorSistema& f) { f.btnfechar->click(); }, 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        fechamentos = 0;
        abrir();
        form->EditServidor->setText(QStringLiteral("outro-servidor"));
        c.acao(*form);
        // Visibility is the telling check here. A QDialog's result is Rejected from the start, so
        // the next expectation would also hold for a dialog that had not reacted at all.
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(form->result(), QDialog::Rejected);
        EXPECT_EQ(fechamentos, c.fechamentos);
        EXPECT_EQ(conteudoIni(), antes);
        delete form.data();
    }
    // The presenter is not cleared inside the loop, so this covers all three ways of leaving: none
    // of them may ask or tell the user anything.
    EXPECT_TRUE(presenter.shown().isEmpty());
}

TEST_F(FrmServidorSistemaTest, AFailedWriteIsShownAndTheProgramGoesOn)
{
    abrir();
    // The file is replaced only after the dialog has opened, so the settings load normally and
    // just the write fails. A folder under that name cannot be opened as a file for writing.
    QFile::remove(app::TInfFile::CaminhoConfigIni());
    ASSERT_TRUE(QDir().mkpath(app::TInfFile::CaminhoConfigIni())); // a folder where the file should be
    form->BtnOk->click();
    const auto erros = presenter.shown(AutoPresenter::Kind::Message);
    ASSERT_EQ(erros.size(), 1);
    EXPECT_EQ(erros.first().icon, ui::MessageIcon::Error);
    EXPECT_TRUE(avisos().isEmpty());
    EXPECT_EQ(fechamentos, 0);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(FrmServidorSistemaTest, ConnectionTestUsesTheTypedValuesOnItsOwnAttachment)
{
    const QString existente = home.file(QStringLiteral("DB/TESTE.FDB"));
    QDir().mkpath(home.file(QStringLiteral("DB")));
    db::ConnectionParams criar;
    criar.database = existente;
    // The creating attachment is closed at once. Left open, it would itself hold the file and
    // spoil the drop at the end of the test.
    db::Database::create(criar)->disconnect();
    const QString ausente = home.file(QStringLiteral("DB/NAO_EXISTE.FDB"));
    const QByteArray antes = conteudoIni();

    struct Caso
    {
        QString banco;
        QString aviso;
    } casos[] = {
        {existente, QStringLiteral("Sucesso na conexão com servidor")},
        {ausente, QStringLiteral("Falha na conexão com o servidor| Verificar: \n - nome ou IP do servidor\n"
                                 " - firewall do Windows/Linux (liberar a porta 3050)\n - nome do banco de dados\n"
                                 " - Usuário e Senha do banco de dados\n\n Erro: Banco de dados não encontrado: \"")
                      + ausente + QStringLiteral("\".")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.banco.toStdString());
        presenter.clear();
        abrir();
        form->EditServidor->setText(QStringLiteral("LOCALHOST"));
        form->EditLocalDB->setText(c.banco);
        form->EditSenha->setText(QStringLiteral("pw-secreta-42"));
        form->BtnTestar->click();
        ASSERT_EQ(avisos().size(), 1);
        // Only the end is compared, because the success text is the message alone and its heading
        // stands before it. The failure text carries its own "|" between heading and message.
        EXPECT_TRUE(avisos().first().endsWith(c.aviso)) << avisos().first().toStdString();
        EXPECT_TRUE(form->pnlStatus->text().isEmpty());
        EXPECT_TRUE(form->isVisible());
        delete form.data();
    }
    // Nothing is written by a test, and the password reaches neither the file nor a log.
    EXPECT_EQ(conteudoIni(), antes);
    // Entries may still be waiting to be written, so they are flushed before the files are read.
    // The check for a non-empty log then keeps the password check from passing merely because
    // nothing was logged.
    app::TGerenciadorLog::FlushLogs();
    EXPECT_FALSE(logs().isEmpty());
    EXPECT_FALSE(logs().contains("pw-secreta-42"));
    // The test's attachment is gone: the file can be dropped (no other attachment holds it).
    db::ConnectionParams p;
    p.database = existente;
    EXPECT_NO_THROW(db::Database::attach(p)->dropDatabase());
}

TEST_F(FrmServidorSistemaTest, TheFileButtonPutsTheChosenDatabaseIntoTheField)
{
    abrir();
    // One path is queued for two clicks: the first click uses it up and the second finds no
    // answer, which counts as a cancelled choice.
    presenter.answerPath(QStringLiteral("/dados/OUTRA.FDB"));
    form->BtnFirebird->click();
    EXPECT_EQ(form->EditLocalDB->text(), QStringLiteral("/dados/OUTRA.FDB"));
    // The field gets a value different from the chosen path, so the second click would be caught
    // both if it emptied the field and if it put the earlier path back.
    form->EditLocalDB->setText(QStringLiteral("/dados/MANTIDA.FDB"));
    form->BtnFirebird->click(); // cancelled
    EXPECT_EQ(form->EditLocalDB->text(), QStringLiteral("/dados/MANTIDA.FDB"));
}

} // namespace
