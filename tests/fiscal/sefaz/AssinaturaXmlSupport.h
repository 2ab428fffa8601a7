#pragma once
// Shared bits of the XML signature tests: the writer's documents, the schema set, a facade that
// signs with the test holder through the libxml2 signer, and xmlsec1 as the independent checker.
#include "SefazTestSupport.h"

#include "fiscal/sefaz/ssl/DFeSSLXmlSignClass.h"

#include <QProcess>
#include <QRegularExpression>

#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

namespace tolv::fiscal::test {

inline QString documentoEscritor(const char* nome)
{
    return QString::fromUtf8(ler(QStringLiteral(TOLV_FIXTURES_DIR "/fiscal/") + QString::fromLatin1(nome)));
}

inline QString schemaNFe(const char* arquivo = "nfe_v4.00.xsd")
{
    return tolv::test::referenciaDir() + QStringLiteral("/schemas/PL_010_V1.30/") + QString::fromLatin1(arquivo);
}

// The text between the first start tag of that name (attributes allowed) and its end tag.
inline QString valorDe(const QString& xml, const QString& tag)
{
    const QRegularExpression re(QStringLiteral("<%1(?: [^>]*)?>([^<]*)</%1>").arg(tag));
    return re.match(xml).captured(1);
}

inline int ocorrencias(const QString& xml, const QString& trecho)
{
    return static_cast<int>(xml.count(trecho));
}

class AssinaturaXmlTest : public SefazTest
{
protected:
    // A facade with the holder's PFX and the libxml2 signer.
    void prepararFacade(TDFeSSL& ssl, Titular titular = Titular::Empresa)
    {
        carregarBytes(ssl, titular);
        ssl.setSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    }

    // The NF-e signed as the document list does: infNFe, Signature appended to NFe.
    QString assinarNFe(TDFeSSL& ssl, const QString& xml)
    {
        return ssl.Assinar(xml, QStringLiteral("NFe"), QStringLiteral("infNFe"));
    }

    // The certificates that issued the holder (from its PFX), one PEM file each (xmlsec1 reads one
    // certificate per file), as xmlsec1's trust arguments.
    QStringList cadeiaConfiavel(Titular titular = Titular::Empresa)
    {
        const QByteArray pfx = pki().pfx(titular);
        const unsigned char* p = reinterpret_cast<const unsigned char*>(pfx.constData());
        PKCS12* p12 = d2i_PKCS12(nullptr, &p, pfx.size());
        EVP_PKEY* chave = nullptr;
        X509* cert = nullptr;
        STACK_OF(X509)* cadeia = nullptr;
        QStringList argumentos;
        if (p12 && PKCS12_parse(p12, TestPki::senhaA1().constData(), &chave, &cert, &cadeia) == 1) {
            for (int i = 0; i < sk_X509_num(cadeia); ++i) {
                BIO* bio = BIO_new(BIO_s_mem());
                PEM_write_bio_X509(bio, sk_X509_value(cadeia, i));
                char* dados = nullptr;
                const long tamanho = BIO_get_mem_data(bio, &dados);
                argumentos << QStringLiteral("--trusted-pem")
                           << gravar(home.file(QStringLiteral("xmlsec/ac%1.pem").arg(i)),
                                     QByteArray(dados, static_cast<qsizetype>(tamanho)));
                BIO_free(bio);
            }
        }
        EVP_PKEY_free(chave);
        X509_free(cert);
        sk_X509_pop_free(cadeia, X509_free);
        PKCS12_free(p12);
        EXPECT_EQ(argumentos.size(), 4);
        return argumentos;
    }

    // xmlsec1's verdict on a signed text whose reference names the Id of `elemento`; its output on
    // failure.
    ::testing::AssertionResult xmlsecAceita(const QString& xml, const QString& elemento = QStringLiteral("infNFe"))
    {
        const QString arquivo = gravar(home.file(QStringLiteral("xmlsec/assinado.xml")), xml.toUtf8());
        QProcess xmlsec;
        xmlsec.setProcessChannelMode(QProcess::MergedChannels);
        xmlsec.start(QStringLiteral("xmlsec1"),
                     QStringList{QStringLiteral("--verify")} + cadeiaConfiavel()
                         + QStringList{QStringLiteral("--id-attr:Id"),
                                       QStringLiteral("http://www.portalfiscal.inf.br/nfe:") + elemento, arquivo});
        if (!xmlsec.waitForFinished(30000))
            return ::testing::AssertionFailure() << "xmlsec1 não terminou (instalado por scripts/setup?)";
        const QString saida = QString::fromUtf8(xmlsec.readAll());
        if (xmlsec.exitStatus() == QProcess::NormalExit && xmlsec.exitCode() == 0)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << saida.toStdString();
    }
};

} // namespace tolv::fiscal::test
