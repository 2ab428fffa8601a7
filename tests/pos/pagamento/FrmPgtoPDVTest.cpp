// The payment screen driven by its keys, offscreen, on a sale row of the database: cash with
// change, the conclusion refused while short, the species refused once paid, F11 and its button,
// Esc, two debit payments through the card dialog and store credit through its dialog.
#include "pos/pagamento/PagamentoFixture.h"

#include "app/log/SistemaMensagens.h"
#include "masterdata/pesquisa/IDBEditDialog.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSet.h"
#include "pos/pagamento/FrmGeraParcelasPDV.h"
#include "pos/pagamento/FrmGerarParcelaCartao.h"
#include "pos/pagamento/FrmPgtoPDV.h"
#include "pos/pagamento/FrmReceberChequePDV.h"
#include "pos/pagamento/FrmRecebimento.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QComboBox>
#include <QTest>
#include <QWindow>

namespace tolv::test {
namespace {

using core::Currency;

class FrmPgtoPDVTest : public PagamentoFixture
{
protected:
    void SetUp() override
    {
        PagamentoFixture::SetUp();
        configAnterior = app::TSistemaMensagens::ObterConfig();
        app::TConfigMensagem config;
        config.ExibirNomeUsuario = false;
        app::TSistemaMensagens::DefinirConfig(config);
        tela = std::make_unique<pos::TFrmPgtoPDV>();
        tela->FIDVenda = Venda;
        tela->Totais().FValorVenda = 100;
        tela->Totais().FValorProdutos = 100;
        tela->show();
        presenter.clear();
    }

    void TearDown() override
    {
        tela.reset();
        app::TSistemaMensagens::DefinirConfig(configAnterior);
        PagamentoFixture::TearDown();
    }

    void tecla(int key) { QTest::keyClick(tela.get(), Qt::Key(key)); }

    // The amount dialog answered with a typed amount and Enter.
    void responderValor(const QString& valor)
    {
        presenter.answerDialog([valor](QDialog& d) {
            auto& dialogo = dynamic_cast<pos::TFrmRecebimento&>(d);
            dialogo.edtValor->clear();
            QTest::keyClicks(dialogo.edtValor, valor);
            QTest::keyClick(dialogo.edtValor, Qt::Key_Return);
            return dialogo.result();
        });
    }

    void pagarEmDinheiro(const QString& valor)
    {
        responderValor(valor);
        tecla(Qt::Key_F1);
    }

    // A card row, a title and the sale's payment columns filled.
    void pagamentosGravados()
    {
        inserir(QStringLiteral("FIN_CTARECEBER"), {{"EMPRESA", 1}, {"IDVENDA", Venda}, {"ESPECIE", "CREDITOLOJA"},
                                                   {"VALOR", 40.0}});
        inserir(QStringLiteral("FIN_CARTAO"), {{"EMPRESA", 1}, {"IDVENDA", Venda}, {"ESPECIE", "CARTAO DEBITO"},
                                               {"VALOR", 60.0}});
        executar(QStringLiteral("UPDATE VENDAS SET VALORRECEBIDO = 100, VALORDINHEIRO = 1, TROCO = 1, "
                                "VALORCARTAODEBITO = 60, VALORCARTAOCREDITO = 1, VALORPRAZO = 40, VALORCHEQUE = 1, "
                                "VLR_PIX = 1, CARTAO_NUMERO_AUTORIZACAO = '9' WHERE CODIGO = :P0"),
                 {Venda});
    }

    QString colunasPagamento()
    {
        return linhas(QStringLiteral("SELECT VALORRECEBIDO, VALORDINHEIRO, TROCO, VALORCARTAODEBITO, "
                                     "VALORCARTAOCREDITO, VALORPRAZO, VALORCHEQUE, VLR_PIX, "
                                     "COALESCE(CARTAO_NUMERO_AUTORIZACAO, '-') FROM VENDAS WHERE CODIGO = :P0"),
                      {Venda})
            .value(0);
    }

    int linhasPagamento()
    {
        return valor(QStringLiteral("SELECT (SELECT COUNT(*) FROM FIN_CARTAO WHERE IDVENDA = :P0) + "
                                    "(SELECT COUNT(*) FROM FIN_CTARECEBER WHERE IDVENDA = :P0) FROM RDB$DATABASE"),
                     {Venda})
            .toInt();
    }

    QStringList mensagens()
    {
        QStringList m;
        for (const QString& a : avisos())
            if (!a.startsWith(QLatin1Char('|')))
                m << a;
        return m;
    }

    template <typename T = QWidget>
    T* w(const char* nome) const
    {
        T* controle = tela->findChild<T*>(QLatin1String(nome));
        EXPECT_NE(controle, nullptr) << nome;
        return controle;
    }
    QString texto(const char* nome) const { return w<QLabel>(nome)->text(); }

    std::unique_ptr<pos::TFrmPgtoPDV> tela;
    app::TConfigMensagem configAnterior;
};

TEST_F(FrmPgtoPDVTest, CashWithChangeConcludes)
{
    pagarEmDinheiro(QStringLiteral("150,00"));
    EXPECT_EQ(texto("lblAPagar"), QStringLiteral("R$ 100,00"));
    EXPECT_EQ(texto("lblRecebido"), QStringLiteral("R$ 150,00"));
    EXPECT_EQ(texto("lblReceber"), QStringLiteral("R$ 0,00"));
    EXPECT_TRUE(w("pnlTroco")->isVisible());
    EXPECT_EQ(texto("lblTroco"), QStringLiteral("R$ 50,00"));
    EXPECT_FALSE(w("pnlDesconto")->isVisible());
    EXPECT_TRUE(w<QPlainTextEdit>("memDetalhes")->toPlainText().contains(QStringLiteral("             Dinheiro:   150,00")));
    tecla(Qt::Key_F5);
    EXPECT_FALSE(tela->isVisible());
    EXPECT_EQ(tela->result(), QDialog::Accepted);
}

// Where the keyboard sends a key now: the focused control, else the active window.
QWidget* destinoDoTeclado()
{
    return QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
}

TEST_F(FrmPgtoPDVTest, F5AfterConfirmingTheCashAmountConcludesAtTheFirstPress)
{
    pagarEmDinheiro(QStringLiteral("100,00"));
    QWidget* alvo = destinoDoTeclado();
    QTest::keyClick(alvo && alvo->window() == tela.get() ? alvo : tela.get(), Qt::Key_F5);
    EXPECT_FALSE(tela->isVisible());
    EXPECT_EQ(tela->result(), QDialog::Accepted);
}

// The cashier's keys as the keyboard sends them, each to the window that has the keyboard focus at
// that moment: F1, the amount typed in the amount window, its confirmation (Enter, or F5 as its
// button says), then F5 at once on the payment screen, which concludes at the first press.
TEST_F(FrmPgtoPDVTest, F5TypedRightAfterTheCashAmountConcludesAtTheFirstPress)
{
    const auto teclar = [](Qt::Key ATecla, char ACaractere = 0) {
        QWindow* janela = QGuiApplication::focusWindow();
        ASSERT_NE(janela, nullptr) << "no window has the keyboard";
        if (ACaractere)
            QTest::keyClick(janela, ACaractere);
        else
            QTest::keyClick(janela, ATecla);
    };
    for (const Qt::Key confirmar : {Qt::Key_Return, Qt::Key_F5}) {
        SCOPED_TRACE(confirmar == Qt::Key_Return ? "Enter" : "F5");
        tela = std::make_unique<pos::TFrmPgtoPDV>();
        tela->FIDVenda = Venda;
        tela->Totais().FValorVenda = 100;
        tela->Totais().FValorProdutos = 100;
        tela->show();
        tela->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == tela->windowHandle(); }));
        bool digitadoNaJanelaDoValor = false;
        presenter.answerDialog([&](QDialog& d) {
            // A new modal window takes the keyboard, as the window manager gives it.
            d.activateWindow();
            digitadoNaJanelaDoValor =
                QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == d.windowHandle(); });
            for (const char c : QByteArray("100,00"))
                teclar(Qt::Key_unknown, c);
            teclar(confirmar);
            return d.result();
        });
        teclar(Qt::Key_F1);
        EXPECT_TRUE(digitadoNaJanelaDoValor);
        EXPECT_EQ(texto("lblRecebido"), QStringLiteral("R$ 100,00"));
        teclar(Qt::Key_F5);
        EXPECT_FALSE(tela->isVisible());
        EXPECT_EQ(tela->result(), QDialog::Accepted);
    }
}

// The card dialog's keys reach it whatever control has the focus: the payment form's lookup (where
// F8 leaves the focus after a search), the brand, the NSU and the grids.
TEST_F(FrmPgtoPDVTest, CardDialogKeysWorkFromEveryControlAndDebitIsTitledDebit)
{
    definirVenda(1, FormaDebito);
    const char* controles[] = {"forma", "cbBandeira", "edtNSU", "grdFatura"};
    for (const char* controle : controles) {
        SCOPED_TRACE(controle);
        responderValor(QStringLiteral("10"));
        QString subtitulo;
        presenter.answerDialog([&](QDialog& d) {
            auto& cartao = dynamic_cast<pos::TFrmGerarParcelaCartao&>(d);
            subtitulo = cartao.lblSubtitulo->text();
            QWidget* foco = QLatin1String(controle) == QLatin1String("forma")
                                ? static_cast<QWidget*>(cartao.IDBEditFormaPagto->Edit())
                                : cartao.findChild<QWidget*>(QLatin1String(controle));
            EXPECT_NE(foco, nullptr);
            if (!foco)
                return int(QDialog::Rejected);
            QTest::keyClick(foco, Qt::Key_F3);
            EXPECT_TRUE(cartao.FGerouParcelas);
            QTest::keyClick(foco, Qt::Key_F5);
            return cartao.result();
        });
        tecla(Qt::Key_F2);
        EXPECT_EQ(subtitulo, QStringLiteral("Gerar Parcelas Cartão de Debito (R$ 10,00)"));
    }
    EXPECT_EQ(tela->Totais().FDebito, Currency(40));
}

// Two brands of the register sharing one fiscal code (a shop's "VISA" and "VISA ELECTRON"): the
// card's invoice is one row, with its amount once, whichever of them was chosen.
TEST_F(FrmPgtoPDVTest, TwoBrandsOfOneFiscalCodeGiveOneInvoiceRow)
{
    executar(QStringLiteral("INSERT INTO CAD_BANDEIRACARTAO (ID, BANDEIRA, IDFISCAL) VALUES (3, 'VISA ELECTRON', 1)"));
    definirVenda(1, FormaDebito);
    responderValor(QStringLiteral("10"));
    QStringList faturas;
    presenter.answerDialog([&](QDialog& d) {
        auto& cartao = dynamic_cast<pos::TFrmGerarParcelaCartao&>(d);
        auto* grade = cartao.findChild<ui::DataGrid*>(QStringLiteral("grdFatura"));
        EXPECT_NE(grade, nullptr);
        if (!grade)
            return int(QDialog::Rejected);
        QTest::keyClick(grade, Qt::Key_F3);
        const QAbstractItemModel* modelo = grade->model();
        for (int linha = 0; modelo && linha < modelo->rowCount(); ++linha) {
            QStringList celulas;
            for (int coluna = 0; coluna < modelo->columnCount(); ++coluna)
                celulas << modelo->index(linha, coluna).data().toString();
            faturas << celulas.join(QLatin1Char('|'));
        }
        QTest::keyClick(grade, Qt::Key_F5);
        return cartao.result();
    });
    tecla(Qt::Key_F2);
    ASSERT_EQ(faturas.size(), 1) << faturas.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(faturas.first().contains(QStringLiteral("VISA"))) << faturas.first().toStdString();
    EXPECT_EQ(tela->Totais().FDebito, Currency(10));
}

// A brand the cashier does not pick is declared as "others" (the layout's last brand), never as the
// first brand of the list.
TEST_F(FrmPgtoPDVTest, TheCardDialogStartsOnTheOthersBrand)
{
    executar(QStringLiteral("INSERT INTO CAD_BANDEIRACARTAO (ID, BANDEIRA, IDFISCAL) VALUES (27, 'OUTROS', 27)"));
    definirVenda(1, FormaDebito);
    responderValor(QStringLiteral("10"));
    QString bandeira;
    presenter.answerDialog([&](QDialog& d) {
        auto* combo = d.findChild<QComboBox*>(QStringLiteral("cbBandeira"));
        EXPECT_NE(combo, nullptr);
        if (combo)
            bandeira = combo->currentText();
        return int(QDialog::Rejected);
    });
    tecla(Qt::Key_F2);
    EXPECT_EQ(bandeira, QStringLiteral("OUTROS"));
}

TEST_F(FrmPgtoPDVTest, ShortPaymentStaysOpen)
{
    pagarEmDinheiro(QStringLiteral("60"));
    EXPECT_EQ(texto("lblReceber"), QStringLiteral("R$ 40,00"));
    EXPECT_FALSE(w("pnlTroco")->isVisible());
    presenter.clear();
    tecla(Qt::Key_F5);
    EXPECT_TRUE(tela->isVisible());
    EXPECT_EQ(mensagens(), QStringList({"Conclusão da Venda|Valor pago é insuficiente para concluir venda."}));
}

TEST_F(FrmPgtoPDVTest, AmountDialogRefusesZero)
{
    presenter.answerDialog([](QDialog& d) {
        auto& dialogo = dynamic_cast<pos::TFrmRecebimento&>(d);
        EXPECT_EQ(dialogo.lblTitulo->text(), QStringLiteral("Dinheiro"));
        QTest::keyClick(dialogo.edtValor, Qt::Key_Return);
        EXPECT_TRUE(dialogo.isVisible());
        return int(QDialog::Rejected);
    });
    tecla(Qt::Key_F1);
    EXPECT_EQ(tela->Totais().FDinheiro, Currency(0));
    EXPECT_TRUE(avisos().filter(QStringLiteral("Nenhum valor informado.")).size() == 1) << avisos().join(QLatin1Char(';')).toStdString();
}

TEST_F(FrmPgtoPDVTest, SpeciesRefusedOncePaid)
{
    pagarEmDinheiro(QStringLiteral("100"));
    const struct
    {
        int tecla;
        const char* mensagem;
    } casos[] = {
        {Qt::Key_F1, "Recebimento Dinheiro|Não há saldo para receber em dinheiro"},
        {Qt::Key_F2, "Gerar Parcelas Cartão de Cradito ou Debito|Não há saldo para receber"},
        {Qt::Key_F3, "Gerar Parcelas Cartão de Cradito ou Debito|Não há saldo para receber"},
        {Qt::Key_F4, "Gerar Parcelas|Não há saldo para receber"},
        {Qt::Key_F6, "Recebimento em Cheque|Não há saldo para receber"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mensagem);
        presenter.clear();
        tecla(c.tecla);
        EXPECT_EQ(mensagens(), QStringList({QString::fromUtf8(c.mensagem)}));
    }
    EXPECT_TRUE(tela->isVisible());
}

TEST_F(FrmPgtoPDVTest, F11ClearsAtOnceAndTheButtonAsks)
{
    pagamentosGravados();
    tela->Totais().FPIX = Currency(1); // the PIX the row holds, as the screen is given it
    pagarEmDinheiro(QStringLiteral("10"));

    presenter.answer(false);
    w<QPushButton>("btnLimpar")->click();
    EXPECT_EQ(linhasPagamento(), 2);
    EXPECT_EQ(tela->Totais().FDinheiro, Currency(10));

    presenter.clear();
    tecla(Qt::Key_F11);
    for (const auto& d : presenter.shown()) // no question
        EXPECT_FALSE(d.kind == ui::AutoPresenter::Kind::Question || d.text.contains(QStringLiteral("Limpar os pagamentos")))
            << d.text.toStdString();
    EXPECT_EQ(linhasPagamento(), 0);
    // the PIX the row holds as received is no payment to clear: it stays with the sale, and says so
    EXPECT_EQ(colunasPagamento(), QStringLiteral("1|0|0|0|0|0|0|1|-"));
    EXPECT_EQ(texto("lblRecebido"), QStringLiteral("R$ 1,00"));
    EXPECT_EQ(mensagens().filter(QStringLiteral("O PIX de R$ 1,00 já recebido não foi limpo")).size(), 1)
        << mensagens().join(QLatin1Char('\n')).toStdString();

    pagamentosGravados();
    presenter.answer(true);
    w<QPushButton>("btnLimpar")->click();
    EXPECT_EQ(linhasPagamento(), 0);
}

// "Não" changes nothing: the payments stay and so does the screen.
TEST_F(FrmPgtoPDVTest, EscAnsweredNoStaysAndKeepsTheRows)
{
    pagamentosGravados();
    pagarEmDinheiro(QStringLiteral("10"));
    const QString antes = colunasPagamento();
    presenter.answer(false);
    tecla(Qt::Key_Escape);
    EXPECT_TRUE(tela->isVisible());
    EXPECT_EQ(linhasPagamento(), 2);
    EXPECT_EQ(colunasPagamento(), antes);
    EXPECT_EQ(tela->Totais().FDinheiro, Currency(10));
}

TEST_F(FrmPgtoPDVTest, SairAnsweredNoStaysAndYesClears)
{
    pagamentosGravados();
    presenter.answer(false);
    w<QPushButton>("btnSair")->click();
    EXPECT_TRUE(tela->isVisible());
    presenter.answer(true);
    w<QPushButton>("btnSair")->click();
    EXPECT_FALSE(tela->isVisible());
    EXPECT_EQ(tela->result(), QDialog::Rejected);
    EXPECT_EQ(linhasPagamento(), 0);
    EXPECT_EQ(tela->FIDVenda, 0);
}

TEST_F(FrmPgtoPDVTest, TwoDebitPaymentsAddUp)
{
    definirVenda(1, FormaDebito);
    for (const char* valor : {"30", "20"}) {
        responderValor(QString::fromLatin1(valor));
        presenter.answerDialog([](QDialog& d) {
            auto& cartao = dynamic_cast<pos::TFrmGerarParcelaCartao&>(d);
            cartao.edtNSU->setText(QStringLiteral("777"));
            QTest::keyClick(&cartao, Qt::Key_F3);
            QTest::keyClick(&cartao, Qt::Key_F5);
            return cartao.result();
        });
        tecla(Qt::Key_F2);
    }
    EXPECT_EQ(tela->Totais().FDebito, Currency(50));
    EXPECT_EQ(cartoes(), QStringList({"CARTAO DEBITO|30", "CARTAO DEBITO|20"}));
    EXPECT_EQ(texto("lblReceber"), QStringLiteral("R$ 50,00"));

    // more than what remains is refused before the card dialog, saying the balance
    responderValor(QStringLiteral("60"));
    presenter.clear();
    tecla(Qt::Key_F2);
    EXPECT_EQ(mensagens().value(1),
              QStringLiteral("Cartão de Crédito ou Débito|O valor informado (R$ 60,00) é maior que o saldo a receber "
                             "(R$ 50,00).\nInforme no cartão no máximo o saldo."));
    EXPECT_EQ(cartoes().size(), 2);
}

TEST_F(FrmPgtoPDVTest, StoreCreditThroughItsDialog)
{
    definirVenda(1, FormaCrediario);
    presenter.answerDialog([](QDialog& d) {
        auto& dialogo = dynamic_cast<pos::TFrmGeraParcelasPDV&>(d);
        EXPECT_EQ(dialogo.FValorReceber, Currency(100));
        QTest::keyClick(&dialogo, Qt::Key_F3);
        QTest::keyClick(&dialogo, Qt::Key_F5);
        return dialogo.result();
    });
    tecla(Qt::Key_F4);
    // The instalment due today is taken now in cash, as the screen tells; it stays owed until the
    // sale's payments are booked in the shift.
    EXPECT_EQ(titulos("VALOR, QUITADO").join(QLatin1Char(' ')), QStringLiteral("33.34|NAO 33.33|NAO 33.33|NAO"));
    EXPECT_EQ(mensagens().filter("Gerar Parcelas|"),
              QStringList{"Gerar Parcelas|Parcela com vencimento hoje: receba agora R$ 33,34 em dinheiro."});
    EXPECT_EQ(tela->Totais().FParcelas, Currency::parse("66,66"));
    EXPECT_EQ(tela->Totais().FDinheiro, Currency::parse("33,34"));
    EXPECT_TRUE(w<QPlainTextEdit>("memDetalhes")->toPlainText().contains("Parcelado (Crediário):    66,66"))
        << w<QPlainTextEdit>("memDetalhes")->toPlainText().toStdString();
    EXPECT_EQ(tela->FFormaPagtoParcela, QStringLiteral("CREDIARIO 3X"));
    tecla(Qt::Key_F5);
    EXPECT_EQ(tela->result(), QDialog::Accepted);
}

// A cheque typed with the sale's customer or without any: the cheque dialog, the payment screen
// and the sale's rows (what the document's <pag> reads) count it alike, and the change is the cash
// beyond what the cheque left to pay.
TEST_F(FrmPgtoPDVTest, AChequeCountsTheSameWithOrWithoutACustomer)
{
    for (int cliente : {1, 0}) {
        SCOPED_TRACE(cliente ? "com cliente" : "sem cliente");
        executar(QStringLiteral("DELETE FROM FIN_CTARECEBER WHERE IDVENDA = :P0"), {Venda});
        definirVenda(cliente, 0);
        tela->ZerarPagamentos();
        tela->Totais().FValorVenda = 100;
        QString rotulo;
        presenter.answerDialog([&rotulo](QDialog& d) {
            auto& dialogo = dynamic_cast<pos::TFrmReceberChequePDV&>(d);
            dialogo.NovoCheque();
            dialogo.QryCheques().setValue(QStringLiteral("CHQ_BANCO"), QStringLiteral("001"));
            dialogo.QryCheques().setValue(QStringLiteral("DOCUMENTO"), QStringLiteral("123456"));
            dialogo.QryCheques().setValue(QStringLiteral("VALOR"), 40);
            QTest::keyClick(&dialogo, Qt::Key_F5);
            rotulo = dialogo.findChild<QLabel*>(QStringLiteral("lblTotais"))->text();
            return dialogo.result();
        });
        tecla(Qt::Key_F6);
        EXPECT_EQ(rotulo, QStringLiteral("Cheques: 1 | Valor Total: R$ 40,00"));
        EXPECT_EQ(tela->Totais().FCheque, Currency(40));
        EXPECT_EQ(linhas(QStringLiteral("SELECT COALESCE(CLIENTE, 0), VALOR FROM FIN_CTARECEBER WHERE IDVENDA = :P0 "
                                        "AND ESPECIE = 'CHEQUE'"),
                         {Venda}),
                  QStringList({QStringLiteral("%1|40").arg(cliente)}));
        pagarEmDinheiro(QStringLiteral("60,04"));
        EXPECT_EQ(texto("lblRecebido"), QStringLiteral("R$ 100,04"));
        EXPECT_EQ(texto("lblTroco"), QStringLiteral("R$ 0,04"));
        EXPECT_EQ(linhas(QStringLiteral("SELECT VALORRECEBIDO, VALORDINHEIRO, TROCO, VALORCHEQUE FROM VENDAS "
                                        "WHERE CODIGO = :P0"),
                         {Venda}),
                  QStringList({"100.04|60|0.04|40"}));
    }
}

} // namespace
} // namespace tolv::test
