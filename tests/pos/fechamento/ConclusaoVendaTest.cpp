// The sale closing on a non-fiscal terminal, offscreen on a real database: F5 through the payment
// screen to the receipt and the final steps, the refusals before the document, the payments
// dropped when the payment screen is left, a failing payment recording, the e-mail step, and F7.
#include "FechamentoFixture.h"

#include "app/log/GerenciadorLog.h"
#include "platform/ui/Presenter.h"
#include "pos/fechamento/ConclusaoVenda.h"
#include "pos/venda/VendaPDV.h"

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

TEST_F(ConclusaoVendaTest, LeavingThePaymentScreenDropsEveryPayment)
{
    venderDoisArroz();
    pagar(codigo); // a store-credit title, a card payment and the eight money columns
    naTelaDePagamento([this](pos::TFrmPgtoPDV& t) {
        presenter.answer(false); // Esc's question: the payments are not cleared there
        QTest::keyClick(&t, Qt::Key_Escape);
    });
    tecla(Qt::Key_F5);

    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM FIN_CTARECEBER WHERE IDVENDA = :P0"), {codigo}), "0");
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM FIN_CARTAO WHERE IDVENDA = :P0"), {codigo}), "0");
    EXPECT_EQ(vendaLinha(QStringLiteral("VALORRECEBIDO, VALORDINHEIRO, TROCO, VALORCARTAODEBITO, VALORCARTAOCREDITO, "
                                        "VALORPRAZO, VALORCHEQUE, VLR_PIX, STATUS")),
              QStringLiteral("0|0|0|0|0|0|0|0|ABERTO"));
    EXPECT_TRUE(tela->Venda().VendaIniciada());
    EXPECT_FALSE(tela->Venda().PagamentoIniciado());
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

} // namespace
} // namespace tolv::test
