// The bank register: the typed number is the key; 0, empty or a number already used is refused.
#include "FinanceiroFixture.h"

#include "masterdata/financeiro/FrmCadBancos.h"
#include "platform/ui/DataControls.h"

#include <QTest>
#include <QToolButton>

using namespace tolv;
using masterdata::TfrmCadBancos;

namespace {

// Drives the bank form by its commands and by typed keys, then compares the messages shown, the
// form state and the rows left in the table. Both tests start from the two banks the fixture
// inserts, so number 341 is already taken and 33 is free.
class FrmCadBancosTest : public test::FinanceiroFixture {};

TEST_F(FrmCadBancosTest, NumeroDoBancoObrigatorioEUnico)
{
    struct Caso { const char* numero; QString aviso; };
    const QList<Caso> casos{
        {"", "Erro ao salvar registro: Necessário informar o Nº do Banco."},
        {"0", "Erro ao salvar registro: Necessário informar o Nº do Banco."},
        {"341", "Erro ao salvar registro: "}, // the database refuses the duplicate key
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.numero);
        // The presenter outlives the form of each pass; without clearing it, the second pass would
        // count two messages and fail the size check below.
        presenter.clear();
        TfrmCadBancos frm;
        frm.show();
        frm.ExecutarNovo();
        QTest::keyClicks(frm.EditCodigo, caso.numero);
        QTest::keyClicks(frm.EditNome, "OUTRO");
        frm.ExecutarSalvar();
        ASSERT_EQ(textosAvisos().size(), 1);
        // A prefix match, because the duplicate key case ends in the database's own text, which
        // the table of cases leaves open.
        EXPECT_TRUE(textosAvisos().first().startsWith(caso.aviso)) << textosAvisos().first().toStdString();
        EXPECT_EQ(frm.EstadoAtual(), app::TEstadoFormulario::efInclusao);
        EXPECT_EQ(linhas("SELECT CODIGO, NOME FROM CAD_BANCOS ORDER BY CODIGO"),
                  (QStringList{"1|BANCO DO BRASIL", "341|ITAU"}));
    }
}

TEST_F(FrmCadBancosTest, NovoBancoComOsPadroesEAjuda)
{
    TfrmCadBancos frm;
    frm.show();
    EXPECT_EQ(frm.windowTitle(), "Cadastro Bancos");
    frm.ExecutarNovo();
    QTest::keyClicks(frm.EditCodigo, "033");
    QTest::keyClicks(frm.EditNome, "SANTANDER");
    frm.ExecutarSalvar();
    EXPECT_EQ(textosAvisos(), QStringList{"Registro incluído com sucesso!"});
    // The typed "033" is found as the number 33. The IIF yields the word "hoje" for today's date
    // and the date itself otherwise, so the expected text does not depend on the day of the run.
    EXPECT_EQ(linhas("SELECT NOME, ATIVO, IIF(DATA = CURRENT_DATE, 'hoje', DATA) FROM CAD_BANCOS WHERE CODIGO = 33"),
              QStringList{"SANTANDER|SIM|hoje"});

    presenter.clear();
    frm.btnAjuda->click();
    ASSERT_EQ(textosAvisos().size(), 1);
    EXPECT_EQ(textosAvisos().first().split("\n").size(), 6);
    EXPECT_EQ(masterdata::TfrmCadBancos::TextoAjuda().split("\r\n"),
              (QStringList{" Nº do Banco se refere a identificação do banco. ", "", "Exemplos: ",
                           "001 - BANCO DO BRASIL  ", "341 - ITAU   ", "e assim por diante...  "}));
}

} // namespace
