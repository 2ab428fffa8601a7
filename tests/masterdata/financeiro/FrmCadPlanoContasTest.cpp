// The chart of accounts: DRE follows the income-statement line on save, the parent list holds the
// active synthetic accounts only, and a blank description is refused.
#include "FinanceiroFixture.h"

#include "masterdata/financeiro/FrmCadPlanoContas.h"
#include "platform/ui/DataControls.h"

#include <QTest>

using namespace tolv;
using masterdata::TFrmCadPlanoContas;

namespace {

// Every test starts from the rows SetUp inserts, drives a real form through its Executar calls,
// and then checks the combo lists, the form state or what reached the table.
class FrmCadPlanoContasTest : public test::FinanceiroFixture
{
protected:
    void SetUp() override
    {
        FinanceiroFixture::SetUp();
        executar("INSERT INTO ESTRUTURA_DRE (CODIGO, DESCRICAO, OPERACAO) VALUES (1, 'RECEITA BRUTA', 'SOMA')");
        executar("INSERT INTO ESTRUTURA_DRE (CODIGO, DESCRICAO, OPERACAO) VALUES (2, 'LUCRO', 'TOTALIZADOR')");
        executar("INSERT INTO ESTRUTURA_DRE (CODIGO, DESCRICAO, OPERACAO) VALUES (3, 'DESPESAS', 'SUBTRAI')");
        // Of the three accounts, code 1 alone is both SINTETICA and active. Account 2 fails on
        // type and account 3 on activity, so each half of the parent filter has a row to reject.
        executar("INSERT INTO PLANO_CONTAS_DETALHES (CODIGO, CODIGO_PLANO, NOME, TIPO, ATIVO) VALUES "
                 "(1, '1', 'RECEITAS', 'SINTETICA', 'SIM')");
        executar("INSERT INTO PLANO_CONTAS_DETALHES (CODIGO, CODIGO_PLANO, NOME, TIPO, ATIVO) VALUES "
                 "(2, '1.1', 'VENDAS', 'ANALITICA', 'SIM')");
        executar("INSERT INTO PLANO_CONTAS_DETALHES (CODIGO, CODIGO_PLANO, NOME, TIPO, ATIVO) VALUES "
                 "(3, '2', 'ANTIGAS', 'SINTETICA', 'NAO')");
    }

    // Joins item data and label as "data=text", so a single comparison covers key, label and
    // order. An empty combo gives an empty list.
    static QStringList itens(const QComboBox* combo)
    {
        QStringList textos;
        for (int i = 0; i < combo->count(); ++i)
            textos << combo->itemData(i).toString() + "=" + combo->itemText(i);
        return textos;
    }
};

TEST_F(FrmCadPlanoContasTest, DreSegueALinhaDoDemonstrativo)
{
    // A null and a 0 both count as no line and give NAO; 3 is a line inserted by SetUp and gives
    // SIM.
    const QList<std::pair<QVariant, QString>> casos{{QVariant(), "NAO"}, {0, "NAO"}, {3, "SIM"}};
    for (const auto& [idDre, dre] : casos) {
        SCOPED_TRACE(idDre.toString().toStdString());
        TFrmCadPlanoContas frm;
        frm.show();
        frm.ExecutarNovo();
        QTest::keyClicks(frm.EditDescricao, "CONTA");
        frm.QryCadastro.setValue("ID_DRE", idDre);
        frm.ExecutarSalvar();
        ASSERT_EQ(frm.EstadoAtual(), app::TEstadoFormulario::efNavegacao);
        // Reads the row back by the form's current code, so the check is on the stored value; the
        // next one holds the static rule to the same answer.
        EXPECT_EQ(valor("SELECT DRE FROM PLANO_CONTAS_DETALHES WHERE CODIGO = :P0", {frm.CodigoAtual()}), dre);
        EXPECT_EQ(TFrmCadPlanoContas::ValorDRE(idDre), dre);
    }
}

TEST_F(FrmCadPlanoContasTest, ListasDoGrupoEDoDemonstrativo)
{
    TFrmCadPlanoContas frm;
    frm.show();
    EXPECT_EQ(itens(frm.cbxGrupo), QStringList{"1=1 | RECEITAS"});
    EXPECT_EQ(itens(frm.cbxGrupoDRE), (QStringList{"1=RECEITA BRUTA", "3=DESPESAS"}));

    // A synthetic account saved here is offered as a parent at the next entry.
    frm.ExecutarNovo();
    QTest::keyClicks(frm.EditClassificacao, "3");
    QTest::keyClicks(frm.EditDescricao, "DESPESAS");
    frm.QryCadastro.setValue("TIPO", "SINTETICA");
    frm.ExecutarSalvar();
    frm.ExecutarNovo();
    // RECEITAS plus the DESPESAS account just saved make 2.
    EXPECT_EQ(itens(frm.cbxGrupo).size(), 2);
    EXPECT_EQ(frm.QryCadastro.value("ATIVO").toString(), "SIM");
}

TEST_F(FrmCadPlanoContasTest, DescricaoEmBrancoRecusada)
{
    TFrmCadPlanoContas frm;
    frm.show();
    frm.ExecutarNovo();
    QTest::keyClicks(frm.EditDescricao, "   ");
    frm.ExecutarSalvar();
    EXPECT_EQ(textosAvisos(), QStringList{"Erro ao salvar registro: Descrição obrigatória!"});
    EXPECT_EQ(frm.EstadoAtual(), app::TEstadoFormulario::efInclusao);
    // The three rows are those of SetUp, so the refused save inserted nothing.
    EXPECT_EQ(contar("PLANO_CONTAS_DETALHES"), 3);
}

} // namespace
