// What the returns of one NF-e may give back, through the editor: the buyer's only, every item of
// every return counted (the return's own, the unsent ones named), under the NF-e's lock when two
// terminals save at once, each sold line at its own price, each item with its line's return CFOP.
#include "invoices/nfe/NFeTestSupport.h"

#include "app/banco/TransacaoPropria.h"
#include "invoices/nfe/DevolucoesNFe.h"
#include "invoices/nfe/LinhaBanco.h"
#include "platform/core/Errors.h"

#include <gtest/gtest.h>

#include <thread>

using namespace tolv;
using invoices::TDevolucoesNFe;
using invoices::TEdicaoNFe;

namespace {

class DevolucoesPorLinhaTest : public test::NFeFixture
{
protected:
    const QString chave = QStringLiteral("41261211222333000181550010000000571482139570");

    void SetUp() override
    {
        NFeFixture::SetUp();
        TProduto(2, "P2");
        TProduto(4, "P4");
        // The buyer of the sold NF-e is customer 10; 12 is another customer, 13 the same buyer
        // registered again under its CPF.
        executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME, CPF_CNPJ, END_UF, BLOQUEADO) "
                                "VALUES (12, 'OUTRO CLIENTE', '111.222.333-96', 'PR', 'NAO')"));
        executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME, CPF_CNPJ, END_UF, BLOQUEADO) "
                                "VALUES (13, 'MARIA S.', '12345678909', 'PR', 'NAO')"));
        executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, TIPO_NF, NUMERO_NOTAFISCAL, STATUS, FINALIDADE, "
                                "NFE_SITUACAOCODIGO, NFE_CHAVEACESSO, ID_CLIENTE, CLIENTE_CPFCNPJ) "
                                "VALUES (500, 1, 'NFE', 57, 'FECHADO', '0', '100', :P0, 10, '123.456.789-09')"),
                 {chave});
    }

    void TProduto(int codigo, const char* referencia) { produto(codigo, QLatin1String(referencia), QStringLiteral("PRODUTO %1").arg(codigo), 50); }

    // A line of the sold NF-e: product, quantity, price, CFOP, its ICMS at 18 % and IPI at 10 %.
    void vendido(int item, int produto, double quantidade, double unitario, int cfop = 5102)
    {
        const double total = quantidade * unitario;
        executar(QStringLiteral("INSERT INTO VENDAS_ITENS (CODIGO, ITEM, EMPRESA, ID_PRODUTO, REFERENCIA_PRODUTO, DESCRICAO, "
                                "QUANTIDADE, VLR_UNIT, VLR_TOTAL, CFOP, ICMS, BASE_ICMS, VLR_ICMS, IPI, BASE_IPI, VLR_IPI) "
                                "VALUES (500, :P0, 1, :P1, :P2, 'VENDIDO', :P3, :P4, :P5, :P6, 18, :P5, :P7, 10, :P5, :P8)"),
                 {item, produto, QStringLiteral("P%1").arg(produto), quantidade, unitario, total, cfop, total * 0.18,
                  total * 0.10});
    }

    // A new return of the sold NF-e by customer aCliente, its header written (nothing yet given back).
    std::unique_ptr<TEdicaoNFe> novaDevolucao(int aCliente = 10, db::Database* aBanco = nullptr)
    {
        auto nfe = std::make_unique<TEdicaoNFe>(aBanco ? *aBanco : banco());
        nfe->Venda().insert(QStringLiteral("ID_CLIENTE"), aCliente);
        nfe->Venda().insert(QStringLiteral("ID_FORMAPAGTO"), 1);
        nfe->Venda().insert(QStringLiteral("FINALIDADE"), QStringLiteral("3"));
        nfe->Venda().insert(QStringLiteral("OPERACAO"), QStringLiteral("ENTRADA"));
        nfe->Venda().insert(QStringLiteral("CFOP"), 1202);
        nfe->Venda().insert(QStringLiteral("CHAVE_NFE_REFERENCIADA"), chave);
        nfe->SairCliente();
        nfe->GravarVenda();
        return nfe;
    }

    static void item(TEdicaoNFe& nfe, int numero, const QString& referencia, double quantidade)
    {
        db::Row i;
        i.insert(QStringLiteral("ITEM"), numero);
        i.insert(QStringLiteral("REFERENCIA_PRODUTO"), referencia);
        i.insert(QStringLiteral("QUANTIDADE"), quantidade);
        nfe.GravarItem(i);
    }

    // A return giving back these quantities (reference, quantity) in items 1, 2, ...; its code.
    int devolver(const QList<std::pair<QString, double>>& itens, int aCliente = 10)
    {
        auto nfe = novaDevolucao(aCliente);
        int n = 0;
        for (const auto& [referencia, quantidade] : itens)
            item(*nfe, ++n, referencia, quantidade);
        return nfe->Codigo();
    }

    QString recusa(const QList<std::pair<QString, double>>& itens, int aCliente = 10)
    {
        try {
            devolver(itens, aCliente);
        } catch (const core::Error& e) {
            return core::messageOf(e);
        }
        return {};
    }

    // The given back and the total of every item of the returns of a product (cancelled ones aside):
    // "QUANTIDADE|vProd|BASE_ICMS|VLR_ICMS|VLR_IPI".
    QString somaDevolvida(int produto)
    {
        return linhas(QStringLiteral("SELECT CAST(SUM(I.QUANTIDADE) AS NUMERIC(18, 3)) || '|' || "
                                    "CAST(SUM(I.VLR_TOTAL + I.VLR_DESCONTO) AS NUMERIC(18, 2)) || '|' || "
                                    "CAST(SUM(I.BASE_ICMS) AS NUMERIC(18, 2)) || '|' || CAST(SUM(I.VLR_ICMS) AS NUMERIC(18, 2)) "
                                    "|| '|' || CAST(SUM(I.VLR_IPI) AS NUMERIC(18, 2)) FROM VENDAS_ITENS I "
                                    "JOIN VENDAS V ON V.CODIGO = I.CODIGO WHERE V.FINALIDADE = '3' AND I.ID_PRODUTO = :P0 "
                                    "AND V.NFE_SITUACAOCODIGO <> '3'"),
                      {produto})
            .value(0);
    }
};

// Only the buyer returns what an NF-e sold: another customer is refused in words, whether the
// return names the key first or its customer changes afterwards (nothing written then); the same
// buyer registered again under its CPF is the buyer. The composer asks the same rule.
TEST_F(DevolucoesPorLinhaTest, SoOCompradorDevolve)
{
    vendido(1, 2, 1, 100);
    const QString recusada = QStringLiteral("A NF-e nº 57 referenciada foi vendida a MARIA DA SILVA, e esta devolução é de "
                                            "OUTRO CLIENTE: só quem comprou devolve o que ela vendeu. Informe na devolução o "
                                            "cliente da NF-e referenciada.");
    EXPECT_EQ(recusa({{"P2", 1}}, 12), recusada);

    auto nfe = novaDevolucao(10);
    item(*nfe, 1, QStringLiteral("P2"), 1);
    nfe->Venda().insert(QStringLiteral("ID_CLIENTE"), 12);
    try {
        nfe->GravarVenda();
        ADD_FAILURE() << "the customer of a return changed to another";
    } catch (const core::Error& e) {
        EXPECT_EQ(core::messageOf(e), recusada);
    }
    EXPECT_EQ(valor(QStringLiteral("SELECT ID_CLIENTE FROM VENDAS WHERE CODIGO = :P0"), {nfe->Codigo()}), "10");
    {
        app::TTransacaoIniciada t(banco());
        EXPECT_EQ(TDevolucoesNFe::Recusa(*t, 1, chave, nfe->Codigo(), 12), recusada);
        EXPECT_EQ(TDevolucoesNFe::Recusa(*t, 1, chave, nfe->Codigo(), 10), QString());
    }
    executar(QStringLiteral("DELETE FROM VENDAS_ITENS WHERE CODIGO = :P0"), {nfe->Codigo()});
    EXPECT_EQ(recusa({{"P2", 1}}, 13), QString()) << "the buyer's CPF under another code";
}

// Two items of one product in one return count together: 1 sold, two items of 1 refused on the
// second (as an order imported into a return would bring them); the sum stays what was sold.
TEST_F(DevolucoesPorLinhaTest, ItensDoMesmoProdutoNaDevolucaoContamJuntos)
{
    vendido(1, 2, 1, 100);
    auto nfe = novaDevolucao();
    item(*nfe, 1, QStringLiteral("P2"), 1);
    try {
        item(*nfe, 2, QStringLiteral("P2"), 1);
        ADD_FAILURE() << "a second item of the unit already given back";
    } catch (const core::Error& e) {
        EXPECT_EQ(core::messageOf(e), QStringLiteral("Item 2: a quantidade devolvida (1) é maior que a que resta a devolver da "
                                                     "NF-e referenciada: ela vendeu 1 e outros itens desta devolução devolvem 1."));
    }
    EXPECT_EQ(somaDevolvida(2), QStringLiteral("1.000|100.00|100.00|18.00|10.00"));
    // Saving the return again (its key typed another way: all its items computed again) keeps it so.
    nfe->Venda().insert(QStringLiteral("CHAVE_NFE_REFERENCIADA"), QStringLiteral("4126-1211.2223.3300-0181-5500-1000-0000-5714-8213-9570"));
    nfe->GravarVenda();
    EXPECT_EQ(somaDevolvida(2), QStringLiteral("1.000|100.00|100.00|18.00|10.00"));
}

// A return saved and never sent holds what it gives back: the next one is refused naming it; once
// it is sent its units count without a word about it; cancelled, it gives them back.
TEST_F(DevolucoesPorLinhaTest, DevolucaoNaoEnviadaENomeadaQuandoRetemAsUnidades)
{
    vendido(1, 2, 3, 100);
    const int rascunho = devolver({{"P2", 3}});
    EXPECT_EQ(recusa({{"P2", 1}}),
              QStringLiteral("Item 1: a quantidade devolvida (1) é maior que a que resta a devolver da NF-e referenciada: ela "
                             "vendeu 3 e outras devoluções já devolveram 3. A devolução de código %1, ainda não enviada à "
                             "SEFAZ, guarda 3 delas: transmita-a, ou exclua dela o que não vai ser devolvido.")
                  .arg(rascunho));
    executar(QStringLiteral("UPDATE VENDAS SET STATUS = 'FECHADO', NFE_TRANSMITIDO = 'SIM', NFE_SITUACAOCODIGO = '100' "
                            "WHERE CODIGO = :P0"),
             {rascunho});
    EXPECT_EQ(recusa({{"P2", 1}}), QStringLiteral("Item 1: a quantidade devolvida (1) é maior que a que resta a devolver da NF-e "
                                                  "referenciada: ela vendeu 3 e outras devoluções já devolveram 3."));
    executar(QStringLiteral("UPDATE VENDAS SET NFE_SITUACAOCODIGO = '3', STATUS = 'CANCELADO' WHERE CODIGO = :P0"), {rascunho});
    EXPECT_EQ(recusa({{"P2", 1}}), QString());
}

// Two terminals save the last unit of one NF-e at once: the second waits for the first's lock on
// the NF-e, then reads what it wrote and is refused; only one unit is given back.
TEST_F(DevolucoesPorLinhaTest, DoisTerminaisNaoDevolvemAMesmaUnidade)
{
    vendido(1, 2, 1, 100);
    auto primeiroBanco = db::Database::attach(banco().params());
    auto segundoBanco = db::Database::attach(banco().params());
    auto primeira = novaDevolucao(10, primeiroBanco.get());
    auto segunda = novaDevolucao(10, segundoBanco.get());

    // The first terminal is in the middle of its save: it holds the NF-e and has written its item.
    db::Transaction t(*primeiroBanco);
    t.start();
    db::Row i;
    i.insert(QStringLiteral("CODIGO"), primeira->Codigo());
    i.insert(QStringLiteral("ITEM"), 1);
    i.insert(QStringLiteral("EMPRESA"), 1);
    i.insert(QStringLiteral("ID_PRODUTO"), 2);
    i.insert(QStringLiteral("REFERENCIA_PRODUTO"), QStringLiteral("P2"));
    i.insert(QStringLiteral("QUANTIDADE"), 1.0);
    ASSERT_TRUE(TDevolucoesNFe::ValorarItem(t, primeira->Venda(), i, 1).has_value());
    invoices::nfe::InserirLinha(t, QStringLiteral("VENDAS_ITENS"), i);

    QString erro;
    bool gravou = false;
    std::thread outro([&] {
        try {
            item(*segunda, 1, QStringLiteral("P2"), 1);
            gravou = true;
        } catch (const core::Error& e) {
            erro = core::messageOf(e);
        }
    });
    for (int tentativa = 0; tentativa < 2000; ++tentativa) {
        if (valor(QStringLiteral("SELECT COUNT(*) FROM MON$STATEMENTS s WHERE s.MON$STATE = 1 AND s.MON$ATTACHMENT_ID <> "
                                 "CURRENT_CONNECTION AND s.MON$SQL_TEXT CONTAINING 'WITH LOCK'"))
            != QLatin1String("0"))
            break;
        std::this_thread::yield();
    }
    t.commit();
    outro.join();

    EXPECT_FALSE(gravou);
    EXPECT_EQ(erro, QStringLiteral("Item 1: a quantidade devolvida (1) é maior que a que resta a devolver da NF-e referenciada: "
                                   "ela vendeu 1 e outras devoluções já devolveram 1. A devolução de código %1, ainda não "
                                   "enviada à SEFAZ, guarda 1 delas: transmita-a, ou exclua dela o que não vai ser devolvido.")
                       .arg(primeira->Codigo()));
    EXPECT_EQ(somaDevolvida(2), QStringLiteral("1.000|100.00|100.00|18.00|10.00"));
}

// A product sold on two lines at different prices (1 x 100,00 and 2 x 90,00, IPI 10 %) returned
// one unit at a time: each return at its line's own price, the three adding up to the sale in
// every figure, each one's base within its own value.
TEST_F(DevolucoesPorLinhaTest, UmAUmCadaLinhaAoSeuPrecoESomamAVenda)
{
    vendido(1, 2, 1, 100);
    vendido(2, 2, 2, 90);
    QStringList devolucoes;
    for (int n = 0; n < 3; ++n) {
        const int codigo = devolver({{"P2", 1}});
        devolucoes << linhas(QStringLiteral("SELECT I.VLR_UNIT, I.VLR_TOTAL, I.BASE_ICMS, I.VLR_IPI, V.TOTAL_NF, I.ITEM_REFERENCIADO "
                                            "FROM VENDAS_ITENS I JOIN VENDAS V ON V.CODIGO = I.CODIGO WHERE I.CODIGO = :P0"),
                             {codigo});
    }
    EXPECT_EQ(devolucoes, (QStringList{"100|100|100|10|110|1", "90|90|90|9|99|2", "90|90|90|9|99|2"}));
    EXPECT_EQ(somaDevolvida(2), QStringLiteral("3.000|280.00|280.00|50.40|28.00"));
    EXPECT_EQ(valor(QStringLiteral("SELECT CAST(SUM(TOTAL_NF) AS NUMERIC(18, 2)) FROM VENDAS WHERE FINALIDADE = '3'")), "308.00");
    EXPECT_FALSE(recusa({{"P2", 1}}).isEmpty());
}

// Each item goes back with the return CFOP of the line it returns: a 5403 line as 1411, a 5102
// line as 1202 beside it, in one return; a buyer of another state's 6403 as 2411.
TEST_F(DevolucoesPorLinhaTest, OCFOPDoItemEODeDevolucaoDaSuaLinha)
{
    vendido(1, 2, 1, 100, 5403);
    vendido(2, 4, 1, 50, 5102);
    const int codigo = devolver({{"P2", 1}, {"P4", 1}});
    EXPECT_EQ(linhas(QStringLiteral("SELECT CFOP FROM VENDAS_ITENS WHERE CODIGO = :P0 ORDER BY ITEM"), {codigo}),
              (QStringList{"1411", "1202"}));

    const struct
    {
        int venda, destino, devolucao;
    } casos[] = {{5403, 1, 1411}, {6403, 2, 2411}, {5405, 1, 1411}, {6404, 2, 2411}, {5102, 1, 1202}, {6108, 2, 2202},
                 {5101, 1, 1201}, {5401, 1, 1410}, {5551, 1, 1553}, {7102, 3, 3202}, {5949, 1, 0}, {1202, 1, 0}};
    for (const auto& c : casos)
        EXPECT_EQ(TDevolucoesNFe::CFOPDevolucao(c.venda, c.destino), c.devolucao) << c.venda;
}

} // namespace
