#pragma once
// What the bank dialogs and the bank movements screen share: the amount field's key filter, the
// colour of a text, and the plain message boxes.
#include "finance/banco/MovimentoBancario.h"

class QLineEdit;
class QLabel;
class QWidget;

namespace tolv::finance {

// The amount field takes digits and "," only (Backspace and Enter keep working).
void AplicarFiltroValor(QLineEdit* AEdit);
// The label's text colour: green, red, blue, or the palette's.
void PintarTexto(QLabel* ALabel, TCorTexto ACor);
// "R$ " + SALDO as "#,##0.00".
QString TextoSaldo(core::Currency ASaldo);

// Plain message boxes headed by the dialog's title.
void Informar(QWidget* AJanela, const QString& ATexto);
void Avisar(QWidget* AJanela, const QString& ATexto);
void MostrarErro(QWidget* AJanela, const QString& ATexto);
bool Perguntar(QWidget* AJanela, const QString& ATexto);

} // namespace tolv::finance
