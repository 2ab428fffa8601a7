/*
 * Exercises how TFiscalDFe handles files: saving XML text, reporting errors, and finding schema
 * files by version. The fixture directs saves to a folder under the test's home and collects the
 * log lines, so a failure can be checked both by its exception and by what was logged. An error is
 * logged first, and the log handler's answer then decides whether it is also thrown. The version
 * formatting tests at the end need neither folders nor a log.
 */
#include "SefazTestSupport.h"

#include "fiscal/sefaz/componente/FiscalDFe.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "platform/core/Errors.h"
#include "support/LimiteTamanhoArquivo.h"

#include <QDir>

namespace tolv::fiscal::test {
namespace {

class ArquivosDoComponente : public SefazTest
{
protected:
    // The base set-up runs first, and only then are the log handler and the save folder put in
    // place.
    void SetUp() override
    {
        SefazTest::SetUp();
        dfe.OnGerarLog = [this](const QString& linha, bool& tratado) {
            log << linha;
            // Answering true tells the component that the error has been dealt with, and
            // GerarException then returns without throwing.
            tratado = tratar;
        };
        dfe.Configuracoes().Arquivos().setPathSalvar(home.file(QStringLiteral("salvar")));
    }

    TFiscalDFe dfe;
    QStringList log;
    // Read at every log call, so a test can switch from thrown to handled errors halfway through.
    bool tratar = false;
};

// ---- Gravar ---------------------------------------------------------------------------------------

TEST_F(ArquivosDoComponente, GravarEscolheAPasta)
{
    // A folder inside the file name wins over the one given as third argument.
    const QString comPasta = home.file(QStringLiteral("outra/nota.xml"));
    EXPECT_TRUE(dfe.Gravar(comPasta, QStringLiteral("<a/>"), home.file(QStringLiteral("ignorada"))));
    EXPECT_EQ(ler(comPasta), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>"));

    // A bare name with no folder argument falls back to the save folder set in SetUp.
    EXPECT_TRUE(dfe.Gravar(QStringLiteral("nota.xml"), QStringLiteral("<b/>")));
    EXPECT_EQ(ler(home.file(QStringLiteral("salvar/nota.xml"))), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><b/>"));

    // The path ends in a slash, which leaves a folder but no file name.
    EXPECT_EQ(erroDe([&] { dfe.Gravar(home.file(QStringLiteral("pasta/")), QStringLiteral("<a/>")); }),
              QStringLiteral("Nome de arquivo não informado"));
    EXPECT_EQ(log.last(), QStringLiteral("ERRO: Nome de arquivo não informado"));
}

TEST_F(ArquivosDoComponente, GravarDeclaraUtf8)
{
    const QString nome = home.file(QStringLiteral("nota.xml"));
    // The old declaration is replaced, the accented letters are written as UTF-8 bytes, and the
    // two markers between the word and the end tag disappear.
    dfe.Gravar(nome, QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>ação<-><-></a>"), {}, false);
    EXPECT_EQ(ler(nome), QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>ação</a>").toUtf8());
    // A declaration that already says utf-8 is left alone, lower case included, and no second one
    // is added.
    dfe.Gravar(nome, QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><a/>"));
    EXPECT_EQ(ler(nome), QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><a/>"));
}

// A document of record is written whole or not at all: a save that fails on the way (the disk
// filling up) keeps the text written before, never an empty or cut file, and leaves nothing beside it.
TEST_F(ArquivosDoComponente, GravarQueFalhaNoCaminhoMantemOArquivoAnterior)
{
    const QString nome = home.file(QStringLiteral("geradas/35250311222333000181550010000001231102030406-nfe.xml"));
    dfe.Gravar(nome, QStringLiteral("<NFe>assinada</NFe>"));
    const QByteArray antes = ler(nome);
    QString erro;
    {
        // The limit holds only within this block, so the checks below run without it. The new text
        // has 65536 filler characters against a limit of 2048, so the write is bound to break off
        // partway.
        const tolv::test::LimiteTamanhoArquivo disco(2048);
        erro = erroDe([&] { dfe.Gravar(nome, QStringLiteral("<nfeProc>%1</nfeProc>").arg(QString(64 * 1024, QLatin1Char('x')))); });
    }
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Erro ao salvar."))) << erro.toStdString();
    EXPECT_EQ(ler(nome), antes);
    // Hidden files are listed too, so a leftover temporary file whose name starts with a dot would
    // also be noticed.
    EXPECT_EQ(QDir(home.file(QStringLiteral("geradas"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("35250311222333000181550010000001231102030406-nfe.xml")});
}

// ---- GerarException -------------------------------------------------------------------------------

TEST_F(ArquivosDoComponente, GerarException)
{
    const tolv::core::FileError interno(QStringLiteral("disco cheio"));
    EXPECT_EQ(erroDe([&] { dfe.GerarException(QStringLiteral("Erro ao salvar."), &interno); }),
              QStringLiteral("Erro ao salvar.\r\ndisco cheio"));
    EXPECT_EQ(log.last(), QStringLiteral("ERRO: Erro ao salvar.\r\ndisco cheio"));
    // With no message of its own, the inner error's text stands alone, without a leading line
    // break.
    EXPECT_EQ(erroDe([&] { dfe.GerarException({}, &interno); }), QStringLiteral("disco cheio"));
    EXPECT_EQ(erroDe([&] { dfe.GerarException(QStringLiteral("só a mensagem")); }), QStringLiteral("só a mensagem"));

    // From here on the handler claims the error: the line is still logged, but nothing is thrown.
    tratar = true;
    EXPECT_NO_THROW(dfe.GerarException(QStringLiteral("tratada")));
    EXPECT_EQ(log.last(), QStringLiteral("ERRO: tratada"));
}

// ---- Versions and schema files ----------------------------------------------------------------------

TEST_F(ArquivosDoComponente, VersoesDosSchemas)
{
    // The trailing slash is needed because file names are appended directly to this text. The file
    // leiame.txt has no version and must not be picked up as a schema.
    const QString pasta = home.file(QStringLiteral("Schemas/NFe/"));
    for (const char* nome : {"envEvento_v1.00.xsd", "envEvento_v4.10.xsd", "distDFeInt_v1.01.xsd", "nfe_v4.00.xsd",
                             "nfe_v3.10.xsd", "leiame.txt"})
        gravar(pasta + QLatin1String(nome), "<xs:schema/>");
    dfe.Configuracoes().Arquivos().setPathSchemas(pasta);

    struct Caso
    {
        // The version is passed by reference: pedida goes in and achada is what must come back.
        // Zero with an empty arquivo stands for no match.
        const char* nome;
        double pedida;
        double achada;
        const char* arquivo;
    };
    // When the exact version is missing, a lower one is taken, never a higher one: envEvento at
    // 4.00 skips 4.10 and gets 1.00, and nfe at 3.50 skips 4.00 and gets 3.10.
    const Caso casos[] = {
        {"envEvento", 4.00, 1.00, "envEvento_v1.00.xsd"},
        {"distDFeInt", 4.00, 1.01, "distDFeInt_v1.01.xsd"},
        {"Nfe", 4.00, 4.00, "nfe_v4.00.xsd"},       // exact name, letter case ignored
        {"Nfe", 3.50, 0, ""},                        // the fallback respects case
        {"nfe", 3.50, 3.10, "nfe_v3.10.xsd"},
        {"consSitNFe", 4.00, 0, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        double versao = c.pedida;
        // Starts with a dummy text so that the rows without a match prove the output is cleared,
        // not merely left untouched.
        QString arquivo = QStringLiteral("antes");
        dfe.LocalizarArqSchema(QLatin1String(c.nome), versao, arquivo);
        EXPECT_DOUBLE_EQ(versao, c.achada);
        EXPECT_EQ(arquivo, *c.arquivo ? pasta + QLatin1String(c.arquivo) : QString());
    }
}

TEST_F(ArquivosDoComponente, PastaDeSchemasVazia)
{
    const QString pasta = home.file(QStringLiteral("vazia/"));
    QDir().mkpath(pasta);
    dfe.Configuracoes().Arquivos().setPathSchemas(pasta);
    double versao = 4.00;
    QString arquivo;
    // A folder with no files at all raises an error, unlike a filled folder that lacks the schema,
    // which just yields version zero.
    EXPECT_EQ(erroDe([&] { dfe.LocalizarArqSchema(QStringLiteral("nfe"), versao, arquivo); }),
              QStringLiteral("Nenhum arquivo de Schema encontrado na pasta: \r\n") + pasta);
}

TEST(FormatosDeVersao, FormatarEConverter)
{
    TFiscalDFe dfe;
    EXPECT_EQ(dfe.FormatarVersao(4), QStringLiteral("4.00"));
    EXPECT_EQ(dfe.FormatarVersao(1.01), QStringLiteral("1.01"));
    // Zero means no version, so it becomes an empty text and not 0.00.
    EXPECT_EQ(dfe.FormatarVersao(0), QString());
    // A comma is accepted as the decimal separator, and text that is not a number gives zero.
    EXPECT_DOUBLE_EQ(dfe.StrToVersao(QStringLiteral("1,01")), 1.01);
    EXPECT_DOUBLE_EQ(dfe.StrToVersao(QStringLiteral("abc")), 0);
    // The version is the part between _v and the extension; a name without that part gives an
    // empty text.
    EXPECT_EQ(dfe.ExtrairVersaoArqSchema(QStringLiteral("envEvento_v1.00.xsd")), QStringLiteral("1.00"));
    EXPECT_EQ(dfe.ExtrairVersaoArqSchema(QStringLiteral("tiposBasico.xsd")), QString());
}

} // namespace
} // namespace tolv::fiscal::test
