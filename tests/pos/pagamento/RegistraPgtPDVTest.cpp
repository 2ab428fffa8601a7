// The payments of a concluded sale booked on a real database: one shift line per species with its
// card-kind code, chart account and history, the PIX bank credit that moves the account's
// balance, nothing for a sale without PIX, the origin "PDV" of a non-fiscal terminal, and the
// whole recording undone when the bank credit fails part-way.
#include "pos/pagamento/PagamentoFixture.h"

#include "app/banco/TransacaoPropria.h"
#include "app/utilitarios/CaixaCofreEmpresa.h"
#include "platform/db/DatabaseError.h"
#include "finance/caixa/RegistraPgtPDV.h"
#include "support/ConferenciaLivros.h"

namespace tolv::test {
namespace {

class RegistraPgtPDVTest : public PagamentoFixture
{
protected:
    static constexpr int ContaPIX = 4;
    static constexpr int Turno = 9;

    void configurarEmpresa() override
    {
        PagamentoFixture::configurarEmpresa();
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET PLA_CONTAS_VENDASPADRAO = 301, PIX_IDBANCO = :P0 "
                                "WHERE EMPRESA = 1"),
                 {ContaPIX});
    }

    void SetUp() override
    {
        PagamentoFixture::SetUp();
        executar(QStringLiteral("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, SALDO) VALUES (:P0, 1, 100)"), {ContaPIX});
        executar(QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, NOME_TERMINAL, STATUS) VALUES "
                                "(:P0, 1, 5, 'CAIXA01', 'ABERTO')"),
                 {Turno});
        executar(QStringLiteral("UPDATE VENDAS SET ID_CAIXA = :P0, ID_CLIENTE = 1, ID_FORMAPAGTO = :P1 "
                                "WHERE CODIGO = :P2"),
                 {Turno, FormaDebito, Venda});
    }

    // The sale's payment columns as the sale screen stores them after the payment.
    void pagar(const QString& colunas) { executar(QStringLiteral("UPDATE VENDAS SET %1 WHERE CODIGO = %2").arg(colunas).arg(Venda)); }

    // Both steps in one transaction of their own, as the sale closing runs them.
    void registrar(bool fiscal = true)
    {
        app::EmTransacaoPropria(banco(), [&](db::Transaction& t) {
            finance::TRegistraPgtPDV registro;
            registro.CarregarParametros();
            registro.FNaturezaFiscal = QStringLiteral("NFCE");
            registro.FTipoVendaFiscal = fiscal;
            registro.FIDVenda = Venda;
            EXPECT_TRUE(registro.RegistrarCaixa(t));
            EXPECT_TRUE(registro.RegistrarPIX(t));
        });
    }

    QStringList linhasCaixa(const char* colunas = "ESPECIE, TIPO_MOVIMENTO, VLR_CREDITO, COALESCE(ID_BANDCARTAO, 0)")
    {
        return linhas(QStringLiteral("SELECT %1 FROM CAIXA_MOVIMENTO WHERE ID_VENDA = :P0 ORDER BY CODIGO")
                          .arg(QLatin1String(colunas)),
                      {Venda});
    }

    QStringList movimentosBanco()
    {
        return linhas(QStringLiteral("SELECT CTA_CORRENTE, DC, VLR_CREDITO, VLR_DEBITO, DOCUMENTO, HISTORICO, PLN_CONTA, "
                                     "EFETIVADO, NOME_TERMINAL, ID_USUARIO FROM CONTA_CORRENTE_MOVIMENTO "
                                     "ORDER BY CODIGO"));
    }

    QString saldoPIX()
    {
        return linhas(QStringLiteral("SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = :P0"), {ContaPIX}).value(0);
    }
};

TEST_F(RegistraPgtPDVTest, CashNetOfChangeIsOneLine)
{
    pagar(QStringLiteral("VALORRECEBIDO = 50, VALORDINHEIRO = 42.30, TROCO = 7.70"));
    registrar();
    EXPECT_EQ(linhasCaixa(), QStringList({"DINHEIRO|A VISTA|42.3|0"}));
    EXPECT_EQ(linhasCaixa("ID_CAIXA, CONTACAIXA, DOCUMENTO, NOTAFISCAL, FORMA_PAGTO, ID_CLIENTE, DC, PLN_CONTA, "
                          "EFETIVADO, ID_USUARIO, NOME_TERMINAL, DATA = CURRENT_DATE, HISTORICO"),
              QStringList({"9|9|500|77|20|1|CREDITO|301|SIM|5|CAIXA01|True|"
                           "ORIGEM: NFCE | CÓDIGO DA VENDA: 500 | TIPO DE MOVIMENTAÇÃO: A VISTA"}));
    EXPECT_TRUE(movimentosBanco().isEmpty());
}

TEST_F(RegistraPgtPDVTest, CardsAndPixWithTheBankCredit)
{
    pagar(QStringLiteral("VALORCARTAODEBITO = 30, VALORCARTAOCREDITO = 20, VLR_PIX = 10"));
    registrar();
    EXPECT_EQ(linhasCaixa(), QStringList({"C-DEBITO|CARTÃO DÉBITO|30|1", "C-CREDITO|CARTÃO CRÉDITO|20|2",
                                          "PIX|PIX|10|0"}));
    EXPECT_EQ(linhasCaixa("HISTORICO").last(), QStringLiteral("RECEBIMENTO PIX ORIGEM: NFCE | NOTA FISCAL: 77"));
    EXPECT_EQ(movimentosBanco(), QStringList({"4|CREDITO|10|0|NFCE: 500|RECEBIMENTO PIX ORIGEM: NFCE | NOTA FISCAL: 77|"
                                              "301|SIM|CAIXA01|5"}));
    EXPECT_EQ(saldoPIX(), QStringLiteral("110"));
}

// The PIX a sale left in the bank account goes back out of it when the sale is undone (every
// cancellation and denial road reverses the sale's lines through the one routine): one debit line
// of the sale, the balance back, and only once.
TEST_F(RegistraPgtPDVTest, APixSalesBankCreditGoesBackOnceWhenTheSaleIsUndone)
{
    pagar(QStringLiteral("VLR_PIX = 10"));
    registrar();
    EXPECT_EQ(linhas(QStringLiteral("SELECT ID_VENDA FROM CONTA_CORRENTE_MOVIMENTO")), QStringList({"500"}));
    EXPECT_EQ(saldoPIX(), QStringLiteral("110"));

    executar(QStringLiteral("UPDATE VENDAS SET OPERACAO = 'CANCELADO' WHERE CODIGO = %1").arg(Venda));
    for (int vez = 0; vez < 2; ++vez)
        app::EmTransacaoPropria(banco(), [&](db::Transaction& t) { app::EstornarCaixaVenda(t, Venda); });
    EXPECT_EQ(movimentosBanco(), QStringList({"4|CREDITO|10|0|NFCE: 500|RECEBIMENTO PIX ORIGEM: NFCE | NOTA FISCAL: 77|"
                                              "301|SIM|CAIXA01|5",
                                              "4|DEBITO|0|10|500|ESTORNO DE PIX | CÓDIGO DA VENDA: 500|301|SIM|CAIXA01|5"}));
    EXPECT_EQ(saldoPIX(), QStringLiteral("100"));
    EXPECT_EQ(linhasCaixa("ESPECIE, ESTORNADO"), QStringList({"PIX|SIM"}));
    EXPECT_EQ(ConferirLivros(banco()).filter(QStringLiteral("banc")), QStringList());
}

TEST_F(RegistraPgtPDVTest, EverySpeciesInOrderAndNoPixWritesNothing)
{
    pagar(QStringLiteral("VALORDINHEIRO = 1, VALORCARTAODEBITO = 2, VALORCARTAOCREDITO = 3, VALORPRAZO = 4, "
                         "VALORCHEQUE = 5"));
    registrar(false);
    EXPECT_EQ(linhasCaixa(), QStringList({"DINHEIRO|A VISTA|1|0", "C-DEBITO|CARTÃO DÉBITO|2|1",
                                          "C-CREDITO|CARTÃO CRÉDITO|3|2", "PRAZO|A PRAZO|4|2", "CHEQUE|CHEQUE|5|2"}));
    // a non-fiscal terminal: "PDV" is the origin of every history
    const QStringList historicos = linhasCaixa("HISTORICO");
    const QStringList sufixos = {"A VISTA", "CARTÃO DÉBITO", "CARTÃO CRÉDITO", "A PRAZO", "CHEQUE"};
    ASSERT_EQ(historicos.size(), sufixos.size());
    for (int i = 0; i < historicos.size(); ++i)
        EXPECT_EQ(historicos[i], QStringLiteral("ORIGEM: PDV | CÓDIGO DA VENDA: 500 | TIPO DE MOVIMENTAÇÃO: ") + sufixos[i]);
    EXPECT_TRUE(movimentosBanco().isEmpty());
    EXPECT_EQ(saldoPIX(), QStringLiteral("100"));
}

TEST_F(RegistraPgtPDVTest, NonFiscalPixNamesThePdvOrigin)
{
    pagar(QStringLiteral("VLR_PIX = 10"));
    registrar(false);
    EXPECT_EQ(linhasCaixa("HISTORICO"), QStringList({"RECEBIMENTO PIX ORIGEM: PDV | NOTA FISCAL: 77"}));
    EXPECT_EQ(linhas(QStringLiteral("SELECT DOCUMENTO FROM CONTA_CORRENTE_MOVIMENTO")), QStringList({"PDV: 500"}));
}

TEST_F(RegistraPgtPDVTest, AFailedBankCreditLeavesNoLineOfTheSale)
{
    executar(QStringLiteral("CREATE EXCEPTION E_TESTE_BANCO 'banco fora do ar'"));
    executar(QStringLiteral("CREATE TRIGGER TRG_TESTE_BANCO FOR CONTA_CORRENTE_MOVIMENTO ACTIVE BEFORE INSERT "
                            "AS BEGIN EXCEPTION E_TESTE_BANCO; END"));
    pagar(QStringLiteral("VALORDINHEIRO = 40, VALORCARTAODEBITO = 50, VLR_PIX = 10"));
    EXPECT_THROW(registrar(), core::Error);
    EXPECT_TRUE(linhasCaixa().isEmpty());
    EXPECT_TRUE(movimentosBanco().isEmpty());
    EXPECT_EQ(saldoPIX(), QStringLiteral("100"));
}

// The payments go only to a shift still open, checked under its row's lock in the writing
// transaction: a shift another terminal closed refuses them with nothing written (no line, no PIX
// bank credit); while they are being written the shift's row is held, so another terminal's
// closing cannot slip in between.
TEST_F(RegistraPgtPDVTest, PaymentsGoOnlyToAShiftStillOpen)
{
    pagar(QStringLiteral("VALORDINHEIRO = 40, VLR_PIX = 10"));
    auto outroTerminal = db::Database::attach(banco().params());
    const auto noOutro = [&](const QString& sql, int espera) {
        db::TransactionOptions opcoes;
        opcoes.lockTimeout = espera;
        db::Transaction t(*outroTerminal, opcoes);
        t.start();
        db::Query(*outroTerminal, t, sql).execute();
        t.commit();
    };

    // Held while written: the other terminal's closing meets the lock (asked without waiting).
    app::EmTransacaoPropria(banco(), [&](db::Transaction& t) {
        finance::TRegistraPgtPDV registro;
        registro.CarregarParametros();
        registro.FIDVenda = Venda;
        EXPECT_TRUE(registro.RegistrarCaixa(t));
        try {
            noOutro(QStringLiteral("UPDATE CAIXA SET STATUS = 'FECHADO' WHERE ID = 9"), 0);
            ADD_FAILURE() << "the shift was closed while its lines were being written";
        } catch (const db::DatabaseError& erro) {
            EXPECT_TRUE(erro.isLockConflict()) << erro.message().toStdString();
        }
    });
    EXPECT_EQ(linhasCaixa(), QStringList({"DINHEIRO|A VISTA|40|0"}));

    // Closed by the other terminal: refused, nothing written.
    executar(QStringLiteral("DELETE FROM CAIXA_MOVIMENTO"));
    noOutro(QStringLiteral("UPDATE CAIXA SET STATUS = 'FECHADO' WHERE ID = 9"), 10);
    try {
        registrar();
        ADD_FAILURE() << "payments written to a closed shift";
    } catch (const finance::TCaixaNaoAberto& erro) {
        EXPECT_EQ(erro.message(), QStringLiteral("O caixa 9 não está aberto: os pagamentos da venda 500 não foram "
                                                 "registrados nele."));
    }
    EXPECT_TRUE(linhasCaixa().isEmpty());
    EXPECT_TRUE(movimentosBanco().isEmpty());
    EXPECT_EQ(saldoPIX(), QStringLiteral("100"));
}

// A checkout that died after the sale's document and before its payments were booked: the next
// start books the sales concluded on this terminal whose open shift has none of their lines, once;
// a sale still open, one already booked, one of a closed shift and another terminal's are left.
TEST_F(RegistraPgtPDVTest, PendingSalesOfThisTerminalAreBookedOnce)
{
    executar(QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, NOME_TERMINAL, STATUS) VALUES "
                            "(10, 1, 5, 'CAIXA01', 'FECHADO')"));
    criarVenda(501);
    criarVenda(502, 5, QStringLiteral("CAIXA01"), QStringLiteral("TRANSMITIDO"));
    criarVenda(503, 5, QStringLiteral("CAIXA01"), QStringLiteral("FATURADO"));
    criarVenda(504, 5, QStringLiteral("CAIXA02"), QStringLiteral("CONTIGENCIA"));
    executar(QStringLiteral("UPDATE VENDAS SET ID_CAIXA = :P0, VALORRECEBIDO = 50, VALORDINHEIRO = 40, VLR_PIX = 10"),
             {Turno});
    executar(QStringLiteral("UPDATE VENDAS SET STATUS = 'TRANSMITIDO' WHERE CODIGO = :P0"), {Venda});
    executar(QStringLiteral("UPDATE VENDAS SET ID_CAIXA = 10 WHERE CODIGO = 503"));
    app::EmTransacaoPropria(banco(), [&](db::Transaction& t) {
        finance::TRegistraPgtPDV registro;
        registro.CarregarParametros();
        registro.FIDVenda = 502;
        registro.RegistrarCaixa(t);
    });

    finance::TRegistraPgtPDV registro;
    registro.FNaturezaFiscal = QStringLiteral("NFCE");
    registro.FTipoVendaFiscal = true;
    registro.CarregarParametros();
    EXPECT_EQ(registro.RegistrarVendasPendentes(), 1);
    EXPECT_EQ(registro.RegistrarVendasPendentes(), 0);

    EXPECT_EQ(linhas(QStringLiteral("SELECT ID_VENDA, ESPECIE, VLR_CREDITO FROM CAIXA_MOVIMENTO ORDER BY ID_VENDA, CODIGO")),
              QStringList({"500|DINHEIRO|40", "500|PIX|10", "502|DINHEIRO|40"}));
    EXPECT_EQ(linhas(QStringLiteral("SELECT DOCUMENTO, VLR_CREDITO FROM CONTA_CORRENTE_MOVIMENTO")),
              QStringList({"NFCE: 500|10"}));
    EXPECT_EQ(saldoPIX(), QStringLiteral("110"));
}

} // namespace
} // namespace tolv::test
