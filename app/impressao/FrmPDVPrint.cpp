/*
 * Shows receipt text in a read-only preview and sends it to the receipt printer, a system printer
 * or a text file. Visualizar fills the printer fields and the text, then runs the window modally;
 * printing and saving read the text back from the preview. Buttons and shortcuts meet in comando,
 * which turns an exception into a message, while a direct call to Imprimir or Salvar lets it
 * through. Keys arrive either at the dialog itself or through the event filter on its two input
 * controls, and both routes end in tratarTecla.
 */
#include "app/impressao/FrmPDVPrint.h"

#include "app/impressao/ImpressaoCupom.h"
#include "app/log/SistemaMensagens.h"
#include "platform/ui/Presenter.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace tolv::app {

TFrmPDVPrint::TFrmPDVPrint(QWidget* AProprietario) : QDialog(AProprietario)
{
    setWindowTitle(QStringLiteral("Imprimir"));
    resize(560, 660);

    MemoPreview = new QTextEdit(this);
    MemoPreview->setReadOnly(true);
    MemoPreview->setAcceptRichText(false);
    // Wrapped at the window's width, so the centred preview centres in the window.
    MemoPreview->setLineWrapMode(QTextEdit::WidgetWidth);
    QFont fonte(QStringLiteral("Courier New"), 9);
    fonte.setStyleHint(QFont::TypeWriter);
    MemoPreview->setFont(fonte);
    MemoPreview->document()->setDefaultFont(fonte);

    CbLocalImpressao = new QComboBox(this);
    CbLocalImpressao->addItems(
        {QStringLiteral("PDV (Impressora Não Fiscal)"), QStringLiteral("Windows (você escolhe a impressora)")});
    CbLocalImpressao->setCurrentIndex(0);

    auto* btnImprimir = new QPushButton(QStringLiteral("Imprimir"), this);
    auto* btnSalvar = new QPushButton(QStringLiteral("Salvar"), this);
    auto* btnSair = new QPushButton(QStringLiteral("Sair (Esc)"), this);
    btnImprimir->setToolTip(QStringLiteral("Ctrl+P"));
    btnSalvar->setToolTip(QStringLiteral("Ctrl+S"));
    // QDialog makes its push buttons auto-default, so Enter would click one of them; switching
    // that off keeps a stray Enter from printing or saving.
    for (QPushButton* b : {btnImprimir, btnSalvar, btnSair})
        b->setAutoDefault(false);
    // Both commands can throw, and an exception must not leave a slot through Qt's event loop, so
    // they go through comando.
    connect(btnImprimir, &QPushButton::clicked, this, [this] { comando(&TFrmPDVPrint::Imprimir); });
    connect(btnSalvar, &QPushButton::clicked, this, [this] { comando(&TFrmPDVPrint::Salvar); });
    connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);

    auto* local = new QHBoxLayout;
    local->addWidget(new QLabel(QStringLiteral("Local de impressão"), this));
    local->addWidget(CbLocalImpressao, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(btnImprimir);
    botoes->addWidget(btnSalvar);
    botoes->addWidget(btnSair);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MemoPreview, 1);
    layout->addLayout(local);
    layout->addLayout(botoes);

    MemoPreview->installEventFilter(this);
    CbLocalImpressao->installEventFilter(this);
}

void TFrmPDVPrint::Visualizar(TPosPrinterModelo AModelo, const QString& APorta, const QStringList& ATexto)
{
    // The window lives on the stack and has no parent, so it is destroyed on return. Printer and
    // text must be in place before execDialog, which blocks until the window closes.
    TFrmPDVPrint janela;
    janela.FModelo = AModelo;
    janela.FPorta = APorta;
    janela.Adicionar(ATexto.join(QLatin1Char('\n')));
    ui::presenter().execDialog(janela);
}

void TFrmPDVPrint::Adicionar(const QString& aTexto)
{
    QTextCursor cursor(MemoPreview->document());
    cursor.movePosition(QTextCursor::End);
    // An empty document already has one block, which takes the first text; later texts open a new
    // block. Adding "A" and then "B" gives "A\nB", with no blank line on top.
    if (!MemoPreview->document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(aTexto);
    FTexto = MemoPreview->toPlainText();
    aplicarAlinhamento();
    // The window's own cursor followed the text to its end: back to the first line, so the window
    // opens at the top of what it shows.
    MemoPreview->moveCursor(QTextCursor::Start);
}

QString TFrmPDVPrint::Texto() const
{
    return MemoPreview->toPlainText();
}

// Alignment is set on the blocks, not by padding with spaces, so Texto() and what is printed from
// it or saved stay unchanged. Merging touches the alignment alone and keeps the blocks' other
// formatting.
void TFrmPDVPrint::aplicarAlinhamento()
{
    QTextCursor cursor(MemoPreview->document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat formato;
    formato.setAlignment(Alinhamento);
    cursor.mergeBlockFormat(formato);
}

void TFrmPDVPrint::showEvent(QShowEvent* AEvento)
{
    // Replaces whatever alignment was set before the window is shown, and texts added afterwards
    // are centred too.
    Alinhamento = Qt::AlignHCenter;
    aplicarAlinhamento();
    QDialog::showEvent(AEvento);
}

void TFrmPDVPrint::ImprimirPos(const QString& aPorta, TPosPrinterModelo aModelo)
{
    TImpressaoCupom::Imprimir(aModelo, aPorta, Texto());
}

void TFrmPDVPrint::ImprimirWindows(const QString& aTitulo)
{
    QPrinter impressora;
    impressora.setCopyCount(Copias);
    // Limits the job to pages 1 to 10; a shorter document simply ends at its last page. The dialog
    // below gets the same bounds.
    impressora.setFromTo(1, 10);
    if (!ImpressaoDireta) {
        QPrintDialog dialogo(&impressora, this);
        dialogo.setMinMax(1, 10);
        // Cancelling the dialog ends the job silently, before anything reaches the printer.
        if (ui::presenter().execDialog(dialogo) != QDialog::Accepted)
            return;
    }
    impressora.setDocName(aTitulo);
    MemoPreview->document()->print(&impressora);
}

void TFrmPDVPrint::Imprimir()
{
    if (Texto().trimmed().isEmpty())
        return;
    // Depends on the order in which the constructor adds the entries: index 0 must stay the
    // receipt printer.
    if (CbLocalImpressao->currentIndex() == 0)
        ImprimirPos(FPorta, FModelo);
    else
        ImprimirWindows(QString());
}

void TFrmPDVPrint::Salvar()
{
    QString arquivo = ui::presenter().saveFileName(QStringLiteral("Salvar relátorio"), QString(),
                                                   QStringLiteral("Arquivos de texto (*.txt);;Todos (*.*)"));
    if (arquivo.isEmpty())
        return;
    // A name typed without an extension gets one: "cupom" becomes "cupom.txt", while "cupom.log"
    // stays as it is.
    if (QFileInfo(arquivo).suffix().isEmpty())
        arquivo += QStringLiteral(".txt");
    QFile f(arquivo);
    const QByteArray dados = Texto().toUtf8();
    // The write is tried only after a successful open, and a short write counts as a failure. The
    // count is compared with the UTF-8 bytes, not the characters.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(dados) != dados.size())
        throw std::runtime_error(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                                     .arg(arquivo, f.errorString())
                                     .toStdString());
}

void TFrmPDVPrint::comando(void (TFrmPDVPrint::*AAcao)())
{
    try {
        (this->*AAcao)();
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e, windowTitle());
    }
}

bool TFrmPDVPrint::tratarTecla(QKeyEvent* AEvento)
{
    // The mask drops other flags, such as the keypad one, and the comparisons are exact: Ctrl+P
    // prints, Ctrl+Shift+P does not.
    const Qt::KeyboardModifiers mods = AEvento->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    if (mods == Qt::ControlModifier && AEvento->key() == Qt::Key_P) {
        comando(&TFrmPDVPrint::Imprimir);
        return true;
    }
    if (mods == Qt::ControlModifier && AEvento->key() == Qt::Key_S) {
        comando(&TFrmPDVPrint::Salvar);
        return true;
    }
    if (mods == Qt::NoModifier && AEvento->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    return false;
}

void TFrmPDVPrint::keyPressEvent(QKeyEvent* AEvento)
{
    if (!tratarTecla(AEvento))
        QDialog::keyPressEvent(AEvento);
}

bool TFrmPDVPrint::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    // The type is tested first because the cast is valid only for key events. Returning true stops
    // delivery, so a handled key does not also reach the control or the dialog.
    if (AEvento->type() == QEvent::KeyPress && tratarTecla(static_cast<QKeyEvent*>(AEvento)))
        return true;
    return QDialog::eventFilter(AObjeto, AEvento);
}

} // namespace tolv::app
