// The sale closing on a non-fiscal terminal, offscreen on a real database: F5 through the payment
// screen to the receipt and the final steps, the refusals before the document, the payments
// dropped when the payment screen is left, a failing payment recording, the e-mail step, and F7.
#include "FechamentoFixture.h"

#include "app/log/GerenciadorLog.h"
#include "finance/caixa/FechamentoCaixa.h"
#include "finance/caixa/SangriaSuprimento.h"
#include "finance/caixa/TransacaoDinheiro.h"
#include "finance/cofre/ConferenciaCaixa.h"
#include "finance/demonstrativos/Demonstrativos.h"
#include "finance/titulos/BaixaTitulo.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "invoices/nfce/CancelamentoNFCe.h"
#include "operations/painel/DmDashboard.h"
#include "pos/fechamento/RelatorioCaixaPDV.h"
#include "support/ConferenciaLivros.h"
#include "support/OutroTerminalSegurando.h"
#include "platform/ui/Presenter.h"
#include "pos/fechamento/ConclusaoVenda.h"
#include "pos/fechamento/CupomNaoFiscalPDV.h"
#include "pos/venda/VendaPDV.h"

#include <QPlainTextEdit>

namespace tolv::test {
namespace {

using core::Currency;

QString referencia(const QString& nome)
{
    QFile f(QStringLiteral(TOLV_FIXTURES_DIR "/impressao/") + nome);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<sem arquivo %1>").arg(nome);
}

// The receipt with its date and time line made fixed.
QString semDataHora(QString texto)
{
    QStringList linhas = texto.split(QLatin1Char('\n'));
    for (QString& l : linhas)
        if (l.startsWith(QLatin1String(" Data: ")))
            l = QStringLiteral(" Data: dd/mm/aaaa - Hora: hh:mm:ss");
    return linhas.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

class ConclusaoVendaTest : public FechamentoFixture
{
protected:
    // Two rice items: 42,30.
    void venderDoisArroz()
    {
        abrir();
        vender(QStringLiteral("ARROZ"));
        vender(QStringLiteral("ARROZ"));
        ASSERT_EQ(venda(QStringLiteral("TOTAL_NF")), QStringLiteral("42.3"));
    }

    // F5 with cash tendered and the payment concluded.
    void concluirComDinheiro(const QString& valor)
    {
        naTelaDePagamento([this, valor](pos::TFrmPgtoPDV& t) {
            receber(t, presenter, Qt::Key_F1, valor);
            QTest::keyClick(&t, Qt::Key_F5);
        });
        tecla(Qt::Key_F5);
    }

    // An NF-e of the shift paid in cash and issued: its row closed and its cash line written into
    // the shift as the issue writes them.
    void nfeEmDinheiro(int aVenda, double aTotal)
    {
        executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTO (CODIGO, NOME, TIPO_PAGAMENTO) VALUES (30, 'DINHEIRO', "
                                "'FPDINHEIRO')"));
        executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, TIPO_NF, CUPOM, OPERACAO, STATUS, ID_USUARIO, "
                                "ID_CAIXA, ID_FORMAPAGTO, EMISSAO, TOTAL_NF, NFE_SITUACAOCODIGO) VALUES (:P0, 1, 'NFE', "
                                "'NAO', 'SAIDA', 'FECHADO', 5, 7, 30, CURRENT_DATE, :P1, '100')"),
                 {aVenda, aTotal});
        db::Transaction t(banco());
        t.start();
        app::TUtilitarios::SQLInserirControleCaixa(
            t, aVenda, 57, 0, QStringLiteral("CAIXA01"), 5, QDate::currentDate(), 0, aTotal, QStringLiteral("NFE"),
            QStringLiteral("DINHEIRO"), QStringLiteral("SIM"), 12, QStringLiteral("A VISTA"), QStringLiteral("CREDITO"),
            QStringLiteral("ORIGEM: NFE | CÓDIGO DA VENDA: %1 | TIPO DE MOVIMENTAÇÃO: A VISTA").arg(aVenda), 0, 7, 30);
        t.commit();
    }

    // The closing's figures of shift 7.
    finance::TResumoCaixa fechamento()
    {
        return finance::TFechamentoCaixa(banco(), finance::TContextoCaixa::DaSessao()).CarregarDados(7);
    }

    // The lines of the last F7 summary.
    QStringList resumoF7()
    {
        const qsizetype antes = recibos.size();
        tecla(Qt::Key_F7);
        return recibos.size() > antes ? recibos.last().split(QLatin1Char('\n')) : QStringList();
    }

    QString mensagem(const char* titulo, const char* texto) const
    {
        return QString::fromUtf8(titulo) + QLatin1Char('|') + ui::displayText(QString::fromUtf8(texto));
    }
};

TEST_F(ConclusaoVendaTest, CashSalePrintsTheReceiptBillsTheSaleAndBooksTheCash)
{
    venderDoisArroz();
    concluirComDinheiro(QStringLiteral("50,00"));

    ASSERT_EQ(recibos.size(), 1) << avisos().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(semDataHora(recibos.first()), referencia(QStringLiteral("cupom_pdv_dinheiro.txt")));
    EXPECT_EQ(portasRecibos.first(), portaImpressora());
    EXPECT_EQ(vendaLinha(QStringLiteral("STATUS, NFE_TRANSMITIDO, VALORRECEBIDO, VALORDINHEIRO, TROCO")),
              QStringLiteral("FATURADO|NAO|50|42.3|7.7"));
    EXPECT_EQ(linhasCaixa(), QStringList{QStringLiteral("DINHEIRO|42.3")});
    EXPECT_TRUE(bytesDaPorta().isEmpty()) << "no drawer on a non-fiscal terminal";
    EXPECT_FALSE(tela->Venda().VendaIniciada());
    EXPECT_FALSE(campo()->isEnabled());
    EXPECT_TRUE(valor(QStringLiteral("SELECT COUNT(*) FROM LOG_SISTEMA WHERE ACAO = 'PDV_FINAL_STEP'")) == "0");

    // F7: the summary holds that sale.
    tecla(Qt::Key_F7);
    ASSERT_EQ(recibos.size(), 2);
    const QStringList resumo = recibos[1].split(QLatin1Char('\n'));
    EXPECT_TRUE(resumo.contains(QStringLiteral(">> RESUMO FINANCEIRO <<")));
    EXPECT_TRUE(resumo.contains(QStringLiteral("=Venda Liquida                                          42,30")))
        << recibos[1].toStdString();
}

// The checkout's own booking of a sale's payments is a money operation as every other: while another
// terminal holds the shift's row (a withdrawal being written there), the wait is said in words above
// the sale screen and the screen's events go on (the other terminal lets go from them); then the
// cash is booked and the sale ends as always.
TEST_F(ConclusaoVendaTest, TheShiftHeldByAnotherTerminalIsAwaitedInWordsThenTheCashIsBooked)
{
    venderDoisArroz();
    presenter.setShowWindows(true);
    {
        OutroTerminalSegurando outro(banco(), QStringLiteral("UPDATE CAIXA SET DATA_ALTERACAO = CURRENT_DATE WHERE ID = 7"),
                                     finance::TransacaoDinheiro::TextoEspera());
        concluirComDinheiro(QStringLiteral("50,00"));
        EXPECT_TRUE(outro.Liberou);
        EXPECT_TRUE(outro.Vistos.contains(finance::TransacaoDinheiro::TituloEspera() + QLatin1Char('|')
                                          + finance::TransacaoDinheiro::TextoEspera()))
            << outro.Vistos.join('\n').toStdString();
    }
    presenter.setShowWindows(false);
    EXPECT_FALSE(app::TFrmStatus::InstanciaExistente() && app::TFrmStatus::InstanciaExistente()->isVisible());
    EXPECT_EQ(vendaLinha(QStringLiteral("STATUS, VALORDINHEIRO")), QStringLiteral("FATURADO|42.3"));
    EXPECT_EQ(linhasCaixa(), QStringList{QStringLiteral("DINHEIRO|42.3")});
    EXPECT_FALSE(tela->Venda().VendaIniciada());
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM LOG_SISTEMA WHERE ACAO = 'PDV_FINAL_STEP'")), "0");
    EXPECT_TRUE(LivrosEmOrdem(banco()));
}

TEST_F(ConclusaoVendaTest, NothingToReceiveStopsBeforeThePayment)
{
    abrir();
    tecla(Qt::Key_F5);
    EXPECT_EQ(avisos(), QStringList{mensagem("Erro na Venda", "Não há valor a receber na venda.")});
    EXPECT_TRUE(presenter.shown(ui::AutoPresenter::Kind::Dialog).size() == 1) << "no payment screen";
    EXPECT_TRUE(tela->Venda().VendaIniciada());
    EXPECT_TRUE(recibos.isEmpty());
}

TEST_F(ConclusaoVendaTest, PaidLessThanTheTotalKeepsTheSaleAndItsPayments)
{
    venderDoisArroz();
    pos::TConclusaoVenda conclusao(tela->Venda());
    conclusao.ExibirPagamento = [](pos::TFrmPgtoPDV& t) {
        EXPECT_EQ(t.windowTitle(), QStringLiteral("Fechamento da Venda"));
        t.Totais().FDinheiro = Currency(10);
        t.Totais().AtualizarTotais();
        return int(QDialog::Accepted);
    };
    presenter.clear();
    EXPECT_FALSE(conclusao.ConcluirVenda());
    EXPECT_EQ(avisos(), QStringList{mensagem("Pendência no Pagamento",
                                             "O valor total recebido (10,00) é menor que o valor total da venda "
                                             "(42,30).\r\nPor favor, ajuste o pagamento.")});
    EXPECT_EQ(vendaLinha(QStringLiteral("STATUS, VALORRECEBIDO, VALORDINHEIRO")), QStringLiteral("ABERTO|10|10"));
    EXPECT_TRUE(tela->Venda().VendaIniciada());
    EXPECT_TRUE(tela->Venda().PagamentoIniciado());
    EXPECT_TRUE(linhasCaixa().isEmpty());
    EXPECT_TRUE(recibos.isEmpty());

    // The next F5 shows what was paid.
    naTelaDePagamento([](pos::TFrmPgtoPDV& t) {
        EXPECT_EQ(t.Totais().FDinheiro, Currency(10));
        EXPECT_EQ(t.Totais().FValorVenda, Currency::fromDouble(42.3));
    });
    tecla(Qt::Key_F5);
}

// Esc answered "Não" changes nothing and the screen stays; answered "Sim" it leaves and drops
// every payment that can be handed back across the counter, while the PIX confirmed as received
// stays with the sale, whose payment is then still begun.
TEST_F(ConclusaoVendaTest, LeavingThePaymentScreenDropsEveryPaymentButTheConfirmedPix)
{
    venderDoisArroz();
    pagar(codigo); // a store-credit title, a card payment and the eight money columns
    bool ficou = false;
    naTelaDePagamento([&](pos::TFrmPgtoPDV& t) {
        presenter.answer(false); // Esc's question answered "Não"
        QTest::keyClick(&t, Qt::Key_Escape);
        ficou = t.isVisible();
        presenter.answer(true);
        QTest::keyClick(&t, Qt::Key_Escape);
    });
    tecla(Qt::Key_F5);
    EXPECT_TRUE(ficou);

    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM FIN_CTARECEBER WHERE IDVENDA = :P0"), {codigo}), "0");
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM FIN_CARTAO WHERE IDVENDA = :P0"), {codigo}), "0");
    EXPECT_EQ(vendaLinha(QStringLiteral("VALORRECEBIDO, VALORDINHEIRO, TROCO, VALORCARTAODEBITO, VALORCARTAOCREDITO, "
                                        "VALORPRAZO, VALORCHEQUE, VLR_PIX, STATUS")),
              QStringLiteral("1|0|0|0|0|0|0|1|ABERTO"));
    EXPECT_TRUE(tela->Venda().VendaIniciada());
    EXPECT_TRUE(tela->Venda().PagamentoIniciado());
    EXPECT_TRUE(recibos.isEmpty());
}

TEST_F(ConclusaoVendaTest, FailingPaymentRecordingIsLoggedAndTheSaleStillEnds)
{
    app::TGerenciadorLog::DefinirBanco(&banco());
    struct Desligar { ~Desligar() { app::TGerenciadorLog::DefinirBanco(nullptr); } } desligar;
    executar(QStringLiteral("CREATE EXCEPTION E_CAIXA_TESTE 'caixa bloqueado pelo teste'"));
    executar(QStringLiteral("CREATE TRIGGER TRG_CAIXA_TESTE FOR CAIXA_MOVIMENTO BEFORE INSERT AS "
                            "BEGIN EXCEPTION E_CAIXA_TESTE; END"));
    venderDoisArroz();
    concluirComDinheiro(QStringLiteral("50,00"));

    EXPECT_EQ(recibos.size(), 1);
    EXPECT_TRUE(avisos().contains(mensagem("Erro Crítico", "Ocorreu um erro nas etapas finais da venda.\r Verifique "
                                                           "os logs para detalhes.")))
        << avisos().join(QLatin1Char('\n')).toStdString();
    const QStringList log = linhas(QStringLiteral("SELECT MODULO, FORMULARIO, NIVEL, DETALHES FROM LOG_SISTEMA "
                                                  "WHERE ACAO = 'PDV_FINAL_STEP'"));
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log.first().startsWith(
        QStringLiteral("SISTEMA|PDV|CRITICO|Erro durante as etapas finais de conclusão da venda: ")));
    EXPECT_TRUE(log.first().contains(QStringLiteral("caixa bloqueado pelo teste"))) << log.first().toStdString();
    EXPECT_TRUE(linhasCaixa().isEmpty());
    EXPECT_EQ(venda(QStringLiteral("STATUS")), QStringLiteral("FATURADO"));
    EXPECT_FALSE(tela->Venda().VendaIniciada());
    EXPECT_FALSE(campo()->isEnabled());
}

TEST_F(ConclusaoVendaTest, ReceiptThatCannotBeShownLeavesTheSaleOpenWithItsPayments)
{
    falharVisualizacao = true;
    venderDoisArroz();
    concluirComDinheiro(QStringLiteral("50,00"));

    EXPECT_EQ(vendaLinha(QStringLiteral("STATUS, VALORRECEBIDO")), QStringLiteral("ABERTO|50"));
    EXPECT_TRUE(linhasCaixa().isEmpty());
    EXPECT_TRUE(tela->Venda().VendaIniciada());
    EXPECT_TRUE(tela->Venda().PagamentoIniciado());
}

TEST_F(ConclusaoVendaTest, CustomerDocumentWithoutXmlSaysSoAndTheSaleIsConcluded)
{
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET EMAIL_SMTPHOST = '127.0.0.1', EMAIL_SMTPPORTA = 2525, "
                            "EMAIL_USUARIO = 'loja@exemplo.com.br', EMAIL_SSLTSL = 'NAO', EMAIL_NFE_ENVIA = 'NAO', "
                            "EMAIL_ENVIA_XML = 'NAO' WHERE EMPRESA = 1"));
    recarregarEmpresa();
    venderDoisArroz();
    presenter.answerDialog([](QDialog& d) {
        auto* e = d.findChild<QLineEdit*>();
        QTest::keyClicks(e, QStringLiteral("52998224725"));
        QTest::keyClick(e, Qt::Key_Return);
        return d.result();
    });
    tecla(Qt::Key_F9);
    presenter.clear();
    concluirComDinheiro(QStringLiteral("42,30"));

    EXPECT_TRUE(avisos().contains(mensagem("E-Mail", "Arquivo XML não foi gerado para enviar por e-mail.")))
        << avisos().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(vendaLinha(QStringLiteral("STATUS, ID_CLIENTE, CLIENTE_CPFCNPJ")),
              QStringLiteral("FATURADO|40|52998224725"));
    ASSERT_EQ(recibos.size(), 1);
    EXPECT_TRUE(recibos.first().contains(QStringLiteral("CNPJ/CPF: 52998224725 - Nome: Ana Souza")));
    EXPECT_FALSE(tela->Venda().VendaIniciada());
}

// Cash received for a title in the shift is in the drawer: F7 counts it ("TITULOS", then
// "Dinheiro" and the drawer total), as the closing and the safe conference do.
TEST_F(ConclusaoVendaTest, F7CountsTheTitlesCashAsTheClosingAndTheSafeConference)
{
    venderDoisArroz();
    concluirComDinheiro(QStringLiteral("50,00"));
    executar(QStringLiteral("INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, CLIENTE, DATA, VENCIMENTO, DOCUMENTO, VALOR, "
                            "VALOR_SALDO, QUITADO) VALUES (900, 1, 40, CURRENT_DATE, CURRENT_DATE, 'REC-900', 11.34, "
                            "11.34, 'NAO')"));
    const finance::TContextoCaixa contexto = finance::TContextoCaixa::DaSessao();
    finance::TBaixaTitulo baixa(banco(), finance::TTipoTitulo::Receber, contexto);
    finance::TTituloBaixa titulo = baixa.Ler(900);
    titulo.DataPagto = QDate::currentDate();
    titulo.Valores.ValorPago = titulo.Valores.Valor;
    ASSERT_TRUE(baixa.Baixar(titulo, finance::TDestinoBaixa::Caixa, 7, QStringLiteral("Ana Souza"),
                             [](const QString&) { return true; })
                    .Concluida);

    const QStringList resumo = resumoF7();
    for (const char* esperada : {"TITULOS                         0001                    11,34",
                                 "Dinheiro                                                53,64",
                                 "TOTAL DA GAVETA                                         53,64"})
        EXPECT_TRUE(resumo.contains(QLatin1String(esperada))) << esperada << "\n" << resumo.join('\n').toStdString();

    finance::TFechamentoCaixa fechamento(banco(), contexto);
    finance::TDadosFechamento f;
    f.IdCaixa = 7;
    f.DataFechamento = QDate::currentDate();
    f.Resumo = fechamento.CarregarDados(7);
    EXPECT_EQ(f.Resumo.Especies.Dinheiro.formatBR(2), "53,64");
    f.SaldoInformado = f.Resumo.SaldoCalculado;
    fechamento.Fechar(f);
    const QList<finance::TValorEspecie> conferencia = finance::TConferenciaCaixa(banco(), contexto).Valores(7);
    ASSERT_FALSE(conferencia.isEmpty());
    EXPECT_EQ(conferencia.first().Especie, "DINHEIRO");
    EXPECT_EQ(conferencia.first().Valor.formatBR(2), "53,64");
    EXPECT_TRUE(LivrosEmOrdem(banco()));
}

// Store credit over days 0 and 30 on 20,00: the payment screen tells the cashier to take the
// instalment due today, and the sale books it as cash of the shift (the closing, the safe
// conference and F7 count it), the open instalment as store credit. Cancelling the sale takes
// exactly that cash back out of the drawer, with both titles.
TEST_F(ConclusaoVendaTest, CrediarioQueComecaHojeRecebeAPrimeiraParcelaNaGaveta)
{
    forma(11, "CREDIARIO 0/30", "FPCREDITOLOJA", {0, 30});
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET PRC_VENDA = 20 WHERE CODIGO = 400"));
    abrir();
    vender(QStringLiteral("ARROZ"));
    executar(QStringLiteral("UPDATE VENDAS SET ID_CLIENTE = 40, ID_FORMAPAGTO = 11 WHERE CODIGO = :P0"), {codigo});
    ASSERT_TRUE(tela->Venda().ReabrirTabela());
    const finance::TContextoCaixa contexto = finance::TContextoCaixa::DaSessao();
    const auto gaveta = [&] { return finance::TSangriaSuprimento(banco(), contexto).SaldoDinheiro(7).formatBR(2); };
    const QString antes = gaveta();

    QString memo;
    naTelaDePagamento([&](pos::TFrmPgtoPDV& t) {
        presenter.answerDialog([](QDialog& d) {
            auto& dialogo = dynamic_cast<pos::TFrmGeraParcelasPDV&>(d);
            QTest::keyClick(&dialogo, Qt::Key_F3);
            QTest::keyClick(&dialogo, Qt::Key_F5);
            return dialogo.result();
        });
        QTest::keyClick(&t, Qt::Key_F4);
        memo = t.findChild<QPlainTextEdit*>(QStringLiteral("memDetalhes"))->toPlainText();
        QTest::keyClick(&t, Qt::Key_F5);
    });
    tecla(Qt::Key_F5);
    EXPECT_TRUE(avisos().contains(mensagem("Gerar Parcelas", "Parcela com vencimento hoje: receba agora R$ 10,00 em dinheiro.")))
        << avisos().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(memo.contains(QStringLiteral("             Dinheiro:    10,00"))) << memo.toStdString();
    EXPECT_TRUE(memo.contains(QStringLiteral("Parcelado (Crediário):    10,00"))) << memo.toStdString();
    EXPECT_EQ(vendaLinha(QStringLiteral("STATUS, VALORRECEBIDO, VALORDINHEIRO, TROCO, VALORPRAZO")),
              QStringLiteral("FATURADO|20|10|0|10"));
    EXPECT_EQ(linhasCaixa(), (QStringList{QStringLiteral("DINHEIRO|10"), QStringLiteral("PRAZO|10")}));
    EXPECT_EQ(linhas(QStringLiteral("SELECT VALOR, QUITADO, VALOR_PAGO FROM FIN_CTARECEBER WHERE IDVENDA = :P0 "
                                    "ORDER BY PARCELA"),
                     {codigo}),
              (QStringList{QStringLiteral("10|SIM|10"), QStringLiteral("10|NAO|0")}));
    EXPECT_EQ(gaveta(), (Currency::parse(antes) + Currency(10)).formatBR(2));
    const finance::TResumoCaixa resumo = finance::TFechamentoCaixa(banco(), contexto).CarregarDados(7);
    EXPECT_EQ(resumo.Especies.Dinheiro.formatBR(2), "10,00");
    EXPECT_EQ(resumo.Especies.Prazo.formatBR(2), "10,00");
    EXPECT_TRUE(resumoF7().contains(QStringLiteral("Dinheiro                                                10,00")));
    EXPECT_TRUE(LivrosEmOrdem(banco()));

    const int vendida = codigo;
    fiscal::TFiscalNFe componente;
    invoices::TCancelamentoNFCe cancelamento(banco(), componente);
    presenter.answer(true);
    ASSERT_TRUE(cancelamento.Cancelar(vendida));
    EXPECT_EQ(gaveta(), antes);
    EXPECT_EQ(linhas(QStringLiteral("SELECT ESPECIE, VLR_CREDITO, ESTORNADO FROM CAIXA_MOVIMENTO WHERE ID_VENDA = :P0 "
                                    "ORDER BY CODIGO"),
                     {vendida}),
              (QStringList{QStringLiteral("DINHEIRO|10|SIM"), QStringLiteral("PRAZO|10|SIM")}));
    // the instalment paid at the counter kept cancelled with its payment on record, the other gone
    EXPECT_EQ(valor(QStringLiteral("SELECT LIST(QUITADO) FROM FIN_CTARECEBER WHERE IDVENDA = :P0"), {vendida}),
              "CENCELADO");
    EXPECT_TRUE(LivrosEmOrdem(banco()));
}

// Store credit over days 30 and 60: nothing is due today, so nothing is taken: no word to the cashier,
// no cash line, both instalments owed (the same rule as the NF-e's billing).
TEST_F(ConclusaoVendaTest, CrediarioSemParcelaHojeNadaEntraNaGaveta)
{
    forma(11, "CREDIARIO 30/60", "FPCREDITOLOJA", {30, 60});
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET PRC_VENDA = 20 WHERE CODIGO = 400"));
    abrir();
    vender(QStringLiteral("ARROZ"));
    executar(QStringLiteral("UPDATE VENDAS SET ID_CLIENTE = 40, ID_FORMAPAGTO = 11 WHERE CODIGO = :P0"), {codigo});
    ASSERT_TRUE(tela->Venda().ReabrirTabela());
    const finance::TContextoCaixa contexto = finance::TContextoCaixa::DaSessao();
    const auto gaveta = [&] { return finance::TSangriaSuprimento(banco(), contexto).SaldoDinheiro(7).formatBR(2); };
    const QString antes = gaveta();
    naTelaDePagamento([&](pos::TFrmPgtoPDV& t) {
        presenter.answerDialog([](QDialog& d) {
            auto& dialogo = dynamic_cast<pos::TFrmGeraParcelasPDV&>(d);
            QTest::keyClick(&dialogo, Qt::Key_F3);
            QTest::keyClick(&dialogo, Qt::Key_F5);
            return dialogo.result();
        });
        QTest::keyClick(&t, Qt::Key_F4);
        QTest::keyClick(&t, Qt::Key_F5);
    });
    tecla(Qt::Key_F5);
    for (const QString& aviso : avisos())
        EXPECT_FALSE(aviso.contains(QStringLiteral("Parcela com vencimento hoje"))) << aviso.toStdString();
    EXPECT_EQ(vendaLinha(QStringLiteral("STATUS, VALORDINHEIRO, VALORPRAZO")), QStringLiteral("FATURADO|0|20"));
    EXPECT_EQ(linhasCaixa(), (QStringList{QStringLiteral("PRAZO|20")}));
    EXPECT_EQ(linhas(QStringLiteral("SELECT VALOR, QUITADO, VALOR_SALDO FROM FIN_CTARECEBER WHERE IDVENDA = :P0 "
                                    "ORDER BY PARCELA"),
                     {codigo}),
              (QStringList{QStringLiteral("10|NAO|10"), QStringLiteral("10|NAO|10")}));
    EXPECT_EQ(gaveta(), antes);
    EXPECT_TRUE(LivrosEmOrdem(banco()));
}

// F7 reads the drawer as the closing does, whatever kinds of sale the shift holds: the cash sale
// made while the terminal was non-fiscal still counts after it became fiscal, and so does an NF-e
// paid in cash whose line its issue wrote into the shift.
TEST_F(ConclusaoVendaTest, F7AgreesWithTheClosingWhateverKindsOfSaleTheShiftHolds)
{
    venderDoisArroz();
    concluirComDinheiro(QStringLiteral("50,00"));
    nfeEmDinheiro(900, 30);
    tela.reset();
    definirTerminal(QStringLiteral("FISCAL"));

    const QStringList resumo = pos::TRelatorioCaixaPDV::GerarRelatorioCaixa(QStringLiteral("RESUMO"), QDate(), 7);
    for (const char* esperada : {"=Venda Liquida                                          72,30",
                                 "Dinheiro                                                72,30",
                                 "TOTAL DA GAVETA                                         72,30"})
        EXPECT_TRUE(resumo.contains(QLatin1String(esperada))) << esperada << "\n" << resumo.join('\n').toStdString();
    const finance::TResumoCaixa f = fechamento();
    EXPECT_EQ(f.Especies.Dinheiro.formatBR(2), "72,30");
    EXPECT_EQ(f.SaldoCalculado.formatBR(2), "72,30");
    EXPECT_TRUE(LivrosEmOrdem(banco()));
}

// A cancelled non-fiscal sale counts nowhere as sold: not in F7's ICMS block nor in the
// sales-analysis billing, only in F7's "-Cancelamentos"; and its money is in no drawer figure: F7,
// the closing and the dashboard's open cash hold the other sale's 21,15 alone.
TEST_F(ConclusaoVendaTest, CancelledNonFiscalSaleCountsNowhereAsSold)
{
    venderDoisArroz();
    concluirComDinheiro(QStringLiteral("42,30"));
    const int cancelada = codigo;
    abrir();
    ASSERT_NE(codigo, cancelada);
    vender(QStringLiteral("ARROZ"));
    concluirComDinheiro(QStringLiteral("21,15"));
    ASSERT_EQ(venda(QStringLiteral("STATUS")), QStringLiteral("FATURADO")) << avisos().join(QLatin1Char('\n')).toStdString();

    fiscal::TFiscalNFe componente;
    invoices::TCancelamentoNFCe cancelamento(banco(), componente);
    presenter.answer(true);
    ASSERT_TRUE(cancelamento.Cancelar(cancelada));
    EXPECT_EQ(linhas(QStringLiteral("SELECT OPERACAO, STATUS FROM VENDAS WHERE CODIGO = :P0"), {cancelada}),
              QStringList{"CANCELADO|CANCELADO"});

    const QStringList resumo = resumoF7();
    for (const char* esperada : {"-Cancelamentos                                          42,30",
                                 "=Venda Liquida                                          21,15",
                                 "TOTAL                               3,81                21,15",
                                 "Dinheiro                                                21,15"})
        EXPECT_TRUE(resumo.contains(QLatin1String(esperada))) << esperada << "\n" << resumo.join('\n').toStdString();
    EXPECT_EQ(fechamento().TotalEntradas.formatBR(2), "21,15");
    operations::TdmDashboard painel(&banco());
    EXPECT_EQ(painel.CaixaAberto(1).Entrada.formatBR(2), "21,15");
    EXPECT_TRUE(LivrosEmOrdem(banco()));

    const auto series = finance::TDemonstrativos(banco()).UltimosDozeMeses(1, QDate::currentDate());
    ASSERT_EQ(series.Faturamento.size(), 1);
    EXPECT_EQ(series.Faturamento.first().Total.formatBR(2), "21,15");
    ASSERT_EQ(series.CompraVenda.size(), 1);
    EXPECT_EQ(series.CompraVenda.first().Vendas.formatBR(2), "21,15");

    // Printing the cancelled sale's receipt again leaves it cancelled.
    tela.reset();
    pos::TCupomNaoFiscalPDV::CupomNaoFiscal(cancelada, {}, 7);
    EXPECT_EQ(valor(QStringLiteral("SELECT STATUS FROM VENDAS WHERE CODIGO = :P0"), {cancelada}), "CANCELADO");
}

} // namespace
} // namespace tolv::test
