// The ICMS code an item must carry for the company's regime before its document is sent.
#include "app/impostos/ItemVendaFiscal.h"

#include <gtest/gtest.h>
#include <tuple>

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

namespace {

// A CFOP's destination is its group's; the same operation moves between groups.
TEST(CFOPDoDestinoTest, GroupsAndTheSameOperationElsewhere)
{
    using namespace tolv::app;
    const std::pair<int, int> destinos[] = {{5102, 1}, {1202, 1}, {6102, 2}, {2202, 2}, {7102, 3}, {3102, 3},
                                            {0, 0},    {4102, 0}, {8102, 0}, {510, 0}};
    for (const auto& [cfop, destino] : destinos)
        EXPECT_EQ(DestinoDoCFOP(cfop), destino) << cfop;
    EXPECT_EQ(DestinoDaUF(QStringLiteral("PR"), QStringLiteral("PR")), 1);
    EXPECT_EQ(DestinoDaUF(QStringLiteral("PR"), QStringLiteral(" pr ")), 1);
    EXPECT_EQ(DestinoDaUF(QStringLiteral("PR"), QString()), 1);
    EXPECT_EQ(DestinoDaUF(QStringLiteral("PR"), QStringLiteral("BA")), 2);
    EXPECT_EQ(DestinoDaUF(QStringLiteral("PR"), QStringLiteral("EX")), 3);
    const std::tuple<int, int, int> mudancas[] = {{5102, 2, 6102}, {6102, 1, 5102}, {5102, 3, 7102}, {7102, 2, 6102},
                                                  {1202, 2, 2202}, {2202, 1, 1202}, {5102, 1, 5102}, {0, 2, 0}};
    for (const auto& [cfop, destino, esperado] : mudancas)
        EXPECT_EQ(CFOPNoDestino(cfop, destino), esperado) << cfop << " " << destino;
}

// A buyer of another state who pays no ICMS gets no operation with ST: the out-of-state sales
// take their non-contributor counterparts (production 6107, goods bought 6108), any other CFOP
// stays; the product's own for such a buyer wins over that counterpart; the document's own falls
// back as its counterpart for such a buyer, a return and an export keep the document's.
TEST(CFOPNaoContribuinteTest, VendaSemSTParaQuemNaoContribui)
{
    using namespace tolv::app;
    const std::pair<int, int> contrapartes[] = {{6101, 6107}, {6401, 6107}, {6402, 6107}, {6102, 6108}, {6403, 6108},
                                                {6404, 6108}, {6107, 6107}, {6108, 6108}, {6949, 6949}, {6152, 6152},
                                                {5403, 5403}, {0, 0}};
    for (const auto& [cfop, esperado] : contrapartes)
        EXPECT_EQ(CFOPNaoContribuinte(cfop), esperado) << cfop;
    EXPECT_EQ(CFOPProdutoNaoContribuinte(6949, 6403), 6949);
    EXPECT_EQ(CFOPProdutoNaoContribuinte(0, 6403), 6108);
    EXPECT_EQ(CFOPProdutoNaoContribuinte(0, 0), 0);
    EXPECT_EQ(CFOPItemNFe(0, 6403, false, true), 6108);
    EXPECT_EQ(CFOPItemNFe(0, 6403), 6403);
    EXPECT_EQ(CFOPItemNFe(6949, 6403, false, true), 6949);
    EXPECT_EQ(CFOPItemNFe(0, 2202, true, true), 2202);
    EXPECT_EQ(CFOPItemNFe(6108, 7102, false, true), 7102);
}

// The situations the NFC-e cannot carry are refused when the product is entered, naming it and
// its code; the regime decides which code is read.
TEST(RecusaSituacaoNFCeTest, STDeferralAndSimplesCreditNamed)
{
    struct Caso { int regime; const char* cst; const char* csosn; const char* codigo; };
    const Caso casos[] = {
        {3, "10", "", "CST 10"}, {3, "30", "", "CST 30"}, {3, "70", "", "CST 70"}, {3, "51", "", "CST 51"},
        {3, "50", "", "CST 50"}, {3, "0", "201", ""},     {3, "60", "", ""},       {3, "20", "", ""},
        {1, "10", "102", ""},    {1, "", "201", "CSOSN 201"}, {4, "", "101", "CSOSN 101"}, {1, "", "500", ""},
        {3, "", "", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.regime << " [" << c.cst << "] [" << c.csosn << "]");
        const QString texto = tolv::app::RecusaSituacaoNFCe(c.regime, QString::fromLatin1(c.cst),
                                                            QString::fromLatin1(c.csosn), QStringLiteral("AGUA ST"));
        if (!*c.codigo) {
            EXPECT_EQ(texto, QString());
            continue;
        }
        EXPECT_TRUE(texto.startsWith(QStringLiteral("A NFC-e não aceita o produto \"AGUA ST\""))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("situação do ICMS %1 ").arg(QLatin1String(c.codigo)))) << texto.toStdString();
    }
}

} // namespace
