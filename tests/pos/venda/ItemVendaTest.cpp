// Item entry without a window: adding (typed quantity and price, the refusals that leave no stock
// movement and no item), cancelling by number and by barcode with the stock returned, the item
// discount with its taxes, the weight dialog and the re-weighing on a scale played by the test.
#include "pos/venda/ItemFixture.h"

#include "platform/core/BasePath.h"
#include "platform/core/Errors.h"
#include "platform/devices/Balanca.h"
#include "platform/ui/DataSet.h"
#include "support/BalancaFalsa.h"

namespace tolv::test {
namespace {

// Drives TVendaPDV directly on the fixture's database and judges each call by what it leaves
// behind: item rows, stock balances, movement count, sale totals and the messages the presenter
// caught. SetUp opens one sale per test, and that sale lives for the whole test, so cases run in a
// loop pile their items into it and expectations must count from what is already there. The weight
// dialog and the status line are two callbacks given to the sale. Tests steer the first through
// pesoDigitado and read the second from status.
class ItemVendaTest : public ItemFixture
{
protected:
    // The terminal kind is set before the sale object is built. A test that needs another kind has
    // to build a new TVendaPDV after changing it, as the NFC-e test does.
    void SetUp() override
    {
        ItemFixture::SetUp();
        definirTerminal(QStringLiteral("NAOFISCAL"));
        venda = std::make_unique<pos::TVendaPDV>(*pdv);
        // The first callback plays the weight dialog and the second collects the status texts.
        // Both capture this, so pesoDigitado is read when the sale asks for a weight and a test
        // may change it between two calls.
        venda->SetInteracao({[this] {
                                 ++pesosPedidos;
                                 return pesoDigitado;
                             },
                             [this](const QString& t) { status << t; }});
        venda->GetInformacoes();
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs on a sale
        // that did not start.
        ASSERT_EQ(venda->NovaVenda(), pos::TInicioVenda::ivNova);
        codigo = venda->CodigoVenda();
        // Forgets whatever opening the sale told, because the tests compare avisos() as a whole
        // list.
        presenter.clear();
    }

    void TearDown() override
    {
        // The sale was built on *pdv, so it goes before the base fixture is taken down. Left to
        // the destructor it would outlive ItemFixture::TearDown.
        venda.reset();
        ItemFixture::TearDown();
    }

    // The sale's header row as one text joined by "|". value(0) gives an empty string when the
    // sale has no row, so a comparison fails instead of reading out of range.
    QString totais() { return linhas(QStringLiteral("SELECT QTDE_PRODUTOS, VALOR_PRODUTOS, VLR_DESCONTO, TOTAL_NF "
                                                    "FROM VENDAS WHERE CODIGO = :P0"), {codigo}).value(0); }

    std::unique_ptr<pos::TVendaPDV> venda;
    int codigo = 0;
    // What the weight callback returns; zero stands for leaving the dialog without a weight.
    double pesoDigitado = 0;
    // Counts the calls of the weight callback, to tell a weight that was asked from one that came
    // from a label or the scale.
    int pesosPedidos = 0;
    QStringList status;
};

TEST_F(ItemVendaTest, AddsWithTypedQuantityAndPriceThenTheRegistersPrice)
{
    ASSERT_TRUE(venda->AdicionarItem(QStringLiteral("PAO"), QStringLiteral("3"), QStringLiteral("0,40")));
    // A quantity that is not a number counts as one, and with no price given the register's 0,50
    // applies.
    ASSERT_TRUE(venda->AdicionarItem(QStringLiteral("PAO"), QStringLiteral("abc")));
    EXPECT_EQ(itens(codigo), (QStringList{"1|PAO|3|0.4", "2|PAO|1|0.5"}));
    // The balance starts at 10: 10 - 3 - 1 = 6.
    EXPECT_EQ(saldo(200), QStringLiteral("6"));
    EXPECT_EQ(movimentos(), 2);
    // QTDE_PRODUTOS counts item rows, not units: 2 rows for 4 loaves. The value is 3 x 0,40 + 1 x
    // 0,50 = 1,70.
    EXPECT_EQ(totais(), QStringLiteral("2|1.7|0|1.7"));
    EXPECT_EQ(venda->ItemID(), 2);
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join('\n').toStdString();
}

struct CasoRecusa
{
    // Becomes the suffix of the googletest name, so it must be unique among the cases and made of
    // letters and digits.
    const char* nome;
    const char* referencia;
    const char* quantidade;
    const char* preparo;     // SQL run before (empty: none)
    bool estoqueNegativo;
    // Turns on GERA_REFORMA_TRIBUTARIA for the company, under which a product needs its IBS/CBS
    // configuration.
    bool reforma;
    const char* aviso;       // "title|text" of the first message
};

// Joins the sale fixture to the parameter, so each refusal runs as its own test on a newly opened
// sale.
class ItemRecusadoTest : public ItemVendaTest, public ::testing::WithParamInterface<CasoRecusa>
{
};

TEST_P(ItemRecusadoTest, LeavesNoStockMovementAndNoItem)
{
    const CasoRecusa c = GetParam();
    if (*c.preparo)
        executar(QString::fromUtf8(c.preparo));
    // Has to come before estoqueNegativo, whose reload of the company then covers this flag as
    // well.
    if (c.reforma)
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET GERA_REFORMA_TRIBUTARIA = 'SIM' WHERE EMPRESA = 1"));
    estoqueNegativo(c.estoqueNegativo);
    // Balances are compared with this snapshot, so a refusal that moved the stock of some other
    // product would show too.
    const QString antes = saldos();

    EXPECT_FALSE(venda->AdicionarItem(QLatin1String(c.referencia), QLatin1String(c.quantidade)));
    ASSERT_FALSE(avisos().isEmpty());
    // Only the first message is compared; a refusal may tell more after it.
    EXPECT_EQ(avisos().first(), QString::fromUtf8(c.aviso));
    EXPECT_EQ(movimentos(), 0);
    EXPECT_TRUE(itens(codigo).isEmpty());
    EXPECT_EQ(saldos(), antes);
    EXPECT_EQ(venda->ItemID(), 0);
}

// SemEstoque asks 11 of a balance of 10 with negative stock off. The other cases ask one unit with
// negative stock allowed, so stock cannot be the reason for their refusal. NcmForaDaTabela points
// the product at a code that ItemFixture does not register.
INSTANTIATE_TEST_SUITE_P(
    Recusas, ItemRecusadoTest,
    ::testing::Values(
        CasoRecusa{"SemEstoque", "PAO", "11", "", false, false,
                   "ESTOQUE INSUFICIENTE|Estoque insuficiente para o produto \"PAO\".\nDisponível: 10,000, "
                   "Solicitado: 11,000"},
        CasoRecusa{"NcmForaDaTabela", "PAO", "1", "UPDATE CAD_PRODUTOS SET ID_NCM = '99999999' WHERE CODIGO = 200",
                   true, false, "Código NCM do produto Inválido!|Produto: \"Pão francês\"\nCorrija no cadastro do produto."},
        CasoRecusa{"ProdutoInexistente", "NADA", "1", "", true, false, "Aviso|Produto \"NADA\" informado não existe."},
        CasoRecusa{"ReformaSemIbsCbs", "PAO", "1", "", true, true,
                   "Configuração Obrigatória|Produto \"Pão francês\" sem configuração de IBS/CBS.\nConfigure em: "
                   "Cadastros > Produtos > Aba Reforma Tributária\nA venda não pode prosseguir."}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(ItemVendaTest, CancelsByNumberReturningStockAndRenumbering)
{
    // The coffee goes in the middle, so cancelling it leaves a gap that renumbering has to close.
    for (const char* ref : {"PAO", "CAFE", "PAO"})
        ASSERT_TRUE(venda->AdicionarItem(QLatin1String(ref)));
    EXPECT_EQ(saldo(300), QStringLiteral("19"));
    // An unknown number returns false and leaves the three items alone.
    EXPECT_FALSE(venda->CancelarItem(7)) << "not in the sale";
    EXPECT_EQ(itens(codigo).size(), 3);

    // Item 3 moves down to 2 and the coffee's unit goes back, 19 + 1 = 20. The totals drop to two
    // loaves, 0,50 + 0,50 = 1.
    ASSERT_TRUE(venda->CancelarItem(2));
    EXPECT_EQ(itens(codigo), (QStringList{"1|PAO|1|0.5", "2|PAO|1|0.5"}));
    EXPECT_EQ(saldo(300), QStringLiteral("20"));
    EXPECT_EQ(totais(), QStringLiteral("2|1|0|1"));
    // The last item number follows the renumbering, so the next item takes 3 and not 4.
    EXPECT_EQ(venda->ItemID(), 2);
    ASSERT_TRUE(venda->AdicionarItem(QStringLiteral("CAFE")));
    EXPECT_EQ(itens(codigo).last(), QStringLiteral("3|CAFE|1|100"));

    // Once payment has begun an item can no longer be cancelled, and the sale keeps its three
    // items.
    venda->SetPagamentoIniciado(true);
    presenter.clear();
    EXPECT_FALSE(venda->CancelarItem(1));
    EXPECT_EQ(avisos(), QStringList{QStringLiteral("Pagamento já foi iniciado|Exclua todos pagamentos realizados antes "
                                                   "de cancelar item.\n\nDica: pressione F5 para abrir tela de "
                                                   "pagamentos.")});
    EXPECT_EQ(itens(codigo).size(), 3);
}

TEST_F(ItemVendaTest, RemovesTheFirstItemOfABarcodeReturningItsStock)
{
    for (const char* ref : {"PAO", "CAFE", "PAO"})
        ASSERT_TRUE(venda->AdicionarItem(QLatin1String(ref), QStringLiteral("2")));
    EXPECT_EQ(saldo(200), QStringLiteral("6"));
    // The barcode matches items 1 and 3, and just the first goes. Its 2 units return, 6 + 2 = 8,
    // and the items left are renumbered from 1.
    ASSERT_TRUE(venda->RemoverItemPorCodigoBarra(QStringLiteral("7890000000200")));
    EXPECT_EQ(itens(codigo), (QStringList{"1|CAFE|2|100", "2|PAO|2|0.5"}));
    EXPECT_EQ(saldo(200), QStringLiteral("8"));

    EXPECT_FALSE(venda->RemoverItemPorCodigoBarra(QStringLiteral("1234")));
    EXPECT_EQ(avisos(), QStringList{QStringLiteral("Aviso| Produto não encontrado ")});
    EXPECT_EQ(itens(codigo).size(), 2);
}

TEST_F(ItemVendaTest, DiscountRecomputesTheItemsTaxesAndTheSale)
{
    ASSERT_TRUE(venda->AdicionarItem(QStringLiteral("CAFE")));
    ASSERT_TRUE(venda->AdicionarItem(QStringLiteral("PAO")));
    // DescontoItem takes no item number: it works on the item the dataset stands on. The last one
    // added was the bread, so the coffee must be located first.
    pdv->QryVendaItem().locate(QStringLiteral("ITEM"), 1);
    // The percentage is kept to two places: 10,004 becomes 10, which is 10,00 off 100,00. The ICMS
    // base falls to 90 and the tax to 90 x 18 % = 16,20.
    ASSERT_TRUE(venda->DescontoItem(core::Currency::parse(QStringLiteral("10,004"))));
    EXPECT_EQ(linhas(QStringLiteral("SELECT DESCONTO, VLR_DESCONTO, VLR_TOTAL, BASE_ICMS, VLR_ICMS FROM VENDAS_ITENS "
                                    "WHERE CODIGO = :P0 AND ITEM = 1"),
                     {codigo}),
              QStringList{QStringLiteral("10|10|90|90|16.2")});
    // Gross 100 + 0,50 = 100,50, less the 10 of discount, gives 90,50.
    EXPECT_EQ(totais(), QStringLiteral("2|100.5|10|90.5"));

    venda->SetPagamentoIniciado(true);
    EXPECT_FALSE(venda->DescontoItem(core::Currency::fromInteger(5)));
    EXPECT_EQ(avisos(), QStringList{QStringLiteral("Aviso|Pagamento já foi iniciado. Desconto não é mais pertido.")});
}

// A discount in reais is given to the cent; a percentage is of the item's gross and adds to its
// promotion, as the dialog shows it (BaseDescontoItem: the gross and what is charged before it).
TEST_F(ItemVendaTest, ADiscountInReaisIsGivenToTheCentAndAPercentageAsTheDialogShowsIt)
{
    struct Caso
    {
        const char* nome;
        const char* quantidade;
        const char* preco;     // typed unit price (empty: the register's)
        bool promocao;         // the product on a 10 % promotion
        const char* percentual;
        const char* valor;     // typed in reais (empty: the percentage counts)
        // Compared with BaseDescontoItem; the second number already has the promotion taken off.
        const char* base;      // gross|to receive before the discount
        const char* item;      // VLR_DESCONTO|VLR_TOTAL
    };
    // In "reais" the typed 1,23 wins over 0,02 %, which would give 1,00. In "promocaoPercentual"
    // the gross is 2 x 10 = 20 and the promotion takes 2. The further 10 % is of 20 and not of 18,
    // so it takes another 2: discount 4, total 16. In "promocaoReais" it is 2 + 1,80 = 3,80.
    const Caso casos[] = {
        {"reais", "500", "10", false, "0,02", "1,23", "5000|5000", "1.23|4998.77"},
        {"percentual", "500", "10", false, "0,02", "", "5000|5000", "1|4999"},
        {"promocaoPercentual", "2", "10", true, "10", "", "20|18", "4|16"},
        {"promocaoReais", "2", "10", true, "9", "1,80", "20|18", "3.8|16.2"},
        {"precoDoCadastroReais", "3", "", false, "33,33", "0,50", "1.5|1.5", "0.5|1"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // The flag stays on the product from one case to the next, so each case writes it, SIM or
        // NAO, before adding its item.
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET PROMOCAO = :P0, PROMOCAODESCONTO = 10 WHERE CODIGO = 200"),
                 {caso.promocao ? QStringLiteral("SIM") : QStringLiteral("NAO")});
        ASSERT_TRUE(venda->AdicionarItem(QStringLiteral("PAO"), QLatin1String(caso.quantidade), QLatin1String(caso.preco)));
        // Read before the discount is given, as these are the amounts the discount starts from.
        const pos::TVendaPDV::TBaseDesconto base = venda->BaseDescontoItem();
        EXPECT_EQ(QStringLiteral("%1|%2").arg(base.Bruto.toDouble()).arg(base.Receber.toDouble()), QLatin1String(caso.base));
        // No value at all, rather than a value of zero, is what lets the percentage count.
        const std::optional<core::Currency> valor =
            *caso.valor ? std::optional(core::Currency::parse(QLatin1String(caso.valor))) : std::nullopt;
        ASSERT_TRUE(venda->DescontoItem(core::Currency::parse(QLatin1String(caso.percentual)), valor));
        // Earlier cases' items are still in the sale; ItemID() picks the one this case added.
        EXPECT_EQ(linhas(QStringLiteral("SELECT VLR_DESCONTO, VLR_TOTAL FROM VENDAS_ITENS WHERE CODIGO = :P0 AND "
                                        "ITEM = :P1"),
                         {codigo, venda->ItemID()}),
                  QStringList{QLatin1String(caso.item)});
    }
    // The header must carry the sum of its items: 1,23 + 1 + 4 + 3,80 + 0,50 = 10,53. Both sides
    // are cast to two places so that the texts can be compared.
    EXPECT_EQ(linhas(QStringLiteral("SELECT CAST(SUM(VLR_DESCONTO) AS NUMERIC(15, 2)) FROM VENDAS_ITENS WHERE CODIGO = :P0"),
                     {codigo}),
              linhas(QStringLiteral("SELECT CAST(VLR_DESCONTO AS NUMERIC(15, 2)) FROM VENDAS WHERE CODIGO = :P0"), {codigo}));
}

// A code the search found nothing for: a label of weighed goods by the settings' mask sells its
// product at the label's amount without the weight dialog; anything else is told and adds nothing.
TEST_F(ItemVendaTest, AnUnknownCodeIsToldAndAScaleLabelSellsItsProductAndAmount)
{
    struct Caso
    {
        const char* nome;
        const char* mascara; // empty: the settings' default ("2CCCC0TTTTTTDV")
        const char* codigo;
        const char* item;    // REFERENCIA|QUANTIDADE|VLR_UNIT added, empty: none
        const char* aviso;
    };
    // By the default mask 2010000012499 reads 2, product 0100, 0, total 001249, check digit 9:
    // 12,49 / 9,99 gives 1,25. By the second mask 2001000012503 reads product 00100 and weight
    // 001250, that is 1,250. "digitoErrado" differs from the first label only in its check digit.
    // "etiquetaSemValor" has a valid digit but a total of zero, and is told as an unknown product.
    const Caso casos[] = {
        {"totalNaEtiqueta", "", "2010000012499", "QUEIJO|1.25|9.99", ""},
        {"pesoNaEtiqueta", "2CCCCCPPPPPPDV", "2001000012503", "QUEIJO|1.25|9.99", ""},
        {"digitoErrado", "", "2010000012490", "", "Aviso|Produto \"2010000012490\" informado não existe."},
        {"codigoDesconhecido", "", "7890000000000", "", "Aviso|Produto \"7890000000000\" informado não existe."},
        {"produtoDaEtiquetaInexistente", "", "2099900005008", "",
         "Aviso|Etiqueta de balança \"2099900005008\": o produto de código 999 não existe."},
        {"etiquetaSemValor", "", "2010000000007", "", "Aviso|Produto \"2010000000007\" informado não existe."},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Rewrites the INI from nothing, so a mask appended by an earlier case does not carry
        // over.
        escreverBalanca(QStringLiteral("balNenhum"), QStringLiteral("COM1"));
        if (*caso.mascara) {
            // [BALANCA] is the only section written, so a line appended at the end of the file
            // belongs to it.
            QFile ini(core::mapProgramPath(QStringLiteral("C:\\Tolv\\Binarios\\Tolv.ini")));
            ASSERT_TRUE(ini.open(QIODevice::Append));
            ini.write(QByteArray("MascaraBalanca=") + caso.mascara + "\n");
        }
        presenter.clear();
        const QStringList antes = itens(codigo);
        const bool adicionado = venda->AdicionarCodigo(QLatin1String(caso.codigo));
        EXPECT_EQ(adicionado, *caso.item != 0);
        const QStringList depois = itens(codigo);
        EXPECT_EQ(depois.size(), antes.size() + (*caso.item ? 1 : 0));
        // The item number is cut off before comparing, since it depends on how many cases have
        // added an item so far.
        if (*caso.item && !depois.isEmpty())
            EXPECT_EQ(depois.last().section(QLatin1Char('|'), 1), QLatin1String(caso.item));
        EXPECT_EQ(avisos(), *caso.aviso ? QStringList{QString::fromUtf8(caso.aviso)} : QStringList());
        EXPECT_EQ(pesosPedidos, 0) << "the label's weight is not asked again";
    }
}

// A price of nothing and a quantity above the usual are asked before the item: No adds nothing.
TEST_F(ItemVendaTest, AZeroPriceOrAnUnusualQuantityIsAskedBeforeTheItem)
{
    struct Caso
    {
        const char* nome;
        const char* quantidade;
        double preco; // the register's price
        // Both 1 and -1 expect the item to be added; only 0 keeps it out.
        int resposta; // -1: not asked, else the answer
        const char* pergunta;
    };
    // 99999 x 0,50 = 49.999,50 is the total the question shows, while 999 units go through
    // unasked.
    const Caso casos[] = {
        {"precoZeroNao", "1", 0, 0, "Preço zerado|O produto \"Pão francês\" está com preço de venda R$ 0,00.\n"
                                   "Deseja vender o item sem valor?"},
        {"precoZeroSim", "1", 0, 1, "Preço zerado|O produto \"Pão francês\" está com preço de venda R$ 0,00.\n"
                                   "Deseja vender o item sem valor?"},
        {"quantidadeIncomumNao", "99999", 0.5, 0,
         "Quantidade incomum|Quantidade 99999,000 do produto \"Pão francês\": total de R$ 49.999,50.\n"
         "Confirma a quantidade?"},
        {"quantidadeUsual", "999", 0.5, -1, ""},
    };
    // Running count of the items the one sale should hold, as the cases share it.
    int esperados = 0;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET PRC_VENDA = :P0 WHERE CODIGO = 200"), {caso.preco});
        presenter.clear();
        // The answer is queued before the call, because the question comes up inside
        // AdicionarItem.
        if (caso.resposta >= 0)
            presenter.answer(caso.resposta == 1);
        const bool adicionado = venda->AdicionarItem(QStringLiteral("PAO"), QLatin1String(caso.quantidade));
        EXPECT_EQ(adicionado, caso.resposta != 0);
        esperados += adicionado ? 1 : 0;
        EXPECT_EQ(itens(codigo).size(), esperados);
        EXPECT_EQ(avisos(), caso.resposta >= 0 ? QStringList{QString::fromUtf8(caso.pergunta)} : QStringList());
        // Nothing left in the queue proves that the question was really put and took its answer.
        EXPECT_EQ(presenter.pendingAnswers(), 0);
    }
    // One movement for each item added; the questions answered No left none.
    EXPECT_EQ(movimentos(), esperados);
}

TEST_F(ItemVendaTest, ScaleProductAsksTheWeightAndLeavingItAddsNothing)
{
    pesoDigitado = 0;
    // The typed 3 does not stand in for a weight: the product is a scale one, so the weight is
    // asked and zero ends the entry.
    EXPECT_FALSE(venda->AdicionarItem(QStringLiteral("QUEIJO"), QStringLiteral("3")));
    EXPECT_EQ(pesosPedidos, 1);
    EXPECT_TRUE(itens(codigo).isEmpty());
    EXPECT_EQ(movimentos(), 0);
    EXPECT_TRUE(status.contains(QStringLiteral("Coloque produto na balança. E pressione / ")));

    // The weight given replaces the typed quantity, so the item has 0,75 and not 3.
    pesoDigitado = 0.75;
    ASSERT_TRUE(venda->AdicionarItem(QStringLiteral("QUEIJO"), QStringLiteral("3")));
    EXPECT_EQ(itens(codigo), QStringList{QStringLiteral("1|QUEIJO|0.75|9.99")});
}

// The sale screen's grid shows a weighed quantity with the decimals it was sold with, so the line
// multiplies out (0,456 x 9,99); a counted one keeps its two places.
TEST_F(ItemVendaTest, TheGridShowsTheWeighedQuantityWhole)
{
    pesoDigitado = 0.456;
    ASSERT_TRUE(venda->AdicionarItem(QStringLiteral("QUEIJO"), QStringLiteral("3")));
    ASSERT_TRUE(venda->AdicionarItem(QStringLiteral("PAO"), QStringLiteral("2")));
    // This local hides the fixture's itens() helper in the rest of the test. value() reads the
    // current row, so each check locates its item first.
    ui::DataSet& itens = pdv->QryVendaItem();
    const ui::DataField& quantidade = itens.field(QStringLiteral("QUANTIDADE"));
    ASSERT_TRUE(itens.locate(QStringLiteral("ITEM"), 1));
    EXPECT_EQ(quantidade.displayText(itens.value(QStringLiteral("QUANTIDADE"))), QStringLiteral("0,456"));
    ASSERT_TRUE(itens.locate(QStringLiteral("ITEM"), 2));
    EXPECT_EQ(quantidade.displayText(itens.value(QStringLiteral("QUANTIDADE"))), QStringLiteral("2,00"));
}

TEST_F(ItemVendaTest, UnweighedScaleItemStopsTheNextOne)
{
    // Written straight to the table, since entry through the sale adds no item without a weight.
    // BALANCA SIM with quantity 0 is what marks it as still to be weighed.
    inserir(QStringLiteral("VENDAS_ITENS"), {{"CODIGO", codigo},
                                             {"ITEM", 1},
                                             {"EMPRESA", 1},
                                             {"ID_PRODUTO", 100},
                                             {"DESCRICAO", "Queijo prato kg"},
                                             {"BALANCA", "SIM"},
                                             {"QUANTIDADE", 0}});
    // The row was inserted behind the sale's back; reopening the table makes its dataset see it.
    venda->ReabrirTabela();
    EXPECT_FALSE(venda->AdicionarItem(QStringLiteral("PAO")));
    EXPECT_EQ(avisos(), QStringList{QStringLiteral("Balança|Produto [Queijo prato kg] ainda não foi pesado na balança")});
    EXPECT_EQ(itens(codigo).size(), 1);
    EXPECT_EQ(movimentos(), 0);
}

TEST_F(ItemVendaTest, ReweighingOnTheScaleReplacesTheItemAndReturnsItsStock)
{
    // Created before the INI is written, because the port name it offers goes into the settings.
    BalancaFalsa balanca;
    ASSERT_FALSE(balanca.Porta().isEmpty());
    escreverBalanca(QStringLiteral("balToledo"), balanca.Porta());
    pesoDigitado = 1;
    // Even with a scale configured, first entry takes the weight from the callback, which is the
    // one request counted below. The typed 8,00 is there to show that re-weighing drops it.
    ASSERT_TRUE(venda->AdicionarItem(QStringLiteral("QUEIJO"), QString(), QStringLiteral("8,00")));
    EXPECT_EQ(saldo(100), QStringLiteral("49"));

    // The reply is set before Repesar asks for it. The frame's 01250 reads as 1,250.
    balanca.Responder(BalancaFalsa::Quadro("01250"));
    ASSERT_TRUE(venda->Repesar());
    EXPECT_EQ(itens(codigo), QStringList{QStringLiteral("1|QUEIJO|1.25|9.99")}) << "the register's price";
    // The old weight goes back before the new one leaves: 49 + 1 - 1,25 = 48,75.
    EXPECT_EQ(saldo(100), QStringLiteral("48.75")) << "1,250 out in all";
    EXPECT_EQ(pesosPedidos, 1) << "the scale gave the weight";
    EXPECT_TRUE(balanca.PortaFechada());
    // The reading is over once the weight has been taken.
    EXPECT_FALSE(venda->LeituraPeso());

    // An unstable reading is told and closes the port as well, and the item keeps its earlier
    // weight and price.
    balanca.Responder(BalancaFalsa::Quadro("IIIII"));
    EXPECT_FALSE(venda->Repesar());
    EXPECT_EQ(avisos(), QStringList{QStringLiteral("Balança|Peso Instável.\nTente nova leitura do peso.")});
    EXPECT_TRUE(balanca.PortaFechada());
    EXPECT_EQ(itens(codigo), QStringList{QStringLiteral("1|QUEIJO|1.25|9.99")});
}

TEST_F(ItemVendaTest, ReweighingWithoutScaleUsesTheWeightDialog)
{
    ASSERT_TRUE(venda->AdicionarItem(QStringLiteral("PAO")));
    // The bread is not sold by weight, so re-weighing it is refused.
    EXPECT_FALSE(venda->Repesar());
    EXPECT_EQ(avisos(), QStringList{QStringLiteral("Balança|Peso não se aplica a esse produto.")});

    pesoDigitado = 1;
    ASSERT_TRUE(venda->AdicionarItem(QStringLiteral("QUEIJO")));
    // The same callback now gives another weight. The cheese, just added, is the item re-weighed:
    // 50 - 1 + 1 - 1,25 = 48,75.
    pesoDigitado = 1.25;
    ASSERT_TRUE(venda->Repesar());
    EXPECT_EQ(itens(codigo), (QStringList{"1|PAO|1|0.5", "2|QUEIJO|1.25|9.99"}));
    EXPECT_EQ(saldo(100), QStringLiteral("48.75"));
}

TEST_F(ItemVendaTest, ScaleSettingsWithoutPortOrSpeedAreRefused)
{
    struct Caso
    {
        const char* porta;
        int velocidade;
        const char* erro;
    };
    // Each case leaves out one setting and gives the other, so each error can come only from its
    // own check.
    for (const Caso& c : {Caso{"", 9600, "Porta de conexão a balança não foi configurada!"},
                          Caso{"COM2", 0, "Velocidade de conexão a balança não foi configurada!"}}) {
        escreverBalanca(QStringLiteral("balFilizola"), QLatin1String(c.porta), c.velocidade);
        try {
            venda->ConfigurarBalanca();
            // Reached only if nothing was thrown. It records the failure without stopping, so the
            // other case still runs.
            ADD_FAILURE() << c.erro;
        } catch (const core::Error& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.erro));
        }
    }
    // With no scale model chosen, a blank port and a zero speed are accepted, and the settings
    // still reach the company's session.
    escreverBalanca(QStringLiteral("balNenhum"), QString(), 0);
    EXPECT_NO_THROW(venda->ConfigurarBalanca());
    EXPECT_EQ(app::SessaoEmpresa().ParametrosBalanca().BalancaModelo, QStringLiteral("balNenhum"));
}

// A checkout that issues NFC-e refuses, when it is entered, a product whose ICMS situation the
// NFC-e cannot carry (ST, deferral), naming it: nothing of it is sold, no stock moves; the same
// product goes on a non-fiscal sale, and a product the NFC-e takes goes on the fiscal one.
TEST_F(ItemVendaTest, AProductTheNFCeCannotCarryIsRefusedAtEntry)
{
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ID_CST_ICMS = 10, ALIQ_ICMS1 = 40 WHERE CODIGO = 300"));
    ASSERT_TRUE(venda->AdicionarItem(QStringLiteral("CAFE"))) << "a non-fiscal sale takes it";
    // The non-fiscal sale object is dropped before its rows are deleted, and the items are deleted
    // before their sales.
    venda.reset();
    executar(QStringLiteral("DELETE FROM VENDAS_ITENS"));
    executar(QStringLiteral("DELETE FROM VENDAS"));

    definirTerminal(QStringLiteral("FISCAL"));
    // This sale gets no callbacks, so the rest of the test keeps to products that need no weight.
    venda = std::make_unique<pos::TVendaPDV>(*pdv);
    venda->GetInformacoes();
    ASSERT_EQ(venda->NovaVenda(), pos::TInicioVenda::ivNova);
    codigo = venda->CodigoVenda();
    presenter.clear();
    const QString antes = saldos();
    // The movement of the coffee sold above was not deleted, so the count is compared with this
    // value and not with zero.
    const int movimentosAntes = movimentos();
    // 10, 30 and 70 are the tax substitution situations and 51 is deferral. The product is changed
    // while the sale is open, so each entry must see the situation as it stands at that moment.
    for (const char* cst : {"10", "30", "70", "51"}) {
        SCOPED_TRACE(cst);
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ID_CST_ICMS = :P0 WHERE CODIGO = 300"), {QString::fromLatin1(cst).toInt()});
        presenter.clear();
        EXPECT_FALSE(venda->AdicionarItem(QStringLiteral("CAFE")));
        ASSERT_FALSE(avisos().isEmpty());
        EXPECT_EQ(avisos().first(),
                  QStringLiteral("Produto não aceito na NFC-e|A NFC-e não aceita o produto \"Café torrado 500g\": a situação "
                                 "do ICMS CST %1 (substituição tributária, diferimento ou crédito do Simples Nacional) é só "
                                 "da NF-e. Venda-o em uma NF-e ou corrija a situação no cadastro do produto.")
                      .arg(QLatin1String(cst)));
    }
    EXPECT_TRUE(itens(codigo).isEmpty());
    EXPECT_EQ(movimentos(), movimentosAntes);
    EXPECT_EQ(saldos(), antes);
    // The refusals leave the sale usable: the bread goes in as item 1.
    ASSERT_TRUE(venda->AdicionarItem(QStringLiteral("PAO")));
    EXPECT_EQ(itens(codigo), QStringList{"1|PAO|1|0.5"});
}

} // namespace
} // namespace tolv::test
