// The company and terminal settings screen on the offscreen platform, over a copy of the program's
// database: secrets stored scrambled, the administrator right, the company copy, the duplicate
// CNPJ, the save of company and terminal, the certificate buttons with test certificates, and the
// printer lists.
#include "app/FormTestSupport.h"
#include "support/SmtpSink.h"
#include "support/TestPki.h"
#include "support/TokenSoftHsm.h"

#include "app/configuracao/Criptografia.h"
#include "app/banco/TransacaoPropria.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SegredosEmpresa.h"
#include "fiscal/sefaz/ssl/DFeWinCrypt.h"
#include "fiscal/sefaz/ssl/FonteTokenPKCS11.h"
#include "masterdata/ServicoEmail.h"
#include "platform/core/IniFile.h"
#include "platform/core/UserMessageError.h"
#include "masterdata/empresa/ConfiguracaoEmpresa.h"
#include "masterdata/empresa/FrmConfigEmpresa.h"
#include "masterdata/empresa/FrmPINCertificado.h"
#include "masterdata/empresa/FrmSelecionarCertificado.h"
#include "masterdata/empresa/ListasImpressora.h"
#include "platform/ui/DataControls.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

using namespace tolv;
using masterdata::TFrmConfigEmpresa;
using test::TestPki;

namespace {

// Drives the settings form as a user would and checks the outcome in the widgets, in the notices
// and in the CONFIG_EMPRESAS and CONFIG_TERMINAIS rows. SetUp prepares two companies and this
// workstation registered under both; a test then changes rows by SQL, opens the form with abrir,
// fills it with digitar and escolher, and calls the button handlers directly. The database is read
// back through empresa1, valor and linhas. The hooks for the NF-e re-application, the certificate
// choice, the PIN and the printer sources are static, so they outlive a test unless TearDown
// empties them.
class FrmConfigEmpresaTest : public test::FormFixture
{
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        criarEmpresa(2, QStringLiteral("Loja Dois"));
        // The duplicate CNPJ test relies on this value: it types the same fourteen digits without
        // punctuation into company 1.
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET CNPJ = '11.222.333/0001-81', END_UF = 'PR' WHERE EMPRESA = 2"));
        // With OPENSSL stored here, the first click of the A3 button test gets the information
        // message; that test has to switch to WinCrypt to see the list.
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET END_UF = 'PR', NFE_SSL_TIPO = 'OPENSSL' WHERE EMPRESA = 1"));
        // Company 1 has to be active before InicializarTerminal, which registers this workstation
        // under the active company.
        app::SessaoEmpresa().DefinirEmpresaAtiva(1);
        modulo.InicializarTerminal(); // this workstation, terminal of company 1
        terminal = modulo.NomeTerminal();
        // The same terminal name now exists under both companies, so a query by NOME alone finds
        // two rows. The tests tell them apart by EMPRESA, and a save that ignored the company
        // would show up in the row of company 2.
        executar(QStringLiteral("INSERT INTO CONFIG_TERMINAIS (NOME, EMPRESA) VALUES (:P0, 2)"), {terminal});
        // The lambda holds this fixture's address, so TearDown must replace it before the fixture
        // is destroyed.
        masterdata::TConfiguracaoEmpresa::DefinirReaplicacaoNFe([this] { ++reaplicacoes; });
        masterdata::TFrmSelecionarCertificado::Instalar();
        masterdata::TFrmPINCertificado::Instalar();
    }

    void TearDown() override
    {
        // The form goes first, while the hooks and the base fixture it may still use are in place.
        // When a test has already deleted it, the QPointer is null and the delete does nothing.
        delete form.data();
        // From here on the static hooks are emptied. The first would otherwise go on incrementing
        // the counter of a destroyed fixture, and fake printer sources or a throwing
        // re-application would leak into the next test.
        masterdata::TConfiguracaoEmpresa::DefinirReaplicacaoNFe({});
        fiscal::TDFeWinCrypt::DefinirEscolhaCertificado({});
        fiscal::TFonteTokenPKCS11::DefinirPedidoPIN({});
        masterdata::TListasImpressora::DefinirFontes({});
        FormFixture::TearDown();
    }

    // Signs the user in and shows a new form, replacing the one still open. Calling it again in a
    // test is therefore a real reopening: the new form loads what the database holds, not what the
    // old widgets held. The form is returned even when the user may not see it, so a test of
    // rights has to check isVisible itself.
    TFrmConfigEmpresa* abrir(int usuario = 1)
    {
        delete form.data();
        entrar(usuario);
        // The form has no parent, so it belongs to the fixture and is freed by the next abrir or
        // by TearDown.
        form = new TFrmConfigEmpresa;
        form->show();
        return form;
    }

    // A widget of the layout by its name.
    template <typename T>
    T* w(const char* nome)
    {
        // A name not found, or found with another widget type, records a failure but still returns
        // null, because a gtest ASSERT cannot be used in a function that returns a value. A caller
        // that dereferences the result at once would then crash.
        T* achado = form->findChild<T*>(QLatin1String(nome));
        EXPECT_NE(achado, nullptr) << nome;
        return achado;
    }

    // Picks an entry by its visible text. The ASSERT leaves this helper alone, not the calling
    // test, which goes on with the old choice still in the combo.
    void escolher(ui::DbComboBox* combo, const QString& texto)
    {
        const int i = combo->findText(texto);
        ASSERT_GE(i, 0) << texto.toStdString();
        combo->setCurrentIndex(i);
        // Qt emits activated for a choice made by the user and not for setCurrentIndex, so it is
        // emitted by hand to make the choice count as the user's.
        emit combo->activated(i);
    }

    // Replaces the content through key events, so validators and edit signals run as they do for a
    // person, which setText would bypass. The selection is what makes the first key erase the old
    // text; with an empty texto no key is sent and the old content stays.
    void digitar(QLineEdit* campo, const QString& texto)
    {
        campo->setFocus();
        campo->selectAll();
        QTest::keyClicks(campo, texto);
    }

    // The column is pasted into the SQL text because a bound parameter cannot stand for a column
    // name. The tests compare a NULL column with the text "<null>".
    QString empresa1(const QString& coluna)
    {
        return valor(QStringLiteral("SELECT %1 FROM CONFIG_EMPRESAS WHERE EMPRESA = 1").arg(coluna));
    }

    // Writes a test certificate into the Certificados folder of the test's home, creating the
    // folder when needed and overwriting a file of the same name. The file opens with
    // TestPki::senhaA1(). Its content is flushed when f goes out of scope, so it is complete once
    // the caller has the path.
    QString gravarPfx(const QString& nome, TestPki::Titular titular)
    {
        QDir().mkpath(home.file(QStringLiteral("Certificados")));
        const QString caminho = home.file(QStringLiteral("Certificados/") + nome);
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(TestPki::get().pfx(titular));
        return caminho;
    }

    // Becomes null by itself when the form is deleted, which is what makes the repeated deletes
    // harmless.
    QPointer<TFrmConfigEmpresa> form;
    QString terminal;
    // Counts how often a save asked for the NF-e settings to be re-applied. A stopped save must
    // leave it at 0, a completed one at 1.
    int reaplicacoes = 0;
};

// The three secrets take different routes through one save: the e-mail password is stored in the
// older form and left alone, the certificate password is typed, and the CSC stays empty. A second
// save then types the CSC and leaves the now sealed certificate password alone.
TEST_F(FrmConfigEmpresaTest, SecretsAreStoredSealedAndShownMasked)
{
    // A value of the older scrambled form reads. With no check value of the key yet and nothing
    // proving that this key wrote it, the save leaves it as it is; what is typed is sealed.
    const QString smtp = app::TCriptografia::Criptografar(QStringLiteral("senha antiga"));
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET EMAIL_SENHA = :P0 WHERE EMPRESA = 1"), {smtp});
    abrir();
    EXPECT_EQ(form->EditSenhaA1->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form->EditSenhaEmail->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form->EditCSC->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form->EditSenhaEmail->text(), QStringLiteral("senha antiga"));

    digitar(form->EditSenhaA1, QStringLiteral("s3nh@ do A1"));
    form->btnGravarClick();
    EXPECT_TRUE(form->isHidden());
    const QString certificado = empresa1(QStringLiteral("NFE_CERTIFICADO_SENHA"));
    // The prefix G1: marks the sealed form, and the later tests use it in the same way to tell a
    // sealed value from an older one.
    EXPECT_TRUE(certificado.startsWith(QStringLiteral("G1:"))) << certificado.toStdString();
    EXPECT_FALSE(certificado.contains(QStringLiteral("senha")));
    EXPECT_EQ(empresa1(QStringLiteral("EMAIL_SENHA")), smtp);
    // An empty field is stored as NULL, not as a sealed empty text.
    EXPECT_EQ(empresa1(QStringLiteral("NFCE_CSC")), QStringLiteral("<null>"));
    // The secrets are read from the session's company data, without signing in again, so this also
    // shows that the save refreshed the session.
    app::TSegredosEmpresa segredos = app::TSegredosEmpresa::Ler(app::SessaoEmpresa().DadosEmpresa());
    EXPECT_EQ(segredos.SenhaCertificado, QStringLiteral("s3nh@ do A1"));
    EXPECT_EQ(segredos.SenhaEmail, QStringLiteral("senha antiga"));

    // Sealed values left alone are kept byte for byte.
    abrir();
    EXPECT_EQ(form->EditSenhaA1->text(), QStringLiteral("s3nh@ do A1"));
    digitar(form->EditCSC, QStringLiteral("0123456789ABCDEF"));
    form->btnGravarClick();
    EXPECT_EQ(empresa1(QStringLiteral("NFE_CERTIFICADO_SENHA")), certificado);
    EXPECT_NE(empresa1(QStringLiteral("NFCE_CSC")), QStringLiteral("0123456789ABCDEF"));
    segredos = app::TSegredosEmpresa::Ler(app::SessaoEmpresa().DadosEmpresa());
    EXPECT_EQ(segredos.CSC, QStringLiteral("0123456789ABCDEF"));
    EXPECT_EQ(segredos.SenhaCertificado, QStringLiteral("s3nh@ do A1"));
}

// Once the database's check value is this terminal's key (recorded by a save when nothing was stored
// yet), a value of the older form is written again sealed by the next save, and still reads.
TEST_F(FrmConfigEmpresaTest, AProvenKeySealsAValueOfTheOlderFormOnSave)
{
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET EMAIL_SENHA = NULL, NFE_CERTIFICADO_SENHA = NULL, "
                            "NFCE_CSC = NULL WHERE EMPRESA = 1"));
    abrir();
    digitar(form->EditCSC, QStringLiteral("0123456789ABCDEF"));
    form->btnGravarClick();
    ASSERT_TRUE(form->isHidden());
    // The rest of the test depends on the key being proven, so it stops here if the check value
    // does not match. The state is read in a transaction of its own, separate from the form's
    // work.
    ASSERT_TRUE(app::EmLeituraPropria(app::dmConexao().DBConexao(), [](db::Transaction& t) {
        return app::TChaveSegredos::Situacao(t) == app::TSituacaoChaveSegredos::Confere;
    }));

    // The older value is put in behind the form's back, after the key was proven. Doing it before
    // the first save would give that save a stored secret it cannot vouch for, which is the case
    // of the previous test.
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET EMAIL_SENHA = :P0 WHERE EMPRESA = 1"),
             {app::TCriptografia::Criptografar(QStringLiteral("senha antiga"))});
    abrir();
    EXPECT_EQ(form->EditSenhaEmail->text(), QStringLiteral("senha antiga"));
    // Nothing was typed since the form opened, so the value that comes out sealed is one the user
    // did not touch.
    form->btnGravarClick();
    const QString smtp = empresa1(QStringLiteral("EMAIL_SENHA"));
    EXPECT_TRUE(smtp.startsWith(QStringLiteral("G1:"))) << smtp.toStdString();
    EXPECT_EQ(app::TSegredosEmpresa::Ler(app::SessaoEmpresa().DadosEmpresa()).SenhaEmail, QStringLiteral("senha antiga"));
}

// The CSC is sealed and the key's check value recorded with the terminal's own key. The key is
// then swapped, so the same database is seen as a second terminal would see it.
TEST_F(FrmConfigEmpresaTest, TerminalWithAnotherKeyShowsNoSecretAndSavesNone)
{
    abrir();
    digitar(form->EditCSC, QStringLiteral("0123456789ABCDEF0123456789ABCDEF0123"));
    form->btnGravarClick();
    ASSERT_TRUE(form->isHidden());
    const QString csc = empresa1(QStringLiteral("NFCE_CSC"));

    const QString chave = app::TCriptografia::ChavePadrao();
    // The key belongs to the whole process, not to this fixture. The guard puts it back even when
    // an ASSERT leaves the test early; otherwise the tests that follow would run with the other
    // terminal's key.
    const auto restaurar = qScopeGuard([chave] { app::TCriptografia::DefinirChavePadrao(chave); });
    // The key is changed before abrir because the form reads the secrets while it opens.
    app::TCriptografia::DefinirChavePadrao(QStringLiteral("chave-de-outro-terminal-0123456789"));
    abrir();
    EXPECT_TRUE(form->EditCSC->text().isEmpty());
    ASSERT_FALSE(avisos().isEmpty());
    // The notice has to name the ChaveCriptografia setting, so the user knows which one differs
    // between the terminals.
    EXPECT_TRUE(avisos().last().contains(QStringLiteral("ChaveCriptografia"))) << avisos().last().toStdString();
    digitar(form->EditCSC, QStringLiteral("FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"));
    form->btnGravarClick();
    EXPECT_FALSE(form->isHidden());
    // The stored value is compared with the sealed text taken before the key changed, so even
    // sealing the same CSC again with the other key would be noticed.
    EXPECT_EQ(empresa1(QStringLiteral("NFCE_CSC")), csc);
}

// A database updated from an earlier version: no check value, the secrets in the older scrambled
// form, written by terminal A. Terminal B, whose key is another, is told on opening that it cannot
// read them and shows none; whatever it saves (the sender's name alone, or a secret typed again)
// is refused in words, never as "Operação inválida", with nothing written: no check value of its
// key, the sender's name and every secret as they were. A still reads them, and its own save
// gives the database its key and rewrites them sealed.
TEST_F(FrmConfigEmpresaTest, ATerminalThatCannotReadTheOlderSecretsSavesNothingAndTakesNothing)
{
    const QString chaveA = app::TCriptografia::ChavePadrao();
    const auto restaurar = qScopeGuard([chaveA] { app::TCriptografia::DefinirChavePadrao(chaveA); });
    const QString senha = QStringLiteral("s3nh@ do A1");
    const QString csc = QStringLiteral("0123456789ABCDEF0123456789ABCDEF0123");
    // Without this row the database has no check value, the state in which a save could wrongly
    // claim it for its own key.
    executar(QStringLiteral("DELETE FROM SEGREDOS_CHAVE"));
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_CERTIFICADO_SENHA = :P0, NFCE_CSC = :P1, EMAIL_SENHA = NULL, "
                            "EMAIL_NOME = 'LOJA UM' WHERE EMPRESA = 1"),
             {app::TCriptografia::Criptografar(senha), app::TCriptografia::Criptografar(csc)});
    // The company's certificate, which the password of the terminal that wrote them opens: the
    // proof that makes that terminal's key the database's.
    const QString pfx = home.file(QStringLiteral("certificados-loja/empresa.pfx"));
    QDir().mkpath(QFileInfo(pfx).absolutePath());
    {
        QFile f(pfx);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is protected with senha instead of the default test password, because the
        // password stored in the company row must be the one that opens it.
        f.write(TestPki::get().pfx(TestPki::Titular::Empresa, senha.toUtf8()));
    }
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_CERTIFICADO_LOCAL = :P0 WHERE EMPRESA = 1"), {pfx});
    // Both scrambled texts are kept as stored, so the checks after a refused save compare bytes
    // and not just what they decode to.
    const QString senhaGuardada = empresa1(QStringLiteral("NFE_CERTIFICADO_SENHA"));
    const QString cscGuardado = empresa1(QStringLiteral("NFCE_CSC"));
    const QString naoLe = QStringLiteral("não consegue ler os segredos da empresa");

    const struct
    {
        const char* caso;
        // A pointer to a member is used instead of a widget pointer, because abrir builds a new
        // form in each round and a widget taken earlier would be gone.
        QLineEdit* TFrmConfigEmpresa::*segredo; // nullptr: only the sender's name changes
    } casos[] = {
        {"the sender's name alone", nullptr},
        {"the certificate password typed again", &TFrmConfigEmpresa::EditSenhaA1},
        {"the CSC typed again", &TFrmConfigEmpresa::EditCSC},
        {"an e-mail password typed", &TFrmConfigEmpresa::EditSenhaEmail},
    };
    // The cases share one database without resetting it. That works because a refused save must
    // leave the rows untouched, so a case that wrote something would also break the ones after it.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Needed in each round, since the end of the previous one put terminal A's key back.
        app::TCriptografia::DefinirChavePadrao(QStringLiteral("chave-de-outro-terminal-0123456789"));
        presenter.clear();
        abrir();
        EXPECT_TRUE(form->EditSenhaA1->text().isEmpty());
        EXPECT_TRUE(form->EditCSC->text().isEmpty());
        ASSERT_EQ(avisos().size(), 1);
        EXPECT_TRUE(avisos().first().contains(naoLe)) << avisos().first().toStdString();

        // The sender's name is not a secret and would be valid by itself. Changing it in each case
        // shows that the refusal covers the whole save and not just the secrets.
        digitar(w<QLineEdit>("edtEmailNome"), QStringLiteral("OUTRO NOME"));
        if (c.segredo)
            digitar((*form).*(c.segredo), QStringLiteral("digitado em B"));
        // Drops the notice given on opening, so the count of 1 below belongs to the save.
        presenter.clear();
        form->btnGravarClick();
        EXPECT_FALSE(form->isHidden());
        ASSERT_EQ(avisos().size(), 1);
        EXPECT_TRUE(avisos().first().contains(naoLe)) << avisos().first().toStdString();
        EXPECT_FALSE(avisos().first().contains(QStringLiteral("Operação inválida"))) << avisos().first().toStdString();
        EXPECT_EQ(empresa1(QStringLiteral("EMAIL_NOME")), QStringLiteral("LOJA UM"));
        EXPECT_EQ(empresa1(QStringLiteral("NFE_CERTIFICADO_SENHA")), senhaGuardada);
        EXPECT_EQ(empresa1(QStringLiteral("NFCE_CSC")), cscGuardado);
        EXPECT_EQ(empresa1(QStringLiteral("EMAIL_SENHA")), QStringLiteral("<null>"));
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM SEGREDOS_CHAVE")), QStringLiteral("0"));
        // The counter is not reset between the cases, so 0 here covers the earlier rounds too.
        EXPECT_EQ(reaplicacoes, 0);

        // The terminal that wrote them still reads them.
        app::TCriptografia::DefinirChavePadrao(chaveA);
        // This reads by database and company number, not through the session, so the values come
        // from the stored row.
        const app::TSegredosEmpresa lidos = app::TSegredosEmpresa::Ler(banco(), 1);
        EXPECT_EQ(lidos.SenhaCertificado, senha);
        EXPECT_EQ(lidos.CSC, csc);
    }

    app::TCriptografia::DefinirChavePadrao(chaveA);
    presenter.clear();
    abrir();
    EXPECT_EQ(form->EditSenhaA1->text(), senha);
    // No notice on opening: with the right key, a missing check value alone is nothing to bother
    // the user with.
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join(QLatin1Char('\n')).toStdString();
    digitar(w<QLineEdit>("edtEmailNome"), QStringLiteral("OUTRO NOME"));
    form->btnGravarClick();
    EXPECT_TRUE(form->isHidden());
    EXPECT_EQ(empresa1(QStringLiteral("EMAIL_NOME")), QStringLiteral("OUTRO NOME"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM SEGREDOS_CHAVE")), QStringLiteral("1"));
    // The CSC was not typed in this round, yet it is sealed now. The certificate password opened
    // the company's file, which proved the key and let the save rewrite the older values.
    EXPECT_TRUE(empresa1(QStringLiteral("NFCE_CSC")).startsWith(QStringLiteral("G1:")));
    const app::TSegredosEmpresa lidos = app::TSegredosEmpresa::Ler(banco(), 1);
    EXPECT_EQ(lidos.SenhaCertificado, senha);
    EXPECT_EQ(lidos.CSC, csc);
}

TEST_F(FrmConfigEmpresaTest, SmtpPasswordTypedHereLetsTheMailServiceLogIn)
{
    // The test authority's certificate goes where the program looks for extra authorities, so that
    // the mail service accepts the TLS certificate of the local server.
    QDir().mkpath(home.file(QStringLiteral("Certificados/CA")));
    QFile ca(home.file(QStringLiteral("Certificados/CA/ac-testes.pem")));
    ASSERT_TRUE(ca.open(QIODevice::WriteOnly));
    ca.write(TestPki::get().caPem());
    // Closed here so that the whole certificate is on disk before the mail service needs it; the
    // QFile itself lives until the end of the test.
    ca.close();
    net::test::SmtpSinkOptions opcoes;
    // The server offers STARTTLS with a certificate issued by the test authority, so the login
    // below travels over an encrypted connection.
    opcoes.startTls = TestPki::get().novoContextoServidor(TestPki::Servidor::Confiavel);
    net::test::SmtpSink sink(opcoes);

    abrir();
    digitar(w<QLineEdit>("edtSmtpHost"), QStringLiteral("127.0.0.1"));
    // The port is known once the server is running, so it is typed from sink.port() and not
    // written as a constant.
    digitar(w<QLineEdit>("edtSmtpPorta"), QString::number(sink.port()));
    digitar(w<QLineEdit>("edtEmailUsuario"), QStringLiteral("loja@exemplo.com.br"));
    digitar(form->EditSenhaEmail, QStringLiteral("Senha Do E-mail"));
    form->btnGravarClick();
    ASSERT_TRUE(form->isHidden());
    EXPECT_NE(empresa1(QStringLiteral("EMAIL_SENHA")), QStringLiteral("Senha Do E-mail"));

    net::MailMessage mensagem;
    mensagem.to << QStringLiteral("cliente@exemplo.com");
    mensagem.subject = QStringLiteral("Teste");
    mensagem.body = QStringLiteral("ok");
    // The service is built from the session's data and not from the form, so host, port, user and
    // password have all passed through the save and, for the password, through sealing and
    // opening.
    masterdata::TServicoEmail(app::SessaoEmpresa().DadosEmpresa()).Enviar(mensagem);
    ASSERT_EQ(sink.mails().size(), 1);
    // The login holds user and password separated by a NUL byte. That byte is added as its own
    // QByteArray, because a C string literal would end at it.
    EXPECT_EQ(sink.mails().first().login, QByteArray("loja@exemplo.com.br") + QByteArray(1, '\0') + "Senha Do E-mail");
}

TEST_F(FrmConfigEmpresaTest, OnlyAdministratorsSeeTheEmissionKindTheCompanyKindAndTheCnpj)
{
    // User 5 gets the name ZOVUDA and signs in below under two spellings of it. Neither may open
    // the restricted fields: the decision must not rest on the user's name.
    executar(QStringLiteral("UPDATE CAD_USUARIO SET NOME = 'ZOVUDA' WHERE CODIGO = 5"));
    // With the view right the form does open for user 5, so what is hidden below is hidden for
    // lack of the administrator right.
    permitir(QStringLiteral("FrmConfigEmpresa"), {QStringLiteral("PERMISSAO_VISUALIZAR")});
    const struct
    {
        int usuario;
        const char* nome;
        bool ve;
    } casos[] = {{1, "Administrador", true}, {5, "ZOVUDA", false}, {5, "zovuda", false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        delete form.data();
        // The session is started directly, not through abrir, because the test has to choose the
        // exact name the session carries.
        app::SessaoUsuario().IniciarSessao(c.usuario, QString::fromLatin1(c.nome), QStringLiteral("u"), 1);
        form = new TFrmConfigEmpresa;
        form->show();
        // isVisible would be false for the administrator too, since the parent page is not the
        // current one. isHidden tells whether the widget itself was hidden.
        EXPECT_EQ(w<QWidget>("cbTipoFiscal")->isHidden(), !c.ve); // on a page not shown yet
        EXPECT_EQ(w<QWidget>("lblTipoFiscal")->isHidden(), !c.ve);
        EXPECT_EQ(w<QWidget>("pnTipoCadastro")->isVisible(), c.ve);
        EXPECT_EQ(w<QLineEdit>("EditCNPJ")->isEnabled(), c.ve);
        EXPECT_EQ(w<QWidget>("btnCNPJ")->isEnabled(), c.ve);
    }
}

// The settings (the certificate and the CSC among them) open only with the screen's view right;
// with it alone nothing is saved and no company is copied, each refused with the registers' text.
TEST_F(FrmConfigEmpresaTest, SettingsFollowTheUsersRights)
{
    abrir(5);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(avisos(), QStringList{"Erro|Você não tem permissão para acessar a tela \"Configuração e "
                                    "padronização do sistema\".\nEla pede o direito \"Visualizar\": peça-o a um "
                                    "administrador no Cadastro de Usuário."});

    permitir(QStringLiteral("FrmConfigEmpresa"), {QStringLiteral("PERMISSAO_VISUALIZAR")});
    // The right was granted after user 5 signed in. Ending the session makes the next abrir sign
    // in again with the new right.
    app::SessaoUsuario().EncerrarSessao();
    abrir(5);
    ASSERT_TRUE(form->isVisible());
    EXPECT_TRUE(w<QWidget>("btnGravar")->isHidden());
    EXPECT_TRUE(w<QWidget>("btnCadastrar")->isHidden());
    // The handlers are called although their buttons are hidden, so the two refusals expected
    // below must come from the handlers themselves.
    presenter.clear();
    w<QLineEdit>("EditCSC")->setText(QStringLiteral("NOVO-CSC"));
    form->btnGravarClick();
    form->btnCadastrarClick();
    EXPECT_EQ(avisos(), QStringList({"Erro|Você não tem permissão para alterar registros.",
                                     "Erro|Você não tem permissão para incluir registros."}));
    // Two companies are what SetUp left, so no copy was inserted.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CONFIG_EMPRESAS")).toInt(), 2);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(FrmConfigEmpresaTest, EveryPageFitsA1366By768Screen)
{
    abrir();
    auto* paginas = w<QTabWidget>("PageControl");
    for (int i = 0; i < paginas->count(); ++i) {
        SCOPED_TRACE(paginas->tabText(i).toStdString());
        paginas->setCurrentIndex(i);
        // Measured with each page current in turn. The minimum size says whether the window could
        // be shrunk to the screen, the actual size whether it has grown past it, so both are
        // checked.
        const QSize minimo = form->minimumSizeHint();
        EXPECT_LE(minimo.width(), 1366);
        // 768 less 60 leaves 708 pixels of height for the form.
        EXPECT_LE(minimo.height(), 768 - 60); // the task bar and the title bar
        EXPECT_LE(form->width(), 1366);
        EXPECT_LE(form->height(), 768 - 60);
    }
}

TEST_F(FrmConfigEmpresaTest, CadastrarEmpresaTwiceCopiesTheSelectedCompanyWhichStaysSelected)
{
    // Recognisable values in company 1, so that a copied column can be told from a default: a
    // path, a host, the number 41 and a logo.
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_CERTIFICADO_LOCAL = '/c/a1.pfx', EMAIL_SMTPHOST = 'smtp.loja', "
                            "NFCE_SEQUENCIA = 41, IMG_LOGO = :P0 WHERE EMPRESA = 1"),
             {QByteArray("logo")});
    abrir();
    for (int vez = 0; vez < 2; ++vez) {
        // The answer is queued before the click because the question opens and is answered inside
        // the handler. One answer is needed per copy.
        presenter.answer(true); // "Tem certeza..."
        form->btnCadastrarClick();
    }
    // EMPRESA > 2 leaves out the two companies of SetUp, so the rows are the two copies. Both must
    // be equal, with the two names replaced by the placeholder and the settings carried over,
    // including the counter 41. The logo is a blob, so the query turns it into a word that can be
    // compared as text.
    EXPECT_EQ(linhas(QStringLiteral("SELECT RAZAO_SOCIAL, NOME_FANTASIA, NFE_CERTIFICADO_LOCAL, EMAIL_SMTPHOST, NFCE_SEQUENCIA, "
                                    "CONF_ESTOQUENEGATIVO, NFCE_QRCODE, PLA_CONTAS_COMISSAO, PLA_CONTAS_DESC_CONCEDIDO, "
                                    "IIF(IMG_LOGO IS NULL, 'sem logo', 'logo') FROM CONFIG_EMPRESAS WHERE EMPRESA > 2")),
              QStringList(2, QStringLiteral("<Nova Empresa>|<Nova Empresa>|/c/a1.pfx|smtp.loja|41|SIM|2|283|331|logo")));
    EXPECT_TRUE(avisos().last().endsWith(QStringLiteral("Na próxima tela, selecione a nova empresa para efetuar as "
                                                        "alterações que desejar.")));
    // Both the form's record and the session must still be on company 1, or the user would go on
    // editing a copy without noticing.
    EXPECT_EQ(form->QryParametros.value(QStringLiteral("EMPRESA")).toInt(), 1);
    EXPECT_EQ(app::SessaoEmpresa().DadosEmpresa().EMPRESA, 1);
}

TEST_F(FrmConfigEmpresaTest, DuplicateCnpjIsReportedAndEmptied)
{
    abrir();
    digitar(w<QLineEdit>("EditCNPJ"), QStringLiteral("11222333000181"));
    // The exit handler is called directly, because the focus does not leave the field in this
    // test. The digits typed match the stored 11.222.333/0001-81 of company 2, so the comparison
    // must not depend on punctuation.
    form->EditCNPJExit();
    ASSERT_FALSE(avisos().isEmpty());
    // section drops what comes before the first bar and keeps the rest, so the text is compared
    // alone; the title is checked on the next line.
    EXPECT_EQ(avisos().last().section(QLatin1Char('|'), 1),
              QStringLiteral("CNPJ informado já está cadastrado.\n\nCódigo: 2\nNome: Loja Dois"));
    EXPECT_EQ(titulosDasMensagens().last(), QStringLiteral("Cadastro de Emprersa"));
    // The record is checked as well as the widget, since a value left in the record would still be
    // saved.
    EXPECT_TRUE(form->QryParametros.value(QStringLiteral("CNPJ")).toString().isEmpty());
    EXPECT_TRUE(w<QLineEdit>("EditCNPJ")->text().isEmpty());
}

TEST_F(FrmConfigEmpresaTest, SaveWritesThisTerminalOfThisCompanyAndTakesEffectAtOnce)
{
    abrir();
    // Two rows carry this terminal's name, so the test makes sure that the form starts on the one
    // of company 1 before changing it.
    ASSERT_EQ(form->QryTerminal.value(QStringLiteral("NOME")).toString(), terminal);
    ASSERT_EQ(form->QryTerminal.value(QStringLiteral("EMPRESA")).toInt(), 1);
    escolher(w<tolv::ui::DbComboBox>("cbFormatoImpressao"), QStringLiteral("Bobina (40 Colunas)"));
    digitar(w<QLineEdit>("edtRazaoSocial"), QStringLiteral("LOJA UM LTDA"));
    presenter.clear();
    form->btnGravarClick();

    EXPECT_TRUE(form->isHidden());
    EXPECT_EQ(avisos(), QStringList{QStringLiteral("Sucesso|Configurações gravadas.")});
    // The visible choice "Bobina (40 Colunas)" is stored as PDV. The row of company 2 must keep
    // ESCPOS although it has the same terminal name.
    EXPECT_EQ(linhas(QStringLiteral("SELECT EMPRESA, NFCE_DANFE FROM CONFIG_TERMINAIS WHERE NOME = :P0 ORDER BY EMPRESA"),
                     {terminal}),
              (QStringList{QStringLiteral("1|PDV"), QStringLiteral("2|ESCPOS")}));
    EXPECT_EQ(empresa1(QStringLiteral("RAZAO_SOCIAL")), QStringLiteral("LOJA UM LTDA"));
    // The session is checked beside the database: the new settings must apply without restarting
    // or signing in again.
    EXPECT_EQ(app::SessaoEmpresa().TerminalAtual().NFCE_DANFE, QStringLiteral("PDV"));
    EXPECT_EQ(app::SessaoEmpresa().DadosEmpresa().RAZAO_SOCIAL, QStringLiteral("LOJA UM LTDA"));
    EXPECT_EQ(reaplicacoes, 1);
}

// What fails after the save committed (the NF-e settings re-applied on this computer) is said as
// such, with its reason in words: the settings were saved, never a failed save.
TEST_F(FrmConfigEmpresaTest, AFailureAfterTheSaveSaysTheSettingsWereSaved)
{
    // Takes the place of the counter set in SetUp and fails as a missing certificate would. It is
    // installed before the save, since the save is what calls it.
    masterdata::TConfiguracaoEmpresa::DefinirReaplicacaoNFe(
        [] { throw core::UserMessageError(QStringLiteral("O certificado digital não foi encontrado.")); });
    abrir();
    digitar(w<QLineEdit>("edtRazaoSocial"), QStringLiteral("LOJA UM LTDA"));
    form->btnGravarClick();
    EXPECT_TRUE(form->isHidden());
    EXPECT_EQ(empresa1(QStringLiteral("RAZAO_SOCIAL")), QStringLiteral("LOJA UM LTDA"));
    // Exactly one notice: the failure and the fact that the settings were saved are told together,
    // with no separate success message.
    ASSERT_EQ(avisos().size(), 1);
    EXPECT_TRUE(avisos().first().contains(QStringLiteral("As configurações foram gravadas")))
        << avisos().first().toStdString();
    EXPECT_TRUE(avisos().first().contains(QStringLiteral("O certificado digital não foi encontrado.")))
        << avisos().first().toStdString();
}

TEST_F(FrmConfigEmpresaTest, ChangesOfAnotherTerminalChosenInTheGridAreKeptUntilTheSave)
{
    abrir();
    ASSERT_EQ(w<QTableWidget>("gridTerminais")->rowCount(), 2);
    // The grid's row order is not assumed. If the form starts on row 0 the other terminal is row
    // 1, and the reverse, so outra and esta are 1 and 0 or 0 and 1.
    const int outra = form->QryTerminal.currentRow() == 0 ? 1 : 0;
    const int esta = 1 - outra;
    // Changing the grid's current cell also moves the record of QryTerminal, which the next line
    // confirms before the combo is used.
    w<QTableWidget>("gridTerminais")->setCurrentCell(outra, 0);
    ASSERT_EQ(form->QryTerminal.value(QStringLiteral("EMPRESA")).toInt(), 2);
    escolher(w<tolv::ui::DbComboBox>("cbAbrirGaveta"), QStringLiteral("Sim"));
    w<QTableWidget>("gridTerminais")->setCurrentCell(esta, 0); // back: the change stays pending
    // Each row keeps its own value: the SIM pending on company 2's row must not show on this one.
    EXPECT_EQ(form->QryTerminal.value(QStringLiteral("ABRIRGAVETA")).toString(), QStringLiteral("NAO"));
    w<QTableWidget>("gridTerminais")->setCurrentCell(outra, 0);
    EXPECT_EQ(form->QryTerminal.value(QStringLiteral("ABRIRGAVETA")).toString(), QStringLiteral("SIM"));
    form->btnGravarClick();
    // One save writes the pending change of company 2's row and leaves company 1's at NAO.
    EXPECT_EQ(linhas(QStringLiteral("SELECT EMPRESA, ABRIRGAVETA FROM CONFIG_TERMINAIS WHERE NOME = :P0 ORDER BY EMPRESA"),
                     {terminal}),
              (QStringList{QStringLiteral("1|NAO"), QStringLiteral("2|SIM")}));
}

// "Nº da Última NFC-e" or "Última Sequência NF-e" lowered below a number SEFAZ already holds
// (authorised or denied) of its model is asked first; "Não" keeps the stored number. Raising it,
// the other model's numbers or another company's ask nothing.
TEST_F(FrmConfigEmpresaTest, LoweringTheLastNumberBelowAnAuthorisedOneAsksFirst)
{
    // The same scenario runs for both models, with tipo and outro swapped. The comma in the
    // expected document text keeps "10" from matching a longer number such as 100.
    const struct
    {
        const char* tipo;
        const char* outro;
        const char* coluna;
        const char* edit;
        QString titulo;
        QString documento;
    } modelos[] = {
        {"NFCE", "NFE", "NFCE_SEQUENCIA", "edtNFCeSequencia", QStringLiteral("Nº da Última NFC-e"), QStringLiteral("NFC-e 10,")},
        {"NFE", "NFCE", "NFE_SEQUENCIA", "edtNFeSequencia", QStringLiteral("Última Sequência NF-e"), QStringLiteral("NF-e 10,")},
    };
    int codigo = 0;
    for (const auto& m : modelos) {
        SCOPED_TRACE(m.tipo);
        executar(QStringLiteral("DELETE FROM VENDAS"));
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFCE_SEQUENCIA = 10, NFE_SEQUENCIA = 10 WHERE EMPRESA = 1"));
        // Just the first two rows count, 9 authorised (100) and 10 denied (302), so the highest
        // number held is 10. The other three are decoys: 30 has neither code, 50 belongs to
        // company 2 and 60 to the other model. A question naming 30, 50 or 60 would mean that a
        // filter is gone.
        const struct { int empresa; const char* tipo; int numero; const char* situacao; } vendas[] = {
            {1, m.tipo, 9, "100"}, {1, m.tipo, 10, "302"}, {1, m.tipo, 30, "0"}, {2, m.tipo, 50, "100"}, {1, m.outro, 60, "100"}};
        for (const auto& v : vendas)
            executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, TIPO_NF, NUMERO_NOTAFISCAL, NFE_SITUACAOCODIGO) "
                                    "VALUES (:P0, :P1, :P2, :P3, :P4)"),
                     {++codigo, v.empresa, QString::fromLatin1(v.tipo), v.numero, QString::fromLatin1(v.situacao)});
        // "Não" saves nothing (not the counter, not the screen's other edits) and says so; the
        // screen stays open with the counter back at its stored number.
        const struct { const char* caso; const char* digitado; bool resposta; int perguntas; const char* gravado; bool salva; } casos[] = {
            {"lowered, answered no", "8", false, 1, "10", false},
            {"lowered, answered yes", "8", true, 1, "8", true},
            {"raised from 10", "12", false, 0, "12", true},
        };
        for (const auto& c : casos) {
            SCOPED_TRACE(c.caso);
            // The accepted case saves OUTRO NOME, so the name is put back; otherwise the next
            // check could not tell an old value from a new one.
            executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET EMAIL_NOME = 'LOJA UM' WHERE EMPRESA = 1"));
            abrir();
            digitar(w<QLineEdit>(m.edit), QString::fromLatin1(c.digitado));
            digitar(w<QLineEdit>("edtEmailNome"), QStringLiteral("OUTRO NOME"));
            presenter.clear();
            if (c.perguntas) // an answer nothing asks for would be left for the next case's question
                presenter.answer(c.resposta);
            form->btnGravarClick();
            const auto perguntas = presenter.shown(ui::AutoPresenter::Kind::Question);
            ASSERT_EQ(perguntas.size(), c.perguntas);
            if (c.perguntas) {
                EXPECT_EQ(perguntas[0].title, m.titulo);
                // The question must show both the number typed, here 8, and the document that
                // stands in its way.
                EXPECT_TRUE(perguntas[0].text.contains(QStringLiteral("(8)"))) << perguntas[0].text.toStdString();
                EXPECT_TRUE(perguntas[0].text.contains(m.documento)) << perguntas[0].text.toStdString();
            }
            EXPECT_EQ(form->isHidden(), c.salva);
            EXPECT_EQ(empresa1(QString::fromLatin1(m.coluna)), QString::fromLatin1(c.gravado));
            EXPECT_EQ(empresa1(QStringLiteral("EMAIL_NOME")), c.salva ? QStringLiteral("OUTRO NOME") : QStringLiteral("LOJA UM"));
            if (!c.salva) {
                ASSERT_EQ(avisos().size(), 1);
                EXPECT_TRUE(avisos().first().contains(QStringLiteral("Nada foi gravado"))) << avisos().first().toStdString();
                // After "Não" just the counter returns to the stored 10. The other edit stays on
                // the screen, so the user can save again without typing it twice.
                EXPECT_EQ(w<QLineEdit>(m.edit)->text(), QStringLiteral("10"));
                EXPECT_EQ(w<QLineEdit>("edtEmailNome")->text(), QStringLiteral("OUTRO NOME"));
                form->close();
            }
        }
    }
}

TEST_F(FrmConfigEmpresaTest, InvalidStateRegistrationStopsTheSaveWithNothingWritten)
{
    abrir();
    // A terminal setting and a company setting are both changed, so the checks below show that
    // neither table was written when the registration number is refused.
    escolher(w<tolv::ui::DbComboBox>("cbFormatoImpressao"), QStringLiteral("Tela (Formato A4)"));
    digitar(w<QLineEdit>("edtRazaoSocial"), QStringLiteral("NOME NOVO"));
    digitar(w<QLineEdit>("edtIE"), QStringLiteral("123"));
    form->btnGravarClick();
    EXPECT_FALSE(form->isHidden());
    EXPECT_TRUE(avisos().last().endsWith(QStringLiteral("Isncrição Estadua Invalida!")));
    // Loja Um is the name the company had before the test, not the one typed above.
    EXPECT_EQ(empresa1(QStringLiteral("RAZAO_SOCIAL")), QStringLiteral("Loja Um"));
    EXPECT_EQ(valor(QStringLiteral("SELECT NFCE_DANFE FROM CONFIG_TERMINAIS WHERE NOME = :P0 AND EMPRESA = 1"), {terminal}),
              QStringLiteral("PDV")); // as the terminal was registered, not the format chosen here
    EXPECT_EQ(reaplicacoes, 0);
}

// A model other than 55 or a series 0 is refused where it is typed, in words, the focus on it, and
// nothing is written.
TEST_F(FrmConfigEmpresaTest, AnNFeModelOrSeries0StopsTheSave)
{
    const struct
    {
        const char *campo, *texto, *recusa;
    } casos[] = {
        {"edtNFeModelo", "0", "O modelo da NF-e informado (0) não existe: a NF-e é o modelo 55."},
        {"edtNFeSerie", "0", "A série da NF-e informada (0) não serve: informe uma série de 1 a 999."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.campo);
        // A new form in each round drops the invalid value typed in the previous case, so one
        // refusal cannot hide the other.
        abrir();
        digitar(w<QLineEdit>("edtRazaoSocial"), QStringLiteral("NOME NOVO"));
        digitar(w<QLineEdit>(c.campo), QString::fromLatin1(c.texto));
        presenter.clear();
        form->btnGravarClick();
        EXPECT_FALSE(form->isHidden());
        ASSERT_FALSE(avisos().isEmpty());
        EXPECT_TRUE(avisos().last().endsWith(QString::fromUtf8(c.recusa))) << avisos().last().toStdString();
        EXPECT_EQ(form->focusWidget(), w<QLineEdit>(c.campo));
        // One query checks the valid edit and both restricted fields: the name typed must not have
        // been saved, and model 55 and series 1 must still be there.
        EXPECT_EQ(linhas(QStringLiteral("SELECT RAZAO_SOCIAL, NFE_MODELO, NFE_SERIE FROM CONFIG_EMPRESAS WHERE EMPRESA = 1")),
                  QStringList{QStringLiteral("Loja Um|55|1")});
        EXPECT_EQ(reaplicacoes, 0);
        form->close();
    }
}

// The SMTP user is the sender of every message: a user that is not an address is refused where it
// is typed, naming the field, and nothing is written.
TEST_F(FrmConfigEmpresaTest, AnSmtpUserThatIsNotAnAddressStopsTheSave)
{
    abrir();
    // A valid change typed along with the bad user, so that a save that went through in part would
    // show in RAZAO_SOCIAL.
    digitar(w<QLineEdit>("edtRazaoSocial"), QStringLiteral("NOME NOVO"));
    digitar(w<QLineEdit>("edtEmailUsuario"), QStringLiteral("loja"));
    form->btnGravarClick();
    EXPECT_FALSE(form->isHidden());
    ASSERT_FALSE(avisos().isEmpty());
    EXPECT_TRUE(avisos().last().contains(QStringLiteral("O usuário do e-mail \"loja\" não é um endereço de e-mail")))
        << avisos().last().toStdString();
    EXPECT_TRUE(avisos().last().contains(QStringLiteral("campo \"Usuário\""))) << avisos().last().toStdString();
    EXPECT_EQ(empresa1(QStringLiteral("RAZAO_SOCIAL")), QStringLiteral("Loja Um"));
    EXPECT_NE(empresa1(QStringLiteral("EMAIL_USUARIO")), QStringLiteral("loja"));
    EXPECT_EQ(reaplicacoes, 0);
}

TEST_F(FrmConfigEmpresaTest, A3ButtonInformsForOpenSslAndPicksFromTheStoreOtherwise)
{
    abrir();
    form->Button3Click();
    EXPECT_EQ(avisos(), QStringList{QStringLiteral(
                            "Informação|[Tipo de SSL] Para ler número de série de certificado digital,\nutilize WinCrypt ou Capicom.")});

    gravarPfx(QStringLiteral("empresa.pfx"), TestPki::Titular::Empresa);
    gravarPfx(QStringLiteral("outra.pfx"), TestPki::Titular::OutraEmpresa);
    escolher(w<tolv::ui::DbComboBox>("cbSSLTipo"), QStringLiteral("WinCrypt"));
    // The listing has to open the .pfx files to read holder and serial, and this password opens
    // both of them.
    form->EditSenhaA1->setText(QString::fromLatin1(TestPki::senhaA1()));
    const QString escolhida = TestPki::get().serie(TestPki::Titular::OutraEmpresa);
    QStringList listados;
    // The lambda is queued now and runs while Button3Click has the dialog open. It captures by
    // reference, so listados and escolhida must live until that click returns.
    presenter.answerDialog([&](QDialog& dialogo) {
        auto* grade = dialogo.findChild<QTableWidget*>(QStringLiteral("GradeCertificados"));
        // If the table is missing, the loop does not run and the list stays empty, so the
        // comparison below fails instead of the test crashing. Column 0 is the holder, 1 the CNPJ
        // and 2 the serial that identifies the row to select.
        for (int i = 0; grade && i < grade->rowCount(); ++i) {
            listados << grade->item(i, 0)->text() + QLatin1Char('|') + grade->item(i, 1)->text();
            if (grade->item(i, 2)->text() == escolhida)
                grade->selectRow(i);
        }
        return int(QDialog::Accepted);
    });
    form->Button3Click();
    EXPECT_EQ(listados, (QStringList{QStringLiteral("LOJA TESTE LTDA|11222333000181"),
                                     QStringLiteral("OUTRA LOJA LTDA|11444777000161")}));
    // The serial has to reach the record, which is what gets saved, and the field the user sees.
    EXPECT_EQ(form->QryParametros.value(QStringLiteral("NFE_CERTIFICADO_NUMSERIE")).toString(), escolhida);
    EXPECT_EQ(w<QLineEdit>("edtNumSerie")->text(), escolhida);
}

// A certificate on a token (SoftHSM2, named in config.ini) is listed beside the files, marked A3;
// picking it asks its PIN through the masked PIN window and stores its serial.
TEST_F(FrmConfigEmpresaTest, A3ButtonListsTheTokenCertificateBesideTheFilesAndAsksItsPin)
{
    ASSERT_FALSE(test::TokenSoftHsm::modulo().isEmpty()) << "o módulo do SoftHSM2 falta: scripts/setup instala softhsm2";
    auto objetos = test::TokenSoftHsm::deP12(TestPki::get().pfx(TestPki::Titular::Empresa), TestPki::senhaA1());
    test::TokenSoftHsm token(home.file(QStringLiteral("softhsm")), objetos);
    // The objects are needed just to fill the token, so they are released once it has been built.
    test::TokenSoftHsm::liberar(objetos);
    ASSERT_EQ(token.erro(), QString());
    QDir().mkpath(home.file(QStringLiteral("Certificados")));
    QFile pfx(home.file(QStringLiteral("Certificados/outra.pfx")));
    ASSERT_TRUE(pfx.open(QIODevice::WriteOnly));
    // This file has an empty password because the test types none in the form; it can be listed
    // that way beside the token.
    pfx.write(TestPki::get().pfx(TestPki::Titular::OutraEmpresa, QByteArray()));
    pfx.close();
    {
        // The module has to be in config.ini before the certificates are listed. The inner scope
        // ends the IniFile's life once it is saved.
        core::IniFile ini(home.file(QStringLiteral("config.ini")));
        ini.writeString(QStringLiteral("Certificados"), QStringLiteral("ModulosPKCS11"), test::TokenSoftHsm::modulo());
        ini.save();
    }

    abrir();
    escolher(w<tolv::ui::DbComboBox>("cbSSLTipo"), QStringLiteral("WinCrypt"));
    const QString escolhida = TestPki::get().serie(TestPki::Titular::Empresa);
    QStringList listados;
    presenter.answerDialog([&](QDialog& dialogo) {
        auto* grade = dialogo.findChild<QTableWidget*>(QStringLiteral("GradeCertificados"));
        for (int i = 0; grade && i < grade->rowCount(); ++i) {
            listados << grade->item(i, 0)->text() + QLatin1Char('|') + grade->item(i, 4)->text();
            if (grade->item(i, 2)->text() == escolhida)
                grade->selectRow(i);
        }
        return int(QDialog::Accepted);
    });
    QStringList textosPIN;
    // Starts at Normal, so the Password value expected below can come just from the PIN window
    // having been opened and inspected.
    QLineEdit::EchoMode eco = QLineEdit::Normal;
    // This is the second answer queued: the certificate list takes the first and the PIN window
    // takes this one. The order of the two calls must follow the order in which the windows open.
    presenter.answerDialog([&](QDialog& dialogo) {
        for (auto* rotulo : dialogo.findChildren<QLabel*>())
            textosPIN << rotulo->text();
        auto* pin = dialogo.findChild<QLineEdit*>(QStringLiteral("edtPIN"));
        // Without the PIN field the dialog is rejected, so the click returns and the checks below
        // report the failure.
        if (!pin)
            return int(QDialog::Rejected);
        eco = pin->echoMode();
        QTest::keyClicks(pin, QString::fromLatin1(test::TokenSoftHsm::pin()));
        return int(QDialog::Accepted);
    });
    form->Button3Click();
    // Warnings are looked at first, because their text explains a failed listing or PIN better
    // than the list comparisons that follow.
    for (const QString& aviso : avisos())
        EXPECT_FALSE(aviso.startsWith(QStringLiteral("Aviso|"))) << aviso.toStdString();
    // The file comes first and is marked A1, the token's certificate comes after it and is marked
    // A3.
    EXPECT_EQ(listados, (QStringList{QStringLiteral("OUTRA LOJA LTDA|A1"), QStringLiteral("LOJA TESTE LTDA|A3")}));
    EXPECT_EQ(textosPIN, (QStringList{QStringLiteral("Informe o PIN do certificado"),
                                      QStringLiteral("LOJA TESTE LTDA — Token: ") + test::TokenSoftHsm::rotulo()}));
    EXPECT_EQ(eco, QLineEdit::Password);
    EXPECT_EQ(form->QryParametros.value(QStringLiteral("NFE_CERTIFICADO_NUMSERIE")).toString(), escolhida);
    // token is a local object and is destroyed when the test body ends, before TearDown would
    // delete the form, so the form has to be deleted here.
    delete form.data(); // the component lets the token go before the token's folder goes
}

TEST_F(FrmConfigEmpresaTest, CertificateCheckReportsExpiryDetailsOrTheLoadError)
{
    const QString vencido = gravarPfx(QStringLiteral("vencido.pfx"), TestPki::Titular::VencidoOntem);
    const QString valido = gravarPfx(QStringLiteral("valido.pfx"), TestPki::Titular::Empresa);
    const QString senha = QString::fromLatin1(TestPki::senhaA1());
    const struct
    {
        QString arquivo;
        QString senha;
        // Just the start is compared, because the validity date and the reason for a load error
        // vary.
        QString inicio; // "title|text" start of the message
    } casos[] = {
        {vencido, senha, QStringLiteral("Informação|ATENÇÃO: Certificado vencido desde %1!")
                             .arg(QDate::currentDate().addDays(-1).toString(QStringLiteral("dd/MM/yyyy")))},
        {valido, senha, QStringLiteral("Informação|Detalhes do certificado:\n• Titular: LOJA TESTE LTDA\n"
                                       "• CNPJ/CPF: 11222333000181\n• Validade: ")},
        {valido, QStringLiteral("errada"), QStringLiteral("Aviso|Erro ao carregar o certificado: ")},
        {valido, QString(), QStringLiteral("Aviso|Senha obrigatória!")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.inicio.toStdString());
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_CERTIFICADO_LOCAL = :P0 WHERE EMPRESA = 1"), {c.arquivo});
        abrir();
        // Opening the form may give notices of its own; they are dropped so that the count below
        // is that of the check.
        presenter.clear();
        form->EditSenhaA1->setText(c.senha);
        form->btnValidarCertificadoClick();
        ASSERT_EQ(avisos().size(), 1);
        EXPECT_TRUE(avisos().first().startsWith(c.inicio)) << avisos().first().toStdString();
        // The check just reports: the chosen path stays in the record even when the certificate is
        // expired or does not open.
        EXPECT_EQ(form->QryParametros.value(QStringLiteral("NFE_CERTIFICADO_LOCAL")).toString(), c.arquivo);
    }
}

// The A1 picker opens where the certificate is: beside the file chosen before, else in the
// certificate store under the base folder (else the base folder), not where the program was started.
TEST_F(FrmConfigEmpresaTest, CertificatePickerOpensAtTheChosenFileOrTheCertificateStore)
{
    const QString outra = home.file(QStringLiteral("outra/pasta"));
    QDir().mkpath(outra);
    // The path that the picker returns in each case. In the case without a store the file has been
    // deleted by then, and the path is still taken as answered.
    const QString loja = gravarPfx(QStringLiteral("loja.pfx"), TestPki::Titular::Empresa);
    const struct
    {
        const char* nome;
        QString gravado;   // NFE_CERTIFICADO_LOCAL before the click
        bool comLoja;      // whether <base>/Certificados exists
        QString proposta;  // the folder the picker is opened at
    } casos[] = {
        {"nothing chosen, the store", QString(), true, home.file(QStringLiteral("Certificados"))},
        {"nothing chosen, no store", QString(), false, QDir(home.path()).absolutePath()},
        {"beside the chosen file", outra + QStringLiteral("/a1.pfx"), true, outra},
        {"the chosen file's folder gone", home.file(QStringLiteral("sumiu/a1.pfx")), true,
         home.file(QStringLiteral("Certificados"))},
        {"a Windows path of another machine", QStringLiteral("C:\\Certificados\\a1.pfx"), true,
         home.file(QStringLiteral("Certificados"))},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // The cases create or remove the store as they need it, so they do not depend on their
        // order. gravarPfx makes the folder again after a case that removed it.
        if (c.comLoja)
            gravarPfx(QStringLiteral("loja.pfx"), TestPki::Titular::Empresa);
        else
            QDir(home.file(QStringLiteral("Certificados"))).removeRecursively();
        // An empty path is bound as NULL, the state of a company for which no certificate was
        // chosen.
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_CERTIFICADO_LOCAL = :P0 WHERE EMPRESA = 1"),
                 {c.gravado.isEmpty() ? QVariant() : QVariant(c.gravado)});
        abrir();
        presenter.clear();
        presenter.answerPath(loja);
        form->btnCertificadoClick();
        const QList<ui::AutoPresenter::Shown> pickers = presenter.shown(ui::AutoPresenter::Kind::OpenFile);
        ASSERT_EQ(pickers.size(), 1);
        ASSERT_FALSE(pickers.first().labels.isEmpty());
        // The first label of the picker is the folder it was opened at. Both sides are cleaned so
        // that a different way of writing the same folder does not count as a difference.
        EXPECT_EQ(QDir::cleanPath(pickers.first().labels.first()), QDir::cleanPath(c.proposta));
        EXPECT_EQ(form->QryParametros.value(QStringLiteral("NFE_CERTIFICADO_LOCAL")).toString(), loja);
    }
}

TEST_F(FrmConfigEmpresaTest, PrinterPageListsTheModelsAndThePortsOfThisMachine)
{
    // The stored port and model are neither the first of their kind nor left empty, so the checks
    // on currentText show that the form selected what was saved.
    executar(QStringLiteral("UPDATE CONFIG_TERMINAIS SET PORTAESCPOS = '/dev/ttyS4', MODELOESCPOS = 'ppEscBematech' "
                            "WHERE NOME = :P0 AND EMPRESA = 1"),
             {terminal});
    // Fixed sources for the ports and the printer names replace those of the computer, so the
    // expected list is the same wherever the test runs.
    masterdata::TListasImpressora::DefinirFontes({[] { return QStringList{"/dev/ttyS4", "/dev/ttyUSB3"}; },
                                                  [] { return QStringList{"TERMICA"}; }});
    abrir();
    w<QTabWidget>("PageControl")->setCurrentWidget(w<QWidget>("TabNFCe"));
    w<QTabWidget>("PageControlTerminal")->setCurrentWidget(w<QWidget>("TabSheet3"));
    QStringList portas, modelos;
    for (int i = 0; i < w<QComboBox>("cbPortaEscPos")->count(); ++i)
        portas << w<QComboBox>("cbPortaEscPos")->itemText(i);
    for (int i = 0; i < w<QComboBox>("cbModeloEscPos")->count(); ++i)
        modelos << w<QComboBox>("cbModeloEscPos")->itemText(i);
    // The order is part of the check: the ports found come first, then the printer TERMICA as
    // RAW:TERMICA, then the fixed suggestions and the default file. /dev/ttyS4 and /dev/ttyUSB3
    // appear because the sources gave them; they are not among the suggestions.
    EXPECT_EQ(portas, (QStringList{"/dev/ttyS4", "/dev/ttyUSB3", "RAW:TERMICA", "TCP:192.168.0.100:9100", "/dev/ttyS0",
                                   "/dev/ttyS1", "/dev/ttyUSB0", "/dev/ttyUSB1",
                                   masterdata::TListasImpressora::ArquivoPadrao()}));
    EXPECT_EQ(modelos, masterdata::TListasImpressora::Modelos());
    EXPECT_EQ(w<QComboBox>("cbPortaEscPos")->currentText(), QStringLiteral("/dev/ttyS4"));
    EXPECT_EQ(w<QComboBox>("cbModeloEscPos")->currentText(), QStringLiteral("ppEscBematech"));

    // This address is not in the list, so the combo must accept free text and the save must store
    // it as typed.
    w<QComboBox>("cbPortaEscPos")->setCurrentText(QStringLiteral("TCP:10.0.0.7:9100"));
    form->btnGravarClick();
    EXPECT_EQ(valor(QStringLiteral("SELECT PORTAESCPOS FROM CONFIG_TERMINAIS WHERE NOME = :P0 AND EMPRESA = 1"), {terminal}),
              QStringLiteral("TCP:10.0.0.7:9100"));
}

} // namespace
