// The tax-transparency rates of one NCM and EX-TIPI, read from the imported IBPT table.
#include "app/impostos/IBPT.h"

#include "platform/core/Currency.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "support/AppDatabase.h"

#include <gtest/gtest.h>

using tolv::app::TIBPT;
using tolv::core::Currency;

namespace {

// Each test starts with the same three rows inside an open transaction: one NCM without EX, the
// same NCM with EX 01, and a code that contains a quote.
class IBPTTest : public tolv::test::AppDatabaseTest
{
protected:
    void SetUp() override
    {
        // The base SetUp comes first because it prepares the database, and the transaction must be
        // started before the inserts use it.
        AppDatabaseTest::SetUp();
        tr().start();
        inserir("22030000", "", "10,50", "20,25", "18,00", "0,5");
        inserir("22030000", "01", "1,10", "2,20", "3,30", "4,40");
        inserir("2203'000", "", "7,00", "8,00", "9,00", "1,00");
    }

    // Values are bound as parameters, so the quote in 2203'000 reaches the table as text. Rates
    // are given with a decimal comma.
    void inserir(const char* ncm, const char* ex, const char* nacional, const char* importado, const char* estadual,
                 const char* municipal)
    {
        tolv::db::Query q(db(), tr(),
                          "INSERT INTO CAD_IBPT (ID, EXTIPI, ALIQ_NACIONAL, ALIQ_IMPORTADO, ALIQ_ESTADUAL, ALIQ_MUNICIPAL) "
                          "VALUES (:ID, :EX, :N, :I, :E, :M)");
        q.setString("ID", ncm);
        q.setString("EX", ex);
        q.setString("N", nacional);
        q.setString("I", importado);
        q.setString("E", estadual);
        q.setString("M", municipal);
        q.execute();
    }
};

TEST_F(IBPTTest, FederalRateFollowsTheGoodsOrigin)
{
    // Origins 1, 2, 6 and 7 take the imported rate and 0, 3, 4 and 5 the national one; state and
    // municipal rates do not depend on the origin.
    const struct
    {
        int origem;
        const char* federal;
    } casos[] = {{0, "10.50"}, {3, "10.50"}, {4, "10.50"}, {5, "10.50"},
                 {1, "20.25"}, {2, "20.25"}, {6, "20.25"}, {7, "20.25"}};
    for (const auto& c : casos) {
        TIBPT ibpt;
        ibpt.GetIBPT(tr(), "22030000", "", c.origem);
        EXPECT_EQ(ibpt.ALiquotaFederal, Currency::parse(c.federal)) << c.origem;
        EXPECT_EQ(ibpt.AliquotaEstadual, Currency::parse("18")) << c.origem;
        EXPECT_EQ(ibpt.AliquotaMunicipal, Currency::parse("0.5")) << c.origem;
        EXPECT_EQ(ibpt.NCM, "22030000");
        EXPECT_EQ(ibpt.EXTIPI, "");
    }
}

TEST_F(IBPTTest, EachExCodeHasItsOwnRates)
{
    TIBPT ibpt;
    // Origin 1 selects the imported 2,20 of EX 01, not the 20,25 of the row without EX.
    ibpt.GetIBPT(tr(), "22030000", "01", 1);
    EXPECT_EQ(ibpt.EXTIPI, "01");
    EXPECT_EQ(ibpt.ALiquotaFederal, Currency::parse("2.2"));
    EXPECT_EQ(ibpt.AliquotaEstadual, Currency::parse("3.3"));
    EXPECT_EQ(ibpt.AliquotaMunicipal, Currency::parse("4.4"));
}

TEST_F(IBPTTest, QuoteInTheCodeIsJustText)
{
    TIBPT ibpt;
    ibpt.GetIBPT(tr(), "2203'000", "", 0);
    EXPECT_EQ(ibpt.NCM, "2203'000");
    EXPECT_EQ(ibpt.ALiquotaFederal, Currency::parse("7"));
}

TEST_F(IBPTTest, MissingRowLeavesTheRecordAsItWas)
{
    TIBPT ibpt;
    ibpt.GetIBPT(tr(), "22030000", "", 0);
    // The search finds nothing and leaves the previous answer in place, so a caller reusing one
    // object must call Limpar() first to tell a miss from a hit.
    ibpt.GetIBPT(tr(), "99999999", "", 0);
    EXPECT_EQ(ibpt.NCM, "22030000");
    ibpt.Limpar();
    ibpt.GetIBPT(tr(), "99999999", "", 0);
    EXPECT_TRUE(ibpt.NCM.isEmpty());
    EXPECT_EQ(ibpt.ALiquotaFederal, Currency());
    EXPECT_EQ(ibpt.AliquotaEstadual, Currency());
    EXPECT_EQ(ibpt.AliquotaMunicipal, Currency());
}

TEST_F(IBPTTest, OneRowPerCodeAndEx)
{
    // SetUp already inserted this NCM and EX, so the table itself must refuse the second row, even
    // with other rates.
    EXPECT_ANY_THROW(inserir("22030000", "01", "1", "1", "1", "1"));
}

} // namespace
