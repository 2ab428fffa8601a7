// Sales-order import on the sale screen, offscreen: F12 opens the order search (answered by the
// test), asks about the chosen order and turns its lines into the items of a new sale with their
// stock exits, then copies the order's customer, seller and payment form into the sale row; F5
// concludes the imported sale and bills the order.
#include "pos/tela/TelaPDVFixture.h"

#include "app/utilitarios/VisualizadorPDV.h"
#include "masterdata/pesquisa/EstSearchDialogIntl.h"
#include "masterdata/pesquisa/FrmEstSearchDialog.h"
#include "platform/ui/DataSet.h"
#include "pos/pagamento/FrmPgtoPDV.h"
#include "pos/pagamento/FrmRecebimento.h"
#include "pos/tela/FrmPDV.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace tolv::test {
namespace {

using masterdata::TFrmEstSearchDialog;

class ImportarPedidoTest : public TelaPDVFixture
{
protected:
    void SetUp() override
    {
        TelaPDVFixture::SetUp();
        executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME, CPF_CNPJ) VALUES (40, 'Ana Souza', '52998224725')"));
        inserir(QStringLiteral("CAD_COLABORADOR"), {{"CODIGO", 3}, {"NOME", "PEDRO"}, {"CLASSIFICACAO", "VENDEDOR"}});
        inserir(QStringLiteral("CAD_FORMAPAGTO"), {{"CODIGO", 2}, {"NOME", "BOLETO 30 DIAS"}});
    }

    void criarPedido(int codigo, const QDate& data = QDate::currentDate(), const char* status = "ABERTO",
                     int cliente = 40, int vendedor = 3, int forma = 2)
    {
        inserir(QStringLiteral("PEDIDOS"), {{"CODIGO", codigo},
                                            {"EMPRESA", 1},
                                            {"CLIENTE", cliente > 0 ? QVariant(cliente) : QVariant()},
                                            {"VENDEDOR", vendedor > 0 ? QVariant(vendedor) : QVariant()},
                                            {"FORMAPAGTO", forma > 0 ? QVariant(forma) : QVariant()},
                                            {"DATA", data},
                                            {"DATA_ENTREGA", data.addDays(3)},
                                            {"STATUS", status},
                                            {"VLR_TOTAL", 1234.5}});
    }

    void linha(int pedido, int item, const char* referencia, double quantidade, double unitario, double desconto = 0)
    {
        inserir(QStringLiteral("PEDIDOS_ITENS"), {{"EMPRESA", 1},
                                                  {"CODIGO", pedido},
                                                  {"ITEM", item},
                                                  {"REFERENCIA", referencia},
                                                  {"QTDE", quantidade},
                                                  {"VLR_UNIT", unitario},
                                                  {"DESCONTO", desconto}});
    }

    // The next order search: the codes it lists go to `listados`; then order `codigo` is chosen
    // (0: the search is left). `preparar` may type criteria before the search runs.
    void escolher(int codigo, std::function<void(TFrmEstSearchDialog&)> preparar = {})
    {
        listados.clear();
        presenter.answerDialog([this, codigo, preparar](QDialog& d) {
            auto* dialogo = qobject_cast<TFrmEstSearchDialog*>(&d);
            if (!dialogo)
                return int(QDialog::Rejected);
            tituloPesquisa = dialogo->windowTitle();
            larguraPesquisa = dialogo->width();
            if (preparar)
                preparar(*dialogo);
            dialogo->btnSearch->click();
            ui::DataSet& resultado = *dialogo->SearchDataSet;
            for (int r = 0; r < resultado.rowCount(); ++r)
                listados << resultado.value(r, resultado.fieldIndex(QStringLiteral("CODIGO"))).toInt();
            if (codigo == 0 || !resultado.locate(QStringLiteral("CODIGO"), codigo))
                return int(QDialog::Rejected);
            dialogo->btnOK->click();
            return dialogo->result();
        });
    }

    // F12 with order `codigo` chosen and the question answered.
    void importar(int codigo, bool sim = true)
    {
        escolher(codigo);
        presenter.answer(sim);
        tecla(Qt::Key_F12);
    }

    int vendas() { return valor(QStringLiteral("SELECT COUNT(*) FROM VENDAS")).toInt(); }

    // "ID_PEDIDO|ID_CLIENTE|CLIENTE_CPFCNPJ|ID_VENDEDOR|ID_FORMAPAGTO" of the sale.
    QString cabecalho(int venda)
    {
        return linhas(QStringLiteral("SELECT ID_PEDIDO, ID_CLIENTE, CLIENTE_CPFCNPJ, ID_VENDEDOR, ID_FORMAPAGTO "
                                     "FROM VENDAS WHERE CODIGO = :P0"),
                      {venda})
            .value(0);
    }

    // The messages shown ("title|text"), without the order search itself.
    QStringList mensagens() const
    {
        QStringList textos;
        for (const auto& d : presenter.shown(ui::AutoPresenter::Kind::Dialog))
            if (!d.className.contains(QLatin1String("EstSearchDialog")))
                textos << d.labels.value(1) + QLatin1Char('|') + d.labels.value(2);
        return textos;
    }

    QList<int> listados;
    QString tituloPesquisa;
    int larguraPesquisa = 0;
};

TEST_F(ImportarPedidoTest, OrderOfTwoLinesBecomesASaleWithItsStockOutAndF6ReturnsIt)
{
    criarPedido(15);
    linha(15, 1, "PAO", 3, 0.6);
    linha(15, 2, "CAFE", 2, 95, 10);
    mostrar();
    const QString pao = saldo(200), cafe = saldo(300);

    importar(15);
    const int venda = tela->Venda().CodigoVenda();
    ASSERT_GT(venda, 0);
    EXPECT_EQ(presenter.pendingAnswers(), 0);
    const QDate hoje = QDate::currentDate();
    EXPECT_EQ(mensagens(),
              (QStringList{QStringLiteral("Importar Pedido de Venda|PEDIDO.......: 15\nDATA.........: %1\n"
                                          "DATA ENTREGA.: %2\nCLIENTE......: Ana Souza\nVALOR TOTAL..: 1.234,50")
                               .arg(hoje.toString(QStringLiteral("dd/MM/yyyy")),
                                    hoje.addDays(3).toString(QStringLiteral("dd/MM/yyyy"))),
                           QStringLiteral("Importação de Pedido [15]|Pedido importado com sucesso. \n"
                                          "Conclua o pagamento da venda.")}));

    // the order's unit prices; the second line's 10 % taken from its gross, its taxes computed
    EXPECT_EQ(itens(venda), (QStringList{"1|PAO|3|0.6", "2|CAFE|2|95"}));
    EXPECT_EQ(linhas(QStringLiteral("SELECT ITEM, DESCONTO, VLR_DESCONTO, VLR_TOTAL, VLR_ICMS FROM VENDAS_ITENS "
                                    "WHERE CODIGO = :P0 ORDER BY ITEM"),
                     {venda}),
              (QStringList{"1|0|0|1.8|0", "2|10|19|171|30.78"}));
    EXPECT_EQ(linhas(QStringLiteral("SELECT VALOR_PRODUTOS, VLR_DESCONTO, TOTAL_NF FROM VENDAS WHERE CODIGO = :P0"),
                     {venda}),
              QStringList{"191.8|19|172.8"});
    EXPECT_EQ(cabecalho(venda), QStringLiteral("15|40|52998224725|3|2"));
    EXPECT_EQ(valor(QStringLiteral("SELECT STATUS FROM PEDIDOS WHERE CODIGO = 15")), QStringLiteral("ABERTO"));

    // the lines took their stock out as item entry does
    EXPECT_EQ(saldo(200), QString::number(pao.toDouble() - 3));
    EXPECT_EQ(saldo(300), QString::number(cafe.toDouble() - 2));
    EXPECT_EQ(linhas(QStringLiteral("SELECT PRODUTO_CODIGO, TIPO_MOVIMENTO, QUANTIDADE, DOCUMENTO, NUMERO_DOCUMENTO "
                                    "FROM MOV_ESTOQUE ORDER BY ID")),
              (QStringList{QStringLiteral("200|S|3|VENDA-PDV|%1").arg(venda),
                           QStringLiteral("300|S|2|VENDA-PDV|%1").arg(venda)}));

    // the screen shows the sale, standing on its last item, ready for the product field
    EXPECT_TRUE(tela->findChild<QLineEdit*>(QStringLiteral("EdtProdutoP"))->isEnabled());
    EXPECT_EQ(tela->Modulo().QryVendaItem().value(QStringLiteral("ITEM")).toInt(), 2);
    EXPECT_EQ(tela->findChild<QLabel*>(QStringLiteral("lblValorTotal"))->text(), QStringLiteral("R$ 172,80"));
    EXPECT_EQ(tela->Venda().ItemID(), 2);
    EXPECT_EQ(tela->findChild<QLabel*>(QStringLiteral("lbVendedor"))->text(), QString()); // until F2

    presenter.answer(true);
    tecla(Qt::Key_F6);
    EXPECT_EQ(vendas(), 0);
    EXPECT_EQ(saldo(200), pao);
    EXPECT_EQ(saldo(300), cafe);
}

// An order another terminal's sale already took (two terminals importing it at once: the second
// finds the first's claim under the order's lock) is refused, and none of its lines is sold again.
TEST_F(ImportarPedidoTest, OrderTakenByAnotherTerminalsSaleIsRefused)
{
    criarPedido(15);
    linha(15, 1, "PAO", 3, 0.6);
    criarVenda(900, 6, QStringLiteral("CAIXA02"));
    executar(QStringLiteral("UPDATE VENDAS SET ID_PEDIDO = 15 WHERE CODIGO = 900"));
    mostrar();
    const QString pao = saldo(200);

    importar(15);
    EXPECT_EQ(mensagens().value(1), QStringLiteral("Importação de Pedido [15]|O pedido 15 já foi importado na venda 900."));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM VENDAS_ITENS")), QStringLiteral("0"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM VENDAS WHERE ID_PEDIDO = 15")), QStringLiteral("1"));
    EXPECT_EQ(saldo(200), pao);
}

TEST_F(ImportarPedidoTest, SearchListsOpenOrdersNewestFirstWithDatesComparedByDay)
{
    const QDate hoje = QDate::currentDate();
    criarPedido(20, hoje.addDays(-2));
    criarPedido(21, hoje);
    criarPedido(22, hoje.addDays(-1));
    criarPedido(23, hoje, "FATURADO");
    criarPedido(24, hoje, "CANCELADO");
    mostrar();

    escolher(0);
    tecla(Qt::Key_F12);
    EXPECT_EQ(tituloPesquisa, QStringLiteral("Pesquisa"));
    EXPECT_EQ(larguraPesquisa, 965);
    EXPECT_EQ(listados, (QList<int>{21, 22, 20}));
    EXPECT_EQ(vendas(), 0); // left: nothing asked, nothing started
    EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join('\n').toStdString();

    QStringList campos;
    escolher(0, [&](TFrmEstSearchDialog& d) {
        for (int i = 0; i < d.FieldBox(0)->count(); ++i)
            campos << d.FieldBox(0)->itemText(i);
        d.FieldBox(0)->setCurrentIndex(d.FieldBox(0)->findText(QStringLiteral("DATA:")));
        d.ValueEdit(0)->setText(hoje.addDays(-1).toString(QStringLiteral("dd/MM/yyyy")));
    });
    tecla(Qt::Key_F12);
    campos.sort();
    EXPECT_EQ(campos, (QStringList{"CLIENTE:", "DATA ENTREGA:", "DATA:", "PEDIDO:"}));
    EXPECT_EQ(listados, QList<int>{22});

    escolher(0, [](TFrmEstSearchDialog& d) {
        d.FieldBox(0)->setCurrentIndex(d.FieldBox(0)->findText(QStringLiteral("CLIENTE:")));
        d.ValueEdit(0)->setText(QStringLiteral("souz"));
    });
    tecla(Qt::Key_F12);
    EXPECT_EQ(listados, (QList<int>{21, 22, 20}));
}

TEST_F(ImportarPedidoTest, OrderWithoutLinesStartsNoSale)
{
    criarPedido(30);
    mostrar();
    importar(30);
    EXPECT_EQ(vendas(), 0);
    EXPECT_FALSE(tela->Venda().VendaIniciada());
    EXPECT_EQ(mensagens().last(), QStringLiteral("Importação de Pedido [30]|Não há itens no pedido de venda."));
}

// An order is imported whole or not at all: a line that fails leaves no sale, no item and the
// stock as it was (a product missing from the register is found before a sale starts; a refused
// stock exit or item gives up the sale the order started, the lines before it returned), the order
// free for the next import, its reason said and no success.
struct CasoLinhaRecusada
{
    const char* nome;
    const char* referencia; // of the second line (2 units)
    bool estoqueNegativo;
    bool reforma; // the company under the tax reform
    const char* preparo; // SQL run before (empty: none)
    const char* aviso;   // start of "title|text" of the last message
};

class LinhaRecusadaTest : public ImportarPedidoTest, public ::testing::WithParamInterface<CasoLinhaRecusada>
{
};

TEST_P(LinhaRecusadaTest, ImportsNothingOfTheOrderAndSaysWhy)
{
    const CasoLinhaRecusada c = GetParam();
    if (*c.preparo)
        executar(QString::fromUtf8(c.preparo));
    if (c.reforma)
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET GERA_REFORMA_TRIBUTARIA = 'SIM' WHERE EMPRESA = 1"));
    estoqueNegativo(c.estoqueNegativo);
    criarPedido(40);
    linha(40, 1, "PAO", 3, 0.6);
    linha(40, 2, c.referencia, 2, 0);
    mostrar();
    const QString pao = saldo(200), cafe = saldo(300);

    importar(40);
    EXPECT_FALSE(tela->Venda().VendaIniciada());
    EXPECT_EQ(vendas(), 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM VENDAS_ITENS")), QStringLiteral("0"));
    EXPECT_EQ(saldo(200), pao);
    EXPECT_EQ(saldo(300), cafe);
    ASSERT_FALSE(mensagens().isEmpty());
    EXPECT_TRUE(mensagens().last().startsWith(QString::fromUtf8(c.aviso))) << mensagens().last().toStdString();
    for (const QString& aviso : mensagens())
        EXPECT_FALSE(aviso.contains(QStringLiteral("sucesso"))) << aviso.toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT STATUS FROM PEDIDOS WHERE CODIGO = 40")), QStringLiteral("ABERTO"));
}

INSTANTIATE_TEST_SUITE_P(
    Recusas, LinhaRecusadaTest,
    ::testing::Values(
        CasoLinhaRecusada{"ProdutoInexistente", "SUMIU", true, false, "",
                          "Importação de Pedido [40]|Produto \"SUMIU\" informado não existe."},
        CasoLinhaRecusada{"SaidaRecusada", "CAFE", false, false, "UPDATE CAD_PRODUTOS SET ESTOQUESALDO = 1 WHERE CODIGO = 300",
                          "Erro|Erro ao movimentar estoque: Estoque insuficiente"},
        CasoLinhaRecusada{"InclusaoRecusada", "CAFE", true, true,
                          "UPDATE CAD_PRODUTOS SET CUSTOM_ID_CST_IBS_CBS = CASE WHEN CODIGO = 300 THEN NULL ELSE 1 END",
                          "Configuração Obrigatória|Produto \"Café torrado 500g\" sem configuração de IBS/CBS."}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(ImportarPedidoTest, RefusedWithASaleOpenAndNothingChangesWhenTheAnswerIsNo)
{
    criarPedido(50);
    linha(50, 1, "PAO", 1, 0.5);
    mostrar();

    // the question answered No
    importar(50, false);
    EXPECT_EQ(presenter.pendingAnswers(), 0);
    EXPECT_EQ(vendas(), 0);
    EXPECT_EQ(mensagens().size(), 1);
    EXPECT_TRUE(mensagens().first().startsWith(QStringLiteral("Importar Pedido de Venda|PEDIDO.......: 50")));

    // a sale open: refused before the search
    presenter.clear();
    tecla(Qt::Key_F3);
    const int aberta = tela->Venda().CodigoVenda();
    const QString antes = saldos();
    tecla(Qt::Key_F12);
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Importação de Pedido|Venda já foi iniciada. Conclua ou cancele a "
                                                   "venda atual antes de\nimportar um novo Pedido de Venda.")});
    EXPECT_EQ(vendas(), 1);
    EXPECT_EQ(tela->Venda().CodigoVenda(), aberta);
    EXPECT_EQ(cabecalho(aberta), QStringLiteral("<null>|<null>|<null>|<null>|<null>"));
    EXPECT_EQ(saldos(), antes);

    // payments entered: refused before the search
    presenter.answer(true);
    tecla(Qt::Key_F6);
    ASSERT_EQ(vendas(), 0);
    tela->Venda().SetPagamentoIniciado(true);
    presenter.clear();
    tecla(Qt::Key_F12);
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Importação de Pedido|Pagamento já foi iniciado. Conclua ou "
                                                      "cancele a venda atual antes\nde importar um novo Pedido de "
                                                      "Venda.")});
    EXPECT_EQ(vendas(), 0);
    tela->Venda().SetPagamentoIniciado(false);

    // the shift closed: refused before the search
    executar(QStringLiteral("UPDATE CAIXA SET STATUS = 'FECHADO' WHERE ID = 7"));
    presenter.clear();
    tecla(Qt::Key_F12);
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Status do Caixa|Caixa está fechado: Abra o Caixa")});
    EXPECT_EQ(vendas(), 0);
}

// The cashier blocked, deactivated or stripped of the checkout's right to add while the question is
// on screen: "Sim" imports nothing (no sale, no stock out, the order still open), the refusal says
// why, and the order imports once the cashier may again.
TEST_F(ImportarPedidoTest, TheUserStoppedAtTheQuestionImportsNothing)
{
    criarPedido(60);
    linha(60, 1, "PAO", 2, 0.5);
    mostrar();
    const QString antes = saldos();
    const struct
    {
        const char* mudanca;
        const char* palavras;
    } casos[] = {
        {"UPDATE CAD_USUARIO SET BLOQUEADO = 'SIM' WHERE CODIGO = 5", "está bloqueado"},
        {"UPDATE CAD_USUARIO SET ATIVO = 'NAO' WHERE CODIGO = 5", "foi desativado"},
        {"UPDATE PERMISSAO_USUARIO SET PERMISSAO_INCLUIR = 'NAO' WHERE IDUSUARIO = 5",
         "Você não tem permissão para importar um pedido de venda na tela \"PDV\""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.mudanca);
        presenter.clear();
        escolher(60);
        presenter.answerQuestion([&] {
            executar(QString::fromUtf8(caso.mudanca));
            return true;
        });
        tecla(Qt::Key_F12);
        EXPECT_EQ(presenter.pendingAnswers(), 0);
        EXPECT_EQ(vendas(), 0);
        EXPECT_EQ(saldos(), antes);
        EXPECT_EQ(valor(QStringLiteral("SELECT STATUS FROM PEDIDOS WHERE CODIGO = 60")), QStringLiteral("ABERTO"));
        EXPECT_FALSE(tela->Venda().VendaIniciada());
        const QStringList vistos = mensagens();
        ASSERT_EQ(vistos.size(), 2) << vistos.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(vistos.last().startsWith(QStringLiteral("PDV|"))) << vistos.last().toStdString();
        EXPECT_TRUE(vistos.last().contains(QString::fromUtf8(caso.palavras))) << vistos.last().toStdString();
        executar(QStringLiteral("UPDATE CAD_USUARIO SET BLOQUEADO = 'NAO', ATIVO = 'SIM' WHERE CODIGO = 5"));
        executar(QStringLiteral("UPDATE PERMISSAO_USUARIO SET PERMISSAO_INCLUIR = 'SIM' WHERE IDUSUARIO = 5"));
    }
    importar(60);
    EXPECT_EQ(vendas(), 1);
    EXPECT_EQ(itens(tela->Venda().CodigoVenda()).size(), 1);
}

TEST_F(ImportarPedidoTest, PendingSaleOfTheUserIsDiscardedWithItsStockReturned)
{
    criarVenda(900);
    venderItem(900, 1, 200, "4");
    ASSERT_EQ(saldo(200), QStringLiteral("6"));
    criarPedido(60);
    linha(60, 1, "CAFE", 1, 100);
    mostrar();

    importar(60);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM VENDAS WHERE CODIGO = 900")), QStringLiteral("0"));
    EXPECT_EQ(saldo(200), QStringLiteral("10"));
    EXPECT_EQ(saldo(300), QStringLiteral("19"));
    EXPECT_EQ(vendas(), 1);
    // no restore question: only the import's own question and its success
    EXPECT_EQ(mensagens().size(), 2);
}

TEST_F(ImportarPedidoTest, OrderWithoutSellerKeepsTheSaleEmptyThereAndLinePriceZeroTakesTheRegisters)
{
    criarPedido(70, QDate::currentDate(), "ABERTO", 40, 0, 0);
    linha(70, 1, "PAO", 2, 0);
    mostrar();
    importar(70);
    const int venda = tela->Venda().CodigoVenda();
    EXPECT_EQ(itens(venda), QStringList{"1|PAO|2|0.5"});
    EXPECT_EQ(cabecalho(venda), QStringLiteral("70|40|52998224725|<null>|<null>"));
}

// F5 pays the sale: the payment screen gets the sale's total in cash and concludes.
class ConclusaoPedidoTest : public ImportarPedidoTest
{
protected:
    void SetUp() override
    {
        ImportarPedidoTest::SetUp();
        app::DefinirVisualizadorPDV([this](app::TPosPrinterModelo, const QString&, const QStringList&) { ++cupons; });
    }

    void TearDown() override
    {
        app::DefinirVisualizadorPDV({});
        ImportarPedidoTest::TearDown();
    }

    void pagarEmDinheiro(const QString& valor)
    {
        presenter.answerDialog([](QDialog& d) {
            auto* tela = dynamic_cast<pos::TFrmPgtoPDV*>(&d);
            if (!tela)
                return int(QDialog::Rejected);
            QTest::keyClick(tela, Qt::Key_F1);
            QTest::keyClick(tela, Qt::Key_F5);
            return tela->result();
        });
        presenter.answerDialog([valor](QDialog& d) {
            auto& dialogo = dynamic_cast<pos::TFrmRecebimento&>(d);
            dialogo.edtValor->clear();
            QTest::keyClicks(dialogo.edtValor, valor);
            QTest::keyClick(dialogo.edtValor, Qt::Key_Return);
            return dialogo.result();
        });
        tecla(Qt::Key_F5);
    }

    QString statusPedido(int pedido)
    {
        return valor(QStringLiteral("SELECT STATUS FROM PEDIDOS WHERE CODIGO = :P0"), {pedido});
    }

    int cupons = 0;
};

TEST_F(ConclusaoPedidoTest, ConcludingTheImportedSaleBillsTheOrderAndAPlainSaleTouchesNoOrder)
{
    criarPedido(80);
    linha(80, 1, "PAO", 2, 0.5);
    criarPedido(81);
    linha(81, 1, "PAO", 1, 0.5);
    mostrar();

    importar(80);
    const int importada = tela->Venda().CodigoVenda();
    ASSERT_GT(importada, 0);
    pagarEmDinheiro(QStringLiteral("1,00"));
    EXPECT_EQ(presenter.pendingAnswers(), 0);
    EXPECT_EQ(cupons, 1);
    for (const QString& m : mensagens())
        EXPECT_FALSE(m.startsWith(QLatin1String("Erro"))) << m.toStdString();
    EXPECT_FALSE(tela->Venda().VendaIniciada());
    EXPECT_EQ(valor(QStringLiteral("SELECT STATUS FROM VENDAS WHERE CODIGO = :P0"), {importada}),
              QStringLiteral("FATURADO"));
    EXPECT_EQ(statusPedido(80), QStringLiteral("FATURADO"));
    EXPECT_EQ(statusPedido(81), QStringLiteral("ABERTO"));

    // a sale typed at the point of sale, without an order
    tecla(Qt::Key_F3);
    const int simples = tela->Venda().CodigoVenda();
    ASSERT_TRUE(tela->Venda().AdicionarItem(QStringLiteral("PAO")));
    pagarEmDinheiro(QStringLiteral("0,50"));
    EXPECT_EQ(valor(QStringLiteral("SELECT STATUS FROM VENDAS WHERE CODIGO = :P0"), {simples}),
              QStringLiteral("FATURADO"));
    EXPECT_EQ(statusPedido(81), QStringLiteral("ABERTO"));
    EXPECT_EQ(linhas(QStringLiteral("SELECT CODIGO, STATUS FROM PEDIDOS ORDER BY CODIGO")),
              (QStringList{"80|FATURADO", "81|ABERTO"}));
}

// An order of a weight line and a discounted line is billed at the checkout at its net total, and
// the order is billed that day; an order with a line of no quantity starts no sale.
TEST_F(ConclusaoPedidoTest, TheOrdersSaleIsItsNetTotalAndBillsItThatDay)
{
    estoqueNegativo(true);
    criarPedido(90);
    linha(90, 1, "PAO", 2.75, 8.49);
    linha(90, 2, "CAFE", 3, 13.45, 5.26);
    executar(QStringLiteral("EXECUTE PROCEDURE SPPEDIDOS_CALCULA(1, 90)"));
    ASSERT_EQ(valor(QStringLiteral("SELECT VLR_TOTAL FROM PEDIDOS WHERE CODIGO = 90")), QStringLiteral("61.58"));
    criarPedido(91);
    linha(91, 1, "PAO", 1, 0.5);
    linha(91, 2, "CAFE", -2, 8.49);
    mostrar();

    importar(91);
    EXPECT_EQ(mensagens().value(1),
              QStringLiteral("Importação de Pedido [91]|O pedido 91 tem a linha 2 com quantidade zero ou negativa: corrija o "
                             "pedido antes de faturá-lo."));
    EXPECT_FALSE(tela->Venda().VendaIniciada());
    EXPECT_EQ(vendas(), 0);

    importar(90);
    const int venda = tela->Venda().CodigoVenda();
    ASSERT_GT(venda, 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT TOTAL_NF FROM VENDAS WHERE CODIGO = :P0"), {venda}), QStringLiteral("61.58"));
    pagarEmDinheiro(QStringLiteral("61,58"));
    EXPECT_FALSE(tela->Venda().VendaIniciada());
    EXPECT_EQ(linhas(QStringLiteral("SELECT STATUS, IIF(DATA_FATURAMENTO = CURRENT_DATE, 'HOJE', 'OUTRO') FROM PEDIDOS "
                                    "WHERE CODIGO = 90")),
              QStringList{"FATURADO|HOJE"});
}

} // namespace
} // namespace tolv::test
