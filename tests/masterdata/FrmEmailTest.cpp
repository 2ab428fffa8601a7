// The e-mail form on the offscreen platform: the company's mail settings from a copy of the
// program's database, mail received by the loopback mail sink of the network tests (TLS with the
// test CA, which the test's base folder trusts).
#include "app/FormTestSupport.h"
#include "support/SmtpSink.h"
#include "support/TestPki.h"

#include "app/configuracao/Criptografia.h"
#include "masterdata/DocumentoFiscalEmail.h"
#include "masterdata/FrmEmail.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <optional>

using namespace tolv;
using masterdata::TFrmEmail;
using net::test::ReceivedMail;
using net::test::SmtpSink;
using net::test::SmtpSinkOptions;
using tolv::test::TestPki;
using ui::AutoPresenter;

namespace {

// Checks what TFrmEmail sends and reports, reading both ends of each attempt: the mails a local
// SMTP sink received and the messages presenter recorded. A test starts a sink, passes its port to
// configurarEmpresa, which writes company 1's mail settings and selects the company, then calls
// abrir and presses a button or key. This order matters, because the port exists only once the
// sink does. A form that closes frees itself, so it is held in a QPointer; one that stays open
// must be deleted before abrir is called again.
const QByteArray SenhaSmtp = "senha do e-mail";

// A fiscal document as the fiscal component will hand one in: its XML and printout in memory.
class DocumentoDeTeste : public masterdata::IDocumentoFiscalEmail
{
public:
    // The type of each request is recorded, so a test can check which one the form passed and that
    // it asked once. The same two files are returned for any type.
    QList<net::MailAttachment> AnexosDoDocumento(const QString& ATipo) override
    {
        tipos << ATipo;
        return {net::MailAttachment::fromData(QStringLiteral("35260111222333000181550010000001231000001234-nfe.xml"),
                                              "<nfeProc>ok</nfeProc>", "application/xml"),
                net::MailAttachment::fromData(QStringLiteral("DANFE 123.pdf"), "%PDF-1.4 danfe", "application/pdf")};
    }
    QStringList tipos;
};

class FrmEmailTest : public test::FormFixture
{
protected:
    // The sink's certificate comes from the test CA, so the CA file has to be on disk before a
    // form sends. ca is closed, and so flushed, when SetUp returns.
    void SetUp() override
    {
        FormFixture::SetUp();
        QDir().mkpath(home.file(QStringLiteral("Certificados/CA")));
        QFile ca(home.file(QStringLiteral("Certificados/CA/ac-testes.pem")));
        ASSERT_TRUE(ca.open(QIODevice::WriteOnly));
        ca.write(TestPki::get().caPem());
    }

    // Covers tests that leave the form open; after a close the pointer is null and delete does
    // nothing. The form goes before the base fixture's own teardown.
    void TearDown() override
    {
        delete form.data();
        FormFixture::TearDown();
    }

    // A sink offering STARTTLS (the company's 'NAO') or speaking TLS from the first byte ('SIM').
    static std::unique_ptr<SmtpSink> novoSink(bool implicito = false, bool recusarLogin = false)
    {
        // Exactly one of the two contexts is set, so the sink speaks only the mode asked for. Both
        // branches are lvalues, which lets the conditional expression be assigned to.
        SmtpSinkOptions opcoes;
        (implicito ? opcoes.implicitTls : opcoes.startTls) =
            TestPki::get().novoContextoServidor(TestPki::Servidor::Confiavel);
        opcoes.refuseLogin = recusarLogin;
        return std::make_unique<SmtpSink>(opcoes);
    }

    // Company 1's mail settings pointing at the sink, then company 1 selected.
    void configurarEmpresa(int porta, const QString& ssl = QStringLiteral("NAO"))
    {
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET EMAIL_SMTPHOST = '127.0.0.1', EMAIL_SMTPPORTA = :P0, "
                                "EMAIL_USUARIO = 'loja@exemplo.com.br', EMAIL_SENHA = :P1, EMAIL_SSLTSL = :P2 "
                                "WHERE EMPRESA = 1"),
                 {porta, app::TCriptografia::Criptografar(QString::fromUtf8(SenhaSmtp)), ssl});
        // Selected after the UPDATE, so that the session takes the new settings; a test that
        // changes the row again has to select the company again.
        app::SessaoEmpresa().DefinirEmpresaAtiva(1);
        ASSERT_TRUE(app::SessaoEmpresa().EmpresaSelecionada());
    }

    // Reusing a name overwrites the earlier file. The path is returned even when the file could
    // not be opened, so such a failure shows up later, at sending.
    QString arquivo(const QString& nome, const QByteArray& conteudo)
    {
        QDir().mkpath(home.file(QStringLiteral("Anexos")));
        const QString caminho = home.file(QStringLiteral("Anexos/") + nome);
        QFile f(caminho);
        if (f.open(QIODevice::WriteOnly))
            f.write(conteudo);
        return caminho;
    }

    // The form as the sales-order screen fills it.
    TFrmEmail* abrir(const QStringList& anexos = {})
    {
        // Assigning form drops the reference to an earlier one without deleting it.
        form = new TFrmEmail;
        form->vNome = QStringLiteral("Loja Um");
        form->vTipo = QStringLiteral("NFE");
        form->vTituloAnexo = QStringLiteral("PEDIDO N.123");
        // Selects the typed message with the listed files; the fiscal document test switches it
        // off.
        form->AnexaArquivo = true;
        // The blanks around the address let the tests see that it is trimmed for sending while the
        // field keeps its text.
        form->edtEmail->setText(QStringLiteral(" cliente@exemplo.com "));
        form->EdtAssunto->setText(QStringLiteral("PEDIDO  N.123"));
        form->edtMensagem->setText(QStringLiteral("SEGUE EM ANEXO PEDIDO  N.123"));
        for (const QString& a : anexos)
            form->LstAnexo->addItem(a);
        form->show();
        return form;
    }

    // Whether the form has closed and freed itself.
    bool fechado()
    {
        // Closing only schedules the deletion, and no event loop runs between the test's steps, so
        // pending deletions are carried out here; form then turns null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return form.isNull();
    }

    QStringList mensagensDeErro() const
    {
        QStringList textos;
        for (const auto& m : presenter.shown(AutoPresenter::Kind::Message))
            if (m.icon == ui::MessageIcon::Error)
                textos << m.text;
        return textos;
    }

    // Matches nome anywhere in Content-Disposition, so part of a file name is enough. The pointer
    // refers into mail.parts and is valid only as long as mail is; nullptr when no part matches.
    static const net::test::MimePart* parte(const net::test::ParsedMail& mail, const QByteArray& nome)
    {
        for (const auto& p : mail.parts)
            if (p.header("Content-Disposition").contains(nome))
                return &p;
        return nullptr;
    }

    QPointer<TFrmEmail> form;
};

TEST_F(FrmEmailTest, F5SendsBodyAndBothAttachmentsWithTheCompanySettings)
{
    auto sink = novoSink();
    configurarEmpresa(sink->port());
    // The length is passed because a plain C string would end at the NUL byte; NUL and 0xFF show
    // that attachments travel as binary data.
    const QByteArray pdf("%PDF-1.4\n\x00\xff pedido", 17);
    abrir({arquivo(QStringLiteral("PEDIDO.PDF"), pdf), arquivo(QStringLiteral("itens.csv"), "codigo;qtd\n1;2\n")});

    QTest::keyClick(form, Qt::Key_F5);

    ASSERT_EQ(sink->mails().size(), 1);
    const ReceivedMail recebido = sink->mails().first();
    // The sink records user, NUL and password in one array. The NUL is added as a one-byte
    // QByteArray because a string literal holding just NUL would count as empty.
    EXPECT_EQ(recebido.login, "loja@exemplo.com.br" + QByteArray(1, '\0') + SenhaSmtp);
    EXPECT_TRUE(recebido.tlsAtLogin);
    EXPECT_EQ(recebido.mailFrom, QByteArray("<loja@exemplo.com.br>"));
    EXPECT_EQ(recebido.recipients, QList<QByteArray>{"<cliente@exemplo.com>"});

    const auto mail = net::test::parseMail(recebido.data);
    EXPECT_EQ(mail.header("Subject"), QByteArray("PEDIDO  N.123"));
    EXPECT_EQ(mail.header("From"), QByteArray("\"Loja Um\" <loja@exemplo.com.br>"));
    ASSERT_EQ(mail.parts.size(), 3);
    // The form puts a first line with vNome before the typed message.
    EXPECT_EQ(mail.parts[0].body, QByteArray("Enviado P/ Loja Um\r\nSEGUE EM ANEXO PEDIDO  N.123"));
    const auto* anexoPdf = parte(mail, "PEDIDO.PDF");
    const auto* anexoCsv = parte(mail, "itens.csv");
    ASSERT_TRUE(anexoPdf && anexoCsv);
    EXPECT_EQ(anexoPdf->body, pdf);
    EXPECT_EQ(anexoCsv->body, QByteArray("codigo;qtd\n1;2\n"));
    // Each attachment is described by the caller's title.
    EXPECT_EQ(anexoPdf->header("Content-Description"), QByteArray("PEDIDO N.123"));
    // One space after PEDIDO, as in vTituloAnexo; the subject has two, so the two texts cannot be
    // confused.
    EXPECT_EQ(anexoCsv->header("Content-Description"), QByteArray("PEDIDO N.123"));

    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("E-mail Enviado com Sucesso!")});
    EXPECT_TRUE(fechado());
}

// Each pass gets a sink that accepts one mode only, so a delivered mail proves that the form
// turned EMAIL_SSLTSL into the matching one.
TEST_F(FrmEmailTest, BothSecuritySettingsDeliverOverTls)
{
    for (const bool ssl : {false, true}) {
        SCOPED_TRACE(ssl ? "SIM: TLS from the first byte" : "NAO: STARTTLS");
        auto sink = novoSink(ssl);
        configurarEmpresa(sink->port(), ssl ? QStringLiteral("SIM") : QStringLiteral("NAO"));
        abrir();
        form->btnEmail->click();
        ASSERT_EQ(sink->mails().size(), 1);
        EXPECT_TRUE(sink->mails().first().tlsAtLogin);
        EXPECT_TRUE(fechado());
    }
}

// abrir yields a form that could be sent, and preparar changes one thing in it, so the warning has
// one cause. In the last case AnexaArquivo is still true: a fiscal document that was not handed in
// stops the whole mail.
TEST_F(FrmEmailTest, MissingFieldsOrNothingToSendAreRefusedWithoutSending)
{
    auto sink = novoSink();
    configurarEmpresa(sink->port());
    struct Caso
    {
        const char* nome;
        std::function<void(TFrmEmail&)> preparar;
        QString aviso;
        // A pointer to member, because each case builds a new form; nullptr skips the focus check.
        QLineEdit* TFrmEmail::*foco;
    } casos[] = {
        {"recipient of blanks", [](TFrmEmail& f) { f.edtEmail->setText(QStringLiteral("   ")); },
         QStringLiteral("Informe o Email!"), &TFrmEmail::edtEmail},
        {"empty subject", [](TFrmEmail& f) { f.EdtAssunto->clear(); }, QStringLiteral("Informe o Assunto!"),
         &TFrmEmail::EdtAssunto},
        {"message of blanks", [](TFrmEmail& f) { f.edtMensagem->setText(QStringLiteral(" ")); },
         QStringLiteral("Informe a Mensagem!"), &TFrmEmail::edtMensagem},
        {"neither the typed message nor a document chosen", [](TFrmEmail& f) { f.AnexaArquivo = false; },
         QStringLiteral("Nada a enviar: o e-mail não foi enviado."), nullptr},
        {"fiscal document asked for but none handed in", [](TFrmEmail& f) { f.eNotaFiscal = true; },
         QStringLiteral("Nenhum documento fiscal carregado: o e-mail não foi enviado."), nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        presenter.clear();
        abrir();
        // hasFocus is true only in an active window.
        QApplication::setActiveWindow(form);
        c.preparar(*form);
        form->btnEmail->click();
        ASSERT_EQ(avisos().size(), 1);
        EXPECT_TRUE(avisos().first().endsWith(QLatin1Char('|') + c.aviso)) << avisos().first().toStdString();
        EXPECT_TRUE(mensagens().isEmpty()); // no success reported
        if (c.foco) {
            EXPECT_TRUE(((*form).*(c.foco))->hasFocus());
        }
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(form->btnEmail->isEnabled());
        delete form.data();
    }
    // One sink serves the whole table, so a mail from any case would show here.
    EXPECT_TRUE(sink->mails().isEmpty());
}

TEST_F(FrmEmailTest, FailuresAreShownAndLeaveTheFormOpenForAnotherTry)
{
    struct Caso
    {
        const char* nome;
        bool recusarLogin;
        bool anexoAusente;
        // A fragment of the error is enough, as the full text can go on with details that are not
        // fixed, such as the sink's port.
        QString trecho;
        const char* usuario = nullptr; // EMAIL_USUARIO when not the address
        const char* ssl = "NAO";
    } casos[] = {
        {"login refused", true, false, QStringLiteral("Usuário ou senha recusados pelo servidor smtp://127.0.0.1:")},
        {"attachment file missing", false, true, QStringLiteral("nao-existe.pdf")},
        {"SMTP user that is not an address", false, false,
         QStringLiteral("O usuário do e-mail \"loja\" não é um endereço de e-mail"), "loja"},
        {"SSL/TLS against a STARTTLS server", false, false, QStringLiteral("não respondeu em SSL/TLS; tente STARTTLS"),
         nullptr, "SIM"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        presenter.clear();
        auto sink = novoSink(false, c.recusarLogin);
        configurarEmpresa(sink->port(), QString::fromLatin1(c.ssl));
        // configurarEmpresa always writes the address, so the other user is set after it and the
        // company selected again.
        if (c.usuario) {
            executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET EMAIL_USUARIO = :P0 WHERE EMPRESA = 1"),
                     {QString::fromLatin1(c.usuario)});
            app::SessaoEmpresa().DefinirEmpresaAtiva(1);
        }
        abrir({c.anexoAusente ? home.file(QStringLiteral("nao-existe.pdf"))
                              : arquivo(QStringLiteral("PEDIDO.PDF"), "pdf")});
        form->btnEmail->click();

        EXPECT_TRUE(sink->mails().isEmpty());
        const QStringList erros = mensagensDeErro();
        ASSERT_EQ(erros.size(), 1);
        EXPECT_TRUE(erros.first().contains(c.trecho)) << erros.first().toStdString();
        EXPECT_FALSE(erros.first().contains(QString::fromUtf8(SenhaSmtp)));
        EXPECT_FALSE(mensagens().contains(QStringLiteral("E-mail Enviado com Sucesso!")));
        // fechado first runs pending deletions, so false means that no close was under way.
        EXPECT_FALSE(fechado());
        EXPECT_TRUE(form->btnEmail->isEnabled());
        EXPECT_EQ(form->edtEmail->text(), QStringLiteral(" cliente@exemplo.com "));
        delete form.data();
    }
}

TEST_F(FrmEmailTest, AttachmentsAreAddedAndRemovedAndAMessageWithoutThemIsStillSent)
{
    auto sink = novoSink();
    configurarEmpresa(sink->port());
    abrir();
    const QString pdf = arquivo(QStringLiteral("PEDIDO.PDF"), "pdf");
    presenter.answerPath(pdf);
    form->btnAdicionar->click();
    ASSERT_EQ(form->Anexos(), QStringList{pdf});

    form->LstAnexo->item(0)->setSelected(true);
    // The answer is set before the click, because the question is asked inside it. No keeps the
    // file, yes removes it, and both questions are recorded.
    presenter.answer(false);
    form->BtnExcluir->click();
    EXPECT_EQ(form->Anexos(), QStringList{pdf});
    presenter.answer(true);
    form->BtnExcluir->click();
    EXPECT_TRUE(form->Anexos().isEmpty());
    const auto perguntas = presenter.shown(AutoPresenter::Kind::Question);
    ASSERT_EQ(perguntas.size(), 2);
    EXPECT_EQ(perguntas.first().title, QStringLiteral("Confirmação"));
    EXPECT_EQ(perguntas.first().text, QStringLiteral("Deseja Excluir Anexo?"));

    form->btnEmail->click();
    ASSERT_EQ(sink->mails().size(), 1);
    const auto mail = net::test::parseMail(sink->mails().first().data);
    ASSERT_EQ(mail.parts.size(), 1);
    EXPECT_EQ(mail.parts.first().body, QByteArray("Enviado P/ Loja Um\r\nSEGUE EM ANEXO PEDIDO  N.123"));
    EXPECT_EQ(mensagens().last(), QStringLiteral("E-mail Enviado com Sucesso!"));
}

TEST_F(FrmEmailTest, AFiscalDocumentGoesWithItsOwnFilesAndTheMessageAsBody)
{
    auto sink = novoSink();
    configurarEmpresa(sink->port());
    DocumentoDeTeste documento;
    // PEDIDO.PDF is in the list to show that, with AnexaArquivo off, the mail carries the
    // document's files instead of the listed ones.
    abrir({arquivo(QStringLiteral("PEDIDO.PDF"), "nao vai")});
    form->AnexaArquivo = false;
    form->eNotaFiscal = true;
    form->DefinirDocumentoFiscal(&documento);
    form->btnEmail->click();

    EXPECT_EQ(documento.tipos, QStringList{QStringLiteral("NFE")});
    ASSERT_EQ(sink->mails().size(), 1);
    const auto mail = net::test::parseMail(sink->mails().first().data);
    ASSERT_EQ(mail.parts.size(), 3);
    // No line with vNome here: in this mode the body is the typed message alone.
    EXPECT_EQ(mail.parts[0].body, QByteArray("SEGUE EM ANEXO PEDIDO  N.123"));
    EXPECT_TRUE(parte(mail, "-nfe.xml"));
    EXPECT_TRUE(parte(mail, "DANFE 123.pdf"));
    EXPECT_FALSE(parte(mail, "PEDIDO.PDF"));
    // The wait window is shown during the send and hidden afterwards.
    const auto janelas = presenter.shown(AutoPresenter::Kind::ShowWindow);
    ASSERT_EQ(janelas.size(), 1);
    EXPECT_TRUE(janelas.first().labels.contains(QStringLiteral("Enviando Email ...")));
    EXPECT_EQ(presenter.shown(AutoPresenter::Kind::HideWindow).size(), 1);
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("E-mail Enviado com Sucesso!")});
}

// The key goes to the message field, not to the form, so Esc has to work while the user is typing.
// The empty presenter shows that no question is asked either.
TEST_F(FrmEmailTest, EscClosesWithoutSending)
{
    auto sink = novoSink();
    configurarEmpresa(sink->port());
    abrir();
    QTest::keyClick(form->edtMensagem, Qt::Key_Escape);
    EXPECT_TRUE(fechado());
    EXPECT_TRUE(sink->mails().isEmpty());
    EXPECT_TRUE(presenter.shown().isEmpty());
}

} // namespace
