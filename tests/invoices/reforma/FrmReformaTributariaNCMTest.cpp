// The tax-reform rates by NCM: the NCM chosen in the lookup, the refused save without one, one
// active and one inactive row per NCM, the search, and the buttons by state.
#include "invoices/NotasFixture.h"

#include "invoices/reforma/FrmReformaTributariaNCM.h"
#include "masterdata/pesquisa/IDBEditDialog.h"
#include "platform/ui/AutoPresenter.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

using namespace tolv;
using invoices::TFrmReformaTributariaNCM;

namespace {

class FrmReformaTributariaNCMTest : public test::NotasFixture
{
protected:
    void SetUp() override
    {
        NotasFixture::SetUp();
        // The IDs are given explicitly because the tests type them into the lookup and compare
        // them with the stored ID_NCM.
        executar("INSERT INTO CAD_NCM (ID, CODIGO, DESCRICAO) VALUES (9001, '73181500', 'Parafusos')");
        executar("INSERT INTO CAD_NCM (ID, CODIGO, DESCRICAO) VALUES (9002, '84715010', 'Computadores')");
    }

    // A new row for the NCM, chosen as the lookup leaves it, with its status and CBS rate.
    void novaLinha(TFrmReformaTributariaNCM& frm, int ncm, bool ativo, const char* cbs)
    {
        // Opens the insertion that the following steps fill in.
        frm.btnNovoClick();
        // Setting the text by code moves no focus, so the exit handler is called by hand.
        frm.IDBEditNCM->setText(QString::number(ncm));
        frm.IDBEditNCMExit();
        // A new row starts active, so only an inactive one needs the click; clicking for both
        // would turn the active one off.
        if (!ativo)
            frm.findChild<QCheckBox*>("chkAtivo")->click();
        auto* aliquota = frm.findChild<QLineEdit*>("edtAliqCbs");
        // Typed keys add to what the edit already holds, so it is emptied first.
        aliquota->clear();
        QTest::keyClicks(aliquota, cbs);
        // The outcome is not checked here, as one caller expects a refusal; callers read it from
        // caixas().
        frm.btnSalvarClick();
    }
};

TEST_F(FrmReformaTributariaNCMTest, SaveWithoutAnNCMIsRefused)
{
    TFrmReformaTributariaNCM frm;
    frm.show();
    EXPECT_EQ(frm.windowTitle(), QString::fromUtf8("Reforma Tributária - Cadastro NCM"));
    frm.btnNovoClick();
    EXPECT_EQ(frm.findChild<QLabel*>("lblModo")->text(), QString::fromUtf8("Modo: INCLUSÃO"));
    EXPECT_EQ(frm.findChild<QLineEdit*>("edtNCMDescricao")->text(), "Nenhum NCM selecionado");
    EXPECT_FALSE(frm.findChild<QPushButton*>("btnNovo")->isEnabled());
    EXPECT_TRUE(frm.findChild<QPushButton*>("btnSalvar")->isEnabled());
    // The button is enabled even without an NCM, so the refusal has to come from the click itself.
    frm.btnSalvarClick();
    EXPECT_EQ(caixas(), QStringList{QString::fromUtf8("Atenção|Selecione um NCM!")});
    // The refusal keeps the insertion open, so the user can still choose an NCM and save.
    EXPECT_TRUE(frm.QryReforma.isEditing());
    EXPECT_EQ(valor("SELECT COUNT(*) FROM REFORMA_TRIBUTARIA_NCM"), "0");
}

// Status is part of what must be unique: 9001 may have one SIM row and one NAO row, and a third
// row repeats one of them.
TEST_F(FrmReformaTributariaNCMTest, OneActiveAndOneInactiveRowPerNCM)
{
    TFrmReformaTributariaNCM frm;
    frm.show();
    novaLinha(frm, 9001, true, "0,9");
    EXPECT_EQ(frm.IDNCMSelecionado(), 9001);
    novaLinha(frm, 9001, false, "0,5");
    EXPECT_EQ(caixas(), QStringList({"Sucesso|Registro salvo com sucesso!", "Sucesso|Registro salvo com sucesso!"}));
    // The rate typed as "0,9" is stored as 0.9, and TEM_IMPOSTO_SELETIVO is NAO though the helper
    // never sets it.
    EXPECT_EQ(linhas("SELECT ID_NCM, ATIVO, ALIQUOTA_CBS, TEM_IMPOSTO_SELETIVO FROM REFORMA_TRIBUTARIA_NCM ORDER BY ID"),
              QStringList({"9001|SIM|0.9|NAO", "9001|NAO|0.5|NAO"}));
    EXPECT_EQ(frm.findChild<QLabel*>("lblModo")->text(), "Modo: CONSULTA");
    EXPECT_EQ(frm.findChild<QLabel*>("lblRegistros")->text(), "Registros: 2");
    EXPECT_EQ(frm.QryReforma.value("NCM_CODIGO").toString(), "73181500");

    // Messages pile up; without this the two successes would be counted with the error below.
    presenter.clear();
    // The rate differs from both stored rows, so the clash lies in the NCM and its status, not in
    // the figures.
    novaLinha(frm, 9001, true, "1");
    ASSERT_EQ(caixas().size(), 1);
    // Only the beginning is compared, which leaves the detail of the error free to change.
    EXPECT_TRUE(caixas().first().startsWith("Erro|Erro ao salvar: ")) << caixas().first().toStdString();
    EXPECT_TRUE(frm.QryReforma.isEditing());
    EXPECT_EQ(valor("SELECT COUNT(*) FROM REFORMA_TRIBUTARIA_NCM"), "2");
    frm.btnCancelarClick();
    EXPECT_FALSE(frm.QryReforma.isEditing());
    EXPECT_TRUE(frm.findChild<QPushButton*>("btnEditar")->isEnabled());
}

TEST_F(FrmReformaTributariaNCMTest, SearchByNCMKeepsTheClassification)
{
    // Only this row has a classification. Both rows are in place before the form is shown, which
    // lists them at once.
    executar("INSERT INTO REFORMA_TRIBUTARIA_NCM (ID_NCM, ID_CST_IBS_CBS) VALUES (9001, 1)");
    executar("INSERT INTO REFORMA_TRIBUTARIA_NCM (ID_NCM) VALUES (9002)");
    TFrmReformaTributariaNCM frm;
    frm.show();
    EXPECT_EQ(frm.QryReforma.rowCount(), 2);
    // Part of a word in lower case has to find "Parafusos".
    QTest::keyClicks(frm.findChild<QLineEdit*>("edtPesquisar"), "parafu");
    frm.btnPesquisarClick();
    ASSERT_EQ(frm.QryReforma.rowCount(), 1);
    EXPECT_EQ(frm.QryReforma.value("NCM_DESCRICAO").toString(), "Parafusos");
    // The filtered query must still bring the classification's code, not just the columns of the
    // NCM.
    EXPECT_FALSE(frm.QryReforma.value("CCLASSTRIB").toString().isEmpty());
    EXPECT_EQ(frm.findChild<QLineEdit*>("edtNCMDescricao")->text(), "Parafusos");

    frm.btnEditarClick();
    EXPECT_EQ(frm.IDNCMSelecionado(), 9001);
    EXPECT_EQ(frm.findChild<QLabel*>("lblModo")->text(), QString::fromUtf8("Modo: EDIÇÃO"));
    frm.btnCancelarClick();

    // The answer is set beforehand because the question is asked and answered within the click.
    presenter.answer(true);
    frm.btnExcluirClick();
    EXPECT_EQ(caixas(), QStringList{QString::fromUtf8("Sucesso|Registro excluído!")});
    EXPECT_EQ(valor("SELECT COUNT(*) FROM REFORMA_TRIBUTARIA_NCM"), "1");
}

// A presenter that lets another terminal act while its question stands open.
class PresenterDaPergunta : public ui::AutoPresenter
{
public:
    // Runs inside question(), before the answer is given; left empty, the class acts as a plain
    // AutoPresenter.
    std::function<void()> aoPerguntar;
    bool question(const QString& titulo, const QString& texto, ui::DefaultAnswer padrao) override
    {
        if (aoPerguntar)
            aoPerguntar();
        return AutoPresenter::question(titulo, texto, padrao);
    }
};

// The rules' save and delete ask the user in force themselves: blocked on another terminal while
// the edit or the question "Confirma a exclusão?" stood open, the user writes nothing.
TEST_F(FrmReformaTributariaNCMTest, AUserBlockedWhileEditingOrAskedWritesNothing)
{
    // All four permissions are granted, so the refusals below can come only from the block.
    permitir(QStringLiteral("FrmReformaTributariaNCM"), {QStringLiteral("PERMISSAO_VISUALIZAR"), QStringLiteral("PERMISSAO_INCLUIR"),
                                                         QStringLiteral("PERMISSAO_EDITAR"), QStringLiteral("PERMISSAO_EXCLUIR")});
    entrar(5);
    // Gives the deletion a row to aim at.
    executar("INSERT INTO REFORMA_TRIBUTARIA_NCM (ID_NCM) VALUES (9002)");
    TFrmReformaTributariaNCM frm;
    frm.show();
    // Taken before either attempt and compared after both, so a changed row is noticed as well as
    // an added or removed one.
    const QStringList antes = linhas("SELECT ID, ID_NCM, ATIVO, ALIQUOTA_CBS FROM REFORMA_TRIBUTARIA_NCM ORDER BY ID");

    frm.btnNovoClick();
    frm.IDBEditNCM->setText(QStringLiteral("9001"));
    frm.IDBEditNCMExit();
    // Written straight to the table while the insertion is open, as another terminal would do it;
    // the form is not told.
    executar("UPDATE CAD_USUARIO SET BLOQUEADO = 'SIM' WHERE CODIGO = 5");
    presenter.clear();
    frm.btnSalvarClick();
    ASSERT_EQ(caixas().size(), 1);
    EXPECT_TRUE(caixas().first().contains(QStringLiteral("está bloqueado"))) << caixas().first().toStdString();
    EXPECT_TRUE(frm.QryReforma.isEditing());
    frm.btnCancelarClick();
    EXPECT_EQ(linhas("SELECT ID, ID_NCM, ATIVO, ALIQUOTA_CBS FROM REFORMA_TRIBUTARIA_NCM ORDER BY ID"), antes);

    // Unblocked again so that the deletion gets as far as its question, where the callback blocks
    // the user once more.
    executar("UPDATE CAD_USUARIO SET BLOQUEADO = 'NAO' WHERE CODIGO = 5");
    PresenterDaPergunta pergunta;
    // Takes the place of the fixture's presenter until the test ends, so the messages are read
    // from pergunta and not from caixas().
    const ui::ScopedPresenter ativo{pergunta};
    pergunta.aoPerguntar = [this] { executar("UPDATE CAD_USUARIO SET BLOQUEADO = 'SIM' WHERE CODIGO = 5"); };
    pergunta.answer(true);
    frm.btnExcluirClick();
    // Counts messages only; the question itself is of another kind.
    ASSERT_EQ(pergunta.shown(ui::AutoPresenter::Kind::Message).size(), 1);
    EXPECT_TRUE(pergunta.shown(ui::AutoPresenter::Kind::Message).first().text.contains(QStringLiteral("está bloqueado")));
    EXPECT_EQ(linhas("SELECT ID, ID_NCM, ATIVO, ALIQUOTA_CBS FROM REFORMA_TRIBUTARIA_NCM ORDER BY ID"), antes);
}

} // namespace
