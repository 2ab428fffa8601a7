// The NCM register filled from the imported IBPT table.
#include "invoices/IBPTTestSupport.h"

#include "invoices/ibpt/ImportacaoIBPT.h"
#include "invoices/ncm/AtualizacaoNCM.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/toolkit/FiscalIBPTax.h"
#include "support/AppDatabase.h"

#include <QStringList>
#include <gtest/gtest.h>

using tolv::invoices::TAtualizacaoNCM;
using namespace tolv::test;

namespace {

// Fixture that loads IBPT lines through the real parser and import, so AtualizarNCM works on the
// table as the program stores it. Its readers each open their own transaction and therefore see
// only what has been committed.
class AtualizacaoNCMTest : public AppDatabaseTest
{
protected:
    // linhas holds data lines only; the header that AbrirConteudo reads first is added here.
    void importar(const QByteArray& linhas)
    {
        tolv::toolkit::TFiscalIBPTax tabela;
        tabela.AbrirConteudo(kCabecalhoIBPT + linhas);
        tolv::invoices::TImportacaoIBPT::Gravar(db(), tabela);
    }

    // Returns the register in code order, one string per row, such as "22030000|Cervejas|SIM|NAO".
    // The transaction only reads, so it is not committed.
    QStringList ncms()
    {
        tolv::db::Transaction t(db());
        t.start();
        tolv::db::Query q(db(), t, "SELECT CODIGO, DESCRICAO, ATIVO, INDESCALA FROM CAD_NCM ORDER BY CODIGO");
        QStringList linhas;
        for (q.open(); !q.eof(); q.next())
            linhas << QStringList{q.field(0).asString(), q.field(1).asString(), q.field(2).asString(),
                                  q.field(3).asString()}
                          .join('|');
        return linhas;
    }

    bool importado()
    {
        tolv::db::Transaction t(db());
        t.start();
        return TAtualizacaoNCM::IBPTImportado(t);
    }
};

TEST_F(AtualizacaoNCMTest, AddsEachCodeOnceAndASecondRunAddsNothing)
{
    // Three lines but two codes: 22030000 comes twice, the second time with EXTIPI 01.
    importar(linhaIBPT("22030000", "", "0", "Cervejas") + linhaIBPT("22030000", "01", "0", "Cervejas EX") +
             linhaIBPT("22021000", "", "0", "Refrigerantes"));
    tolv::db::Transaction t(db());
    t.start();
    // 22021000 is already registered with its own description and flags, which the update must not
    // overwrite.
    tolv::db::Query q(db(), t, "INSERT INTO CAD_NCM (CODIGO, DESCRICAO, ATIVO, INDESCALA) VALUES ('22021000', 'Meu', 'NAO', 'SIM')");
    q.execute();
    // AtualizarNCM receives the database and not this transaction, so the row has to be committed
    // first.
    t.commit();

    QList<int> progresso;
    // The result counts the lines gone through, not the codes added: 3 here, although only
    // 22030000 is new. The callback runs once per line with the position and the total.
    EXPECT_EQ(TAtualizacaoNCM::AtualizarNCM(db(), [&](int atual, int total) { progresso << atual << total; }), 3);
    EXPECT_EQ(progresso, QList<int>({1, 3, 2, 3, 3, 3}));
    const QStringList depois = ncms();
    EXPECT_EQ(depois, QStringList({"22021000|Meu|NAO|SIM", "22030000|Cervejas|SIM|NAO"}));

    // The second run goes through the same 3 lines and leaves the register as it was.
    EXPECT_EQ(TAtualizacaoNCM::AtualizarNCM(db()), 3);
    EXPECT_EQ(ncms(), depois);
}

// A code an older import kept that is not 8 digits never becomes an NCM: it is named and skipped.
TEST_F(AtualizacaoNCMTest, CodesThatAreNotEightDigitsAreNamedAndSkipped)
{
    importar(linhaIBPT("22030000", "", "0", "Cervejas"));
    {
        tolv::db::Transaction t(db());
        t.start();
        // All three are eight characters long, so checking the length alone would let them
        // through; the middle one has a letter O in place of a zero.
        for (const char* codigo : {"2203.000", "22O30000", "2203 000"}) {
            tolv::db::Query q(db(), t,
                              "INSERT INTO CAD_IBPT (ID, DESCRICAO, EXTIPI, TIPO, ALIQ_NACIONAL, ALIQ_IMPORTADO, "
                              "ALIQ_ESTADUAL, ALIQ_MUNICIPAL) VALUES (:ID, 'Antigo', '', 0, '0', '0', '0', '0')");
            q.setString("ID", QString::fromLatin1(codigo));
            q.execute();
        }
        t.commit();
    }
    QStringList ignorados;
    // The empty callback must be accepted, and the skipped codes still count: 1 good + 3 refused =
    // 4.
    EXPECT_EQ(TAtualizacaoNCM::AtualizarNCM(db(), {}, &ignorados), 4);
    // The names come in code order, not in the order inserted: a space sorts before a point, and a
    // zero before the letter O.
    EXPECT_EQ(ignorados, QStringList({"2203 000", "2203.000", "22O30000"}));
    EXPECT_EQ(ncms(), QStringList({"22030000|Cervejas|SIM|NAO"}));
}

TEST_F(AtualizacaoNCMTest, WithoutAnImportedTableThereIsNothingToDo)
{
    EXPECT_FALSE(importado());
    // A line of type 1 is a service, not goods, so it leaves nothing to build an NCM from.
    importar(linhaIBPT("0101", "", "1", "Só serviço"));
    EXPECT_FALSE(importado()); // the placeholder alone
    EXPECT_EQ(TAtualizacaoNCM::AtualizarNCM(db()), 0);
    EXPECT_TRUE(ncms().isEmpty());
    importar(linhaIBPT("22030000", "", "0", "Cervejas"));
    EXPECT_TRUE(importado());
}

TEST_F(AtualizacaoNCMTest, NCMCadastradoLooksUpTheCode)
{
    importar(linhaIBPT("22030000", "", "0", "Cervejas"));
    TAtualizacaoNCM::AtualizarNCM(db());
    tolv::db::Transaction t(db());
    t.start();
    EXPECT_TRUE(TAtualizacaoNCM::NCMCadastrado(t, "22030000"));
    EXPECT_FALSE(TAtualizacaoNCM::NCMCadastrado(t, "00000000"));
    // A quote inside the code must simply find nothing, not break the query.
    EXPECT_FALSE(TAtualizacaoNCM::NCMCadastrado(t, "2203'000"));
}

} // namespace
