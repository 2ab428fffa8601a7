// The sales-order list screen over a real database: loading by period, tab and company with the
// running total, title clicks and the search box, the editor's modes and the refusals, and the
// cancellation that leaves an order billed meanwhile as it is.
#include "operations/OperacoesFixture.h"

#include "operations/pedidos/FrmCadPedidoVenda.h"
#include "operations/pedidos/FrmPedidoVendas.h"
#include "platform/report/Output.h"
#include "platform/report/Preview.h"
#include "support/ExportedFiles.h"

#include <QApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace tolv;
using operations::TColunaPedidos;
using operations::TFrmCadPedidoVenda;
using operations::TFrmPedidoVendas;
using operations::TModoPedido;

namespace {

// Each test starts from the same seven orders, of which only 1, 2 and 3 belong in the list as it
// opens. Each of the others misses by a single condition: order 4 is cancelled, order 5 billed,
// order 6 belongs to company 2 and order 7 is dated before the month. A wrong row in an expected
// list therefore points to the condition that failed.
class FrmPedidoVendasTest : public test::OperacoesFixture
{
protected:
    // The rows go in before the window is built, because the tests read what the list loaded by
    // itself on opening, without pressing F5 first.
    void SetUp() override
    {
        OperacoesFixture::SetUp();
        criarEmpresa(2, QStringLiteral("Loja Filial"));
        criarUsuario(1, QStringLiteral("maria"), QStringLiteral("segredo"), QStringLiteral("ADMIN"));
        // The session is opened for company 1, the company whose orders the tests expect. Order 6
        // was written for company 2 and has to stay out.
        app::SessaoUsuario().IniciarSessao(1, QStringLiteral("Nome de maria"), QStringLiteral("maria"), 1);
        // The doubled quote is SQL escaping, so the stored name is MARCOS D'AVILA.
        executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME) VALUES (11, 'MARCOS D''AVILA')"));
        executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME) VALUES (12, 'JOSE MARQUES')"));
        const QDate hoje = QDate::currentDate();
        // The three visible totals add up to 1500.50 + 2000 + 100.25 = 3600.75, the figure the
        // total label is checked against.
        pedido(1, 10, 1500.50);
        pedido(2, 11, 2000);
        pedido(3, 12, 100.25);
        // The date has to be spelled out here only because the status comes after it in the
        // parameter list.
        pedido(4, 10, 70, hoje, QStringLiteral("CANCELADO"));
        pedido(5, 10, 80, hoje, QStringLiteral("FATURADO"));
        pedido(6, 10, 9000, hoje, QStringLiteral("ABERTO"), 2);
        // The last day of the previous month lies just outside a period that begins on the 1st,
        // whatever day the test runs. The large total would stand out in the sum if the row
        // slipped in.
        pedido(7, 10, 9000, QDate(hoje.year(), hoje.month(), 1).addDays(-1));
        frm = std::make_unique<TFrmPedidoVendas>();
        frm->show();
        QApplication::processEvents();
    }

    // The window is destroyed before the base fixture takes down what was set up before it, the
    // reverse of the order in SetUp.
    void TearDown() override
    {
        frm.reset();
        OperacoesFixture::TearDown();
    }

    // Writes an order straight into the table, past the screen and its rules, so a test can place
    // any status, date or company. The arguments are bound in the order of the columns, which is
    // not the order of the parameters.
    void pedido(int codigo, int cliente, double total, const QDate& data = QDate::currentDate(),
                const QString& status = QStringLiteral("ABERTO"), int empresa = 1)
    {
        executar(QStringLiteral("INSERT INTO PEDIDOS (CODIGO, EMPRESA, CLIENTE, DATA, STATUS, VLR_TOTAL, TIPO) "
                                "VALUES (:P0, :P1, :P2, :P3, :P4, :P5, 'VENDA')"),
                 {codigo, empresa, cliente, data, status, total});
    }

    // Reads the codes from the rows the form holds, not from the grid's cells, and keeps their
    // order, so one comparison checks both filter and sort.
    QStringList codigos() const
    {
        QStringList r;
        for (const auto& l : frm->Linhas())
            r << QString::number(l.Codigo);
        return r;
    }
    QStringList titulos() const
    {
        QStringList r;
        for (int c = 0; c < 4; ++c)
            r << w<QTableWidget>("grdPedidos")->horizontalHeaderItem(c)->text();
        return r;
    }
    // Emits the header's signal directly instead of aiming a mouse click, so no pixel position
    // matters. The enum value serves as the section index and must therefore match the grid's
    // column order.
    void clicarTitulo(TColunaPedidos c)
    {
        emit w<QTableWidget>("grdPedidos")->horizontalHeader()->sectionClicked(int(c));
        QApplication::processEvents();
    }
    void aba(int i)
    {
        w<QTabBar>("tabStatus")->setCurrentIndex(i);
        QApplication::processEvents();
    }
    // Selects by order code, since a row number changes with sort and filter. A code that is not
    // listed selects nothing, and the assertion then fails unless that order was already current.
    // ASSERT_EQ leaves only this helper, not the test that called it.
    void selecionar(int codigo)
    {
        for (int r = 0; r < frm->Linhas().size(); ++r)
            if (frm->Linhas()[r].Codigo == codigo)
                w<QTableWidget>("grdPedidos")->selectRow(r);
        ASSERT_EQ(frm->LinhaAtual()->Codigo, codigo);
    }
    // The key goes to the grid, where the focus is while a user walks the list, and pending events
    // are processed so the next line of a test sees the outcome.
    void tecla(int t)
    {
        QTest::keyClick(w<QTableWidget>("grdPedidos"), Qt::Key(t));
        QApplication::processEvents();
    }

    // Finds a child by object name and type. The name is put in the failure message, so a renamed
    // widget in the form is identified at once.
    template <typename T>
    T* w(const char* nome) const
    {
        T* achado = frm->findChild<T*>(QLatin1String(nome));
        EXPECT_NE(achado, nullptr) << nome;
        return achado;
    }

    // Held by pointer so that SetUp can build it after the data and TearDown can destroy it at a
    // chosen moment.
    std::unique_ptr<TFrmPedidoVendas> frm;
};

TEST_F(FrmPedidoVendasTest, ListsTheCompanysOpenOrdersOfThePeriodWithTheirTotal)
{
    EXPECT_EQ(frm->windowTitle(), QStringLiteral("Cadastro de Pedido Venda"));
    EXPECT_EQ(w<QLineEdit>("edtEmpresa")->text(), QStringLiteral("Loja Matriz"));
    EXPECT_EQ(codigos(), (QStringList{"1", "2", "3"}));
    // The ">>" mark stands before the title of the column that sorts the list, which is the order
    // number on opening.
    EXPECT_EQ(titulos(), (QStringList{">> Nº Pedido", "Dt. Emissão", "Cliente", "Total"}));
    EXPECT_EQ(w<QLabel>("lblTotal")->text(), QStringLiteral("TOTAL  | 3.600,75"));
    // Tab 1 holds the billed orders and tab 2 the cancelled ones. Changing the tab reloads the
    // rows and the total without any key.
    aba(1);
    EXPECT_EQ(codigos(), QStringList{"5"});
    EXPECT_EQ(w<QLabel>("lblTotal")->text(), QStringLiteral("TOTAL  | 80,00"));
    aba(2);
    EXPECT_EQ(codigos(), QStringList{"4"});
}

TEST_F(FrmPedidoVendasTest, TitleClicksSortAndTheSearchFollowsTheColumn)
{
    clicarTitulo(TColunaPedidos::Cliente);
    EXPECT_EQ(titulos(), (QStringList{"Nº Pedido", "Dt. Emissão", ">> Cliente", "Total"}));
    // By name, JOSE MARQUES comes before MARCOS D'AVILA and MARIA DA SILVA, which gives orders 3,
    // 2, 1.
    EXPECT_EQ(codigos(), (QStringList{"3", "2", "1"}));
    EXPECT_EQ(w<QGroupBox>("grpLocalizar")->title(), QStringLiteral("F6 | Localizar <<Cliente>> "));
    // The box turns typed letters into capitals. JOSE MARQUES also contains MAR but drops out, so
    // the name has to begin with the text. The label follows the filter: 2000 + 1500.50 = 3500.50.
    QTest::keyClicks(w<QLineEdit>("edtLocalizar"), QStringLiteral("mar"));
    EXPECT_EQ(w<QLineEdit>("edtLocalizar")->text(), QStringLiteral("MAR"));
    EXPECT_EQ(codigos(), (QStringList{"2", "1"}));
    EXPECT_EQ(w<QLabel>("lblTotal")->text(), QStringLiteral("TOTAL  | 3.500,50"));

    // Sorting by another column empties the search, since a customer's name means nothing as a
    // total.
    clicarTitulo(TColunaPedidos::Total);
    EXPECT_TRUE(w<QLineEdit>("edtLocalizar")->text().isEmpty());
    // With the total as sort column the letter is dropped while typing. The value is a lower
    // bound, not an exact match: 1500.50 and 2000 stay and 100.25 goes.
    QTest::keyClicks(w<QLineEdit>("edtLocalizar"), QStringLiteral("1a500,5"));
    EXPECT_EQ(w<QLineEdit>("edtLocalizar")->text(), QStringLiteral("1500,5"));
    EXPECT_EQ(codigos(), (QStringList{"1", "2"}));
    // A second click on the same title reverses the direction. Order 3 is back in the list, so the
    // click has also ended the search.
    clicarTitulo(TColunaPedidos::Total);
    EXPECT_TRUE(frm->Ordem().Descendente());
    EXPECT_EQ(codigos(), (QStringList{"2", "1", "3"}));
    // Moving to a new column starts ascending again, even though the previous column was
    // descending.
    clicarTitulo(TColunaPedidos::Cliente);
    EXPECT_FALSE(frm->Ordem().Descendente());
    EXPECT_EQ(codigos(), (QStringList{"3", "2", "1"}));

    // The date column has no text search, so the whole group is hidden. isVisibleTo asks about the
    // group relative to the form, independent of whether the window itself is on screen.
    clicarTitulo(TColunaPedidos::Data);
    EXPECT_FALSE(w<QGroupBox>("grpLocalizar")->isVisibleTo(frm.get()));
}

TEST_F(FrmPedidoVendasTest, TheEditorOpensInItsModesAndRefusesWhatCannotChange)
{
    QList<TModoPedido> modos;
    // Stands in for the user when a dialog opens: it notes the mode of an order editor and closes
    // it as rejected, so no order is changed by these openings.
    auto registrar = [&](QDialog& d) {
        if (auto* editor = qobject_cast<TFrmCadPedidoVenda*>(&d))
            modos << editor->Modo();
        return int(QDialog::Rejected);
    };
    presenter.answerDialog(registrar);
    // An open order can be edited with F3 and viewed with F6, and the two modes are recorded in
    // that order.
    selecionar(2);
    tecla(Qt::Key_F3);
    presenter.answerDialog(registrar);
    tecla(Qt::Key_F6);
    EXPECT_EQ(modos, (QList<TModoPedido>{TModoPedido::Editar, TModoPedido::Visualizar}));

    // Order 4 is the only row of this tab, so the keys act on it without a selection. A cancelled
    // order refuses F3 but can still be viewed.
    aba(2);
    presenter.clear();
    presenter.answerDialog(registrar);
    tecla(Qt::Key_F3);
    EXPECT_EQ(mensagens(), QStringList{"Não é possível alterar Pedido Cancelado!"});
    tecla(Qt::Key_F6);
    EXPECT_EQ(modos.last(), TModoPedido::Visualizar);
    // A billed order refuses both the change and the cancellation, each in its own words.
    aba(1);
    presenter.clear();
    tecla(Qt::Key_F3);
    tecla(Qt::Key_F4);
    EXPECT_EQ(mensagens(), (QStringList{"Não é possível alterar Pedido Faturado!",
                                        "Pedido de Venda está FATURADO, não pode mais ser cancelado!"}));
    // Each refusal headed by the list.
    for (const auto& m : presenter.shown(ui::AutoPresenter::Kind::Message))
        EXPECT_EQ(m.title, QStringLiteral("Cadastro de Pedido Venda")) << m.text.toStdString();
}

TEST_F(FrmPedidoVendasTest, CancelAsksAndLeavesAnOrderBilledMeanwhile)
{
    selecionar(1);
    tecla(Qt::Key_F4); // answered No
    EXPECT_EQ(valor(QStringLiteral("SELECT STATUS FROM PEDIDOS WHERE CODIGO = 1")), QStringLiteral("ABERTO"));
    // Pressing the key once must ask exactly once. The size is asserted first because the next
    // lines index the first entry.
    const auto perguntas = presenter.shown(ui::AutoPresenter::Kind::Question);
    ASSERT_EQ(perguntas.size(), 1);
    EXPECT_EQ(perguntas[0].title, QStringLiteral("Confirmação"));
    EXPECT_EQ(perguntas[0].text, QStringLiteral("Tem certeza que CANCELAR PEDIDO?"));

    presenter.answer(true);
    tecla(Qt::Key_F4);
    EXPECT_EQ(valor(QStringLiteral("SELECT STATUS FROM PEDIDOS WHERE CODIGO = 1")), QStringLiteral("CANCELADO"));
    // The list reloads after the cancellation, so order 1 leaves the tab of open orders.
    EXPECT_EQ(codigos(), (QStringList{"2", "3"}));

    // Order 2 is billed by another terminal after the list was read.
    executar(QStringLiteral("UPDATE PEDIDOS SET STATUS = 'FATURADO' WHERE CODIGO = 2"));
    // The row can still be selected because the form holds what it read before the update. The
    // status it shows is now out of date.
    selecionar(2);
    presenter.clear();
    // The question is answered Yes, so what keeps the order billed is the check of its stored
    // status and not a No.
    presenter.answer(true);
    tecla(Qt::Key_F4);
    EXPECT_EQ(valor(QStringLiteral("SELECT STATUS FROM PEDIDOS WHERE CODIGO = 2")), QStringLiteral("FATURADO"));
    EXPECT_EQ(mensagens(), QStringList{"Pedido de Venda está FATURADO, não pode mais ser cancelado!"});
    // The refusal also refreshes the list, and order 2 disappears from the open tab.
    EXPECT_EQ(codigos(), QStringList{"3"});
}

TEST_F(FrmPedidoVendasTest, PrintsTheOrderWithItsLinesAndSums)
{
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET TELEFONE = '4133330000', SITE = 'www.lojamatriz.com.br' WHERE EMPRESA = 1"));
    executar(QStringLiteral("UPDATE CAD_CLIENTES SET CPF_CNPJ = '123.456.789-09' WHERE CODIGO = 10"));
    executar(QStringLiteral("UPDATE PEDIDOS SET DOCUMENTO = 'DOC-77', FORMAPAGTO = 1, OBSERVACAO = 'ENTREGAR PELA MANHA' "
                            "WHERE CODIGO = 1"));
    // One row of PEDIDOS_ITENS for the printed order, with the totals given by hand and not
    // computed by the editor.
    struct Linha
    {
        int item;
        const char* referencia;
        const char* descricao;
        double qtde, unitario, desconto, total;
    };
    // The weighed clip: 0,5 × 0,05 = 0,025, kept as 0,02 (an even cent stays); its quantity is no whole unit.
    const Linha linhas[] = {{1, "1001", "CANETA AZUL", 3, 2.5, 0.5, 7}, {2, "1002", "CADERNO GRANDE", 2, 10.25, 0, 20.5},
                            {3, "1003", "BORRACHA", 1, 1.75, 0.25, 1.5}, {4, "1004", "CLIPE", 0.5, 0.05, 0, 0.02}};
    // The net totals add up to 7 + 20.5 + 1.5 + 0.02 = 29.02. With the discounts of 0.5 + 0.25 =
    // 0.75 put back, the gross is 29.77, and the quantities make 3 + 2 + 1 + 0.5 = 6.5. These are
    // the sums looked for on the page.
    for (const Linha& l : linhas)
        executar(QStringLiteral("INSERT INTO PEDIDOS_ITENS (EMPRESA, CODIGO, ITEM, REFERENCIA, DESCRICAO, QTDE, VLR_UNIT, "
                                "VLR_DESCONTO, VLR_TOTAL) VALUES (1, 1, :P0, :P1, :P2, :P3, :P4, :P5, :P6)"),
                 {l.item, QString::fromLatin1(l.referencia), QString::fromLatin1(l.descricao), l.qtde, l.unitario, l.desconto,
                  l.total});

    // The temporary folder is removed when the test ends, and the PDF with it.
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("pedido.pdf"));
    // When the preview opens, its document is written to a PDF and the dialog is closed. The test
    // thus reads the very pages the user would see, without a printer.
    presenter.answerDialog([&](QDialog& d) {
        if (auto* previa = qobject_cast<report::PreviewDialog*>(&d))
            report::writePdf(previa->document(), pdf);
        return int(QDialog::Rejected);
    });
    selecionar(1);
    tecla(Qt::Key_F7);
    EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join(QLatin1Char('|')).toStdString();
    // Runs of spaces and line breaks are collapsed to one space, so a label and its value still
    // match when the extracted text separates them differently.
    const QString texto = test::pdfText(pdf).simplified();
    for (const char* esperado :
         {"Loja Matriz", "Telefone: 4133330000", "www.lojamatriz.com.br", "PEDIDO DE VENDAS", "Página: 1 de 1",
          "PEDIDO:", "DOC-77", "NME/RAZAO SOCIAL:", "MARIA DA SILVA", "123.456.789-09", "CURITIBA", "Rua das Flores",
          "REFERÊNCIA:", "DESCRIÇÃO:", "QTDE:", "VL. UNITÁRIO", "DESCONTO", "VALOR TOTAL", "CANETA AZUL", "CADERNO GRANDE",
          "BORRACHA", "VALOR BRUTO: 29,77", "DESCONTO: 0,75", "QUANTIDADE: 6,5", "TOTAL DO PEDIDO: 29,02",
          "FORMA DE PAGAMENTO: DINHEIRO", "OBSERVAÇÕES", "ENTREGAR PELA MANHA"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Emissão: ") + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))));

    // An empty list has nothing to print.
    aba(2);
    // Order 4 was the only cancelled one. F5 is needed after the delete because the form would
    // otherwise still hold the row it read when the tab was opened.
    executar(QStringLiteral("DELETE FROM PEDIDOS WHERE CODIGO = 4"));
    tecla(Qt::Key_F5);
    presenter.clear();
    tecla(Qt::Key_F7);
    EXPECT_EQ(mensagens(), QStringList{"Sem dados para imprimir."});
}

// A period whose start is after its end is refused in words; the list keeps what it showed.
TEST_F(FrmPedidoVendasTest, AReversedPeriodIsRefusedInWords)
{
    // Proves the list had rows to keep; an empty one would make the last check meaningless.
    ASSERT_EQ(codigos(), (QStringList{"1", "2", "3"}));
    const QDate hoje = QDate::currentDate();
    // The start is one day after the end, the smallest reversal. Messages are cleared after both
    // dates are set, so only the answer to F5 is counted.
    w<QDateEdit>("edtInicio")->setDate(hoje.addDays(1));
    w<QDateEdit>("edtFim")->setDate(hoje);
    presenter.clear();
    tecla(Qt::Key_F5);
    EXPECT_EQ(mensagens(), QStringList{"Data inicial não pode ser maior que data final!"});
    EXPECT_EQ(codigos(), (QStringList{"1", "2", "3"}));
}

// An order an NF-e draft holds is neither opened for a change nor cancelled: F3 and F4 name the
// document and the order stays open, for the NF-e to bill.
TEST_F(FrmPedidoVendasTest, AnOrderHeldByAnNFeDraftIsNeitherChangedNorCancelled)
{
    // Number 0 with type NFE is the draft, and ID_PEDIDO ties it to order 2. The order's own
    // status remains ABERTO, so the refusal can come only from the sale.
    executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, TIPO_NF, NUMERO_NOTAFISCAL, ID_PEDIDO, STATUS, OPERACAO) "
                            "VALUES (900, 1, 'NFE', 0, 2, 'ABERTO', 'SAIDA')"));
    selecionar(2);
    tecla(Qt::Key_F3);
    // A Yes is ready in case the question is asked: if the check came too late, the order would be
    // cancelled and the last line would show it.
    presenter.answer(true);
    tecla(Qt::Key_F4);
    EXPECT_TRUE(presenter.shown(ui::AutoPresenter::Kind::Dialog).isEmpty()) << "no editor opened";
    EXPECT_TRUE(presenter.shown(ui::AutoPresenter::Kind::Question).isEmpty()) << "refused before the question";
    EXPECT_EQ(mensagens(),
              (QStringList{"O pedido 2 está na NF-e em digitação (venda 900), ainda não concluída: não pode ser alterado "
                           "enquanto ela o tiver.",
                           "Pedido de Venda está na NF-e em digitação (venda 900), ainda não concluída: não pode ser "
                           "cancelado enquanto ela o tiver!"}));
    EXPECT_EQ(valor(QStringLiteral("SELECT STATUS FROM PEDIDOS WHERE CODIGO = 2")), QStringLiteral("ABERTO"));
}

} // namespace
