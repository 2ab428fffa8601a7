// Money that changed hands stays where the books see it, driven through the sale screen and the
// real payment dialogs on a non-fiscal terminal: a PIX confirmed as received survives F11, Esc
// answered "Não" and "Sim" and the sale's cancellation, and is booked once when the sale ends;
// instalments and card charges are never change: a form's surcharge or discount is the sale's, an
// instalment grid above what remains is refused in words.
#include "FechamentoFixture.h"

#include "platform/ui/DataSet.h"
#include "pos/pagamento/FrmPagamentoPIXPDV.h"
#include "support/ConferenciaLivros.h"

#include <QLabel>

namespace tolv::test {
namespace {

using core::Currency;

class PagamentoMantidoTest : public FechamentoFixture
{
protected:
    void configurarEmpresa() override
    {
        FechamentoFixture::configurarEmpresa();
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET RAZAO_SOCIAL = 'LOJA DO ZÉ LTDA', END_CEP = '80010-000', "
                                "PIX_CHAVE = '+5541999990000', PIX_IDBANCO = 4 WHERE EMPRESA = 1"));
        executar(QStringLiteral("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, SALDO) VALUES (4, 1, 0)"));
    }

    // Two rice items: 42,30.
    void venderDoisArroz()
    {
        abrir();
        vender(QStringLiteral("ARROZ"));
        vender(QStringLiteral("ARROZ"));
        ASSERT_EQ(venda(QStringLiteral("TOTAL_NF")), QStringLiteral("42.3"));
    }

    // F7 on the payment screen: the amount typed, its code confirmed with Enter.
    void pagarPIX(pos::TFrmPgtoPDV& t, const QString& valor)
    {
        presenter.answerDialog([valor](QDialog& d) {
            auto& dialogo = dynamic_cast<pos::TFrmRecebimento&>(d);
            dialogo.edtValor->clear();
            QTest::keyClicks(dialogo.edtValor, valor);
            QTest::keyClick(dialogo.edtValor, Qt::Key_Return);
            return dialogo.result();
        });
        presenter.answerDialog([](QDialog& d) {
            auto& janela = dynamic_cast<pos::TFrmPagamentoPIXPDV&>(d);
            QTest::keyClick(&janela, Qt::Key_Return);
            return janela.result();
        });
        QTest::keyClick(&t, Qt::Key_F7);
    }

    QString emTela(pos::TFrmPgtoPDV& t, const char* nome) { return t.findChild<QLabel*>(QLatin1String(nome))->text(); }

    QStringList banco4()
    {
        return linhas(QStringLiteral("SELECT DC, VLR_CREDITO FROM CONTA_CORRENTE_MOVIMENTO ORDER BY CODIGO"));
    }
};

TEST_F(PagamentoMantidoTest, AConfirmedPixStaysWithTheSaleThroughF11EscAndCancelAndIsBookedOnce)
{
    venderDoisArroz();
    QStringList passos;
    naTelaDePagamento([&](pos::TFrmPgtoPDV& t) {
        pagarPIX(t, QStringLiteral("5,00"));
        receber(t, presenter, Qt::Key_F1, QStringLiteral("10,00"));
        EXPECT_EQ(emTela(t, "lblRecebido"), QStringLiteral("R$ 15,00"));

        // F11 clears the cash, keeps the PIX and says so
        presenter.clear();
        QTest::keyClick(&t, Qt::Key_F11);
        EXPECT_EQ(t.Totais().FPIX, Currency(5));
        EXPECT_EQ(t.Totais().FDinheiro, Currency());
        EXPECT_EQ(emTela(t, "lblRecebido"), QStringLiteral("R$ 5,00"));
        EXPECT_EQ(avisos().filter(QStringLiteral("O PIX de R$ 5,00 já recebido não foi limpo")).size(), 1)
            << avisos().join('\n').toStdString();
        EXPECT_EQ(vendaLinha(QStringLiteral("VALORRECEBIDO, VALORDINHEIRO, VLR_PIX")), QStringLiteral("5|0|5"));

        // Esc answered "Não": nothing changes and the screen stays
        receber(t, presenter, Qt::Key_F1, QStringLiteral("7,00"));
        presenter.answer(false);
        QTest::keyClick(&t, Qt::Key_Escape);
        EXPECT_TRUE(t.isVisible());
        EXPECT_EQ(t.Totais().FDinheiro, Currency(7));
        EXPECT_EQ(vendaLinha(QStringLiteral("VALORRECEBIDO, VALORDINHEIRO, VLR_PIX")), QStringLiteral("12|7|5"));

        // Esc answered "Sim": the cash is cleared, the PIX stays, the screen leaves
        presenter.answer(true);
        QTest::keyClick(&t, Qt::Key_Escape);
        EXPECT_FALSE(t.isVisible());
        passos << QStringLiteral("esc");
    });
    tecla(Qt::Key_F5);
    ASSERT_EQ(passos, QStringList{"esc"});
    EXPECT_EQ(vendaLinha(QStringLiteral("STATUS, VALORRECEBIDO, VALORDINHEIRO, VLR_PIX")), QStringLiteral("ABERTO|5|0|5"));
    EXPECT_TRUE(tela->Venda().VendaIniciada());

    // The sale is not given up with the PIX in the shop's account.
    presenter.clear();
    presenter.answer(true); // were it asked, "Deseja cancelar venda atual?"
    tecla(Qt::Key_F6);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM VENDAS WHERE CODIGO = :P0"), {codigo}), QStringLiteral("1"));
    EXPECT_EQ(avisos().filter(QStringLiteral("R$ 5,00 já recebidos por PIX")).size(), 1) << avisos().join('\n').toStdString();
    EXPECT_TRUE(tela->Venda().VendaIniciada());

    // Concluded with the rest in cash: the PIX is booked once, in the shift and in the bank.
    naTelaDePagamento([&](pos::TFrmPgtoPDV& t) {
        EXPECT_EQ(t.Totais().FPIX, Currency(5));
        receber(t, presenter, Qt::Key_F1, QStringLiteral("37,30"));
        QTest::keyClick(&t, Qt::Key_F5);
    });
    tecla(Qt::Key_F5);
    EXPECT_FALSE(tela->Venda().VendaIniciada()) << avisos().join('\n').toStdString();
    EXPECT_EQ(vendaLinha(QStringLiteral("STATUS, VALORRECEBIDO, VALORDINHEIRO, TROCO, VLR_PIX")),
              QStringLiteral("FATURADO|42.3|37.3|0|5"));
    EXPECT_EQ(linhasCaixa(), (QStringList{QStringLiteral("DINHEIRO|37.3"), QStringLiteral("PIX|5")}));
    EXPECT_EQ(banco4(), QStringList{QStringLiteral("CREDITO|5")});
    EXPECT_EQ(ConferirLivros(banco()), QStringList());
}

// The store-credit dialog: F3 generates the titles of the sale's form and F5 saves them.
void gerarParcelas(ui::AutoPresenter& p)
{
    p.answerDialog([](QDialog& d) {
        auto& dialogo = dynamic_cast<pos::TFrmGeraParcelasPDV&>(d);
        QTest::keyClick(&dialogo, Qt::Key_F3);
        QTest::keyClick(&dialogo, Qt::Key_F5);
        return dialogo.result();
    });
}

// A store-credit form with a 10 % surcharge and one with a 10 % discount over a sale of 42,30:
// the titles are the sale, whose total carries the surcharge as its other charges or the discount
// with its own; nothing is handed out as change, nothing is left to pay in cash, and the shift
// books what the titles are.
TEST_F(PagamentoMantidoTest, AStoreCreditFormsSurchargeOrDiscountIsTheSalesAndGivesNoChange)
{
    const struct
    {
        const char* nome;
        const char* taxa;
        const char* total;    // the sale's total, the titles' and the shift's
        const char* desconto; // the sale's discount
        const char* aPagar;   // "A PAGAR" on the payment screen
    } casos[] = {{"acréscimo", "ACRESCIMO = 10", "46.53", "0", "R$ 46,53"},
                 {"desconto", "DESCONTO = 10", "38.07", "4.23", "R$ 38,07"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        executar(QStringLiteral("UPDATE CAD_FORMAPAGTO SET ACRESCIMO = 0, DESCONTO = 0 WHERE CODIGO = 10"));
        executar(QStringLiteral("UPDATE CAD_FORMAPAGTO SET %1 WHERE CODIGO = 10").arg(QLatin1String(c.taxa)));
        venderDoisArroz();
        executar(QStringLiteral("UPDATE VENDAS SET ID_CLIENTE = 40, ID_FORMAPAGTO = 10 WHERE CODIGO = :P0"), {codigo});
        const QString total = QString::fromLatin1(c.total);
        naTelaDePagamento([&](pos::TFrmPgtoPDV& t) {
            gerarParcelas(presenter);
            QTest::keyClick(&t, Qt::Key_F4);
            EXPECT_EQ(emTela(t, "lblAPagar"), QString::fromLatin1(c.aPagar));
            EXPECT_EQ(emTela(t, "lblReceber"), QStringLiteral("R$ 0,00"));
            EXPECT_EQ(t.Totais().FTroco, Currency());
            QTest::keyClick(&t, Qt::Key_F5);
        });
        tecla(Qt::Key_F5);
        EXPECT_FALSE(tela->Venda().VendaIniciada()) << avisos().join('\n').toStdString();
        EXPECT_EQ(vendaLinha(QStringLiteral("STATUS, TOTAL_NF, VLR_DESCONTO, VALORRECEBIDO, VALORDINHEIRO, TROCO, VALORPRAZO")),
                  QStringLiteral("FATURADO|%1|%2|%1|0|0|%1").arg(total, QLatin1String(c.desconto)));
        EXPECT_EQ(valor(QStringLiteral("SELECT SUM(VALOR) FROM FIN_CTARECEBER WHERE IDVENDA = :P0"), {codigo}), total);
        EXPECT_EQ(linhasCaixa(), QStringList{QStringLiteral("PRAZO|") + total});
        EXPECT_EQ(ConferirLivros(banco()), QStringList());
    }
}

// A credit card form with a 10 % surcharge: the card's rows are the sale, no change.
TEST_F(PagamentoMantidoTest, ACreditCardFormsSurchargeIsTheSalesAndGivesNoChange)
{
    forma(30, "CREDITO 2X", "FPCARTAOCREDITO", {30, 60});
    executar(QStringLiteral("UPDATE CAD_FORMAPAGTO SET ACRESCIMO = 10 WHERE CODIGO = 30"));
    venderDoisArroz();
    executar(QStringLiteral("UPDATE VENDAS SET ID_CLIENTE = 40, ID_FORMAPAGTO = 30 WHERE CODIGO = :P0"), {codigo});
    naTelaDePagamento([&](pos::TFrmPgtoPDV& t) {
        presenter.answerDialog([](QDialog& d) {
            auto& dialogo = dynamic_cast<pos::TFrmRecebimento&>(d);
            dialogo.edtValor->clear();
            QTest::keyClicks(dialogo.edtValor, QStringLiteral("42,30"));
            QTest::keyClick(dialogo.edtValor, Qt::Key_Return);
            return dialogo.result();
        });
        presenter.answerDialog([](QDialog& d) {
            auto& cartao = dynamic_cast<pos::TFrmGerarParcelaCartao&>(d);
            cartao.edtNSU->setText(QStringLiteral("123456"));
            QTest::keyClick(&cartao, Qt::Key_F3);
            QTest::keyClick(&cartao, Qt::Key_F5);
            return cartao.result();
        });
        QTest::keyClick(&t, Qt::Key_F3);
        EXPECT_EQ(emTela(t, "lblAPagar"), QStringLiteral("R$ 46,53"));
        EXPECT_EQ(emTela(t, "lblRecebido"), QStringLiteral("R$ 46,53"));
        // The summary says what makes the products' 42,30 into the 46,53 to pay.
        EXPECT_TRUE(t.Totais().Memo().contains(QStringLiteral("   Acréscimo da forma:     4,23")))
            << t.Totais().Memo().join('\n').toStdString();
        EXPECT_EQ(t.Totais().FTroco, Currency());
        QTest::keyClick(&t, Qt::Key_F5);
    });
    tecla(Qt::Key_F5);
    EXPECT_FALSE(tela->Venda().VendaIniciada()) << avisos().join('\n').toStdString();
    EXPECT_EQ(vendaLinha(QStringLiteral("STATUS, TOTAL_NF, VALORRECEBIDO, VALORDINHEIRO, TROCO, VALORCARTAOCREDITO")),
              QStringLiteral("FATURADO|46.53|46.53|0|0|46.53"));
    EXPECT_EQ(valor(QStringLiteral("SELECT SUM(VALOR) FROM FIN_CARTAO WHERE IDVENDA = :P0"), {codigo}), "46.53");
    EXPECT_EQ(linhasCaixa(), QStringList{QStringLiteral("C-CREDITO|46.53")});
    EXPECT_EQ(ConferirLivros(banco()), QStringList());
}

// An instalment typed above what remains (the first of three, 14,10 each, made 80,00 over a sale of 42,30) is
// refused in words when saved, as the cheques are; the payment screen does not take what the
// titles pay beyond the sale as change either, and F11 clears them.
TEST_F(PagamentoMantidoTest, AnInstalmentGridAboveWhatRemainsIsRefusedAndNeverChange)
{
    venderDoisArroz();
    executar(QStringLiteral("UPDATE VENDAS SET ID_CLIENTE = 40, ID_FORMAPAGTO = 10 WHERE CODIGO = :P0"), {codigo});
    QStringList recusas;
    naTelaDePagamento([&](pos::TFrmPgtoPDV& t) {
        presenter.answerDialog([&](QDialog& d) {
            auto& dialogo = dynamic_cast<pos::TFrmGeraParcelasPDV&>(d);
            QTest::keyClick(&dialogo, Qt::Key_F3);
            ui::DataSet& parcelas = dialogo.QryParcelas();
            parcelas.setCurrentRow(0);
            parcelas.edit();
            parcelas.setValue(QStringLiteral("VALOR"), 80);
            parcelas.post();
            presenter.clear();
            QTest::keyClick(&dialogo, Qt::Key_F5);
            recusas = avisos();
            EXPECT_TRUE(dialogo.isVisible());
            return int(QDialog::Rejected);
        });
        QTest::keyClick(&t, Qt::Key_F4);
        EXPECT_EQ(t.Totais().FTroco, Currency());
        presenter.clear();
        QTest::keyClick(&t, Qt::Key_F5);
        EXPECT_TRUE(t.isVisible());
        EXPECT_EQ(avisos().filter(QStringLiteral("não dão troco")).size(), 1) << avisos().join('\n').toStdString();
        QTest::keyClick(&t, Qt::Key_F11);
        EXPECT_EQ(t.Totais().FParcelas, Currency());
        receber(t, presenter, Qt::Key_F1, QStringLiteral("50,00"));
        QTest::keyClick(&t, Qt::Key_F5);
    });
    tecla(Qt::Key_F5);
    EXPECT_EQ(recusas.filter(QStringLiteral("As parcelas pagam R$ 108,20 da venda, mais que o saldo a receber (R$ 42,30)."))
                  .size(),
              1)
        << recusas.join('\n').toStdString();
    EXPECT_EQ(vendaLinha(QStringLiteral("STATUS, TOTAL_NF, VALORDINHEIRO, TROCO, VALORPRAZO")),
              QStringLiteral("FATURADO|42.3|42.3|7.7|0"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM FIN_CTARECEBER WHERE IDVENDA = :P0"), {codigo}), "0");
    EXPECT_EQ(ConferirLivros(banco()), QStringList());
}

} // namespace
} // namespace tolv::test
