#include "invoices/nfe/NFeTestSupport.h"

#include "invoices/eventos/NotaFiscalVenda.h"
#include "invoices/nfe/DevolucoesNFe.h"
#include "invoices/nfe/TotalItemNFe.h"
#include "masterdata/precos/ProcessoTabelaPreco.h"
#include "platform/core/Errors.h"
#include "platform/core/UserMessageError.h"

#include <gtest/gtest.h>

using namespace tolv;
using core::Currency;
using invoices::TEdicaoNFe;
using Resultado = invoices::TEdicaoNFe::TResultado;

namespace {

Currency C(const char* texto) { return Currency::parse(QString::fromLatin1(texto)); }

TEST(TotalItemNFe, QuantidadeDescontoETotal)
{
    struct Caso { const char* qtde; const char* preco; const char* perc; const char* qtdeFinal; const char* desconto; const char* total; };
    const Caso casos[] = {
        {"0", "10", "0", "1", "0", "10"},          // quantity 0 becomes 1
        {"-2", "10", "0", "1", "0", "10"},
        {"3", "10", "150", "3", "30", "0"},       // above 100 % counts as 100: discount = gross
        {"3", "10", "-5", "3", "0", "30"},        // a negative percentage counts as 0
        {"2", "0", "10", "2", "0", "0"},          // no price: nothing
        {"3", "9.999", "10", "3", "3", "27"},     // the price is rounded to two decimals first
        {"1.5", "3.33", "7", "1.5", "0.35", "4.65"},
    };
    for (const Caso& c : casos) {
        const auto t = invoices::CalcularTotalItem(C(c.qtde), C(c.preco), C(c.perc));
        EXPECT_EQ(t.QUANTIDADE, C(c.qtdeFinal)) << c.qtde << " " << c.preco << " " << c.perc;
        EXPECT_EQ(t.VLR_DESCONTO, C(c.desconto)) << c.qtde << " " << c.preco << " " << c.perc;
        EXPECT_EQ(t.VLR_TOTAL, C(c.total)) << c.qtde << " " << c.preco << " " << c.perc;
    }
}

// A return's item is the referenced document's item as it was written, in the share of its
// quantity given back: price and rates as sold, values and taxes in proportion (a whole return
// takes them as they are), the quantity sold kept for the share the document states; more than
// was sold is refused.
TEST(DevolucaoNFe, ItemDevolvidoEmProporcaoDoVendido)
{
    db::Row vendido;
    const std::pair<const char*, double> colunas[] = {
        {"QUANTIDADE", 2},    {"VLR_UNIT", 107.7},  {"VLR_DESCONTO", 0.03}, {"VLR_OUTROS", 4},    {"ICMS", 18},
        {"BASE_ICMS", 215.4}, {"VLR_ICMS", 38.77},  {"IPI", 10},            {"BASE_IPI", 215.4}, {"VLR_IPI", 21.54},
        {"BICMS_ST", 301.56}, {"VLR_ICMS_ST", 15.51}, {"VPIS", 2.91},       {"VCOFINS", 13.42},  {"IDCSTPIS", 1},
    };
    for (const auto& [coluna, valor] : colunas)
        vendido.insert(QLatin1String(coluna), valor);
    vendido.insert(QStringLiteral("DESCRICAO"), QStringLiteral("PRODUTO COMO VENDIDO"));

    const struct
    {
        const char* caso;
        double quantidade;
        const char *total, *desconto, *outros, *baseICMS, *icms, *ipi, *st, *cofins;
    } casos[] = {
        {"a metade", 1, "107.68", "0.02", "2", "107.7", "19.38", "10.77", "7.76", "6.71"},
        {"tudo", 2, "215.37", "0.03", "4", "215.4", "38.77", "21.54", "15.51", "13.42"},
        {"um quarto", 0.5, "53.84", "0.01", "1", "53.85", "9.69", "5.38", "3.88", "3.36"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        db::Row item;
        item.insert(QStringLiteral("ITEM"), 1);
        item.insert(QStringLiteral("QUANTIDADE"), c.quantidade);
        item.insert(QStringLiteral("VLR_UNIT"), 90.0); // today's price: not the document's
        item.insert(QStringLiteral("ICMS"), 12.0);
        invoices::TDevolucoesNFe::Valorar(item, vendido);
        auto v = [&](const char* coluna) { return item.value(QLatin1String(coluna)).toDouble(); };
        EXPECT_DOUBLE_EQ(v("VLR_UNIT"), 107.7);
        EXPECT_DOUBLE_EQ(v("ICMS"), 18);
        EXPECT_DOUBLE_EQ(v("IPI"), 10);
        EXPECT_EQ(item.value("DESCRICAO").toString(), "PRODUTO COMO VENDIDO");
        EXPECT_DOUBLE_EQ(v("QTDE_REFERENCIADA"), 2);
        EXPECT_DOUBLE_EQ(v("VLR_TOTAL"), C(c.total).toDouble());
        EXPECT_DOUBLE_EQ(v("VLR_DESCONTO"), C(c.desconto).toDouble());
        EXPECT_DOUBLE_EQ(v("VLR_OUTROS"), C(c.outros).toDouble());
        EXPECT_DOUBLE_EQ(v("BASE_ICMS"), C(c.baseICMS).toDouble());
        EXPECT_DOUBLE_EQ(v("VLR_ICMS"), C(c.icms).toDouble());
        EXPECT_DOUBLE_EQ(v("VLR_IPI"), C(c.ipi).toDouble());
        EXPECT_DOUBLE_EQ(v("VLR_ICMS_ST"), C(c.st).toDouble());
        EXPECT_DOUBLE_EQ(v("VCOFINS"), C(c.cofins).toDouble());
    }

    db::Row demais;
    demais.insert(QStringLiteral("ITEM"), 3);
    demais.insert(QStringLiteral("QUANTIDADE"), 2.5);
    try {
        invoices::TDevolucoesNFe::Valorar(demais, vendido);
        ADD_FAILURE() << "more than was sold";
    } catch (const core::Error& e) {
        EXPECT_EQ(core::messageOf(e),
                  QStringLiteral("Item 3: a quantidade devolvida (2,500) é maior que a vendida na NF-e referenciada (2)."));
    }
}

class EdicaoNFeTest : public test::NFeFixture
{
protected:
    db::Row item(const TEdicaoNFe& nfe, int numero)
    {
        for (const db::Row& i : nfe.Itens())
            if (i.value(QStringLiteral("ITEM")).toInt() == numero)
                return i;
        ADD_FAILURE() << "item " << numero;
        return {};
    }
    double venda(const TEdicaoNFe& nfe, const char* coluna) { return numero(nfe.Venda(), coluna); }
};

// A return whose referenced key names an NF-e of this company takes its items from that
// document's: a product it sold is valued as sold, one it did not sell is refused in words; a key
// of no document kept here (a supplier's) taxes the item by its product as any item. Typing the
// key after the items computes them again.
TEST_F(EdicaoNFeTest, DevolucaoTomaOsItensDaNFeReferenciada)
{
    produto(1, QStringLiteral("P1"), QStringLiteral("PRODUTO 1"), 100);
    produto(2, QStringLiteral("P2"), QStringLiteral("PRODUTO 2"), 50);
    const QString vendida = QStringLiteral("41261211222333000181550010000000571482139570");
    executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, TIPO_NF, NUMERO_NOTAFISCAL, STATUS, NFE_CHAVEACESSO) "
                            "VALUES (500, 1, 'NFE', 57, 'FECHADO', :P0)"),
             {vendida});
    executar(QStringLiteral("INSERT INTO VENDAS_ITENS (CODIGO, ITEM, EMPRESA, ID_PRODUTO, REFERENCIA_PRODUTO, DESCRICAO, "
                            "QUANTIDADE, VLR_UNIT, VLR_TOTAL, ICMS, BASE_ICMS, VLR_ICMS) "
                            "VALUES (500, 1, 1, 1, 'P1', 'PRODUTO 1', 4, 80, 320, 12, 320, 38.4)"));

    auto nfe = novaNFe();
    nfe->Venda().insert(QStringLiteral("FINALIDADE"), QStringLiteral("3"));
    nfe->Venda().insert(QStringLiteral("CFOP"), 1202);
    nfe->GravarVenda();
    ASSERT_EQ(nfe->AdicionarProduto(QStringLiteral("P1"), 1, {}), Resultado::Ok);
    EXPECT_DOUBLE_EQ(numero(item(*nfe, 1), "VLR_UNIT"), 100) << "no key yet: the product's price";

    nfe->Venda().insert(QStringLiteral("CHAVE_NFE_REFERENCIADA"), QStringLiteral("4126-1211.2223.3300-0181-5500-1000-0000-5714-8213-9570"));
    nfe->GravarVenda();
    db::Row i = item(*nfe, 1);
    EXPECT_DOUBLE_EQ(numero(i, "VLR_UNIT"), 80);
    EXPECT_DOUBLE_EQ(numero(i, "VLR_TOTAL"), 80);
    EXPECT_DOUBLE_EQ(numero(i, "BASE_ICMS"), 80);
    EXPECT_DOUBLE_EQ(numero(i, "ICMS"), 12);
    EXPECT_DOUBLE_EQ(numero(i, "VLR_ICMS"), 9.6);
    EXPECT_DOUBLE_EQ(numero(i, "QTDE_REFERENCIADA"), 4);
    EXPECT_EQ(i.value("CFOP").toInt(), 1202);
    EXPECT_DOUBLE_EQ(venda(*nfe, "TOTAL_NF"), 80);

    try {
        nfe->AdicionarProduto(QStringLiteral("P2"), 2, {});
        ADD_FAILURE() << "a product the referenced NF-e did not sell";
    } catch (const core::Error& e) {
        EXPECT_EQ(core::messageOf(e),
                  QStringLiteral("Item 2: o produto \"PRODUTO 2\" não está na NF-e referenciada: só se devolve o que ela vendeu."));
    }
    EXPECT_EQ(nfe->Itens().size(), 1);

    nfe->Venda().insert(QStringLiteral("CHAVE_NFE_REFERENCIADA"), QString(vendida).replace(0, 2, QStringLiteral("35")));
    nfe->GravarVenda();
    // A document not kept here: the item keeps its price and is taxed by its product, as any item.
    i = item(*nfe, 1);
    EXPECT_DOUBLE_EQ(numero(i, "VLR_UNIT"), 80);
    EXPECT_DOUBLE_EQ(numero(i, "ICMS"), 18);
    EXPECT_DOUBLE_EQ(numero(i, "VLR_ICMS"), 14.4);
    EXPECT_DOUBLE_EQ(numero(i, "QTDE_REFERENCIADA"), 0);
}

// The returns of one NF-e count together: what they give back, in quantity and in every figure,
// never exceeds what it sold, every line of the product counted, the last return taking exactly
// what is left; a cancelled or denied NF-e gives nothing back.
class DevolucoesNFeTest : public EdicaoNFeTest
{
protected:
    const QString chave = QStringLiteral("41261211222333000181550010000000571482139570");

    void SetUp() override
    {
        EdicaoNFeTest::SetUp();
        produto(2, QStringLiteral("P2"), QStringLiteral("PRODUTO 2"), 50);
        produto(4, QStringLiteral("P4"), QStringLiteral("PRODUTO 4"), 50);
        executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, TIPO_NF, NUMERO_NOTAFISCAL, STATUS, FINALIDADE, "
                                "NFE_SITUACAOCODIGO, NFE_CHAVEACESSO) VALUES (500, 1, 'NFE', 57, 'FECHADO', '0', '100', :P0)"),
                 {chave});
    }

    // A line of the sold NF-e: quantity and price of the product, its ICMS and PIS.
    void vendido(int item, int produto, double quantidade, double unitario, double baseICMS, double icms, double pis)
    {
        executar(QStringLiteral("INSERT INTO VENDAS_ITENS (CODIGO, ITEM, EMPRESA, ID_PRODUTO, REFERENCIA_PRODUTO, DESCRICAO, "
                                "QUANTIDADE, VLR_UNIT, VLR_TOTAL, ICMS, BASE_ICMS, VLR_ICMS, PPIS, BASE_PIS_ICMS, VPIS) "
                                "VALUES (500, :P0, 1, :P1, :P2, 'VENDIDO', :P3, :P4, :P5, 18, :P6, :P7, 1.65, :P6, :P8)"),
                 {item, produto, QStringLiteral("P%1").arg(produto), quantidade, unitario, quantidade * unitario, baseICMS,
                  icms, pis});
    }

    // A return of the sold NF-e giving back these quantities (reference, quantity); its code.
    int devolver(const QList<std::pair<QString, double>>& itens)
    {
        auto nfe = novaNFe();
        nfe->Venda().insert(QStringLiteral("FINALIDADE"), QStringLiteral("3"));
        nfe->Venda().insert(QStringLiteral("OPERACAO"), QStringLiteral("ENTRADA"));
        nfe->Venda().insert(QStringLiteral("CFOP"), 1202);
        nfe->Venda().insert(QStringLiteral("CHAVE_NFE_REFERENCIADA"), chave);
        nfe->GravarVenda();
        devolucoes << nfe->Codigo();
        int n = 0;
        for (const auto& [referencia, quantidade] : itens) {
            db::Row i;
            i.insert(QStringLiteral("ITEM"), ++n);
            i.insert(QStringLiteral("REFERENCIA_PRODUTO"), referencia);
            i.insert(QStringLiteral("QUANTIDADE"), quantidade);
            nfe->GravarItem(i);
        }
        return nfe->Codigo();
    }

    // What every return made so far gave back of a product: "QUANTIDADE|VLR_TOTAL|BASE_ICMS|VLR_ICMS|VPIS".
    QString somaDevolvida(int produto)
    {
        return linhas(QStringLiteral("SELECT CAST(SUM(I.QUANTIDADE) AS NUMERIC(18, 3)) || '|' || CAST(SUM(I.VLR_TOTAL) AS NUMERIC(18, 2)) "
                                    "|| '|' || CAST(SUM(I.BASE_ICMS) AS NUMERIC(18, 2)) || '|' || CAST(SUM(I.VLR_ICMS) AS NUMERIC(18, 2)) "
                                    "|| '|' || CAST(SUM(I.VPIS) AS NUMERIC(18, 2)) FROM VENDAS_ITENS I JOIN VENDAS V ON V.CODIGO = I.CODIGO "
                                    "WHERE V.FINALIDADE = '3' AND I.ID_PRODUTO = :P0 AND V.NFE_SITUACAOCODIGO <> '3'"),
                     {produto}).value(0);
    }

    // The message of a return refused.
    QString recusa(const QList<std::pair<QString, double>>& itens)
    {
        try {
            devolver(itens);
        } catch (const core::Error& e) {
            return core::messageOf(e);
        }
        return {};
    }

    QList<int> devolucoes;
};

TEST_F(DevolucoesNFeTest, MetadesETercosSomamOVendidoAoCentavoEUmaUnidadeAMaisERecusada)
{
    vendido(1, 2, 1, 215.5, 215.5, 38.79, 3.19);
    vendido(2, 4, 3, 100, 300, 53.99, 4.94);
    devolver({{"P2", 0.5}, {"P4", 1}});
    devolver({{"P2", 0.5}, {"P4", 1}});
    EXPECT_EQ(somaDevolvida(2), QStringLiteral("1.000|215.50|215.50|38.79|3.19"));
    const QStringList icms = linhas(QStringLiteral("SELECT VLR_ICMS FROM VENDAS_ITENS WHERE ID_PRODUTO = 2 AND CODIGO <> 500 "
                                                   "ORDER BY CODIGO"));
    EXPECT_EQ(icms, (QStringList{"19.4", "19.39"})) << "the last half takes what is left";
    // The two returns were never sent: each is named with what it holds.
    const QString guarda = QStringLiteral(" A devolução de código %1, ainda não enviada à SEFAZ, guarda 0,500 delas: transmita-a, "
                                          "ou exclua dela o que não vai ser devolvido.");
    EXPECT_EQ(recusa({{"P2", 0.001}}), QStringLiteral("Item 1: a quantidade devolvida (0,001) é maior que a que resta a devolver "
                                                      "da NF-e referenciada: ela vendeu 1 e outras devoluções já devolveram 1.")
                                           + guarda.arg(devolucoes[0]) + guarda.arg(devolucoes[1]));
    devolver({{"P4", 1}});
    EXPECT_EQ(somaDevolvida(4), QStringLiteral("3.000|300.00|300.00|53.99|4.94"));
    EXPECT_FALSE(recusa({{"P4", 1}}).isEmpty());
    // The refused returns left no item behind.
    EXPECT_EQ(somaDevolvida(2), QStringLiteral("1.000|215.50|215.50|38.79|3.19"));
    EXPECT_EQ(somaDevolvida(4), QStringLiteral("3.000|300.00|300.00|53.99|4.94"));
}

// The sold NF-e was billed on a form with a surcharge (10,00 on the item of 100,00) or a discount:
// the return gives it back as the item's other charges or discount, in the share of the quantity,
// the halves adding up to the whole; its total is what the customer paid for it.
TEST_F(DevolucoesNFeTest, OAcrescimoOuDescontoDaFormaVoltaComADevolucao)
{
    vendido(1, 2, 1, 100, 110, 19.8, 1.82);
    vendido(2, 4, 1, 100, 90, 16.2, 1.49);
    executar(QStringLiteral("UPDATE VENDAS_ITENS SET VLR_OUTROS_FORMA = 10 WHERE CODIGO = 500 AND ITEM = 1"));
    executar(QStringLiteral("UPDATE VENDAS_ITENS SET VLR_DESCONTO_FORMA = 10 WHERE CODIGO = 500 AND ITEM = 2"));
    const QString figuras = QStringLiteral(
        "SELECT CAST(I.VLR_OUTROS AS NUMERIC(18, 2)) || '|' || CAST(I.VLR_DESCONTO AS NUMERIC(18, 2)) || '|' || "
        "CAST(I.VLR_TOTAL AS NUMERIC(18, 2)) || '|' || CAST(I.BASE_ICMS AS NUMERIC(18, 2)) || '|' || "
        "CAST(V.TOTAL_NF AS NUMERIC(18, 2)) FROM VENDAS_ITENS I JOIN VENDAS V ON V.CODIGO = I.CODIGO WHERE I.CODIGO = :P0");
    EXPECT_EQ(linhas(figuras, {devolver({{"P2", 0.5}})}), QStringList{"5.00|0.00|50.00|55.00|55.00"});
    EXPECT_EQ(linhas(figuras, {devolver({{"P2", 0.5}})}), QStringList{"5.00|0.00|50.00|55.00|55.00"});
    EXPECT_EQ(linhas(figuras, {devolver({{"P4", 1}})}), QStringList{"0.00|10.00|90.00|90.00|90.00"});
}

// A return carries the ICMS of what it gives back whatever the shop's regime: the header shows
// what the items (and the document) carry, also for a shop of the Simples Nacional.
TEST_F(DevolucoesNFeTest, OICMSDaDevolucaoNoCabecalhoEODosItensNoSimplesTambem)
{
    empresa(1);
    vendido(1, 2, 1, 215.5, 215.5, 38.79, 3.19);
    const int codigo = devolver({{"P2", 1}});
    TEdicaoNFe nfe(banco());
    nfe.Carregar(codigo);
    nfe.GravarVenda();
    EXPECT_EQ(linhas(QStringLiteral("SELECT VLR_ICMS, ICMS_VALOR FROM VENDAS WHERE CODIGO = :P0"), {codigo}),
              QStringList{QStringLiteral("38.79|38.79")});
}

// A return edited later still counts the others: saving it again changes nothing.
TEST_F(DevolucoesNFeTest, DevolucaoGravadaDeNovoContaAsOutras)
{
    vendido(1, 2, 1, 215.5, 215.5, 38.79, 3.19);
    const int primeira = devolver({{"P2", 0.5}});
    devolver({{"P2", 0.5}});
    TEdicaoNFe nfe(banco());
    nfe.Carregar(primeira);
    nfe.Venda().insert(QStringLiteral("OBS1"), QStringLiteral("DEVOLUÇÃO PARCIAL"));
    nfe.Venda().insert(QStringLiteral("CHAVE_NFE_REFERENCIADA"), QStringLiteral("4126-1211.2223.3300-0181-5500-1000-0000-5714-8213-9570"));
    nfe.GravarVenda();
    EXPECT_EQ(somaDevolvida(2), QStringLiteral("1.000|215.50|215.50|38.79|3.19"));
}

TEST_F(DevolucoesNFeTest, NotaCanceladaOuDenegadaNaoSeDevolveEDevolucaoCanceladaNaoConta)
{
    vendido(1, 2, 1, 215.5, 215.5, 38.79, 3.19);
    const int primeira = devolver({{"P2", 1}});
    EXPECT_FALSE(recusa({{"P2", 1}}).isEmpty());
    executar(QStringLiteral("UPDATE VENDAS SET NFE_SITUACAOCODIGO = '3', STATUS = 'CANCELADO' WHERE CODIGO = :P0"), {primeira});
    EXPECT_EQ(recusa({{"P2", 1}}), QString()) << "a cancelled return gives nothing back";

    const struct
    {
        const char* caso;
        const char* situacao;
        const char* status;
        const char* palavra;
    } casos[] = {{"cancelled", "3", "CANCELADO", "cancelada"},
                 {"cancelled by the event's road", "3", "FECHADO", "cancelada"},
                 {"denied", "110", "FECHADO", "denegada"},
                 {"denied, 302", "302", "DENEGADO", "denegada"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        executar(QStringLiteral("UPDATE VENDAS SET NFE_SITUACAOCODIGO = :P0, STATUS = :P1 WHERE CODIGO = 500"),
                 {QString::fromLatin1(c.situacao), QString::fromLatin1(c.status)});
        EXPECT_EQ(recusa({{"P2", 0.5}}), QStringLiteral("A NF-e nº 57 referenciada foi %1: uma nota %1 não vendeu nada, e não há o "
                                                        "que devolver dela.")
                                             .arg(QLatin1String(c.palavra)));
    }
}

// A product sold on two lines (1 x 100,00 and 3 x 90,00) is returned up to their sum, each line at
// its own price with its own taxes: a quantity passing the first line goes on in an item of the next.
TEST_F(DevolucoesNFeTest, ProdutoEmDuasLinhasDevolvidoAteASoma)
{
    vendido(1, 2, 1, 100, 100, 18, 1.65);
    vendido(2, 4, 1, 50, 50, 9, 0.83);
    vendido(3, 2, 3, 90, 270, 48.6, 4.46);
    const int primeira = devolver({{"P2", 3}});
    EXPECT_EQ(linhas(QStringLiteral("SELECT ITEM, QUANTIDADE, VLR_UNIT, VLR_TOTAL, BASE_ICMS, VLR_ICMS, QTDE_REFERENCIADA, "
                                    "ITEM_REFERENCIADO FROM VENDAS_ITENS WHERE CODIGO = :P0 ORDER BY ITEM"),
                     {primeira}),
              (QStringList{"1|1|100|100|100|18|1|1", "2|2|90|180|180|32.4|3|3"}));
    devolver({{"P2", 1}});
    EXPECT_EQ(somaDevolvida(2), QStringLiteral("4.000|370.00|370.00|66.60|6.11"));
    EXPECT_FALSE(recusa({{"P2", 1}}).isEmpty());
}

TEST_F(EdicaoNFeTest, NovaNFeComOsValoresPadrao)
{
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET FK_VENDPADRAO = 3, PLA_CONTAS_VENDASPADRAO = 12 WHERE EMPRESA = 1"));
    empresa();
    TEdicaoNFe nfe(banco());
    const db::Row& v = nfe.Venda();
    EXPECT_FALSE(nfe.Salva());
    EXPECT_EQ(v.value("EMPRESA").toInt(), 1);
    EXPECT_EQ(v.value("ID_VENDEDOR").toInt(), 3);
    EXPECT_EQ(v.value("ID_PLANO_CONTAS").toInt(), 12);
    EXPECT_EQ(v.value("FRETE").toString(), "9");
    EXPECT_EQ(v.value("FRETE_ESPECIE").toString(), "CAIXA");
    EXPECT_EQ(v.value("MODELO").toString(), "55");
    EXPECT_EQ(v.value("SERIE").toString(), "1");
    EXPECT_EQ(v.value("TIPO_NF").toString(), "NFE");
    EXPECT_EQ(v.value("STATUS").toString(), "ABERTO");
    EXPECT_EQ(v.value("NFE_SITUACAOCODIGO").toString(), "1");
    EXPECT_EQ(v.value("OPERACAO").toString(), "SAIDA");
    EXPECT_EQ(v.value("FINALIDADE").toString(), "0");
    EXPECT_EQ(v.value("ID_CAIXA").toInt(), 7);
    EXPECT_EQ(v.value("ID_USUARIO").toInt(), 1);
    EXPECT_EQ(v.value("EMISSAO").toDate(), QDate::currentDate());
    EXPECT_EQ(v.value("HDDSERIE").toString().size(), 8);
}

// The user holds a shift on this terminal and a newer one on another (the checkout allows it): the
// editor sells here into this terminal's shift; with only the other terminal's shift open it
// refuses, and never takes that shift.
TEST_F(EdicaoNFeTest, OCaixaDaNFeEODesteTerminal)
{
    executar(QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, NOME_TERMINAL, DATA_ABRE_CAIXA, STATUS) "
                            "VALUES (8, 1, 1, 'OUTRO', CURRENT_DATE + 1, 'ABERTO')"));
    EXPECT_EQ(invoices::TVerificacaoCaixa::Conferir(banco(), 1, 1, QString()), QString());
    EXPECT_EQ(TEdicaoNFe(banco()).Venda().value("ID_CAIXA").toInt(), 7);

    executar(QStringLiteral("UPDATE CAIXA SET STATUS = 'FECHADO' WHERE ID = 7"));
    EXPECT_EQ(invoices::TVerificacaoCaixa::Conferir(banco(), 1, 1, QString()), invoices::TVerificacaoCaixa::OutroTerminal());
    EXPECT_EQ(TEdicaoNFe(banco()).Venda().value("ID_CAIXA").toInt(), 0);
}

TEST_F(EdicaoNFeTest, CabecalhoParaNoPrimeiroNomeNaoLocalizadoEDepoisGrava)
{
    TEdicaoNFe nfe(banco());
    nfe.Venda().insert("ID_CLIENTE", 10);
    nfe.Venda().insert("CFOP", 9999); // a code the table does not hold: its name box shows "***"
    EXPECT_EQ(nfe.ValidarCabecalho("***", "DINHEIRO", "VENDA"), Resultado::ClienteNaoLocalizado);
    EXPECT_EQ(nfe.ValidarCabecalho("MARIA", "***", "***"), Resultado::FormaNaoLocalizada);
    EXPECT_EQ(nfe.ValidarCabecalho("MARIA", "DINHEIRO", "***"), Resultado::CFOPNaoLocalizado);
    EXPECT_FALSE(nfe.Salva());
    EXPECT_EQ(TEdicaoNFe::TextoDoResultado(Resultado::ClienteNaoLocalizado), "Cliente não localizado!");
    // No CFOP typed (its name box shows "***" too): the one of the customer's destination, its own.
    nfe.Venda().remove("CFOP");
    EXPECT_EQ(nfe.ValidarCabecalho("MARIA", "DINHEIRO", "***"), Resultado::Ok);
    ASSERT_TRUE(nfe.Salva());
    EXPECT_EQ(linhas("SELECT CFOP, TIPO_NF FROM VENDAS WHERE CODIGO = :P0", {nfe.Codigo()}), QStringList{"5102|NFE"});
}

// The NF-e counts its packages in whole numbers (qVol): 2,6 volumes is refused in words and not
// written; 3 is.
TEST_F(EdicaoNFeTest, VolumesDoTransporteSaoInteiros)
{
    TEdicaoNFe nfe(banco());
    nfe.Venda().insert("ID_CLIENTE", 10);
    ASSERT_EQ(nfe.ValidarCabecalho("MARIA", "DINHEIRO", "***"), Resultado::Ok);
    nfe.Venda().insert("FRETE_QUANTIDADE", 2.6);
    try {
        nfe.GravarVenda();
        ADD_FAILURE() << "2,6 volumes recorded";
    } catch (const core::UserMessageError& e) {
        EXPECT_EQ(core::messageOf(e), "A quantidade de volumes do transporte (2,6) deve ser um número inteiro.");
    }
    EXPECT_EQ(linhas("SELECT CAST(FRETE_QUANTIDADE AS INTEGER) FROM VENDAS WHERE CODIGO = :P0", {nfe.Codigo()}),
              QStringList{"0"});
    nfe.Venda().insert("FRETE_QUANTIDADE", 3.0);
    nfe.GravarVenda();
    EXPECT_EQ(linhas("SELECT CAST(FRETE_QUANTIDADE AS INTEGER) FROM VENDAS WHERE CODIGO = :P0", {nfe.Codigo()}),
              QStringList{"3"});
}

TEST_F(EdicaoNFeTest, SaidaDoClienteTrazDocumentoEstadoECFOP)
{
    TEdicaoNFe nfe(banco());
    nfe.Venda().insert("ID_CLIENTE", 11);
    nfe.SairCliente();
    EXPECT_EQ(nfe.Venda().value("CLIENTE_CPFCNPJ").toString(), "987.654.321-00");
    EXPECT_FALSE(nfe.ClienteMesmaUF());
    // Customer 11 (São Paulo) has no CFOP of its own: the company's for another state.
    EXPECT_EQ(nfe.Venda().value("CFOP").toInt(), 6102);
    nfe.Venda().insert("ID_CLIENTE", 10);
    nfe.SairCliente();
    EXPECT_TRUE(nfe.ClienteMesmaUF());
    EXPECT_EQ(nfe.Venda().value("CFOP").toInt(), 5102);
    // A CFOP typed for the same destination stays with another customer of it.
    nfe.Venda().insert("CFOP", 5405);
    nfe.SairCliente();
    EXPECT_EQ(nfe.Venda().value("CFOP").toInt(), 5405);
}

// Each case: the company, the product and the item figures; the item's taxes after its save.
TEST_F(EdicaoNFeTest, RegrasDoItem)
{
    struct Caso
    {
        const char* nome;
        int regime;
        const char* reforma;
        test::TProdutoTeste produto;
        double quantidade, descontoPerc;
        // expected
        double qtde, total, desconto, baseIcms, vlrIcms, icms, bST, vST;
        int cstPis;
        double basePis, vpis, vcofins;
        double baseIbsCbs = 0, vIbsUf = 0, vCbs = 0, baseIs = 0, vIs = 0;
    };
    auto prod = [](QVariant cst, double preco, double aliq, double reducao = 0, QVariant pis = 1) {
        test::TProdutoTeste p;
        p.cst = cst;
        p.preco = preco;
        p.aliqIcms = aliq;
        p.reducao = reducao;
        p.cstPis = pis;
        return p;
    };
    test::TProdutoTeste st = prod(30, 100, 18);
    st.margem = 40;
    test::TProdutoTeste reforma = prod(0, 100, 18);
    reforma.cstIbsCbs = 900;
    reforma.aliqIbsUf = 0.1;
    reforma.aliqCbs = 0.9;
    reforma.aliqIs = 2;
    executar("INSERT INTO CAD_CST_IBS_CBS (ID, CST_CODIGO, NOME, CCLASSTRIB, PRED_IBS, PRED_CBS, ATIVO, IND_NFE) "
             "VALUES (900, '200', 'Reduzida', '200999', 60, 40, 'SIM', 1)");
    const Caso casos[] = {
        {"quantidade 0", 3, "NAO", prod(0, 10, 18), 0, 0,
         1, 10, 0, 10, 1.8, 18, 0, 0, 1, 8.2, 0.14, 0.62},
        {"desconto 150", 3, "NAO", prod(0, 10, 18), 2, 150,
         2, 0, 20, 0, 0, 18, 0, 0, 1, 0, 0, 0},
        // PIS and COFINS on the revenue, the operation less the ICMS: 100,00 - 10,80.
        {"CST 20", 3, "NAO", prod(20, 100, 18, 40), 1, 0,
         1, 100, 0, 60, 10.8, 18, 0, 0, 1, 89.2, 1.47, 6.78},
        // No ICMS of its own: PIS and COFINS on the whole operation; the ST on the product's margin,
        // 140,00 x 18 %, with no own ICMS to deduct.
        {"CST 30", 3, "NAO", st, 1, 0,
         1, 100, 0, 0, 0, 0, 140, 25.2, 1, 100, 1.65, 7.6},
        {"Simples", 1, "NAO", prod(0, 100, 18), 1, 0,
         1, 100, 0, 0, 0, 0, 0, 0, 49, 0, 0, 0},
        {"PIS sem CST", 3, "NAO", prod(0, 100, 18, 0, QVariant()), 1, 0,
         1, 100, 0, 100, 18, 18, 0, 0, 0, 0, 0, 0},
        {"PIS por unidade", 3, "NAO", prod(0, 100, 18, 0, 3), 1, 0,
         1, 100, 0, 100, 18, 18, 0, 0, 3, 0, 0, 0},
        {"reforma", 3, "SIM", reforma, 1, 0,
         1, 100, 0, 100, 18, 18, 0, 0, 1, 82, 1.35, 6.23, 74.42, 0.03, 0.4, 100, 2},
    };
    int codigo = 100;
    qsizetype vistos = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        empresa(c.regime, QString::fromLatin1(c.reforma));
        test::TProdutoTeste p = c.produto;
        p.codigo = ++codigo;
        p.referencia = QString::number(codigo);
        p.descricao = QString::fromLatin1(c.nome);
        produto(p);
        auto nfe = novaNFe();
        db::Row i;
        i.insert("ITEM", 1);
        i.insert("REFERENCIA_PRODUTO", p.referencia);
        i.insert("QUANTIDADE", c.quantidade);
        i.insert("DESCONTO", c.descontoPerc);
        nfe->GravarItem(i);
        ASSERT_EQ(nfe->Itens().size(), 1);
        const db::Row& g = nfe->Itens().first();
        EXPECT_DOUBLE_EQ(numero(g, "QUANTIDADE"), c.qtde);
        EXPECT_DOUBLE_EQ(numero(g, "VLR_TOTAL"), c.total);
        EXPECT_DOUBLE_EQ(numero(g, "VLR_DESCONTO"), c.desconto);
        EXPECT_DOUBLE_EQ(numero(g, "BASE_ICMS"), c.baseIcms);
        EXPECT_DOUBLE_EQ(numero(g, "VLR_ICMS"), c.vlrIcms);
        EXPECT_DOUBLE_EQ(numero(g, "ICMS"), c.icms);
        EXPECT_DOUBLE_EQ(numero(g, "BICMS_ST"), c.bST);
        EXPECT_DOUBLE_EQ(numero(g, "VLR_ICMS_ST"), c.vST);
        EXPECT_EQ(g.value("IDCSTPIS").toInt(), c.cstPis);
        EXPECT_EQ(g.value("IDCSTCOFINS").toInt(), c.cstPis);
        EXPECT_DOUBLE_EQ(numero(g, "BASE_PIS_ICMS"), c.basePis);
        EXPECT_DOUBLE_EQ(numero(g, "BASE_COFINS_ICMS"), c.basePis);
        EXPECT_DOUBLE_EQ(numero(g, "VPIS"), c.vpis);
        EXPECT_DOUBLE_EQ(numero(g, "VCOFINS"), c.vcofins);
        EXPECT_DOUBLE_EQ(numero(g, "VLR_BASE_IBS_CBS"), c.baseIbsCbs);
        EXPECT_DOUBLE_EQ(numero(g, "VLR_IBS_UF"), c.vIbsUf);
        EXPECT_DOUBLE_EQ(numero(g, "VLR_CBS"), c.vCbs);
        EXPECT_DOUBLE_EQ(numero(g, "VLR_BASE_IS"), c.baseIs);
        EXPECT_DOUBLE_EQ(numero(g, "VLR_IS"), c.vIs);
        const QStringList erros = avisos().mid(vistos);
        vistos = avisos().size();
        if (QByteArray(c.nome) == "PIS sem CST")
            EXPECT_EQ(erros, QStringList{"Erro|Erro ao calcular PIS/COFINS: ID de CST inválido: 0"});
        else if (QByteArray(c.nome) == "PIS por unidade")
            EXPECT_EQ(erros, QStringList{"Erro|Erro ao calcular PIS/COFINS: CST com alíquota por UNIDADE requer implementação "
                                         "específica. Entre em contato com o suporte técnico."});
        else
            EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
        if (QByteArray(c.nome) == "reforma") {
            EXPECT_EQ(g.value("CST_IBS_CBS").toString(), "200");
            EXPECT_EQ(g.value("CCLASS_TRIB").toString(), "200999");
            EXPECT_EQ(g.value("CST_IS").toString(), "000");
            EXPECT_DOUBLE_EQ(venda(*nfe, "VLR_IS"), 2);
            // The selective tax is outside vNF, as the other reform taxes (in vNFTot).
            EXPECT_DOUBLE_EQ(venda(*nfe, "TOTAL_NF"), 100);
        }
    }
}

// An item takes its product's CFOP for the customer's state, else the NF-e's own.
TEST_F(EdicaoNFeTest, ItemSemCFOPDoProdutoFicaComODaNota)
{
    produto(201, QStringLiteral("COMCFOP"), QStringLiteral("COM CFOP"), 10);
    produto(202, QStringLiteral("SEMCFOP"), QStringLiteral("SEM CFOP"), 10);
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET CFOP_DENTRO_ESTADO = NULL, CFOP_FORA_ESTADO = 0 WHERE CODIGO = 202"));
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET CFOP_DENTRO_ESTADO = 5405 WHERE CODIGO = 201"));
    const struct
    {
        const char* referencia;
        int cfopNota;
        int esperado;
    } casos[] = {{"COMCFOP", 5102, 5405}, {"SEMCFOP", 5102, 5102}, {"SEMCFOP", 5949, 5949}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.referencia);
        auto nfe = novaNFe();
        nfe->Venda().insert("CFOP", c.cfopNota);
        nfe->GravarVenda();
        db::Row i;
        i.insert("ITEM", 1);
        i.insert("REFERENCIA_PRODUTO", QString::fromLatin1(c.referencia));
        i.insert("QUANTIDADE", 1);
        nfe->GravarItem(i);
        ASSERT_EQ(nfe->Itens().size(), 1);
        EXPECT_EQ(nfe->Itens().first().value("CFOP").toInt(), c.esperado);
    }
}

// Items typed before the header became a return (or changed its nature) follow the header as if
// typed after it: a return's items take its return CFOP, and going back gives each its product's.
TEST_F(EdicaoNFeTest, ItensSeguemACFOPDoCabecalhoQuandoEleMuda)
{
    produto(201, QStringLiteral("COMCFOP"), QStringLiteral("COM CFOP"), 10);
    produto(202, QStringLiteral("SEMCFOP"), QStringLiteral("SEM CFOP"), 10);
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET CFOP_DENTRO_ESTADO = NULL, CFOP_FORA_ESTADO = 0 WHERE CODIGO = 202"));
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET CFOP_DENTRO_ESTADO = 5405 WHERE CODIGO = 201"));
    auto nfe = novaNFe();
    nfe->Venda().insert("CFOP", 5102);
    nfe->GravarVenda();
    for (const char* referencia : {"COMCFOP", "SEMCFOP"}) {
        db::Row i;
        i.insert("ITEM", nfe->Itens().size() + 1);
        i.insert("REFERENCIA_PRODUTO", QString::fromLatin1(referencia));
        i.insert("QUANTIDADE", 1);
        nfe->GravarItem(i);
    }
    const struct
    {
        const char* passo;
        const char* finalidade;
        int cfop;
        QStringList itens; // ITEM|CFOP
    } passos[] = {
        {"a return", "3", 5202, {"1|5202", "2|5202"}},
        {"a sale again", "0", 5102, {"1|5405", "2|5102"}},
        {"another nature", "0", 5949, {"1|5405", "2|5949"}},
        {"a return of another nature", "3", 5411, {"1|5411", "2|5411"}},
    };
    for (const auto& p : passos) {
        SCOPED_TRACE(p.passo);
        nfe->Venda().insert("FINALIDADE", QString::fromLatin1(p.finalidade));
        nfe->Venda().insert("CFOP", p.cfop);
        nfe->GravarVenda();
        EXPECT_EQ(linhas("SELECT ITEM, CFOP FROM VENDAS_ITENS WHERE CODIGO = :P0 ORDER BY ITEM", {nfe->Codigo()}), p.itens);
        QStringList naTela;
        for (const db::Row& i : nfe->Itens())
            naTela << QStringLiteral("%1|%2").arg(i.value("ITEM").toInt()).arg(i.value("CFOP").toInt());
        EXPECT_EQ(naTela, p.itens);
    }
}

TEST_F(EdicaoNFeTest, TotaisSomamItensSTFreteSeguroIPIEOutras)
{
    test::TProdutoTeste st;
    st.codigo = 1, st.referencia = "1", st.descricao = "AGUA ST", st.preco = 100, st.cst = 10, st.aliqIpi = 5;
    produto(st);
    produto(2, "2", "COPO", 10);
    produto(3, "3", "GARRAFA", 7.5);
    // The terminal computes ST at a 40 % margin and an 18 % rate.
    executar("INSERT INTO CONFIG_TERMINAIS (NOME, EMPRESA, CALCULA_ST, IVA_ST, ICMS_ST) VALUES ('NFE01', 1, 'SIM', 40, 18)");
    app::SessaoEmpresa().DefinirEmpresaAtiva(1);
    app::SessaoEmpresa().DefinirTerminalAtivo("NFE01");
    struct SemTerminal
    {
        ~SemTerminal() { app::SessaoEmpresa().LimparSessao(); }
    } semTerminal;
    auto nfe = novaNFe();
    nfe->Venda().insert("VLR_FRETE", 12.5);
    nfe->Venda().insert("VLR_SEGURO", 3);
    nfe->GravarVenda();
    ASSERT_EQ(nfe->AdicionarProduto("1", 1, "AGUA ST"), Resultado::Ok);
    ASSERT_EQ(nfe->AdicionarProduto("2", 2, "COPO"), Resultado::Ok);
    ASSERT_EQ(nfe->AdicionarProduto("3", 3, "GARRAFA"), Resultado::Ok);
    db::Row primeiro = item(*nfe, 1);
    primeiro.insert("VLR_OUTROS", 2);
    nfe->GravarItem(primeiro);
    db::Row segundo = item(*nfe, 2);
    segundo.insert("QUANTIDADE", 3);
    nfe->GravarItem(segundo);

    // Item 1 (to a consumer): 100 + 2 other charges, its shares of the freight (9,09 of 12,50) and
    // insurance (2,18 of 3,00): 113,27; IPI 5 % of it = 5,66; ICMS 18 % of 113,27 + 5,66 = 118,93 is
    // 21,41; ST base 118,93 x 1,4 = 166,50, ST 29,97 - 21,41 = 8,56.
    const db::Row um = item(*nfe, 1);
    EXPECT_DOUBLE_EQ(numero(um, "BASE_IPI"), 113.27);
    EXPECT_DOUBLE_EQ(numero(um, "VLR_IPI"), 5.66);
    EXPECT_DOUBLE_EQ(numero(um, "BASE_ICMS"), 118.93);
    EXPECT_DOUBLE_EQ(numero(um, "VLR_ICMS"), 21.41);
    EXPECT_DOUBLE_EQ(numero(um, "BICMS_ST"), 166.5);
    EXPECT_DOUBLE_EQ(numero(um, "VLR_ICMS_ST"), 8.56);
    EXPECT_DOUBLE_EQ(venda(*nfe, "VALOR_PRODUTOS"), 137.5);
    EXPECT_DOUBLE_EQ(venda(*nfe, "ICMS_BASECALCULO_SUBSTITUICAO"), 166.5);
    EXPECT_DOUBLE_EQ(venda(*nfe, "ICMS_BASECALCULO_SUBSTITUICAO_V"), 8.56);
    EXPECT_DOUBLE_EQ(venda(*nfe, "IPI_VALOR"), 5.66);
    EXPECT_DOUBLE_EQ(venda(*nfe, "VLR_DESPESAS_ASSESSORIAS"), 2);
    EXPECT_DOUBLE_EQ(venda(*nfe, "QTDE_PRODUTOS"), 5);
    // The document's ICMS base is its items' bases, each with its share of the freight and insurance.
    EXPECT_EQ(valor("SELECT ICMS_BASECALCULO FROM VENDAS WHERE CODIGO = :P0", {nfe->Codigo()}),
              valor("SELECT SUM(BASE_ICMS) FROM VENDAS_ITENS WHERE CODIGO = :P0", {nfe->Codigo()}));
    // 137.50 items + 8.56 ST + 12.50 freight + 3 insurance + 5.66 IPI + 2 other charges
    EXPECT_DOUBLE_EQ(venda(*nfe, "TOTAL_NF"), 169.22);
    EXPECT_EQ(valor("SELECT TOTAL_NF FROM VENDAS WHERE CODIGO = :P0", {nfe->Codigo()}), "169.22");

    // Freight and insurance taken off leave the bases: 102 and its IPI 5,10; ICMS 18 % of 107,10.
    nfe->Venda().insert("VLR_FRETE", 0);
    nfe->Venda().insert("VLR_SEGURO", 0);
    nfe->GravarVenda();
    nfe->RecalcularTotais();
    const db::Row semFrete = item(*nfe, 1);
    EXPECT_DOUBLE_EQ(numero(semFrete, "BASE_IPI"), 102);
    EXPECT_DOUBLE_EQ(numero(semFrete, "BASE_ICMS"), 107.1);
    EXPECT_DOUBLE_EQ(numero(semFrete, "VLR_ICMS"), 19.28);
}

TEST_F(EdicaoNFeTest, AdicionarRecusaNCMInvalidoERepetido)
{
    produto(1, "1", "AGUA", 3);
    test::TProdutoTeste semNcm;
    semNcm.codigo = 2, semNcm.referencia = "2", semNcm.descricao = "SEM NCM", semNcm.ncm = "99999999";
    produto(semNcm);
    auto nfe = novaNFe();
    EXPECT_EQ(nfe->AdicionarProduto("", 0, ""), Resultado::SemReferencia);
    EXPECT_EQ(nfe->AdicionarProduto("2", 2, "SEM NCM"), Resultado::NCMInvalido);
    EXPECT_EQ(TEdicaoNFe::TituloNCMInvalido(), "Código NCM do produto Inválido!");
    EXPECT_EQ(TEdicaoNFe::MensagemNCMInvalido("SEM NCM"), "Produto: \"SEM NCM\"\rCorrija no cadastro do produto.");
    EXPECT_EQ(nfe->AdicionarProduto("1", 1, "AGUA"), Resultado::Ok);
    EXPECT_EQ(nfe->AdicionarProduto("1", 1, "AGUA"), Resultado::ProdutoJaLancado);
    EXPECT_EQ(TEdicaoNFe::TextoDoResultado(Resultado::ProdutoJaLancado), "Produto já lançado nesta NF-e.");
    ASSERT_EQ(nfe->Itens().size(), 1);
    const db::Row& i = nfe->Itens().first();
    EXPECT_EQ(i.value("DESCRICAO").toString(), "AGUA");
    EXPECT_EQ(i.value("CFOP").toInt(), 5102);
    EXPECT_EQ(i.value("UND").toString(), "UN");
    EXPECT_EQ(i.value("TIPONF").toString(), "NFE");
    EXPECT_EQ(i.value("ID_CLIENTE").toInt(), 10);
    EXPECT_DOUBLE_EQ(numero(i, "VLR_CUSTO_PRODUTO"), 4);
}

TEST_F(EdicaoNFeTest, ExcluirORenumeraEProdutoInexistenteCancelaOItem)
{
    produto(1, "1", "A", 1);
    produto(2, "2", "B", 2);
    produto(3, "3", "C", 3);
    auto nfe = novaNFe();
    for (int p = 1; p <= 3; ++p)
        ASSERT_EQ(nfe->AdicionarProduto(QString::number(p), p, {}), Resultado::Ok);
    EXPECT_DOUBLE_EQ(venda(*nfe, "TOTAL_NF"), 6);
    nfe->ExcluirItem(2);
    EXPECT_EQ(linhas("SELECT ITEM, REFERENCIA_PRODUTO FROM VENDAS_ITENS WHERE CODIGO = :P0 ORDER BY ITEM", {nfe->Codigo()}),
              (QStringList{"1|1", "2|3"}));
    EXPECT_DOUBLE_EQ(venda(*nfe, "TOTAL_NF"), 4);

    db::Row errado = item(*nfe, 2);
    errado.insert("REFERENCIA_PRODUTO", "X");
    try {
        nfe->GravarItem(errado);
        FAIL() << "sem erro";
    } catch (const core::Error& erro) {
        EXPECT_EQ(core::messageOf(erro), "Produto informado \"X\" não existe");
    }
    EXPECT_EQ(valor("SELECT REFERENCIA_PRODUTO FROM VENDAS_ITENS WHERE CODIGO = :P0 AND ITEM = 2", {nfe->Codigo()}), "3");
}

TEST_F(EdicaoNFeTest, PesquisaComAspaEEstoque)
{
    produto(1, "1001", "D'AGUA MINERAL", 3);
    produto(2, "1002", "DOCE", 2, 0);
    produto(3, "2002", "ZERO", 2, 0);
    executar("INSERT INTO CAD_PRODUTOS_CODBARRAS (ID, ID_PRODUTO, COD_BARRAS) VALUES (1, 3, '7891234567895')");
    TEdicaoNFe nfe(banco());
    auto referencias = [&](const QString& texto) {
        QStringList r;
        for (const db::Row& p : nfe.PesquisarProdutos(texto))
            r << p.value("REFERENCIA").toString();
        return r;
    };
    EXPECT_EQ(referencias("D'AGUA"), QStringList{"1001"});
    EXPECT_EQ(referencias("2*D"), (QStringList{"1001", "1002"}));
    EXPECT_EQ(referencias("100"), (QStringList{"1001", "1002"}));
    EXPECT_EQ(referencias("789123"), QStringList{"2002"});
    EXPECT_EQ(referencias("D%"), QStringList{});
    produto(4, "ref30", "Arroz Tipo 1", 5);
    for (const char* texto : {"arr", "ARR", "Arroz t", "ref30"})
        EXPECT_EQ(referencias(QString::fromUtf8(texto)), QStringList{"ref30"}) << texto;
    EXPECT_TRUE(referencias("  ").isEmpty());
    empresa(3, "NAO", "NAO");
    EXPECT_EQ(referencias("D"), QStringList{"1001"}); // no stock, not offered
    EXPECT_TRUE(referencias("789123").isEmpty());
}

TEST_F(EdicaoNFeTest, ImportarPedido)
{
    produto(1, "1", "A", 10);
    produto(2, "2", "B", 20);
    produto(3, "3", "C", 30);
    forma(2, "FBOLETO", {30, 60});
    pedido(50, 11, 2, {{"1", 1, 10}});
    TEdicaoNFe bloqueado(banco());
    EXPECT_EQ(bloqueado.ImportarPedido(50), Resultado::CreditoBloqueado);
    EXPECT_EQ(TEdicaoNFe::TextoDoResultado(Resultado::CreditoBloqueado),
              "Venda não autorizada!\r\nO cliente que você selecionou está com crédito bloqueado");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM VENDAS"), "0");

    pedido(60, 10, 2, {{"1", 2, 9.5}, {"2", 1, 20}, {"3", 3, 30}}, 129);
    TEdicaoNFe nfe(banco());
    const db::Row cabecalho = nfe.LerPedido(60);
    EXPECT_EQ(TEdicaoNFe::TextoConfirmacaoPedido(cabecalho),
              "PEDIDO......: 60\r\nDATA........: 25/03/2026\r\nCLIENTE.....: MARIA DA SILVA\r\nVALOR TOTAL.: 129,00");
    ASSERT_EQ(nfe.ImportarPedido(60), Resultado::Ok);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM VENDAS"), "1");
    EXPECT_EQ(linhas("SELECT ID_PEDIDO, ID_CLIENTE, ID_VENDEDOR, ID_FORMAPAGTO, ID_TRANSPORTADORA, CFOP, TIPO_NF FROM VENDAS"),
              QStringList{"60|10|160|2|260|5102|NFE"});
    EXPECT_EQ(linhas("SELECT ITEM, REFERENCIA_PRODUTO, QUANTIDADE, VLR_UNIT, VLR_TOTAL, VLR_ICMS FROM VENDAS_ITENS ORDER BY ITEM"),
              (QStringList{"1|1|2|9.5|19|3.42", "2|2|1|20|20|3.6", "3|3|3|30|90|16.2"}));
    EXPECT_DOUBLE_EQ(nfe.TotalPedido().toDouble(), 129);
    EXPECT_DOUBLE_EQ(venda(nfe, "TOTAL_NF"), 129);
}

// An order is billed whole or not at all: a line whose product is no longer in the register, first
// or last, raises its words with nothing written (no NF-e holding the order, no line of it), the
// editor keeps what it had, and the order stays free: billed whole once the product is back.
TEST_F(EdicaoNFeTest, PedidoComLinhaQueNaoFaturaNaoGravaNada)
{
    produto(1, "1", "A", 10);
    produto(2, "2", "B", 20);
    const struct
    {
        const char* caso;
        int pedido;
        QList<std::tuple<QString, double, double>> linhas;
    } casos[] = {
        {"the first line", 80, {{"9", 1, 5}, {"1", 2, 10}, {"2", 1, 20}}},
        {"the last line", 81, {{"1", 2, 10}, {"2", 1, 20}, {"9", 1, 5}}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        pedido(c.pedido, 10, 1, c.linhas);
        TEdicaoNFe nfe(banco());
        try {
            nfe.ImportarPedido(c.pedido);
            ADD_FAILURE() << "imported";
        } catch (const core::Error& erro) {
            EXPECT_EQ(erro.message(), QStringLiteral("Produto informado \"9\" não existe\rNada do pedido foi importado."));
        }
        EXPECT_EQ(valor("SELECT COUNT(*) FROM VENDAS"), "0");
        EXPECT_EQ(valor("SELECT COUNT(*) FROM VENDAS_ITENS"), "0");
        EXPECT_FALSE(nfe.Salva());
        EXPECT_TRUE(nfe.Itens().isEmpty());
    }

    produto(9, "9", "I", 5);
    TEdicaoNFe nfe(banco());
    ASSERT_EQ(nfe.ImportarPedido(81), Resultado::Ok);
    EXPECT_EQ(linhas("SELECT ITEM, REFERENCIA_PRODUTO FROM VENDAS_ITENS ORDER BY ITEM"),
              (QStringList{"1|1", "2|2", "3|9"}));
    EXPECT_EQ(valor("SELECT ID_PEDIDO FROM VENDAS"), "81");
}

// An order of a weight line and a discounted line becomes an NF-e of the order's net total: each
// item keeps the line's quantity, price and discount in money. An order with a line of quantity zero
// or below is refused before anything is written.
TEST_F(EdicaoNFeTest, ImportarPedidoComDescontoELinhaDePeso)
{
    produto(1, "1", "A", 10);
    produto(2, "2", "B", 20);
    pedido(61, 10, 1, {{"1", 2.75, 8.49}, {"2", 3, 13.45}});
    executar("UPDATE PEDIDOS_ITENS SET DESCONTO = 5.26 WHERE CODIGO = 61 AND ITEM = 2");
    executar("EXECUTE PROCEDURE SPPEDIDOS_CALCULA(1, 61)");
    ASSERT_EQ(linhas("SELECT VLR_PRODUTOS, VLR_DESCONTO, VLR_TOTAL FROM PEDIDOS WHERE CODIGO = 61"), QStringList{"63.7|2.12|61.58"});

    TEdicaoNFe nfe(banco());
    EXPECT_TRUE(TEdicaoNFe::TextoConfirmacaoPedido(nfe.LerPedido(61)).endsWith("VALOR TOTAL.: 61,58"));
    ASSERT_EQ(nfe.ImportarPedido(61), Resultado::Ok);
    EXPECT_EQ(linhas("SELECT ITEM, QUANTIDADE, VLR_UNIT, VLR_DESCONTO, VLR_TOTAL FROM VENDAS_ITENS ORDER BY ITEM"),
              (QStringList{"1|2.75|8.49|0|23.35", "2|3|13.45|2.12|38.23"}));
    EXPECT_DOUBLE_EQ(venda(nfe, "TOTAL_NF"), 61.58);
    EXPECT_DOUBLE_EQ(venda(nfe, "VLR_DESCONTO"), 2.12);
    EXPECT_DOUBLE_EQ(nfe.TotalPedido().toDouble(), 61.58);

    pedido(62, 10, 1, {{"1", 1, 10}, {"2", -2, 20}});
    TEdicaoNFe outra(banco());
    EXPECT_EQ(outra.ImportarPedido(62), Resultado::PedidoIndisponivel);
    EXPECT_EQ(outra.RecusaPedido(),
              "O pedido 62 tem a linha 2 com quantidade zero ou negativa: corrija o pedido antes de faturá-lo.");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM VENDAS WHERE ID_PEDIDO = 62"), "0");
}

// A 10 % discount table over 21,15 and 10,555 keeps 19,04 and 9,50 (money, two decimals, rounded
// once); an order at those prices totals 28,54, and its NF-e carries 28,54 as its products, its
// total and the order's total: the same figure on every screen and in the document.
TEST_F(EdicaoNFeTest, TabelaDePrecoPedidoENFeComOMesmoTotal)
{
    produto(1, "1", "A", 21.15);
    produto(2, "2", "B", 10.555);
    executar("INSERT INTO TPRECO (NOME, AJUSTE_TIPO, AJUSTE_VALOR) VALUES ('ATACADO', 'DESCONTO', 10)");
    const int tabela = valor("SELECT MAX(CODIGO) FROM TPRECO").toInt();
    masterdata::TProcessoTabelaPreco(banco()).Gerar(tabela, std::nullopt, std::nullopt);
    EXPECT_EQ(linhas("SELECT REFERENCIA, CAST(CAST(PRC_VENDA AS NUMERIC(18,4)) AS VARCHAR(30)) FROM TPRECO_REFERENCIAS "
                     "ORDER BY REFERENCIA"),
              (QStringList{"1|19.0400", "2|9.5000"}));
    const double a = valor("SELECT PRC_VENDA FROM TPRECO_REFERENCIAS WHERE REFERENCIA = '1'").toDouble();
    const double b = valor("SELECT PRC_VENDA FROM TPRECO_REFERENCIAS WHERE REFERENCIA = '2'").toDouble();
    pedido(70, 10, 1, {{"1", 1, a}, {"2", 1, b}});
    executar("EXECUTE PROCEDURE SPPEDIDOS_CALCULA(1, 70)");
    EXPECT_EQ(linhas("SELECT CAST(CAST(VLR_TOTAL AS NUMERIC(18,2)) AS VARCHAR(30)) FROM PEDIDOS WHERE CODIGO = 70"),
              QStringList{"28.54"});

    TEdicaoNFe nfe(banco());
    EXPECT_TRUE(TEdicaoNFe::TextoConfirmacaoPedido(nfe.LerPedido(70)).endsWith("VALOR TOTAL.: 28,54"));
    ASSERT_EQ(nfe.ImportarPedido(70), Resultado::Ok);
    EXPECT_EQ(linhas("SELECT CAST(CAST(VLR_UNIT AS NUMERIC(18,4)) AS VARCHAR(30)), CAST(CAST(VLR_TOTAL AS NUMERIC(18,2)) AS VARCHAR(30)) "
                     "FROM VENDAS_ITENS ORDER BY ITEM"),
              (QStringList{"19.0400|19.04", "9.5000|9.50"}));
    EXPECT_DOUBLE_EQ(venda(nfe, "VALOR_PRODUTOS"), 28.54);
    EXPECT_DOUBLE_EQ(venda(nfe, "TOTAL_NF"), 28.54);
    EXPECT_DOUBLE_EQ(nfe.TotalPedido().toDouble(), 28.54);
}

TEST_F(EdicaoNFeTest, SalvarPedeItensEPegaOCaixaAberto)
{
    produto(1, "1", "A", 10);
    auto nfe = novaNFe();
    EXPECT_EQ(nfe->Salvar(), Resultado::SemItens);
    EXPECT_EQ(TEdicaoNFe::TextoDoResultado(Resultado::SemItens), "Informe os itens da NF-e");
    executar("UPDATE VENDAS SET ID_CAIXA = 0");
    nfe->Reler();
    ASSERT_EQ(nfe->AdicionarProduto("1", 1, "A"), Resultado::Ok);
    EXPECT_EQ(nfe->Salvar(), Resultado::Ok);
    EXPECT_EQ(valor("SELECT ID_CAIXA FROM VENDAS"), "7");

    // Freight and insurance typed on the last page, then saved: the total the row keeps has them.
    nfe->Venda().insert("VLR_FRETE", 10);
    nfe->Venda().insert("VLR_SEGURO", 0.04);
    EXPECT_EQ(nfe->Salvar(), Resultado::Ok);
    EXPECT_EQ(valor("SELECT TOTAL_NF FROM VENDAS"), "20.04");
}

} // namespace
