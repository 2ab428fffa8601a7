// The income statement of a new database: the first company registered through the first-run
// register finds its default accounts in the chart, so its first sale reaches a line of the D.R.E.;
// a sale whose account reaches no line is told above the statement.
#include "app/SessaoTestSupport.h"

#include "finance/demonstrativos/Demonstrativos.h"
#include "finance/demonstrativos/FrmDemonstrativos.h"
#include "masterdata/FrmCadEmpresa.h"
#include "masterdata/financeiro/PlanoContasPadrao.h"
#include "platform/ui/DataControls.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace tolv::finance {
namespace {

class DRENovoBancoTest : public test::SessaoFixture
{
protected:
    // The first company, as the owner registers it on the program's first start.
    void registrarPrimeiraEmpresa()
    {
        std::unique_ptr<masterdata::TFrmCadEmpresa> frm(masterdata::TFrmCadEmpresa::CriarParaInclusao());
        frm->show();
        frm->edtRazaoSocial->setFocus();
        QTest::keyClicks(frm->edtRazaoSocial, QStringLiteral("Loja Nova Ltda"));
        frm->btnGravar->setFocus();
        frm->btnGravar->click();
        ASSERT_EQ(frm->result(), QDialog::Accepted);
    }

    // A concluded sale of today, with the chart account the point of sale gives it: the company's
    // sales account.
    void vender(double total)
    {
        executar(QStringLiteral("INSERT INTO VENDAS (EMPRESA, EMISSAO, STATUS, OPERACAO, TOTAL_NF, ID_PLANO_CONTAS) "
                                "SELECT EMPRESA, CURRENT_DATE, 'TRANSMITIDO', 'SAIDA', :P0, PLA_CONTAS_VENDASPADRAO "
                                "FROM CONFIG_EMPRESAS"),
                 {total});
    }

    QStringList dre()
    {
        QStringList r;
        for (const TLinhaDRE& l : TDemonstrativos(banco()).LinhasDRE(1, hoje(), hoje()))
            r << QStringLiteral("%1 %2=%3").arg(l.Codigo).arg(l.Descricao).arg(l.Valor);
        return r;
    }

    QString aviso()
    {
        const TDemonstrativos d(banco());
        return TDemonstrativos::AvisoVendasSemLinhaDRE(d.VendasSemLinhaDRE(1, hoje(), hoje()));
    }

    static QDate hoje() { return QDate::currentDate(); }
};

TEST_F(DRENovoBancoTest, TheFirstSaleOfANewDatabaseReachesItsLine)
{
    ASSERT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM PLANO_CONTAS_DETALHES")), QStringLiteral("0"));
    registrarPrimeiraEmpresa();
    EXPECT_EQ(linhas(QStringLiteral("SELECT P.CODIGO, P.NOME, E.DESCRICAO FROM CONFIG_EMPRESAS C "
                                    "JOIN PLANO_CONTAS_DETALHES P ON P.CODIGO IN (C.PLA_CONTAS_VENDASPADRAO, "
                                    "C.PLA_CONTAS_VENDACANCELADA) JOIN ESTRUTURA_DRE E ON E.CODIGO = P.ID_DRE ORDER BY 1")),
              (QStringList{"205|VENDAS|RECEITA BRUTA DE VENDAS", "212|VENDAS CANCELADAS|(-) VENDAS CANCELADAS"}));
    // Every default account of the company is in the chart.
    for (const masterdata::TContaPadrao& conta : masterdata::TPlanoContasPadrao::Contas())
        EXPECT_EQ(linhas(QStringLiteral("SELECT P.TIPO, P.DRE FROM CONFIG_EMPRESAS C JOIN PLANO_CONTAS_DETALHES P "
                                        "ON P.CODIGO = C.%1")
                             .arg(conta.Configuracao)),
                  QStringList{QStringLiteral("ANALITICA|SIM")})
            << conta.Configuracao.toStdString();

    vender(150);
    EXPECT_EQ(dre(), (QStringList{"1 RECEITA BRUTA DE VENDAS=150", "2 (-) VENDAS CANCELADAS=0", "3 RECEITA LÍQUIDA=150",
                                  "4 (-) COMPRAS DE MERCADORIAS=0", "5 LUCRO BRUTO=150", "6 (-) DESPESAS OPERACIONAIS=0",
                                  "7 RECEITAS FINANCEIRAS=0", "8 (-) DESPESAS FINANCEIRAS=0", "9 RESULTADO DO PERÍODO=150"}));
    EXPECT_EQ(aviso(), QString());

    app::SessaoEmpresa().DefinirEmpresaAtiva(1);
    test::EntrarComoAdministrador(banco()); // the statements' screen asks for its right
    TFrmDemonstrativos frm;
    frm.show();
    frm.btnDRE->click();
    ASSERT_EQ(frm.grdDRE->rowCount(), 9);
    EXPECT_EQ(frm.grdDRE->item(0, 2)->text(), QStringLiteral("150,00"));
    EXPECT_FALSE(frm.lblDRESemLinha->isVisible());

    // The sales account re-pointed at an account the chart does not have: the statement says so.
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET PLA_CONTAS_VENDASPADRAO = 999"));
    vender(49.9);
    frm.btnAtualizar->click();
    EXPECT_EQ(frm.grdDRE->item(0, 2)->text(), QStringLiteral("150,00"));
    EXPECT_TRUE(frm.lblDRESemLinha->isVisible());
    EXPECT_EQ(frm.lblDRESemLinha->text(),
              QStringLiteral("Atenção: 1 venda do período, somando R$ 49,90, não chega a nenhuma linha do D.R.E. (conta 999, "
                             "que não existe no plano de contas). Confira a conta de vendas nas configurações da empresa e "
                             "o grupo DRE das contas no plano de contas."));
}

// Which sales reach no line: no account, an account not in the chart, an account without a line,
// an account tied to a total line. Sales the statement does not sum are never told.
TEST_F(DRENovoBancoTest, SalesThatReachNoLineAreToldByAccount)
{
    registrarPrimeiraEmpresa();
    executar(QStringLiteral("INSERT INTO PLANO_CONTAS_DETALHES (CODIGO, NOME, TIPO, ID_DRE) VALUES (400, 'SERVIÇOS', "
                            "'ANALITICA', 0)"));
    executar(QStringLiteral("INSERT INTO PLANO_CONTAS_DETALHES (CODIGO, NOME, TIPO, ID_DRE) VALUES (401, 'TOTAL', "
                            "'ANALITICA', 3)"));
    struct Venda
    {
        QVariant conta;
        const char* status;
        double total;
    };
    const Venda vendas[] = {
        {205, "TRANSMITIDO", 10},  {QVariant(), "FECHADO", 1},  {0, "FATURADO", 2},       {999, "TRANSMITIDO", 3},
        {999, "TRANSMITIDO", 4},   {400, "FECHADO", 5},        {401, "FECHADO", 6},
        {999, "CANCELADO", 100},   {999, "ABERTO", 100},
    };
    for (const Venda& v : vendas)
        executar(QStringLiteral("INSERT INTO VENDAS (EMPRESA, EMISSAO, STATUS, OPERACAO, TOTAL_NF, ID_PLANO_CONTAS) "
                                "VALUES (1, CURRENT_DATE, :P0, 'SAIDA', :P1, :P2)"),
                 {QString::fromLatin1(v.status), v.total, v.conta});
    const TDemonstrativos d(banco());
    QStringList contas;
    for (const TVendasSemLinhaDRE& v : d.VendasSemLinhaDRE(1, hoje(), hoje()))
        contas << QStringLiteral("%1|%2|%3|%4|%5").arg(v.Conta).arg(v.Existe ? QStringLiteral("existe") : QStringLiteral("falta")).arg(v.Nome).arg(v.Quantidade).arg(v.Total.toDouble());
    EXPECT_EQ(contas, (QStringList{"0|falta||2|3", "400|existe|SERVIÇOS|1|5", "401|existe|TOTAL|1|6", "999|falta||2|7"}));
    EXPECT_EQ(aviso(),
              QStringLiteral("Atenção: 6 vendas do período, somando R$ 21,00, não chegam a nenhuma linha do D.R.E. (sem conta "
                             "do plano de contas; conta 400 (SERVIÇOS), sem grupo DRE; conta 401 (TOTAL), sem grupo DRE; "
                             "conta 999, que não existe no plano de contas). Confira a conta de vendas nas configurações da "
                             "empresa e o grupo DRE das contas no plano de contas."));
}

// A sale cancelled in the period: issued, it is in the gross revenue; cancelled, it is deducted on
// "(-) VENDAS CANCELADAS". Each line of the statement has the figure of the accounts tied to it in
// "Contas do Plano no Período" (the deductions shown negative above, as the accounts' sums below),
// and the net revenue is what was sold. A sale issued in contingency is sold on both halves too.
TEST_F(DRENovoBancoTest, ACancelledSaleHasOneFigureOnBothHalves)
{
    registrarPrimeiraEmpresa();
    vender(150);
    vender(21.15);
    // Cancelled as the cancellation of an NFC-e leaves it: moved to the account of cancelled sales.
    executar(QStringLiteral("UPDATE VENDAS SET OPERACAO = 'CANCELADO', STATUS = 'CANCELADO', ID_PLANO_CONTAS = "
                            "(SELECT PLA_CONTAS_VENDACANCELADA FROM CONFIG_EMPRESAS) WHERE TOTAL_NF = 21.15"));
    EXPECT_EQ(dre(), (QStringList{"1 RECEITA BRUTA DE VENDAS=171.15", "2 (-) VENDAS CANCELADAS=-21.15",
                                  "3 RECEITA LÍQUIDA=150", "4 (-) COMPRAS DE MERCADORIAS=0", "5 LUCRO BRUTO=150",
                                  "6 (-) DESPESAS OPERACIONAIS=0", "7 RECEITAS FINANCEIRAS=0",
                                  "8 (-) DESPESAS FINANCEIRAS=0", "9 RESULTADO DO PERÍODO=150"}));

    app::SessaoEmpresa().DefinirEmpresaAtiva(1);
    test::EntrarComoAdministrador(banco());
    TFrmDemonstrativos frm;
    frm.show();
    frm.btnDRE->click();
    auto linhasDaGrade = [](const QTableWidget* grade) {
        QStringList r;
        for (int i = 0; i < grade->rowCount(); ++i)
            r << grade->item(i, 0)->text() + QLatin1Char('|') + grade->item(i, 1)->text() + QLatin1Char('|') +
                     grade->item(i, 2)->text();
        return r;
    };
    EXPECT_EQ(linhasDaGrade(frm.grdDREContas), (QStringList{"1|VENDAS|171,15", "2|VENDAS CANCELADAS|21,15"}));
    EXPECT_EQ(linhasDaGrade(frm.grdDRE).mid(0, 3), (QStringList{"1|RECEITA BRUTA DE VENDAS|171,15",
                                                                "2|(-) VENDAS CANCELADAS|-21,15",
                                                                "3|RECEITA LÍQUIDA|150,00"}));

    // A sale issued in contingency is sold: in the gross revenue on both halves.
    executar(QStringLiteral("INSERT INTO VENDAS (EMPRESA, EMISSAO, STATUS, OPERACAO, TOTAL_NF, ID_PLANO_CONTAS) "
                            "SELECT EMPRESA, CURRENT_DATE, 'CONTIGENCIA', 'SAIDA', 10, PLA_CONTAS_VENDASPADRAO "
                            "FROM CONFIG_EMPRESAS"));
    frm.btnAtualizar->click();
    EXPECT_EQ(linhasDaGrade(frm.grdDREContas), (QStringList{"1|VENDAS|181,15", "2|VENDAS CANCELADAS|21,15"}));
    EXPECT_EQ(linhasDaGrade(frm.grdDRE).mid(0, 3), (QStringList{"1|RECEITA BRUTA DE VENDAS|181,15",
                                                                "2|(-) VENDAS CANCELADAS|-21,15",
                                                                "3|RECEITA LÍQUIDA|160,00"}));
    EXPECT_FALSE(frm.lblDRESemLinha->isVisible());
}

// A chart that holds accounts is the shop's: registering a company leaves it as it is.
TEST_F(DRENovoBancoTest, AChartWithAccountsIsLeftAsItIs)
{
    executar(QStringLiteral("INSERT INTO PLANO_CONTAS_DETALHES (CODIGO, NOME) VALUES (1, 'RECEITAS DA LOJA')"));
    registrarPrimeiraEmpresa();
    EXPECT_EQ(linhas(QStringLiteral("SELECT CODIGO, NOME FROM PLANO_CONTAS_DETALHES")), QStringList{"1|RECEITAS DA LOJA"});
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM ESTRUTURA_DRE")), QStringLiteral("0"));
    vender(20);
    EXPECT_TRUE(aviso().contains(QStringLiteral("(conta 205, que não existe no plano de contas)"))) << aviso().toStdString();
}

} // namespace
} // namespace tolv::finance
