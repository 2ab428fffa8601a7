/*
 * Puts messages, questions, dialogs and file choosers in front of the user and hands the answer
 * back as a plain value. Each call that blocks runs antesDoModal first, and only then reads the
 * active window for a parent or starts the dialog's own loop. The three file choosers share
 * escolherArquivo, which sets up the dialog from a file mode and an accept mode and turns a
 * cancelled choice into an empty string. The class keeps no state between calls.
 */
#include "platform/ui/QtPresenter.h"

#include "platform/ui/AntesDoModal.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace tolv::ui {

namespace {

// Information leaves the switch and meets the final return, which also covers a value outside the
// enumerators. With no default label, a compiler can warn about an enumerator added later.
QMessageBox::Icon qtIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::Information: break;
    }
    return QMessageBox::Information;
}

// The widget file dialog with its words in Portuguese (the native one, where the desktop has it,
// speaks the desktop's language).
QString escolherArquivo(const QString& caption, const QString& folder, const QString& filter, QFileDialog::FileMode modo,
                        QFileDialog::AcceptMode aceite)
{
    QFileDialog dialogo(QApplication::activeWindow(), caption, folder, filter);
    dialogo.setFileMode(modo);
    dialogo.setAcceptMode(aceite);
    if (modo == QFileDialog::Directory)
        dialogo.setOption(QFileDialog::ShowDirsOnly);
    dialogo.setLabelText(QFileDialog::LookIn, QStringLiteral("Examinar:"));
    dialogo.setLabelText(QFileDialog::FileName,
                         modo == QFileDialog::Directory ? QStringLiteral("Pasta:") : QStringLiteral("Nome do arquivo:"));
    dialogo.setLabelText(QFileDialog::FileType, QStringLiteral("Arquivos do tipo:"));
    // Saving is tested before the folder mode, so only opening a file reaches the last label.
    dialogo.setLabelText(QFileDialog::Accept, aceite == QFileDialog::AcceptSave ? QStringLiteral("Salvar")
                                              : modo == QFileDialog::Directory ? QStringLiteral("Selecionar")
                                                                               : QStringLiteral("Abrir"));
    dialogo.setLabelText(QFileDialog::Reject, QStringLiteral("Cancelar"));
    // The list is tested as well as the result because constFirst needs at least one entry.
    // Callers see both cases as an empty string.
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
        return {};
    return dialogo.selectedFiles().constFirst();
}

} // namespace

void QtPresenter::message(MessageIcon icon, const QString& title, const QString& text)
{
    antesDoModal();
    QMessageBox box(qtIcon(icon), title, displayText(text), QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

bool QtPresenter::question(const QString& title, const QString& text, DefaultAnswer byDefault)
{
    antesDoModal();
    QMessageBox box(QMessageBox::Question, title, displayText(text), QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Sim"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Não"));
    box.setDefaultButton(byDefault == DefaultAnswer::No ? QMessageBox::No : QMessageBox::Yes);
    // Escape or closing the box counts as No, even when Yes is the default button that Enter
    // presses.
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

int QtPresenter::execDialog(QDialog& dialog)
{
    antesDoModal();
    return dialog.exec();
}

// Returns without waiting, so antesDoModal is not called here. Raising after showing also brings
// forward a window that was already visible behind others.
void QtPresenter::showWindow(QWidget& window)
{
    window.show();
    window.raise();
}

void QtPresenter::hideWindow(QWidget& window)
{
    window.hide();
}

QString QtPresenter::openFileName(const QString& caption, const QString& folder, const QString& filter)
{
    antesDoModal();
    return escolherArquivo(caption, folder, filter, QFileDialog::ExistingFile, QFileDialog::AcceptOpen);
}

// AnyFile lets the user type a name that does not exist yet, which the ExistingFile mode of
// openFileName refuses.
QString QtPresenter::saveFileName(const QString& caption, const QString& folder, const QString& filter)
{
    antesDoModal();
    return escolherArquivo(caption, folder, filter, QFileDialog::AnyFile, QFileDialog::AcceptSave);
}

QString QtPresenter::existingFolder(const QString& caption, const QString& folder)
{
    antesDoModal();
    return escolherArquivo(caption, folder, {}, QFileDialog::Directory, QFileDialog::AcceptOpen);
}

} // namespace tolv::ui
