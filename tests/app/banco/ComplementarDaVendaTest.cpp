// The step that links a receivable's complementary title of a partial settlement ("-(P)"), recorded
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

} // namespace
