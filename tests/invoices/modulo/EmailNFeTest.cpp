// E-mailing an issued NF-e from its sale, through the NF-e module's component and the company's
// mail settings, to the loopback mail sink (STARTTLS with the test CA, which the base folder
// trusts).
#include "invoices/NotasFixture.h"
#include "support/SmtpSink.h"
#include "support/TestPki.h"

#include "app/configuracao/Criptografia.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "invoices/modulo/DocumentoFiscalEmailVenda.h"
#include "invoices/modulo/EmailNFe.h"
#include "invoices/modulo/dmNFe.h"
#include "masterdata/FrmEmail.h"
#include "platform/ui/Presenter.h"
#include "support/PdfTools.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

using namespace tolv;
using invoices::TEmailNFe;
using net::test::SmtpSink;
using net::test::SmtpSinkOptions;
using test::TestPki;
using ui::AutoPresenter;

namespace {

// Access key inside escritor-nfe55-minima.xml. The tests expect the attachment to be named after
// it, although SetUp stores the same XML on disk as nota-123.xml.
const QString Chave = QStringLiteral("35250311222333000181550010000001231102030406");

// Each test starts with company 1 set up for mail, customer 10 with an address, customer 11
// without one, and sale 1 of customer 10 pointing at a real XML file. Messages are read back from
// the sink and windows from the inherited presenter, so a test can check both what was sent and
// what the user was told.
class EmailNFeTest : public test::NotasFixture
{
protected:
    void SetUp() override
    {
        NotasFixture::SetUp();
        QDir().mkpath(home.file(QStringLiteral("Certificados/CA")));
        QFile ca(home.file(QStringLiteral("Certificados/CA/ac-testes.pem")));
        // A failed ASSERT leaves SetUp at once and the test body is skipped, but TearDown still
        // runs; its resets accept pointers that were never filled.
        ASSERT_TRUE(ca.open(QIODevice::WriteOnly));
        ca.write(TestPki::get().caPem());
        // Closing flushes the certificate to disk. The QFile itself lives until SetUp ends, after
        // the component has been configured.
        ca.close();

        SmtpSinkOptions opcoes;
        opcoes.startTls = TestPki::get().novoContextoServidor(TestPki::Servidor::Confiavel);
        // The sink has to exist before the company is updated, because its port is bound into
        // EMAIL_SMTPPORTA below.
        sink = std::make_unique<SmtpSink>(opcoes);

        xml = home.file(QStringLiteral("nota-123.xml"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TOLV_FIXTURES_DIR "/fiscal/escritor-nfe55-minima.xml"), xml));
        // The password is stored encrypted, as :P1. EMAIL_SSLTSL is 'NAO', yet the first test
        // expects TLS at login, so that value must not keep the connection from being upgraded by
        // STARTTLS.
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NOME_FANTASIA = 'Loja Fantasia', END_UF = 'SP', "
                                "NFE_SSL_TIPO = 'OPENSSL', EMAIL_SMTPHOST = '127.0.0.1', EMAIL_SMTPPORTA = :P0, "
                                "EMAIL_USUARIO = 'loja@exemplo.com.br', EMAIL_SENHA = :P1, EMAIL_SSLTSL = 'NAO', "
                                "EMAIL_NFE_ENVIA = 'SIM', EMAIL_ENVIA_XML = 'SIM', "
                                "EMAIL_ENVIA_XML_EMAIL = 'contador@exemplo.com.br' WHERE EMPRESA = 1"),
                 {sink->port(), app::TCriptografia::Criptografar(QStringLiteral("senha do e-mail"))});
        executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME, EMAIL) VALUES (10, 'Cliente Com Email', "
                                "'cliente@exemplo.com')"));
        // EMAIL is left out of the insert; the "customer without e-mail" case depends on this.
        executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME) VALUES (11, 'Cliente Sem Email')"));
        venda(1, 10, xml);
        // Settings are written first, then the company is made active, then the component is
        // configured. Tests that change CONFIG_EMPRESAS later repeat these two calls in the same
        // order.
        app::SessaoEmpresa().DefinirEmpresaAtiva(1);
        dm = std::make_unique<invoices::TdmNFe>();
        dm->SetCertificados();
    }

    void TearDown() override
    {
        // Without these resets both objects would live until the fixture is destroyed, which is
        // after the base TearDown has run.
        dm.reset();
        sink.reset();
        NotasFixture::TearDown();
    }

    // The note number is always 123, which the messages show as 000123. TIPO_NF is always 'NFE',
    // even for the NFC-e sales of the form test, where the kind is given through the form's vTipo.
    void venda(int codigo, int cliente, const QString& arquivo)
    {
        executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, TIPO_NF, ID_CLIENTE, NUMERO_NOTAFISCAL, NFE_ARQUIVO) "
                                "VALUES (:P0, 1, 'NFE', :P1, 123, :P2)"),
                 {codigo, cliente, arquivo});
    }

    void definir(const QString& coluna, const QVariant& valor)
    {
        // A placeholder can bind a value but not a column name, so the column goes into the SQL
        // text; pass only literal names.
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET %1 = :P0 WHERE EMPRESA = 1").arg(coluna), {valor});
        app::SessaoEmpresa().DefinirEmpresaAtiva(1);
        dm->SetCertificados();
    }

    // The names of the attachments of a received message.
    static QStringList anexos(const net::test::ParsedMail& mail)
    {
        QStringList nomes;
        for (const auto& p : mail.parts) {
            const QByteArray disposicao = p.header("Content-Disposition");
            // For `attachment; filename="a.xml"` the index is 12, and skipping the 9 characters of
            // `filename=` and dropping the quotes leaves a.xml. Parts without a file name, such as
            // the message text, are skipped. The name is expected to be the last parameter, since
            // everything after it is taken.
            const qsizetype i = disposicao.indexOf("filename=");
            if (i >= 0)
                nomes << QString::fromUtf8(disposicao.mid(i + 9)).remove(QLatin1Char('"'));
        }
        return nomes;
    }

    // The information boxes shown (the program's own message window), as "title|text" with the
    // text as the window shows it.
    QStringList caixasEmail() const
    {
        QStringList textos;
        for (const auto& m : presenter.shown(AutoPresenter::Kind::Dialog)) {
            // The label after the title is the text: E-Mail, Texto, OK gives "E-Mail|Texto". A
            // dialog without that title is returned with all its labels joined by "/", so an
            // unexpected window makes the comparison fail instead of going unnoticed.
            const qsizetype i = m.labels.indexOf(QStringLiteral("E-Mail"));
            textos << (i >= 0 && i + 1 < m.labels.size() ? m.labels[i] + QLatin1Char('|') + m.labels[i + 1]
                                                         : m.labels.join(QLatin1Char('/')));
        }
        return textos;
    }
    // Expected texts go through the same displayText conversion, so that they compare equal to
    // what the window shows.
    static QString caixa(const char* texto) { return QStringLiteral("E-Mail|") + ui::displayText(QString::fromUtf8(texto)); }

    // The component belongs to dm, so the reference is good only until TearDown resets it.
    fiscal::TFiscalNFe& nfe() { return dm->FiscalNFe1(); }

    std::unique_ptr<SmtpSink> sink;
    std::unique_ptr<invoices::TdmNFe> dm;
    QString xml;
};

TEST_F(EmailNFeTest, TheCustomerGetsTheXmlAndTheDanfe)
{
    // The last argument is the manual flag. With false, the mail goes out because SetUp left
    // EMAIL_NFE_ENVIA at 'SIM'.
    TEmailNFe::EnviarEmailNF(banco(), 1, nfe(), false);

    // This must be an ASSERT: first() below may not be called on an empty list.
    ASSERT_EQ(sink->mails().size(), 1);
    const auto recebido = sink->mails().first();
    EXPECT_TRUE(recebido.tlsAtLogin);
    EXPECT_EQ(recebido.recipients, (QList<QByteArray>{"<cliente@exemplo.com>"}));
    const auto mail = net::test::parseMail(recebido.data);
    // The subject has a non-ASCII character and travels as encoded words, so it is decoded before
    // comparing.
    EXPECT_EQ(net::test::decodeEncodedWords(mail.header("Subject")),
              QStringLiteral("Nota Fiscal Nº: 000123 de Loja Fantasia"));
    EXPECT_TRUE(mail.parts.first().body.contains(
        QStringLiteral("Segue em anexo o arquivo XML referente à Nota Fiscal de Número 000123").toUtf8()));
    const QStringList nomes = anexos(mail);
    ASSERT_EQ(nomes.size(), 2);
    EXPECT_TRUE(nomes.contains(Chave + QStringLiteral("-nfe.xml")));
    EXPECT_TRUE(nomes.filter(QStringLiteral(".pdf")).size() == 1) << nomes.join(QLatin1Char(',')).toStdString();
    // The wait box told where it was sending, and was closed.
    const auto janelas = presenter.shown(AutoPresenter::Kind::ShowWindow);
    ASSERT_FALSE(janelas.isEmpty());
    EXPECT_TRUE(janelas.first().labels.contains(QStringLiteral("Enviando Nota Fiscal por email")))
        << janelas.first().labels.join(QLatin1Char('/')).toStdString();
    EXPECT_TRUE(janelas.first().labels.contains(
        QStringLiteral("Aguarde.... enviando XML da NF: \"000123\" para o email: \"cliente@exemplo.com\"")));
    EXPECT_FALSE(presenter.shown(AutoPresenter::Kind::HideWindow).isEmpty());
    EXPECT_TRUE(caixasEmail().isEmpty());
}

TEST_F(EmailNFeTest, WhenTheCustomersMailIsSent)
{
    // A null mensagem means that no box may appear. The manual flag overrides EMAIL_NFE_ENVIA
    // 'NAO' (first row, one mail) but not an empty server (third row, none). Of the rows that send
    // nothing, only the missing customer address is reported.
    const struct
    {
        const char* nome;
        const char* enviaNFe;  // EMAIL_NFE_ENVIA
        const char* servidor;  // EMAIL_SMTPHOST
        int cliente;
        bool manual;
        int enviados;
        const char* mensagem;
    } casos[] = {
        {"automatic sending off, manual call", "NAO", "127.0.0.1", 10, true, 1, nullptr},
        {"automatic sending off", "NAO", "127.0.0.1", 10, false, 0, nullptr},
        {"no mail server", "SIM", "", 10, true, 0, nullptr},
        {"customer without e-mail", "SIM", "127.0.0.1", 11, false, 0,
         "Cliente não tem email cadastrado. \r\n\r\nNão foi possível enviar XML da Nota Fiscal por email."},
    };
    int codigo = 100;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Recorded windows pile up, so they are cleared for each row. The sink keeps its mails,
        // which is why the count is taken as a difference from antes.
        presenter.clear();
        const int antes = int(sink->mails().size());
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET EMAIL_NFE_ENVIA = :P0, EMAIL_SMTPHOST = :P1 WHERE EMPRESA = 1"),
                 {QString::fromLatin1(c.enviaNFe), QString::fromLatin1(c.servidor)});
        app::SessaoEmpresa().DefinirEmpresaAtiva(1);
        dm->SetCertificados();
        // Codes run from 101 to 104, clear of sale 1 from SetUp.
        venda(++codigo, c.cliente, xml);
        TEmailNFe::EnviarEmailNF(banco(), codigo, nfe(), c.manual);
        EXPECT_EQ(sink->mails().size() - antes, c.enviados);
        EXPECT_EQ(caixasEmail(), c.mensagem ? QStringList{caixa(c.mensagem)} : QStringList{});
    }
}

TEST_F(EmailNFeTest, MissingXmlFileSendsNothing)
{
    // Customer 10 has an address and the accountant's is configured, so the missing file is the
    // only thing that can stop the two calls.
    venda(2, 10, home.file(QStringLiteral("nao-existe.xml")));
    TEmailNFe::EnviarEmailNF(banco(), 2, nfe(), true);
    TEmailNFe::EnviarEmailNFContador(banco(), 2, nfe(), true);
    EXPECT_TRUE(sink->mails().isEmpty());
    const QString semArquivo = caixa("Arquivo XML não foi gerado para enviar por e-mail.");
    // One box from each call, with the same text.
    EXPECT_EQ(caixasEmail(), (QStringList{semArquivo, semArquivo}));
}

TEST_F(EmailNFeTest, TheAccountantGetsTheXmlAlone)
{
    TEmailNFe::EnviarEmailNFContador(banco(), 1, nfe(), false);
    ASSERT_EQ(sink->mails().size(), 1);
    EXPECT_EQ(sink->mails().first().recipients, (QList<QByteArray>{"<contador@exemplo.com.br>"}));
    const auto mail = net::test::parseMail(sink->mails().first().data);
    // Comparing the whole list also proves that no PDF goes along.
    EXPECT_EQ(anexos(mail), QStringList{Chave + QStringLiteral("-nfe.xml")});
    const auto janelas = presenter.shown(AutoPresenter::Kind::ShowWindow);
    ASSERT_FALSE(janelas.isEmpty());
    EXPECT_TRUE(janelas.first().labels.contains(QStringLiteral("Enviando Nota Fiscal para contabilidade por email")))
        << janelas.first().labels.join(QLatin1Char('/')).toStdString();

    // Only with EMAIL_ENVIA_XML 'SIM', whatever the manual flag says.
    definir(QStringLiteral("EMAIL_ENVIA_XML"), QStringLiteral("NAO"));
    TEmailNFe::EnviarEmailNFContador(banco(), 1, nfe(), true);
    EXPECT_EQ(sink->mails().size(), 1);

    // Switched back on so that the empty address, not the switch, is what stops the next call.
    definir(QStringLiteral("EMAIL_ENVIA_XML"), QStringLiteral("SIM"));
    definir(QStringLiteral("EMAIL_ENVIA_XML_EMAIL"), QString());
    TEmailNFe::EnviarEmailNFContador(banco(), 1, nfe(), false);
    EXPECT_EQ(sink->mails().size(), 1);
    // The presenter is not cleared in this test, so a single box for three calls also shows that
    // the call with 'NAO' stayed silent.
    EXPECT_EQ(caixasEmail(), QStringList{caixa("Email não cadastrado nas configurações. \r\n\r\nNão foi possível "
                                                "enviar XML da Nota Fiscal por email.")});
}

TEST_F(EmailNFeTest, ASendingErrorReachesTheCallerAndClosesTheWaitBox)
{
    // The company settings still hold the old port, so the connection fails. TearDown's second
    // reset does nothing.
    sink.reset(); // nobody listens on the port any more
    EXPECT_THROW(TEmailNFe::EnviarEmailNF(banco(), 1, nfe(), false), std::exception);
    const auto mostradas = presenter.shown(AutoPresenter::Kind::ShowWindow);
    const auto escondidas = presenter.shown(AutoPresenter::Kind::HideWindow);
    // Checked first, because a hidden window proves nothing unless one was shown.
    ASSERT_FALSE(mostradas.isEmpty());
    EXPECT_FALSE(escondidas.isEmpty());
}

// The e-mail form with a sale's fiscal document: the stored XML and the printout of its kind, the
// A4 DANFE for an NF-e and the A4 DANFCe for an NFC-e, kept in the PDF folder; the component keeps
// its own printout link.
TEST_F(EmailNFeTest, TheEmailFormSendsTheSalesDocumentWithItsPrintout)
{
    const struct
    {
        const char* modelo;
        const char* fixture;
        QString chave;
        QString tipo;
        QString texto; // a text of that printout only
    } casos[] = {
        {"NF-e", "escritor-nfe55-minima.xml", Chave, QStringLiteral("NFE"), QStringLiteral("DANFE")},
        {"NFC-e", "escritor-nfce65-minima.xml", QStringLiteral("35250311222333000181650020000004561506070805"),
         QStringLiteral("NFCE"), QStringLiteral("QR Code")},
        {"authorised NFC-e, as the point of sale keeps it", "nfce-qrcode.xml",
         QStringLiteral("41250645821744000105650010000000881202506110"), QStringLiteral("NFCE"),
         QStringLiteral("Protocolo de Autorização")},
    };
    int codigo = 20;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.modelo);
        const QString arquivo = home.file(QString::fromLatin1(c.fixture));
        // QFile::copy does not overwrite an existing file, so any earlier copy has to go first.
        QFile::remove(arquivo);
        ASSERT_TRUE(QFile::copy(QStringLiteral(TOLV_FIXTURES_DIR "/fiscal/") + QString::fromLatin1(c.fixture), arquivo));
        venda(++codigo, 10, arquivo);
        // A folder for each case, so that finding exactly one PDF below means this case produced
        // it.
        const QString pastaPDF = home.file(QStringLiteral("PDF-%1").arg(codigo));
        QDir().mkpath(pastaPDF);
        // Noted before documento is created and compared after sending, to show that printing did
        // not leave the component linked to another printout.
        fiscal::IDANFeNFe* propria = nfe().DANFE();
        invoices::TDocumentoFiscalEmailVenda documento(banco(), codigo, nfe(), pastaPDF);

        // The form may delete itself after sending. QPointer then turns null, which the check at
        // the end of the loop relies on. The form keeps a pointer to documento, so it must be gone
        // before documento leaves scope.
        QPointer<masterdata::TFrmEmail> form = new masterdata::TFrmEmail;
        form->vTipo = c.tipo;
        form->eNotaFiscal = true;
        form->DefinirDocumentoFiscal(&documento);
        form->edtEmail->setText(QStringLiteral("cliente@exemplo.com"));
        form->EdtAssunto->setText(QStringLiteral("Documento fiscal"));
        form->edtMensagem->setText(QStringLiteral("Segue o documento"));
        form->show();
        const int antes = sink->mails().size();
        QTest::keyClick(form->edtMensagem, Qt::Key_F5);
        // Deferred deletions normally wait for the event loop, which this test does not return to,
        // so they are carried out here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        ASSERT_EQ(sink->mails().size(), antes + 1) << caixasEmail().join(QLatin1Char('\n')).toStdString();
        const auto mail = net::test::parseMail(sink->mails().last().data);
        const QStringList nomes = anexos(mail);
        EXPECT_EQ(nomes.size(), 2) << nomes.join(QLatin1Char(',')).toStdString();
        EXPECT_TRUE(nomes.contains(c.chave + QStringLiteral("-nfe.xml"))) << nomes.join(QLatin1Char(',')).toStdString();
        const QStringList pdfs = QDir(pastaPDF).entryList({QStringLiteral("*.pdf")}, QDir::Files);
        ASSERT_EQ(pdfs.size(), 1);
        EXPECT_TRUE(nomes.contains(pdfs.first()));
        const QString texto = report::test::pageText(report::test::pdfWords(QDir(pastaPDF).filePath(pdfs.first())), 1);
        EXPECT_TRUE(texto.contains(c.texto)) << texto.left(400).toStdString();
        EXPECT_EQ(nfe().DANFE(), propria);
        // Deletes the form only if it has not already gone.
        if (form)
            delete form;
    }
}

// A sale without its stored XML sends nothing: the form says why and stays open.
TEST_F(EmailNFeTest, TheEmailFormRefusesASaleWithoutItsXml)
{
    venda(30, 10, home.file(QStringLiteral("nao-existe.xml")));
    // Declared before the form, so that it is destroyed after it.
    invoices::TDocumentoFiscalEmailVenda documento(banco(), 30, nfe(), home.file(QStringLiteral("PDF")));
    masterdata::TFrmEmail form;
    form.vTipo = QStringLiteral("NFCE");
    form.eNotaFiscal = true;
    form.DefinirDocumentoFiscal(&documento);
    form.edtEmail->setText(QStringLiteral("cliente@exemplo.com"));
    form.EdtAssunto->setText(QStringLiteral("Documento fiscal"));
    form.edtMensagem->setText(QStringLiteral("Segue o documento"));
    form.show();
    QTest::keyClick(form.edtMensagem, Qt::Key_F5);
    EXPECT_TRUE(sink->mails().isEmpty());
    EXPECT_TRUE(form.isVisible());
    QStringList textos;
    // The form reports through a plain message rather than the program's own window, so
    // caixasEmail() would not find it.
    for (const auto& m : presenter.shown(AutoPresenter::Kind::Message))
        textos << m.text;
    EXPECT_EQ(textos, QStringList{QStringLiteral("Arquivo XML não foi gerado para enviar por e-mail.")});
}

} // namespace
