/*
 * Small helpers that keep the bank screens alike: one amount filter, one set of text colours, and
 * message boxes that go through the shared presenter under the title of the calling window.
 */
#include "finance/banco/CamposBancarios.h"

#include "platform/ui/Presenter.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QWidget>

namespace tolv::finance {

// The pattern accepts "1234", "12,5" and "12,34" but no ".", minus sign or third decimal. Empty
// text and a lone "," pass too, so callers still have to check the amount. The field owns the
// validator.
void AplicarFiltroValor(QLineEdit* AEdit)
{
    // Reais and cents: a third decimal cannot be typed, so the amount shown is the amount booked.
    AEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*(,[0-9]{0,2})?")), AEdit));
}

void PintarTexto(QLabel* ALabel, TCorTexto ACor)
{
    switch (ACor) {
    case TCorTexto::Verde: ALabel->setStyleSheet(QStringLiteral("color: rgb(0, 128, 0);")); break;
    case TCorTexto::Vermelho: ALabel->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);")); break;
    case TCorTexto::Azul: ALabel->setStyleSheet(QStringLiteral("color: rgb(0, 0, 255);")); break;
    // An empty style sheet drops a colour set earlier on the same label.
    case TCorTexto::Normal: ALabel->setStyleSheet(QString()); break;
    }
}

QString TextoSaldo(core::Currency ASaldo)
{
    return TTotaisMovimentos::Formatar(ASaldo);
}

void Informar(QWidget* AJanela, const QString& ATexto)
{
    ui::presenter().message(ui::MessageIcon::Information, AJanela->windowTitle(), ATexto);
}

void Avisar(QWidget* AJanela, const QString& ATexto)
{
    ui::presenter().message(ui::MessageIcon::Warning, AJanela->windowTitle(), ATexto);
}

void MostrarErro(QWidget* AJanela, const QString& ATexto)
{
    ui::presenter().message(ui::MessageIcon::Error, AJanela->windowTitle(), ATexto);
}

bool Perguntar(QWidget* AJanela, const QString& ATexto)
{
    return ui::presenter().question(AJanela->windowTitle(), ATexto);
}

} // namespace tolv::finance
