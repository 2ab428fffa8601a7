/*
 * Drives the sales order form through its fields, grids and keys, then checks what it shows and
 * what reached the order and delivery tables. SetUp gives each test a new form, which the test
 * opens with Abrir and, where a customer is needed, fills with cabecalho before adding products.
 * Adding a product already writes its line to the database, so several tests read the tables
 * without finishing the order. Answers to questions and dialogs are prepared in presenter before
 * the key or click that raises them.
 */
#include "operations/OperacoesFixture.h"

#include "masterdata/pesquisa/IDBEditDialog.h"
#include "operations/entregas/FrmEntregaConfig.h"
#include "operations/pedidos/FrmCadPedidoVenda.h"
#include "operations/pedidos/PedidoVenda.h"

#include <QApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

using namespace tolv;
using operations::TFrmCadPedidoVenda;
using operations::TModoPedido;

namespace {

// Holds the form under test and the products it searches. Their prices, 2.50, 1.25 and 10.00, are
// the base of the totals expected below.
class FrmCadPedidoVendaTest : public test::OperacoesFixture
{
protected:
    void SetUp() override
    {
        OperacoesFixture::SetUp();
        criarProduto(1, QStringLiteral("1001"), QStringLiteral("ABC CANETA"), 2.50);
        criarProduto(2, QStringLiteral("1002"), QStringLiteral("BORRACHA"), 1.25);
        criarProduto(3, QStringLiteral("1003"), QStringLiteral("CADERNO"), 10.00);
        // An NCM the order refuses, for the test of the invalid code. The search "SEM" finds this
        // product by its description.
        criarProduto(5, QStringLiteral("1005"), QStringLiteral("SEM NCM"), 4.00, 5, QStringLiteral("99999999"));
        // Built only after the base has prepared the database and the products are in it.
        frm = std::make_unique<TFrmCadPedidoVenda>();
    }

    void TearDown() override
    {
        // The form is destroyed while the database is still there, before the base takes it down.
        frm.reset();
        OperacoesFixture::TearDown();
    }

    // Types the search as the user does and presses Enter.
    void adicionar(const QString& texto)
    {
        frm->EdtProduto->setText(texto);
        QTest::keyClick(frm->EdtProduto, Qt::Key_Return);
    }

    // The least a header needs before products are accepted: a customer and a form of payment.
    // Without the customer, adicionar brings only a warning.
    void cabecalho()
    {
        frm->edtCliente->setText(QStringLiteral("10"));
        frm->edtFormaPagto->setText(QStringLiteral("1"));
    }

    // Gross, discount and net, in that order.
    QStringList labels() const
    {
        return {frm->lblBruto->text(), frm->lblDesconto->text(), frm->lblLiquido->text()};
    }

    std::unique_ptr<TFrmCadPedidoVenda> frm;
};

TEST_F(FrmCadPedidoVendaTest, PedidoSemLinhasMostraZeros)
{
    ASSERT_TRUE(frm->Abrir(TModoPedido::Novo));
    frm->show();
    EXPECT_EQ(labels(), (QStringList{QStringLiteral("Valor Bruto: R$ 0,00"), QStringLiteral("Desconto Total: R$ 0,00"),
                                     QStringLiteral("Valor Líquido: R$ 0,00")}));
    // isVisibleTo asks whether the panel would show when the form does, so it also works on a form
    // that is not on the screen.
    EXPECT_TRUE(frm->Panel2->isVisibleTo(frm.get()));
    // The order's date as a Brazilian shop writes it, whatever the machine's language.
    frm->edtData->setDate(QDate(2026, 12, 16));
    EXPECT_EQ(frm->edtData->text(), QStringLiteral("16/12/2026"));
    frm->edtDataEntrega->setDate(QDate(2026, 12, 20));
    EXPECT_EQ(frm->edtDataEntrega->text(), QStringLiteral("20/12/2026"));
}

TEST_F(FrmCadPedidoVendaTest, AdicionarSemClienteAvisaEGravaNada)
{
    ASSERT_TRUE(frm->Abrir(TModoPedido::Novo));
    adicionar(QStringLiteral("ABC"));
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Selecione um cliente antes de adicionar produtos")});
    EXPECT_TRUE(frm->EdtProduto->text().isEmpty());
    // A refused product must not leave an order header behind in the database.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM PEDIDOS")), QStringLiteral("0"));
}

TEST_F(FrmCadPedidoVendaTest, QuantidadeNaPesquisaEProdutoRepetido)
{
    ASSERT_TRUE(frm->Abrir(TModoPedido::Novo));
    cabecalho();
    // Setting the text is enough to fill the search grid, before Enter. The part before the
    // asterisk is not taken as part of the name: "3*ABC" finds the single product that "ABC"
    // finds.
    frm->EdtProduto->setText(QStringLiteral("3*ABC"));
    EXPECT_TRUE(frm->grdPesquisa->isVisibleTo(frm.get()));
    ASSERT_EQ(frm->grdPesquisa->rowCount(), 1);
    QTest::keyClick(frm->EdtProduto, Qt::Key_Return);
    ASSERT_EQ(frm->grdItens->rowCount(), 1);
    // The line enters with 1, whatever number came before the asterisk.
    EXPECT_EQ(frm->grdItens->item(0, 2)->text(), QStringLiteral("1,00"));
    EXPECT_FALSE(frm->grdPesquisa->isVisibleTo(frm.get()));
    EXPECT_TRUE(frm->EdtProduto->text().isEmpty());
    adicionar(QStringLiteral("ABC"));
    ASSERT_EQ(frm->grdItens->rowCount(), 1);
    // The repeated product adds to its line instead of opening another: 1 + 1 = 2, and 2 × 2.50 =
    // 5.00.
    EXPECT_EQ(frm->grdItens->item(0, 2)->text(), QStringLiteral("2,00"));
    EXPECT_EQ(frm->lblBruto->text(), QStringLiteral("Valor Bruto: R$ 5,00"));
}

// A product whose EAN the product register keeps only in the barcode table, typed or scanned whole
// as at the checkout.
TEST_F(FrmCadPedidoVendaTest, ProdutoPeloEANDaTabelaDeCodigosDeBarras)
{
    // As the register leaves it: a reference of its own, no code in CODIGO_BARRA.
    criarProduto(4, QStringLiteral("REF104501"), QStringLiteral("QUEIJO MINAS"), 21.15);
    // The code exists only in this table, so the search must look here as well as in the product's
    // own columns.
    executar(QStringLiteral("INSERT INTO CAD_PRODUTOS_CODBARRAS (ID_PRODUTO, COD_BARRAS) VALUES (4, '7891234567895')"));
    ASSERT_TRUE(frm->Abrir(TModoPedido::Novo));
    cabecalho();
    adicionar(QStringLiteral("7891234567895"));
    ASSERT_EQ(frm->grdItens->rowCount(), 1) << mensagens().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(frm->lblBruto->text(), QStringLiteral("Valor Bruto: R$ 21,15"));
    // The line keeps the product's own reference, not the code that was typed to find it.
    EXPECT_EQ(linhas(QStringLiteral("SELECT ID_PRODUTO, REFERENCIA FROM PEDIDOS_ITENS")), QStringList{"4|REF104501"});
}

TEST_F(FrmCadPedidoVendaTest, NCMInvalidoMostraUmaMensagem)
{
    ASSERT_TRUE(frm->Abrir(TModoPedido::Novo));
    cabecalho();
    adicionar(QStringLiteral("SEM"));
    const auto caixas = presenter.shown(ui::AutoPresenter::Kind::Message);
    // Exactly one box: the refusal must not be followed by a second, general message. The product
    // must not enter the grid either.
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_EQ(caixas[0].title, QStringLiteral("Código NCM do produto Inválido!"));
    EXPECT_EQ(caixas[0].text, QStringLiteral("Produto: \"SEM NCM\"\rCorrija no cadastro do produto."));
    EXPECT_EQ(frm->grdItens->rowCount(), 0);
}

TEST_F(FrmCadPedidoVendaTest, LinhaEditadaGravadaAoMudarDeLinhaEExcluida)
{
    ASSERT_TRUE(frm->Abrir(TModoPedido::Novo));
    frm->show();
    QApplication::setActiveWindow(frm.get());
    // Focus and keys reach the grid as they do for a user only while its window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
    cabecalho();
    adicionar(QStringLiteral("ABC"));
    adicionar(QStringLiteral("CADERNO"));
    frm->grdItens->setCurrentCell(0, 2);
    // Column 4 is the discount in percent: 10% of 2.50 is 0.25, and 12.50 - 0.25 leaves 12.25.
    // Setting the text saves nothing yet; the Down key below leaves the line, and that saves it.
    frm->grdItens->item(0, 4)->setText(QStringLiteral("10"));
    frm->grdItens->setFocus();
    QTest::keyClick(frm->grdItens, Qt::Key_Down);
    EXPECT_EQ(frm->lblDesconto->text(), QStringLiteral("Desconto Total: R$ 0,25"));
    EXPECT_EQ(frm->lblLiquido->text(), QStringLiteral("Valor Líquido: R$ 12,25"));

    // The answer to the confirmation has to be ready before Ctrl+Delete asks for it.
    presenter.answer(true);
    frm->grdItens->setCurrentCell(1, 0);
    frm->grdItens->setFocus();
    QTest::keyClick(frm->grdItens, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(frm->grdItens->rowCount(), 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM PEDIDOS_ITENS")), QStringLiteral("1"));
}

// A quantity typed into the grid is what is saved, whatever ends the typing: another line, a new
// product searched, or F3 with the cell still open.
TEST_F(FrmCadPedidoVendaTest, QuantidadeDigitadaNaGradeEGravada)
{
    // One way to end the typing and the quantities it must leave in the database, in line order
    // and joined by a bar.
    struct Caso
    {
        const char* nome;
        std::function<void(TFrmCadPedidoVenda&)> terminar;
        const char* quantidades;
    };
    const Caso casos[] = {
        {"outra linha", [](TFrmCadPedidoVenda& f) { QTest::keyClick(f.grdItens, Qt::Key_Down); }, "5|1"},
        {"novo produto", [this](TFrmCadPedidoVenda&) { adicionar(QStringLiteral("BORRACHA")); }, "5|1|1"},
        {"F3 com a célula aberta", [](TFrmCadPedidoVenda& f) { QTest::keyClick(f.grdItens->viewport()->findChild<QLineEdit*>(), Qt::Key_F3); },
         "5|1"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each round starts without orders, because the query below reads all the lines in the
        // table and not only those of the current order.
        executar(QStringLiteral("DELETE FROM PEDIDOS_ITENS"));
        executar(QStringLiteral("DELETE FROM PEDIDOS"));
        // Replaces the form of SetUp or of the round before. The new one is built before the old
        // one is destroyed, so both exist for a moment.
        frm = std::make_unique<TFrmCadPedidoVenda>();
        ASSERT_TRUE(frm->Abrir(TModoPedido::Novo));
        frm->show();
        QApplication::setActiveWindow(frm.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
        cabecalho();
        adicionar(QStringLiteral("ABC"));
        adicionar(QStringLiteral("CADERNO"));
        frm->grdItens->setFocus();
        frm->grdItens->setCurrentCell(0, 2);
        frm->grdItens->editItem(frm->grdItens->item(0, 2)); // the cell opened, as typing does
        // While a cell is open, its editor is a QLineEdit inside the grid's viewport; null means
        // that the cell did not open.
        auto* editor = frm->grdItens->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setFocus();
        // Selects the text already in the cell, so that the 5 replaces the old quantity instead of
        // joining it.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, QStringLiteral("5"));
        c.terminar(*frm);
        // The inner query sorts the lines before LIST joins them, so "5|1" means the first line
        // has 5 and the second 1. The cast drops the decimals from the text.
        EXPECT_EQ(linhas(QStringLiteral("SELECT LIST(CAST(QTDE AS INTEGER), '|') FROM (SELECT QTDE FROM PEDIDOS_ITENS "
                                        "ORDER BY ITEM)")),
                  QStringList{QString::fromUtf8(c.quantidades)});
        // The cell is read only if the form is still open after the typing ended; the check of the
        // database above holds for all the cases.
        if (frm->isVisible())
            EXPECT_EQ(frm->grdItens->item(0, 2)->text(), QStringLiteral("5,00"));
    }
}

// A product sold by the kilo shows its quantity with three decimals in the order's grid and in the
// search: 1,235 kg typed is what is saved and shown, and saving the line again for its discount
// keeps 1,235 (the shown text is never read back rounded to two places).
TEST_F(FrmCadPedidoVendaTest, ProdutoPesadoMostraEGuardaTresCasas)
{
    // Done before the form searches the product, so that both the search and the new line take the
    // unit KG and the stock of 8.745.
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET UNIDADE = 'KG', ESTOQUESALDO = 8.745 WHERE CODIGO = 1"));
    ASSERT_TRUE(frm->Abrir(TModoPedido::Novo));
    frm->show();
    QApplication::setActiveWindow(frm.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
    cabecalho();
    frm->EdtProduto->setText(QStringLiteral("ABC"));
    EXPECT_EQ(frm->grdPesquisa->item(0, 3)->text(), QStringLiteral("8,745"));
    QTest::keyClick(frm->EdtProduto, Qt::Key_Return);
    adicionar(QStringLiteral("CADERNO"));
    // Opens a cell of the first line, replaces its text and leaves the line with the Down key,
    // which saves it. A failed ASSERT in here returns from the lambda only, and the test goes on.
    const auto digitar = [&](int coluna, const QString& texto) {
        frm->grdItens->setFocus();
        frm->grdItens->setCurrentCell(0, coluna);
        frm->grdItens->editItem(frm->grdItens->item(0, coluna));
        auto* editor = frm->grdItens->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, texto);
        QTest::keyClick(frm->grdItens, Qt::Key_Down);
    };
    // Four fixed decimals make any rounding visible: a quantity cut to two places would read
    // 1.2400 instead of 1.2350.
    const QString quantidades =
        QStringLiteral("SELECT LIST(CAST(CAST(QTDE AS NUMERIC(18,4)) AS VARCHAR(30)), ' ') FROM (SELECT QTDE FROM PEDIDOS_ITENS ORDER BY ITEM)");
    digitar(2, QStringLiteral("1,235"));
    EXPECT_EQ(valor(quantidades), QStringLiteral("1.2350 1.0000"));
    EXPECT_EQ(frm->grdItens->item(0, 2)->text(), QStringLiteral("1,235"));
    // Only product 1 was changed to KG, so the line of the other product keeps two decimals.
    EXPECT_EQ(frm->grdItens->item(1, 2)->text(), QStringLiteral("1,00"));
    digitar(4, QStringLiteral("10"));
    EXPECT_EQ(valor(quantidades), QStringLiteral("1.2350 1.0000"));
    EXPECT_EQ(frm->grdItens->item(0, 2)->text(), QStringLiteral("1,235"));
}

TEST_F(FrmCadPedidoVendaTest, SairDePedidoNovoComClientePerguntaESemItensFica)
{
    ASSERT_TRUE(frm->Abrir(TModoPedido::Novo));
    frm->show();
    cabecalho();
    // Answering yes tries to save, but an order without items is refused, so the form must stay
    // open with the header the user typed.
    presenter.answer(true);
    QTest::keyClick(frm.get(), Qt::Key_Escape);
    const auto perguntas = presenter.shown(ui::AutoPresenter::Kind::Question);
    ASSERT_EQ(perguntas.size(), 1);
    EXPECT_EQ(perguntas[0].text, QStringLiteral("Deseja salvar o pedido antes de sair?"));
    EXPECT_EQ(mensagens().last(), QStringLiteral("É necessário adicionar pelo menos um produto ao pedido"));
    EXPECT_TRUE(frm->isVisible());

    // Answering no leaves without saving, and no header may remain in the database.
    presenter.answer(false);
    QTest::keyClick(frm.get(), Qt::Key_Escape);
    EXPECT_FALSE(frm->isVisible());
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM PEDIDOS")), QStringLiteral("0"));
}

TEST_F(FrmCadPedidoVendaTest, VisualizarSoAceitaEsc)
{
    int codigo = 0;
    {
        // The order is made by the class itself, without the form. Its block ends before the form
        // opens, so the form can only get the data from the database.
        operations::TPedidoVenda pedido(banco());
        pedido.Cabecalho().CLIENTE = 10;
        pedido.Cabecalho().FORMAPAGTO = 1;
        ASSERT_EQ(pedido.SalvarCabecalho(), operations::TPedidoVenda::TResultado::Ok);
        ASSERT_EQ(pedido.AdicionarItem(pedido.PesquisarProdutos(QStringLiteral("ABC")).first(), 10),
                  operations::TPedidoVenda::TResultado::Ok);
        codigo = pedido.Cabecalho().CODIGO;
    }
    ASSERT_TRUE(frm->Abrir(TModoPedido::Visualizar, codigo));
    frm->show();
    EXPECT_FALSE(frm->PnlFinalizar->isVisible());
    EXPECT_FALSE(frm->grpItens->isEnabled());
    EXPECT_EQ(frm->lblBruto->text(), QStringLiteral("Valor Bruto: R$ 2,50"));
    // F3 must do nothing here: no message, no question, and the form stays open. Escape then
    // closes it without asking whether to save.
    QTest::keyClick(frm.get(), Qt::Key_F3);
    EXPECT_TRUE(presenter.shown().isEmpty());
    EXPECT_TRUE(frm->isVisible());
    QTest::keyClick(frm.get(), Qt::Key_Escape);
    EXPECT_FALSE(frm->isVisible());
    EXPECT_TRUE(presenter.shown().isEmpty());
}

TEST_F(FrmCadPedidoVendaTest, PedidoComTresProdutosEEntrega)
{
    // The postcode range has to contain the customer's postcode for the dialog's search to find
    // route 3. Its values give the 15.00 expected below: 5.00 + 2.50 × 4.
    criarRota(3, QStringLiteral("CENTRO"), 5.00, 2.50, 4, QStringLiteral("CENTRO"), QStringLiteral("80000000"),
              QStringLiteral("80099999"));
    ASSERT_TRUE(frm->Abrir(TModoPedido::Novo));
    frm->show();
    cabecalho();
    adicionar(QStringLiteral("ABC"));
    adicionar(QStringLiteral("BORRACHA"));
    adicionar(QStringLiteral("CADERNO"));
    ASSERT_EQ(frm->grdItens->rowCount(), 3);

    // Prepared before the click on btnEntrega, which opens the dialog and waits for its result.
    // The cast relies on the delivery settings being the next dialog shown.
    presenter.answerDialog([](QDialog& d) {
        auto& dialogo = static_cast<operations::TfrmEntregaConfig&>(d);
        dialogo.btnPesquisarRota->click(); // the customer's postcode
        dialogo.btnConfirmar->click();
        return QDialog::Accepted;
    });
    frm->btnEntrega->click();
    EXPECT_EQ(mensagens().last(), QStringLiteral("Entrega configurada!\rRota: 3\rValor: R$ 15,00"));

    frm->btnFinalizar->click();
    EXPECT_EQ(mensagens().last(), QStringLiteral("Pedido gravado com sucesso!"));
    // 2.50 + 1.25 + 10.00 = 13.75; the 15.00 of the delivery does not enter the gross value.
    EXPECT_EQ(frm->lblBruto->text(), QStringLiteral("Valor Bruto: R$ 13,75"));
    const int codigo = frm->nPedidoVenda();
    EXPECT_EQ(valor(QStringLiteral("SELECT VLR_PRODUTOS FROM PEDIDOS WHERE CODIGO = :P0"), {codigo}).toDouble(), 13.75);
    // One row read as text checks the three links together: the delivery belongs to this order, to
    // customer 10 and to route 3.
    EXPECT_EQ(valor(QStringLiteral("SELECT ID_PEDIDO || ';' || ID_CLIENTE || ';' || ID_ROTA FROM ENTREGAS")),
              QStringLiteral("%1;10;3").arg(codigo));
}

// A control code typed longer than the order keeps stops at its 60 characters: the order is saved
// with it instead of failing in the database.
TEST_F(FrmCadPedidoVendaTest, CodigoDeControleLongoGravaOQueOPedidoGuarda)
{
    ASSERT_TRUE(frm->Abrir(TModoPedido::Novo));
    frm->show();
    cabecalho();
    // Typed key by key as a user would, and before the product, whose entry already writes the
    // order. Of the 200 digits, 60 must remain.
    QTest::keyClicks(frm->edtDocumento, QString(200, QLatin1Char('7')));
    adicionar(QStringLiteral("ABC"));
    frm->btnFinalizar->click();
    EXPECT_EQ(mensagens().last(), QStringLiteral("Pedido gravado com sucesso!"));
    EXPECT_EQ(valor(QStringLiteral("SELECT DOCUMENTO FROM PEDIDOS")), QString(60, QLatin1Char('7')));
}

} // namespace
