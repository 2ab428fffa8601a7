/*
 * Checks how the entry records load suppliers and products from inserted rows, and what a record
 * keeps or loses when a lookup finds nothing. The tests preset fields with values no row holds, so
 * that a cleared field can be told from an untouched one. The lookups share one read transaction,
 * which leitura() opens on first use and TearDown ends before the base fixture is taken down.
 */
#include "EntradaTestSupport.h"

#include "invoices/entrada/FornecedorRecord.h"
#include "invoices/entrada/Produto.h"

#include <memory>

namespace tolv::test {
namespace {

using invoices::TFornecedorRecord;
using invoices::TProduto;

class RegistrosEntradaTest : public EntradaFixture
{
protected:
    db::Transaction& leitura()
    {
        if (!tr)
            tr = std::make_unique<db::Transaction>(banco());
        // An ended transaction is started again on the same object, so a test can call this before
        // each lookup without tracking its state.
        if (!tr->isActive())
            tr->start();
        return *tr;
    }
    void TearDown() override
    {
        if (tr && tr->isActive())
            tr->commit();
        // Released here because the member's own destructor runs only after the base TearDown, and
        // the transaction was made on banco() and has to go first.
        tr.reset();
        EntradaFixture::TearDown();
    }
    std::unique_ptr<db::Transaction> tr;
};

TEST_F(RegistrosEntradaTest, FornecedorPontuadoEncontradoPelosDigitosEPelaFormaPontuada)
{
    fornecedor(3, QStringLiteral("11.222.333/0001-81"), QStringLiteral("DISTRIBUIDORA"));
    executar(QStringLiteral("UPDATE CAD_FORNECEDOR SET END_CEP = '01516-000', END_UF = 'SP', RG_IE = '110042490114' "
                            "WHERE CODIGO = 3"));
    for (const QString& cnpj : {QStringLiteral("11222333000181"), QStringLiteral("11.222.333/0001-81")}) {
        TFornecedorRecord f;
        f.GetByCNPJ(leitura(), cnpj);
        EXPECT_EQ(f.IDFornec, 3) << cnpj.toStdString();
        EXPECT_EQ(f.CNPJCPF, QStringLiteral("11.222.333/0001-81"));
        EXPECT_EQ(f.xNome, QStringLiteral("DISTRIBUIDORA"));
        // The CEP is held as a number: the digits of 01516-000 are 01516000, and without the
        // leading zero that is 1516000.
        EXPECT_EQ(f.CEP, 1516000);
        EXPECT_EQ(f.IE, QStringLiteral("110042490114"));
        EXPECT_EQ(f.xPais, QStringLiteral("BRASIL"));
    }
    TFornecedorRecord outro;
    outro.IDFornec = 9;
    outro.GetByCNPJ(leitura(), QStringLiteral("99.999.999/0001-91"));
    EXPECT_EQ(outro.IDFornec, 0) << "cleared when no supplier has the CNPJ";
}

TEST_F(RegistrosEntradaTest, GetByIDZeroDeixaORegistroComoEstava)
{
    TFornecedorRecord f;
    f.IDFornec = 4;
    f.xNome = QStringLiteral("ANTERIOR");
    f.Transporta.IDTransp = 2;
    // Code 0 leaves even the carrier part alone, whereas GetByCNPJ clears the record when it finds
    // no supplier.
    f.GetByID(leitura(), 0);
    EXPECT_EQ(f.IDFornec, 4);
    EXPECT_EQ(f.xNome, QStringLiteral("ANTERIOR"));
    EXPECT_EQ(f.Transporta.IDTransp, 2);

    fornecedor(5, QStringLiteral("52998224725"), QStringLiteral("PESSOA"));
    f.GetByID(leitura(), 5);
    EXPECT_EQ(f.IDFornec, 5);
    // The row holds bare digits and the helper stores TIPO 'J', yet the 11 digits come back in the
    // CPF pattern.
    EXPECT_EQ(f.CNPJCPF, QStringLiteral("529.982.247-25"));
    EXPECT_EQ(f.Transporta.IDTransp, 0) << "the carrier part stays cleared";
}

TEST_F(RegistrosEntradaTest, LimparApagaTambemAChaveDaTransportadora)
{
    TFornecedorRecord f;
    f.IDFornec = 4;
    f.cPais = 0;
    f.xPais = QStringLiteral("X");
    f.Transporta.IDTransp = 7;
    f.Transporta.xNome = QStringLiteral("T");
    f.Limpar();
    EXPECT_EQ(f.IDFornec, 0);
    EXPECT_EQ(f.Transporta.IDTransp, 0);
    EXPECT_TRUE(f.Transporta.xNome.isEmpty());
    EXPECT_EQ(f.cPais, 1058);
    EXPECT_EQ(f.xPais, QStringLiteral("BRASIL"));
    EXPECT_EQ(f.Transporta.cPais, 1058);
}

TEST_F(RegistrosEntradaTest, ProdutoSoDoFornecedorDoCodigo)
{
    fornecedor(3, QStringLiteral("11.222.333/0001-81"));
    fornecedor(4, QStringLiteral("22.333.444/0001-72"));
    executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, DESCRICAO, REFERENCIA, CODIGO_FABRICANTE, "
                            "FORNECEDOR, ID_NCM, MG_LUCRO, PRC_VENDA, QTD_FRACAO) VALUES (20, 1, 'COLA', 'REF-20', "
                            "'00123', 3, '22021000', 30, 15.5, 6)"));
    TProduto p;
    p.IDProduto = 99;
    // The code exists, but under supplier 3: a lookup needs both to match.
    EXPECT_FALSE(p.GetByCodFornecedor(leitura(), 4, QStringLiteral("00123")));
    EXPECT_EQ(p.IDProduto, 99) << "untouched when not found";
    EXPECT_FALSE(p.GetByCodFornecedor(leitura(), 0, QStringLiteral("00123")));

    ASSERT_TRUE(p.GetByCodFornecedor(leitura(), 3, QStringLiteral("00123")));
    EXPECT_EQ(p.IDProduto, 20);
    EXPECT_EQ(p.CodProprio, QStringLiteral("REF-20"));
    EXPECT_EQ(p.NCM, QStringLiteral("22021000"));
    EXPECT_EQ(p.MG_LUCRO, core::Currency(30));
    EXPECT_EQ(p.PRC_VENDA, core::Currency::parse(QStringLiteral("15,5")));
    EXPECT_EQ(p.QtdFracao, core::Currency(6));
}

} // namespace
} // namespace tolv::test
