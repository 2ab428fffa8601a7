#pragma once
// Fixed-width text helpers of the receipts: pad, centre, separators, two-column lines, money and
// word wrapping, all counted in characters.
#include <QString>
#include <QStringList>

namespace tolv::core { class Currency; }

namespace tolv::app {

class TImpressaoHelper
{
public:
    // The text followed by blanks up to ALargura; a longer text keeps its first ALargura characters.
    static QString PadRight(const QString& ATexto, int ALargura);
    // Blanks in front up to ALargura; a longer text keeps its last ALargura characters.
    static QString PadLeft(const QString& ATexto, int ALargura);
    // (ALargura - length) / 2 blanks in front, nothing behind; a text of ALargura or more
    // characters keeps its first ALargura.
    static QString CentralizarTexto(const QString& ATexto, int ALargura);
    static QString LinhaSeparadora(int ALargura, QChar ACaracter = QLatin1Char('-'));
    // Left text, blanks (at least one), right text, cut to ALargura.
    static QString FormatarLinhaDupla(const QString& ATextoEsquerda, const QString& ATextoDireita, int ALargura);
    // "R$ 1.234,50".
    static QString FormatarMoeda(const core::Currency& AValor);
    // The words (split at blanks) gathered into lines of at most ALarguraMax characters; a word
    // longer than the line stays whole on its own line.
    static QStringList QuebrarTexto(const QString& ATexto, int ALarguraMax);
};

} // namespace tolv::app
