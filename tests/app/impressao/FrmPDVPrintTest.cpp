// The point of sale's receipt window offscreen: print on the receipt printer, on a system printer
// (a PDF), save, the keys, and the toolbox's receipts shown in it.
#include "app/impressao/FrmPDVPrint.h"
#include "app/utilitarios/Utilitarios.h"
#include "app/utilitarios/VisualizadorPDV.h"
#include "ImpressaoTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

using tolv::app::TFrmPDVPrint;
using tolv::app::TPosPrinterModelo;

namespace {

class FrmPDVPrint : public tolv::test::ImpressaoFixture
{
protected:
    // The fixture is set up first because the window takes its port from it.
    void SetUp() override
    {
        ImpressaoFixture::SetUp();
        janela = std::make_unique<TFrmPDVPrint>();
        // A new window points to a named printer, as Defaults shows. Without this line Ctrl+P
        // would go there and bytesDaPorta would have nothing to read.
        janela->FPorta = porta();
        janela->show();
    }
    // The window goes before the fixture it was built on, the reverse of SetUp.
    void TearDown() override
    {
        janela.reset();
        ImpressaoFixture::TearDown();
    }
    // The key goes to the preview text and not to the window, so the shortcuts have to work while
    // the text has the focus.
    void ctrl(Qt::Key k) { QTest::keyClick(janela->MemoPreview, k, Qt::ControlModifier); }

    std::unique_ptr<TFrmPDVPrint> janela;
};

TEST_F(FrmPDVPrint, Defaults)
{
    // A window of its own, since SetUp has already changed the port of the shared one.
    TFrmPDVPrint nova;
    EXPECT_EQ(nova.windowTitle(), "Imprimir");
    EXPECT_EQ(nova.TituloDocumento, "Titulo do Documento");
    EXPECT_EQ(nova.Copias, 1);
    EXPECT_FALSE(nova.ImpressaoDireta);
    EXPECT_EQ(nova.FModelo, TPosPrinterModelo::ppEscPosEpson);
    EXPECT_EQ(nova.FPorta, "RAW:EPSON TM-T20 Receipt");
    EXPECT_EQ(nova.CbLocalImpressao->currentText(), "PDV (Impressora Não Fiscal)");
    EXPECT_EQ(nova.CbLocalImpressao->itemText(1), "Windows (você escolhe a impressora)");
}

TEST_F(FrmPDVPrint, EmptyPreviewPrintsNothing)
{
    // Blanks and a line break count as empty, for the receipt printer and then for the system
    // printer.
    janela->Adicionar(QStringLiteral("  \n "));
    ctrl(Qt::Key_P);
    janela->CbLocalImpressao->setCurrentIndex(1);
    ctrl(Qt::Key_P);
    EXPECT_EQ(bytesDaPorta(), "<sem arquivo>");
    // Neither a warning nor a printer dialog may appear; the voucher preview, in contrast, warns
    // about an empty text.
    EXPECT_EQ(presenter.shown().size(), 0);
}

TEST_F(FrmPDVPrint, ReceiptPrinterGetsTheGoldenBytes)
{
    janela->Adicionar(QStringLiteral("AÇÃO"));
    ctrl(Qt::Key_P);
    // Ç and Ã are expected as the single bytes C7 and C3, not as UTF-8 pairs. Both sides are
    // turned into hex so that a difference can be read in the failure message.
    EXPECT_EQ(bytesDaPorta().toHex(' ').toStdString(), tolv::test::bytesCupomEscPos("A\xC7\xC3O").toHex(' ').toStdString());

    // Removes the bytes of the first print, so that the check below sees just the second one.
    QFile::remove(porta());
    janela->ImprimirPos(porta(), TPosPrinterModelo::ppTexto);
    // The text model sends no printer commands: the text and two line feeds are all that arrives.
    EXPECT_EQ(bytesDaPorta(), QByteArray("A\xC7\xC3O\n\n"));
}

TEST_F(FrmPDVPrint, PrinterErrorIsShownAndTheWindowStays)
{
    // A folder cannot be opened for writing, which makes the print fail without any device.
    janela->FPorta = home.path();
    janela->Adicionar(QStringLiteral("linha"));
    ctrl(Qt::Key_P);
    ASSERT_EQ(avisos().size(), 1);
    EXPECT_TRUE(janela->isVisible());
}

TEST_F(FrmPDVPrint, SystemPrinterPrintsThePreviewToPdf)
{
    janela->Adicionar(QStringLiteral("LEITURA X\nTotal: 10,00"));
    janela->CbLocalImpressao->setCurrentIndex(1);
    const QString pdf = home.file(QStringLiteral("cupom.pdf"));
    // The answer has to be prepared before the key is pressed, because the dialog opens and is
    // answered while the key is being handled.
    responderImpressaoEmPdf(pdf);
    ctrl(Qt::Key_P);
    const QString texto = textoDoPdf(pdf);
    EXPECT_TRUE(texto.contains("LEITURA X")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("Total: 10,00"));
    EXPECT_EQ(bytesDaPorta(), "<sem arquivo>");

    // Rejected dialog: nothing printed.
    QFile::remove(pdf);
    presenter.answer(false);
    ctrl(Qt::Key_P);
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(FrmPDVPrint, SaveWritesThePreviewText)
{
    janela->Adicionar(QStringLiteral("Cupom 1"));
    janela->Adicionar(QStringLiteral("Preço: 2,00"));
    // Given without an extension; the window is expected to add ".txt".
    const QString arquivo = home.file(QStringLiteral("relatorio"));
    presenter.answerPath(arquivo);
    ctrl(Qt::Key_S);
    const auto pickers = presenter.shown(tolv::ui::AutoPresenter::Kind::SaveFile);
    ASSERT_EQ(pickers.size(), 1);
    EXPECT_EQ(pickers.first().title, "Salvar relátorio");
    QFile f(arquivo + ".txt");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Each call of Adicionar starts a new line, with no line break after the last. The file is
    // UTF-8, unlike the bytes sent to the printer.
    EXPECT_EQ(QString::fromUtf8(f.readAll()), "Cupom 1\nPreço: 2,00");
}

TEST_F(FrmPDVPrint, EscCloses)
{
    QTest::keyClick(janela->MemoPreview, Qt::Key_Escape);
    EXPECT_FALSE(janela->isVisible());
}

TEST_F(FrmPDVPrint, ToolboxReceiptShowsInTheWindow)
{
    // The toolbox opens its receipts through this registered function. It is taken out again after
    // the call so that it does not stay in place for other tests.
    tolv::app::DefinirVisualizadorPDV(&TFrmPDVPrint::Visualizar);
    QString texto, portaJanela, titulo;
    // The handler runs while the window is open, so it copies what the test needs into local
    // variables and prints from there; the checks come after the window has closed.
    presenter.answerDialog([&](QDialog& d) {
        auto& j = dynamic_cast<TFrmPDVPrint&>(d);
        texto = j.Texto();
        portaJanela = j.FPorta;
        titulo = j.windowTitle();
        QTest::keyClick(j.MemoPreview, Qt::Key_P, Qt::ControlModifier);
        return int(QDialog::Accepted);
    });
    tolv::app::TUtilitarios::ImprimirDiversos("LEITURA X", "Total: 10,00");
    tolv::app::DefinirVisualizadorPDV({});
    EXPECT_EQ(titulo, "Imprimir");
    EXPECT_EQ(portaJanela, porta());
    // The toolbox puts the company header before the title and blank lines around the text, so the
    // receipt begins with a line break and ends with two lines of a single blank.
    EXPECT_EQ(texto, "\nMercado Bom Preço Ltda\nCNPJ: 12.345.678/0001-95 - IE: 123456\n"
                     "Rua A, 10 - Centro - Curitiba - PR\n\nLEITURA X\n\n\nTotal: 10,00\n \n ");
    EXPECT_TRUE(bytesDaPorta().contains("LEITURA X"));
}

// A report longer than the window opens at its first line (the company and the title), not
// scrolled down into it.
TEST_F(FrmPDVPrint, LongReportOpensAtItsFirstLine)
{
    QStringList linhas{QStringLiteral("LOJA TESTE LTDA"), QStringLiteral("RESUMO FINANCEIRO")};
    // With the two lines above this makes 82, more than fits, so the scroll bar has somewhere to
    // go.
    for (int i = 0; i < 80; ++i)
        linhas << QStringLiteral("Linha %1").arg(i);
    // Zero is the expected result, so the start value must be another one; otherwise the test
    // would pass without the handler having run.
    int posicao = -1;
    presenter.answerDialog([&](QDialog& d) {
        auto& j = dynamic_cast<TFrmPDVPrint&>(d);
        // Lets pending layout and scroll events run before the position is read.
        QApplication::processEvents();
        posicao = j.MemoPreview->verticalScrollBar()->value();
        return int(QDialog::Rejected);
    });
    TFrmPDVPrint::Visualizar(TPosPrinterModelo::ppEscPosEpson, porta(), linhas);
    EXPECT_EQ(posicao, 0);
}

} // namespace
