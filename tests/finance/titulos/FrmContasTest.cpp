/*
 * Drives the payables and receivables screens through their widgets against a seeded database,
 * then checks lists, buttons, messages and stored rows. SetUp writes the titles, and the helpers
 * imitate a user choosing a person, typing or pressing a button. Dialogs and message boxes go
 * through the shared presenter: a test queues its answer before the click that needs it and
 * afterwards reads what was shown. Much of the file concerns refusals, because a command depends
 * on the page, the chosen person, an open cash shift and the user's rights, which may change while
 * a screen is open.
 */
#include "finance/FinanceiroFixture.h"

#include "app/telas/DireitosTela.h"

#include "app/FormTestSupport.h"
#include "app/principal/RegistroTelas.h"
#include "finance/RegistroTelasFinanceiro.h"
#include "finance/titulos/FrmContaPagar.h"
#include "finance/titulos/FrmContaReceber.h"
#include "finance/titulos/FrmCtaPagarBaixas.h"
#include "finance/titulos/FrmCtaReceberBaixas.h"
#include "platform/ui/DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace tolv::test {
namespace {

using finance::TFrmContaPagar;
using finance::TFrmContaReceber;
using finance::TFrmTitulos;

// Suppliers 1-3 (4 inactive) with payables, customers 11-13 with receivables, and a title of each
// kind in company 2 that no list shows.
class FrmContasTest : public FinanceiroFixture
{
protected:
    void SetUp() override
    {
        FinanceiroFixture::SetUp();
        modulo.InicializarTerminal(); // the open shift is the user's on this workstation's terminal
        executar("INSERT INTO CAD_FORNECEDOR (CODIGO, NOME, CPF_CNPJ) VALUES (1, 'ALFA', '11.222.333/0001-81')");
        executar("INSERT INTO CAD_FORNECEDOR (CODIGO, NOME) VALUES (2, 'BETA')");
        executar("INSERT INTO CAD_FORNECEDOR (CODIGO, NOME) VALUES (3, 'GAMA')");
        executar("INSERT INTO CAD_FORNECEDOR (CODIGO, NOME, ATIVO) VALUES (4, 'DELTA', 'NAO')");
        // Codes far from the generators' first values, which the dialogs' new titles take.
        pagar(101, 1, 1, "P1-A", "2026-12-20");
        pagar(102, 1, 1, "P1-B", "2027-01-10");
        // The seventh argument, a payment date, is what makes a title settled; 103 and 105 have
        // one and so belong to "Histórico".
        pagar(103, 1, 1, "P1-S", "2026-11-10", "2026-11-12");
        pagar(104, 1, 2, "P2-A", "2026-12-31");
        pagar(105, 1, 2, "P2-S", "2026-10-10", "2026-11-30");
        pagar(106, 1, 3, "P3-A", "2027-02-01");
        // Due later than the payables of company 1, so it would head the open list if the company
        // filter were lost.
        pagar(107, 2, 1, "OUTRA", "2027-03-01");

        executar("INSERT INTO CAD_CLIENTES (CODIGO, NOME, CPF_CNPJ) VALUES (11, 'ANA', '123.456.789-09')");
        executar("INSERT INTO CAD_CLIENTES (CODIGO, NOME) VALUES (12, 'BIA')");
        executar("INSERT INTO CAD_CLIENTES (CODIGO, NOME, ATIVO) VALUES (13, 'CAIO', 'NAO')");
        receber(121, 1, 11, "R11-A", "CREDITOLOJA");
        // An open title of company 1 whose only difference that matters is its kind, CARTAO, which
        // must keep it off the screen.
        receber(122, 1, 11, "R11-CARTAO", "CARTAO");
        receber(123, 1, 12, "R12-A", "FBOLETO");
        receber(124, 1, 11, "R11-S", "CREDITOLOJA", "2026-12-01");
        // Customer 13 has a settled title and no open one, which gives the tests a customer whose
        // open list is empty.
        receber(125, 1, 13, "R13-S", "CHEQUE", "2026-12-02");
        receber(126, 2, 11, "OUTRA", "CREDITOLOJA");
        // The sale and its item feed the products page of customer 11; no title refers to them.
        executar("INSERT INTO VENDAS (CODIGO, EMPRESA, ID_CLIENTE, EMISSAO, STATUS, OPERACAO) VALUES "
                 "(90, 1, 11, '2026-12-05', 'FATURADO', 'VENDA')");
        executar("INSERT INTO VENDAS_ITENS (CODIGO, ITEM, EMPRESA, ID_PRODUTO, DESCRICAO, QUANTIDADE, VLR_UNIT, "
                 "VLR_DESCONTO, VLR_TOTAL) VALUES (90, 1, 1, 7, 'CAFE 500G', 2, 15, 2, 28)");
        // Forgets whatever was shown during the setup, so a test's message and dialog lists start
        // empty.
        presenter.clear();
    }

    // The payment date decides three columns together. Without it QUITADO is NAO, DATA_PAGTO is
    // null and VALOR_PAGO is 0; with it they are SIM, that date and 200, the full value. No
    // half-settled title can come out of this helper.
    void pagar(int codigo, int empresa, int fornecedor, const char* documento, const char* vencimento,
               const char* pagamento = nullptr)
    {
        executar("INSERT INTO FIN_CTAPAGAR (CODIGO, EMPRESA, FORNECEDOR, DOCUMENTO, DATA, VENCIMENTO, VALOR, QUITADO, "
                 "DATA_PAGTO, VALOR_PAGO) VALUES (:P0, :P1, :P2, :P3, '2026-10-01', :P4, 200, :P5, :P6, :P7)",
                 {codigo, empresa, fornecedor, documento, vencimento, pagamento ? "SIM" : "NAO",
                  pagamento ? QVariant(pagamento) : QVariant(), pagamento ? 200 : 0});
    }

    // Works like pagar, with the value fixed at 100. The due date is the same for each receivable,
    // so due dates cannot tell these rows apart; settled ones can differ by payment date.
    void receber(int codigo, int empresa, int cliente, const char* documento, const char* especie,
                 const char* pagamento = nullptr)
    {
        executar("INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, CLIENTE, DOCUMENTO, ESPECIE, DATA, VENCIMENTO, VALOR, "
                 "QUITADO, DATA_PAGTO, VALOR_PAGO) VALUES (:P0, :P1, :P2, :P3, :P4, '2026-11-01', '2026-12-30', 100, "
                 ":P5, :P6, :P7)",
                 {codigo, empresa, cliente, documento, especie, pagamento ? "SIM" : "NAO",
                  pagamento ? QVariant(pagamento) : QVariant(), pagamento ? 100 : 0});
    }

    // A list's values of one field, in the list's order.
    static QStringList coluna(const ui::DataSet& lista, const char* campo = "DOCUMENTO")
    {
        QStringList valores;
        // A closed list gives a marker instead of an empty result, so a test expecting no rows
        // fails if the query was never opened.
        if (!lista.isOpen())
            return {"<fechada>"};
        const int c = lista.fieldIndex(QString::fromLatin1(campo));
        for (int r = 0; r < lista.rowCount(); ++r)
            valores << lista.value(r, c).toString();
        return valores;
    }

    // Reads the captions from the grid's model in column order, so the tests check both the
    // wording and the position of a column.
    static QStringList titulos(const ui::DataGrid& grade)
    {
        QStringList t;
        for (int c = 0; c < grade.model()->columnCount(); ++c)
            t << grade.model()->headerData(c, Qt::Horizontal).toString();
        return t;
    }

    // One digit per button, in the order Incluir, Editar, Baixar, Estornar, Visualizar, with 1 for
    // enabled. "11101" therefore means that everything but Estornar is available. Keep the order
    // of this list, since the expected strings in the tests depend on it.
    static QString botoes(const TFrmTitulos& frm)
    {
        QString b;
        for (const QPushButton* p : {frm.btnIncluir, frm.btnEditar, frm.btnBaixar, frm.btnEstornar, frm.btnVisualizar})
            b += p->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return b;
    }

    // Setting the index from code does not make a QComboBox emit activated, which is reserved for
    // a user's choice, so the signal is emitted by hand. The code is the item's data, and 0 finds
    // the entry for everyone. The function returns void because ASSERT_GE requires it.
    static void escolher(TFrmTitulos& frm, int codigo)
    {
        const int i = frm.cbPessoa->findData(codigo);
        ASSERT_GE(i, 0) << codigo;
        frm.cbPessoa->setCurrentIndex(i);
        emit frm.cbPessoa->activated(i);
    }

    // Selects the present text with Ctrl+A so that the keys replace it. Sending real key events,
    // unlike setText, lets the field's own filtering of input and its editing signals take part.
    // The field is found by object name, so renaming a widget breaks the callers.
    static void digitar(QWidget& frm, const char* nome, const QString& texto)
    {
        auto* edit = frm.findChild<QLineEdit*>(QString::fromLatin1(nome));
        ASSERT_NE(edit, nullptr) << nome;
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, texto);
    }

    // The dialogs opened, by class.
    QStringList dialogos() const
    {
        // Keeps only dialogs of the finance namespace and cuts its 15-character prefix:
        // "tolv::finance::TFrmCtaPagarBaixas" becomes "TFrmCtaPagarBaixas". Names stay in the
        // order in which the presenter recorded them.
        QStringList classes;
        for (const auto& d : presenter.shown(ui::AutoPresenter::Kind::Dialog))
            if (d.className.startsWith(QLatin1String("tolv::finance::")))
                classes << d.className.mid(15);
        return classes;
    }

    // The user's shift, its drawer holding 500,00 to pay bills from.
    void abrirCaixa() { criarCaixa(1, modulo.NomeTerminal(), QDate::currentDate(), QStringLiteral("500")); }
};

// Checks the opening state first, then the ways of choosing a supplier. The code field and the
// combo box must always agree, and both lists must follow them.
TEST_F(FrmContasTest, PagarMostraTodosEFiltraPorFornecedor)
{
    TFrmContaPagar frm;
    frm.show();
    EXPECT_EQ(frm.windowTitle(), " Contas a Pagar - Baixar Pagamento de Fornecedor");
    QStringList fornecedores;
    for (int i = 0; i < frm.cbPessoa->count(); ++i)
        fornecedores << frm.cbPessoa->itemText(i);
    // DELTA is missing because it is inactive, and a supplier without a document gets a fixed text
    // in its place.
    EXPECT_EQ(fornecedores, QStringList({"<Todos os Fornecedores>", "ALFA | 11.222.333/0001-81", "BETA | Sem CPF/CNPJ",
                                         "GAMA | Sem CPF/CNPJ"}));
    EXPECT_TRUE(frm.chkTodos->isChecked());
    EXPECT_FALSE(frm.cbPessoa->isEnabled());
    EXPECT_FALSE(frm.edtCodigoPessoa->isEnabled());
    EXPECT_EQ(frm.cbPessoa->currentText(), "<Todos os Fornecedores>");
    EXPECT_EQ(frm.edtCodigoPessoa->text(), "0");
    EXPECT_EQ(frm.Pagina(), TFrmTitulos::pgCarteira);
    EXPECT_EQ(titulos(*frm.grdCarteira),
              QStringList({"Código", "Nota Nº", "Data", "Número", "Histórico", "Vencimento", "Total"}));
    EXPECT_EQ(titulos(*frm.grdHistorico).mid(5, 2), QStringList({"Data Pag.", "Desconto"}));

    // Newest due date first; the settled ones by payment date.
    const QStringList todosAbertos{"P3-A", "P1-B", "P2-A", "P1-A"};
    // P2-S was due before P1-S but paid after it, on 30 November against 12 November, so this
    // order can only come from the payment date.
    const QStringList todosBaixados{"P2-S", "P1-S"};
    EXPECT_EQ(coluna(frm.QryCarteira), todosAbertos);
    EXPECT_EQ(coluna(frm.QryHistorico), todosBaixados);

    // Unticking unlocks the choice without refreshing.
    frm.chkTodos->click();
    EXPECT_TRUE(frm.cbPessoa->isEnabled());
    EXPECT_TRUE(frm.edtCodigoPessoa->isEnabled());
    EXPECT_EQ(coluna(frm.QryCarteira), todosAbertos);

    struct Escolha
    {
        const char* como;
        std::function<void()> fazer;
        QString codigo;
        QStringList abertos, baixados;
    };
    // The rows run in sequence on one form, each starting from the state the last one left. That
    // is why the refused letter expects code 1 and its lists: "x" must change nothing after "1"
    // was typed. Reordering the rows changes what they prove.
    const std::vector<Escolha> escolhas{
        {"na lista", [&] { escolher(frm, 2); }, "2", {"P2-A"}, {"P2-S"}},
        {"pelo código", [&] { digitar(frm, "edtCodigoPessoa", "1"); }, "1", {"P1-B", "P1-A"}, {"P1-S"}},
        {"letra recusada", [&] { QTest::keyClicks(frm.edtCodigoPessoa, "x"); }, "1", {"P1-B", "P1-A"}, {"P1-S"}},
        {"código de outro", [&] { digitar(frm, "edtCodigoPessoa", "3"); }, "3", {"P3-A"}, {}},
        {"todos na lista", [&] { escolher(frm, 0); }, "0", todosAbertos, todosBaixados},
    };
    for (const Escolha& e : escolhas) {
        SCOPED_TRACE(e.como);
        e.fazer();
        EXPECT_EQ(frm.edtCodigoPessoa->text(), e.codigo);
        EXPECT_EQ(frm.cbPessoa->currentData().toString(), e.codigo);
        EXPECT_EQ(coluna(frm.QryCarteira), e.abertos);
        EXPECT_EQ(coluna(frm.QryHistorico), e.baixados);
    }
    // None of the choices above, not even the refused letter, may bring up a message.
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join(" # ").toStdString();

    // Ticking again goes back to every supplier and locks the choice.
    escolher(frm, 2);
    // The box was left unticked earlier in the test, so this click ticks it and must undo the
    // choice of supplier 2.
    frm.chkTodos->click();
    EXPECT_FALSE(frm.cbPessoa->isEnabled());
    EXPECT_EQ(frm.edtCodigoPessoa->text(), "0");
    EXPECT_EQ(coluna(frm.QryCarteira), todosAbertos);
}

// A title written elsewhere while the screen is open (a purchase's duplicates) is listed as soon as
// the screen comes back into view (its tab chosen again), the current title staying current.
TEST_F(FrmContasTest, PagarListaOTituloNovoAoVoltarATela)
{
    TFrmContaPagar frm;
    frm.show();
    // Makes the third row current, neither the first nor the last, so that keeping it after the
    // reload can be told from falling back to an end of the list.
    ASSERT_TRUE(frm.QryCarteira.locate("DOCUMENTO", "P2-A"));
    frm.hide();
    // Written straight to the table, so the form hears nothing of it; only being shown again can
    // make it reload.
    pagar(99, 1, 2, "NOVO", "2027-01-05");
    frm.show();
    // in the list's order, the latest due date first
    EXPECT_EQ(coluna(frm.QryCarteira), QStringList({"P3-A", "P1-B", "NOVO", "P2-A", "P1-A"}));
    // The new title takes the third row and pushes P2-A to the fourth. Restoring the row number
    // would land on NOVO, so the position has to be found again by the title itself.
    EXPECT_EQ(frm.QryCarteira.value("DOCUMENTO").toString(), "P2-A");
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join(" # ").toStdString();
}

// Goes through the payables commands in two phases, first without a cash shift and then with one.
// Including and editing work in the first phase, while settling and reversing need the shift.
TEST_F(FrmContasTest, PagarSemCaixaSoIncluiEEditaComCaixaBaixaEEstorna)
{
    TFrmContaPagar frm;
    frm.show();
    // Baixar is enabled even with no shift open. The shift is looked at when the command runs, and
    // the answer is a message, not a greyed button.
    EXPECT_EQ(botoes(frm), "11101");
    frm.btnBaixar->click();
    frm.btnHistorico->click();
    EXPECT_EQ(frm.Pagina(), TFrmTitulos::pgHistorico);
    EXPECT_EQ(botoes(frm), "00011");
    frm.btnEstornar->click();
    // One message comes from Baixar on the open page and the other from Estornar on the history
    // page.
    EXPECT_EQ(avisos(), QStringList({"Aviso|Usuário não está com caixa aberto", "Aviso|Usuário não está com caixa aberto"}));
    EXPECT_TRUE(dialogos().isEmpty()) << dialogos().join(" ").toStdString();

    frm.btnCarteira->click();
    EXPECT_EQ(botoes(frm), "11101");
    // The handler has to be queued before btnIncluir is clicked, because it acts on the dialog
    // which that click opens. It types into the dialog, saves with F5 and hands back the dialog's
    // own result.
    presenter.answerDialog([&](QDialog& d) {
        digitar(d, "edtDocumento", "NOVO-1");
        digitar(d, "edtValor", "80,00");
        QTest::keyClick(&d, Qt::Key_F5);
        return d.result();
    });
    frm.btnIncluir->click();
    EXPECT_EQ(dialogos(), QStringList({"TFrmIncluirCtaPagar"}));
    // The screen still shows every supplier, so the new title is stored with none.
    EXPECT_EQ(valor("SELECT FORNECEDOR FROM FIN_CTAPAGAR WHERE DOCUMENTO = 'NOVO-1'"), "<null>");
    EXPECT_TRUE(coluna(frm.QryCarteira).contains("NOVO-1"));

    ASSERT_TRUE(frm.QryCarteira.locate("DOCUMENTO", "P1-A"));
    presenter.answerDialog([&](QDialog& d) {
        digitar(d, "edtHistorico", "REVISADO");
        QTest::keyClick(&d, Qt::Key_F5);
        return d.result();
    });
    frm.btnEditar->click();
    EXPECT_EQ(valor("SELECT HISTORICO FROM FIN_CTAPAGAR WHERE CODIGO = 101"), "REVISADO");
    // Seven payables come from SetUp, counting the one of company 2, and NOVO-1 makes eight.
    // Editing P1-A must therefore have changed its row and not added another.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM FIN_CTAPAGAR"), "8");

    // With the shift open a title settled from "Carteira" moves to "Histórico", and back when reversed.
    abrirCaixa();
    ASSERT_TRUE(frm.QryCarteira.locate("DOCUMENTO", "P2-A"));
    // Clears the earlier include and edit dialogs, so that the first name in dialogos() below is
    // that of the settlement.
    presenter.clear();
    presenter.answerDialog([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Contas a Pagar - [Titulo Aberto]");
        // 200,00 is the full value that pagar gives each title, so the payment settles it
        // completely.
        digitar(d, "edtValorPago", "200,00");
        // Queued before F4 is sent, since the question is asked while that key is being handled.
        presenter.answer(true); // "Deseja realmente BAIXAR essa parcela?"
        QTest::keyClick(&d, Qt::Key_F4);
        return d.result();
    });
    frm.btnBaixar->click();
    EXPECT_EQ(dialogos().value(0), "TFrmCtaPagarBaixas");
    EXPECT_EQ(valor("SELECT QUITADO FROM FIN_CTAPAGAR WHERE CODIGO = 104"), "SIM");
    EXPECT_FALSE(coluna(frm.QryCarteira).contains("P2-A"));
    EXPECT_EQ(coluna(frm.QryHistorico).value(0), "P2-A");

    frm.btnHistorico->click();
    ASSERT_TRUE(frm.QryHistorico.locate("DOCUMENTO", "P2-A"));
    presenter.answerDialog([&](QDialog& d) {
        presenter.answer(true); // "Confirma estorno do documento?"
        QTest::keyClick(&d, Qt::Key_F6);
        return d.result();
    });
    frm.btnEstornar->click();
    EXPECT_EQ(valor("SELECT QUITADO FROM FIN_CTAPAGAR WHERE CODIGO = 104"), "NAO");
    EXPECT_TRUE(coluna(frm.QryCarteira).contains("P2-A"));
    EXPECT_FALSE(coluna(frm.QryHistorico).contains("P2-A"));
}

// Checks which commands each combination of page and customer allows, then how the three pages
// follow the chosen customer.
TEST_F(FrmContasTest, ReceberHabilitaPorPaginaEClienteESemCartao)
{
    TFrmContaReceber frm;
    frm.show();
    EXPECT_EQ(frm.windowTitle(), "Contas a Receber - Recebimento de Titulos");
    EXPECT_EQ(frm.cbPessoa->itemText(0), "<Todos os Clientes>");
    EXPECT_EQ(frm.cbPessoa->itemText(3), "CAIO | Sem documento"); // inactive customers too
    // Two of the open titles are left out: R11-CARTAO for its kind and OUTRA for its company.
    EXPECT_EQ(coluna(frm.QryCarteira), QStringList({"R11-A", "R12-A"}));

    struct Caso
    {
        int cliente;
        // A pointer to member lets the table name a page button before any particular form is
        // involved; the loop applies it to frm.
        QPushButton* TFrmContaReceber::*pagina;
        const char* botoes; // Incluir, Editar, Baixar, Estornar, Visualizar
    };
    // With everyone chosen (0) the open page allows only viewing, since a new title needs a
    // customer. Customer 13 has no open title, so Incluir alone is left. Estornar is on in the
    // history rows even for everyone, and the products page allows nothing.
    const Caso casos[] = {
        {0, &TFrmContaReceber::btnCarteira, "00001"},  {11, &TFrmContaReceber::btnCarteira, "11101"},
        {13, &TFrmContaReceber::btnCarteira, "10000"}, {0, &TFrmContaReceber::btnHistorico, "00011"},
        {11, &TFrmContaReceber::btnHistorico, "00011"}, {13, &TFrmContaReceber::btnProdutos, "00000"},
        {11, &TFrmContaReceber::btnProdutos, "00000"},  {0, &TFrmContaReceber::btnProdutos, "00000"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QStringLiteral("cliente %1, %2").arg(c.cliente).arg((frm.*c.pagina)->text()).toStdString());
        // The customer is chosen while the previous row's page is still up, and the page is
        // changed afterwards, so the buttons must come out right after both steps.
        escolher(frm, c.cliente);
        (frm.*c.pagina)->click();
        EXPECT_EQ(botoes(frm), c.botoes);
    }

    // One customer fills the three pages; a card title never shows.
    escolher(frm, 11);
    EXPECT_EQ(coluna(frm.QryCarteira), QStringList({"R11-A"}));
    EXPECT_EQ(coluna(frm.QryHistorico), QStringList({"R11-S"}));
    EXPECT_EQ(coluna(frm.QryProdutos, "PRODUTO_DESCRICAO"), QStringList({"CAFE 500G"}));
    // The sale is stored as 2026-12-05; displayText gives it the way the grid shows it, day first.
    EXPECT_EQ(frm.QryProdutos.displayText("DATA_COMPRA"), "05/12/2026");
    EXPECT_EQ(titulos(*frm.grdProdutos), QStringList({"Cód. Produto", "Produto", "Qtde", "Valor Unitário",
                                                      "Desc. Unitário", "Valor Total", "Data Compra"}));
    // Back to every customer: the open list is everyone's, the others keep the last customer's rows.
    escolher(frm, 0);
    EXPECT_EQ(coluna(frm.QryCarteira), QStringList({"R11-A", "R12-A"}));
    EXPECT_EQ(coluna(frm.QryHistorico), QStringList({"R11-S"}));
    EXPECT_EQ(coluna(frm.QryProdutos, "PRODUTO_DESCRICAO"), QStringList({"CAFE 500G"}));
}

// "Nota Nº" of a receivable: a sale's title shows the number of the sale's fiscal document (a sale
// without one shows none), never the sale's code; a title typed by hand shows the number typed with
// it. Open and settled titles alike.
TEST_F(FrmContasTest, ReceberNotaNumeroEhODocumentoDaVenda)
{
    // The sale's code is 2 and its fiscal number is 4, so a screen that mistook one for the other
    // would show a different figure.
    executar("INSERT INTO VENDAS (CODIGO, EMPRESA, ID_CLIENTE, NUMERO_NOTAFISCAL) VALUES (2, 1, 11, 4)");
    executar("INSERT INTO VENDAS (CODIGO, EMPRESA, ID_CLIENTE) VALUES (3, 1, 11)");
    receber(131, 1, 11, "2/001", "CREDITOLOJA");
    receber(132, 1, 11, "3/001", "CREDITOLOJA");
    receber(133, 1, 11, "2/002", "CREDITOLOJA", "2026-12-03");
    // NOTAFISCAL gets the sale's code on purpose. A list that simply showed this column would
    // print 2 and 3, where 4 and nothing are expected.
    executar("UPDATE FIN_CTARECEBER SET IDVENDA = 2, NOTAFISCAL = '2' WHERE CODIGO IN (131, 133)");
    executar("UPDATE FIN_CTARECEBER SET IDVENDA = 3, NOTAFISCAL = '3' WHERE CODIGO = 132");
    executar("UPDATE FIN_CTARECEBER SET NOTAFISCAL = '777' WHERE CODIGO = 121");

    TFrmContaReceber frm;
    frm.show();
    escolher(frm, 11);
    EXPECT_EQ(titulos(*frm.grdCarteira).value(1), "Nota Nº");
    EXPECT_EQ(titulos(*frm.grdHistorico).value(0), "Nota Nº");
    // Joins each title's document and number, as in "2/001=4", so one comparison covers both the
    // pairing and the order. A title without a number ends in the equals sign.
    const auto notas = [](const ui::DataSet& lista) {
        QStringList n;
        const QStringList documentos = coluna(lista);
        const QStringList numeros = coluna(lista, "NOTA_DOCUMENTO");
        for (int i = 0; i < documentos.size(); ++i)
            n << documentos[i] + QLatin1Char('=') + numeros.value(i);
        return n;
    };
    EXPECT_EQ(notas(frm.QryCarteira), QStringList({"R11-A=777", "2/001=4", "3/001="}));
    frm.btnHistorico->click();
    EXPECT_EQ(notas(frm.QryHistorico), QStringList({"2/002=4", "R11-S="})); // the latest payment first
}

// A customer registered while the receivables screen is open (in another tab) is in its list by
// name: typed by code at once, and listed when the screen shows again.
TEST_F(FrmContasTest, ClienteCadastradoComATelaAbertaApareceComNome)
{
    TFrmContaReceber frm;
    frm.show();
    // Inserted after the form was shown, so the entry cannot come from what the combo box loaded
    // on opening; typing code 14 has to find it.
    executar("INSERT INTO CAD_CLIENTES (CODIGO, NOME, CPF_CNPJ) VALUES (14, 'DORA', '529.982.247-25')");
    digitar(frm, "edtCodigoPessoa", "14");
    EXPECT_EQ(frm.cbPessoa->currentText(), "DORA | 529.982.247-25");
    EXPECT_EQ(frm.NomePessoa(), "DORA | 529.982.247-25");

    executar("INSERT INTO CAD_CLIENTES (CODIGO, NOME) VALUES (15, 'EVA')");
    frm.hide(); // another tab chosen, then this one again
    frm.show();
    EXPECT_GE(frm.cbPessoa->findData(15), 0);
    EXPECT_EQ(frm.cbPessoa->currentText(), "DORA | 529.982.247-25") << "the choice is kept";
    digitar(frm, "edtCodigoPessoa", "99");
    // An unknown code leaves the combo box with no entry selected, and no message interrupts the
    // typing.
    EXPECT_EQ(frm.cbPessoa->currentIndex(), -1);
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join(" # ").toStdString();
}

TEST_F(FrmContasTest, ReceberComandosEMensagens)
{
    TFrmContaReceber frm;
    frm.show();
    frm.btnEditar->setFocus();
    // The handler is called directly, here and below, because click() on a disabled QPushButton
    // does nothing. This way the handler's own refusal is tested, apart from the greyed button.
    frm.btnIncluirClick();
    EXPECT_EQ(avisos(), QStringList({"Aviso|Selecione um cliente específico para incluir conta!"}));
    EXPECT_EQ(frm.focusWidget(), frm.cbPessoa);
    presenter.clear();
    frm.btnEditarClick();
    escolher(frm, 13);
    frm.btnEditarClick();
    frm.btnBaixarClick();
    frm.btnHistorico->click();
    frm.btnEstornarClick();
    // In order: Editar with everyone chosen, Editar for customer 13, who has no open title, then
    // Baixar and Estornar without a shift. Baixar also runs with an empty list, yet it answers
    // about the shift, so the shift is checked before the selection. Estornar's message has a
    // different caption here.
    EXPECT_EQ(avisos(), QStringList({"Aviso|Selecione um cliente específico para editar!",
                                     "Aviso|Nenhum registro selecionado!", "Aviso|Usuário não está com caixa aberto",
                                     "Informação|Usuário não está com caixa aberto"}));
    EXPECT_TRUE(dialogos().isEmpty()) << dialogos().join(" ").toStdString();

    // A new title is the chosen customer's.
    escolher(frm, 12);
    // Incluir is off on the history page, where the previous steps ended, so its click would do
    // nothing without going back first.
    frm.btnCarteira->click();
    presenter.clear();
    presenter.answerDialog([&](QDialog& d) {
        digitar(d, "edtDocumento", "R12-B");
        digitar(d, "edtValor", "45,00");
        QTest::keyClick(&d, Qt::Key_F5);
        return d.result();
    });
    frm.btnIncluir->click();
    EXPECT_EQ(valor("SELECT CLIENTE || ' ' || ESPECIE FROM FIN_CTARECEBER WHERE DOCUMENTO = 'R12-B'"), "12 CREDITOLOJA");
    QStringList doCliente = coluna(frm.QryCarteira);
    // Sorted so that the check does not depend on where the new title's due date places it in the
    // list.
    doCliente.sort();
    EXPECT_EQ(doCliente, QStringList({"R12-A", "R12-B"}));

    // Settled with the customer's label handed to the dialog, then reversed.
    abrirCaixa();
    escolher(frm, 11);
    presenter.clear();
    QString nome;
    presenter.answerDialog([&](QDialog& d) {
        // The cast relies on Baixar opening this very class. The label is copied to a variable
        // outside the handler because the comparison is made after the dialog has closed.
        nome = static_cast<finance::TFrmCtaReceberBaixas&>(d).NomeCliente();
        digitar(d, "edtValorPago", "100,00");
        presenter.answer(true);
        QTest::keyClick(&d, Qt::Key_F4);
        return d.result();
    });
    frm.btnBaixar->click();
    EXPECT_EQ(nome, "ANA | 123.456.789-09");
    // R11-A was the only open title shown for this customer, the card title being hidden, so the
    // list must now be empty.
    EXPECT_TRUE(coluna(frm.QryCarteira).isEmpty());
    EXPECT_EQ(coluna(frm.QryHistorico).value(0), "R11-A");

    frm.btnHistorico->click();
    ASSERT_TRUE(frm.QryHistorico.locate("DOCUMENTO", "R11-A"));
    presenter.answerDialog([&](QDialog& d) {
        presenter.answer(true);
        QTest::keyClick(&d, Qt::Key_F6);
        return d.result();
    });
    frm.btnEstornar->click();
    EXPECT_EQ(coluna(frm.QryCarteira), QStringList({"R11-A"}));
}

// Each command follows the user's right on "Contas a Receber": including asks for the right to
// include, editing and settling for the right to change, reversing for the right to delete. A
// command without its right stays off and, asked for anyway, answers the registers' refusal and
// opens nothing.
TEST_F(FrmContasTest, ReceberCadaComandoSegueSeuDireito)
{
    // With the shift open, Baixar and Estornar cannot be refused for lack of one, which leaves the
    // user's right as the reason under test.
    abrirCaixa();
    const QString incluir = QStringLiteral("Contas a Receber - Recebimento de Titulos|Você não tem permissão para incluir registros.");
    const QString alterar = QStringLiteral("Contas a Receber - Recebimento de Titulos|Você não tem permissão para alterar registros.");
    const QString excluir = QStringLiteral("Contas a Receber - Recebimento de Titulos|Você não tem permissão para excluir registros.");
    const struct
    {
        // The one right added to viewing, or null for viewing alone.
        const char* coluna;
        const char* botoesCarteira; // Incluir, Editar, Baixar, Estornar, Visualizar
        const char* botoesHistorico;
        QStringList dialogos;
        // Each row leaves out the refusals of the commands its right allows. PERMISSAO_EDITAR
        // covers both Editar and Baixar, so both "alterar" refusals go and two dialogs open; the
        // first has the class name of the include dialog, which editing uses too.
        QStringList recusas; // of Incluir, Editar, Baixar and Estornar, in that order
    } casos[] = {
        {nullptr, "00001", "00001", {}, {incluir, alterar, alterar, excluir}},
        {"PERMISSAO_INCLUIR", "10001", "00001", {"TFrmIncluirCtaReceber"}, {alterar, alterar, excluir}},
        {"PERMISSAO_EDITAR", "01101", "00001", {"TFrmIncluirCtaReceber", "TFrmCtaReceberBaixas"}, {incluir, excluir}},
        {"PERMISSAO_EXCLUIR", "00001", "00011", {"TFrmCtaReceberBaixas"}, {incluir, alterar, alterar}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.coluna ? caso.coluna : "só Visualizar");
        // Removes the rights left by the previous row, which would otherwise add up, before
        // granting this row's and starting the session again.
        executar("DELETE FROM PERMISSAO_USUARIO WHERE IDUSUARIO = 5");
        QStringList colunas{QStringLiteral("PERMISSAO_VISUALIZAR")};
        if (caso.coluna)
            colunas << QString::fromLatin1(caso.coluna);
        permitir(QStringLiteral("FrmContaReceber"), colunas);
        app::SessaoUsuario().IniciarSessao(5, QStringLiteral("Maria Caixa"), QStringLiteral("maria"), 1);

        TFrmContaReceber frm;
        frm.show();
        escolher(frm, 11);
        EXPECT_EQ(botoes(frm), caso.botoesCarteira);
        presenter.clear();
        // Direct calls reach the handlers whether or not the buttons are enabled, so a handler
        // must check the right itself.
        frm.btnIncluirClick();
        frm.btnEditarClick();
        frm.btnBaixarClick();
        frm.btnHistorico->click();
        EXPECT_EQ(botoes(frm), caso.botoesHistorico);
        frm.btnEstornarClick();
        EXPECT_EQ(dialogos(), caso.dialogos);
        QStringList recusas = avisos();
        // Other messages may come up along the way; only the refusals for lack of a right are
        // compared, in the order of the calls.
        recusas.removeIf([](const QString& a) { return !a.contains(QStringLiteral("Você não tem permissão")); });
        EXPECT_EQ(recusas, caso.recusas);
    }
}

// A user blocked, then one deleted, on another terminal while logged in here: the next payable is
// refused in words, no dialog opens and no title is written; the screen too, when opened again.
TEST_F(FrmContasTest, UsuarioBloqueadoOuExcluidoEmOutroTerminalNaoIncluiTitulo)
{
    // The count of payables before any attempt, kept as text and compared after each refusal.
    // Within this test the name hides the helper that reads grid captions.
    const QString titulos = valor("SELECT COUNT(*) FROM FIN_CTAPAGAR");
    const struct
    {
        int usuario;
        const char* outroTerminal;
        const char* recusa;
    } casos[] = {
        {5, "UPDATE CAD_USUARIO SET BLOQUEADO = 'SIM' WHERE CODIGO = 5", "O usuário Maria Caixa está bloqueado."},
        {8, "DELETE FROM CAD_USUARIO WHERE CODIGO = 8", "O usuário Caixa Novo foi excluído do cadastro."},
        {9, "UPDATE CAD_USUARIO SET ATIVO = 'NAO' WHERE CODIGO = 9", "O usuário Caixa Antigo foi desativado no Cadastro de Usuário."},
    };
    criarUsuario(8, QStringLiteral("novo"), QStringLiteral("x"));
    criarUsuario(9, QStringLiteral("antigo"), QStringLiteral("x"));
    for (const auto& c : casos) {
        SCOPED_TRACE(c.outroTerminal);
        const QString nome = c.usuario == 5 ? QStringLiteral("Maria Caixa")
                                            : c.usuario == 8 ? QStringLiteral("Caixa Novo") : QStringLiteral("Caixa Antigo");
        // Users 8 and 9 were created just above and need rights before the screen will open for
        // them.
        if (c.usuario != 5)
            liberarTudo(c.usuario, 1);
        app::SessaoUsuario().IniciarSessao(c.usuario, nome, QStringLiteral("x"), 1);
        ASSERT_EQ(app::SessaoUsuario().UsuarioID(), c.usuario);
        TFrmContaPagar frm;
        frm.show();
        // The screen must open while the user is still in force; otherwise the refusal below would
        // prove nothing about the later change.
        ASSERT_TRUE(frm.isVisible());

        // The rights rows refer to the user by code, so they are removed before the user is.
        if (c.usuario == 8)
            executar("DELETE FROM PERMISSAO_USUARIO WHERE IDUSUARIO = 8");
        executar(QString::fromUtf8(c.outroTerminal));
        presenter.clear();
        // The button was enabled while the user was in force and the form has not been told of the
        // change, so the refusal can only come from a fresh check during the click.
        frm.btnIncluir->click();
        EXPECT_TRUE(dialogos().isEmpty());
        const QStringList recusas = avisos();
        ASSERT_EQ(recusas.size(), 1);
        EXPECT_TRUE(recusas.first().contains(QString::fromUtf8(c.recusa))) << recusas.first().toStdString();
        EXPECT_EQ(valor("SELECT COUNT(*) FROM FIN_CTAPAGAR"), titulos);

        // Opening the screen again is refused as well.
        presenter.clear();
        // Asking first and then showing a second form are both refused, yet together they must
        // produce a single message.
        EXPECT_FALSE(app::PodeAbrirTela(QStringLiteral("FrmContaPagar")));
        TFrmContaPagar outra;
        outra.show();
        EXPECT_FALSE(outra.isVisible());
        EXPECT_EQ(avisos().size(), 1);
    }
    // The first row of the table blocked user 5, who has to be released before logging in again.
    executar("UPDATE CAD_USUARIO SET BLOQUEADO = 'NAO' WHERE CODIGO = 5");
    app::SessaoUsuario().IniciarSessao(5, QStringLiteral("Maria Caixa"), QStringLiteral("maria"), 1);
    // Stripped of the right on another terminal while the screen is open: refused at the next use,
    // in words.
    TFrmContaPagar frm;
    frm.show();
    executar("UPDATE PERMISSAO_USUARIO SET PERMISSAO_INCLUIR = 'NAO' WHERE IDUSUARIO = 5 AND IDFORMULARIO = "
             "(SELECT IDFORMULARIO FROM FORMULARIO WHERE NOME_FORMULARIO = 'FrmContaPagar')");
    presenter.clear();
    frm.btnIncluir->click();
    EXPECT_TRUE(dialogos().isEmpty());
    // Only the part after the bar is compared, so the caption of the message is left open.
    ASSERT_EQ(avisos().size(), 1);
    EXPECT_TRUE(avisos().first().endsWith(QStringLiteral("|Você não tem permissão para incluir registros.")))
        << avisos().first().toStdString();
}

// A title dialog opened while its user was in force: the user deleted, blocked or stripped of the
// right on another terminal before "Salvar | F5" (or "Baixar") is refused in words, the dialog stays
// open with what was typed, and nothing is written.
TEST_F(FrmContasTest, UmDialogoAbertoAntesDaRecusaNaoGravaNada)
{
    criarUsuario(8, QStringLiteral("novo"), QStringLiteral("x"));
    liberarTudo(8, 1);
    // The settlement row needs it: without a shift Baixar answers with a message and no dialog
    // opens.
    abrirCaixa();
    const struct
    {
        const char* nome;
        int usuario;
        const char* outroTerminal;
        const char* recusa;
        QPushButton* TFrmTitulos::*botao;
        const char* documento; // the title the dialog works on (empty: a new one)
        // F5 saves and F4 settles. The key also tells the handler which fields to fill, because
        // the two kinds of dialog have different ones.
        int tecla;
    } casos[] = {
        {"incluir, usuário excluído", 8, "DELETE FROM CAD_USUARIO WHERE CODIGO = 8",
         "O usuário Caixa Novo foi excluído do cadastro.", &TFrmTitulos::btnIncluir, "", Qt::Key_F5},
        {"editar, usuário bloqueado", 5, "UPDATE CAD_USUARIO SET BLOQUEADO = 'SIM' WHERE CODIGO = 5",
         "O usuário Maria Caixa está bloqueado.", &TFrmTitulos::btnEditar, "P1-A", Qt::Key_F5},
        {"baixar, direito retirado", 5,
         "UPDATE PERMISSAO_USUARIO SET PERMISSAO_EDITAR = 'NAO' WHERE IDUSUARIO = 5 AND IDFORMULARIO = "
         "(SELECT IDFORMULARIO FROM FORMULARIO WHERE NOME_FORMULARIO = 'FrmContaPagar')",
         "Você não tem permissão para alterar registros.", &TFrmTitulos::btnBaixar, "P2-A", Qt::Key_F4},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Undoes what earlier rows did to user 5, namely the block and the withdrawn right, before
        // the session starts. User 8 is deleted by the first row and not used again.
        executar("UPDATE CAD_USUARIO SET BLOQUEADO = 'NAO' WHERE CODIGO = 5");
        executar("UPDATE PERMISSAO_USUARIO SET PERMISSAO_EDITAR = 'SIM' WHERE IDUSUARIO = 5");
        app::SessaoUsuario().IniciarSessao(c.usuario, c.usuario == 5 ? QStringLiteral("Maria Caixa") : QStringLiteral("Caixa Novo"),
                                           QStringLiteral("x"), 1);
        ASSERT_EQ(app::SessaoUsuario().UsuarioID(), c.usuario);
        // A copy of the payables as text, compared after the refusal. It covers the columns the
        // dialogs type into, and the count of cash movements next to it would reveal a payment
        // recorded in the drawer.
        const QStringList antes = linhas("SELECT CODIGO, DOCUMENTO, VALOR, HISTORICO, QUITADO, VALOR_PAGO FROM FIN_CTAPAGAR "
                                         "ORDER BY CODIGO");
        const QString caixa = valor("SELECT COUNT(*) FROM CAIXA_MOVIMENTO");
        TFrmContaPagar frm;
        frm.show();
        // An empty document stands for a new title, so there is no row to find.
        if (*c.documento)
            ASSERT_TRUE(frm.QryCarteira.locate("DOCUMENTO", QString::fromUtf8(c.documento)));
        presenter.clear();
        // Filled inside the handler, while the dialog is up, because the click below ends with the
        // dialog closed.
        bool aberto = false;
        QStringList recusas;
        presenter.answerDialog([&](QDialog& d) {
            if (c.tecla == Qt::Key_F5) {
                digitar(d, "edtDocumento", "NOVO-X");
                digitar(d, "edtValor", "50,00");
            } else {
                digitar(d, "edtValorPago", "200,00");
            }
            if (c.usuario == 8)
                executar("DELETE FROM PERMISSAO_USUARIO WHERE IDUSUARIO = 8");
            // Runs after the dialog has opened and been filled, so the checks made on opening have
            // already passed; only a check made when saving can catch the change.
            executar(c.outroTerminal);
            // Drops what was recorded up to here, including the dialog itself, so that recusas
            // holds only what the key brings up.
            presenter.clear();
            QTest::keyClick(&d, Qt::Key(c.tecla));
            aberto = d.isVisible();
            recusas = avisos();
            // Ends the dialog as cancelled, since the refused save left it open. The cast gives
            // the handler the same int result as d.result() in the others.
            return int(QDialog::Rejected);
        });
        (frm.*c.botao)->click();
        EXPECT_TRUE(aberto) << "the dialog stays open";
        ASSERT_EQ(recusas.size(), 1) << recusas.join('\n').toStdString();
        EXPECT_TRUE(recusas.first().contains(QString::fromUtf8(c.recusa))) << recusas.first().toStdString();
        EXPECT_EQ(linhas("SELECT CODIGO, DOCUMENTO, VALOR, HISTORICO, QUITADO, VALOR_PAGO FROM FIN_CTAPAGAR "
                         "ORDER BY CODIGO"),
                  antes);
        EXPECT_EQ(valor("SELECT COUNT(*) FROM CAIXA_MOVIMENTO"), caixa);
    }
}

// Checks that both screens can be created from their class names and that, hosted in a tab, they
// ask for that tab to be closed.
TEST_F(FrmContasTest, RegistradasEEscFechaAAba)
{
    app::TRegistroTelas registro;
    finance::RegistrarTelasFinanceiro(registro);
    for (const char* classe : {"TFrmContaPagar", "TFrmContaReceber"}) {
        SCOPED_TRACE(classe);
        ASSERT_TRUE(registro.Registrada(QString::fromLatin1(classe)));
        HospedeiroDeTeste janela;
        auto* aba = new QWidget(&janela);
        auto* frm = qobject_cast<app::TfrmUniversal*>(registro.Criar(QString::fromLatin1(classe), nullptr));
        ASSERT_NE(frm, nullptr);
        // Tells the form which window and which tab it lives in; closing then becomes a request to
        // that window about aba.
        frm->HospedarEmAba(&janela, aba);
        janela.show();
        frm->show();
        QTest::keyClick(frm, Qt::Key_Escape);
        frm->findChild<QPushButton*>("btnSair")->click();
        // Delivers the events posted to the window before the requests are counted. Escape and the
        // exit button each make one, so the same tab is expected twice, and the form must still
        // exist after the first.
        QCoreApplication::sendPostedEvents(&janela);
        EXPECT_EQ(janela.fechadas, QList<QWidget*>({aba, aba}));
    }
}

} // namespace
} // namespace tolv::test
