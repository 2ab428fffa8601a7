// The store-credit and cheque dialogs over a sale row of the database, offscreen: the titles
// generated with their refusals, the deletion that takes the cheques too, and cheques that exceed
// the remaining amount.
#include "pos/pagamento/PagamentoFixture.h"

#include "app/log/SistemaMensagens.h"
#include "masterdata/pesquisa/IDBEditDialog.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSet.h"
#include "pos/pagamento/FrmGeraParcelasPDV.h"
#include "pos/pagamento/FrmReceberChequePDV.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace tolv::test {
namespace {

using core::Currency;

// Drives the store-credit and cheque dialogs against one sale row, by keys or by direct calls,
// then compares the messages shown, the rows in the database and the totals the dialog keeps. The
// fixture swaps the message configuration for the length of a test and opens the sale; both suites
// below are aliases of it. A test sets the sale's customer and payment form before it builds a
// dialog, and clears the presenter before an action whose messages it compares, so that older ones
// don't count.
class DialogoPagamentoFixture : public PagamentoFixture
{
protected:
    void SetUp() override
    {
        PagamentoFixture::SetUp();
        // The configuration is reached through static functions and outlives the test, so the one
        // in force is kept here for TearDown to put back.
        configAnterior = app::TSistemaMensagens::ObterConfig();
        app::TConfigMensagem config;
        // The tests compare whole message strings, title and text, so nothing that varies with the
        // user may be part of them.
        config.ExibirNomeUsuario = false;
        app::TSistemaMensagens::DefinirConfig(config);
        pdv->AbrirVenda();
    }

    void TearDown() override
    {
        // Undone in the reverse order of SetUp, while the base fixture is still in place.
        app::TSistemaMensagens::DefinirConfig(configAnterior);
        PagamentoFixture::TearDown();
    }

    QStringList mensagens()
    {
        // The notices are copied into a QStringList so that a test can compare the list as a
        // whole: an extra, missing or reordered message fails it.
        QStringList m;
        for (const QString& a : avisos())
            m << a;
        return m;
    }

    app::TConfigMensagem configAnterior;
};

using FrmGeraParcelasPDVTest = DialogoPagamentoFixture;

TEST_F(FrmGeraParcelasPDVTest, GeneratesOnceAndConfirms)
{
    definirVenda(1, FormaCrediario);
    // 300 divides evenly by the form's three instalments, so the titles are 100 each and no cent
    // of rounding enters the comparison.
    pos::TFrmGeraParcelasPDV dialogo(Currency(300), Venda);
    dialogo.show();
    QTest::keyClick(&dialogo, Qt::Key_F3);
    EXPECT_EQ(dialogo.QryParcelas().rowCount(), 3);
    // the first, due today, is the payment made at the counter: owed until the sale's cash is booked
    EXPECT_EQ(titulos("VALOR, QUITADO, VALOR_PAGO, VALOR_SALDO"),
              QStringList({"100|NAO|0|100", "100|NAO|0|100", "100|NAO|0|100"}));
    EXPECT_EQ(dialogo.FValorEntrada, Currency(100));
    // Cleared so that the list below holds only the refusal of this second generation.
    presenter.clear();
    dialogo.GerarParcelas();
    EXPECT_EQ(mensagens(), QStringList({"Contas a Receber|Fatura já existe"}));

    presenter.clear();
    // Once titles exist, Esc neither closes the dialog nor drops them; it points the cashier to F5
    // instead.
    QTest::keyClick(&dialogo, Qt::Key_Escape);
    EXPECT_TRUE(dialogo.isVisible());
    EXPECT_EQ(mensagens(), QStringList({"Contas a Receber|Clique em Gravar e Sair (F5)."}));

    dialogo.Gravar();
    EXPECT_EQ(dialogo.result(), QDialog::Accepted);
    // The total covers the three titles, the 100 reported apart in FValorEntrada included.
    EXPECT_EQ(dialogo.FValorParcelas, Currency(300));
    EXPECT_EQ(valor(QStringLiteral("SELECT CLIENTE_CPFCNPJ FROM VENDAS WHERE CODIGO = :P0"), {Venda}),
              QStringLiteral("52998224725"));
}

TEST_F(FrmGeraParcelasPDVTest, WithoutCustomerOrForm)
{
    // Each case leaves out one of the two, with 0 standing for none, so the message shows which
    // check refused.
    const struct
    {
        int cliente;
        int forma;
        const char* mensagem;
    } casos[] = {
        {0, FormaCrediario, "Contas a Receber|É necessário informar um cliente"},
        {1, 0, "Contas a Receber|É necessário informar a forma de pagamento"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mensagem);
        definirVenda(c.cliente, c.forma);
        // SetUp opened the sale before definirVenda changed its row, so it is opened again for
        // each case.
        pdv->AbrirVenda();
        pos::TFrmGeraParcelasPDV dialogo(Currency(300), Venda);
        dialogo.show();
        presenter.clear();
        dialogo.GerarParcelas();
        EXPECT_EQ(mensagens(), QStringList({QString::fromUtf8(c.mensagem)}));
        // The refusal has to come before anything is inserted.
        EXPECT_TRUE(titulos().isEmpty());
    }
}

// The cashier types the customer's and the form's codes (no F8): each is taken with its name and
// the titles are generated for them.
TEST_F(FrmGeraParcelasPDVTest, CodesTypedByTheCashierAreTaken)
{
    // The sale starts with neither code, so the 1 and the 10 found in the titles can only come
    // from the typing.
    definirVenda(0, 0);
    pos::TFrmGeraParcelasPDV dialogo(Currency(300), Venda);
    dialogo.show();
    for (const auto& [busca, codigo] : {std::pair{dialogo.IDBEditCliente, "1"}, std::pair{dialogo.IDBEditFormaPagto, "10"}}) {
        busca->Edit()->setFocus();
        QTest::keyClicks(busca->Edit(), QLatin1String(codigo));
        // Leaving the field with Tab is what makes the lookup take the code; the name is checked
        // only after that.
        QTest::keyClick(busca->Edit(), Qt::Key_Tab);
    }
    EXPECT_EQ(dialogo.edtNomeCliente->text(), QStringLiteral("ANA CLIENTE"));
    EXPECT_EQ(dialogo.IDBEditFormaPagto->Edit()->text(), QStringLiteral("10"));
    presenter.clear();
    QTest::keyClick(&dialogo, Qt::Key_F3);
    EXPECT_EQ(titulos("VALOR, CLIENTE, FORMA_PAGTO"), QStringList({"100|1|10", "100|1|10", "100|1|10"}))
        << mensagens().join('\n').toStdString();
}

TEST_F(FrmGeraParcelasPDVTest, DeletingTakesTheChequesToo)
{
    definirVenda(1, FormaCrediario);
    // This cheque belongs to the sale before the dialog opens. titulos() lists cheque rows too, so
    // the empty list at the end covers it together with the three generated titles.
    cheque(20);
    pos::TFrmGeraParcelasPDV dialogo(Currency(300), Venda);
    dialogo.show();
    dialogo.GerarParcelas();
    // The question is asked while the key press is still being handled, so its answer must be
    // queued first.
    presenter.answer(true);
    QTest::keyClick(&dialogo, Qt::Key_F11);
    EXPECT_FALSE(dialogo.isVisible());
    EXPECT_EQ(dialogo.result(), QDialog::Rejected);
    EXPECT_TRUE(titulos().isEmpty());
    EXPECT_EQ(dialogo.FValorParcelas, Currency(0));
}

using FrmReceberChequePDVTest = DialogoPagamentoFixture;

TEST_F(FrmReceberChequePDVTest, ChequesAboveTheRemainderAreRefused)
{
    definirVenda(1, 0);
    pdv->AbrirVenda();
    pos::TFrmReceberChequePDV dialogo(Currency(100), Venda);
    dialogo.show();
    // 60 + 50 = 110, which is 10 above the 100 to receive. The document number repeats the amount,
    // which lets the test find the second cheque again by "50".
    for (int valor : {60, 50}) {
        dialogo.NovoCheque();
        dialogo.QryCheques().setValue(QStringLiteral("CHQ_BANCO"), QStringLiteral("001"));
        dialogo.QryCheques().setValue(QStringLiteral("DOCUMENTO"), QString::number(valor));
        dialogo.QryCheques().setValue(QStringLiteral("VALOR"), valor);
    }
    presenter.clear();
    QTest::keyClick(&dialogo, Qt::Key_F5);
    EXPECT_TRUE(dialogo.isVisible());
    EXPECT_EQ(mensagens(), QStringList({"Recebimento de Cheque|Valor total dos Cheque a maio, corrija."}));
    EXPECT_EQ(dialogo.findChild<QLabel*>(QStringLiteral("lblTotais"))->text(),
              QStringLiteral("Cheques: 2 | Valor Total: R$ 110,00"));
    // The refused F5 leaves the cheques in the table, still owed and already tied to the customer,
    // the invoice and the sale.
    EXPECT_EQ(linhas(QStringLiteral("SELECT ESPECIE, QUITADO, CLIENTE, NOTAFISCAL, HISTORICO FROM FIN_CTARECEBER "
                                    "WHERE IDVENDA = :P0 ORDER BY CODIGO"),
                     {Venda})
                  .value(0),
              QStringLiteral("CHEQUE|NAO|1|77|ORIGEM: NFC-e | CÓDIGO DA VENDA: 500"));

    // the second cheque corrected
    ASSERT_TRUE(dialogo.QryCheques().locate(QStringLiteral("DOCUMENTO"), QStringLiteral("50")));
    // edit() works on the current row, so the locate above has to succeed first; its ASSERT stops
    // the test otherwise.
    dialogo.QryCheques().edit();
    // 60 + 40 = 100 equals the remainder exactly, and that is accepted: only a total above it is
    // refused.
    dialogo.QryCheques().setValue(QStringLiteral("VALOR"), 40);
    QTest::keyClick(&dialogo, Qt::Key_F5);
    EXPECT_EQ(dialogo.result(), QDialog::Accepted);
    EXPECT_EQ(dialogo.FValorCheques, Currency(100));
}

// The customer typed in the dialog, then two or three cheques typed in the grid, the cashier moving to
// the next row with Down (the grid writes the row it leaves) and closing with F5: every cheque carries
// the customer, so the customer's receivables list them all.
TEST_F(FrmReceberChequePDVTest, EveryChequeTypedCarriesTheCustomer)
{
    // Three cheques add a middle row, one that is neither the first nor the last.
    for (int quantos : {2, 3}) {
        SCOPED_TRACE(quantos);
        // Both rounds use the same sale, so rows left by the first would show up in the second's
        // query.
        executar(QStringLiteral("DELETE FROM FIN_CTARECEBER"));
        definirVenda(0, 0);
        pos::TFrmReceberChequePDV dialogo(Currency(100), Venda);
        dialogo.show();
        dialogo.IDBEditCliente->Edit()->setFocus();
        QTest::keyClicks(dialogo.IDBEditCliente->Edit(), QStringLiteral("1"));
        QTest::keyClick(dialogo.IDBEditCliente->Edit(), Qt::Key_Tab);
        ASSERT_EQ(dialogo.edtNomeCliente->text(), QStringLiteral("ANA CLIENTE"));

        auto* grade = dialogo.grdCheques;
        grade->setFocus();
        auto* modelo = grade->model();
        // Types one cell as the cashier would. ASSERT_NE returns from the lambda only, not from
        // the test, and needs the lambda to return void.
        auto digitar = [&](int linha, int coluna, const QString& texto) {
            grade->setCurrentIndex(modelo->index(linha, coluna));
            QTest::keyClick(grade, Qt::Key_F2);
            auto* editor = qobject_cast<QLineEdit*>(grade->indexWidget(modelo->index(linha, coluna)));
            ASSERT_NE(editor, nullptr);
            // Selecting the content first makes the typed text replace it rather than join it.
            editor->selectAll();
            QTest::keyClicks(editor, texto);
            QTest::keyClick(editor, Qt::Key_Return);
        };
        QTest::keyClick(grade, Qt::Key_Insert);
        // Insert made the first row and Down on the last row makes the next, so Down is pressed
        // only while another cheque is wanted; one more would leave an empty row.
        for (int linha = 0; linha < quantos; ++linha) {
            digitar(linha, 3, QString::number(101 + linha)); // Nº Cheque
            digitar(linha, 6, QStringLiteral("10"));           // Valor
            if (linha + 1 < quantos)
                QTest::keyClick(grade, Qt::Key_Down); // the last row: a new cheque
        }
        // back to the first cheque (the grid writes the row it leaves), then F5
        QTest::keyClick(grade, Qt::Key_Home, Qt::ControlModifier);
        presenter.clear();
        QTest::keyClick(&dialogo, Qt::Key_F5);
        EXPECT_EQ(dialogo.result(), QDialog::Accepted) << mensagens().join('\n').toStdString();
        QStringList esperado;
        // Documents count up from 101 in typing order, so two cheques give "101|1" and "102|1".
        for (int linha = 0; linha < quantos; ++linha)
            esperado << QStringLiteral("%1|1").arg(101 + linha);
        EXPECT_EQ(linhas(QStringLiteral("SELECT DOCUMENTO, CLIENTE FROM FIN_CTARECEBER "
                                        "WHERE IDVENDA = :P0 ORDER BY CODIGO"),
                         {Venda}),
                  esperado);
    }
}

TEST_F(FrmReceberChequePDVTest, CtrlDeleteAsksFirst)
{
    definirVenda(1, 0);
    cheque(30);
    pdv->AbrirVenda();
    pos::TFrmReceberChequePDV dialogo(Currency(100), Venda);
    dialogo.show();
    auto* grade = dialogo.findChild<QWidget*>(QStringLiteral("grdCheques"));
    // The first answer is "no", and the row must survive it; the same key answered "yes" then
    // removes it.
    presenter.answer(false);
    QTest::keyClick(grade, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(titulos().size(), 1);
    presenter.answer(true);
    QTest::keyClick(grade, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(titulos().isEmpty());
    EXPECT_EQ(dialogo.FValorCheques, Currency(0));

    presenter.clear();
    // With the last cheque gone there is nothing to save, and Gravar says so.
    dialogo.Gravar();
    EXPECT_EQ(mensagens(), QStringList({"Recebimento de Cheque|Não há cheques geradas."}));
}

} // namespace
} // namespace tolv::test
