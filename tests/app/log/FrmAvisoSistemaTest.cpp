// The message dialog on the offscreen platform, driven by keys as a user would.
#include "app/LogTestSupport.h"

#include "app/log/FrmAvisoSistema.h"
#include "app/log/SistemaMensagens.h"
#include "platform/ui/QtPresenter.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <gtest/gtest.h>

using tolv::app::TFrmAvisoSistema;
using tolv::app::TSistemaMensagens;

namespace {

// Puts the real QtPresenter in place for each test, so a box raised through TSistemaMensagens
// opens as a true modal dialog. The tests reach the dialog by two routes. Some build a
// TFrmAvisoSistema, fill its public fields, call show() and read the widgets, which keeps control
// in the test. Others call TSistemaMensagens, which blocks until the box closes, so the answer
// must be queued with noProximoDialogo beforehand. Fields are set before show(), and texts,
// colours and sizes are read after it.
class FrmAvisoSistemaTest : public tolv::test::LogFixture
{
protected:
    tolv::ui::QtPresenter qt;
    // Declared after `qt` on purpose: members are destroyed in reverse order, so the scope ends
    // while the presenter it refers to still exists.
    tolv::ui::ScopedPresenter escopo{qt};
};

// Reads the palette's Window role, not painted pixels: it tells which colour the widget carries.
QColor fundo(const QWidget* w)
{
    return w->palette().color(QPalette::Window);
}

// WindowText is the role a QLabel writes its text with. A test with a local variable named `texto`
// hides this function in its scope.
QColor texto(const QLabel* l)
{
    return l->palette().color(QPalette::WindowText);
}

// The widths of the lines of the message as the label lays it out at its width (a line break
// starts a paragraph).
QList<qreal> larguraDasLinhas(const QLabel& rotulo)
{
    QList<qreal> larguras;
    // QTextLayout lays out one paragraph and does not break at '\n', so each paragraph needs a
    // layout of its own.
    for (const QString& paragrafo : rotulo.text().split(QLatin1Char('\n'))) {
        QTextLayout layout(paragrafo, rotulo.font());
        QTextOption opcao;
        // WordWrap breaks only where the text offers a place. A run with none stays on one line
        // and measures wider than the label, which is how the tests notice a cut path; a mode that
        // breaks anywhere would hide it.
        opcao.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(opcao);
        layout.beginLayout();
        // The width must be set on each line before the next is created, since it decides how much
        // text the line takes. An invalid line means the text is used up.
        for (QTextLine linha = layout.createLine(); linha.isValid(); linha = layout.createLine()) {
            linha.setLineWidth(rotulo.width());
            // The width the text really takes, which can exceed the width just set when a run
            // cannot be broken.
            larguras << linha.naturalTextWidth();
        }
        layout.endLayout();
    }
    return larguras;
}

QString semQuebras(const QString& texto)
{
    // U+200B is the zero-width space: invisible, but a place where a line may break. Removing it
    // lets a shown text be compared with the plain one. The copy is needed because remove()
    // changes the string in place.
    return QString(texto).remove(QChar(0x200B));
}

// Runs `acao` on the dialog that the code under test opens modally next.
void noProximoDialogo(std::function<void(TFrmAvisoSistema&)> acao)
{
    // The zero timer fires from the event loop that the modal dialog runs, so this must be called
    // before the code that opens the box. `acao` is captured by copy because it runs after this
    // function has returned. It serves one dialog, and has to close it or the modal call does not
    // return.
    QTimer::singleShot(0, [acao] {
        auto* frm = qobject_cast<TFrmAvisoSistema*>(QApplication::activeModalWidget());
        // A failed ASSERT leaves only this lambda: `acao` is then skipped and the test goes on.
        ASSERT_NE(frm, nullptr);
        acao(*frm);
    });
}

TEST_F(FrmAvisoSistemaTest, KeysAnswerByButtonSet)
{
    // With "OK" there is nothing to refuse, so Escape answers true as Return does; in the sets
    // with two buttons it answers false. Key_Return and Key_Enter (the keypad's) are different
    // keys in Qt, and both appear here.
    const struct
    {
        const char* tipo;
        Qt::Key tecla;
        bool resposta;
        const char* confirmar;
        const char* cancelar; // empty: hidden
    } casos[] = {
        {"OK", Qt::Key_Escape, true, "OK (ENTER)", ""},
        {"OK", Qt::Key_Return, true, "OK (ENTER)", ""},
        {"PERGUNTA", Qt::Key_Escape, false, "Sim (ENTER)", "Não (ESC)"},
        {"PERGUNTA", Qt::Key_Enter, true, "Sim (ENTER)", "Não (ESC)"},
        {"CONFIRMACAO", Qt::Key_Escape, false, "Sim (ENTER)", "Não (ESC)"},
        {"GRAVAR", Qt::Key_Return, true, "Confirmar (ENTER)", "Cancelar (ESC)"},
        {"GRAVAR", Qt::Key_Escape, false, "Confirmar (ENTER)", "Cancelar (ESC)"},
    };
    for (const auto& caso : casos) {
        TFrmAvisoSistema frm;
        frm.sTituloJanela = "Janela";
        frm.sTituloMensagem = "Cabeçalho";
        frm.sMSG = "Mensagem";
        frm.sCaminhoIcone = "INFO";
        frm.sTipo = caso.tipo;
        // False before any key, so a true answer below comes from the key. In the rows that expect
        // false, the dialog closing is what shows that the key was handled.
        EXPECT_FALSE(frm.bRespostaMSG);
        frm.show();
        EXPECT_EQ(frm.btnConfirmar->text(), caso.confirmar) << caso.tipo;
        // isVisible() is true only once the dialog itself is shown, so this cannot be checked
        // before show().
        EXPECT_EQ(frm.btnCancelar->isVisible(), *caso.cancelar != 0) << caso.tipo;
        if (*caso.cancelar) {
            EXPECT_EQ(frm.btnCancelar->text(), QString::fromUtf8(caso.cancelar));
        }
        QTest::keyClick(&frm, caso.tecla);
        EXPECT_FALSE(frm.isVisible()) << caso.tipo << " closes";
        EXPECT_EQ(frm.bRespostaMSG, caso.resposta) << caso.tipo << " key " << caso.tecla;
    }
}

TEST_F(FrmAvisoSistemaTest, ColoursFollowTheIconKind)
{
    // "aviso" and "Pergunta" show that the case of the letters does not matter, and "QUALQUER"
    // that an unknown kind falls back to the look and sound of INFO. Pergunta has the colours of
    // INFO too, so only the sound tells them apart.
    const struct
    {
        const char* icone;
        QColor destaque, texto;
        TFrmAvisoSistema::TSomAviso som;
    } casos[] = {
        {"ERRO", QColor(204, 32, 32), QColor(170, 0, 0), TFrmAvisoSistema::TSomAviso::Erro},
        {"aviso", QColor(255, 170, 0), QColor(204, 102, 0), TFrmAvisoSistema::TSomAviso::Aviso},
        {"Pergunta", QColor(98, 166, 244), QColor(32, 64, 122), TFrmAvisoSistema::TSomAviso::Pergunta},
        {"INFO", QColor(98, 166, 244), QColor(32, 64, 122), TFrmAvisoSistema::TSomAviso::Informacao},
        {"QUALQUER", QColor(98, 166, 244), QColor(32, 64, 122), TFrmAvisoSistema::TSomAviso::Informacao},
    };
    for (const auto& caso : casos) {
        const auto estilo = TFrmAvisoSistema::EstiloDoIcone(caso.icone);
        EXPECT_EQ(estilo.Som, caso.som) << caso.icone;
        TFrmAvisoSistema frm;
        frm.sCaminhoIcone = caso.icone;
        frm.sTipo = "OK";
        frm.show();
        EXPECT_EQ(fundo(frm.pnlLinha), caso.destaque) << caso.icone;
        EXPECT_EQ(fundo(frm.pnlBotoes), caso.destaque) << caso.icone;
        for (const QLabel* l : {frm.lblTitulo, frm.lblTituloMensagem, frm.lblMensagem})
            EXPECT_EQ(texto(l), caso.texto) << caso.icone;
        frm.close();
    }
}

TEST_F(FrmAvisoSistemaTest, BlankHeadingAndMessageGetPlaceholdersAndLongTextsGrowTheDialog)
{
    TFrmAvisoSistema vazio;
    // Spaces alone count as blank; sMSG is not set at all, and both get the placeholder.
    vazio.sTituloMensagem = "   ";
    vazio.sTipo = "PERGUNTA";
    vazio.show();
    EXPECT_EQ(vazio.lblTituloMensagem->text(), "Título da Pergunta");
    EXPECT_EQ(vazio.lblMensagem->text(), "Digite aqui o texto da pergunta ou a pergunta detalhada");
    EXPECT_EQ(vazio.size(), QSize(500, 300));
    vazio.close();

    TFrmAvisoSistema longo;
    longo.sTipo = "OK";
    longo.sMSG = QStringList(30, "Rejeição 539: duplicidade de NF-e com diferença na chave de acesso.").join("\r\n");
    longo.show();
    EXPECT_GT(longo.height(), 300);
    EXPECT_LE(longo.scrMensagem->geometry().bottom(), longo.pnlRodape->geometry().top())
        << "no line of the message hides behind the buttons";
    EXPECT_LE(longo.scrMensagem->geometry().right(), longo.width() - 5)
        << "the message keeps a margin from the dialog's right edge";
    // A label wider than the viewport would have its line ends cut or need sideways scrolling.
    EXPECT_LE(longo.lblMensagem->width(), longo.scrMensagem->viewport()->width());
    longo.close();
}

// A message of many entries (a restore's) fits a screen 768 pixels high: the dialog stops growing,
// the message scrolls whole above the buttons, and OK stays in sight and answers Enter.
TEST_F(FrmAvisoSistemaTest, AMessageTallerThanTheScreenScrollsWithItsOKInSight)
{
    QStringList entradas;
    for (int i = 1; i <= 12; ++i)
        entradas << QStringLiteral("NFC-e nº %1, chave 3526 1211 2223 3300 0181 6500 1000 0000 0414 7812 3456: cancelada na "
                                   "SEFAZ em 18/12/2026 07:19, depois do backup. O cancelamento foi registrado neste banco "
                                   "uma vez. O valor já foi devolvido ao cliente quando ela foi cancelada: NÃO devolva de "
                                   "novo.")
                        .arg(i);
    TFrmAvisoSistema frm;
    frm.sTipo = "OK";
    frm.sMSG = entradas.join("\r\n");
    frm.show();
    // The limit is 708 pixels, which leaves 60 for the task bar.
    EXPECT_LE(frm.height(), 768 - 60) << "whole on a 768-pixel screen with a task bar";
    EXPECT_TRUE(frm.btnConfirmar->isVisible());
    // The button's bottom edge is mapped to the dialog's coordinates, because a widget's own
    // position is relative to its parent.
    EXPECT_LE(frm.btnConfirmar->mapTo(&frm, QPoint(0, frm.btnConfirmar->height())).y(), frm.height());
    EXPECT_LE(frm.scrMensagem->geometry().bottom(), frm.pnlRodape->geometry().top());
    EXPECT_TRUE(frm.scrMensagem->verticalScrollBar()->isVisible());
    EXPECT_GT(frm.lblMensagem->height(), frm.scrMensagem->viewport()->height()) << "the rest is scrolled to";
    // The last entry stands for the rest: the label holds the whole text even though the viewport
    // shows only part of it.
    EXPECT_TRUE(semQuebras(frm.lblMensagem->text()).contains("NFC-e nº 12,")) << "every entry is there";
    EXPECT_LE(frm.scrMensagem->geometry().right(), frm.width() - 1);
    QTest::keyClick(&frm, Qt::Key_Return);
    EXPECT_FALSE(frm.isVisible());
    EXPECT_TRUE(frm.bRespostaMSG);
}

// A long heading (a screen's whole caption) is written smaller to be read whole, in the bar and
// over the message; a short one keeps its size.
TEST_F(FrmAvisoSistemaTest, ALongHeadingIsReadWhole)
{
    const QString titulo = QStringLiteral("Contas a Pagar - Baixar Pagamento de Fornecedor");
    TFrmAvisoSistema longo;
    longo.sTituloJanela = titulo;
    longo.sTituloMensagem = titulo;
    longo.sMSG = "Título já baixado.";
    longo.sTipo = "OK";
    longo.show();
    for (const QLabel* rotulo : {longo.lblTitulo, longo.lblTituloMensagem}) {
        EXPECT_EQ(rotulo->text(), titulo);
        // Measured on one line with the font the label ended up with. Together with the equal text
        // above, this rules out both a cut and a shortened heading.
        EXPECT_LE(QFontMetrics(rotulo->font()).horizontalAdvance(titulo), rotulo->width()) << rotulo->objectName().toStdString();
    }
    longo.close();

    TFrmAvisoSistema curto;
    curto.sTituloMensagem = "Impressão NFC-e";
    curto.sTipo = "OK";
    curto.show();
    // 16 pixels is the heading's size when nothing has to shrink.
    EXPECT_EQ(curto.lblTituloMensagem->font().pixelSize(), 16);
    curto.close();
}

// The answer Enter gives has the look of the default: with "Não" as the default (the restore
// question), "Não" stands on the bar's colour and "Sim" is grey; otherwise the other way round.
TEST_F(FrmAvisoSistemaTest, TheDefaultAnswerLooksDefault)
{
    for (const bool padraoNao : {true, false}) {
        SCOPED_TRACE(padraoNao ? "Não" : "Sim");
        TFrmAvisoSistema frm;
        frm.sTipo = "PERGUNTA";
        frm.bPadraoNao = padraoNao;
        frm.show();
        // btnCancelar carries "Não" and btnConfirmar "Sim" whichever is the default; only the
        // "(ENTER)" mark and the style move.
        const QPushButton* padrao = padraoNao ? frm.btnCancelar : frm.btnConfirmar;
        const QPushButton* outro = padraoNao ? frm.btnConfirmar : frm.btnCancelar;
        EXPECT_TRUE(padrao->text().endsWith("(ENTER)")) << padrao->text().toStdString();
        // A transparent button lets the bar's colour through. The style sheet is compared as text,
        // so rewording the rule, even its spacing, breaks this check.
        EXPECT_TRUE(padrao->styleSheet().contains("background: transparent")) << padrao->styleSheet().toStdString();
        EXPECT_TRUE(outro->styleSheet().contains("background: #ababab")) << outro->styleSheet().toStdString();
        frm.close();
    }
}

// An access key in a message shows in groups of four and wraps between them: no group runs past
// the message's width. A longer run of digits is no key and is left as it is.
TEST_F(FrmAvisoSistemaTest, KeysInTheMessageAreGroupedByFourAndNeverCut)
{
    TFrmAvisoSistema frm;
    frm.sTipo = "OK";
    // The same 44 digits come twice: in parentheses they show as 11 groups of four, inside the
    // file name they stay joined. The protocol is the longer run.
    frm.sMSG = "O número 414 da NFC-e já pertence a outro documento na SEFAZ (chave "
               "35261211222333000181650010000000000414781234).\rA venda deixa esse número. "
               "Protocolo 1352612112223330001816500100000000004147812345.\r"
               "Salvo em /tmp/NFCe/PDF/35261211222333000181650010000000000414781234-nfe.pdf";
    frm.show();
    const QString texto = semQuebras(frm.lblMensagem->text());
    EXPECT_TRUE(texto.contains("(chave 3526 1211 2223 3300 0181 6500 1000 0000 0004 1478 1234).")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("Protocolo 1352612112223330001816500100000000004147812345.")) << texto.toStdString();
    // A file named by its key is shown as it is on disk, so the user can find it.
    EXPECT_TRUE(texto.contains("/tmp/NFCe/PDF/35261211222333000181650010000000000414781234-nfe.pdf")) << texto.toStdString();
    for (const qreal largura : larguraDasLinhas(*frm.lblMensagem))
        EXPECT_LE(largura, frm.lblMensagem->width());
    EXPECT_LE(frm.lblMensagem->geometry().bottom(), frm.pnlRodape->geometry().top());
    frm.close();
}

// A box on the real dialog: headed by the screen that shows it, and a file's path wider than the
// message wraps over several lines, whole, none past the edge and none hidden behind the buttons;
// the log keeps the path as it is.
TEST_F(FrmAvisoSistemaTest, TheScreenHeadsTheBoxAndALongFileNameWrapsWhole)
{
    // One path has separators and hyphens; the other is a run of 90 equal letters, 99 characters
    // in all, with no natural place to break inside the name.
    const QString caminho = QStringLiteral("/home/loja/.local/share/Tolv/NFCe/PDF/"
                                           "35261211222333000181650010000000000414781234-nfce.pdf");
    const QString semSeparador = QStringLiteral("/tmp/") + QString(90, QLatin1Char('a')) + QStringLiteral(".xml");
    for (const QString& arquivo : {caminho, semSeparador}) {
        SCOPED_TRACE(arquivo.toStdString());
        // Without this flag the test would pass even if no dialog had opened, since the checks
        // inside the lambda would not run. Capturing by reference works because Informar returns
        // only after the dialog closes.
        bool visto = false;
        noProximoDialogo([&](TFrmAvisoSistema& frm) {
            visto = true;
            EXPECT_EQ(frm.lblTitulo->text(), "Informação");
            EXPECT_EQ(frm.lblTituloMensagem->text(), "Impressão NFC-e");
            const QString texto = frm.lblMensagem->text();
            // The '\r' passed to Informar reaches the label as '\n'.
            EXPECT_TRUE(semQuebras(texto).endsWith("foi salvo em:\n" + arquivo)) << texto.toStdString();
            const QList<qreal> linhas = larguraDasLinhas(*frm.lblMensagem);
            // The count covers the whole message, including the sentence before the path.
            EXPECT_GE(linhas.size(), 4) << "the path takes more than one line";
            for (const qreal largura : linhas)
                EXPECT_LE(largura, frm.lblMensagem->width());
            // The label must be tall enough for the lines counted, or the last ones would be cut
            // although each fits in width.
            EXPECT_GE(frm.lblMensagem->height(), QFontMetrics(frm.lblMensagem->font()).lineSpacing() * linhas.size());
            EXPECT_LE(frm.lblMensagem->geometry().bottom(), frm.pnlRodape->geometry().top());
            QTest::keyClick(&frm, Qt::Key_Return);
        });
        TSistemaMensagens::Informar("O DANFCe da NFC-e nº 701 foi salvo em:\r" + arquivo, "Impressão NFC-e");
        EXPECT_TRUE(visto);
    }
    const QStringList linhas = tolv::test::linhasDoArquivo(logDiario());
    ASSERT_FALSE(linhas.isEmpty());
    // Compared without semQuebras: a break mark written to the log would make the path differ and
    // fail here.
    EXPECT_TRUE(linhas.join('\n').contains(caminho));
}

TEST_F(FrmAvisoSistemaTest, EscAnswersNoInConfirmarAndClosesInformar)
{
    // The name heads the question on the screen but must stay out of the log, which the end of the
    // test checks.
    TSistemaMensagens::DefinirProvedorNomeUsuario([] { return QStringLiteral("João"); });

    QString mostrado;
    noProximoDialogo([&](TFrmAvisoSistema& frm) {
        mostrado = frm.lblMensagem->text();
        EXPECT_TRUE(frm.windowFlags() & Qt::FramelessWindowHint);
        QTest::keyClick(&frm, Qt::Key_Escape);
    });
    EXPECT_FALSE(TSistemaMensagens::Confirmar("Deseja sair do sistema?", "Sair"));
    EXPECT_EQ(mostrado, "João, \nDeseja sair do sistema?");

    noProximoDialogo([](TFrmAvisoSistema& frm) { QTest::keyClick(&frm, Qt::Key_Return); });
    EXPECT_TRUE(TSistemaMensagens::Confirmar("Deseja sair do sistema?", "Sair"));

    noProximoDialogo([](TFrmAvisoSistema& frm) { QTest::keyClick(&frm, Qt::Key_Escape); });
    TSistemaMensagens::Informar("Backup concluído"); // returns: Esc closed it
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    const QStringList linhas = tolv::test::linhasDoArquivo(logDiario());
    // Each of the two confirmations writes the question and then its answer, and the notice writes
    // one line: 2 + 2 + 1 = 5. So index 1 is the first answer and index 4 the notice.
    ASSERT_EQ(linhas.size(), 5);
    EXPECT_EQ(linhas[1], "[15/01/2026 10:20:30] [INFO] Resposta da confirmação \"Deseja sair do sistema?\": False");
    EXPECT_EQ(linhas[4], "[15/01/2026 10:20:30] [INFO] INFO: Backup concluído");
    for (const QString& linha : linhas)
        EXPECT_FALSE(linha.contains("João"));
}

} // namespace
