// Item entry without a window: adding (typed quantity and price, the refusals that leave no stock
// movement and no item), cancelling by number and by barcode with the stock returned, the item
// discount with its taxes, the weight dialog and the re-weighing on a scale played by the test.
#include "pos/venda/ItemFixture.h"

#include "platform/core/Errors.h"
#include "platform/devices/Balanca.h"
#include "platform/ui/DataSet.h"
#include "support/BalancaFalsa.h"

namespace tolv::test {
namespace {

class ItemVendaTest : public ItemFixture
{
protected:
    void SetUp() override
    {
        ItemFixture::SetUp();
        definirTerminal(QStringLiteral("NAOFISCAL"));
        venda = std::make_unique<pos::TVendaPDV>(*pdv);
        venda->SetInteracao({[this] {
                                 ++pesosPedidos;
                                 return pesoDigitado;
                             },
                             [this](const QString& t) { status << t; }});
        venda->GetInformacoes();
        ASSERT_EQ(venda->NovaVenda(), pos::TInicioVenda::ivNova);
        codigo = venda->CodigoVenda();
        presenter.clear();
    }

    void TearDown() override
    {
        venda.reset();
        ItemFixture::TearDown();
    }

    QString totais() { return linhas(QStringLiteral("SELECT QTDE_PRODUTOS, VALOR_PRODUTOS, VLR_DESCONTO, TOTAL_NF "
                                                    "FROM VENDAS WHERE CODIGO = :P0"), {codigo}).value(0); }

    std::unique_ptr<pos::TVendaPDV> venda;
    int codigo = 0;
    double pesoDigitado = 0;
    int pesosPedidos = 0;
    QStringList status;
};

TEST_F(ItemVendaTest, AddsWithTypedQuantityAndPriceThenTheRegistersPrice)
{
    ASSERT_TRUE(venda->AdicionarItem(QStringLiteral("PAO"), QStringLiteral("3"), QStringLiteral("0,40")));
    ASSERT_TRUE(venda->AdicionarItem(QStringLiteral("PAO"), QStringLiteral("abc")));
    EXPECT_EQ(itens(codigo), (QStringList{"1|PAO|3|0.4", "2|PAO|1|0.5"}));
    EXPECT_EQ(saldo(200), QStringLiteral("6"));
    EXPECT_EQ(movimentos(), 2);
    EXPECT_EQ(totais(), QStringLiteral("2|1.7|0|1.7"));
    EXPECT_EQ(venda->ItemID(), 2);
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join('\n').toStdString();
}

struct CasoRecusa
{
    const char* nome;
    const char* referencia;
    const char* quantidade;
    const char* preparo;     // SQL run before (empty: none)
    bool estoqueNegativo;
    bool reforma;
    const char* aviso;       // "title|text" of the first message
};

class ItemRecusadoTest : public ItemVendaTest, public ::testing::WithParamInterface<CasoRecusa>
{
};

TEST_P(ItemRecusadoTest, LeavesNoStockMovementAndNoItem)
{
    const CasoRecusa c = GetParam();
    if (*c.preparo)
        executar(QString::fromUtf8(c.preparo));
    if (c.reforma)
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET GERA_REFORMA_TRIBUTARIA = 'SIM' WHERE EMPRESA = 1"));
    estoqueNegativo(c.estoqueNegativo);
    const QString antes = saldos();

    EXPECT_FALSE(venda->AdicionarItem(QLatin1String(c.referencia), QLatin1String(c.quantidade)));
    ASSERT_FALSE(avisos().isEmpty());
    EXPECT_EQ(avisos().first(), QString::fromUtf8(c.aviso));
    EXPECT_EQ(movimentos(), 0);
    EXPECT_TRUE(itens(codigo).isEmpty());
    EXPECT_EQ(saldos(), antes);
    EXPECT_EQ(venda->ItemID(), 0);
}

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
    for (const char* ref : {"PAO", "CAFE", "PAO"})
        ASSERT_TRUE(venda->AdicionarItem(QLatin1String(ref)));
    EXPECT_EQ(saldo(300), QStringLiteral("19"));
    EXPECT_FALSE(venda->CancelarItem(7)) << "not in the sale";
    EXPECT_EQ(itens(codigo).size(), 3);

    ASSERT_TRUE(venda->CancelarItem(2));
    EXPECT_EQ(itens(codigo), (QStringList{"1|PAO|1|0.5", "2|PAO|1|0.5"}));
    EXPECT_EQ(saldo(300), QStringLiteral("20"));
    EXPECT_EQ(totais(), QStringLiteral("2|1|0|1"));
    EXPECT_EQ(venda->ItemID(), 2);
    ASSERT_TRUE(venda->AdicionarItem(QStringLiteral("CAFE")));
    EXPECT_EQ(itens(codigo).last(), QStringLiteral("3|CAFE|1|100"));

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
    pdv->QryVendaItem().locate(QStringLiteral("ITEM"), 1);
    ASSERT_TRUE(venda->DescontoItem(core::Currency::parse(QStringLiteral("10,004"))));
    EXPECT_EQ(linhas(QStringLiteral("SELECT DESCONTO, VLR_DESCONTO, VLR_TOTAL, BASE_ICMS, VLR_ICMS FROM VENDAS_ITENS "
                                    "WHERE CODIGO = :P0 AND ITEM = 1"),
                     {codigo}),
              QStringList{QStringLiteral("10|10|90|90|16.2")});
    EXPECT_EQ(totais(), QStringLiteral("2|100.5|10|90.5"));

    venda->SetPagamentoIniciado(true);
    EXPECT_FALSE(venda->DescontoItem(core::Currency::fromInteger(5)));
    EXPECT_EQ(avisos(), QStringList{QStringLiteral("Aviso|Pagamento já foi iniciado. Desconto não é mais pertido.")});
}

TEST_F(ItemVendaTest, ScaleProductAsksTheWeightAndLeavingItAddsNothing)
{
    pesoDigitado = 0;
    EXPECT_FALSE(venda->AdicionarItem(QStringLiteral("QUEIJO"), QStringLiteral("3")));
    EXPECT_EQ(pesosPedidos, 1);
    EXPECT_TRUE(itens(codigo).isEmpty());
    EXPECT_EQ(movimentos(), 0);
    EXPECT_TRUE(status.contains(QStringLiteral("Coloque produto na balança. E pressione / ")));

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
    ui::DataSet& itens = pdv->QryVendaItem();
    const ui::DataField& quantidade = itens.field(QStringLiteral("QUANTIDADE"));
    ASSERT_TRUE(itens.locate(QStringLiteral("ITEM"), 1));
    EXPECT_EQ(quantidade.displayText(itens.value(QStringLiteral("QUANTIDADE"))), QStringLiteral("0,456"));
    ASSERT_TRUE(itens.locate(QStringLiteral("ITEM"), 2));
    EXPECT_EQ(quantidade.displayText(itens.value(QStringLiteral("QUANTIDADE"))), QStringLiteral("2,00"));
}

TEST_F(ItemVendaTest, UnweighedScaleItemStopsTheNextOne)
{
    inserir(QStringLiteral("VENDAS_ITENS"), {{"CODIGO", codigo},
                                             {"ITEM", 1},
                                             {"EMPRESA", 1},
                                             {"ID_PRODUTO", 100},
                                             {"DESCRICAO", "Queijo prato kg"},
                                             {"BALANCA", "SIM"},
                                             {"QUANTIDADE", 0}});
    venda->ReabrirTabela();
    EXPECT_FALSE(venda->AdicionarItem(QStringLiteral("PAO")));
    EXPECT_EQ(avisos(), QStringList{QStringLiteral("Balança|Produto [Queijo prato kg] ainda não foi pesado na balança")});
    EXPECT_EQ(itens(codigo).size(), 1);
    EXPECT_EQ(movimentos(), 0);
}

TEST_F(ItemVendaTest, ReweighingOnTheScaleReplacesTheItemAndReturnsItsStock)
{
    BalancaFalsa balanca;
    ASSERT_FALSE(balanca.Porta().isEmpty());
    escreverBalanca(QStringLiteral("balToledo"), balanca.Porta());
    pesoDigitado = 1;
    ASSERT_TRUE(venda->AdicionarItem(QStringLiteral("QUEIJO"), QString(), QStringLiteral("8,00")));
    EXPECT_EQ(saldo(100), QStringLiteral("49"));

    balanca.Responder(BalancaFalsa::Quadro("01250"));
    ASSERT_TRUE(venda->Repesar());
    EXPECT_EQ(itens(codigo), QStringList{QStringLiteral("1|QUEIJO|1.25|9.99")}) << "the register's price";
    EXPECT_EQ(saldo(100), QStringLiteral("48.75")) << "1,250 out in all";
    EXPECT_EQ(pesosPedidos, 1) << "the scale gave the weight";
    EXPECT_TRUE(balanca.PortaFechada());
    EXPECT_FALSE(venda->LeituraPeso());

    balanca.Responder(BalancaFalsa::Quadro("IIIII"));
    EXPECT_FALSE(venda->Repesar());
    EXPECT_EQ(avisos(), QStringList{QStringLiteral("Balança|Peso Instável.\nTente nova leitura do peso.")});
    EXPECT_TRUE(balanca.PortaFechada());
    EXPECT_EQ(itens(codigo), QStringList{QStringLiteral("1|QUEIJO|1.25|9.99")});
}

TEST_F(ItemVendaTest, ReweighingWithoutScaleUsesTheWeightDialog)
{
    ASSERT_TRUE(venda->AdicionarItem(QStringLiteral("PAO")));
    EXPECT_FALSE(venda->Repesar());
    EXPECT_EQ(avisos(), QStringList{QStringLiteral("Balança|Peso não se aplica a esse produto.")});

    pesoDigitado = 1;
    ASSERT_TRUE(venda->AdicionarItem(QStringLiteral("QUEIJO")));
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
    for (const Caso& c : {Caso{"", 9600, "Porta de conexão a balança não foi configurada!"},
                          Caso{"COM2", 0, "Velocidade de conexão a balança não foi configurada!"}}) {
        escreverBalanca(QStringLiteral("balFilizola"), QLatin1String(c.porta), c.velocidade);
        try {
            venda->ConfigurarBalanca();
            ADD_FAILURE() << c.erro;
        } catch (const core::Error& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.erro));
        }
    }
    escreverBalanca(QStringLiteral("balNenhum"), QString(), 0);
    EXPECT_NO_THROW(venda->ConfigurarBalanca());
    EXPECT_EQ(app::SessaoEmpresa().ParametrosBalanca().BalancaModelo, QStringLiteral("balNenhum"));
}

} // namespace
} // namespace tolv::test
