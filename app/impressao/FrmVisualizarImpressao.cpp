/*
 * Shows a titled voucher text in a read-only window and prints it or writes it to a file.
 * Visualizar sets the title, printer and text and then runs the window, whose showEvent brings the
 * title to the label. Imprimir and Salvar report their own outcome and catch standard exceptions
 * themselves, so buttons and keys call them directly. Key presses on the text or the printer
 * choice pass through eventFilter, others through keyPressEvent, and both use tratarTecla.
 */
#include "app/impressao/FrmVisualizarImpressao.h"

#include "app/impressao/ImpressaoCupom.h"
#include "app/log/SistemaMensagens.h"
#include "platform/ui/Presenter.h"

#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

namespace tolv::app {

TFrmVisualizarImpressao::TFrmVisualizarImpressao(QWidget* AProprietario) : QDialog(AProprietario)
{
    setWindowTitle(QStringLiteral("Visualizar Impressão"));
    resize(520, 640);

    FLblTitulo = new QLabel(FTitulo, this);
    QFont fonteTitulo = FLblTitulo->font();
    fonteTitulo.setBold(true);
    fonteTitulo.setPointSize(fonteTitulo.pointSize() + 3);
    FLblTitulo->setFont(fonteTitulo);

    MemoTexto = new QPlainTextEdit(this);
    MemoTexto->setReadOnly(true);
    // Without wrapping, each voucher line stays on one row and its columns stay aligned; a line
    // wider than the window scrolls sideways.
    MemoTexto->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoTexto->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont fonte(QStringLiteral("Courier New"), 9);
    fonte.setStyleHint(QFont::TypeWriter);
    MemoTexto->setFont(fonte);

    CbTipoImpressao = new QComboBox(this);
    CbTipoImpressao->addItems({QStringLiteral("Impressora Não Fiscal (Cupom)"), QStringLiteral("Impressora Windows (A4)")});
    CbTipoImpressao->setCurrentIndex(0);

    auto* btnImprimir = new QPushButton(QStringLiteral("Imprimir (F2)"), this);
    auto* btnSalvar = new QPushButton(QStringLiteral("Salvar (F3)"), this);
    auto* btnSair = new QPushButton(QStringLiteral("Sair (Esc)"), this);
    // Keeps Enter from triggering a button, which QDialog would otherwise allow through
    // auto-default.
    btnImprimir->setAutoDefault(false);
    btnSalvar->setAutoDefault(false);
    btnSair->setAutoDefault(false);
    connect(btnImprimir, &QPushButton::clicked, this, &TFrmVisualizarImpressao::Imprimir);
    connect(btnSalvar, &QPushButton::clicked, this, &TFrmVisualizarImpressao::Salvar);
    connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);

    auto* tipo = new QHBoxLayout;
    tipo->addWidget(new QLabel(QStringLiteral("Tipo de Impressão"), this));
    tipo->addWidget(CbTipoImpressao, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(btnImprimir);
    botoes->addWidget(btnSalvar);
    botoes->addWidget(btnSair);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FLblTitulo);
    layout->addWidget(MemoTexto, 1);
    layout->addLayout(tipo);
    layout->addLayout(botoes);

    // Keys are seen before the focused control.
    MemoTexto->installEventFilter(this);
    CbTipoImpressao->installEventFilter(this);
}

void TFrmVisualizarImpressao::Visualizar(const QString& ATitulo, const QString& ATexto, TPosPrinterModelo AModeloPos,
                                         const QString& APortaPos)
{
    // A local window, destroyed when the modal run ends. The fields are filled first because
    // showEvent and the print commands read them.
    TFrmVisualizarImpressao janela;
    janela.FTitulo = ATitulo;
    janela.FModeloPosPrinter = AModeloPos;
    janela.FPortaPosPrinter = APortaPos;
    janela.AdicionarTexto(ATexto);
    ui::presenter().execDialog(janela);
}

void TFrmVisualizarImpressao::AdicionarTexto(const QString& ATexto)
{
    MemoTexto->appendPlainText(ATexto);
}

void TFrmVisualizarImpressao::LimparTexto()
{
    MemoTexto->clear();
}

QString TFrmVisualizarImpressao::Texto() const
{
    return MemoTexto->toPlainText();
}

void TFrmVisualizarImpressao::showEvent(QShowEvent* AEvento)
{
    // FTitulo is a public field that can change after the constructor has built the label, so the
    // label is refreshed at each show.
    FLblTitulo->setText(FTitulo);
    // Puts the cursor back on the first line, so the voucher opens at its top whatever was
    // appended before.
    MemoTexto->moveCursor(QTextCursor::Start);
    QDialog::showEvent(AEvento);
}

// Two levels of error handling: the inner one covers the receipt printer and adds advice about
// checking it, the outer one covers the system printer and anything else. Text made only of spaces
// and line breaks counts as empty.
void TFrmVisualizarImpressao::Imprimir()
{
    if (Texto().trimmed().isEmpty()) {
        TSistemaMensagens::Avisar(QStringLiteral("Não há conteúdo para imprimir!"));
        return;
    }
    try {
        if (CbTipoImpressao->currentIndex() == 0) {
            try {
                TImpressaoCupom::Imprimir(FModeloPosPrinter, FPortaPosPrinter, Texto());
            } catch (const std::exception& e) {
                TSistemaMensagens::LogarExcecao(e, QStringLiteral("Impressão não fiscal"));
                TSistemaMensagens::Erro(QStringLiteral("Erro ao imprimir na impressora não fiscal!\r\n\r\nErro: ")
                                        + TSistemaMensagens::TextoDoErro(e)
                                        + QStringLiteral("\r\n\r\nVerifique se a impressora está ligada e configurada "
                                                         "corretamente."));
                // Leaves before the success message, which must appear only when the receipt
                // printer call returned without an exception.
                return;
            }
            TSistemaMensagens::Sucesso(QStringLiteral("Impressão enviada com sucesso!"));
        } else {
            imprimirWindows();
        }
    } catch (const std::exception& e) {
        TSistemaMensagens::LogarExcecao(e, QStringLiteral("Impressão"));
        TSistemaMensagens::Erro(QStringLiteral("Erro ao imprimir: ") + TSistemaMensagens::TextoDoErro(e));
    }
}

// Has no handler of its own: an exception here ends in the outer catch of Imprimir. Cancelling the
// dialog returns without a message.
void TFrmVisualizarImpressao::imprimirWindows()
{
    QPrinter impressora;
    QPrintDialog dialogo(&impressora, this);
    if (ui::presenter().execDialog(dialogo) != QDialog::Accepted)
        return;
    impressora.setDocName(FTitulo);
    MemoTexto->document()->print(&impressora);
    TSistemaMensagens::Sucesso(QStringLiteral("Impressão enviada com sucesso!"));
}

// The time is a parameter, so the result depends only on the title and AAgora. "MM" is the month
// and "mm" the minutes, with hours on a 24-hour clock: 14:07:09 ends the name in "_140709.txt".
// The title goes in as it stands.
QString TFrmVisualizarImpressao::NomeArquivoProposto(const QDateTime& AAgora) const
{
    return FTitulo + QLatin1Char('_') + AAgora.toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".txt");
}

void TFrmVisualizarImpressao::Salvar()
{
    if (Texto().trimmed().isEmpty()) {
        TSistemaMensagens::Avisar(QStringLiteral("Não há conteúdo para salvar!"));
        return;
    }
    try {
        QString arquivo = ui::presenter().saveFileName(QStringLiteral("Salvar"),
                                                       NomeArquivoProposto(QDateTime::currentDateTime()),
                                                       QStringLiteral("Arquivos de texto (*.txt);;Todos (*.*)"));
        // An empty name means the user cancelled the dialog, so nothing is written or reported.
        if (arquivo.isEmpty())
            return;
        // The file dialog asks before overwriting the name it returns; the extension added here
        // makes another name, so that one is asked about here.
        if (QFileInfo(arquivo).suffix().isEmpty()) {
            arquivo += QStringLiteral(".txt");
            // The question is asked only when the completed name already exists. Answering no
            // abandons the save; the file dialog does not open again.
            if (QFileInfo::exists(arquivo)
                && !TSistemaMensagens::Confirmar(QStringLiteral("O arquivo \"%1\" já existe. Deseja substituí-lo?")
                                                     .arg(QFileInfo(arquivo).fileName())))
                return;
        }
        QFile f(arquivo);
        // Opening with Truncate empties an existing file at once, so the overwrite question has to
        // come earlier. The exceptions thrown here and below are caught at the end of this method,
        // which logs and shows them.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error(f.errorString().toStdString());
        const QByteArray dados = Texto().toUtf8();
        // Compares bytes with bytes: "não" has 3 characters but 4 bytes in UTF-8, so the length of
        // the text would not do. Fewer bytes written than asked is an error.
        if (f.write(dados) != dados.size())
            throw std::runtime_error(f.errorString().toStdString());
        // Closed before the message, so the file is not held open while the user reads it.
        f.close();
        TSistemaMensagens::Sucesso(QStringLiteral("Arquivo salvo com sucesso!"));
    } catch (const std::exception& e) {
        TSistemaMensagens::LogarExcecao(e, QStringLiteral("Salvar impressão"));
        TSistemaMensagens::Erro(QStringLiteral("Erro ao salvar arquivo: ") + TSistemaMensagens::TextoDoErro(e));
    }
}

bool TFrmVisualizarImpressao::tratarTecla(QKeyEvent* AEvento)
{
    // Combinations with Ctrl or Alt are left to Qt. Shift is not tested, so Shift+F2 prints just
    // like F2.
    if (AEvento->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    switch (AEvento->key()) {
    // True means the key was consumed, not that the command succeeded; an empty text or a failed
    // print returns true as well.
    case Qt::Key_F2: Imprimir(); return true;
    case Qt::Key_F3: Salvar(); return true;
    case Qt::Key_Escape: reject(); return true;
    default: return false;
    }
}

void TFrmVisualizarImpressao::keyPressEvent(QKeyEvent* AEvento)
{
    if (!tratarTecla(AEvento))
        QDialog::keyPressEvent(AEvento);
}

bool TFrmVisualizarImpressao::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    // Only a key press may be cast to QKeyEvent, hence the test before it. A handled key stops
    // here, so the focused control does not act on it too.
    if (AEvento->type() == QEvent::KeyPress && tratarTecla(static_cast<QKeyEvent*>(AEvento)))
        return true;
    return QDialog::eventFilter(AObjeto, AEvento);
}

} // namespace tolv::app
