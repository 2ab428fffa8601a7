// The schema step that gives the purchases imported before it the total their note charges: the sum
// of their items' costs (the line less its discount plus what the note bills for it) where every
// item keeps that charge; purchases typed by hand, or whose items predate the charges, keep theirs.
#include "app/banco/AtualizacaoBanco.h"
#include "platform/db/Query.h"
#include "support/AppDatabase.h"

#include <gtest/gtest.h>

using namespace tolv;

namespace {

class ComprasPeloTotalDaNotaTest : public test::AppDatabaseTest
{
protected:
    void executar(const QString& sql)
    {
        db::Transaction t(db());
        t.start();
        db::Query(db(), t, sql).execute();
        t.commit();
    }
    QString totais()
    {
        db::Transaction t(db());
        t.start();
        db::Query q(db(), t,
                    QStringLiteral("SELECT LIST(CODIGO || '=' || CAST(TOTAL_NF AS NUMERIC(18,2)), ' ') FROM "
                                   "(SELECT CODIGO, TOTAL_NF FROM COMPRAS ORDER BY CODIGO)"));
        q.open();
        return q.field(0).asString();
    }
};

TEST_F(ComprasPeloTotalDaNotaTest, CompraImportadaPassaAoTotalDaNota)
{
    QString script;
    for (const app::TAtualizacaoInfo& p : app::AtualizacoesSistema())
        if (p.Versao == 103)
            script = p.Memo;
    ASSERT_FALSE(script.isEmpty());

    executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, DESCRICAO, REFERENCIA) VALUES (1, 1, 'P', 'P')"));
    // 1: two items with their charges (IPI, ST, freight) and a discount; 2: an item from before
    // the charges were kept; 3: typed by hand; 4: no items.
    executar(QStringLiteral("INSERT INTO COMPRAS (CODIGO, EMPRESA, ORIGEM, TOTAL_NF) VALUES (1, 1, 'XML', 758.94)"));
    executar(QStringLiteral("INSERT INTO COMPRAS (CODIGO, EMPRESA, ORIGEM, TOTAL_NF) VALUES (2, 1, 'XML', 100)"));
    executar(QStringLiteral("INSERT INTO COMPRAS (CODIGO, EMPRESA, ORIGEM, TOTAL_NF) VALUES (3, 1, 'MANUAL', 50)"));
    executar(QStringLiteral("INSERT INTO COMPRAS (CODIGO, EMPRESA, ORIGEM, TOTAL_NF) VALUES (4, 1, 'XML', 10)"));
    executar(QStringLiteral("INSERT INTO COMPRAS_ITENS (CODIGO, IDPRODUTO, VL_TOTAL, DESCONTO_VLR, VL_ENCARGOS) "
                            "VALUES (1, 1, 549.0, 0, 70.4567)"));
    executar(QStringLiteral("INSERT INTO COMPRAS_ITENS (CODIGO, IDPRODUTO, VL_TOTAL, DESCONTO_VLR, VL_ENCARGOS) "
                            "VALUES (1, 1, 209.94, 7.52, 56.6233)"));
    executar(QStringLiteral("INSERT INTO COMPRAS_ITENS (CODIGO, IDPRODUTO, VL_TOTAL, DESCONTO_VLR, VL_ENCARGOS) "
                            "VALUES (2, 1, 100, 0, NULL)"));
    executar(QStringLiteral("INSERT INTO COMPRAS_ITENS (CODIGO, IDPRODUTO, VL_TOTAL, DESCONTO_VLR, VL_ENCARGOS) "
                            "VALUES (3, 1, 40, 0, 5)"));

    app::TAtualizacaoBanco(db()).ExecutarScriptTriggers(script);
    EXPECT_EQ(totais(), QStringLiteral("1=878.50 2=100.00 3=50.00 4=10.00"));
}

} // namespace
