#include "platform/ui/QtPresenter.h"

#include "platform/ui/AntesDoModal.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace tolv::ui {

namespace {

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
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

int QtPresenter::execDialog(QDialog& dialog)
{
    antesDoModal();
    return dialog.exec();
}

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
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, folder, filter);
}

QString QtPresenter::saveFileName(const QString& caption, const QString& folder, const QString& filter)
{
    antesDoModal();
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, folder, filter);
}

QString QtPresenter::existingFolder(const QString& caption, const QString& folder)
{
    antesDoModal();
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), caption, folder);
}

} // namespace tolv::ui
