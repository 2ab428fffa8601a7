/*
 * Drives the card control screen through its own widgets and reads the outcome back from the
 * database, so grid, dialogs and settlement are exercised together. Dialogs open inside the
 * button's click, so the handler that fills one in is queued on the presenter before that click,
 * and so is the answer to a question the handler's own actions raise. The first form's list holds
 * open instalments and its second the settled ones; a settlement moves rows to the second, a
 * reversal brings them back. The balance of account 3 starts at 500 and is the running check on
 * the money.
 */
#include "finance/FinanceiroFixture.h"

#include "app/FormTestSupport.h"
#include "app/principal/RegistroTelas.h"
#include "finance/RegistroTelasFinanceiro.h"
#include "finance/cartao/FrmBaixarCartao.h"
#include "finance/cartao/FrmBaixarCartaoLote.h"
#include "finance/cartao/FrmControleCartao.h"
#include "masterdata/pesquisa/IDBEditDialog.h"
#include "platform/ui/DataGrid.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <functional>

namespace tolv::test {
namespace {

using finance::TFrmBaixarCartao;
using finance::TFrmBaixarCartaoLote;
using finance::TFrmControleCartao;

// Three instalments to credit (100,00 with a fee of 2,00; 50,00 with 1,00; 30,00 with none) and
// bank account 3 of company 1.
class FrmControleCartaoTest : public FinanceiroFixture
{
protected:
    void SetUp() override
    {
        FinanceiroFixture::SetUp();
        criarBanco(3, QStringLiteral("500"));
        int codigo = 0;
        // The nets are 98, 49 and 30, or 177 together, which the batch tests rely on. Due dates
        // run backwards against the codes, yet the tests expect grid row 0 to be code 1, so
        // reordering these tuples changes which instalment each row index means.
        for (auto [valor, tarifa, vencimento] : {std::tuple{100.0, 2.0, "2027-01-03"}, std::tuple{50.0, 1.0, "2027-01-02"},
                                                 std::tuple{30.0, 0.0, "2027-01-01"}}) {
            ++codigo;
            executar("INSERT INTO FIN_CARTAO (CODIGO, EMPRESA, DOCUMENTO, DATA, VENCIMENTO, VALOR, DESPESAS_CARTAO_VALOR, "
                     "ESPECIE, QUITADO) VALUES (:P0, 1, :P1, '2026-12-01', :P2, :P3, :P4, 'CARTAO CREDITO', 'NAO')",
                     {codigo, QStringLiteral("9/00%1").arg(codigo), vencimento, valor, tarifa});
        }
        // Empties the presenter's record after the inserts, so a test that looks at the first
        // dialog or warning finds its own.
        presenter.clear();
    }

    QStringList dialogos() const
    {
        QStringList classes;
        // Only forms of the finance namespace are kept, so message boxes of other classes do not
        // count. The 15 dropped characters are the length of "tolv::finance::", leaving for
        // example "TFrmBaixarCartao"; prefix and number have to change together.
        for (const auto& d : presenter.shown(ui::AutoPresenter::Kind::Dialog))
            if (d.className.startsWith(QLatin1String("tolv::finance::")))
                classes << d.className.mid(15);
        return classes;
    }
};

TEST_F(FrmControleCartaoTest, CtrlASelecionaTudoEBaixaEmLoteComAsSomas)
{
    TFrmControleCartao frm;
    frm.show();
    EXPECT_EQ(frm.windowTitle(), "Controle de Cartão de Credito e Debito");
    ASSERT_EQ(frm.QryCartao.rowCount(), 3);
    EXPECT_EQ(frm.grdCartao->model()->headerData(0, Qt::Horizontal).toString(), "☑");

    QTest::keyClick(frm.grdCartao, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(frm.grdCartao->selectionModel()->selectedRows().size(), 3);
    EXPECT_EQ(frm.CodigosSelecionados(), QList<int>({1, 2, 3}));

    QStringList somas;
    // The fields are copied out here, before anything is typed, because the dialog can only be
    // relied on while its handler runs.
    presenter.answerDialog([&](QDialog& d) {
        auto& lote = dynamic_cast<TFrmBaixarCartaoLote&>(d);
        somas << lote.edtQuantidade->text() << lote.edtValorBruto->text() << lote.edtTotalTaxas->text()
              << lote.edtValorLiquido->text() << lote.edtValorBanco->text() << lote.lblDiferenca->text();
        // Index 0 is account 3, the one account the set-up creates.
        lote.cbConta->setCurrentIndex(0);
        lote.edtValorBanco->setText("170,00");
        // Queued before the confirm click, which asks about the difference (170,00 - 177,00)
        // before it returns.
        presenter.answer(true); // the difference of -7,00
        lote.btnConfirmar->click();
        return d.result();
    });
    frm.btnBaixar->click();
    // Gross is 100 + 50 + 30, fees 2 + 1 + 0. The bank amount opens equal to the net, hence the
    // difference of 0,00 until 170,00 is typed.
    EXPECT_EQ(somas, QStringList({"3", "180,00", "3,00", "177,00", "177,00", "0,00"}));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM FIN_CARTAO WHERE QUITADO = 'SIM' AND LOTE_DOCUMENTO STARTING 'LOTE-'"), "3");
    // The account moves by what the bank received, 500 + 170, and not by the net of 177.
    EXPECT_EQ(valor("SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = 3"), "670");
    // No reload is called here: both lists have to be refreshed by the form once the dialog
    // closes.
    EXPECT_EQ(frm.QryCartao.rowCount(), 0);
    EXPECT_EQ(frm.QryHistorico.rowCount(), 3);

    // Reversing any row of the batch reverses the batch.
    frm.btnHistoricoClick();
    presenter.answer(true);
    // Clearing just before the click makes the first dialog recorded below the one this reversal
    // raises, not one left from the settlement.
    presenter.clear();
    frm.btnEstornar->click();
    const auto perguntas = presenter.shown(ui::AutoPresenter::Kind::Dialog);
    ASSERT_FALSE(perguntas.isEmpty());
    EXPECT_EQ(perguntas[0].labels.value(1), "Estorno em Lote"); // the question, before its outcome
    EXPECT_EQ(valor("SELECT COUNT(*) FROM FIN_CARTAO WHERE QUITADO = 'NAO' AND LOTE_DOCUMENTO IS NULL"), "3");
    // The reversal takes out the 170 that came in; taking out the rows' net instead would leave
    // 493.
    EXPECT_EQ(valor("SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = 3"), "500");
    EXPECT_EQ(frm.QryCartao.rowCount(), 3);
}

// The row's box at the middle of its cell.
void clicarMarca(TFrmControleCartao& frm, int linha)
{
    // visualRect() answers in viewport coordinates, so the click goes to the viewport; sent to the
    // grid itself it would be off by the headers.
    const QRect celula = frm.grdCartao->visualRect(frm.grdCartao->model()->index(linha, 0));
    QTest::mouseClick(frm.grdCartao->viewport(), Qt::LeftButton, Qt::NoModifier, celula.center());
}

TEST_F(FrmControleCartaoTest, CaixasMarcamVariasLinhasOCabecalhoMarcaTodasEOLoteEEstornado)
{
    TFrmControleCartao frm;
    frm.show();
    ASSERT_EQ(frm.QryCartao.rowCount(), 3);
    // Starts from no ticked row, whatever the form selected on opening, so the codes below come
    // from the clicks alone.
    frm.grdCartao->clearSelection();
    clicarMarca(frm, 0);
    clicarMarca(frm, 2);
    EXPECT_EQ(frm.CodigosSelecionados(), QList<int>({1, 3})) << "each box adds its row";

    QHeaderView* cabecalho = frm.grdCartao->horizontalHeader();
    // The middle of section 0 in the header viewport's coordinates, which follow column width and
    // horizontal scrolling.
    const QPoint caixa(cabecalho->sectionViewportPosition(0) + cabecalho->sectionSize(0) / 2, cabecalho->height() / 2);
    // With rows 1 and 3 ticked, a partial selection, the first click completes it instead of
    // clearing it. The second clears all, and the third ticks all again for the settlement that
    // follows.
    QTest::mouseClick(cabecalho->viewport(), Qt::LeftButton, Qt::NoModifier, caixa);
    EXPECT_EQ(frm.CodigosSelecionados(), QList<int>({1, 2, 3}));
    QTest::mouseClick(cabecalho->viewport(), Qt::LeftButton, Qt::NoModifier, caixa);
    EXPECT_TRUE(frm.CodigosSelecionados().isEmpty());
    QTest::mouseClick(cabecalho->viewport(), Qt::LeftButton, Qt::NoModifier, caixa);

    // The bank amount is left as the dialog proposes it, the net, so no question about a
    // difference arises and no answer is queued.
    presenter.answerDialog([&](QDialog& d) {
        auto& lote = dynamic_cast<TFrmBaixarCartaoLote&>(d);
        lote.cbConta->setCurrentIndex(0);
        lote.btnConfirmar->click();
        return d.result();
    });
    frm.btnBaixar->click();
    // The three rows against one credit of their net, in one batch.
    EXPECT_EQ(linhas("SELECT COUNT(*), COUNT(DISTINCT LOTE_DOCUMENTO) FROM FIN_CARTAO WHERE QUITADO = 'SIM'"),
              QStringList({"3|1"}));
    // A single line is expected: with 177 received for a net of 177 there is no difference to
    // enter on a second one.
    EXPECT_EQ(linhas("SELECT VLR_CREDITO, DOCUMENTO STARTING 'LOTE-' FROM CONTA_CORRENTE_MOVIMENTO"),
              QStringList({"177|True"}));
    EXPECT_EQ(valor("SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = 3"), "677");
    EXPECT_TRUE(frm.CodigosSelecionados().isEmpty());

    frm.btnHistoricoClick();
    presenter.answer(true);
    presenter.clear();
    frm.btnEstornar->click();
    const auto perguntas = presenter.shown(ui::AutoPresenter::Kind::Dialog);
    ASSERT_FALSE(perguntas.isEmpty());
    EXPECT_EQ(perguntas[0].labels.value(1), "Estorno em Lote"); // the question, before its outcome
    EXPECT_EQ(valor("SELECT COUNT(*) FROM FIN_CARTAO WHERE QUITADO = 'NAO' AND STATUS_TRANSACAO = 'PENDENTE'"), "3");
    // the batch's credit stays, its reversal beside it
    EXPECT_EQ(linhas("SELECT DC, VLR_CREDITO, VLR_DEBITO FROM CONTA_CORRENTE_MOVIMENTO ORDER BY CODIGO"),
              QStringList({"CREDITO|177|0", "DEBITO|0|177"}));
    EXPECT_EQ(valor("SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = 3"), "500");
}

// A second click on a ticked row's box unticks it, however soon it follows the first: the clicks
// go in through the window as the mouse sends them (a quick second one also makes a double click).
TEST_F(FrmControleCartaoTest, SegundoCliqueNaCaixaMarcadaDesmarca)
{
    TFrmControleCartao frm;
    frm.show();
    // The clicks below go through the native window, which must be on screen to receive them;
    // windowHandle() is also null before that window is created.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frm));
    frm.grdCartao->clearSelection();
    QWindow* janela = frm.windowHandle();
    const QRect celula = frm.grdCartao->visualRect(frm.grdCartao->model()->index(1, 0));
    // Clicks on a QWindow take window coordinates, so the cell's middle is mapped from the
    // viewport up to the form.
    const QPoint caixa = frm.grdCartao->viewport()->mapTo(&frm, celula.center());
    struct Caso
    {
        const char* nome;
        std::function<void()> cliqueClique;
    };
    const Caso casos[] = {
        {"two clicks apart", [&] {
             QTest::mouseClick(janela, Qt::LeftButton, Qt::NoModifier, caixa);
             EXPECT_EQ(frm.CodigosSelecionados(), QList<int>({2})) << "the first click ticks";
             QTest::mouseClick(janela, Qt::LeftButton, Qt::NoModifier, caixa);
         }},
        {"two quick clicks", [&] { QTest::mouseDClick(janela, Qt::LeftButton, Qt::NoModifier, caixa); }},
    };
    // Each case must end with nothing ticked, as the next one starts from there: an odd number of
    // clicks would invert its result.
    for (const Caso& c : casos) {
        c.cliqueClique();
        EXPECT_TRUE(frm.CodigosSelecionados().isEmpty()) << c.nome;
    }
    // The other rows keep their boxes.
    clicarMarca(frm, 0);
    // Ticks and unticks row index 1, which is code 2, while code 1 stays ticked.
    QTest::mouseDClick(janela, Qt::LeftButton, Qt::NoModifier, caixa);
    EXPECT_EQ(frm.CodigosSelecionados(), QList<int>({1}));
}

TEST_F(FrmControleCartaoTest, UmaCaixaMarcadaAbreABaixaDaquelaLinha)
{
    TFrmControleCartao frm;
    frm.show();
    frm.grdCartao->selectRow(0);
    // Clearing the selection leaves row 0 as the current one, so the tick on row 1 is made with
    // the current row elsewhere. The dialog must open for the ticked instalment, 9/002.
    frm.grdCartao->clearSelection();
    clicarMarca(frm, 1);
    QString documento;
    presenter.answerDialog([&](QDialog& d) {
        // The cast to a reference throws if the batch form opens instead, so it also checks that
        // one ticked row leads to the single settlement.
        documento = dynamic_cast<TFrmBaixarCartao&>(d).edtDocumento->text();
        return int(QDialog::Rejected);
    });
    frm.btnBaixar->click();
    EXPECT_EQ(documento, "9/002");
}

// A settlement form that cannot be filled (its bank accounts cannot be read) is not shown; the
// failure is named with the error's text.
TEST_F(FrmControleCartaoTest, FalhaAoAbrirABaixaEAvisadaSemDialogo)
{
    TFrmControleCartao frm;
    frm.show();
    frm.grdCartao->selectRow(0);
    confirmar();
    // Dropped only after the list is loaded and a row selected, so the screen itself works and the
    // failure falls on opening the settlement.
    executar("DROP VIEW VIEW_CONTA_CORRENTE_DADOS");
    confirmar();
    presenter.clear();
    frm.btnBaixar->click();
    EXPECT_TRUE(dialogos().isEmpty()) << dialogos().join(',').toStdString();
    ASSERT_EQ(avisos().size(), 1) << avisos().join('\n').toStdString();
    EXPECT_TRUE(avisos().value(0).startsWith("Erro ao abrir formulário de baixa|")) << avisos().value(0).toStdString();
    // A warning reads as title, bar, text; section() from 1 takes all that follows the first bar.
    EXPECT_GT(avisos().value(0).section(QLatin1Char('|'), 1).size(), 0) << "the error's text follows";
    EXPECT_EQ(valor("SELECT COUNT(*) FROM FIN_CARTAO WHERE QUITADO = 'SIM'"), "0");
}

// The chart account is a lookup of VIEW_PLANOCONTAS by classification, name and type; a code that
// is none of its rows is refused and nothing is written.
TEST_F(FrmControleCartaoTest, PlanoDeContasEUmaBuscaDaVisaoDePlanos)
{
    // The key 10 and the classification 1.01.02 differ on purpose: the last check shows that the
    // instalment stores the classification.
    executar("INSERT INTO PLANO_CONTAS_DETALHES (CODIGO, CODIGO_PLANO, NOME, TIPO) VALUES (10, '1.01.02', "
             "'RECEBIMENTO CARTAO', 'ANALITICA')");
    TFrmBaixarCartao frm;
    frm.Abrir(1, false);
    frm.show();
    EXPECT_TRUE(frm.edtPlanoContas->SearchQuery.contains("FROM VIEW_PLANOCONTAS"));
    QStringList campos;
    for (int i = 0; i < frm.edtPlanoContas->SearchDialogFieldList().Count(); ++i)
        campos << frm.edtPlanoContas->SearchDialogFieldList()[i].FieldName;
    EXPECT_EQ(campos, QStringList({"CODIGO_PLANO", "NOME", "TIPO"}));
    EXPECT_EQ(frm.edtPlanoContas->ButtonKeyClickBtn, QKeyCombination(Qt::Key_F8));
    // Account and net are filled in first, so the chart account is the one thing left for F4 to
    // refuse.
    frm.cbConta->setCurrentIndex(0);
    frm.CalcularLiquido();

    // Set straight into the inner edit with no lookup run, so the refusal has to come from the
    // confirmation itself.
    frm.edtPlanoContas->Edit()->setText("TEXTO LIVRE");
    QTest::keyClick(&frm, Qt::Key_F4);
    EXPECT_TRUE(avisos().value(0).endsWith(QLatin1Char('|') + finance::TBaixaCartao::PlanoNaoEncontrado))
        << avisos().join('\n').toStdString();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM FIN_CARTAO WHERE QUITADO = 'SIM'"), "0");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CONTA_CORRENTE_MOVIMENTO"), "0");

    frm.edtPlanoContas->Edit()->setText("1.01.02");
    // Resolves the typed classification and fills the name beside it. The same form then settles
    // on F4, so the earlier refusal left it usable.
    frm.edtPlanoContas->RunQuickLookup();
    EXPECT_EQ(frm.findChild<QLineEdit*>("edtPlanoContasNome")->text(), "RECEBIMENTO CARTAO");
    QTest::keyClick(&frm, Qt::Key_F4);
    EXPECT_EQ(linhas("SELECT CODIGO, PLANO_CONTAS FROM FIN_CARTAO WHERE QUITADO = 'SIM'"), QStringList({"1|1.01.02"}));
}

// Esc in the settlement dialog over the hosted tab closes the dialog only; the tab keeps its list.
TEST_F(FrmControleCartaoTest, EscNoDialogoFechaSoODialogo)
{
    HospedeiroDeTeste janela;
    auto* aba = new QWidget(&janela);
    auto* frm = new TFrmControleCartao;
    frm->HospedarEmAba(&janela, aba);
    janela.show();
    frm->show();
    frm->grdCartao->selectRow(0);
    bool aberto = false;
    presenter.answerDialog([&](QDialog& d) {
        auto& baixa = dynamic_cast<TFrmBaixarCartao&>(d);
        // Esc is pressed inside a field, so it has to travel from there up to the dialog.
        baixa.edtTarifa->setFocus();
        QTest::keyClick(baixa.edtTarifa, Qt::Key_Escape);
        aberto = baixa.isVisible();
        return d.result();
    });
    frm->btnBaixar->click();
    // A request to close the tab may still be waiting as a posted event. Delivering it first gives
    // the empty list below its meaning.
    QCoreApplication::sendPostedEvents(&janela);
    EXPECT_FALSE(aberto);
    EXPECT_TRUE(janela.fechadas.isEmpty());
    EXPECT_EQ(frm->QryCartao.rowCount(), 3);
    // The counterpart: with no dialog open, the same key does reach the host, which records this
    // very tab.
    QTest::keyClick(frm->grdCartao, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(&janela);
    EXPECT_EQ(janela.fechadas, QList<QWidget*>({aba})) << "Esc on the tab itself still leaves it";
}

TEST_F(FrmControleCartaoTest, UmaLinhaAbreABaixaUnica)
{
    TFrmControleCartao frm;
    frm.show();
    frm.grdCartao->selectRow(0);
    QString liquido;
    presenter.answerDialog([&](QDialog& d) {
        auto& baixa = dynamic_cast<TFrmBaixarCartao&>(d);
        EXPECT_EQ(baixa.edtDocumento->text(), "9/001");
        // Net is 100,00 - 2,00, and the form carries it into the paid amount, read here before F4
        // settles with it.
        baixa.CalcularLiquido();
        liquido = baixa.edtValorPago->text();
        baixa.cbConta->setCurrentIndex(0);
        QTest::keyClick(&d, Qt::Key_F4);
        return d.result();
    });
    frm.btnBaixar->click();
    EXPECT_EQ(dialogos().value(0), "TFrmBaixarCartao");
    EXPECT_EQ(liquido, "98,00");
    EXPECT_EQ(linhas("SELECT CODIGO, VALOR_PAGO FROM FIN_CARTAO WHERE QUITADO = 'SIM'"), QStringList({"1|98"}));
    EXPECT_EQ(valor("SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = 3"), "598");

    // The screen must also be registered under its class name, the key by which the registry is
    // asked for it.
    app::TRegistroTelas registro;
    finance::RegistrarTelasFinanceiro(registro);
    EXPECT_TRUE(registro.Registrada("TFrmControleCartao"));
}

} // namespace
} // namespace tolv::test
