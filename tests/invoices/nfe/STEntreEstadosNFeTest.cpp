// An ST product sold to another state through the NF-e editor: a contributor's sale carries the
// destination's poverty fund on the ST base, figured here apart from the code; a consumer's item
// takes the product's CFOP for non-contributors, and a change of buyer moves it.
#include "invoices/nfe/NFeTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace tolv;
using invoices::TEdicaoNFe;

namespace {

double r2(double v) { return std::round(v * 100.0 + 1e-9) / 100.0; }
double r4(double v) { return std::round(v * 10000.0 + 1e-9) / 10000.0; }

class STEntreEstadosNFeTest : public test::NFeFixture
{
protected:
    void SetUp() override
    {
        NFeFixture::SetUp();
        // Sold from Paraná: CST 10, MVA 40 %, its ICMS 18 % and FCP 2 %, CFOP 5403 / 6403 and 6108
        // for a non-contributor of another state.
        test::TProdutoTeste p;
        p.codigo = 5;
        p.referencia = QStringLiteral("ST5");
        p.descricao = QStringLiteral("PRODUTO COM ST");
        p.preco = 100;
        p.cst = 10;
        p.margem = 40;
        produto(p);
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ALIQ_ICMS_FCP = 2, CFOP_DENTRO_ESTADO = 5403, CFOP_FORA_ESTADO = 6403, "
                                "CFOP_FORA_NAO_CONT = 6108 WHERE CODIGO = 5"));
        const struct
        {
            int codigo;
            const char *nome, *uf, *contribuinte;
        } clientes[] = {{20, "LOJA DA BAHIA", "BA", "1"}, {21, "LOJA DE MINAS", "MG", "1"}, {22, "CONSUMIDOR DA BAHIA", "BA", "9"}};
        for (const auto& c : clientes)
            executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME, CPF_CNPJ, END_UF, BLOQUEADO, CONTRIBUINTE_ICMS, "
                                    "INSC_ESTADUAL) VALUES (:P0, :P1, '11.222.333/0001-81', :P2, 'NAO', :P3, '123456789')"),
                     {c.codigo, QLatin1String(c.nome), QLatin1String(c.uf), QLatin1String(c.contribuinte)});
    }

    std::unique_ptr<TEdicaoNFe> venda(int cliente)
    {
        auto nfe = std::make_unique<TEdicaoNFe>(banco());
        nfe->Venda().insert(QStringLiteral("ID_CLIENTE"), cliente);
        nfe->Venda().insert(QStringLiteral("ID_FORMAPAGTO"), 1);
        nfe->SairCliente();
        nfe->GravarVenda();
        EXPECT_EQ(nfe->AdicionarProduto(QStringLiteral("ST5"), 5, {}), TEdicaoNFe::TResultado::Ok);
        return nfe;
    }

    static double v(const db::Row& linha, const char* coluna) { return linha.value(QLatin1String(coluna)).toDouble(); }

    void trocarCliente(TEdicaoNFe& nfe, int cliente)
    {
        nfe.Venda().insert(QStringLiteral("ID_CLIENTE"), cliente);
        nfe.SairCliente();
        nfe.GravarVenda();
    }
};

// To a contributor of Bahia (interstate 7 %, internal 20,5 %, its fund 2 % in "ICMS por UF") the ST
// base bears the fund: vFCPST = vBCST x pFCPST; to one of Minas (12 %, 18 %, no general fund in the
// table) none. The margin is the adjusted one; the item's own operation carries no fund.
TEST_F(STEntreEstadosNFeTest, FCPDaSTEODoDestino)
{
    const struct
    {
        int cliente;
        double interestadual, interna, fcp;
    } casos[] = {{20, 7, 20.5, 2}, {21, 12, 18, 0}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cliente);
        auto nfe = venda(c.cliente);
        ASSERT_EQ(nfe->Itens().size(), 1);
        const db::Row i = nfe->Itens().first();
        const double mva = r4(((1.4 * (1 - c.interestadual / 100)) / (1 - c.interna / 100) - 1) * 100);
        const double bcST = r2(100 + r4(100 * mva / 100));
        const double st = r2(r2(bcST * c.interna / 100) - r2(100 * c.interestadual / 100));
        const double fcpST = r2(bcST * c.fcp / 100);
        EXPECT_DOUBLE_EQ(v(i, "ICMS"), c.interestadual);
        EXPECT_DOUBLE_EQ(v(i, "VLR_FCP"), 0);
        EXPECT_DOUBLE_EQ(v(i, "MVA_ST"), mva);
        EXPECT_DOUBLE_EQ(v(i, "BICMS_ST"), bcST);
        EXPECT_DOUBLE_EQ(v(i, "VLR_ICMS_ST"), st);
        EXPECT_DOUBLE_EQ(v(i, "VBC_FCPST"), c.fcp > 0 ? bcST : 0);
        EXPECT_DOUBLE_EQ(v(i, "PFCPST"), c.fcp);
        EXPECT_DOUBLE_EQ(v(i, "VLR_FCPST"), fcpST);
        EXPECT_DOUBLE_EQ(v(nfe->Venda(), "TOTAL_NF"), r2(100 + st + fcpST));
        EXPECT_EQ(i.value(QStringLiteral("CFOP")).toInt(), 6403);
    }
    // The figures for Bahia, as the destination's SEFAZ computes them.
    auto ba = venda(20);
    const db::Row i = ba->Itens().first();
    EXPECT_DOUBLE_EQ(v(i, "MVA_ST"), 63.7736);
    EXPECT_DOUBLE_EQ(v(i, "BICMS_ST"), 163.77);
    EXPECT_DOUBLE_EQ(v(i, "VLR_ICMS_ST"), 26.57);
    EXPECT_DOUBLE_EQ(v(i, "VLR_FCPST"), 3.28);
}

// An ST product sold to a consumer of another state (no ST there) takes the product's CFOP for
// non-contributors; changing the buyer to a contributor of the same state gives it the ST CFOP,
// and back again; a buyer of the shop's state, the CFOP inside the state.
TEST_F(STEntreEstadosNFeTest, CFOPDoNaoContribuinteSegueOComprador)
{
    auto nfe = venda(22);
    const auto cfop = [&] { return nfe->Itens().first().value(QStringLiteral("CFOP")).toInt(); };
    EXPECT_EQ(cfop(), 6108);
    EXPECT_DOUBLE_EQ(v(nfe->Itens().first(), "VLR_ICMS_ST"), 0);
    trocarCliente(*nfe, 20);
    EXPECT_EQ(cfop(), 6403);
    trocarCliente(*nfe, 22);
    EXPECT_EQ(cfop(), 6108);
    trocarCliente(*nfe, 10);
    EXPECT_EQ(cfop(), 5403);
}

} // namespace

namespace {

// A consumer of another state (who gets no ST) never gets the CFOP of an operation with ST: the
// product's own for non-contributors where set (above), else the counterpart of its out-of-state
// CFOP (a resale's 6403 or 6102 as 6108, a production's 6401 as 6107), else of the document's
// (the company's 6403); a contributor of another state keeps the ST CFOP.
TEST_F(STEntreEstadosNFeTest, ConsumidorDeOutroEstadoRecebeOCFOPDoNaoContribuinte)
{
    const struct
    {
        const char* caso;
        QVariant foraEstado;
        int cliente, esperado;
    } casos[] = {
        {"revenda com ST", 6403, 22, 6108}, {"revenda", 6102, 22, 6108},     {"producao com ST", 6401, 22, 6107},
        {"producao", 6101, 22, 6107},        {"sem CFOP do produto", QVariant(), 22, 6108},
        {"contribuinte", 6403, 20, 6403},
    };
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_CFOP_FORA_ET = 6403 WHERE EMPRESA = 1"));
    empresa();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET CFOP_FORA_ESTADO = :P0, CFOP_FORA_NAO_CONT = NULL WHERE CODIGO = 5"),
                 {c.foraEstado});
        auto nfe = venda(c.cliente);
        ASSERT_EQ(nfe->Itens().size(), 1);
        const db::Row i = nfe->Itens().first();
        EXPECT_EQ(i.value(QStringLiteral("CFOP")).toInt(), c.esperado);
        if (c.cliente == 22) {
            EXPECT_DOUBLE_EQ(v(i, "BICMS_ST"), 0);
            EXPECT_DOUBLE_EQ(v(i, "VLR_ICMS_ST"), 0);
        }
    }
    // A CFOP with ST kept from a contributor gives way when the buyer becomes a consumer.
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET CFOP_FORA_ESTADO = 6403 WHERE CODIGO = 5"));
    auto nfe = venda(20);
    EXPECT_EQ(nfe->Itens().first().value(QStringLiteral("CFOP")).toInt(), 6403);
    trocarCliente(*nfe, 22);
    EXPECT_EQ(nfe->Itens().first().value(QStringLiteral("CFOP")).toInt(), 6108);
    trocarCliente(*nfe, 20);
    EXPECT_EQ(nfe->Itens().first().value(QStringLiteral("CFOP")).toInt(), 6403);
}

} // namespace
