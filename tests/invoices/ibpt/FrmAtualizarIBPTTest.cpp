// The "Atualizar IBPT" screen: a file imported with its header data, count and rejected lines,
// the refused paths, and the search of the table imported.
#include "invoices/IBPTTestSupport.h"
#include "invoices/NotasFixture.h"

#include "invoices/ibpt/FrmAtualizarIBPT.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace tolv;
using invoices::TFrmAtualizarIBPT;

namespace {

// Drives the real form through its widgets: a path reaches edtCaminho from the file dialog or by
// setText, btnAtualizar runs the import, and the outcome is read back from the labels, mmErros,
// the recorded avisos and QryIBPT.
class FrmAtualizarIBPTTest : public test::NotasFixture {};

TEST_F(FrmAtualizarIBPTTest, ImportsAFileAndListsItsRowsAndRejectedLines)
{
    const QString arquivo = test::gravarArquivo(
        home.file("tabela.csv"), test::kCabecalhoIBPT + test::linhaIBPT("22030000", "", "0", "Cervejas") +
                                     "22021000;;0;Curta;1;2;3;4;01/01/2026;31/03/2026;A1B2C3;26.1.A\n" +
                                     test::linhaIBPT("22021000", "01", "0", "Refrigerantes"));
    TFrmAtualizarIBPT frm;
    frm.show();
    EXPECT_EQ(frm.pgcPrincipal->currentIndex(), 0);
    // The answer has to be set before the click, because the click asks for the path and returns
    // with it already in edtCaminho.
    presenter.answerPath(arquivo);
    frm.btnAbrir->click();
    EXPECT_EQ(frm.edtCaminho->text(), arquivo);
    frm.btnAtualizar->click();

    EXPECT_TRUE(frm.btnAtualizar->isEnabled());
    EXPECT_EQ(frm.lblVersao->text(), QString::fromUtf8("Versão: 26.1.A"));
    EXPECT_EQ(frm.lblVigencia->text(), QString::fromUtf8("Vigência: 01/01/2026 a 31/03/2026"));
    EXPECT_EQ(frm.lblChave->text(), "Chave: A1B2C3");
    EXPECT_EQ(frm.lblFonte->text(), "Fonte: IBPT");
    EXPECT_EQ(frm.lblQuantidade->text(), "Quantidade de itens: 3");
    EXPECT_EQ(frm.mmErros->toPlainText(),
              QString::fromUtf8("22021000;;0;Curta;1;2;3;4;01/01/2026;31/03/2026;A1B2C3;26.1.A\n"
                                "Linha 3: Registro inválido, quantidade de colunas \"12\" diferente do esperado \"13\"!\n"));
    ASSERT_FALSE(avisos().isEmpty());
    EXPECT_TRUE(avisos().last().endsWith(QString::fromUtf8("Importação realizada com sucesso!")));
    // The two good lines plus the 00000000 placeholder row that an import writes.
    EXPECT_EQ(frm.QryIBPT.rowCount(), 3);

    // No Enter is sent, so typing alone must filter. The prefix 2202 leaves out 22030000 and the
    // placeholder.
    QTest::keyClicks(frm.edtPesquisa, "2202");
    EXPECT_EQ(frm.QryIBPT.rowCount(), 1);
    EXPECT_EQ(frm.QryIBPT.value("EXTIPI").toString(), "01");
}

TEST_F(FrmAtualizarIBPTTest, RefusedPathsAndNoFileChosen)
{
    TFrmAtualizarIBPT frm;
    frm.show();
    // No path was answered beforehand, so the dialog counts as cancelled and gives the first of
    // the three messages expected below.
    frm.btnAbrir->click(); // cancelled
    frm.btnAtualizar->click();
    frm.edtCaminho->setText(test::gravarArquivo(home.file("tabela.txt"), test::kCabecalhoIBPT));
    frm.btnAtualizar->click();
    QStringList textos;
    // Drops what precedes the first bar of each aviso and keeps the message text.
    for (const QString& aviso : avisos())
        textos << aviso.section('|', 1);
    EXPECT_EQ(textos, QStringList({QString::fromUtf8("Arquivo Inválido!"), "Selecione um arquivo!", "Arquivo deve ser .CSV!"}));
}

TEST_F(FrmAtualizarIBPTTest, AFailedImportListsTheGeneralErrorAndKeepsTheTable)
{
    executar("INSERT INTO CAD_IBPT (ID, EXTIPI, DESCRICAO) VALUES ('22030000', '', 'Antiga')");
    TFrmAtualizarIBPT frm;
    frm.show();
    // The upper-case extension passes the file check, so the failure comes later, from the
    // 61-character EX.
    frm.edtCaminho->setText(test::gravarArquivo(
        home.file("tabela.CSV"), test::kCabecalhoIBPT + test::linhaIBPT("22021000", QByteArray(61, '9'), "0", "Longa")));
    frm.btnAtualizar->click();
    EXPECT_TRUE(frm.mmErros->toPlainText().startsWith("ERRO GERAL: ")) << frm.mmErros->toPlainText().toStdString();
    ASSERT_FALSE(avisos().isEmpty());
    EXPECT_TRUE(avisos().last().contains(QString::fromUtf8("Erro na importação: ")));
    // The old row alone remains: its deletion was undone and no placeholder was left behind.
    EXPECT_EQ(linhas("SELECT ID, DESCRICAO FROM CAD_IBPT"), QStringList{"22030000|Antiga"});
    EXPECT_TRUE(frm.btnAtualizar->isEnabled());
}

} // namespace
