/*
 * Covers InstalarSchemasNFe, which copies the shipped schema set into the base folder, and the
 * lookup of a schema file by name and version. What gets written depends on the files already
 * there and on the set name kept in conjunto-schemas.txt. The return value lists the files
 * written, so an empty list means the folder was up to date.
 */
#include "SefazTestSupport.h"

#include "fiscal/sefaz/componente/FiscalDFe.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "fiscal/sefaz/schemas/InstaladorSchemas.h"

namespace tolv::fiscal::test {
namespace {

TEST_F(SefazTest, InstalaOConjuntoUmaVez)
{
    const QString pasta = home.file(QStringLiteral("Schemas/NFe"));
    // A file that is not part of the set; the last check shows that installing twice more leaves
    // it untouched.
    gravar(pasta + QStringLiteral("/da-loja.xsd"), "<xs:schema/>");
    const QStringList gravados = InstalarSchemasNFe();
    EXPECT_EQ(gravados.size(), QDir(QStringLiteral(TOLV_SCHEMAS_NFE_DIR)).entryList(QDir::Files).size());
    EXPECT_TRUE(gravados.contains(QStringLiteral("e112120_v1.00.xsd"))); // without the published stray blank
    EXPECT_TRUE(gravados.contains(QStringLiteral("nfe_v4.00.xsd")));
    EXPECT_EQ(ler(pasta + QStringLiteral("/nfe_v4.00.xsd")), ler(QStringLiteral(TOLV_SCHEMAS_NFE_DIR "/nfe_v4.00.xsd")));
    EXPECT_EQ(ler(pasta + QStringLiteral("/conjunto-schemas.txt")).trimmed(), QByteArray("PL_010_V1.30"));

    EXPECT_TRUE(InstalarSchemasNFe().isEmpty()); // nothing missing, nothing newer
    QFile::remove(pasta + QStringLiteral("/nfe_v4.00.xsd"));
    // With the set name unchanged, only the missing file is written again.
    EXPECT_EQ(InstalarSchemasNFe(), QStringList{QStringLiteral("nfe_v4.00.xsd")});
    EXPECT_EQ(ler(pasta + QStringLiteral("/da-loja.xsd")), QByteArray("<xs:schema/>"));
}

TEST_F(SefazTest, ConjuntoMaisAntigoEhSubstituido)
{
    const QString pasta = home.file(QStringLiteral("Schemas/NFe"));
    gravar(pasta + QStringLiteral("/conjunto-schemas.txt"), "PL_009_V4\n");
    gravar(pasta + QStringLiteral("/nfe_v4.00.xsd"), "antigo");
    // An older set name makes the installer rewrite the whole set, over 200 files, including
    // nfe_v4.00.xsd, which is present but outdated.
    EXPECT_GT(InstalarSchemasNFe().size(), 200);
    EXPECT_NE(ler(pasta + QStringLiteral("/nfe_v4.00.xsd")), QByteArray("antigo"));
    EXPECT_EQ(ler(pasta + QStringLiteral("/conjunto-schemas.txt")).trimmed(), QByteArray("PL_010_V1.30"));
}

TEST_F(SefazTest, VersoesDosSchemasInstalados)
{
    InstalarSchemasNFe();
    TFiscalDFe dfe([](TFiscalDFe& d) { return std::make_unique<TConfiguracoesNFe>(&d); });
    dfe.Configuracoes().Arquivos().setPathSchemas(home.file(QStringLiteral("Schemas/NFe")));
    struct Caso
    {
        const char* nome;
        double pedida;
        double achada;
        const char* arquivo;
    };
    // The version asked for is only a starting point: envEvento at 4.00 settles on 1.00, the
    // version installed. "Nfe" also shows that the name's case may differ from the file's.
    const Caso casos[] = {
        {"envEvento", 4.00, 1.00, "envEvento_v1.00.xsd"},
        {"distDFeInt", 4.00, 1.01, "distDFeInt_v1.01.xsd"},
        {"Nfe", 4.00, 4.00, "nfe_v4.00.xsd"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A copy, because LocalizarArqSchema overwrites the version with the one it found.
        double versao = c.pedida;
        QString arquivo;
        dfe.LocalizarArqSchema(QLatin1String(c.nome), versao, arquivo);
        EXPECT_DOUBLE_EQ(versao, c.achada);
        EXPECT_EQ(QFileInfo(arquivo).fileName(), QLatin1String(c.arquivo));
    }
}

} // namespace
} // namespace tolv::fiscal::test
