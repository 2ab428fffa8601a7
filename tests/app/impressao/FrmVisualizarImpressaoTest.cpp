// The voucher preview offscreen: print on the receipt printer, on a system printer (a PDF), save,
// and the messages of empty texts and printer errors.
#include "app/impressao/FrmVisualizarImpressao.h"
#include "ImpressaoTestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

using tolv::app::TFrmVisualizarImpressao;
using tolv::app::TPosPrinterModelo;

namespace {

class FrmVisualizarImpressao : public tolv::test::ImpressaoFixture
{
protected:
    // Fixture first, window second, and the port replaced by the file of the test before any key
    // can print. TearDown undoes this in reverse.
    void SetUp() override
    {
        ImpressaoFixture::SetUp();
        janela = std::make_unique<TFrmVisualizarImpressao>();
        janela->FTitulo = QStringLiteral("Comprovante de Sangria");
        janela->FPortaPosPrinter = porta();
        janela->show();
    }
    void TearDown() override
    {
        janela.reset();
        ImpressaoFixture::TearDown();
    }
    // Keys without a modifier: F2 prints, F3 saves and Esc closes.
    void tecla(Qt::Key k) { QTest::keyClick(janela->MemoTexto, k); }

    std::unique_ptr<TFrmVisualizarImpressao> janela;
};

TEST_F(FrmVisualizarImpressao, ReceiptPrinterGetsTheGoldenBytes)
{
    janela->AdicionarTexto(QStringLiteral("AÇÃO"));
    tecla(Qt::Key_F2);
    EXPECT_EQ(bytesDaPorta().toHex(' ').toStdString(), tolv::test::bytesCupomEscPos("A\xC7\xC3O").toHex(' ').toStdString());
    // Each notice is recorded as title and message with a bar between them. Comparing the whole
    // list also proves that no other notice appeared.
    EXPECT_EQ(avisos(), QStringList{"Sucesso|Impressão enviada com sucesso!"});
}

TEST_F(FrmVisualizarImpressao, PortThatCannotBeOpenedShowsTheReasonAndStaysOpen)
{
    janela->FPortaPosPrinter = home.path(); // a folder: the port does not open
    janela->AdicionarTexto(QStringLiteral("linha"));
    tecla(Qt::Key_F2);
    ASSERT_EQ(avisos().size(), 1);
    const QString aviso = avisos().first();
    EXPECT_TRUE(aviso.startsWith("Erro|Erro ao imprimir na impressora não fiscal!\n\nErro: ")) << aviso.toStdString();
    EXPECT_TRUE(aviso.endsWith("\n\nVerifique se a impressora está ligada e configurada corretamente."))
        << aviso.toStdString();
    // The fixed beginning has 55 characters and the fixed end 67, 122 together, so more than 150
    // means a reason of at least 29.
    EXPECT_GT(aviso.size(), 150); // the reason is in between
    EXPECT_TRUE(janela->isVisible());
}

TEST_F(FrmVisualizarImpressao, EmptyPreviewWarns)
{
    janela->AdicionarTexto(QStringLiteral("   "));
    tecla(Qt::Key_F3);
    tecla(Qt::Key_F2);
    // The order of the list follows the keys: F3 for saving was pressed first, then F2 for
    // printing.
    EXPECT_EQ(avisos(), QStringList({"Aviso|Não há conteúdo para salvar!", "Aviso|Não há conteúdo para imprimir!"}));
    // The warning comes instead of the file dialog, not after it.
    EXPECT_EQ(presenter.shown(tolv::ui::AutoPresenter::Kind::SaveFile).size(), 0);
    EXPECT_EQ(bytesDaPorta(), "<sem arquivo>");
}

TEST_F(FrmVisualizarImpressao, SavesTheTextUnderTheChosenName)
{
    janela->AdicionarTexto(QStringLiteral("linha 1"));
    janela->AdicionarTexto(QStringLiteral("Preço 2"));
    // The title, the date and the time joined by underscores. Each part of the time has two
    // digits, so 14:05:09 becomes 140509.
    EXPECT_EQ(janela->NomeArquivoProposto(QDateTime(QDate(2025, 3, 10), QTime(14, 5, 9))),
              "Comprovante de Sangria_20250310_140509.txt");

    const QString arquivo = home.file(QStringLiteral("comprovante"));
    // The path has no extension, so the window adds ".txt" before it writes.
    presenter.answerPath(arquivo);
    tecla(Qt::Key_F3);
    QFile f(arquivo + ".txt");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), "linha 1\nPreço 2");
    EXPECT_EQ(avisos(), QStringList{"Sucesso|Arquivo salvo com sucesso!"});

    // The name completed with ".txt" exists now: the user is asked, and "Não" keeps the file.
    presenter.clear();
    // The new text has to differ from the saved one, or an overwritten file could not be told from
    // a kept one.
    janela->LimparTexto();
    janela->AdicionarTexto(QStringLiteral("outro"));
    // Two answers are prepared for one key press: the path for the file dialog, then a refusal for
    // the question about replacing the file.
    presenter.answerPath(arquivo);
    presenter.answer(false);
    tecla(Qt::Key_F3);
    // The first reading left the file open at its end; closing and opening it again reads what is
    // on disk now from the start.
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), "linha 1\nPreço 2");
}

TEST_F(FrmVisualizarImpressao, SystemPrinterPrintsThePreviewToPdf)
{
    janela->AdicionarTexto(QStringLiteral("COMPROVANTE DE SANGRIA"));
    janela->AdicionarTexto(QStringLiteral("Origem: CAIXA 7"));
    // The second entry of the list is the system printer.
    janela->CbTipoImpressao->setCurrentIndex(1);
    const QString pdf = home.file(QStringLiteral("a4.pdf"));
    responderImpressaoEmPdf(pdf);
    tecla(Qt::Key_F2);
    // The text is taken back out of the PDF, so the test does not depend on fonts or positions.
    const QString texto = textoDoPdf(pdf);
    EXPECT_TRUE(texto.contains("COMPROVANTE DE SANGRIA")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("Origem: CAIXA 7"));
    EXPECT_EQ(avisos().last(), "Sucesso|Impressão enviada com sucesso!");
}

TEST_F(FrmVisualizarImpressao, EscCloses)
{
    tecla(Qt::Key_Escape);
    EXPECT_FALSE(janela->isVisible());
}

} // namespace
