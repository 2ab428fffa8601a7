/*
 * Works the label configuration form through its buttons, combos, editors and menu actions, then
 * checks the page shown, the messages and the rows stored. The form opens on the list page, Novo
 * and Alterar lead to the settings page, and Gravar or Cancelar leads back. Dialogs are answered
 * by the fixture's presenter, whose answers must be queued before the action that opens the
 * dialog, and whose record of messages is cleared when a test wants those of one step alone. A
 * field added through the editors stays pending until a later action posts it.
 */
#include "operations/OperacoesFixture.h"

#include "operations/etiquetas/ConfigEtiqueta.h"
#include "operations/etiquetas/FrmConfigEtiqueta.h"
#include "operations/etiquetas/PainelPreviaEtiqueta.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"

#include <QAction>
#include <QApplication>
#include <QInputDialog>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace tolv;
using operations::TFrmConfigEtiqueta;

namespace {

class FrmConfigEtiquetaTest : public test::OperacoesFixture
{
protected:
    void SetUp() override
    {
        OperacoesFixture::SetUp();
        criarUsuario(1, QStringLiteral("maria"), QStringLiteral("segredo"), QStringLiteral("ADMIN"));
        app::SessaoUsuario().IniciarSessao(1, QStringLiteral("Nome de maria"), QStringLiteral("maria"), 1);
        // Created after the session is open, and shown because visibility is itself checked and
        // clicks are sent to its widgets; processing the events lets the show complete before a
        // test begins.
        frm = std::make_unique<TFrmConfigEtiqueta>();
        frm->show();
        QApplication::processEvents();
    }

    void TearDown() override
    {
        // The form goes first, while the database and session it uses still exist.
        frm.reset();
        OperacoesFixture::TearDown();
    }

    void escolher(QComboBox* combo, const QString& texto)
    {
        // Looks the item up by its text, so the tests do not depend on the order of the list. A
        // missing text ends this helper but not the test that called it.
        const int i = combo->findText(texto);
        ASSERT_GE(i, 0) << texto.toStdString();
        combo->setCurrentIndex(i);
        // Qt emits activated only when a user picks an item, not for setCurrentIndex, so the
        // signal is sent by hand for the code that listens to it.
        emit combo->activated(i);
    }

    // Adds a field through the editors under the grid.
    void adicionarCampo(const QString& nome, const QString& linha)
    {
        // The button opens a new field row, and the name and line then go into that row. Nothing
        // here posts it: the caller has to save, preview or add another field for the row to be
        // written.
        QTest::mouseClick(b("btnAdicionarCampo"), Qt::LeftButton);
        escolher(cb("cbxCampo"), nome);
        e("edtLinha")->clear();
        // Typed key by key, because key presses emit textEdited as a user's typing does, while
        // setText would not.
        QTest::keyClicks(e("edtLinha"), linha);
        QApplication::processEvents();
    }

    // Compares by object name, so the tests do not depend on the position of the pages.
    QString pagina() const { return w<QTabWidget>("pgcEtiqueta")->currentWidget()->objectName(); }

    template <typename T>
    T* w(const char* nome) const
    {
        // Searches the whole widget tree, and both name and type must match. A miss is reported
        // with the name, since a bare null would not tell which widget was meant.
        T* achado = frm->findChild<T*>(QLatin1String(nome));
        EXPECT_NE(achado, nullptr) << nome;
        return achado;
    }
    QPushButton* b(const char* nome) const { return w<QPushButton>(nome); }
    QComboBox* cb(const char* nome) const { return w<QComboBox>(nome); }
    QLineEdit* e(const char* nome) const { return w<QLineEdit>(nome); }

    std::unique_ptr<TFrmConfigEtiqueta> frm;
};

TEST_F(FrmConfigEtiquetaTest, AbreNaListaComOsCombosPreenchidos)
{
    EXPECT_EQ(frm->windowTitle(), QStringLiteral("Configurar Etiqueta"));
    EXPECT_EQ(pagina(), QStringLiteral("tsLista"));
    // With the tab bar hidden the user cannot jump between pages; the form's buttons move between
    // them.
    EXPECT_FALSE(w<QTabWidget>("pgcEtiqueta")->tabBar()->isVisible());
    EXPECT_EQ(cb("cbxModelo")->count(), 7);
    EXPECT_EQ(cb("cbxPagCodigo")->count(), 7);
    EXPECT_EQ(cb("cbxDPI")->count(), 3);
    EXPECT_EQ(cb("cbxBackFeed")->count(), 3);
    EXPECT_EQ(cb("cbxOrigem")->itemText(1), QStringLiteral("ogTop"));
    EXPECT_EQ(cb("cbxCampo")->count(), 9);
    EXPECT_TRUE(cb("cbxPorta")->isEditable());
    // Searched for and not counted, because the list also holds the ports found on the machine.
    // The other combos have fixed contents, so their counts are exact.
    EXPECT_GE(cb("cbxPorta")->findText(QStringLiteral("TCP:192.168.0.100:9100")), 0);
    EXPECT_GE(cb("cbxPorta")->findText(QStringLiteral("LPT1")), 0);
    // With no layout stored there is nothing to change; the button is enabled again once one has
    // been saved.
    EXPECT_FALSE(b("btnAlterar")->isEnabled());
}

TEST_F(FrmConfigEtiquetaTest, NovoMostraConfiguracoesEGravarVoltaParaALista)
{
    QTest::mouseClick(b("btnNovo"), Qt::LeftButton);
    EXPECT_EQ(pagina(), QStringLiteral("tsConfiguracoes"));
    EXPECT_EQ(e("edtDescricao")->text(), QStringLiteral("Nova Etiqueta Elgin L42 Pro"));
    // Sizes are shown with a decimal comma and two places, while the database returns the same
    // value as 50.
    EXPECT_EQ(e("edtLargura")->text(), QStringLiteral("50,00"));
    EXPECT_EQ(e("edtAltura")->text(), QStringLiteral("30,00"));
    EXPECT_EQ(cb("cbxColunas")->currentText(), QStringLiteral("1"));
    EXPECT_EQ(e("edtBarraAltura")->text(), QStringLiteral("8,00"));
    EXPECT_EQ(cb("cbxModelo")->currentText(), QStringLiteral("etqZPLII"));
    EXPECT_EQ(cb("cbxOrigem")->currentText(), QStringLiteral("ogTop"));
    EXPECT_EQ(cb("cbxPagCodigo")->currentText(), QStringLiteral("pce850"));
    EXPECT_EQ(cb("cbxPorta")->currentText(), QStringLiteral("USB:Elgin L42 Pro"));

    // Nothing to print: the check stops the save.
    QTest::mouseClick(b("btnGravar"), Qt::LeftButton);
    // The refusal keeps the user on the settings page, so what was typed is not lost.
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Configure pelo menos um campo para a etiqueta.")});
    EXPECT_EQ(pagina(), QStringLiteral("tsConfiguracoes"));

    e("edtDescricao")->setText(QStringLiteral("Gôndola"));
    // setText does not emit textEdited, so the signal is sent by hand to make the edit count as
    // the user's.
    emit e("edtDescricao")->textEdited(e("edtDescricao")->text());
    cb("cbxPorta")->setCurrentText(QStringLiteral("TCP:10.0.0.5:9100"));
    adicionarCampo(QStringLiteral("DESCRIÇÃO"), QStringLiteral("3"));
    // Drops the earlier refusal, so the next check sees nothing but the message of this save.
    presenter.clear();
    QTest::mouseClick(b("btnGravar"), Qt::LeftButton);
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Configuração salva com sucesso!")});
    EXPECT_EQ(pagina(), QStringLiteral("tsLista"));
    // Covers the three kinds of control: a description from a line edit, a port typed into an
    // editable combo though not in its list, and an origin left at its default. The field row also
    // shows the line typed as 3 and its derived column.
    EXPECT_EQ(linhas(QStringLiteral("SELECT DESCRICAO, PORTA, ORIGEM FROM ETIQUETAS")),
              QStringList{QStringLiteral("Gôndola|TCP:10.0.0.5:9100|ogTop")});
    EXPECT_EQ(linhas(QStringLiteral("SELECT DESCRICAO, CAMPO, LINHA FROM ETIQUETA_CAMPOS")),
              QStringList{QStringLiteral("DESCRIÇÃO|DESCRICAO|3")});
    EXPECT_TRUE(b("btnAlterar")->isEnabled());
}

// "Novo" then "Cancelar" leaves no layout, even one a template posted with its fields; a saved
// layout's fields added in "Alterar" stay when its edits are cancelled.
TEST_F(FrmConfigEtiquetaTest, CancelarUmaNovaNaoDeixaLinhaEOsCamposDeUmaGravadaFicam)
{
    QTest::mouseClick(b("btnNovo"), Qt::LeftButton);
    QTest::mouseClick(b("btnCancelar"), Qt::LeftButton);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM ETIQUETAS")), QStringLiteral("0"));

    QTest::mouseClick(b("btnNovo"), Qt::LeftButton);
    // The template needs a stored layout to attach its fields to, so it posts the new one.
    // Cancelling therefore has to delete the rows again, not just drop a pending insert.
    frm->actTemplatePadrao->trigger();
    EXPECT_EQ(frm->Config().QryCampos().rowCount(), 4);
    QTest::mouseClick(b("btnCancelar"), Qt::LeftButton);
    EXPECT_EQ(pagina(), QStringLiteral("tsLista"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM ETIQUETAS")), QStringLiteral("0"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM ETIQUETA_CAMPOS")), QStringLiteral("0"));
    // The dataset behind the list is checked as well as the tables, so the cancelled layout cannot
    // linger on the screen.
    EXPECT_EQ(frm->Config().QryEtiquetas().rowCount(), 0);

    QTest::mouseClick(b("btnNovo"), Qt::LeftButton);
    frm->actTemplateCompacto->trigger();
    QTest::mouseClick(b("btnGravar"), Qt::LeftButton);
    QTest::mouseClick(b("btnAlterar"), Qt::LeftButton);
    // Here the layout was already saved with the two COMPACTO fields, and the template adds four
    // more before the cancel.
    frm->actTemplatePadrao->trigger();
    QTest::mouseClick(b("btnCancelar"), Qt::LeftButton);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM ETIQUETAS")), QStringLiteral("1"));
    // Skips the first two rows, which are COMPACTO's, and expects the four added ones: Cancelar
    // removes a layout begun with Novo, but keeps fields already written to a saved one.
    EXPECT_EQ(linhas(QStringLiteral("SELECT DESCRICAO, LINHA, COLUNA, FONTES FROM ETIQUETA_CAMPOS ORDER BY CODIGO")).mid(2),
              (QStringList{QStringLiteral("CÓDIGO|2|2|2"), QStringLiteral("DESCRIÇÃO|5|2|3"), QStringLiteral("PREÇO|8|2|4"),
                           QStringLiteral("CÓDIGO DE BARRA|12|2|2")}));
}

TEST_F(FrmConfigEtiquetaTest, SetimoCampoPeloBotaoMostraAMensagem)
{
    QTest::mouseClick(b("btnNovo"), Qt::LeftButton);
    frm->actTemplatePadrao->trigger();
    // Four fields plus two reach the limit of six, so the next click is the seventh.
    frm->actTemplateCompacto->trigger();
    QTest::mouseClick(b("btnAdicionarCampo"), Qt::LeftButton);
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Máximo de 6 campos por etiqueta!")});
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM ETIQUETA_CAMPOS")), QStringLiteral("6"));
}

TEST_F(FrmConfigEtiquetaTest, AssistentePerguntaOTipoEAplicaOPreset)
{
    QTest::mouseClick(b("btnNovo"), Qt::LeftButton);
    // Both answers are queued before the trigger, because the question and the input dialog run
    // inside it and must find a reply waiting.
    presenter.answer(true);
    presenter.answerDialog([](QDialog& d) {
        // The cast relies on the assistant asking through a QInputDialog; the title, prompt and
        // suggested value are checked before the answer replaces PRODUTO.
        auto& caixa = static_cast<QInputDialog&>(d);
        EXPECT_EQ(caixa.windowTitle(), QStringLiteral("Tipo de Etiqueta"));
        EXPECT_EQ(caixa.labelText(), QStringLiteral("Escolha: PRODUTO, PRECO, PROMOCAO"));
        EXPECT_EQ(caixa.textValue(), QStringLiteral("PRODUTO"));
        caixa.setTextValue(QStringLiteral("PROMOCAO"));
        return int(QDialog::Accepted);
    });
    frm->actAssistente->trigger();
    EXPECT_EQ(presenter.shown(ui::AutoPresenter::Kind::Question).value(0).text,
              QStringLiteral("Deseja usar o assistente para configurar a etiqueta?"));
    // PROMOCAO brings three fields and a width of 60, both different from a new layout's, so the
    // preset was really applied.
    EXPECT_EQ(frm->Config().QryCampos().rowCount(), 3);
    EXPECT_EQ(e("edtLargura")->text(), QStringLiteral("60,00"));

    presenter.answer(true);
    presenter.answerDialog([](QDialog& d) {
        static_cast<QInputDialog&>(d).setTextValue(QStringLiteral("GIGANTE"));
        return int(QDialog::Accepted);
    });
    frm->actAssistente->trigger();
    // The text is accepted by the dialog and refused by the configuration. The fields of the first
    // run stay as they were, and the questions asked are not counted among the messages.
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Tipo de etiqueta inválido! Use: PRODUTO, PRECO ou PROMOCAO")});
    EXPECT_EQ(frm->Config().QryCampos().rowCount(), 3);
}

TEST_F(FrmConfigEtiquetaTest, ExportaEImportaPeloMenu)
{
    QTest::mouseClick(b("btnNovo"), Qt::LeftButton);
    frm->actTemplateCompacto->trigger();
    QTest::mouseClick(b("btnGravar"), Qt::LeftButton);

    // The name carries no extension; the export has to add ".ini", which is where the file is
    // looked for.
    const QString arquivo = home.file(QStringLiteral("compacta"));
    QTest::mouseClick(b("btnAlterar"), Qt::LeftButton);
    presenter.clear();
    presenter.answerPath(arquivo);
    frm->actExportar->trigger();
    EXPECT_EQ(presenter.shown(ui::AutoPresenter::Kind::SaveFile).value(0).title,
              QStringLiteral("Exportar Configuração de Etiqueta"));
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Configuração exportada com sucesso!")});
    EXPECT_TRUE(QFile::exists(arquivo + QStringLiteral(".ini")));
    QTest::mouseClick(b("btnCancelar"), Qt::LeftButton);

    QTest::mouseClick(b("btnNovo"), Qt::LeftButton);
    // Set before the import, to show that it leaves the printer model alone: the new layout takes
    // the sizes 30, 20 and 2 from the file but is stored with etqTSPL.
    escolher(cb("cbxModelo"), QStringLiteral("etqTSPL"));
    presenter.clear();
    presenter.answerPath(arquivo + QStringLiteral(".ini"));
    frm->actImportar->trigger();
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Configuração importada com sucesso!")});
    QTest::mouseClick(b("btnGravar"), Qt::LeftButton);
    EXPECT_EQ(linhas(QStringLiteral("SELECT LARGURA, ALTURA, COLUNAS, MODELO FROM ETIQUETAS ORDER BY CODIGO")),
              (QStringList{QStringLiteral("30|20|2|etqZPLII"), QStringLiteral("30|20|2|etqTSPL")}));
    // Two fields in each of the two layouts.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM ETIQUETA_CAMPOS")), QStringLiteral("4"));

    // A file that cannot be read.
    QTest::mouseClick(b("btnAlterar"), Qt::LeftButton);
    presenter.clear();
    // A folder cannot be opened as a file, so this makes the read fail. Only the start of the
    // message is checked, because the rest describes the cause.
    presenter.answerPath(home.path());
    frm->actImportar->trigger();
    ASSERT_EQ(mensagens().size(), 1);
    EXPECT_TRUE(mensagens().first().startsWith(QStringLiteral("Erro ao importar configuração: ")));
}

// The preview follows each field as it is posted, without "Visualizar".
TEST_F(FrmConfigEtiquetaTest, APreviewFollowsTheFieldsAsTheyArePosted)
{
    QTest::mouseClick(b("btnNovo"), Qt::LeftButton);
    frm->actTemplatePadrao->trigger();
    QApplication::processEvents();
    const auto& painel = *w<operations::TPainelPreviaEtiqueta>("pnlPrevia");
    ASSERT_EQ(painel.Previa().Amostras.size(), 1);
    EXPECT_TRUE(painel.Previa().Amostras[0].Barra.Visivel);
    // Counts the visible text slots of the first sample. The barcode is not among them, so the
    // template's four fields give three.
    const auto visiveis = [&] {
        int n = 0;
        for (const auto& t : painel.Previa().Amostras.value(0).Textos)
            n += t.Visivel ? 1 : 0;
        return n;
    };
    EXPECT_EQ(visiveis(), 3);
    adicionarCampo(QStringLiteral("GRUPO"), QStringLiteral("20"));
    // The second click has no field of its own to test: opening another row posts GRUPO, and
    // posting is what updates the preview. The count goes from 3 to 4 without the preview button.
    QTest::mouseClick(b("btnAdicionarCampo"), Qt::LeftButton); // the field typed is posted
    QApplication::processEvents();
    EXPECT_EQ(visiveis(), 4);
}

TEST_F(FrmConfigEtiquetaTest, VisualizarDesenhaUmaAmostraPorColuna)
{
    QTest::mouseClick(b("btnNovo"), Qt::LeftButton);
    escolher(cb("cbxColunas"), QStringLiteral("3"));
    adicionarCampo(QStringLiteral("CÓDIGO DE BARRA"), QStringLiteral("1"));
    // The barcode field is still pending at this point, so the button has to take it in before
    // drawing.
    QTest::mouseClick(b("btnVisualizar"), Qt::LeftButton);
    const auto& previa = w<operations::TPainelPreviaEtiqueta>("pnlPrevia")->Previa();
    ASSERT_EQ(previa.Amostras.size(), 3);
    // Checked on the last of the three samples, since each column repeats the whole label.
    EXPECT_TRUE(previa.Amostras[2].Barra.Visivel);
    // Grabbing the widget makes it paint, so the drawing code runs even where nothing looks at the
    // window.
    EXPECT_FALSE(w<operations::TPainelPreviaEtiqueta>("pnlPrevia")->grab().isNull());
}

} // namespace
