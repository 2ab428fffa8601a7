/*
 * Sends mail from TFiscalDFe through a linked TDIVuZize component to a local SMTP sink, then
 * parses what arrived. The component is linked by plain pointer and must be set before
 * EnviarEmail, which otherwise fails.
 */
#include "SefazTestSupport.h"

#include "fiscal/sefaz/componente/FiscalDFe.h"
#include "platform/net/DIVuZize.h"
#include "support/SmtpSink.h"

namespace tolv::fiscal::test {
namespace {

using tolv::net::test::parseMail;
using tolv::net::test::SmtpSink;

TEST_F(SefazTest, EmailSemComponente)
{
    TFiscalDFe dfe;
    EXPECT_EQ(erroDe([&] { dfe.EnviarEmail(QStringLiteral("a@b.com"), QStringLiteral("x")); }),
              QStringLiteral("Componente DIVuZize não associado"));
    {
        // The inner scope destroys the component while dfe lives on, which must reset the link to
        // null and not leave a dangling pointer.
        tolv::net::TDIVuZize mail;
        dfe.setMAIL(&mail);
        EXPECT_EQ(dfe.MAIL(), &mail);
    }
    EXPECT_EQ(dfe.MAIL(), nullptr); // the link cleared itself
}

TEST_F(SefazTest, EmailComNotaAnexosCopiasEResposta)
{
    SmtpSink sink;
    tolv::net::TDIVuZize mail;
    mail.Configuracao.host = QStringLiteral("127.0.0.1");
    mail.Configuracao.port = sink.port();
    mail.Configuracao.security = tolv::net::SmtpSecurity::InsecurePlain; // the local sink only
    mail.DeEmail = QStringLiteral("loja@exemplo.com.br");
    TFiscalDFe dfe;
    dfe.setMAIL(&mail);

    const QString danfe = gravar(home.file(QStringLiteral("danfe.pdf")), "%PDF-1.4");
    const QByteArray xml = "<nfeProc>nota</nfeProc>";
    // The three address lists are easy to mix up: copies come right after the body lines, while
    // reply-to and blind copies close the call.
    dfe.EnviarEmail(QStringLiteral("cliente@exemplo.com"), QStringLiteral("NF-e 123"),
                    {QStringLiteral("<b>Olá</b>,"), QStringLiteral("segue a nota.")}, {QStringLiteral("copia@exemplo.com")},
                    {danfe}, &xml, QStringLiteral("123-nfe.xml"), {QStringLiteral("vendas@exemplo.com.br")},
                    {QStringLiteral("oculta@exemplo.com")});

    ASSERT_EQ(sink.mails().size(), 1);
    const auto recebido = sink.mails().first();
    EXPECT_EQ(recebido.recipients, (QList<QByteArray>{"<cliente@exemplo.com>", "<copia@exemplo.com>", "<oculta@exemplo.com>"}));
    // A blind copy belongs in the envelope only; in the headers, every recipient would see it.
    EXPECT_FALSE(recebido.data.contains("oculta@exemplo.com"));
    const auto partes = parseMail(recebido.data);
    EXPECT_EQ(partes.header("Reply-To"), QByteArray("vendas@exemplo.com.br"));
    EXPECT_EQ(partes.header("Cc"), QByteArray("copia@exemplo.com"));
    // Body first, then the XML passed by pointer, then the files. The body arrives without its <b>
    // tags and with its lines joined by CRLF.
    ASSERT_EQ(partes.parts.size(), 3);
    EXPECT_TRUE(partes.parts[0].body.startsWith("Olá,\r\nsegue a nota."));
    EXPECT_EQ(partes.parts[1].body, xml);
    EXPECT_TRUE(partes.parts[1].header("Content-Disposition").contains("123-nfe.xml"));
    EXPECT_EQ(partes.parts[2].body, QByteArray("%PDF-1.4"));
}

} // namespace
} // namespace tolv::fiscal::test
