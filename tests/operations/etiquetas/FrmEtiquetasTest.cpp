// The label print screen over the real database: queuing, clearing, the queue search, printing on a
// label printer listening on 127.0.0.1 and on a printer whose lookup writes a PDF, and the layout
// editor's test print.
#include "operations/OperacoesFixture.h"

#include "app/FormTestSupport.h"

#include "app/principal/RegistroTelas.h"
#include "operations/RegistroTelasOperacoes.h"

#include "operations/etiquetas/ConfigEtiqueta.h"
#include "operations/etiquetas/FilaEtiquetas.h"
#include "operations/etiquetas/FrmConfigEtiqueta.h"
#include "operations/etiquetas/FrmEtiquetas.h"
#include "operations/etiquetas/ImpressaoEtiquetas.h"
#include "platform/devices/FiscalETQ.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSet.h"
#include "support/LoopbackServer.h"
#include "support/PdfTools.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMutex>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace tolv;
using operations::TFrmEtiquetas;

namespace {

// A label printer on 127.0.0.1 keeping each job it receives.
class ImpressoraTcp
{
public:
    // The handler runs once per connection, so a job here is everything one connection sends. A
    // print that opens three connections leaves three entries in FJobs.
    ImpressoraTcp()
        : FServidor([this](net::test::Connection& c) {
              QByteArray job, b;
              // Reads a byte at a time because the length of a job isn't known beforehand; the
              // loop ends at the first read that fails, and what came until then is the job.
              while (c.readBytes(1, b))
                  job += b;
              // The lock is taken after the whole job has been read, so a slow sender doesn't hold
              // up jobs() and a half-received job is never seen in the list.
              QMutexLocker l(&FTrava);
              FJobs << job;
          })
    {
    }
    QString porta() const { return QStringLiteral("TCP:127.0.0.1:%1").arg(FServidor.port()); }
    // Waits until at least AEsperados jobs have arrived, for about 3 seconds at most (300 turns of
    // 10 ms), then returns a copy of what there is. On a timeout the list is shorter than asked,
    // so callers check its size before they index it.
    QList<QByteArray> jobs(int AEsperados)
    {
        for (int i = 0; i < 300; ++i) {
            {
                QMutexLocker l(&FTrava);
                if (FJobs.size() >= AEsperados)
                    break;
            }
            // Sleeps outside the block that holds the lock; otherwise the server's handler could
            // hardly get in to add the job being waited for.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        QMutexLocker l(&FTrava);
        return FJobs;
    }

private:
    QMutex FTrava;
    QList<QByteArray> FJobs;
    // Declared after the mutex and the list, so it is built last and destroyed first: its handler
    // uses both through the captured this.
    net::test::LoopbackServer FServidor;
};

// Each test starts with company 1's session, two products and the screen already shown. Tests
// drive the screen's own widgets and then compare the database, the messages kept by the presenter
// or the bytes that reached the printer.
class FrmEtiquetasTest : public test::OperacoesFixture
{
protected:
    // The session and the products come before the screen, so the screen is built with a user
    // logged in and data to list.
    void SetUp() override
    {
        OperacoesFixture::SetUp();
        criarUsuario(1, QStringLiteral("maria"), QStringLiteral("segredo"), QStringLiteral("ADMIN"));
        app::SessaoUsuario().IniciarSessao(1, QStringLiteral("Nome de maria"), QStringLiteral("maria"), 1);
        criarProduto(10, QStringLiteral("BAT"), QStringLiteral("BATATA"), 10);
        // Product 10 gets a barcode of its own while product 11 stays without one; the test of the
        // further barcodes depends on that difference.
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET CODIGO_BARRA = '7891234567895' WHERE CODIGO = 10"));
        criarProduto(11, QStringLiteral("CEB"), QStringLiteral("CEBOLA"), 1234.5);
        frm = std::make_unique<TFrmEtiquetas>();
        frm->show();
        // Lets the events posted by show() run, so that a test starts on a screen that has
        // finished opening.
        QApplication::processEvents();
    }

    void TearDown() override
    {
        // The screen goes before the base fixture is taken down, since it was built on the session
        // and database set up there.
        frm.reset();
        // An empty function takes the place of the lookup a test may have installed. Such a lookup
        // can hold references to that test's local variables, which are gone by now, so it must
        // not remain for the next test.
        operations::DefinirLocalizadorImpressora({});
        OperacoesFixture::TearDown();
    }

    // A layout with its fields: {description, line, column, font, characters}.
    struct Campo
    {
        const char* descricao;
        int linha;
        int coluna;
        const char* fonte;
        int caracteres;
    };
    // Stores a layout and its fields straight in the tables and returns its code. The fixed values
    // give an EPL2 label at 203 dpi, 25 mm high; the port, the number of columns and the width
    // vary per test. CARACTERES 0 means the text isn't cut.
    int criarModelo(const QString& porta, int colunas, const QList<Campo>& campos, double largura = 40)
    {
        executar(QStringLiteral("INSERT INTO ETIQUETAS (DESCRICAO, LARGURA, ALTURA, ESQUERDA, COLUNAS, BARRA_ALTURA, "
                                "BARRA_LARGURA, BARRA_FINA, PORTA, MODELO, DPI, BACKFEED, ORIGEM, PAG_CODIGO) VALUES "
                                "('GONDOLA', :P0, 25, 0, :P1, 8, 2, 1, :P2, 'etqEpl2', 'dpi203', 'bfNone', 'TOPLEFT', 'pce850')"),
                 {largura, colunas, porta});
        // Reads back the key the database gave the layout, taking the highest as the newest; the
        // field rows below need it as their link.
        const int codigo = valor(QStringLiteral("SELECT MAX(CODIGO) FROM ETIQUETAS")).toInt();
        for (const Campo& c : campos)
            executar(QStringLiteral("INSERT INTO ETIQUETA_CAMPOS (FK_ETIQUETAS, DESCRICAO, CAMPO, LINHA, COLUNA, FONTES, "
                                    "CARACTERES) VALUES (:P0, :P1, :P2, :P3, :P4, :P5, :P6)"),
                     {codigo, QString::fromUtf8(c.descricao),
                      operations::TConfigEtiqueta::CampoDaDescricao(QString::fromUtf8(c.descricao)), c.linha, c.coluna,
                      QString::fromLatin1(c.fonte), c.caracteres});
        return codigo;
    }

    // Another screen, hosted in a tab of `janela` and shown, with two labels of product 10 queued.
    TFrmEtiquetas* emAbaComFila(test::HospedeiroDeTeste& janela)
    {
        auto* aba = new QWidget(&janela);
        auto* tela = new TFrmEtiquetas;
        tela->HospedarEmAba(&janela, aba);
        janela.show();
        tela->show();
        enfileirar(10, 2);
        // The rows were inserted behind the screen's back, so the list has to be read again to
        // show them.
        tela->AbrirFila();
        return tela;
    }

    // Inserts `vezes` rows of one label, the same shape the screen writes, but directly in the
    // table. The list on the screen doesn't change until AbrirFila runs; imprimir() calls it first
    // for that reason.
    void enfileirar(int produto, int vezes, int empresa = 1)
    {
        for (int i = 0; i < vezes; ++i)
            executar(QStringLiteral("INSERT INTO ETIQUETA_IMPRESSAO (FK_PRODUTO, FK_EMPRESA, QTD) VALUES (:P0, :P1, 1)"),
                     {produto, empresa});
    }

    // F4, then "Confirmar" with the first layout.
    void imprimir()
    {
        frm->AbrirFila();
        QTest::mouseClick(frm->btnImprimir, Qt::LeftButton);
        // A failed ASSERT leaves this helper but not the test that called it, so the test's own
        // checks still run afterwards.
        ASSERT_TRUE(frm->pnlImprimir->isVisibleTo(frm.get()));
        QTest::mouseClick(frm->btnConfirmar, Qt::LeftButton);
        EXPECT_FALSE(frm->pnlImprimir->isVisibleTo(frm.get()));
        // The button must be usable again after a print, failed ones included: some tests call
        // this helper several times on the same screen, and the missing printer goes through it
        // too.
        EXPECT_TRUE(frm->btnConfirmar->isEnabled());
    }

    // Selects these rows of the product list and adds them with the quantity.
    void adicionar(const QList<int>& linhas, const QString& quantidade, const QString& busca = {})
    {
        QTest::mouseClick(frm->btnPesquisar, Qt::LeftButton);
        frm->edtQuantidade->setText(quantidade);
        // The search is applied before rows are picked, so the row numbers in `linhas` count
        // within the filtered list. With "BATATA" as the search, row 0 is product 10.
        frm->edtLocalizarProdutos->setText(busca);
        auto* sel = frm->grdProdutos->selectionModel();
        // Drops what the list had selected by itself or from an earlier call; an empty `linhas`
        // then really means that no product is selected.
        sel->clearSelection();
        for (int l : linhas)
            sel->select(frm->grdProdutos->model()->index(l, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QTest::mouseClick(frm->btnAdicionar, Qt::LeftButton);
    }

    int contar(const QString& sql) { return valor(sql).toInt(); }

    std::unique_ptr<TFrmEtiquetas> frm;
};

// The component's settings here are those from before any layout is applied. Printing replaces
// them with the layout's through ConfigurarImpressoraEtiqueta, and leaves the port closed again,
// as other tests check.
TEST_F(FrmEtiquetasTest, OpensOnTheQueueWithTheComponentAsTheScreenStartsIt)
{
    EXPECT_EQ(frm->windowTitle(), QStringLiteral("Impressão de Etiquetas"));
    EXPECT_EQ(frm->pgcEtiquetas->currentIndex(), 0);
    EXPECT_FALSE(frm->pnlImprimir->isVisibleTo(frm.get()));
    EXPECT_EQ(frm->Etq().Modelo(), devices::TEtqModelo::etqZPLII);
    EXPECT_EQ(frm->Etq().DPI(), devices::TEtqDPI::dpi600);
    EXPECT_EQ(frm->Etq().Porta(), QStringLiteral("LPT1"));
    EXPECT_FALSE(frm->Etq().Ativo());
}

TEST_F(FrmEtiquetasTest, TheMenuEntryOpensTheScreen)
{
    app::TRegistroTelas registro;
    operations::RegistrarTelasOperacoes(registro);
    ASSERT_TRUE(registro.Registrada(QStringLiteral("TFrmEtiquetas")));
    // The screen is created by its registered name and with no parent, so the test owns it and the
    // unique_ptr deletes it.
    std::unique_ptr<QWidget> tela(registro.Criar(QStringLiteral("TFrmEtiquetas"), nullptr));
    EXPECT_NE(qobject_cast<TFrmEtiquetas*>(tela.get()), nullptr);
}

// Goes through the keys in the order of a real use: F2 opens the products, F7 and F8 move to the
// search and the quantity, F6 adds, F4 prints and F3 clears.
TEST_F(FrmEtiquetasTest, FunctionKeysOfTheCaptions)
{
    enfileirar(10, 1);
    QTest::keyClick(frm.get(), Qt::Key_F2);
    EXPECT_EQ(frm->pgcEtiquetas->currentIndex(), 1);
    EXPECT_EQ(frm->Fila().QryProdutos().rowCount(), 2);
    QTest::keyClick(frm.get(), Qt::Key_F7);
    EXPECT_TRUE(frm->edtLocalizarProdutos->hasFocus());
    QTest::keyClick(frm.get(), Qt::Key_F8);
    EXPECT_TRUE(frm->edtQuantidade->hasFocus());
    // The quantity is left as the screen has it, which adds one label: with the one queued above,
    // the queue then has 2 rows.
    frm->grdProdutos->selectRow(0);
    QTest::keyClick(frm.get(), Qt::Key_F6);
    EXPECT_EQ(frm->pgcEtiquetas->currentIndex(), 0);
    EXPECT_EQ(frm->Fila().QryFila().rowCount(), 2);
    QTest::keyClick(frm.get(), Qt::Key_F4);
    // No layout was stored in this test, so F4 stops at this message.
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Configure etiqueta!")});
    // The answer has to be ready before the key is pressed, because the question is asked while
    // keyClick is still running.
    presenter.answer(false);
    QTest::keyClick(frm.get(), Qt::Key_F3);
    EXPECT_EQ(presenter.shown(ui::AutoPresenter::Kind::Question).size(), 1);
    EXPECT_EQ(frm->Fila().QryFila().rowCount(), 2); // answered No
}

TEST_F(FrmEtiquetasTest, ConfiguracoesOpensTheEditorAndReloadsBothLists)
{
    // Opens the product list once so that it is loaded with its two products before the editor
    // opens; the test then returns to the queue tab.
    QTest::mouseClick(frm->btnPesquisar, Qt::LeftButton);
    frm->pgcEtiquetas->setCurrentIndex(0);
    bool editor = false;
    presenter.answerDialog([&](QDialog& d) {
        editor = d.findChild<operations::TFrmConfigEtiqueta*>() != nullptr;
        // Both rows are written while the editor is open. The counts below, 1 in the queue and 2 +
        // 1 = 3 products, can therefore come only from lists read again after it closes.
        enfileirar(10, 1);
        executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, DESCRICAO, PRC_VENDA) VALUES (12, 1, 'ALHO', 3)"));
        return int(QDialog::Accepted);
    });
    QTest::mouseClick(frm->btnConfiguracoes, Qt::LeftButton);
    EXPECT_TRUE(editor);
    EXPECT_EQ(frm->Fila().QryFila().rowCount(), 1);
    EXPECT_EQ(frm->Fila().QryProdutos().rowCount(), 3);
}

TEST_F(FrmEtiquetasTest, AddingThreeGivesThreeRowsAndThreeLabels)
{
    // The search leaves one row in the list, so row 0 is product 10.
    adicionar({0}, QStringLiteral("3"), QStringLiteral("BATATA"));
    EXPECT_EQ(frm->pgcEtiquetas->currentIndex(), 0);
    // Three labels: three rows of one, not three rows of three.
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM ETIQUETA_IMPRESSAO WHERE FK_PRODUTO = 10 AND QTD = 1")), 3);
    EXPECT_EQ(contar(QStringLiteral("SELECT SUM(QTD) FROM ETIQUETA_IMPRESSAO")), 3);
    EXPECT_EQ(frm->Fila().QryFila().rowCount(), 3);
    EXPECT_EQ(frm->Fila().QryFila().displayText(QStringLiteral("QTD")), QStringLiteral("1"));
    EXPECT_EQ(frm->Fila().QryFila().displayText(QStringLiteral("CODIGO_BARRA")), QStringLiteral("7891234567895"));

    ImpressoraTcp impressora;
    criarModelo(impressora.porta(), 1, {{"DESCRIÇÃO", 2, 2, "2", 0}});
    imprimir();
    // With one column a strip holds one label, so three queue rows make three strips, and each
    // strip arrives as a job of its own.
    const QList<QByteArray> jobs = impressora.jobs(3);
    ASSERT_EQ(jobs.size(), 3);
    for (const QByteArray& job : jobs) {
        EXPECT_EQ(job.count("\"BATATA\""), 1);
        // P1 at the end asks the printer for one copy. The quantity is already spread over the
        // rows, so a higher number here would print too many labels.
        EXPECT_TRUE(job.endsWith("\nP1\n"));
    }
    EXPECT_FALSE(frm->Etq().Ativo());
}

// A product without a barcode of its own shows the first of its further ones, while the search
// accepts any of those entered here. The product found by its second barcode is thus listed with
// the first.
TEST_F(FrmEtiquetasTest, ABarcodeOfTheFurtherBarcodesShowsInBothListsAndFindsTheProduct)
{
    executar(QStringLiteral("INSERT INTO CAD_PRODUTOS_CODBARRAS (ID, ID_PRODUTO, COD_BARRAS) VALUES (1, 11, '7890000000017')"));
    executar(QStringLiteral("INSERT INTO CAD_PRODUTOS_CODBARRAS (ID, ID_PRODUTO, COD_BARRAS) VALUES (2, 11, '7890000000024')"));
    // Product 10 gets a further barcode as well, to show at the end that its own one still comes
    // first.
    executar(QStringLiteral("INSERT INTO CAD_PRODUTOS_CODBARRAS (ID, ID_PRODUTO, COD_BARRAS) VALUES (3, 10, '7890000000031')"));
    adicionar({0}, QStringLiteral("2"), QStringLiteral("7890000000024"));
    ASSERT_EQ(frm->Fila().QryFila().rowCount(), 2);
    EXPECT_EQ(frm->Fila().QryFila().displayText(QStringLiteral("FK_PRODUTO")), QStringLiteral("11"));
    EXPECT_EQ(frm->Fila().QryFila().displayText(QStringLiteral("CODIGO_BARRA")), QStringLiteral("7890000000017"))
        << "the first of its further barcodes";
    enfileirar(10, 1);
    frm->AbrirFila();
    // displayText reads the current row, so the cursor moves to the last one, where the label of
    // product 10 queued just now stands.
    frm->Fila().QryFila().setCurrentRow(frm->Fila().QryFila().rowCount() - 1);
    EXPECT_EQ(frm->Fila().QryFila().displayText(QStringLiteral("CODIGO_BARRA")), QStringLiteral("7891234567895"))
        << "its own barcode first";
}

// Esc leaves what has it: the print panel first, and only then the tab.
TEST_F(FrmEtiquetasTest, EscClosesThePrintPanelBeforeTheTab)
{
    test::HospedeiroDeTeste janela;
    // Nothing is sent to this port: the panel is closed with Esc before "Confirmar" is clicked.
    criarModelo(QStringLiteral("TCP:127.0.0.1:9"), 1, {{"DESCRIÇÃO", 2, 2, "2", 0}});
    TFrmEtiquetas* tela = emAbaComFila(janela);
    QWidget* aba = tela->Aba();

    QTest::mouseClick(tela->btnImprimir, Qt::LeftButton);
    ASSERT_TRUE(tela->pnlImprimir->isVisibleTo(tela));
    QTest::keyClick(tela->cbxEtiqueta, Qt::Key_Escape);
    // Delivers the events posted to the host window. Without this, the empty list below would
    // prove little, since a request to close the tab might still be waiting.
    QCoreApplication::sendPostedEvents(&janela);
    EXPECT_FALSE(tela->pnlImprimir->isVisibleTo(tela));
    EXPECT_TRUE(janela.fechadas.isEmpty());

    QTest::keyClick(tela->edtLocalizarFila, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(&janela);
    EXPECT_EQ(janela.fechadas, QList<QWidget*>({aba}));
}

// Esc in the layout editor opened over the tab closes the editor's window only, and Esc in a box
// the editor opens closes that box only: the tab stays, with its queue.
TEST_F(FrmEtiquetasTest, EscInTheLayoutEditorClosesOnlyTheWindowThatHasIt)
{
    test::HospedeiroDeTeste janela;
    TFrmEtiquetas* tela = emAbaComFila(janela);

    // A window that opens takes the keyboard, as the window manager gives it; Esc then goes where
    // the keyboard sends it.
    const auto esc = [](QWidget& AJanela) {
        AJanela.activateWindow();
        // The key is sent only once the window system has really given this window the focus; sent
        // earlier, it could land in the window behind and close the wrong one.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == AJanela.windowHandle(); }));
        // The key goes to the window and not to a chosen widget, so it takes the usual way through
        // focus and shortcuts.
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Escape);
        QApplication::processEvents();
    };
    // Each flag starts with the value that fails its check at the end, so a dialog that never
    // opens can't let the test pass.
    bool caixaAberta = true, editorDepoisDaCaixa = false, editorAberto = true;
    presenter.answerDialog([&](QDialog& d) {
        auto* editor = d.findChild<operations::TFrmConfigEtiqueta*>();
        EXPECT_NE(editor, nullptr);
        if (!editor)
            return int(QDialog::Rejected);
        EXPECT_TRUE(editor->isVisible() && !editor->isWindow()) << "the editor shows inside the dialog";
        presenter.answer(true); // the wizard's question
        // Set from inside the editor's own handler, so that it serves the box the wizard opens and
        // not the editor's dialog. It must be in place before ExecutarAssistente, which opens that
        // box.
        presenter.answerDialog([&](QDialog& caixa) {
            esc(caixa);
            caixaAberta = caixa.isVisible();
            // Hands back the result Esc gave the box, so the wizard sees a cancelled box and not
            // an answer made up by the test.
            return caixa.result();
        });
        editor->ExecutarAssistente();
        QApplication::processEvents();
        // Taken between the two presses of Esc: the first closed the box and must have left the
        // dialog and the editor visible for the second.
        editorDepoisDaCaixa = d.isVisible() && editor->isVisible();
        esc(d);
        editorAberto = d.isVisible();
        return d.result();
    });
    QTest::mouseClick(tela->btnConfiguracoes, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(&janela);
    EXPECT_FALSE(caixaAberta);
    EXPECT_TRUE(editorDepoisDaCaixa);
    EXPECT_FALSE(editorAberto);
    EXPECT_TRUE(janela.fechadas.isEmpty());
    EXPECT_TRUE(tela->isVisible());
    EXPECT_EQ(tela->Fila().QryFila().rowCount(), 2);
}

TEST_F(FrmEtiquetasTest, ThreeColumnsPrintSevenRowsInThreeStrips)
{
    // Seven labels over three columns fill two strips and leave one label for the third: 3 + 3 +
    // 1.
    enfileirar(10, 7);
    ImpressoraTcp impressora;
    criarModelo(impressora.porta(), 3,
                {{"DESCRIÇÃO", 2, 1, "2", 5}, {"REFERÊNCIA", 3, 1, "2", 0}, {"PREÇO", 4, 1, "3", 0},
                 {"CÓDIGO DE BARRA", 12, 1, "2", 3}});
    imprimir();
    const QList<QByteArray> jobs = impressora.jobs(3);
    ASSERT_EQ(jobs.size(), 3);
    const QList<int> etiquetas{3, 3, 1};
    for (int j = 0; j < 3; ++j) {
        // The limit of 5 characters turns BATATA into BATAT. The quotes belong to the searched
        // text, so the reference "BAT" counted next isn't found inside "BATAT".
        EXPECT_EQ(jobs[j].count("\"BATAT\""), etiquetas[j]) << jobs[j].toStdString();
        EXPECT_EQ(jobs[j].count("\"BAT\""), etiquetas[j]);
        EXPECT_EQ(jobs[j].count("\"R$ 10,00\""), etiquetas[j]);
        EXPECT_EQ(jobs[j].count(",\"7891234567895\""), etiquetas[j]); // the barcode keeps its whole value
        EXPECT_TRUE(jobs[j].endsWith("\nP1\n"));
        // Offsets 0, LARGURA (40 mm) and 2 × LARGURA at 8 dots a millimetre.
        EXPECT_TRUE(jobs[j].contains("A8,16,0,2,1,1,N,\"BATAT\""));
        // The first label starts at dot 8 (column 1 × 8), so the second is at 8 + 320 = 328 and
        // the third at 8 + 640 = 648. The last strip has one label and must have neither.
        EXPECT_EQ(jobs[j].contains("A328,16,0,2,1,1,N,\"BATAT\""), etiquetas[j] > 1);
        EXPECT_EQ(jobs[j].contains("A648,16,0,2,1,1,N,\"BATAT\""), etiquetas[j] > 2);
    }
    EXPECT_EQ(frm->Etq().Origem(), devices::TEtqOrigem::ogTop); // "TOPLEFT" kept the screen's origin
}

// A file port holds every label of the last print, in queue order, whatever the strips; the next
// print starts the file anew.
TEST_F(FrmEtiquetasTest, AFilePortHoldsEveryLabelOfTheLastPrintInOrder)
{
    criarProduto(12, QStringLiteral("ALH"), QStringLiteral("ALHO"), 3);
    enfileirar(10, 1);
    enfileirar(11, 1);
    enfileirar(12, 1);
    const QString arquivo = QStringLiteral("etiquetas/gondola.prn"); // under the base folder
    const auto descricoes = [&] { // the texts of the file's labels (EPL2 "A...,\"text\"" lines)
        QFile f(home.file(arquivo));
        // A file that can't be opened gives an empty text, so the comparison with the expected
        // names fails and shows the difference.
        const QString job = f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
        QStringList lidas;
        // Takes the quoted text at the end of a line that starts with A; the multiline option
        // makes ^ and $ match at line ends and not just at the ends of the file.
        const QRegularExpression texto(QStringLiteral("^A[^\"\n]*\"([^\"]*)\"$"), QRegularExpression::MultilineOption);
        for (const QRegularExpressionMatch& m : texto.globalMatch(job))
            lidas << m.captured(1);
        return lidas;
    };
    const QStringList tres{QStringLiteral("BATATA"), QStringLiteral("CEBOLA"), QStringLiteral("ALHO")};
    const struct
    {
        int colunas;
        // Three labels need 3, 2 and 1 strips on 1, 2 and 3 columns, the last strip of two columns
        // being half empty.
        int jobs; // the strips of the print
    } casos[] = {{1, 3}, {2, 2}, {3, 1}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.colunas);
        // The old layout goes, fields first, so that the new one is the only one in the list and
        // imprimir() prints with it.
        executar(QStringLiteral("DELETE FROM ETIQUETA_CAMPOS"));
        executar(QStringLiteral("DELETE FROM ETIQUETAS"));
        criarModelo(arquivo, caso.colunas, {{"DESCRIÇÃO", 2, 1, "2", 0}});
        // Printing leaves the queue as it was: the three rows were inserted once and serve all
        // three cases.
        imprimir();
        EXPECT_EQ(descricoes(), tres);
        QFile f(home.file(arquivo));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // One P1 per strip ends up in the same file, so the strips of a print are added to each
        // other and don't overwrite the one before.
        EXPECT_EQ(f.readAll().count("\nP1\n"), caso.jobs);
    }
    EXPECT_TRUE(mensagens().isEmpty());

    // One row remains. If the file were continued from the last print, the three earlier names
    // would be read before CEBOLA.
    executar(QStringLiteral("DELETE FROM ETIQUETA_IMPRESSAO WHERE FK_PRODUTO <> 11"));
    imprimir();
    EXPECT_EQ(descricoes(), QStringList{QStringLiteral("CEBOLA")});
}

// The same field gives different texts on the two roads: the label printer gets the price as
// currency, 1234.5 as "R$ 1.234,50", while the road through QPrinter gets the plain number,
// "1234,5". The cut to CARACTERES is the same on both.
TEST_F(FrmEtiquetasTest, PricesAndCutsAsTheRoadsPrintThem)
{
    operations::TLinhaFila linha{{QStringLiteral("PRC_VENDA"), 1234.5}, {QStringLiteral("DESCRICAO"), QStringLiteral("BATATA")}};
    operations::TCampoEtiqueta preco{QStringLiteral("PREÇO"), QStringLiteral("PRC_VENDA")};
    operations::TCampoEtiqueta descricao{QStringLiteral("DESCRIÇÃO"), QStringLiteral("DESCRICAO")};
    EXPECT_EQ(operations::TextoCampoEtiqueta(linha, preco), QStringLiteral("R$ 1.234,50"));
    EXPECT_EQ(operations::TextoCampoImpressora(linha, preco), QStringLiteral("1234,5"));
    EXPECT_EQ(operations::TextoCampoEtiqueta(linha, descricao), QStringLiteral("BATATA"));
    descricao.CARACTERES = 5;
    EXPECT_EQ(operations::TextoCampoEtiqueta(linha, descricao), QStringLiteral("BATAT"));
    EXPECT_EQ(operations::TextoCampoImpressora(linha, descricao), QStringLiteral("BATAT"));
    // A field with no column name has nothing to look up in the row and gives an empty text.
    operations::TCampoEtiqueta atacado{QStringLiteral("PREÇO ATACADO"), QString()};
    EXPECT_EQ(operations::TextoCampoEtiqueta(linha, atacado), QString());
}

TEST_F(FrmEtiquetasTest, SetUpMapsTheStoredNamesAndAPdfPortForcesItsSettings)
{
    devices::TFiscalETQ etq;
    // Set beforehand to show what "TOPLEFT" does: it matches none of the origins, so the value the
    // component already has stays.
    etq.SetOrigem(devices::TEtqOrigem::ogTop);
    operations::TModeloEtiqueta m;
    m.MODELO = QStringLiteral("etqEpl2");
    m.DPI = QStringLiteral("dpi300");
    m.BACKFEED = QStringLiteral("bfOff");
    m.ORIGEM = QStringLiteral("TOPLEFT");
    m.PAG_CODIGO = QStringLiteral("pce1252");
    m.PORTA = home.file(QStringLiteral("etiqueta.prn"));
    // The margin is kept in whole millimetres, so 2.4 becomes 2 below.
    m.ESQUERDA = 2.4;
    operations::ConfigurarImpressoraEtiqueta(etq, m);
    EXPECT_EQ(etq.Modelo(), devices::TEtqModelo::etqEpl2);
    EXPECT_EQ(etq.DPI(), devices::TEtqDPI::dpi300);
    EXPECT_EQ(etq.BackFeed(), devices::TEtqBackFeed::bfOff);
    EXPECT_EQ(etq.Origem(), devices::TEtqOrigem::ogTop);
    EXPECT_EQ(etq.PaginaDeCodigo(), devices::TEtqPaginaCodigo::pce1252);
    EXPECT_EQ(etq.Temperatura(), 10);
    EXPECT_EQ(etq.Velocidade(), -1);
    EXPECT_EQ(etq.MargemEsquerda(), 2);
    // The port is open when the set-up returns, so whoever calls it has to close it after
    // printing.
    EXPECT_TRUE(etq.Ativo());

    m.ORIGEM = QStringLiteral("ogBottom");
    // The model still asks for etqEpl2, dpi300, bfOff, pce1252 and now ogBottom. With this port
    // none of them is used, and the values below take their place.
    m.PORTA = QStringLiteral("Impressora PDF");
    operations::ConfigurarImpressoraEtiqueta(etq, m);
    EXPECT_EQ(etq.Modelo(), devices::TEtqModelo::etqEscLabel);
    EXPECT_EQ(etq.DPI(), devices::TEtqDPI::dpi203);
    EXPECT_EQ(etq.BackFeed(), devices::TEtqBackFeed::bfNone);
    EXPECT_EQ(etq.Origem(), devices::TEtqOrigem::ogNone);
    EXPECT_EQ(etq.PaginaDeCodigo(), devices::TEtqPaginaCodigo::pceNone);
    EXPECT_EQ(etq.Temperatura(), 0);
    EXPECT_EQ(etq.Velocidade(), 0);
}

TEST_F(FrmEtiquetasTest, ThePrinterRoadPrintsOnePagePerStripThroughTheLookup)
{
    enfileirar(10, 7);
    const QString pdf = home.file(QStringLiteral("etiquetas.pdf"));
    QStringList procurados;
    // The lookup gets the layout's port as a printer name and prepares the QPrinter it is handed.
    // Returning true means found; here the output is turned into a PDF that the test can read.
    operations::DefinirLocalizadorImpressora([&](const QString& nome, QPrinter& impressora) {
        procurados << nome;
        impressora.setOutputFormat(QPrinter::PdfFormat);
        impressora.setOutputFileName(pdf);
        return true;
    });
    criarModelo(QStringLiteral("Etiquetas PDF"), 3, {{"DESCRIÇÃO", 2, 1, "8", 0}, {"PREÇO", 4, 1, "8", 0}}, 20);
    imprimir();
    // One entry for three pages: the printer is looked up once per print and not once per strip.
    EXPECT_EQ(procurados, QStringList{QStringLiteral("Etiquetas PDF")});
    QList<report::test::PdfPage> paginas;
    const QList<report::test::Word> palavras = report::test::pdfWords(pdf, &paginas);
    ASSERT_EQ(paginas.size(), 3);
    const QList<int> etiquetas{3, 3, 1};
    for (int p = 1; p <= 3; ++p) {
        const QString texto = report::test::pageText(palavras, p);
        EXPECT_EQ(texto.count(QStringLiteral("BATATA")), etiquetas[p - 1]) << texto.toStdString();
        // On this road the price 10 is printed as plain "10". The text is split into words so that
        // the same digits inside a longer word aren't counted.
        EXPECT_EQ(texto.split(QLatin1Char(' ')).count(QStringLiteral("10")), etiquetas[p - 1]) << texto.toStdString();
    }
    EXPECT_TRUE(mensagens().isEmpty());
    EXPECT_FALSE(frm->Etq().Ativo());
}

TEST_F(FrmEtiquetasTest, AMissingPrinterIsToldAndNothingPrints)
{
    enfileirar(10, 1);
    // Returning false is how a lookup says that no such printer exists. The screen then tells it
    // and, as imprimir() checks, closes the panel and enables the button again.
    operations::DefinirLocalizadorImpressora([](const QString&, QPrinter&) { return false; });
    criarModelo(QStringLiteral("Etiquetas PDF"), 1, {{"DESCRIÇÃO", 2, 1, "8", 0}});
    imprimir();
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Impressora PDF não encontrada!")});
}

// The check for a layout comes before the panel opens, so the user isn't shown a panel with
// nothing to choose.
TEST_F(FrmEtiquetasTest, PrintingWithoutALayoutIsTold)
{
    QTest::mouseClick(frm->btnImprimir, Qt::LeftButton);
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Configure etiqueta!")});
    EXPECT_FALSE(frm->pnlImprimir->isVisibleTo(frm.get()));
}

TEST_F(FrmEtiquetasTest, AddingWithoutQuantityOrSelectionWritesNothing)
{
    // The first call has a row but no quantity, the second a quantity but no row, so each reaches
    // a different message.
    adicionar({0}, QString());
    adicionar({}, QStringLiteral("2"));
    EXPECT_EQ(mensagens(), (QStringList{QStringLiteral("Informe a quantidade"),
                                        QStringLiteral("Selecione pelo menos um produto para adicionar")}));
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM ETIQUETA_IMPRESSAO")), 0);
    // Adding writes to two tables, the queue and the ETQ mark of the products, so a refused one
    // must leave both alone.
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM CAD_PRODUTOS WHERE ETQ = 'NAO'")), 0);
}

TEST_F(FrmEtiquetasTest, ClearingAndAddingTouchOnlyTheSelectedCompany)
{
    criarEmpresa(2, QStringLiteral("Loja Filial"));
    // Starts with ETQ 'SIM', so that a mark written to the other company's product would show.
    executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, DESCRICAO, PRC_VENDA, ETQ) VALUES (20, 2, 'ALHO', 5, 'SIM')"));
    enfileirar(20, 2, 2);
    enfileirar(10, 2, 1);

    adicionar({1}, QStringLiteral("1"));
    // One product was added, yet both products of company 1 now have 'NAO': the mark is written
    // for the whole company and not just for the selected rows.
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM CAD_PRODUTOS WHERE EMPRESA = 1 AND ETQ = 'NAO'")), 2);
    EXPECT_EQ(valor(QStringLiteral("SELECT ETQ FROM CAD_PRODUTOS WHERE CODIGO = 20")), QStringLiteral("SIM"));

    presenter.answer(true);
    QTest::mouseClick(frm->btnLimpar, Qt::LeftButton);
    EXPECT_EQ(presenter.shown(ui::AutoPresenter::Kind::Question).value(0).text,
              QStringLiteral("Tem certeza de que deseja limpar a impressão?"));
    // Company 1 had three rows, the two queued directly and the one added, and loses them; the two
    // of company 2 stay.
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM ETIQUETA_IMPRESSAO WHERE FK_EMPRESA = 1")), 0);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM ETIQUETA_IMPRESSAO WHERE FK_EMPRESA = 2")), 2);
    EXPECT_EQ(frm->Fila().QryFila().rowCount(), 0);
}

// "Limpar" deletes the rows the list shows: a label another terminal queued after the list was
// read, and one the search hides, stay in the queue and the screen says so.
TEST_F(FrmEtiquetasTest, ClearingKeepsWhatTheListDidNotShow)
{
    enfileirar(10, 3);
    frm->AbrirFila();
    ASSERT_EQ(frm->Fila().QryFila().rowCount(), 3);
    enfileirar(10, 1); // another terminal, meanwhile
    // The highest code is that of the row queued last, the one the list hasn't read.
    const QString nova = valor(QStringLiteral("SELECT MAX(CODIGO) FROM ETIQUETA_IMPRESSAO"));

    presenter.answer(true);
    QTest::mouseClick(frm->btnLimpar, Qt::LeftButton);
    EXPECT_EQ(linhas(QStringLiteral("SELECT CODIGO FROM ETIQUETA_IMPRESSAO")), QStringList{nova});
    // The list is read again after the clearing, so the row it didn't show before appears now.
    EXPECT_EQ(frm->Fila().QryFila().rowCount(), 1);
    EXPECT_EQ(mensagens().value(0), QStringLiteral("3 etiqueta(s) listada(s) removida(s) da impressão.\r"
                                                   "1 etiqueta(s) que não estava(m) na lista (incluída(s) depois, por "
                                                   "outro terminal, ou fora da localização) continua(m) na fila."));

    // Searched for one code: only that row goes.
    enfileirar(10, 1);
    // The queue now has two rows and the search shows one of them, `nova`; clearing takes that one
    // and keeps the other.
    frm->edtLocalizarFila->setText(nova);
    // Forgets the boxes of the step before, so that later checks of the messages see just those of
    // their own step.
    presenter.clear();
    presenter.answer(true);
    QTest::mouseClick(frm->btnLimpar, Qt::LeftButton);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM ETIQUETA_IMPRESSAO")), 1);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM ETIQUETA_IMPRESSAO WHERE CODIGO = ") + nova), 0);

    // Everything listed, nothing left: no word beyond the question.
    frm->edtLocalizarFila->clear();
    presenter.clear();
    presenter.answer(true);
    QTest::mouseClick(frm->btnLimpar, Qt::LeftButton);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM ETIQUETA_IMPRESSAO")), 0);
    EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join(QLatin1Char('|')).toStdString();
}

TEST_F(FrmEtiquetasTest, QueueSearchFindsACodeAndIgnoresText)
{
    enfileirar(10, 3);
    // The second of three codes, which counts on the rows having been given consecutive ones.
    const QString segundo = valor(QStringLiteral("SELECT MIN(CODIGO) + 1 FROM ETIQUETA_IMPRESSAO"));
    frm->edtLocalizarFila->setText(segundo);
    EXPECT_EQ(frm->Fila().QryFila().rowCount(), 1);
    // Text that isn't a whole number matches no row, even though it begins with digits, and it
    // raises no message while the user is typing.
    frm->edtLocalizarFila->setText(QStringLiteral("12a"));
    EXPECT_EQ(frm->Fila().QryFila().rowCount(), 0);
    frm->edtLocalizarFila->clear();
    EXPECT_EQ(frm->Fila().QryFila().rowCount(), 3);
    EXPECT_TRUE(mensagens().isEmpty());
}

TEST_F(FrmEtiquetasTest, ProductSearchFiltersByPrefixAndArrowsMoveTheList)
{
    QTest::mouseClick(frm->btnPesquisar, Qt::LeftButton);
    EXPECT_EQ(frm->Fila().QryProdutos().rowCount(), 2);
    // Typed in lower case, it still finds CEBOLA; the next search finds product 10 by the start of
    // its barcode.
    QTest::keyClicks(frm->edtLocalizarProdutos, QStringLiteral("ceb"));
    EXPECT_EQ(frm->Fila().QryProdutos().rowCount(), 1);
    frm->edtLocalizarProdutos->setText(QStringLiteral("789123"));
    EXPECT_EQ(frm->Fila().QryProdutos().rowCount(), 1);
    EXPECT_EQ(frm->Fila().QryProdutos().value(QStringLiteral("CODIGO")).toInt(), 10);
    // The text is searched for as it stands, quote included. Taken as part of the SQL, its
    // condition would be true for every row and the list wouldn't be empty.
    frm->edtLocalizarProdutos->setText(QStringLiteral("' OR 1=1 --"));
    EXPECT_EQ(frm->Fila().QryProdutos().rowCount(), 0);
    frm->edtLocalizarProdutos->clear();
    frm->Fila().QryProdutos().setCurrentRow(0);
    // The arrows are pressed in the edit boxes, yet they move the cursor of the product list, so
    // the user can choose a row without leaving the box.
    QTest::keyClick(frm->edtQuantidade, Qt::Key_Down);
    EXPECT_EQ(frm->Fila().QryProdutos().currentRow(), 1);
    QTest::keyClick(frm->edtLocalizarProdutos, Qt::Key_Up);
    EXPECT_EQ(frm->Fila().QryProdutos().currentRow(), 0);
}

// Prints from the layout editor, which sends sample labels and needs no queue. The base fixture
// still runs, so the print screen is open as well.
class TestePeloEditor : public FrmEtiquetasTest
{
protected:
    // The editor on a 2-column layout with two fields and its barcode, in edit with the preview.
    std::unique_ptr<operations::TFrmConfigEtiqueta> abrirEditor(const QString& porta)
    {
        // The layout is stored before the editor is built, so the editor has a record to open and
        // change.
        criarModelo(porta, 2, {{"DESCRIÇÃO", 2, 1, "X", 0}, {"PREÇO", 4, 1, "Y", 0}, {"CÓDIGO DE BARRA", 12, 1, "2", 0}});
        auto editor = std::make_unique<operations::TFrmConfigEtiqueta>();
        editor->show();
        QApplication::processEvents();
        // Puts the record in edit before the port and the model are changed in their boxes. The
        // model becomes etqPplb there although the stored one is etqEpl2, and the test print
        // follows the boxes.
        editor->btnAlterarClick();
        auto* porto = editor->findChild<QComboBox*>(QStringLiteral("cbxPorta"));
        porto->setCurrentText(porta);
        auto* modelo = editor->findChild<QComboBox*>(QStringLiteral("cbxModelo"));
        modelo->setCurrentIndex(modelo->findText(QStringLiteral("etqPplb")));
        return editor;
    }
    void copias(const QString& texto)
    {
        // Prepares the answer to the box that asks for the copies, so it is called before
        // btnImprimirClick. The text is captured by value because the handler runs after this
        // function has returned.
        presenter.answerDialog([texto](QDialog& d) {
            auto& caixa = static_cast<QInputDialog&>(d);
            EXPECT_EQ(caixa.windowTitle(), QStringLiteral("Informe o número de cópias"));
            EXPECT_EQ(caixa.labelText(), QStringLiteral("Quantidade"));
            EXPECT_EQ(caixa.textValue(), QStringLiteral("1"));
            caixa.setTextValue(texto);
            return int(QDialog::Accepted);
        });
    }
};

TEST_F(TestePeloEditor, TwoCopiesOfATwoColumnLayoutSendBothSampleLabels)
{
    ImpressoraTcp impressora;
    auto editor = abrirEditor(impressora.porta());
    copias(QStringLiteral("2"));
    editor->btnImprimirClick();
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Etiqueta impressa com sucesso!")});
    // Two copies still make a single job: the strip with its two sample labels is sent once, and
    // P2 at its end asks the printer for the copies.
    const QList<QByteArray> jobs = impressora.jobs(1);
    ASSERT_EQ(jobs.size(), 1);
    const QByteArray& job = jobs[0];
    // Texts first, then the barcode, per sample label; the second label 40 mm (320 dots) further.
    // The first text goes with its font as it is; on PPLB the others as a number (2 for "Y").
    const qsizetype t1 = job.indexOf("A8,16,0,X,1,1,N,\"DESCRI");
    const qsizetype p1 = job.indexOf("A8,32,0,2,1,1,N,\"PRE");
    const qsizetype b1 = job.indexOf("B8,96,0,E30,1,2,64,B,\"9788543105932\"");
    const qsizetype t2 = job.indexOf("A328,16,0,X,1,1,N,\"DESCRI");
    // The sample barcode goes up by one for the second label, 9788543105932 to 9788543105933, so
    // the two can be told apart.
    const qsizetype b2 = job.indexOf("B328,96,0,E30,1,2,64,B,\"9788543105933\"");
    // indexOf gives -1 for a text that isn't there. With t1 at 0 or more and each position greater
    // than the one before, the chain proves both that the five are present and that they are in
    // order.
    EXPECT_TRUE(t1 >= 0 && p1 > t1 && b1 > p1 && t2 > b1 && b2 > t2) << job.toStdString();
    EXPECT_TRUE(job.endsWith("\nP2\n"));
    EXPECT_FALSE(editor->Etq().Ativo());
}

TEST_F(TestePeloEditor, CopiesThatAreNotANumberAreRefused)
{
    // A file as the port makes it easy to see that nothing was sent: the number is refused before
    // the port is opened, so the file never comes to exist.
    auto editor = abrirEditor(home.file(QStringLiteral("teste.prn")));
    copias(QStringLiteral("abc"));
    editor->btnImprimirClick();
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Número de cópias inválido.")});
    EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("teste.prn"))));
}

// The failure is told once when the port is opened and once more by the print that needed it, both
// with the same reason.
TEST_F(TestePeloEditor, APortThatFailsIsToldTwiceAndLeavesTheComponentInactive)
{
    auto editor = abrirEditor(QStringLiteral("c:\\temp\\teste.txt"));
    copias(QStringLiteral("1"));
    editor->btnImprimirClick();
    const QStringList m = mensagens();
    ASSERT_EQ(m.size(), 2);
    EXPECT_TRUE(m[0].startsWith(QStringLiteral("Erro ao ativar impressora: "))) << m[0].toStdString();
    // 27 is the length of "Erro ao ativar impressora: ", so what follows is the bare reason, which
    // the second message repeats after its own beginning.
    EXPECT_EQ(m[1], QStringLiteral("Erro ao imprimir etiqueta: ") + m[0].mid(27));
    EXPECT_FALSE(editor->Etq().Ativo());
}

} // namespace
