// The toolbox's lookups that depend on the selected company: the CFOP for a customer, the state
// check and the product NCM check.
#include "app/SessaoTestSupport.h"

#include "app/log/LogComum.h"
#include "app/utilitarios/Utilitarios.h"

#include <gtest/gtest.h>
#include <memory>

using tolv::app::SessaoEmpresa;
using tolv::app::TUtilitarios;

namespace {

class UtilitariosEmpresaTest : public tolv::test::SessaoFixture
{
protected:
    void SetUp() override
    {
        tolv::test::SessaoFixture::SetUp();
        criarEmpresa(1, "Loja de São Paulo");
        criarEmpresa(2, "Outra loja");
        executar("UPDATE CONFIG_EMPRESAS SET END_UF = 'SP', NFE_CFOP_DENTRO_ET = 5102, NFE_CFOP_FORA_ET = 6102 "
                 "WHERE EMPRESA = 1");
        executar("INSERT INTO CAD_CLIENTES (CODIGO, NOME, END_UF) VALUES (101, 'Mesmo estado', 'SP')");
        executar("INSERT INTO CAD_CLIENTES (CODIGO, NOME, END_UF) VALUES (102, 'Outro estado', 'RJ')");
        executar("INSERT INTO CAD_CLIENTES (CODIGO, NOME, END_UF, CFOP) VALUES (103, 'CFOP próprio', 'RJ', 5405)");
        executar("INSERT INTO CAD_CLIENTES (CODIGO, NOME, END_UF) VALUES (104, 'Sem estado', NULL)");
        executar("INSERT INTO CAD_CLIENTES (CODIGO, NOME, END_UF) VALUES (105, 'Estado digitado', ' sp')");
        executar("INSERT INTO CAD_CLIENTES (CODIGO, NOME, END_UF, CONTRIBUINTE_ICMS) VALUES (106, 'Contribuinte de fora', 'RJ', '1')");
        executar("INSERT INTO CAD_NCM (ID, CODIGO) VALUES (9001, '22021000')");
        executar("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, ID_NCM, CFOP_DENTRO_ESTADO, CFOP_FORA_ESTADO) "
                 "VALUES (100, 1, 'BOM', '22021000', 5101, 6101)");
        executar("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, ID_NCM) VALUES (200, 1, 'RUIM', '99999999')");
        executar("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, ID_NCM) VALUES (300, 1, 'SEMNCM', NULL)");
        executar("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, ID_NCM) VALUES (400, 2, 'OUTRA', '99999999')");
        SessaoEmpresa().DefinirEmpresaAtiva(1);
        ASSERT_TRUE(SessaoEmpresa().EmpresaSelecionada());
        transacao_ = std::make_unique<tolv::db::Transaction>(banco());
        tr().start();
    }

    void TearDown() override
    {
        if (transacao_ && transacao_->isActive())
            transacao_->rollback();
        transacao_.reset();
        tolv::test::SessaoFixture::TearDown();
    }

    int errosSql() const
    {
        int erros = 0;
        for (const QString& linha : tolv::test::linhasDoArquivo(tolv::app::TLogComum::ArquivoLogDiario(*ambiente.agora)))
            erros += linha.contains(QLatin1String("SQL_ERRO: ")) ? 1 : 0;
        return erros;
    }

    // The caller's transaction the lookups run in.
    tolv::db::Transaction& tr() { return *transacao_; }
    std::unique_ptr<tolv::db::Transaction> transacao_;
};

TEST_F(UtilitariosEmpresaTest, CfopForSameStateAndOtherStateCustomers)
{
    const struct
    {
        int cliente;
        bool mesmaUF;
        int cfop;        // GetCFOP: the customer's own, else the company's default
        int cfopProduto; // GetCFOPProduto of product 100
    } casos[] = {
        {101, true, 5102, 5101},
        {102, false, 6102, 6107}, // a non-contributor (as a customer is registered): 6101's counterpart
        {103, false, 5405, 6107}, // its own CFOP, without looking at states
        {104, false, 6102, 6107},
        {105, true, 5102, 5101},
        {106, false, 6102, 6101}, // a contributor: the product's own
        {999, true, 0, 0},        // no such customer
        {0, true, 0, 0},
        {-1, true, 0, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cliente);
        EXPECT_EQ(TUtilitarios::GetChecarMesmaUF(tr(), c.cliente), c.mesmaUF);
        EXPECT_EQ(TUtilitarios::GetCFOP(tr(), c.cliente), c.cfop);
        EXPECT_EQ(TUtilitarios::GetCFOPProduto(tr(), c.cliente, 100), c.cfopProduto);
    }
    EXPECT_EQ(TUtilitarios::GetCFOPProduto(tr(), 101, 999), 0);
    EXPECT_EQ(errosSql(), 0);
}

TEST_F(UtilitariosEmpresaTest, ProductNcmMissingFromTheTable)
{
    EXPECT_FALSE(TUtilitarios::ChecarNCMProduto(tr(), "BOM"));
    EXPECT_TRUE(TUtilitarios::ChecarNCMProduto(tr(), "RUIM"));
    EXPECT_TRUE(TUtilitarios::ChecarNCMProduto(tr(), "SEMNCM"));
    EXPECT_FALSE(TUtilitarios::ChecarNCMProduto(tr(), "OUTRA")); // another company's product
    EXPECT_FALSE(TUtilitarios::ChecarNCMProduto(tr(), "NENHUM"));
}

// A failing statement: the state check answers true, the others their neutral values, and each
// failure is reported.
TEST_F(UtilitariosEmpresaTest, FailuresAreReported)
{
    tr().rollback();
    EXPECT_TRUE(TUtilitarios::GetChecarMesmaUF(tr(), 102));
    EXPECT_EQ(TUtilitarios::GetCFOP(tr(), 101), 0);
    EXPECT_EQ(TUtilitarios::GetCFOPProduto(tr(), 101, 100), 0);
    EXPECT_FALSE(TUtilitarios::ChecarNCMProduto(tr(), "RUIM"));
    EXPECT_EQ(errosSql(), 5); // GetCFOP reports its own CFOP lookup and its state lookup
}

} // namespace
