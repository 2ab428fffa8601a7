// The point of sale's non-fiscal receipt of a sale by its code: the customer it prints, the sale it
// marks billed (and no other), and nothing marked when the preview fails.
#include "FechamentoFixture.h"

#include "pos/cliente/ClienteRecord.h"
#include "pos/fechamento/CupomNaoFiscalPDV.h"

namespace tolv::test {
namespace {

class CupomNaoFiscalPDVTest : public FechamentoFixture
{
protected:
    void SetUp() override
    {
        FechamentoFixture::SetUp();
        // A concluded sale of customer 40 with an item, and a pending sale of the terminal.
        criarVenda(60, 5, QStringLiteral("CAIXA01"), QStringLiteral("FATURADO"));
        executar(QStringLiteral("UPDATE VENDAS SET ID_CLIENTE = 40, TOTAL_NF = 21.15, VALOR_PRODUTOS = 21.15, "
                                "QTDE_PRODUTOS = 1, VALORDINHEIRO = 21.15, NFE_TRANSMITIDO = 'SIM', ID_CAIXA = 3 "
                                "WHERE CODIGO = 60"));
        executar(QStringLiteral("INSERT INTO VENDAS_ITENS (CODIGO, ITEM, EMPRESA, CODIGOBARRA, DESCRICAO, UND, "
                                "QUANTIDADE, BALANCA, VLR_UNIT, VLR_TOTAL) VALUES (60, 1, 1, '7891000100400', "
                                "'Arroz tipo 1 5kg', 'UN', 1, 'NAO', 21.15, 21.15)"));
        criarVenda(61);
    }

    QStringList estados()
    {
        return linhas(QStringLiteral("SELECT CODIGO, STATUS, NFE_TRANSMITIDO FROM VENDAS ORDER BY CODIGO"));
    }
};

TEST_F(CupomNaoFiscalPDVTest, ReprintMarksThatSaleOnlyAndPrintsItsCustomer)
{
    pos::TClienteRecord semCliente;
    pos::TCupomNaoFiscalPDV::CupomNaoFiscal(60, semCliente, 7);

    ASSERT_EQ(recibos.size(), 1);
    const QStringList texto = recibos.first().split(QLatin1Char('\n'));
    EXPECT_TRUE(texto.contains(QStringLiteral("COMPROVANTE DE VENDA: 000060")));
    EXPECT_TRUE(texto.contains(QStringLiteral("            CNPJ/CPF: 52998224725 - Nome: Ana Souza             ")))
        << recibos.first().toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral(" LOJA: 001 - CAIXA: 007 - OPERADOR(A): Maria Caixa")));
    EXPECT_EQ(estados(), (QStringList{"60|FATURADO|NAO", "61|ABERTO|NAO"}));
    EXPECT_EQ(semCliente.IDCliente, 0) << "the caller's customer is left as it was";
}

TEST_F(CupomNaoFiscalPDVTest, CustomerOfTheScreenOrOfTheSale)
{
    struct Caso
    {
        const char* nome;
        int id;
        const char* documento;
        const char* linha; // the customer line, trimmed; empty when none
    };
    const Caso casos[] = {
        // a document of eleven digits does not read as a 32-bit number: the sale's customer
        {"screen's CPF", 1, "52998224725", "CNPJ/CPF: 52998224725 - Nome: Ana Souza"},
        // a short numeric document does: the screen's customer stays
        {"short document", 1, "123", "CNPJ/CPF: 123 - Nome: CONSUMIDOR FINAL"},
        {"no customer on the screen", 0, "", "CNPJ/CPF: 52998224725 - Nome: Ana Souza"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        pos::TClienteRecord cliente;
        cliente.IDCliente = c.id;
        cliente.Documento = QLatin1String(c.documento);
        cliente.Nome = c.id == 1 ? QStringLiteral("CONSUMIDOR FINAL") : QString();
        const app::TDadosCupomNaoFiscal d = pos::TCupomNaoFiscalPDV::Dados(60, cliente, 7, QDateTime::currentDateTime());
        const QString linha = d.ComCliente ? QStringLiteral("CNPJ/CPF: ") + d.ClienteDocumento + QStringLiteral(" - Nome: ")
                                                 + d.ClienteNome
                                           : QString();
        EXPECT_EQ(linha, QLatin1String(c.linha));
        EXPECT_EQ(d.Numero, QStringLiteral("000060"));
        EXPECT_EQ(d.IdCaixa, 7);
    }

    // A sale without customer and an empty screen customer: no customer line.
    executar(QStringLiteral("UPDATE VENDAS SET ID_CLIENTE = NULL WHERE CODIGO = 60"));
    pos::TClienteRecord vazio;
    EXPECT_FALSE(pos::TCupomNaoFiscalPDV::Dados(60, vazio, 7, QDateTime::currentDateTime()).ComCliente);
}

TEST_F(CupomNaoFiscalPDVTest, FailedPreviewMarksNothing)
{
    falharVisualizacao = true;
    EXPECT_THROW(pos::TCupomNaoFiscalPDV::CupomNaoFiscal(60, pos::TClienteRecord{}, 7), core::Error);
    EXPECT_EQ(estados(), (QStringList{"60|FATURADO|SIM", "61|ABERTO|NAO"}));
}

} // namespace
} // namespace tolv::test
