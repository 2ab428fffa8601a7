// The sale screen's cash summary: its lines from given figures, and the figures of a shift made by
// the test (what counts as sold, cancelled, reinforced and withdrawn, and whose).
#include "pos/venda/VendaFixture.h"

#include "finance/caixa/FechamentoCaixa.h"
#include "finance/caixa/ResumoFinanceiroCaixa.h"
#include "pos/fechamento/RelatorioCaixaPDV.h"
#include "support/FechamentoComoContado.h"

#include <QRegularExpression>

namespace tolv::test {
namespace {

using core::Currency;
using pos::TDadosRelatorioCaixa;
using pos::TFiltroRelatorioCaixa;
using pos::TRelatorioCaixaPDV;

Currency R(double v)
{
    return Currency::fromDouble(v);
}

const QDateTime kAgora(QDate(2025, 3, 10), QTime(18, 5, 0));

TEST(RelatorioCaixaPDV, SummaryLines)
{
    TDadosRelatorioCaixa d;
    d.QtdVendas = 2;
    d.Vendido = R(1142.3);
    d.Desconto = R(2);
    d.Dinheiro = R(162.3);
    d.CartaoCredito = R(1060);
    d.CartaoDebito = R(40);
    d.Cancelado = R(15);
    d.Icms = {{R(12), R(12), R(100)}, {R(18), R(7.61), R(42.3)}};
    d.QtdReforco = 2;
    d.VlrReforco = R(150);
    d.QtdSangria = 1;
    d.VlrSangria = R(30);
    const QStringList esperadas{
        "RESUMO FINANCEIRO",
        "MOVIMENTO DO DIA: 10/03/2025 18:05:00",
        "",
        "------------------------ TOTALIZADORES -------------------------",
        "=Venda Bruta                                         1.159,30",
        "-Descontos                                               2,00",
        "-Cancelamentos                                          15,00",
        "=Venda Liquida                                       1.142,30",
        " ",
        "--------------------------- I C M S ----------------------------",
        "TOTALIZADOR                      Imposto          Base Calculo",
        "12,00                              12,00               100,00",
        "18,00                               7,61                42,30",
        "                              ----------         ------------",
        "TOTAL                              19,61               142,30",
        " ",
        "------------------ REGISTRADORES NAO FISCAIS -------------------",
        "REFORCO                         0002                   150,00",
        "SANGRIA                         0001                    30,00",
        "TITULOS                         0000                     0,00",
        "                                                 ------------",
        "TOTAL                                                  120,00",
        " ",
        "------------------ REGISTRADORES DE PAGAMENTO ------------------",
        "Dinheiro                                               162,30",
        "TEFPos-Credito                                       1.060,00",
        "TEFPos-Debito                                           40,00",
        "Crediario                                                0,00",
        "Cheque                                                   0,00",
        "PIX                                                      0,00",
        "                                                 ------------",
        "TOTAL DA GAVETA                                      1.262,30",
        " ",
        " ",
        " ",
        " ",
        "_________________________________________",
        "Assinatura",
        " ",
        " ",
        " ",
    };
    EXPECT_EQ(TRelatorioCaixaPDV::Montar(QStringLiteral("RESUMO"), d, kAgora, 5, QStringLiteral("Maria")), esperadas);
}

TEST(RelatorioCaixaPDV, HeadingByKind)
{
    const TDadosRelatorioCaixa d;
    const auto inicio = [&](const char* tipo) {
        return TRelatorioCaixaPDV::Montar(QLatin1String(tipo), d, kAgora, 5, QStringLiteral("Maria")).mid(0, 2);
    };
    EXPECT_EQ(inicio("OPERADOR"), (QStringList{"SAIDA DE OPERADOR", "Operador: 5 Maria"}));
    EXPECT_EQ(inicio("CAIXA"), (QStringList{"FECHAMENTO DO CAIXA", "MOVIMENTO DO DIA: 10/03/2025 18:05:00"}));
}

class RelatorioCaixaBanco : public VendaFixture
{
protected:
    void SetUp() override
    {
        VendaFixture::SetUp();
        executar(QStringLiteral("UPDATE CAIXA SET VLR_ABRE_CAIXA = 100 WHERE ID = 7"));
        // The shift's cash lines: opening 100, supply 50, withdrawal 30, and a supply of 20 the
        // safe's operator (user 6) brought; a supply of another shift stays out.
        linha(7, 5, "ABERTURA", "DINHEIRO", 100, 0);
        linha(7, 5, "SUPRIMENTO", "DINHEIRO", 50, 0);
        linha(7, 5, "SANGRIA", "DINHEIRO", 0, 30);
        linha(7, 6, "SUPRIMENTO", "DINHEIRO", 20, 0);
        linha(8, 5, "SUPRIMENTO", "DINHEIRO", 999, 0);
        // Sales with the lines their payments wrote: two non-fiscal ones, an NFC-e made when the
        // terminal was fiscal, one cancelled (its line reversed), one still open, one of another user.
        vender(10, "PDV", "SAIDA", "FATURADO", 5, 44.3, 2, 42.3, 0, 0, 18);
        vender(11, "PDV", "SAIDA", "FATURADO", 5, 100, 0, 0, 60, 40, 12);
        vender(12, "PDV", "CANCELADO", "CANCELADO", 5, 15, 0, 15, 0, 0, 18);
        executar(QStringLiteral("UPDATE CAIXA_MOVIMENTO SET ESTORNADO = 'SIM' WHERE ID_VENDA = 12"));
        vender(13, "PDV", "SAIDA", "ABERTO", 5, 80, 0, 0, 0, 0, 18);
        vender(14, "NFCE", "SAIDA", "TRANSMITIDO", 5, 500, 0, 500, 0, 0, 18);
        vender(15, "PDV", "SAIDA", "FATURADO", 6, 700, 0, 0, 0, 0, 18);
    }

    void linha(int caixa, int usuario, const char* tipo, const char* especie, double credito, double debito,
               int venda = 0)
    {
        executar(QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, ID_USUARIO, TIPO_MOVIMENTO, DC, "
                                "ESPECIE, VLR_CREDITO, VLR_DEBITO, ID_VENDA) VALUES (:P0, 1, :P1, :P2, :P3, :P4, :P5, "
                                ":P6, :P7)"),
                 {caixa, usuario, QLatin1String(tipo), credito > 0 ? QStringLiteral("CREDITO") : QStringLiteral("DEBITO"),
                  QLatin1String(especie), credito, debito, venda > 0 ? QVariant(venda) : QVariant()});
    }

    // A sale of today in the shift with one item of its total at that ICMS rate, and the lines of
    // its cash, credit and debit card payments.
    void vender(int codigo, const char* tipo, const char* operacao, const char* status, int usuario, double total,
                double desconto, double dinheiro, double credito, double debito, double aliquota, int caixa = 7)
    {
        executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, TIPO_NF, OPERACAO, STATUS, CUPOM, ID_USUARIO, "
                                "ID_CAIXA, EMISSAO, TOTAL_NF, VLR_DESCONTO, VALORDINHEIRO, VALORCARTAOCREDITO, "
                                "VALORCARTAODEBITO) VALUES (:P0, 1, :P1, :P2, :P3, 'SIM', :P4, :P11, :P5, :P6, :P7, :P8, "
                                ":P9, :P10)"),
                 {codigo, QLatin1String(tipo), QLatin1String(operacao), QLatin1String(status), usuario, hoje, total,
                  desconto, dinheiro, credito, debito, caixa});
        executar(QStringLiteral("INSERT INTO VENDAS_ITENS (CODIGO, ITEM, EMPRESA, ICMS, VLR_TOTAL, BASE_ICMS, VLR_ICMS) "
                                "VALUES (:P0, 1, 1, :P1, :P2, :P2, :P3)"),
                 {codigo, aliquota, total, total * aliquota / 100});
        const std::pair<const char*, double> pagos[] = {{"DINHEIRO", dinheiro}, {"C-CREDITO", credito}, {"C-DEBITO", debito}};
        for (const auto& [especie, valor] : pagos)
            if (valor > 0)
                linha(caixa, usuario, "A VISTA", especie, valor, 0, codigo);
    }

    TDadosRelatorioCaixa ler(int usuario, int caixa, const QDate& data)
    {
        return TRelatorioCaixaPDV::Ler(tr(), TFiltroRelatorioCaixa{1, usuario, caixa, data});
    }

    const QDate hoje{2025, 3, 10};
};

// The user's sales of the shift of every kind (the open, the denied and another user's left out),
// and the drawer as the closing counts it: every line of the shift, whoever wrote it, the
// cancelled sale's reversed line left out.
TEST_F(RelatorioCaixaBanco, ShiftFiguresLeaveOutTheOpenSaleAndOtherUsersSales)
{
    const TDadosRelatorioCaixa d = ler(5, 7, hoje);
    EXPECT_EQ(d.QtdVendas, 3);
    EXPECT_EQ(d.Vendido, R(644.3));
    EXPECT_EQ(d.Desconto, R(2));
    EXPECT_EQ(d.Cancelado, R(15));
    EXPECT_EQ(d.Dinheiro, R(682.3));
    EXPECT_EQ(d.CartaoCredito, R(60));
    EXPECT_EQ(d.CartaoDebito, R(40));
    EXPECT_EQ(d.QtdReforco, 3);
    EXPECT_EQ(d.VlrReforco, R(170));
    EXPECT_EQ(d.QtdSangria, 1);
    EXPECT_EQ(d.VlrSangria, R(30));
    ASSERT_EQ(d.Icms.size(), 2);
    EXPECT_EQ(d.Icms[0].Aliquota, R(12));
    EXPECT_EQ(d.Icms[0].Base, R(100));
    EXPECT_EQ(d.Icms[1].Aliquota, R(18));
    EXPECT_EQ(d.Icms[1].Base, R(544.3));

    const QStringList l = TRelatorioCaixaPDV::Montar(QStringLiteral("RESUMO"), d, QDateTime(hoje, QTime(18, 0)), 5,
                                                     QStringLiteral("Maria"));
    for (const char* esperada : {"=Venda Bruta                                           661,30",
                                 "=Venda Liquida                                         644,30",
                                 "REFORCO                         0003                   170,00",
                                 "SANGRIA                         0001                    30,00",
                                 "Dinheiro                                               682,30",
                                 "TOTAL DA GAVETA                                        782,30"})
        EXPECT_TRUE(l.contains(QLatin1String(esperada))) << esperada;

    // The closing counts the same drawer.
    confirmar();
    finance::TContextoCaixa contexto;
    contexto.Empresa = 1;
    const finance::TResumoCaixa fechamento = finance::TFechamentoCaixa(banco(), contexto).CarregarDados(7);
    EXPECT_EQ(fechamento.SaldoCalculado, d.Dinheiro + d.CartaoCredito + d.CartaoDebito);
    EXPECT_EQ(fechamento.Especies.Credito, d.CartaoCredito);
    EXPECT_EQ(fechamento.Especies.Debito, d.CartaoDebito);
}

TEST_F(RelatorioCaixaBanco, EveryPaymentKindHasItsLineAndTheyAddUpToTheNetSale)
{
    // User 9's one sale in shift 9, paid in cash (net of change), credit, debit, store credit,
    // cheque and PIX; the shift has no other lines, so the drawer total is the net sale.
    vender(20, "PDV", "SAIDA", "FATURADO", 9, 170.5, 0, 10, 20, 30, 18, 9);
    executar(QStringLiteral("UPDATE VENDAS SET VALORPRAZO = 40, VALORCHEQUE = 15.5, VLR_PIX = 55 WHERE CODIGO = 20"));
    linha(9, 9, "A PRAZO", "PRAZO", 40, 0, 20);
    linha(9, 9, "CHEQUE", "CHEQUE", 15.5, 0, 20);
    linha(9, 9, "PIX", "PIX", 55, 0, 20);
    const TDadosRelatorioCaixa d = ler(9, 9, hoje);
    EXPECT_EQ(d.Prazo, R(40));
    EXPECT_EQ(d.Cheque, R(15.5));
    EXPECT_EQ(d.PIX, R(55));

    const QStringList l = TRelatorioCaixaPDV::Montar(QStringLiteral("RESUMO"), d, QDateTime(hoje, QTime(18, 0)), 9,
                                                     QStringLiteral("Joana"));
    EXPECT_TRUE(l.contains(QStringLiteral("=Venda Liquida                                         170,50")));
    const int pagamento = l.indexOf(QStringLiteral("------------------ REGISTRADORES DE PAGAMENTO ------------------"));
    ASSERT_GE(pagamento, 0);
    EXPECT_EQ(l.mid(pagamento + 1, 8),
              (QStringList{"Dinheiro                                                10,00",
                           "TEFPos-Credito                                          20,00",
                           "TEFPos-Debito                                           30,00",
                           "Crediario                                               40,00",
                           "Cheque                                                  15,50",
                           "PIX                                                     55,00",
                           "                                                 ------------",
                           "TOTAL DA GAVETA                                        170,50"}));
}

// A shift with a PIX, a card of each kind, store credit and cheques: the cash screen's printed
// summary states F7's payment lines and F7's drawer total, line for line.
TEST_F(RelatorioCaixaBanco, TheCashScreensPrintedSummaryHasF7sPaymentLinesAndTotal)
{
    linha(9, 9, "ABERTURA", "DINHEIRO", 100, 0);
    vender(20, "PDV", "SAIDA", "FATURADO", 9, 180.5, 0, 10, 20, 30, 18, 9);
    executar(QStringLiteral("UPDATE VENDAS SET VALORPRAZO = 40, VALORCHEQUE = 15.5, VLR_PIX = 10 WHERE CODIGO = 20"));
    linha(9, 9, "A PRAZO", "PRAZO", 40, 0, 20);
    linha(9, 9, "CHEQUE", "CHEQUE", 15.5, 0, 20);
    linha(9, 9, "PIX", "PIX", 10, 0, 20);
    linha(9, 9, "PIX", "PIX", 45, 0, 21);
    linha(9, 9, "SANGRIA", "DINHEIRO", 0, 5);
    const QDateTime agora(hoje, QTime(18, 0));
    const auto pagamentos = [](const QStringList& texto) {
        const int inicio = texto.indexOf(QStringLiteral("------------------ REGISTRADORES DE PAGAMENTO ------------------"));
        const int fim = texto.indexOf(QRegularExpression(QStringLiteral("TOTAL DA GAVETA.*")), inicio);
        return inicio < 0 || fim < 0 ? QStringList() : texto.mid(inicio, fim - inicio + 1);
    };
    const QStringList f7 = pagamentos(TRelatorioCaixaPDV::Montar(QStringLiteral("RESUMO"), ler(9, 9, hoje), agora, 9,
                                                                 QStringLiteral("Joana")));
    ASSERT_FALSE(f7.isEmpty());
    EXPECT_TRUE(f7.contains(QStringLiteral("PIX                                                     55,00")))
        << f7.join('\n').toStdString();
    confirmar();
    const QStringList impresso =
        pagamentos(finance::TResumoFinanceiroCaixa::Montar(finance::TResumoFinanceiroCaixa::Ler(banco(), 1, 9), agora));
    EXPECT_EQ(impresso, f7) << impresso.join('\n').toStdString() << "\n--- F7 ---\n" << f7.join('\n').toStdString();
}

// A denied NFC-e counts in no sales total (F7, its ICMS block, the shift's summary), while the
// money its closing took is in the drawer with the rest, as the shift's lines have it.
TEST_F(RelatorioCaixaBanco, ADeniedNFCeCountsInNoSaleButItsMoneyIsInTheDrawer)
{
    vender(16, "NFCE", "SAIDA", "DENEGADO", 5, 12.5, 0, 12.5, 0, 0, 18);
    executar(QStringLiteral("UPDATE VENDAS SET NFE_TRANSMITIDO = 'SIM' WHERE CODIGO = 14"));
    executar(QStringLiteral("UPDATE VENDAS SET NFE_TRANSMITIDO = 'NAO', NFE_SITUACAOCODIGO = '302' WHERE CODIGO = 16"));
    const TDadosRelatorioCaixa d = ler(5, 7, hoje);
    EXPECT_EQ(d.QtdVendas, 3);
    EXPECT_EQ(d.Vendido, R(644.3));
    EXPECT_EQ(d.Dinheiro, R(694.8));
    ASSERT_EQ(d.Icms.size(), 2);
    EXPECT_EQ(d.Icms[1].Base, R(544.3));
    confirmar();
    // The shift's summary counts every user's concluded sales (user 6's 700 too), the denied one left out.
    EXPECT_EQ(finance::TResumoFinanceiroCaixa::Ler(banco(), 1, 7).VendaLiquida, R(1344.3));
}

// An NF-e issued in contingency and closed, then denied when sent (its money given back, its line
// reversed in the open shift), is no sale: neither F7 nor the stored closing counts it, sold or
// cancelled, while an authorised one is sold.
TEST_F(RelatorioCaixaBanco, ADeniedNFeIsNoSaleInF7NorInTheStoredClosing)
{
    const struct
    {
        const char* codigo;
        bool vendida;
    } casos[] = {{"100", true}, {"110", false}, {"301", false}, {"302", false}};
    int venda = 30;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        ++venda;
        const int caixa = 40 + venda;
        executar(QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, STATUS, NOME_TERMINAL, VLR_ABRE_CAIXA, "
                                "DATA_ABRE_CAIXA) VALUES (:P0, 1, 5, 'ABERTO', 'CAIXA01', 0, :P1)"),
                 {caixa, hoje});
        vender(venda * 10, "NFCE", "SAIDA", "TRANSMITIDO", 5, 400, 0, 400, 0, 0, 18, caixa);
        vender(venda * 10 + 1, "NFE", "SAIDA", "FECHADO", 5, 100, 0, 100, 0, 0, 18, caixa);
        executar(QStringLiteral("UPDATE VENDAS SET NFE_SITUACAOCODIGO = :P1 WHERE CODIGO = :P0"),
                 {venda * 10 + 1, QLatin1String(c.codigo)});
        if (!c.vendida)
            executar(QStringLiteral("UPDATE CAIXA_MOVIMENTO SET ESTORNADO = 'SIM' WHERE ID_VENDA = :P0"), {venda * 10 + 1});
        const TDadosRelatorioCaixa d = ler(5, caixa, hoje);
        EXPECT_EQ(d.Vendido, R(c.vendida ? 500 : 400));
        EXPECT_EQ(d.QtdVendas, c.vendida ? 2 : 1);
        // Its taxes are out of the ICMS block with it: the base is the sales F7 counts.
        Currency base;
        for (const auto& i : d.Icms)
            base += i.Base;
        EXPECT_EQ(base, d.Vendido);
        EXPECT_EQ(d.Cancelado, Currency());
        EXPECT_EQ(d.Dinheiro, R(c.vendida ? 500 : 400));
        const QStringList l = TRelatorioCaixaPDV::Montar(QStringLiteral("RESUMO"), d, kAgora, 5, QStringLiteral("Maria"));
        EXPECT_TRUE(l.contains(c.vendida ? QStringLiteral("=Venda Bruta                                           500,00")
                                         : QStringLiteral("=Venda Bruta                                           400,00")))
            << l.join('\n').toStdString();
        confirmar();
        FecharComoContado(banco(), caixa, hoje);
        confirmar();
        EXPECT_EQ(lerUm(QStringLiteral("SELECT VLR_VENDA_BRUTA, VLR_TOTAL_RECEBIDO FROM CAIXA WHERE ID = %1").arg(caixa)),
                  c.vendida ? QStringLiteral("500|500") : QStringLiteral("400|400"));
    }
}

// A customer's return NF-e (an entry of purpose '3') issued in the shift subtracts its value from
// the sales F7 counts, and its taxes from the ICMS block; a complementary NF-e adds its own value;
// an adjustment and a return to the supplier are no sale. The denied NF-e recorded as its issue now
// records it ('DENEGADO') is none either. The ICMS base is the net sale throughout.
TEST_F(RelatorioCaixaBanco, AReturnSubtractsAndAComplementAddsInF7AndItsTaxes)
{
    const struct
    {
        const char* caso;
        const char* operacao;
        const char* finalidade;
        const char* status;
        double total;
        double vendido; // what F7 then sells: 644,30 before
        int vendas;
    } casos[] = {
        {"devolução do cliente", "ENTRADA", "3", "FECHADO", 40, 604.3, 3},
        {"complementar", "SAIDA", "1", "FECHADO", 15, 659.3, 3},
        {"ajuste", "SAIDA", "2", "FECHADO", 33, 644.3, 3},
        {"devolução ao fornecedor", "SAIDA", "3", "FECHADO", 44, 644.3, 3},
        {"NF-e denegada", "SAIDA", "0", "DENEGADO", 70, 644.3, 3},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        executar(QStringLiteral("DELETE FROM VENDAS_ITENS WHERE CODIGO = 50"));
        executar(QStringLiteral("DELETE FROM VENDAS WHERE CODIGO = 50"));
        vender(50, "NFE", c.operacao, c.status, 5, c.total, 0, 0, 0, 0, 18);
        executar(QStringLiteral("UPDATE VENDAS SET FINALIDADE = :P0, NFE_SITUACAOCODIGO = :P1 WHERE CODIGO = 50"),
                 {QLatin1String(c.finalidade),
                  QLatin1String(c.status) == QLatin1String("DENEGADO") ? QStringLiteral("302") : QStringLiteral("100")});
        const TDadosRelatorioCaixa d = ler(5, 7, hoje);
        EXPECT_EQ(d.Vendido, R(c.vendido));
        EXPECT_EQ(d.QtdVendas, c.vendas);
        Currency base;
        for (const auto& i : d.Icms)
            base += i.Base;
        EXPECT_EQ(base, d.Vendido);
    }
}

// What this shift gave back of a sale whose own shift closed before it was cancelled has its rows:
// the cash handed back ("DEVOLUCOES", out of the non-fiscal total and of "Dinheiro") and its card
// reversed in the card's own row, so F7 shows every species as the closing counts it.
TEST_F(RelatorioCaixaBanco, ARefundOfAClosedShiftsSaleHasItsRowsAndF7IsTheClosing)
{
    linha(7, 5, "ESTORNO-VD", "DINHEIRO", 0, 3, 30);
    linha(7, 5, "ESTORNO-VD", "C-CREDITO", 0, 20, 30);
    const TDadosRelatorioCaixa d = ler(5, 7, hoje);
    EXPECT_EQ(d.QtdDevolucoes, 1);
    EXPECT_EQ(d.VlrDevolucoes, R(3));
    EXPECT_EQ(d.Dinheiro, R(679.3));
    EXPECT_EQ(d.CartaoCredito, R(40)) << "60 taken, 20 given back";

    const QStringList l = TRelatorioCaixaPDV::Montar(QStringLiteral("RESUMO"), d, QDateTime(hoje, QTime(18, 0)), 5,
                                                     QStringLiteral("Maria"));
    for (const char* esperada : {"DEVOLUCOES                      0001                    -3,00",
                                 "TOTAL                                                  137,00",
                                 "TEFPos-Credito                                          40,00",
                                 "TOTAL DA GAVETA                                        759,30"})
        EXPECT_TRUE(l.contains(QLatin1String(esperada))) << esperada << "\n" << l.join('\n').toStdString();

    confirmar();
    finance::TContextoCaixa contexto;
    contexto.Empresa = 1;
    const finance::TResumoCaixa fechamento = finance::TFechamentoCaixa(banco(), contexto).CarregarDados(7);
    EXPECT_EQ(fechamento.SaldoCalculado, R(759.3));
    EXPECT_EQ(fechamento.Especies.Dinheiro, d.Dinheiro);
    EXPECT_EQ(fechamento.Especies.Credito, d.CartaoCredito);
    EXPECT_EQ(fechamento.Especies.TotalRecebido(), fechamento.SaldoCalculado);
}

// Titles received and paid in the shift, one receipt reversed: F7 and the cash screen's printed
// summary count the same lines, the reversal included.
TEST_F(RelatorioCaixaBanco, TheCashScreensPrintedSummaryCountsTheTitlesAsF7)
{
    linha(7, 5, "DUPLICATA-RE", "DINHEIRO", 100, 0);
    linha(7, 5, "DUPLICATA-RE", "DINHEIRO", 34, 0);
    linha(7, 5, "ESTORNO-RE", "DINHEIRO", 0, 100);
    linha(7, 5, "DUPLICATA-PG", "DINHEIRO", 0, 10);
    const TDadosRelatorioCaixa f7 = ler(5, 7, hoje);
    EXPECT_EQ(f7.QtdTitulos, 4);
    EXPECT_EQ(f7.VlrTitulos, R(24));
    const QStringList l = TRelatorioCaixaPDV::Montar(QStringLiteral("RESUMO"), f7, QDateTime(hoje, QTime(18, 0)), 5,
                                                     QStringLiteral("Maria"));
    EXPECT_TRUE(l.contains(QStringLiteral("TITULOS                         0004                    24,00")))
        << l.join('\n').toStdString();

    confirmar();
    const finance::TDadosResumoFinanceiro impresso = finance::TResumoFinanceiroCaixa::Ler(banco(), 1, 7);
    EXPECT_EQ(impresso.QtdRecebimento, f7.QtdTitulos);
    EXPECT_EQ(impresso.VlrRecebimento, f7.VlrTitulos);
    const QStringList texto = finance::TResumoFinanceiroCaixa::Montar(impresso, QDateTime(hoje, QTime(18, 0)));
    EXPECT_TRUE(texto.contains(QStringLiteral("Recebimento                     0004                    24,00")))
        << texto.join('\n').toStdString();
}

TEST_F(RelatorioCaixaBanco, UserAndShiftFilters)
{
    EXPECT_EQ(ler(5, 7, hoje).Vendido, R(644.3));
    EXPECT_EQ(ler(0, 7, hoje).Vendido, R(1344.3)) << "every user";
    const TDadosRelatorioCaixa semCaixa = ler(5, 0, hoje);
    EXPECT_EQ(semCaixa.Vendido, R(644.3)) << "the user's sales of every shift";
    EXPECT_EQ(semCaixa.QtdReforco, 0) << "no shift, no cash lines";
    EXPECT_EQ(semCaixa.Dinheiro, Currency()) << "no shift, no drawer";
    EXPECT_EQ(ler(0, 7, hoje).QtdReforco, 3) << "every user's lines";
}

TEST_F(RelatorioCaixaBanco, DayWithoutSalesShowsZerosAndOnlyTheIcmsTotal)
{
    const TDadosRelatorioCaixa d = ler(5, 99, hoje.addDays(1));
    EXPECT_EQ(d.QtdVendas, 0);
    EXPECT_EQ(d.Vendido, Currency());
    EXPECT_TRUE(d.Icms.isEmpty());
    const QStringList l = TRelatorioCaixaPDV::Montar(QStringLiteral("RESUMO"), d, kAgora, 5, QStringLiteral("Maria"));
    const int icms = l.indexOf(QStringLiteral("--------------------------- I C M S ----------------------------"));
    ASSERT_GE(icms, 0);
    EXPECT_EQ(l.mid(icms + 1, 4),
              (QStringList{"TOTALIZADOR                      Imposto          Base Calculo",
                           "                              ----------         ------------",
                           "TOTAL                               0,00                 0,00", " "}));
    EXPECT_TRUE(l.contains(QStringLiteral("=Venda Bruta                                             0,00")));
}

} // namespace
} // namespace tolv::test
