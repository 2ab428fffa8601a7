// The ICMS code an item must carry for the company's regime before its document is sent.
#include "app/utilitarios/ItemVendaFiscal.h"

#include <gtest/gtest.h>

namespace {

struct Caso
{
    int regime;
    const char* cst;
    const char* csosn;
    const char* falta; // "" when the item may go; else the code named in the refusal
};

TEST(FaltaCodigoICMSTest, EachRegimeAsksForItsOwnCode)
{
    const Caso casos[] = {
        // Normal regimes (and Simples over its revenue limit) take the CST: a missing one is not 00.
        {3, "0", "", ""},         {3, "60", "", ""},        {2, "10", "", ""},
        {3, "", "102", "CST"},    {3, "  ", "", "CST"},     {2, "", "", "CST"},
        {3, "7", "", "CST"},      // not a code of the ICMS table
        // Simples Nacional and MEI take the CSOSN, whatever the CST.
        {1, "", "102", ""},       {4, "0", "500", ""},
        {1, "0", "", "CSOSN"},    {4, "", "", "CSOSN"},     {1, "", "0", "CSOSN"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.regime << " [" << c.cst << "] [" << c.csosn << "]");
        const QString texto = tolv::app::FaltaCodigoICMS(c.regime, 2, QStringLiteral("10"), QStringLiteral("ARROZ"),
                                                         QString::fromLatin1(c.cst), QString::fromLatin1(c.csosn),
                                                         QStringLiteral("NF-e"));
        if (!*c.falta) {
            EXPECT_EQ(texto, QString());
            continue;
        }
        EXPECT_TRUE(texto.startsWith(QStringLiteral("[ Item 2 - %1 ] ").arg(QLatin1String(c.falta))))
            << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("o produto 10 - ARROZ não tem"))) << texto.toStdString();
        EXPECT_TRUE(texto.endsWith(QStringLiteral("antes de emitir a NF-e."))) << texto.toStdString();
    }
    EXPECT_EQ(tolv::app::FaltaCodigoICMS(3, 1, QStringLiteral("10"), QStringLiteral("ARROZ TIPO 1 5KG"), {}, {},
                                         QStringLiteral("NFC-e")),
              QStringLiteral("[ Item 1 - CST ] Código de Situação Tributária do ICMS - Nenhum valor informado: o "
                             "produto 10 - ARROZ TIPO 1 5KG não tem CST do ICMS. Informe o CST do ICMS no cadastro do "
                             "produto antes de emitir a NFC-e."));
}

} // namespace
