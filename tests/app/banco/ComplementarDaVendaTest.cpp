// The steps that link a receivable's complementary title of a partial settlement ("-(P)"), recorded
// before without its sale, to the sale of the title it came from (a complement of a complement too),
// and cancels those left open of a sale already cancelled; titles of no sale, of another customer or
// date, and payables stay as they were. Run again, it changes nothing.
#include "app/banco/AtualizacaoBanco.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "support/AppDatabase.h"
#include "support/TextoCampo.h"

#include <gtest/gtest.h>

using namespace tolv;

namespace {

class ComplementarDaVendaTest : public test::AppDatabaseTest
{
protected:
    void executar(const QString& sql)
    {
        db::Transaction t(db());
        t.start();
        db::Query q(db(), t, sql);
        q.execute();
        t.commit();
    }
    QStringList linhas(const QString& sql)
    {
        db::Transaction t(db());
        t.start();
        db::Query q(db(), t, sql);
        QStringList r;
        for (q.open(); !q.eof(); q.next()) {
            QStringList campos;
            for (int c = 0; c < q.fieldCount(); ++c)
                campos << (q.field(c).isNull() ? QStringLiteral("<null>") : test::TextoDoCampo(q.field(c)));
            r << campos.join(QLatin1Char('|'));
        }
        t.commit();
        return r;
    }
    void passo()
    {
        for (const app::TAtualizacaoInfo& p : app::AtualizacoesSistema())
            if (p.Versao == 101)
                app::TAtualizacaoBanco(db()).ExecutarScriptTriggers(p.Memo);
    }
    void passo105()
    {
        for (const app::TAtualizacaoInfo& p : app::AtualizacoesSistema())
            if (p.Versao == 105)
                app::TAtualizacaoBanco(db()).ExecutarScriptProcedures(p.Memo);
    }
};

TEST_F(ComplementarDaVendaTest, ComplementaresLigadosAVendaEOsDeVendaCanceladaCancelados)
{
    executar("INSERT INTO VENDAS (CODIGO, EMPRESA, STATUS, OPERACAO) VALUES (50, 1, 'TRANSMITIDO', 'SAIDA')");
    executar("INSERT INTO VENDAS (CODIGO, EMPRESA, STATUS, OPERACAO) VALUES (51, 1, 'CANCELADO', 'CANCELADO')");
    struct Titulo
    {
        int codigo;
        const char* documento;
        const char* cliente;
        const char* data;
        const char* venda;
        const char* quitado;
        const char* complementar;
    };
    const Titulo titulos[] = {
        {1, "50-1", "10", "2026-03-01", "50", "SIM", "NAO"},
        {2, "50-1-(P)", "10", "2026-03-01", "NULL", "SIM", "SIM"},      // settled in part again
        {3, "50-1-(P)-(P)", "10", "2026-03-01", "NULL", "NAO", "SIM"},  // its remainder
        {4, "51-1", "11", "2026-03-02", "51", "CENCELADO", "NAO"},
        {5, "51-1-(P)", "11", "2026-03-02", "NULL", "NAO", "SIM"},      // remainder of a cancelled sale
        {6, "52-1", "12", "2026-03-03", "NULL", "SIM", "NAO"},          // a title of no sale
        {7, "52-1-(P)", "12", "2026-03-03", "NULL", "NAO", "SIM"},
        {8, "50-1-(P)", "99", "2026-03-01", "NULL", "NAO", "SIM"},      // another customer's
    };
    for (const Titulo& t : titulos)
        executar(QStringLiteral("INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, DOCUMENTO, CLIENTE, DATA, IDVENDA, VALOR, "
                                "VALOR_SALDO, QUITADO, COMPLEMENTAR) VALUES (%1, 1, '%2', %3, DATE '%4', %5, 10, 10, '%6', '%7')")
                     .arg(t.codigo)
                     .arg(QLatin1String(t.documento), QLatin1String(t.cliente), QLatin1String(t.data),
                          QLatin1String(t.venda), QLatin1String(t.quitado), QLatin1String(t.complementar)));
    const QString consulta = QStringLiteral(
        "SELECT CODIGO, IDVENDA, QUITADO, VALOR_SALDO, MOTIVO_BAIXA FROM FIN_CTARECEBER ORDER BY CODIGO");
    passo();
    const QStringList depois = linhas(consulta);
    EXPECT_EQ(depois, (QStringList{"1|50|SIM|10|<null>", "2|50|SIM|10|<null>", "3|50|NAO|10|<null>",
                                   "4|51|CENCELADO|10|<null>", "5|51|CENCELADO|0|999", "6|<null>|SIM|10|<null>",
                                   "7|<null>|NAO|10|<null>", "8|<null>|NAO|10|<null>"}));
    passo();
    EXPECT_EQ(linhas(consulta), depois);
}

// Step 105 links the complementary titles recorded without their document at any depth in one run
// (a receivable's sale, a payable's purchase and origin), cancels an open one of a cancelled sale,
// and one of a cancelled sale received into the bank is kept cancelled with what it received, its
// credit taken back out of the account on a debit line of its own. Run again, it changes nothing.
TEST_F(ComplementarDaVendaTest, Passo105LigaEmQualquerProfundidadeEDevolveOBancoDaVendaCancelada)
{
    executar("INSERT INTO VENDAS (CODIGO, EMPRESA, STATUS, OPERACAO) VALUES (50, 1, 'TRANSMITIDO', 'SAIDA')");
    executar("INSERT INTO VENDAS (CODIGO, EMPRESA, STATUS, OPERACAO) VALUES (51, 1, 'CANCELADO', 'CANCELADO')");
    executar("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL) VALUES (1, 'LOJA')");
    executar("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, SALDOINICIAL, SALDO) VALUES (4, 1, 500, 540)");
    executar("INSERT INTO CONTA_CORRENTE_MOVIMENTO (EMPRESA, CTA_CORRENTE, DATA, DC, VLR_CREDITO, VLR_DEBITO, "
             "VALOR_MOVIMENTO, EFETIVADO, SALDO_ANTERIOR, SALDO_ATUAL) VALUES (1, 4, CURRENT_DATE, 'CREDITO', 40, 0, 40, "
             "'SIM', 500, 540)");
    const char* const titulos[] = {
        "1, '50-1', 10, 50, 'SIM', 'NAO', 100, 60, NULL, NULL",
        "2, '50-1-(P)', 10, NULL, 'SIM', 'SIM', 40, 20, NULL, NULL",
        "3, '50-1-(P)-(P)', 10, NULL, 'SIM', 'SIM', 20, 5, NULL, NULL",
        "4, '50-1-(P)-(P)-(P)', 10, NULL, 'NAO', 'SIM', 15, 0, NULL, NULL",
        "5, '51-1', 11, 51, 'CENCELADO', 'NAO', 100, 60, NULL, NULL",
        "6, '51-1-(P)', 11, NULL, 'SIM', 'SIM', 40, 40, 'BANCO', 4", // received into the bank
        "7, '52-1', 12, NULL, 'SIM', 'NAO', 100, 60, NULL, NULL",    // a title of no sale
        "8, '52-1-(P)', 12, NULL, 'NAO', 'SIM', 40, 0, NULL, NULL",
    };
    for (const char* t : titulos)
        executar(QStringLiteral("INSERT INTO FIN_CTARECEBER (CODIGO, DOCUMENTO, CLIENTE, IDVENDA, QUITADO, COMPLEMENTAR, "
                                "VALOR, VALOR_PAGO, BANCO_CAIXA, CONTA_CREDITO, EMPRESA, DATA, VALOR_SALDO) VALUES (%1, 1, "
                                "DATE '2026-03-01', 0)")
                     .arg(QLatin1String(t)));
    executar("UPDATE FIN_CTARECEBER SET VALOR_SALDO = VALOR WHERE QUITADO = 'NAO'");
    executar("INSERT INTO COMPRAS (CODIGO, EMPRESA, FORNECEDOR, NOTAFISCAL) VALUES (40, 1, 3, '9')");
    executar("INSERT INTO FIN_CTAPAGAR (CODIGO, EMPRESA, FORNECEDOR, DATA, DOCUMENTO, IDCOMPRA, ORIGEM, QUITADO, VALOR, "
             "COMPLEMENTAR) VALUES (10, 1, 3, DATE '2026-03-01', '9/1', 40, 'FRETE', 'SIM', 100, 'NAO')");
    executar("INSERT INTO FIN_CTAPAGAR (CODIGO, EMPRESA, FORNECEDOR, DATA, DOCUMENTO, QUITADO, VALOR, COMPLEMENTAR) "
             "VALUES (11, 1, 3, DATE '2026-03-01', '9/1-[P]', 'SIM', 30, 'SIM')");
    executar("INSERT INTO FIN_CTAPAGAR (CODIGO, EMPRESA, FORNECEDOR, DATA, DOCUMENTO, QUITADO, VALOR, COMPLEMENTAR) "
             "VALUES (12, 1, 3, DATE '2026-03-01', '9/1-[P]-[P]', 'NAO', 10, 'SIM')");
    executar("INSERT INTO FIN_CTAPAGAR (CODIGO, EMPRESA, FORNECEDOR, DATA, DOCUMENTO, QUITADO, VALOR, COMPLEMENTAR) "
             "VALUES (13, 1, 8, DATE '2026-03-01', '9/1-[P]', 'NAO', 30, 'SIM')"); // another supplier's

    const QString receber = QStringLiteral(
        "SELECT CODIGO, COALESCE(IDVENDA, 0), QUITADO, VALOR_PAGO, VALOR_SALDO, COALESCE(MOTIVO_BAIXA, 0), "
        "IIF(OBSERVACAO CONTAINING 'RECEBIDO R$ 40,00 NO BANCO, ESTORNADO DA CONTA', 'dito', '-') FROM FIN_CTARECEBER "
        "ORDER BY CODIGO");
    const QString pagar = QStringLiteral(
        "SELECT CODIGO, COALESCE(IDCOMPRA, 0), COALESCE(ORIGEM, '-'), QUITADO FROM FIN_CTAPAGAR ORDER BY CODIGO");
    const QString conta = QStringLiteral(
        "SELECT DC, VLR_DEBITO, SALDO_ANTERIOR, SALDO_ATUAL FROM CONTA_CORRENTE_MOVIMENTO WHERE CTA_CORRENTE = 4 "
        "UNION ALL SELECT 'SALDO', SALDO, NULL, NULL FROM CONTA_CORRENTE WHERE CODIGO = 4");
    passo105();
    const QStringList depois = linhas(receber);
    EXPECT_EQ(depois, (QStringList{"1|50|SIM|60|0|0|-", "2|50|SIM|20|0|0|-", "3|50|SIM|5|0|0|-", "4|50|NAO|0|15|0|-",
                                   "5|51|CENCELADO|60|0|0|-", "6|51|CENCELADO|40|0|999|dito", "7|0|SIM|60|0|0|-",
                                   "8|0|NAO|0|40|0|-"}));
    EXPECT_EQ(linhas(pagar), (QStringList{"10|40|FRETE|SIM", "11|40|FRETE|SIM", "12|40|FRETE|NAO", "13|0|-|NAO"}));
    EXPECT_EQ(linhas(conta), (QStringList{"CREDITO|0|500|540", "DEBITO|40|540|500", "SALDO|500|<null>|<null>"}));

    passo105();
    EXPECT_EQ(linhas(receber), depois);
    EXPECT_EQ(linhas(conta).size(), 3);
}

} // namespace
