/*
 * Drives the safe's window, its opening dialog and its movement dialog by clicks, keystrokes and
 * queued answers, then compares what they show with what the database holds. A dialog's script is
 * queued before the click that opens it, and a question's answer before the click that asks it,
 * because both are consumed inside that click. Starting data comes from fixture helpers, plain SQL
 * or the finance services, so a test can set the stored balance and the statement lines apart. The
 * presenter records the texts it shows, and the tests search that record for messages.
 */
#include "finance/FinanceiroFixture.h"

#include "app/principal/RegistroTelas.h"
#include "finance/caixa/SangriaSuprimento.h"
#include "finance/RegistroTelasFinanceiro.h"
#include "finance/cofre/FrmAbreCofre.h"
#include "finance/cofre/FrmCofre.h"
#include "finance/cofre/Cofre.h"
#include "finance/cofre/FrmMovimentacaoContas.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSetModel.h"
#include "support/ConferenciaLivros.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <utility>

namespace tolv::test {
namespace {

using finance::TFrmAbreCofre;
using finance::TFrmCofre;
using finance::TfrmMovimentacaoContas;

class FrmCofreTest : public FinanceiroFixture
{
protected:
    // Every text shown (messages, questions, dialogs), one entry each.
    QStringList mostrados() const
    {
        // Title, text and labels end up in a single string, so one search finds a message
        // whichever of the three carried it.
        QStringList textos;
        for (const auto& s : presenter.shown())
            textos << s.title + QLatin1Char('|') + s.text + QLatin1Char('|') + s.labels.join(QLatin1Char('|'));
        return textos;
    }

    // Matches a fragment of any recorded entry, old ones included, so a message from an earlier
    // step can satisfy a later check.
    bool mostrou(const QString& texto) const
    {
        for (const QString& m : mostrados())
            if (m.contains(texto))
                return true;
        return false;
    }

    // Works the movement dialog: amount, document, direction, the destination of that index.
    void movimentar(TFrmCofre& frm, const char* valor, bool sangria, int destino, QString* saldoMostrado = nullptr)
    {
        // Queued here and run inside the click at the end of this method. The arguments are
        // captured by value, but saldoMostrado is still a pointer, so its target has to outlive
        // that click.
        presenter.answerDialog([=, this](QDialog& d) {
            // A cast to a reference throws std::bad_cast if some other dialog opens, so the script
            // cannot go on with the wrong form.
            auto& m = dynamic_cast<TfrmMovimentacaoContas&>(d);
            // Read before anything is typed or confirmed, so the caller gets the balance as it
            // stood before this movement.
            if (saldoMostrado)
                *saldoMostrado = m.lblSaldoAtual->text();
            (sangria ? m.rbSangria : m.rbSuprimento)->click();
            m.cmbDestino->setCurrentIndex(destino);
            m.edtValor->setText(QString::fromUtf8(valor));
            m.edtDocumento->setText(QStringLiteral("DOC-1"));
            presenter.answer(true); // "Confirma a movimentação?"
            m.btnConfirmar->click();
            return QDialog::Rejected;
        });
        frm.SpeedButton6->click();
    }
};

// The footer's balance says what it counts: the conferred statement; a checkout's withdrawal still
// waiting for its shift's conference is in the safe's balance (the movement dialog's "Saldo Atual")
// and the footer says so, with both amounts.
TEST_F(FrmCofreTest, RodapeDizOQueContaComASangriaAguardandoConferencia)
{
    // The stored balance and the conferred opening line are written separately. The footer adds up
    // lines while the dialog reads the stored figure, so both must start at 619 for the difference
    // to come from the withdrawal alone.
    criarCofre(7, "619");
    executar("INSERT INTO COFRE_MOVIMENTO (ID_COFRE, ID_EMPRESA, HISTORICO, DC, VL_CREDITO, VL_DEBITO, ESPECIE, CONFERIDO) "
             "VALUES (7, 1, 'Saldo Inicial Cofre', 'CREDITO', 619, 0, 'DINHEIRO', 'SIM')");
    criarCaixa(31, QStringLiteral("CAIXA02"), QDate::currentDate(), "100");
    finance::TDadosOperacaoCaixa s;
    s.IdCaixa = 31;
    s.Valor = 52;
    s.TipoConta = finance::TTipoOrigem::Cofre;
    s.IdConta = 7;
    s.Conta = QStringLiteral("COFRE 7");
    finance::TSangriaSuprimento(banco(), contexto()).GravarSangria(s);

    TFrmCofre frm;
    frm.show();
    EXPECT_EQ(frm.findChild<QLabel*>(QStringLiteral("lblSaldo"))->text(), "Saldo Conferido");
    // The 52 is already in the stored balance, 619 + 52 = 671, but its line is not conferred yet,
    // so the footer's own figure stays at 619.
    EXPECT_EQ(frm.edtSaldo->text(), "619,00");
    EXPECT_EQ(frm.lblAguardando->text(), "Saldo do cofre: R$ 671,00, dos quais R$ 52,00 aguardam a conferência do caixa.");
    EXPECT_EQ(valor("SELECT SALDO_FINAL FROM COFRE WHERE CODIGO = 7"), "671");
}

// A checkout's supply of 20,00 from the safe has left it: the statement already lacks it, the
// footer says nothing waits and the conference grid has no line for it; a withdrawal of 15,00
// beside it is what the footer and the grid show as waiting.
TEST_F(FrmCofreTest, SuprimentoNoExtratoNaHoraSangriaAguardandoConferencia)
{
    criarCofre(7, "100");
    executar("INSERT INTO COFRE_MOVIMENTO (ID_COFRE, ID_EMPRESA, HISTORICO, DC, VL_CREDITO, VL_DEBITO, ESPECIE, CONFERIDO) "
             "VALUES (7, 1, 'Saldo Inicial Cofre', 'CREDITO', 100, 0, 'DINHEIRO', 'SIM')");
    criarCaixa(31, QStringLiteral("CAIXA02"), QDate::currentDate(), "0");
    finance::TDadosOperacaoCaixa s;
    s.IdCaixa = 31;
    s.Valor = 20;
    s.TipoConta = finance::TTipoOrigem::Cofre;
    s.IdConta = 7;
    s.Conta = QStringLiteral("COFRE 7");
    finance::TSangriaSuprimento(banco(), contexto(), [](auto, const auto&) {}).GravarSuprimento(s);

    TFrmCofre frm;
    frm.show();
    // 100 - 20 = 80 at once: a supply needs no conference, unlike the withdrawal further down.
    EXPECT_EQ(frm.edtSaldo->text(), "80,00");
    EXPECT_EQ(frm.lblAguardando->text(), QString());
    EXPECT_EQ(frm.QryConfereCofre.rowCount(), 0);

    // The shift started with 0, so this 15 comes out of the 20 supplied above; the supply has to
    // be recorded first.
    s.Valor = 15;
    finance::TSangriaSuprimento(banco(), contexto(), [](auto, const auto&) {}).GravarSangria(s);
    // A second window loads its figures after the withdrawal, so the check does not depend on the
    // first one refreshing itself. The conferred balance stays at 80, and 80 + 15 gives the 95 in
    // the label.
    TFrmCofre outra;
    outra.show();
    EXPECT_EQ(outra.edtSaldo->text(), "80,00");
    EXPECT_EQ(outra.lblAguardando->text(), "Saldo do cofre: R$ 95,00, dos quais R$ 15,00 aguardam a conferência do caixa.");
    ASSERT_EQ(outra.QryConfereCofre.rowCount(), 1);
    auto* modelo = outra.JvDBGrid1->dataModel();
    EXPECT_EQ(modelo->index(0, 3).data().toString(), "SANGRIA RECEBIDA - Caixa ID 31 - Mov 2");
    EXPECT_EQ(modelo->index(0, 5).data().toString(), "15,00");
}

// Takes one safe through a whole period: opened with 1.000,00, 100,00 out to the shift, 40,00
// back, then closed and carried on with 940,00. Each step starts from the balance the previous one
// left, so the steps cannot be reordered.
TEST_F(FrmCofreTest, AbreMovimentaEFechaOCofre)
{
    criarCaixa(31, QStringLiteral("CAIXA02"), QDate(2026, 12, 14), "0");
    TFrmCofre frm;
    frm.show();
    EXPECT_EQ(frm.windowTitle(), "Cofre");
    EXPECT_EQ(frm.Empresa(), 1);
    // The opening and closing buttons exclude each other, depending on whether a safe is open.
    // isVisibleTo asks whether the button would show with the form, so the answer does not hang on
    // the window really being on screen.
    EXPECT_TRUE(frm.SpeedButton2->isVisibleTo(&frm));
    EXPECT_FALSE(frm.btnFechaCofre->isVisibleTo(&frm));
    EXPECT_EQ(frm.edtSaldo->text(), "0,00");

    // The amount takes digits and "," only; Backspace empties it.
    presenter.answerDialog([this](QDialog& d) {
        auto& a = dynamic_cast<TFrmAbreCofre&>(d);
        EXPECT_EQ(a.btnOK->text(), "F2 (Concluir)");
        EXPECT_EQ(a.EditID->text(), "5");
        EXPECT_FALSE(a.EditID->isEnabled());
        QTest::keyClicks(a.EditValor, "12x3");
        QTest::keyClick(a.EditValor, Qt::Key_Backspace);
        EXPECT_EQ(a.EditValor->text(), "");
        // The thousands dot is dropped as it is typed and the comma kept, so the amount is still
        // one thousand.
        QTest::keyClicks(a.EditValor, "1.000,00");
        EXPECT_EQ(a.EditValor->text(), "1000,00");
        // The field turns the typed letters into capitals, and the safe still opens with them.
        QTest::keyClicks(a.EditSenha, "segredo");
        EXPECT_EQ(a.EditSenha->text(), "SEGREDO");
        QTest::keyClick(&a, Qt::Key_F2);
        return QDialog::Rejected;
    });
    frm.SpeedButton2->click();
    // No script left over proves that the dialog opened and was worked; had the click opened
    // nothing, the expectations inside the script would never have run.
    EXPECT_EQ(presenter.pendingAnswers(), 0);
    ASSERT_GT(frm.CofreAberto(), 0);
    EXPECT_FALSE(frm.SpeedButton2->isVisibleTo(&frm));
    EXPECT_TRUE(frm.btnFechaCofre->isVisibleTo(&frm));
    EXPECT_EQ(frm.edtSaldo->text(), "1.000,00");
    EXPECT_EQ(frm.QryValoresCofre.rowCount(), 1);

    // 100,00 to the shift: the statement and the next showing follow.
    QString saldo;
    // Index 0 is shift 31, the one destination this test has created.
    movimentar(frm, "100", true, 0, &saldo);
    EXPECT_EQ(saldo, "Saldo Atual: R$ 1.000,00");
    EXPECT_TRUE(mostrou("Movimentação realizada com sucesso!")) << mostrados().join('\n').toStdString();
    // Credits and debits are shown as running sums of the period: 1.000,00 in, 100,00 out, 900,00
    // left.
    EXPECT_EQ(frm.edtCredito->text(), "1.000,00");
    EXPECT_EQ(frm.edtDebito->text(), "100,00");
    EXPECT_EQ(frm.edtSaldo->text(), "900,00");
    // Opens the dialog again just to read its balance and leaves without confirming, so nothing
    // moves here.
    presenter.answerDialog([&](QDialog& d) {
        saldo = dynamic_cast<TfrmMovimentacaoContas&>(d).lblSaldoAtual->text();
        return QDialog::Rejected;
    });
    frm.SpeedButton6->click();
    EXPECT_EQ(saldo, "Saldo Atual: R$ 900,00");
    // ... and back from the shift.
    movimentar(frm, "40", false, 0);
    // 900 + 40 = 940, on the screen and in the stored balance alike.
    EXPECT_EQ(frm.edtSaldo->text(), "940,00");
    EXPECT_EQ(valor("SELECT SALDO_FINAL FROM COFRE"), "940");
    // The shift sees the same two movements from the other side: the safe's withdrawal of 100 is
    // its supply, and the safe's supply of 40 is its withdrawal.
    EXPECT_EQ(linhas("SELECT VLR_SUPRIMENTO, VLR_SANGRIA FROM CAIXA WHERE ID = 31"), QStringList({"100|40"}));

    // Closing carries the balance into a new period.
    const int anterior = frm.CofreAberto();
    presenter.clear();
    presenter.answer(true);
    frm.btnFechaCofre->click();
    // The question breaks its line with a lone \r while the closing message uses \n; the search is
    // literal, so the two must not be swapped.
    EXPECT_TRUE(mostrou(QStringLiteral("ATENÇÃO: Maria Caixa\rDeseja realmente encerrar esse COFRE?")))
        << mostrados().join('\n').toStdString();
    // CofreAberto() is read after the click and so gives the new period's number; the old one had
    // to be kept beforehand.
    EXPECT_TRUE(mostrou(QStringLiteral("COFRE Nº %1 foi fechado.\nNovo COFRE Nº %2 foi aberto com saldo de R$ 940,00")
                            .arg(anterior)
                            .arg(frm.CofreAberto())))
        << mostrados().join('\n').toStdString();
    EXPECT_NE(frm.CofreAberto(), anterior);
    EXPECT_TRUE(frm.btnFechaCofre->isVisibleTo(&frm));
    EXPECT_EQ(frm.edtSaldo->text(), "940,00");

    app::TRegistroTelas registro;
    finance::RegistrarTelasFinanceiro(registro);
    EXPECT_TRUE(registro.Registrada("TFrmCofre"));
}

// A safe is open, but there is neither a shift nor a bank account to move money to, so the button
// answers with a message instead of the dialog.
TEST_F(FrmCofreTest, SemDestinoODialogoNaoAbre)
{
    criarCofre(7, "50");
    TFrmCofre frm;
    frm.show();
    EXPECT_EQ(frm.CofreAberto(), 7);
    EXPECT_FALSE(frm.SpeedButton2->isVisibleTo(&frm));
    EXPECT_TRUE(frm.btnFechaCofre->isVisibleTo(&frm));
    presenter.clear();
    frm.SpeedButton6->click();
    // Compares the qualified class name as text. If the class or its namespace is renamed, this
    // string has to follow, or the check can no longer catch the dialog opening.
    for (const auto& s : presenter.shown())
        EXPECT_NE(s.className, "tolv::finance::TfrmMovimentacaoContas") << "the dialog opened";
    EXPECT_TRUE(mostrou("Nenhum destino disponível para movimentação!")) << mostrados().join('\n').toStdString();
}

// Runs the movement dialog without the safe's window, through a rejected amount, a cancel that is
// taken back and a cancel that is confirmed.
TEST_F(FrmCofreTest, ConfirmarMostraOErroEFicaAberto)
{
    criarCofre(7, "50");
    criarBanco(3, "0");
    TfrmMovimentacaoContas frm;
    // Type and number of the origin must be set before Executar, because the title, the origin
    // label and the history text are built from them.
    frm.FTipoOrigem = TfrmMovimentacaoContas::TTipoOrigem::toCofre;
    frm.FIdOrigem = 7;
    presenter.answerDialog([this](QDialog& d) {
        auto& m = dynamic_cast<TfrmMovimentacaoContas&>(d);
        EXPECT_EQ(m.windowTitle(), "MOVIMENTAÇÃO DE COFRE");
        EXPECT_EQ(m.lblOrigem->text(), "Cofre #7");
        EXPECT_EQ(m.cmbEspecie->currentText(), "DINHEIRO");
        // No direction has been clicked yet, so withdrawal is the default. Choosing supply below
        // rewrites the text with the two ends swapped.
        EXPECT_EQ(m.edtHistorico->text(), "SANGRIA DE COFRE #7 PARA MERCADO BOM PRECO - Ag: 1234 Cc: 56789");
        m.rbSuprimento->click();
        EXPECT_EQ(m.edtHistorico->text(), "SUPRIMENTO DE MERCADO BOM PRECO - Ag: 1234 Cc: 56789 PARA COFRE #7");
        m.edtValor->setText("abc");
        m.btnConfirmar->click();
        EXPECT_TRUE(mostrou("Erro: Valor inválido!")) << mostrados().join('\n').toStdString();
        EXPECT_TRUE(m.isVisible());
        // Answering no leaves the dialog open with the typed amount untouched; the yes that
        // follows closes it.
        presenter.answer(false); // "Deseja cancelar a movimentação?"
        m.btnCancelar->click();
        EXPECT_TRUE(m.isVisible());
        EXPECT_EQ(m.edtValor->text(), "abc");
        presenter.answer(true);
        m.btnCancelar->click();
        EXPECT_FALSE(m.isVisible());
        // Accepted is returned although the dialog was cancelled, so the false expected from
        // Executar has to come from the form itself.
        return QDialog::Accepted;
    });
    EXPECT_FALSE(frm.Executar());
    EXPECT_EQ(valor("SELECT COUNT(*) FROM COFRE_MOVIMENTO"), "0");
}

// "Confirma a movimentação?" answered Sim after another terminal blocked the user while the question
// stood: the movement is refused where it writes, in the user's words, the dialog stays open with
// what was typed and nothing is written; the block lifted, the same confirmation moves the money.
TEST_F(FrmCofreTest, TransferenciaRecusadaNaEscritaComODialogoAberto)
{
    const auto aberto = finance::TCofre(banco(), contexto()).Abrir(5, QStringLiteral("segredo"), core::Currency::parse("50"));
    ASSERT_TRUE(aberto.Ok());
    criarBanco(3, "0");
    // Answers as the fixture's presenter; the next question runs `aoPerguntar` first.
    struct Apresentador : ui::AutoPresenter
    {
        std::function<void()> aoPerguntar;
        bool question(const QString& titulo, const QString& texto, ui::DefaultAnswer padrao) override
        {
            // std::exchange empties the hook before running it, so it fires for one question only;
            // the second confirmation goes ahead without blocking the user again.
            if (aoPerguntar)
                std::exchange(aoPerguntar, {})();
            return AutoPresenter::question(titulo, texto, padrao);
        }
    } apresentador;
    const ui::ScopedPresenter ativo(apresentador);
    // Hides the fixture's mostrou, which searches the fixture's own presenter; while this test
    // runs, the messages go to apresentador.
    const auto mostrou = [&](const QString& trecho) {
        for (const auto& s : apresentador.shown())
            if (s.text.contains(trecho) || s.labels.join(QLatin1Char('|')).contains(trecho))
                return true;
        return false;
    };
    // Balances of both ends plus the safe's line codes: a changed balance or an added line would
    // show up in the comparison.
    const QStringList antes = linhas("SELECT CODIGO, SALDO FROM CONTA_CORRENTE") + linhas("SELECT CODIGO, SALDO_FINAL FROM COFRE")
                              + linhas("SELECT CODIGO FROM COFRE_MOVIMENTO");

    TfrmMovimentacaoContas frm;
    frm.FTipoOrigem = TfrmMovimentacaoContas::TTipoOrigem::toCofre;
    frm.FIdOrigem = aberto.Codigo;
    apresentador.answerDialog([&](QDialog& d) {
        auto& m = dynamic_cast<TfrmMovimentacaoContas&>(d);
        m.edtValor->setText(QStringLiteral("30,00"));
        m.edtDocumento->setText(QStringLiteral("DOC-1"));
        // Set just before confirming, so the user is still allowed when the click starts and
        // blocked by the time the answer comes back. A check made only before the question would
        // miss it.
        apresentador.aoPerguntar = [this] { executar(QStringLiteral("UPDATE CAD_USUARIO SET BLOQUEADO = 'SIM' WHERE CODIGO = 5")); };
        apresentador.answer(true); // "Confirma a movimentação?"
        m.btnConfirmar->click();
        EXPECT_TRUE(mostrou(QStringLiteral("O usuário Maria Caixa está bloqueado.")));
        EXPECT_TRUE(m.isVisible());
        EXPECT_EQ(m.edtValor->text(), "30,00");
        EXPECT_EQ(linhas("SELECT CODIGO, SALDO FROM CONTA_CORRENTE") + linhas("SELECT CODIGO, SALDO_FINAL FROM COFRE")
                      + linhas("SELECT CODIGO FROM COFRE_MOVIMENTO"),
                  antes);

        // Nothing is typed again: the second confirmation uses the values the refused one left in
        // the fields, and the account goes from 0 to 30.
        executar(QStringLiteral("UPDATE CAD_USUARIO SET BLOQUEADO = 'NAO' WHERE CODIGO = 5"));
        apresentador.answer(true);
        m.btnConfirmar->click();
        EXPECT_TRUE(mostrou(QStringLiteral("Movimentação realizada com sucesso!")));
        return QDialog::Accepted;
    });
    EXPECT_TRUE(frm.Executar());
    EXPECT_EQ(valor("SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = 3"), "30");
    EXPECT_TRUE(LivrosEmOrdem(banco()));
}

// What a dialog over the safe's window wrote into the safe (one opened from the menu too) shows
// once the window is active again, without "Consultar Valores".
TEST_F(FrmCofreTest, FiguresFollowADialogClosedOverTheScreen)
{
    TFrmCofre frm;
    frm.show();
    presenter.answerDialog([this](QDialog& d) {
        auto& a = dynamic_cast<TFrmAbreCofre&>(d);
        QTest::keyClicks(a.EditValor, "50,00");
        QTest::keyClicks(a.EditSenha, "segredo");
        QTest::keyClick(&a, Qt::Key_F2);
        return QDialog::Rejected;
    });
    frm.SpeedButton2->click();
    ASSERT_EQ(frm.edtSaldo->text(), "50,00");
    // The window has to be active before the dialog takes over, otherwise returning to it would
    // not count as a new activation.
    frm.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frm));

    QDialog dialogo;
    dialogo.show();
    dialogo.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialogo));
    // What the dialog wrote: a counted cash line of 30,00 into the safe.
    executar("INSERT INTO COFRE_MOVIMENTO (CODIGO, ID_COFRE, ID_EMPRESA, DC, VL_CREDITO, ESPECIE, CONFERIDO) "
             "VALUES ((SELECT COALESCE(MAX(CODIGO), 0) + 1 FROM COFRE_MOVIMENTO), :P0, 1, 'CREDITO', 30, 'DINHEIRO', 'SIM')",
             {frm.CofreAberto()});
    // The line is already in the table, yet the screen keeps the old figure; this shows that the
    // later change to 50 + 30 = 80 comes from the activation and not from the insert.
    EXPECT_EQ(frm.edtSaldo->text(), "50,00");
    dialogo.close();
    frm.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frm));
    EXPECT_EQ(frm.edtSaldo->text(), "80,00");
}

} // namespace
} // namespace tolv::test
