#pragma once
// Small text functions for printouts laid out in character columns (the receipt printer): word
// wrap, "|"-justification, padding, centring and zero-filled numbers. Pure; lines are joined by
// CRLF.
#include <QChar>
#include <QString>

namespace tolv::fiscal::colunas {

// t word-wrapped into lines of at most w characters, breaking at blanks; a word longer than w is
// cut at w; the line breaks already in t stay. w <= 0 gives t unchanged.
QString Quebrar(const QString& t, int w);
// An address (a URL, with no blanks) into lines of at most w characters, each broken after a "/",
// "." or "?" where one falls inside the line, so no name is cut in two; cut at w only where a
// name is longer than a line. w <= 0 gives t unchanged.
QString QuebrarEndereco(const QString& t, int w);
// t cut to w; the parts between "|" marks spread over exactly w columns (the first at the left,
// the last at the right, the free columns shared between the gaps, the surplus going to the
// rightmost ones), the marks removed and the line trimmed first; without "|" t padded to w.
QString Justificar(const QString& t, int w);
// t cut to w, or padded with blanks at the right (PadR) / left (PadL) to w.
QString PadR(const QString& t, int w);
QString PadL(const QString& t, int w);
// t cut to w, or centred in w with `ch` ((w - length) / 2 at the left, the rest at the right).
QString PadC(const QString& t, int w, QChar ch = QLatin1Char(' '));
// n written with at least k digits, left-filled with "0".
QString Zeros(qint64 n, int k);
// The number of lines of a CRLF-joined text (an empty text is one line).
int ContarLinhas(const QString& t);

} // namespace tolv::fiscal::colunas
