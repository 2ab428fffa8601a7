#include "finance/FinanceiroFixture.h"

#include "finance/cartao/BaixaCartao.h"
#include "support/ConferenciaLivros.h"

#include "platform/core/PontoDeControle.h"
#include "platform/db/Database.h"

#include <QDateTime>
#include <QThread>

#include <atomic>
#include <thread>

namespace tolv::test {
namespace {

// The first reversal to reach the end of its transaction holds there (its lock on the batch taken,
// nothing committed) until the test lets it go.
std::atomic<int> gNoPonto{0};
std::atomic<bool> gLiberar{false};
void SegurarEstorno(const char* aNome)
{
    if (QByteArray(aNome) != "cartao.lote.estornado" || gNoPonto.fetch_add(1) != 0)
        return;
    while (!gLiberar.load())
        QThread::msleep(5);
}

using core::Currency;
using finance::TBaixaCartao;
using finance::TParcelaCartao;
using finance::TRecusaCartao;

// Bank account 3 of company 1 with 500,00, and card instalments issued on 01/12/2026.
class BaixaCartaoTest : public FinanceiroFixture
{
protected:
    void SetUp() override
    {
        FinanceiroFixture::SetUp();
        criarBanco(3, QStringLiteral("500"));
    }

    void cartao(int codigo, const char* documento, double valor, double tarifa, int empresa = 1)
    {
        executar("INSERT INTO FIN_CARTAO (CODIGO, EMPRESA, DOCUMENTO, DATA, VENCIMENTO, VALOR, DESPESAS_CARTAO_VALOR, "
                 "ESPECIE, QUITADO) VALUES (:P0, :P1, :P2, '2026-12-01', '2027-01-01', :P3, :P4, 'CARTAO CREDITO', 'NAO')",
                 {codigo, empresa, documento, valor, tarifa});
    }

    TBaixaCartao servico() { return TBaixaCartao(banco(), contexto()); }

    // The instalment read, its net computed and credited on 10/12/2026 into account 3.
    TParcelaCartao preparada(int codigo)
    {
        TParcelaCartao p = servico().Ler(codigo);
        TBaixaCartao::CalcularLiquido(p);
        p.DataPagto = QDate(2026, 12, 10);
        p.Conta = 3;
        return p;
    }

    QString saldo() { return valor("SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = 3"); }
    QStringList movimentos()
    {
        return linhas("SELECT EMPRESA, DOCUMENTO, VLR_CREDITO, HISTORICO FROM CONTA_CORRENTE_MOVIMENTO ORDER BY CODIGO");
    }

    static QString recusa(const std::function<void()>& acao)
    {
        try {
            acao();
        } catch (const TRecusaCartao& e) {
            return e.message();
        }
        return QStringLiteral("<aceita>");
    }

    const QDateTime relogio{QDate(2026, 12, 14), QTime(10, 30, 0)};
};

TEST_F(BaixaCartaoTest, BaixaUnicaCreditaOLiquidoUmaVezSo)
{
    cartao(1, "123/001", 100, 2.5);
    TParcelaCartao p = preparada(1);
    EXPECT_EQ(p.Liquido, Currency::parse("97,50"));
    EXPECT_EQ(p.Pago, Currency::parse("97,50"));

    // The checks in the dialog's order; none writes anything.
    struct Caso
    {
        const char* mensagem;
        std::function<void(TParcelaCartao&)> mudar;
    };
    const std::vector<Caso> casos{
        {"Primeiro você deve localize um documento", [](TParcelaCartao& x) { x.Codigo = 0; }},
        {"Não há documento para baixar", [](TParcelaCartao& x) { x.Documento = " "; }},
        {"Documento já foi baixado", [](TParcelaCartao& x) { x.Quitado = "SIM"; }},
        {"Informe a data de pagamento do Documento", [](TParcelaCartao& x) { x.DataPagto = {}; }},
        {"Data de pagamento não pode ser menor que a data do documento",
         [](TParcelaCartao& x) { x.DataPagto = QDate(2026, 11, 30); }},
        {"Informe o valor pago", [](TParcelaCartao& x) { x.Pago = Currency(); }},
        {"Selecione uma conta banco para baixa", [](TParcelaCartao& x) { x.Conta = 0; }},
    };
    for (const Caso& c : casos) {
        TParcelaCartao x = p;
        c.mudar(x);
        EXPECT_EQ(recusa([&] { servico().Baixar(x); }), c.mensagem);
    }
    EXPECT_TRUE(movimentos().isEmpty());

    servico().Baixar(p);
    EXPECT_EQ(linhas("SELECT QUITADO, STATUS_TRANSACAO, VALOR_LIQUIDO, VALOR_PAGO, CONTACAIXA, DATA_PAGTO FROM FIN_CARTAO"),
              QStringList({"SIM|APROVADA|97.5|97.5|3|10/12/2026"}));
    EXPECT_EQ(movimentos(), QStringList({"1|123/001|97.5|RECEBIMENTO CARTÃO - DOC: 123/001"}));
    EXPECT_EQ(linhas("SELECT SALDO_ANTERIOR, SALDO_ATUAL, VALOR_MOVIMENTO, DC, EFETIVADO FROM CONTA_CORRENTE_MOVIMENTO"),
              QStringList({"500|597.5|97.5|CREDITO|SIM"}));
    EXPECT_EQ(saldo(), "597.5");

    // Again, as read before (still open) and with its credit left behind by a reopening.
    EXPECT_EQ(recusa([&] { servico().Baixar(p); }), "Documento já foi baixado");
    executar("UPDATE FIN_CARTAO SET QUITADO = 'NAO'");
    EXPECT_EQ(recusa([&] { servico().Baixar(p); }), "Já existe lançamento bancário para este documento!");
    EXPECT_EQ(valor("SELECT QUITADO FROM FIN_CARTAO"), "NAO");
    EXPECT_EQ(movimentos().size(), 1);
    EXPECT_EQ(saldo(), "597.5");
}

TEST_F(BaixaCartaoTest, TituloDoMesmoDocumentoNaoBloqueiaNemEApagado)
{
    executar("INSERT INTO CONTA_CORRENTE_MOVIMENTO (EMPRESA, CTA_CORRENTE, DOCUMENTO, DC, VLR_CREDITO, HISTORICO) "
             "VALUES (1, 3, '123/001', 'CREDITO', 40, 'TITULO A RECEBER BAIXADO - DOCUMENTO....: 123/001 - ANA')");
    cartao(1, "123/001", 100, 2.5);
    servico().Baixar(preparada(1));
    EXPECT_EQ(movimentos().size(), 2);

    // Reversed when the balance allows it, else refused with nothing changed.
    executar("UPDATE CONTA_CORRENTE SET SALDO = 50 WHERE CODIGO = 3");
    EXPECT_EQ(recusa([&] { servico().Estornar(1); }),
              "Saldo insuficiente na conta corrente: o estorno da parcela 123/001 tira R$ 97,50 da conta 3, que tem "
              "R$ 50,00. Nada foi estornado.");
    EXPECT_EQ(valor("SELECT QUITADO FROM FIN_CARTAO"), "SIM");
    EXPECT_EQ(movimentos().size(), 2);
    EXPECT_EQ(saldo(), "50");

    executar("UPDATE CONTA_CORRENTE SET SALDO = 597.5 WHERE CODIGO = 3");
    servico().Estornar(1);
    EXPECT_EQ(linhas("SELECT QUITADO, STATUS_TRANSACAO, VALOR_PAGO, DATA_PAGTO, CONTACAIXA FROM FIN_CARTAO"),
              QStringList({"NAO|PENDENTE|0|<null>|<null>"}));
    // the credit stays on the statement beside its reversal
    EXPECT_EQ(movimentos(), QStringList({"1|123/001|40|TITULO A RECEBER BAIXADO - DOCUMENTO....: 123/001 - ANA",
                                         "1|123/001|97.5|RECEBIMENTO CARTÃO - DOC: 123/001",
                                         "1|123/001|0|ESTORNO RECEBIMENTO CARTÃO - DOC: 123/001"}));
    EXPECT_EQ(saldo(), "500");
}

// Settlements and their reversals: each reversal is a debit line of today beside the credit, which
// stays; the instalment can be settled again; the account's balance is its lines' to the cent (no
// 0.30000000000000004), and the books check.
TEST_F(BaixaCartaoTest, EstornoEUmaLinhaNovaESaldoExato)
{
    executar("UPDATE CONTA_CORRENTE SET SALDO = 0 WHERE CODIGO = 3");
    cartao(1, "1/001", 0.1, 0);
    cartao(2, "2/001", 0.2, 0);
    cartao(3, "3/001", 0.3, 0);
    cartao(4, "4/001", 0.4, 0);
    servico().Baixar(preparada(1));
    servico().Baixar(preparada(2));
    EXPECT_EQ(saldo(), "0.3");
    servico().Estornar(1);
    EXPECT_EQ(saldo(), "0.2");
    EXPECT_EQ(linhas("SELECT DOCUMENTO, DC, VLR_CREDITO, VLR_DEBITO, SALDO_ANTERIOR, SALDO_ATUAL, "
                     "IIF(DC = 'DEBITO', DATA = CURRENT_DATE, DATA = '2026-12-10') FROM CONTA_CORRENTE_MOVIMENTO ORDER BY CODIGO"),
              QStringList({"1/001|CREDITO|0.1|0|0|0.1|True", "2/001|CREDITO|0.2|0|0.1|0.3|True",
                           "1/001|DEBITO|0|0.1|0.3|0.2|True"}));
    // settled again after its reversal
    servico().Baixar(preparada(1));
    EXPECT_EQ(saldo(), "0.3");
    EXPECT_EQ(recusa([&] {
                  executar("UPDATE FIN_CARTAO SET QUITADO = 'NAO' WHERE CODIGO = 1");
                  servico().Baixar(preparada(1));
              }),
              "Já existe lançamento bancário para este documento!");
    executar("UPDATE FIN_CARTAO SET QUITADO = 'SIM' WHERE CODIGO = 1");

    // a batch and its reversal
    const auto lote = servico().BaixarLote({3, 4}, QDate(2026, 12, 10), 3, Currency::parse("0,7"), relogio);
    EXPECT_EQ(saldo(), "1");
    EXPECT_EQ(servico().EstornarLote(lote.Documento).Valor, Currency::parse("0,7"));
    EXPECT_EQ(saldo(), "0.3");
    EXPECT_EQ(linhas("SELECT VLR_DEBITO, HISTORICO, SALDO_ATUAL FROM CONTA_CORRENTE_MOVIMENTO WHERE DC = 'DEBITO' AND "
                     "DOCUMENTO = 'LOTE-20261214103000'"),
              QStringList({"0.7|ESTORNO RECEBIMENTO LOTE CARTÃO - 2 Registros|0.3"}));
    EXPECT_EQ(recusa([&] { servico().LerLote(lote.Documento); }), "Movimento bancário não encontrado!");
    EXPECT_TRUE(LivrosEmOrdem(banco()));
}

TEST_F(BaixaCartaoTest, LoteSomaELiquidoDeCadaLinha)
{
    cartao(1, "10/001", 100, 2);
    cartao(2, "11/001", 50, 1);
    cartao(3, "12/001", 30, 0);
    QList<TParcelaCartao> selecao;
    for (int c : {1, 2, 3})
        selecao << servico().Ler(c);
    const finance::TSelecaoCartao s = TBaixaCartao::Somar(selecao);
    EXPECT_EQ(s.Quantidade, 3);
    EXPECT_EQ(s.Bruto, Currency(180));
    EXPECT_EQ(s.Taxas, Currency(3));
    EXPECT_EQ(s.Liquido, Currency(177));
    EXPECT_EQ(TBaixaCartao::PerguntaDiferenca(s.Liquido, Currency(177)), "");
    EXPECT_EQ(TBaixaCartao::PerguntaDiferenca(s.Liquido, Currency::parse("177,01")), "");
    EXPECT_EQ(TBaixaCartao::PerguntaDiferenca(s.Liquido, Currency(150)).toUtf8().toStdString(),
              "ATENÇÃO: Existe diferença de -27,00\r\nValor Líquido Selecionado: 177,00\r\n"
              "Valor Informado do Banco: 150,00\r\n\r\nDeseja continuar mesmo assim?");

    const finance::TLoteCartao lote = servico().BaixarLote({1, 2, 3}, QDate(2026, 12, 10), 3, Currency(150), relogio);
    EXPECT_EQ(lote.Documento, "LOTE-20261214103000");
    EXPECT_EQ(lote.Quantidade, 3);
    EXPECT_EQ(linhas("SELECT CODIGO, QUITADO, STATUS_TRANSACAO, LOTE_DOCUMENTO, VALOR_LIQUIDO, VALOR_PAGO, CONTACAIXA "
                     "FROM FIN_CARTAO ORDER BY CODIGO"),
              QStringList({"1|SIM|APROVADA|LOTE-20261214103000|98|98|3", "2|SIM|APROVADA|LOTE-20261214103000|49|49|3",
                           "3|SIM|APROVADA|LOTE-20261214103000|30|30|3"}));
    // the rows' net on the lot's credit, the 27,00 the bank did not receive on a line of its own
    EXPECT_EQ(movimentos(), QStringList({"1|LOTE-20261214103000|177|RECEBIMENTO LOTE CARTÃO - 3 Registros",
                                         "1|LOTE-20261214103000|0|" + TBaixaCartao::HistoricoTarifaLote(lote.Documento)}));
    EXPECT_EQ(lote.Tarifa, Currency(27));
    EXPECT_EQ(saldo(), "650");

    // A selected row credited meanwhile: nothing of the batch is written.
    cartao(4, "13/001", 20, 0);
    cartao(5, "14/001", 20, 0);
    servico().Baixar(preparada(5));
    EXPECT_EQ(recusa([&] { servico().BaixarLote({4, 5}, QDate(2026, 12, 10), 3, Currency(40), relogio.addSecs(60)); }),
              "Algum registro selecionado já foi baixado. Atualize a lista.");
    EXPECT_EQ(valor("SELECT QUITADO || COALESCE(LOTE_DOCUMENTO, '') FROM FIN_CARTAO WHERE CODIGO = 4"), "NAO");
    EXPECT_EQ(movimentos().size(), 3);
    EXPECT_EQ(saldo(), "670");

    // The dialog's checks.
    EXPECT_EQ(recusa([&] { servico().BaixarLote({4}, {}, 3, Currency(20), relogio); }), "Informe a data de pagamento");
    EXPECT_EQ(recusa([&] { servico().BaixarLote({4}, QDate(2026, 12, 10), 0, Currency(20), relogio); }),
              "Selecione a conta bancária");
    EXPECT_EQ(recusa([&] { servico().BaixarLote({4}, QDate(2026, 12, 10), 3, Currency(), relogio); }),
              "Informe o valor recebido no banco");
}

// A lot received below its rows (205,00 of card rows, 199,30 into the bank), at their net, or above
// it: the lot's credit is what the rows received, the difference a line of its own with the lot's
// document (the fee, or what the bank paid beyond them), the account moved by what the bank
// received; the reversal takes that back out. The rows, the bank and its lines agree, and the books
// check; a lot credited at the bank's amount with no line for its difference is named by the check.
TEST_F(BaixaCartaoTest, DiferencaDoLoteNumaLinhaPropria)
{
    const struct
    {
        const char* caso;
        const char* banco;
        const char* saldo;
        QStringList linhas; // DC, credit, debit, history's start
        const char* aviso;
    } casos[] = {
        {"abaixo", "199,30", "699.3",
         {"CREDITO|205|0|RECEBIMENTO LOTE", "DEBITO|0|5.7|TARIFA LOTE"},
         "\r\nTarifa lançada no banco (diferença): 5,70"},
        {"igual", "205,00", "705", {"CREDITO|205|0|RECEBIMENTO LOTE"}, ""},
        {"acima", "206,10", "706.1",
         {"CREDITO|205|0|RECEBIMENTO LOTE", "CREDITO|1.1|0|AJUSTE LOTE"},
         "\r\nRecebido além das parcelas, lançado no banco: 1,10"},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        executar("DELETE FROM CONTA_CORRENTE_MOVIMENTO");
        executar("DELETE FROM FIN_CARTAO");
        executar("UPDATE CONTA_CORRENTE SET SALDO = 500 WHERE CODIGO = 3");
        cartao(1, "1/001", 110, 0);
        cartao(2, "1/002", 95, 0);
        const auto lote = servico().BaixarLote({1, 2}, QDate(2026, 12, 10), 3, Currency::parse(QString::fromLatin1(c.banco)),
                                               relogio.addSecs(++n));
        EXPECT_EQ(TBaixaCartao::TextoDiferencaLote(lote), QString::fromUtf8(c.aviso));
        EXPECT_EQ(linhas("SELECT VALOR_PAGO FROM FIN_CARTAO ORDER BY CODIGO"), QStringList({"110", "95"}));
        // each line of the lot's document, its history by its first two words
        QStringList doLote;
        for (const QString& l : linhas("SELECT DC, VLR_CREDITO, VLR_DEBITO, HISTORICO FROM CONTA_CORRENTE_MOVIMENTO "
                                       "WHERE DOCUMENTO = :P0 ORDER BY CODIGO",
                                       {lote.Documento}))
            doLote << l.section(QLatin1Char(' '), 0, 1);
        EXPECT_EQ(doLote, c.linhas);
        EXPECT_EQ(valor("SELECT COUNT(*) FROM CONTA_CORRENTE_MOVIMENTO"), QString::number(c.linhas.size()));
        EXPECT_EQ(saldo(), c.saldo);
        EXPECT_EQ(servico().LerLote(lote.Documento).Valor, Currency::parse(QString::fromLatin1(c.banco)));
        EXPECT_TRUE(LivrosEmOrdem(banco()));
        EXPECT_EQ(servico().EstornarLote(lote.Documento).Valor, Currency::parse(QString::fromLatin1(c.banco)));
        EXPECT_EQ(saldo(), "500");
        EXPECT_TRUE(LivrosEmOrdem(banco()));
    }

    // The lot as it was credited before: the bank's amount on its credit, no line for the 5,70.
    executar("DELETE FROM CONTA_CORRENTE_MOVIMENTO");
    executar("UPDATE FIN_CARTAO SET QUITADO = 'SIM', VALOR_PAGO = VALOR, LOTE_DOCUMENTO = 'LOTE-ANTIGO'");
    executar("INSERT INTO CONTA_CORRENTE_MOVIMENTO (EMPRESA, CTA_CORRENTE, DOCUMENTO, DC, VLR_CREDITO, EFETIVADO) "
             "VALUES (1, 3, 'LOTE-ANTIGO', 'CREDITO', 199.30, 'NAO')");
    EXPECT_TRUE(ConferirLivros(banco()).filter(QStringLiteral("cartao: o lote LOTE-ANTIGO")).size() == 1)
        << ConferirLivros(banco()).join('\n').toStdString();
}

TEST_F(BaixaCartaoTest, LotesNoMesmoSegundoEEstornoDeUmLote)
{
    for (int c = 1; c <= 7; ++c)
        cartao(c, qPrintable(QStringLiteral("%1/001").arg(c)), 10, 0);
    // Another company's batch named as the first one will be.
    cartao(8, "8/001", 10, 0, 2);
    executar("UPDATE FIN_CARTAO SET QUITADO = 'SIM', LOTE_DOCUMENTO = 'LOTE-20261214103000' WHERE CODIGO = 8");
    executar("INSERT INTO CONTA_CORRENTE_MOVIMENTO (EMPRESA, CTA_CORRENTE, DOCUMENTO, DC, VLR_CREDITO, VALOR_MOVIMENTO) "
             "VALUES (2, 9, 'LOTE-20261214103000', 'CREDITO', 10, 10)");

    const auto a = servico().BaixarLote({1, 2, 3, 4, 5}, QDate(2026, 12, 10), 3, Currency(50), relogio);
    const auto b = servico().BaixarLote({6, 7}, QDate(2026, 12, 10), 3, Currency(20), relogio);
    EXPECT_EQ(a.Documento, "LOTE-20261214103000");
    EXPECT_EQ(b.Documento, "LOTE-20261214103000-2");
    EXPECT_EQ(saldo(), "570");

    const QString loteDaLinha = servico().Ler(3).Lote;
    const finance::TLoteCartao lido = servico().LerLote(loteDaLinha);
    EXPECT_EQ(lido.Quantidade, 5);
    EXPECT_EQ(TBaixaCartao::PerguntaEstornoLote(lido),
              "Este registro faz parte de uma BAIXA EM LOTE com 5 registros.\r\n\r\nPara estornar, TODOS os 5 registros "
              "serão estornados.\r\nValor total que será removido do banco: 50,00\r\n\r\nDeseja continuar?");
    EXPECT_EQ(servico().EstornarLote(loteDaLinha).Quantidade, 5);
    EXPECT_EQ(linhas("SELECT CODIGO, QUITADO, COALESCE(LOTE_DOCUMENTO, '-'), VALOR_PAGO FROM FIN_CARTAO ORDER BY CODIGO"),
              QStringList({"1|NAO|-|0", "2|NAO|-|0", "3|NAO|-|0", "4|NAO|-|0", "5|NAO|-|0",
                           "6|SIM|LOTE-20261214103000-2|10", "7|SIM|LOTE-20261214103000-2|10",
                           "8|SIM|LOTE-20261214103000|0"}));
    EXPECT_EQ(movimentos(), QStringList({"2|LOTE-20261214103000|10|<null>",
                                         "1|LOTE-20261214103000|50|RECEBIMENTO LOTE CARTÃO - 5 Registros",
                                         "1|LOTE-20261214103000-2|20|RECEBIMENTO LOTE CARTÃO - 2 Registros",
                                         "1|LOTE-20261214103000|0|ESTORNO RECEBIMENTO LOTE CARTÃO - 5 Registros"}));
    EXPECT_EQ(saldo(), "520");
    EXPECT_EQ(recusa([&] { servico().LerLote(loteDaLinha); }), "Movimento bancário não encontrado!");
}

// Two terminals reverse the same batch at once: the second one's reversal reaches the batch while the
// first holds it, waits, and is refused in words once the first commits. The batch's money leaves
// the account once, with its line.
TEST_F(BaixaCartaoTest, LoteEstornadoEmDoisTerminaisAoMesmoTempoSaiDoBancoUmaVez)
{
    for (int c = 1; c <= 3; ++c)
        cartao(c, qPrintable(QStringLiteral("%1/001").arg(c)), 50, 0);
    const auto lote = servico().BaixarLote({1, 2, 3}, QDate(2026, 12, 10), 3, Currency(150), relogio);
    ASSERT_EQ(saldo(), "650");

    auto bancoA = db::Database::attach(banco().params());
    auto bancoB = db::Database::attach(banco().params());
    const TBaixaCartao a(*bancoA, contexto());
    const TBaixaCartao b(*bancoB, contexto(QStringLiteral("CAIXA02")));
    // Both managers saw the question with the batch's figures.
    EXPECT_EQ(a.LerLote(lote.Documento).Valor, Currency(150));
    EXPECT_EQ(b.LerLote(lote.Documento).Valor, Currency(150));

    gNoPonto = 0;
    gLiberar = false;
    const auto anterior = core::DefinirObservadorPontos(&SegurarEstorno);
    QString fimA, fimB;
    int estornadosA = -1;
    const auto estornar = [&lote](const TBaixaCartao& s, QString& fim, int* quantidade) {
        try {
            const int q = s.EstornarLote(lote.Documento).Quantidade;
            if (quantidade)
                *quantidade = q;
        } catch (const std::exception& e) {
            fim = core::messageOf(e);
        }
    };
    std::thread primeiro([&] { estornar(a, fimA, &estornadosA); });
    while (gNoPonto.load() == 0)
        QThread::msleep(5);
    std::thread segundo([&] { estornar(b, fimB, nullptr); });
    // The second reversal waits on the batch's lock before the first lets go.
    for (int tentativa = 0; tentativa < 400; ++tentativa) {
        if (valor("SELECT COUNT(*) FROM MON$STATEMENTS s WHERE s.MON$STATE = 1 AND s.MON$ATTACHMENT_ID <> "
                  "CURRENT_CONNECTION AND s.MON$SQL_TEXT CONTAINING 'WITH LOCK'")
                .toInt()
            > 0)
            break;
        QThread::msleep(10);
    }
    gLiberar = true;
    primeiro.join();
    segundo.join();
    core::DefinirObservadorPontos(anterior);

    EXPECT_EQ(fimA, QString());
    EXPECT_EQ(estornadosA, 3);
    EXPECT_EQ(fimB, QStringLiteral("O lote %1 já foi estornado em outro terminal: nada foi alterado. Atualize a lista.")
                        .arg(lote.Documento));
    EXPECT_EQ(saldo(), "500");
    EXPECT_EQ(linhas("SELECT DC, VLR_CREDITO, VLR_DEBITO FROM CONTA_CORRENTE_MOVIMENTO ORDER BY CODIGO"),
              QStringList({"CREDITO|150|0", "DEBITO|0|150"}));
    EXPECT_EQ(linhas("SELECT QUITADO, COUNT(*) FROM FIN_CARTAO GROUP BY QUITADO"), QStringList({"NAO|3"}));
}

} // namespace
// A card's money reaches the bank on a day that has come: a settlement or a lot dated after today is
// refused in words (the bank screen's own dialogs refuse it so), nothing written; today is taken.
TEST_F(BaixaCartaoTest, DataDepoisDeHojeRecusada)
{
    cartao(1, "V-1", 100, 2.5);
    cartao(2, "V-2", 50, 1);
    const QDate amanha = QDate::currentDate().addDays(1);
    TParcelaCartao p = preparada(1);
    p.DataPagto = amanha;
    EXPECT_EQ(recusa([&] { servico().Baixar(p); }), TBaixaCartao::DataFutura);
    EXPECT_EQ(recusa([&] { servico().BaixarLote({1, 2}, amanha, 3, Currency::parse("146,50"), relogio); }),
              TBaixaCartao::DataFutura);
    EXPECT_EQ(saldo(), "500");
    EXPECT_TRUE(movimentos().isEmpty());
    EXPECT_EQ(valor("SELECT COUNT(*) FROM FIN_CARTAO WHERE QUITADO = 'SIM'"), "0");

    p.DataPagto = QDate::currentDate();
    EXPECT_EQ(recusa([&] { servico().Baixar(p); }), "<aceita>");
    EXPECT_EQ(recusa([&] { servico().BaixarLote({2}, QDate::currentDate(), 3, Currency::parse("49"), relogio); }),
              "<aceita>");
    EXPECT_EQ(saldo(), "646.5");
}

} // namespace tolv::test
