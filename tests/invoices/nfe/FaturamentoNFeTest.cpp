/*
 * Exercises the payment plan of an NF-e against a database: generating, validating, redating and
 * deleting it, for receivables and for card transactions. A test registers its payment forms,
 * inserts a sale, hands the sale's row to TFaturamentoNFe and reads FIN_CTARECEBER or FIN_CARTAO
 * back as text. The sale's code links these steps. The row is a copy taken when the sale was
 * inserted, so a test that changes the sale afterwards must put the new value into the row too.
 */
#include "invoices/nfe/NFeTestSupport.h"

#include "app/parcelas/QuitacaoParcela.h"
#include "invoices/nfe/LinhaBanco.h"
#include "masterdata/financeiro/FrmCadFormaPagto.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DataControls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace tolv;
using invoices::TFaturamentoNFe;
using Tipo = invoices::TRetornoFaturamento::TTipo;

namespace {

// Shares one TFaturamentoNFe and the code of the latest sale among the helpers. A test working
// with two sales has to keep the first code in a variable of its own, because venda() moves codigo
// on.
class FaturamentoNFeTest : public test::NFeFixture
{
protected:
    // A sale of customer aCliente, form aForma, total aTotal, issued aEmissao; its row.
    db::Row venda(int aForma, double aTotal, const QDate& aEmissao = QDate(2026, 3, 25), int aCliente = 10)
    {
        // The values fill :P0 to :P4 in list order. A customer of 0 is stored as NULL, which gives
        // the sale without a customer, whereas a form of 0 is stored as 0. The code is incremented
        // first, so codigo already names this sale when venda() returns.
        executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, TIPO_NF, ID_CLIENTE, ID_FORMAPAGTO, ID_VENDEDOR, EMISSAO, "
                                "TOTAL_NF, NUMERO_NOTAFISCAL, ID_CAIXA) VALUES (:P0, 1, 'NFE', :P1, :P2, 3, :P3, :P4, 0, 7)"),
                 {++codigo, aCliente > 0 ? QVariant(aCliente) : QVariant(), aForma, aEmissao, aTotal});
        // Read back instead of built by hand, so the row also has the columns the INSERT does not
        // name.
        return ler(codigo);
    }
    db::Row ler(int aVenda)
    {
        // The read has its own transaction, committed before the row is returned, so this helper
        // leaves none open while the test goes on.
        db::Transaction t(banco());
        t.start();
        db::Row r = invoices::nfe::LerLinha(t, QStringLiteral("SELECT * FROM VENDAS WHERE CODIGO = :C"), {{QStringLiteral("C"), aVenda}});
        t.commit();
        return r;
    }
    QStringList receber(int aVenda)
    {
        // Gives one text per instalment with the columns joined by "|", as in
        // "1|1/001|24/04/2026|33.33|NAO|CREDITOLOJA". The ORDER BY matters because the lists are
        // compared position by position.
        return linhas(QStringLiteral("SELECT PARCELA, DOCUMENTO, VENCIMENTO, VALOR, QUITADO, ESPECIE FROM FIN_CTARECEBER "
                                     "WHERE IDVENDA = :P0 ORDER BY PARCELA"),
                      {aVenda});
    }

    void SetUp() override
    {
        // The base fixture goes first, since the service is then built on its banco().
        NFeFixture::SetUp();
        faturamento = std::make_unique<TFaturamentoNFe>(banco());
    }

    // Googletest builds a new fixture for each test, so the count restarts and the first sale of a
    // test is 1.
    int codigo = 0;
    std::unique_ptr<TFaturamentoNFe> faturamento;
};

// Each case: the form (days, surcharge, minimum, due day), the total and the issue date; the
// receivables written, or the message that stopped them.
TEST_F(FaturamentoNFeTest, GerarParcelasReceber)
{
    struct Caso
    {
        const char* nome;
        // Days from the issue to each due date, one instalment per entry. From 25/03/2026, 30 days
        // give 24/04/2026. An empty list is refused.
        QList<int> dias;
        // The surcharge is a percentage of the total; the minimum is an amount of money that an
        // instalment must reach.
        double acrescimo, minima;
        // Day of the month that replaces the computed one, 0 leaving it alone. It can fall before
        // the issue (25/03 with day 10 gives 10/03) and is held to the month's end (31 in April
        // gives 30/04).
        int vencimentoDia;
        double total;
        QDate emissao;
        // The rows as receber() returns them, with %1 standing for the sale's code, known only
        // once the sale is inserted.
        QStringList esperado;
        // Empty when the plan is expected to be written.
        QString mensagem;
        const char* centavos = "U"; // the form's ARREDONDAR
    };
    const QDate marco(2026, 3, 25);
    // Shares are cut to the cent and one instalment takes what is left. For 100 in three, 33.33
    // twice leaves 33.34. With 10 % the sum is 110: 36.66 twice leaves 36.68. For 34, three times
    // 11.33 is 33.99, and the missing cent goes to the first with "P" or to the last with "U".
    const Caso casos[] = {
        {"tres dias", {30, 60, 90}, 0, 0, 0, 100, marco,
         {"1|%1/001|24/04/2026|33.33|NAO|CREDITOLOJA", "2|%1/002|24/05/2026|33.33|NAO|CREDITOLOJA",
          "3|%1/003|23/06/2026|33.34|NAO|CREDITOLOJA"}, {}},
        {"acrescimo", {30, 60, 90}, 10, 0, 0, 100, marco,
         {"1|%1/001|24/04/2026|36.66|NAO|CREDITOLOJA", "2|%1/002|24/05/2026|36.66|NAO|CREDITOLOJA",
          "3|%1/003|23/06/2026|36.68|NAO|CREDITOLOJA"}, {}},
        // Due on the issue day and still owed: the issue settles it with its cash.
        {"a vista", {0}, 0, 0, 0, 80, marco, {"1|%1/001|25/03/2026|80|NAO|CREDITOLOJA"}, {}},
        {"dia 10", {0}, 0, 0, 10, 80, marco, {"1|%1/001|10/03/2026|80|NAO|CREDITOLOJA"}, {}},
        {"dia 31 em abril", {0}, 0, 0, 31, 80, QDate(2026, 4, 15), {"1|%1/001|30/04/2026|80|NAO|CREDITOLOJA"}, {}},
        {"minima", {30, 60, 90}, 0, 50, 0, 100, marco, {},
         "Não atingiu parcela minima exigida pelo sistema. \r\n\r\nParcela minima exigida...: R$ 50,00\r\n"
         "Parcela do cliente.......: R$ 33,33"},
        {"sem dias", {}, 0, 0, 0, 100, marco, {},
         " Quantidades de parcelas abaixo de 1. Não é possível prosseguir.\r\n\r\nVerifique o cadastro da forma de "
         "pagamento, no campo \"PRAZOS\" "},
        {"sem saldo", {30}, 0, 0, 0, 0, marco, {}, "Não há saldo disponivel para gerar faturas."},
        {"centavos na primeira", {30, 60, 90}, 0, 0, 0, 34, marco,
         {"1|%1/001|24/04/2026|11.34|NAO|CREDITOLOJA", "2|%1/002|24/05/2026|11.33|NAO|CREDITOLOJA",
          "3|%1/003|23/06/2026|11.33|NAO|CREDITOLOJA"}, {}, "P"},
        {"centavos na ultima", {30, 60, 90}, 0, 0, 0, 34, marco,
         {"1|%1/001|24/04/2026|11.33|NAO|CREDITOLOJA", "2|%1/002|24/05/2026|11.33|NAO|CREDITOLOJA",
          "3|%1/003|23/06/2026|11.34|NAO|CREDITOLOJA"}, {}, "U"},
    };
    // Each case gets a form and a sale of its own, from form 11 on, so no plan of an earlier case
    // stands in the way of the next.
    int forma = 10;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The local variable hides the fixture's method of the same name, hence "this->".
        this->forma(++forma, QStringLiteral("FBOLETO"), c.dias, c.acrescimo, c.minima, c.vencimentoDia);
        // Set before generating, because the plan depends on it for the instalment that takes the
        // odd cents.
        executar(QStringLiteral("UPDATE CAD_FORMAPAGTO SET ARREDONDAR = :P0 WHERE CODIGO = :P1"),
                 {QLatin1String(c.centavos), forma});
        const db::Row v = venda(forma, c.total, c.emissao);
        const auto r = faturamento->GerarParcelasReceber(v);
        EXPECT_EQ(r.Mensagem, c.mensagem);
        QStringList esperado;
        for (const QString& linha : c.esperado)
            esperado << linha.arg(codigo);
        // For a refused case the expected list is empty, so this also proves that nothing was
        // written.
        EXPECT_EQ(receber(codigo), esperado);
        if (!c.mensagem.isEmpty())
            EXPECT_EQ(r.Titulo, TFaturamentoNFe::TituloReceber);
    }
}

// "Centavos" chosen in the payment-term register reaches the NF-e's plan: a form saved on the
// register's screen with "Primeira Parcela" puts the cent 21,15 leaves in two on the first
// instalment, with "Última Parcela" on the last.
TEST_F(FaturamentoNFeTest, CentavosEscolhidosNoCadastroChegamAoPlanoDaNFe)
{
    const struct
    {
        const char* centavos; // the radio button clicked
        // Half of 21.15 is 10.575, cut to 10.57; twice that is 21.14, and the cent left makes one
        // of the two 10.58.
        QStringList valores;
    } casos[] = {
        {"Primeira Parcela", {"10.58", "10.57"}},
        {"Última Parcela", {"10.57", "10.58"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.centavos);
        masterdata::TFrmCadFormaPagto frm;
        frm.show();
        QApplication::setActiveWindow(&frm);
        // The keys and clicks below rely on focus, which needs an active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frm));
        frm.ExecutarNovo();
        QTest::keyClicks(frm.EditNome, QStringLiteral("BOLETO 30/60"));
        // Finds the radio group by object name and clicks the button with the given caption. The
        // ASSERT inside leaves just the lambda, not the test: a missing group is recorded as a
        // failure and the steps after the call still run.
        const auto clicar = [&](const char* grupo, const QString& texto) {
            auto* radios = frm.findChild<ui::DbRadioGroup*>(QLatin1String(grupo));
            ASSERT_NE(radios, nullptr) << grupo;
            for (QAbstractButton* b : radios->buttons())
                if (b->text() == texto) {
                    QTest::mouseClick(b, Qt::LeftButton);
                    return;
                }
            ADD_FAILURE() << "no button " << texto.toStdString();
        };
        clicar("rgTipoPagamento", QStringLiteral("Boleto Bancário"));
        clicar("rgArredondar", QString::fromUtf8(c.centavos));
        frm.EditDias->setFocus();
        ASSERT_TRUE(frm.QryDias.isEditing());
        QTest::keyClicks(frm.EditDias, QStringLiteral("30"));
        frm.btnIncluirDiaClick();
        QTest::keyClicks(frm.EditDias, QStringLiteral("60"));
        // The 60 is typed but not added with the button, unlike the 30, so saving has to take it
        // as well. Without it the plan would have one instalment, not the two expected.
        QTest::keyClick(frm.EditDias, Qt::Key_F5);
        // Back in browsing state means the form was saved. Otherwise the MAX(CODIGO) below would
        // pick another form.
        ASSERT_EQ(frm.EstadoAtual(), app::TEstadoFormulario::efNavegacao);
        const int forma = valor(QStringLiteral("SELECT MAX(CODIGO) FROM CAD_FORMAPAGTO")).toInt();

        const db::Row v = venda(forma, 21.15);
        ASSERT_TRUE(faturamento->GerarParcelasReceber(v).ok());
        EXPECT_EQ(linhas(QStringLiteral("SELECT VALOR FROM FIN_CTARECEBER WHERE IDVENDA = :P0 ORDER BY PARCELA"), {codigo}),
                  c.valores);
    }
}

// "Gerar" settles nothing: the instalment due on the day of issue is owed like the others until
// the issue takes its cash into an open drawer (no word asks for the money yet: the draft may be
// left, the document refused or denied).
TEST_F(FaturamentoNFeTest, ParcelaDoDiaFicaEmAbertoAteAEmissao)
{
    // The 0 makes the first instalment due on the day of issue. 51.70 halves evenly into 25.85, so
    // rounding plays no part here.
    forma(2, "FBOLETO", {0, 30});
    const db::Row v = venda(2, 51.7, QDate(2026, 3, 25));
    EXPECT_TRUE(faturamento->GerarParcelasReceber(v).ok());
    EXPECT_EQ(linhas(QStringLiteral("SELECT PARCELA, QUITADO, VALOR, VALOR_PAGO, VALOR_SALDO, DATA_PAGTO, BANCO_CAIXA "
                                    "FROM FIN_CTARECEBER WHERE IDVENDA = :P0 ORDER BY PARCELA"),
                     {codigo}),
              (QStringList{"1|NAO|25.85|0|25.85|<null>|CAIXA", "2|NAO|25.85|0|25.85|<null>|CAIXA"}));
    EXPECT_TRUE(linhas(QStringLiteral("SELECT CODIGO FROM CAIXA_MOVIMENTO")).isEmpty());
}

// An instalment settled (here as the issue settles the one due that day) keeps the day it was paid
// as its due date: a date typed over it in the payment tab is not stored (as for a settled card
// instalment); the open one takes it.
TEST_F(FaturamentoNFeTest, ParcelaQuitadaGuardaOVencimento)
{
    forma(2, "FBOLETO", {0, 30});
    const db::Row v = venda(2, 100, QDate(2026, 3, 25));
    faturamento->GerarParcelasReceber(v);
    {
        db::Transaction t(banco());
        t.start();
        // Settles inside the caller's transaction and returns the amount: 50, half of 100, as the
        // second instalment is due 30 days later. The commit has to come before the service is
        // asked to change the dates.
        EXPECT_EQ(app::QuitarEntrada(t, 1, codigo, QDate(2026, 3, 25), QDate(2026, 3, 25)), core::Currency(50));
        t.commit();
    }
    // No filter on the sale is needed, as this test inserts a single one.
    const int quitada = valor("SELECT CODIGO FROM FIN_CTARECEBER WHERE PARCELA = 1").toInt();
    const int aberta = valor("SELECT CODIGO FROM FIN_CTARECEBER WHERE PARCELA = 2").toInt();
    EXPECT_FALSE(faturamento->AlterarVencimentoReceber(codigo, quitada, QDate(2026, 4, 10)));
    EXPECT_TRUE(faturamento->AlterarVencimentoReceber(codigo, aberta, QDate(2026, 5, 10)));
    EXPECT_EQ(linhas("SELECT PARCELA, QUITADO, VENCIMENTO, DATA_PAGTO FROM FIN_CTARECEBER ORDER BY PARCELA"),
              (QStringList{"1|SIM|25/03/2026|25/03/2026", "2|NAO|10/05/2026|<null>"}));
}

// A surcharge makes the plan exceed the sale: 100 plus 10 % is 110 in instalments against a total
// still at 100. Validation reports the 10 as information, while a sale without instalments gets a
// different message.
TEST_F(FaturamentoNFeTest, AcrescimoFazParcelasPassaremDoTotalEAValidacaoAvisa)
{
    forma(2, "FBOLETO", {30, 60, 90}, 10);
    const db::Row v = venda(2, 100);
    EXPECT_EQ(faturamento->ValidarPagamento(v).Mensagem, "Nenhuma parcela encontrada para validação");
    ASSERT_TRUE(faturamento->GerarParcelasReceber(v).ok());
    // ValorParcelas() and GerouParcelas() take no sale: they answer from what the service holds
    // after generating.
    EXPECT_DOUBLE_EQ(faturamento->ValorParcelas().toDouble(), 110);
    EXPECT_TRUE(faturamento->GerouParcelas());
    const auto r = faturamento->ValidarPagamento(v);
    EXPECT_EQ(r.Tipo, Tipo::Informacao);
    EXPECT_EQ(r.Mensagem, "Divergência nos valores:\r\nTotal Parcelas: R$ 110,00\r\nTotal NFe: R$ 100,00\r\nDiferença: R$ 10,00");
}

// Generation stops at a missing form, a missing customer or a plan that already exists. Deleting
// the plan clears the rows and the service's own flag.
TEST_F(FaturamentoNFeTest, ConferenciasAntesDeGerar)
{
    forma(2, "FBOLETO", {30});
    const auto semForma = faturamento->GerarParcelasReceber(venda(0, 100));
    EXPECT_EQ(semForma.Mensagem, "É necessário informar a forma de pagamento");
    EXPECT_EQ(semForma.Titulo, "Contas a Receber");
    EXPECT_EQ(faturamento->GerarParcelasReceber(venda(2, 100, QDate(2026, 3, 25), 0)).Mensagem, "É necessário informar um cliente");
    const db::Row v = venda(2, 100);
    ASSERT_TRUE(faturamento->GerarParcelasReceber(v).ok());
    EXPECT_TRUE(faturamento->ValidarPagamento(v).ok());
    const auto segunda = faturamento->GerarParcelasReceber(v);
    EXPECT_EQ(segunda.Tipo, Tipo::Aviso);
    EXPECT_EQ(segunda.Mensagem, "Fatura já existe");
    // The refused second call added nothing: one row, not two. codigo is that of v here, since v
    // was the last sale inserted.
    EXPECT_EQ(receber(codigo).size(), 1);
    faturamento->ExcluirParcelasReceber(codigo);
    EXPECT_TRUE(receber(codigo).isEmpty());
    EXPECT_FALSE(faturamento->GerouParcelas());
}

TEST_F(FaturamentoNFeTest, CartaoGeraConfereETrocarParaDinheiroApagaNaAtualizacao)
{
    forma(5, "FPCARTAOCREDITO", {30, 60});
    forma(6, "FPCARTAODEBITO", {1});
    db::Row v = venda(5, 100);
    EXPECT_EQ(faturamento->ValidarPagamento(v).Mensagem, "Nenhuma transação de cartão encontrada");
    // The form comes from the argument, not from the row: 0 is refused although the row carries
    // form 5.
    EXPECT_EQ(faturamento->GerarParcelasCartao(v, 0, "CREDITO", 1, "123").Mensagem, "É necessário informar a forma de pagamento");
    EXPECT_EQ(faturamento->FormasCartao("DEBITO").size(), 1);
    EXPECT_EQ(faturamento->FormasCartao("CREDITO").first().value("CODIGO").toInt(), 5);
    ASSERT_TRUE(faturamento->GerarParcelasCartao(v, 5, "CREDITO", 1, "NSU9").ok());
    // The brand passed was 1, the ID in CAD_BANDEIRACARTAO, while the instalments store 0, the
    // code kept for that brand.
    EXPECT_EQ(linhas("SELECT PARCELA, VALOR, ESPECIE, TIPO_CARTAO, CARTAO_NSU, CARTAO_BANDEIRA, DOCUMENTO FROM FIN_CARTAO "
                     "ORDER BY PARCELA"),
              (QStringList{QStringLiteral("1|50|CARTAO CREDITO|CREDITO|NSU9|0|%1/001").arg(codigo),
                           QStringLiteral("2|50|CARTAO CREDITO|CREDITO|NSU9|0|%1/002").arg(codigo)}));
    EXPECT_TRUE(faturamento->ValidarPagamento(v).ok());
    const auto again = faturamento->GerarParcelasCartao(v, 5, "CREDITO", 1, "NSU9");
    EXPECT_EQ(again.Mensagem, "Já foi gerado a parcela para esse cartão.");
    EXPECT_EQ(again.Titulo, "Cartão de Credito ou Debito");
    // Two instalments under the same NSU make one group.
    const QList<db::Row> grupos = faturamento->GruposCartao(codigo);
    ASSERT_EQ(grupos.size(), 1);
    // The group names the brand picked (its instalments keep the brand's fiscal code).
    EXPECT_EQ(grupos.first().value("NOME_BANDEIRA").toString(), valor("SELECT BANDEIRA FROM CAD_BANDEIRACARTAO WHERE ID = 1"));
    EXPECT_EQ(faturamento->ParcelasCartao(codigo, "NSU9").size(), 2);

    // Still a card: the refresh keeps the rows and the card columns.
    v.insert("CARTAO_TPBANDEIRA", 1);
    EXPECT_EQ(faturamento->AtualizarPagamento(v), "FPCARTAOCREDITO");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM FIN_CARTAO"), "2");
    EXPECT_EQ(v.value("CARTAO_TPBANDEIRA").toInt(), 1);

    // The table and the row are both changed, as the row does not follow the UPDATE.
    executar("UPDATE VENDAS SET ID_FORMAPAGTO = 1 WHERE CODIGO = :P0", {codigo});
    v.insert("ID_FORMAPAGTO", 1);
    // The refresh changes the row it is given as well as the tables: on leaving the card it
    // deletes the transactions and empties the card column in v.
    EXPECT_EQ(faturamento->AtualizarPagamento(v), "FPDINHEIRO");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM FIN_CARTAO"), "0");
    EXPECT_TRUE(v.value("CARTAO_TPBANDEIRA").isNull());
    EXPECT_FALSE(TFaturamentoNFe::MostraPagamento("FPDINHEIRO"));
    // Cash needs no instalments, so validation passes with none.
    EXPECT_TRUE(faturamento->ValidarPagamento(v).ok());
}

TEST_F(FaturamentoNFeTest, CartaoComValorDiferenteDoTotalEReceberApagadoAoTrocarParaCartao)
{
    forma(2, "FPCREDITOLOJA", {30});
    forma(5, "FPCARTAODEBITO", {1});
    db::Row v = venda(2, 100);
    ASSERT_TRUE(faturamento->GerarParcelasReceber(v).ok());
    // Just the row gets the new form, the table still holding 2: the refresh goes by the row when
    // it drops the receivables.
    v.insert("ID_FORMAPAGTO", 5);
    faturamento->AtualizarPagamento(v);
    EXPECT_TRUE(receber(codigo).isEmpty());
    ASSERT_TRUE(faturamento->GerarParcelasCartao(v, 5, "DEBITO", 1, "1").ok());
    // Lowered after the card plan of 100 was made, which leaves the 10 of difference that
    // validation must report.
    executar("UPDATE VENDAS SET TOTAL_NF = 90 WHERE CODIGO = :P0", {codigo});
    v.insert("TOTAL_NF", 90.0);
    EXPECT_EQ(faturamento->ValidarPagamento(v).Mensagem,
              "Divergência no pagamento com cartão:\r\nTotal Cartão: R$ 100,00\r\nTotal NFe: R$ 90,00\r\nDiferença: R$ 10,00");
    faturamento->ExcluirParcelasCartao(codigo);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM FIN_CARTAO"), "0");
}

} // namespace

// A due date or a card credit date typed in the payment tab is stored on that row only, and only
// on a row of the sale (an open one, for a card instalment).
TEST_F(FaturamentoNFeTest, VencimentoDigitadoVaiSoParaALinhaDaVenda)
{
    forma(2, "FBOLETO", {30, 60});
    forma(5, "FPCARTAOCREDITO", {30, 60});
    const db::Row boleto = venda(2, 100);
    // Kept now, because the next venda() overwrites codigo.
    const int vendaBoleto = codigo;
    ASSERT_TRUE(faturamento->GerarParcelasReceber(boleto).ok());
    const db::Row cartao = venda(5, 100);
    const int vendaCartao = codigo;
    ASSERT_TRUE(faturamento->GerarParcelasCartao(cartao, 5, "CREDITO", 1, "NSU1").ok());
    // PARCELA alone identifies the row, since one sale has receivables and the other has card
    // instalments.
    const int receber1 = valor("SELECT CODIGO FROM FIN_CTARECEBER WHERE PARCELA = 1").toInt();
    const int cartao1 = valor("SELECT CODIGO FROM FIN_CARTAO WHERE PARCELA = 1").toInt();
    const int cartao2 = valor("SELECT CODIGO FROM FIN_CARTAO WHERE PARCELA = 2").toInt();
    executar("UPDATE FIN_CARTAO SET QUITADO = 'SIM' WHERE CODIGO = :P0", {cartao2});

    struct Caso
    {
        const char* nome;
        bool cartao;
        int venda, linha;
        QDate data;
        bool gravada;
    };
    const QDate maio(2026, 5, 15);
    // The order and the dates matter. The first case on a row stores 15/05, and later refused ones
    // on that row try another date (16/05, 17/05 or an invalid one), so a date stored by mistake
    // would show in the final lists. The settled card instalment is offered 15/05 and must stay at
    // 24/05.
    const Caso casos[] = {
        {"receber da venda", false, vendaBoleto, receber1, maio, true},
        {"receber de outra venda", false, vendaCartao, receber1, maio.addDays(1), false},
        {"data invalida", false, vendaBoleto, receber1, QDate(), false},
        {"cartao aberto", true, vendaCartao, cartao1, maio, true},
        {"cartao quitado", true, vendaCartao, cartao2, maio, false},
        {"cartao de outra venda", true, vendaBoleto, cartao1, maio.addDays(2), false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const bool gravada = c.cartao ? faturamento->AlterarVencimentoCartao(c.venda, c.linha, c.data)
                                      : faturamento->AlterarVencimentoReceber(c.venda, c.linha, c.data);
        EXPECT_EQ(gravada, c.gravada);
    }
    // The second instalment was not touched and keeps the 60 days from 25/03, which is 24/05.
    EXPECT_EQ(linhas("SELECT PARCELA, VENCIMENTO FROM FIN_CTARECEBER ORDER BY PARCELA"),
              (QStringList{"1|15/05/2026", "2|24/05/2026"}));
    EXPECT_EQ(linhas("SELECT PARCELA, VENCIMENTO FROM FIN_CARTAO ORDER BY PARCELA"),
              (QStringList{"1|15/05/2026", "2|24/05/2026"}));
}
