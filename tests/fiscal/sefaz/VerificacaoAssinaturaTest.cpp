// Checking signed documents: what passes, what is refused (changed content, wrapped copies, a
// SignedInfo moved elsewhere, a longer digest, a changed signature), and text that tries to make
// the parser read files.
#include "AssinaturaXmlSupport.h"

#include "fiscal/sefaz/ssl/DFeSSLXmlSignClass.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <functional>

namespace tolv::fiscal::test {
namespace {

// Expected for any digest that does not match, even when the reference names an Id that is not
// there. A refused signature value leaves the message empty instead.
const QString kAlterado = QStringLiteral("DigestValue não confere. Conteúdo de \"infNFe\" foi alterado");

// Gives the piece from the first inicio to the first fim after it, both included, or an empty
// string when either is absent. For "<a>" and "</a>" in "x<a>1</a>", a is 1 and b is 5, so 5 + 4 -
// 1 = 8 characters are taken.
QString trecho(const QString& xml, const QString& inicio, const QString& fim)
{
    const qsizetype a = xml.indexOf(inicio);
    const qsizetype b = xml.indexOf(fim, a);
    return a < 0 || b < 0 ? QString() : xml.mid(a, b + fim.size() - a);
}

// The space after the name keeps out longer element names that begin the same way, such as
// infNFeSupl.
QString infNFe(const QString& xml) { return trecho(xml, QStringLiteral("<infNFe "), QStringLiteral("</infNFe>")); }
// Changes one letter and keeps the length, so the document stays well formed and only its digest
// is off. If the phrase were not in the sample, the text would come back unchanged and the refusal
// cases would fail.
QString alterar(QString xml)
{
    return xml.replace(QStringLiteral("VENDA DE MERCADORIA"), QStringLiteral("VENDA DE MERCADORIB"));
}

struct Documentos
{
    QString assinado;         // signed by another holder
    // Supplies a digest that truly fits the altered content, for the case that puts it into the
    // other signature.
    QString assinadoAlterado; // the altered content signed by that holder
};

struct CasoVerificacao
{
    const char* nome;
    // A function and not a ready text, because the cases are registered before any test runs and
    // the signed documents exist only inside the test body.
    std::function<QString(const Documentos&)> montar;
    bool valido;
    // Compared whole. Empty means either success or a signature value that did not verify, so
    // valido has to be read with it.
    QString mensagem;
};
// Without this googletest would print the raw bytes of the struct when a case fails.
void PrintTo(const CasoVerificacao& c, std::ostream* os) { *os << c.nome; }

class VerificaAssinatura : public AssinaturaXmlTest, public ::testing::WithParamInterface<CasoVerificacao>
{};

TEST_P(VerificaAssinatura, ResultadoMensagemECertificadoDeVolta)
{
    const CasoVerificacao& c = GetParam();
    Documentos docs;
    {
        // The signer is another holder and its facade is gone before the check, so the verifying
        // side has only the certificate carried by the document.
        TDFeSSL outra;
        prepararFacade(outra, Titular::OutraEmpresa);
        const QString original = documentoEscritor("escritor-nfe55-minima.xml");
        docs.assinado = assinarNFe(outra, original);
        docs.assinadoAlterado = assinarNFe(outra, alterar(original));
    }
    TDFeSSL ssl;
    prepararFacade(ssl);
    // Loaded on purpose, so that finding no certificate after the check shows that verifying
    // unloaded it.
    ssl.CarregarCertificado();

    const QString texto = c.montar(docs);
    // Starts with text so that a success, or a refusal with no message, is seen to clear it.
    QString msg = QStringLiteral("anterior");
    EXPECT_EQ(ssl.VerificarAssinatura(texto, msg, QStringLiteral("infNFe")), c.valido);
    EXPECT_EQ(msg, c.mensagem);
    EXPECT_FALSE(ssl.CertificadoLido());
    // What was verified, for the checks that follow (digest in the protocol, the signer); nothing
    // of a signature that failed.
    const auto& conferida = ssl.SSLXmlSignClass().AssinaturaConferida();
    if (c.valido) {
        // Compares with the untouched document, which suits the one valid case here; another valid
        // case built from assinadoAlterado would need its own digest.
        EXPECT_EQ(conferida.DigestValue, valorDe(docs.assinado, QStringLiteral("DigestValue")));
        EXPECT_EQ(conferida.Certificado, pki().derBase64(Titular::OutraEmpresa));
    } else {
        EXPECT_TRUE(conferida.DigestValue.isEmpty());
        EXPECT_TRUE(conferida.Certificado.isEmpty());
    }

    // The next signing loads the facade's own certificate again.
    const QString meu = assinarNFe(ssl, documentoEscritor("escritor-nfe55-minima.xml"));
    // Our own certificate must be in the new signature: if the one taken from the verified
    // document had stayed in the facade, it would appear here.
    EXPECT_EQ(valorDe(meu, QStringLiteral("X509Certificate")).toLatin1(), pki().derBase64(Titular::Empresa));
    EXPECT_TRUE(ssl.VerificarAssinatura(meu, msg, QStringLiteral("infNFe"))) << msg.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Casos, VerificaAssinatura,
    ::testing::Values(
        CasoVerificacao{"intocado", [](const Documentos& d) { return d.assinado; }, true, QString()},
        CasoVerificacao{"valorAlterado", [](const Documentos& d) { return alterar(d.assinado); }, false, kAlterado},
        // An untouched signed copy of infNFe ahead of the altered one the reader takes.
        CasoVerificacao{"copiaEmbrulhadaAntes",
                        [](const Documentos& d) {
                            // Altered first, copied in afterwards; the other way round the copy
                            // would be altered too. Two elements then share one Id, and the digest
                            // must be taken from the one directly under NFe, not from the first
                            // found.
                            QString xml = alterar(d.assinado);
                            return xml.replace(QStringLiteral("<infNFe "), QStringLiteral("<copia>") + infNFe(d.assinado)
                                                                               + QStringLiteral("</copia><infNFe "));
                        },
                        false, kAlterado},
        CasoVerificacao{"copiaAntesDoNFe",
                        [](const Documentos& d) {
                            // Here the copy stands outside NFe, under the outer element, and the
                            // check ends earlier, when it looks for the signature node.
                            return QStringLiteral("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\"><copia>")
                                   + infNFe(d.assinado) + QStringLiteral("</copia>") + alterar(d.assinado)
                                   + QStringLiteral("</nfeProc>");
                        },
                        false, QStringLiteral("Erro: Falha ao localizar o nó de Assinatura")},
        // The altered content with its new digest in the signature, and the original SignedInfo
        // (whose signature value the signature keeps) copied ahead of it.
        CasoVerificacao{"signedInfoOriginalCopiadoAntes",
                        [](const Documentos& d) {
                            const QString signedInfo =
                                trecho(d.assinado, QStringLiteral("<SignedInfo>"), QStringLiteral("</SignedInfo>"));
                            QString xml = alterar(d.assinado);
                            // With the new digest in place the content matches its reference, so
                            // the digest check alone would accept it. The signature value still
                            // belongs to the old SignedInfo, and must be checked against the one
                            // inside Signature, not the copy ahead of it. Hence a refusal with an
                            // empty message.
                            xml.replace(valorDe(d.assinado, QStringLiteral("DigestValue")),
                                        valorDe(d.assinadoAlterado, QStringLiteral("DigestValue")));
                            QString copia = signedInfo;
                            // Cut out of Signature, the piece loses the namespace it inherited
                            // there; declaring it makes the copy a true SignedInfo that a search
                            // by name would find.
                            copia.replace(QStringLiteral("<SignedInfo>"),
                                          QStringLiteral("<SignedInfo xmlns=\"http://www.w3.org/2000/09/xmldsig#\">"));
                            return xml.replace(QStringLiteral("<infNFe "),
                                               QStringLiteral("<copia>") + copia + QStringLiteral("</copia><infNFe "));
                        },
                        false, QString()},
        CasoVerificacao{"digestComBytesAMais",
                        [](const Documentos& d) {
                            const QString digest = valorDe(d.assinado, QStringLiteral("DigestValue"));
                            QString xml = d.assinado;
                            // The right digest remains as the beginning of the value, so a
                            // comparison that stopped at the digest's length would accept it.
                            return xml.replace(digest, digest + QStringLiteral("AAAA"));
                        },
                        false, kAlterado},
        CasoVerificacao{"signatureValueAlterado",
                        [](const Documentos& d) {
                            const QString valor = valorDe(d.assinado, QStringLiteral("SignatureValue"));
                            QString outro = valor;
                            // Swaps between A and B so the character differs whatever it was,
                            // while the value keeps its length and stays valid Base64. The digest
                            // still matches, so only the signature value can refuse it.
                            outro[10] = outro[10] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
                            QString xml = d.assinado;
                            return xml.replace(valor, outro);
                        },
                        false, QString()},
        CasoVerificacao{"referenciaAOutroId",
                        [](const Documentos& d) {
                            QString xml = d.assinado;
                            // The content is untouched, but the reference now names an Id that no
                            // element has; that must count as a mismatch and not as nothing to
                            // check.
                            return xml.replace(QStringLiteral("<Reference URI=\"#NFe"),
                                               QStringLiteral("<Reference URI=\"#NFx"));
                        },
                        false, kAlterado}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(AssinaturaXmlTest, XmlsecRecusaOConteudoAlterado)
{
    TDFeSSL ssl;
    prepararFacade(ssl);
    const QString assinado = assinarNFe(ssl, documentoEscritor("escritor-nfe55-minima.xml"));
    // A second opinion from xmlsec1: it shows that alterar really breaks the signature, apart from
    // our own check.
    EXPECT_FALSE(xmlsecAceita(alterar(assinado)));
}

// The parser never opens a file named by the text: a DOCTYPE is refused before anything is read.
TEST_F(AssinaturaXmlTest, DoctypeRecusadoSemLerArquivo)
{
    // Both files carry the word SEGREDO, so a single search in the message covers either one
    // leaking.
    const QString segredo = gravar(home.file(QStringLiteral("segredo.txt")), "SEGREDO-DA-LOJA");
    const QString dtd = gravar(home.file(QStringLiteral("externo.dtd")), "<!ENTITY s \"SEGREDO-DO-DTD\">");
    // Non-blocking, so the read at the end returns at once when there are no events. The watches
    // come after both files are written, as the writing itself would count as an opening.
    const int inotify = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(inotify, 0);
    ASSERT_GE(inotify_add_watch(inotify, QFile::encodeName(segredo).constData(), IN_OPEN | IN_ACCESS), 0);
    ASSERT_GE(inotify_add_watch(inotify, QFile::encodeName(dtd).constData(), IN_OPEN | IN_ACCESS), 0);

    const QString corpo = QStringLiteral("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe1\" "
                                         "versao=\"4.00\"><ide><cUF>&s;</cUF></ide></infNFe></NFe>");
    // Two ways of naming a file: an entity declared inside the DOCTYPE and used in cUF, and a DTD
    // kept outside that would declare the same entity.
    const QStringList textos = {
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE NFe [<!ENTITY s SYSTEM \"file://") + segredo
            + QStringLiteral("\">]>") + corpo,
        QStringLiteral("<!DOCTYPE NFe SYSTEM \"") + dtd + QStringLiteral("\">") + corpo,
    };
    TDFeSSL ssl;
    prepararFacade(ssl);
    for (const QString& texto : textos) {
        // The three entry points are tried with each text: signing raises, while Validar and
        // VerificarAssinatura return false with a message.
        const QString erro = erroDe([&] { assinarNFe(ssl, texto); });
        EXPECT_TRUE(erro.startsWith(QStringLiteral("Erro: Falha ao interpretar o XML \"xmlParseDoc\"")))
            << erro.toStdString();
        QString msg;
        EXPECT_FALSE(ssl.Validar(texto, schemaNFe(), msg));
        EXPECT_FALSE(msg.isEmpty());
        EXPECT_FALSE(msg.contains(QStringLiteral("SEGREDO")));
        EXPECT_FALSE(ssl.VerificarAssinatura(texto, msg, QStringLiteral("infNFe")));
        EXPECT_TRUE(msg.contains(QStringLiteral("DOCTYPE"))) << msg.toStdString();
    }
    char eventos[4096];
    // Any opening would have queued an event and given a positive count. The buffer has to hold a
    // whole event, since a smaller one also gives an error and would hide it.
    EXPECT_LT(read(inotify, eventos, sizeof eventos), 0) << "um arquivo citado no texto foi aberto";
    close(inotify);
}

TEST_F(AssinaturaXmlTest, ValidarDaOCodigoDaBibliotecaEAsMensagensDaFacade)
{
    TDFeSSL ssl;
    prepararFacade(ssl);
    const QString assinado = assinarNFe(ssl, documentoEscritor("escritor-nfe55-minima.xml"));
    QString msg;
    EXPECT_TRUE(ssl.Validar(assinado, schemaNFe(), msg)) << msg.toStdString();
    EXPECT_TRUE(msg.isEmpty());

    QString semNatOp = assinado;
    // Removing the element also spoils the digest, but Validar looks only at the schema, so the
    // message must speak of natOp.
    semNatOp.remove(QStringLiteral("<natOp>VENDA DE MERCADORIA</natOp>"));
    EXPECT_FALSE(ssl.Validar(semNatOp, schemaNFe(), msg));
    // The number is the library's own error code, so the pattern asks for digits and not for a
    // given value.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^ --> \\d+ - .*natOp")).match(msg).hasMatch()) << msg.toStdString();

    // A schema not given or not found raises; a document that fails, or a schema that cannot be
    // used, returns false with the reason in msg.
    EXPECT_EQ(erroDe([&] { ssl.Validar(assinado, QString(), msg); }), QStringLiteral("Arquivo de Schema não especificado"));
    const QString ausente = home.file(QStringLiteral("Schemas/NFe/nao-existe.xsd"));
    EXPECT_EQ(erroDe([&] { ssl.Validar(assinado, ausente, msg); }),
              QStringLiteral("Arquivo \r\n") + ausente + QStringLiteral("\r\nNão encontrado"));

    // Well-formed XML that is not a schema, so the failure comes from reading it as one and not
    // from parsing the file.
    const QString invalido = gravar(home.file(QStringLiteral("invalido.xsd")), "<nao-e-schema/>");
    EXPECT_FALSE(ssl.Validar(assinado, invalido, msg));
    EXPECT_TRUE(msg.startsWith(QStringLiteral("Erro: Schema inválido --> "))) << msg.toStdString();
}

TEST_F(AssinaturaXmlTest, SchemaAlteradoEhLidoDeNovo)
{
    const QString xsd = home.file(QStringLiteral("a.xsd"));
    // Ends right before the type's name, so the two versions of the file differ only there: "x" is
    // a valid string but not a valid int.
    const QByteArray inicio("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element name=\"a\" type=\"xs:");
    gravar(xsd, inicio + "string\"/></xs:schema>");
    TDFeSSL ssl;
    // Validation needs no certificate, so only the XML library is chosen.
    ssl.setSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    QString msg;
    EXPECT_TRUE(ssl.Validar(QStringLiteral("<a>x</a>"), xsd, msg)) << msg.toStdString();
    // The second call finds the file unchanged, so a schema kept from the first must still give
    // the right answer.
    EXPECT_TRUE(ssl.Validar(QStringLiteral("<a>y</a>"), xsd, msg)) << msg.toStdString();
    // Same path and new content: a schema remembered by path alone would go on accepting "x". The
    // file also gets three bytes shorter, so more than its time changes.
    gravar(xsd, inicio + "int\"/></xs:schema>");
    EXPECT_FALSE(ssl.Validar(QStringLiteral("<a>x</a>"), xsd, msg));
    EXPECT_TRUE(msg.startsWith(QStringLiteral(" --> "))) << msg.toStdString();
}

} // namespace
} // namespace tolv::fiscal::test
