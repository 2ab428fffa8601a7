/*
 * Fits text into a fixed number of character columns by wrapping, padding and justifying it. The
 * two wrapping functions join their lines with CRLF, the same separator ContarLinhas counts, so
 * its result matches their output. A width of zero or less returns the text unwrapped when
 * wrapping, but an empty string when padding or justifying.
 */
#include "fiscal/printing/escpos/TextoColunas.h"

#include <QStringList>

namespace tolv::fiscal::colunas {

namespace {

const QString kCRLF = QStringLiteral("\r\n");

// An empty paragraph still adds one empty line, so blank lines survive the wrapping.
void QuebrarParagrafo(const QString& p, int w, QStringList& saida)
{
    QString linha;
    bool vazia = true;
    const QStringList palavras = p.split(QLatin1Char(' '));
    for (const QString& palavra : palavras) {
        if (vazia) {
            linha = palavra;
            vazia = false;
        } else if (linha.size() + 1 + palavra.size() <= w) {
            linha += QLatin1Char(' ') + palavra;
        } else {
            saida << linha;
            linha = palavra;
        }
        // Cuts a word wider than the line into full pieces; its remainder stays open for the next
        // word. With w = 4, "abcdefghij" gives "abcd" and "efgh", and "ij" continues.
        while (linha.size() > w) {
            saida << linha.left(w);
            linha = linha.mid(w);
        }
    }
    saida << linha;
}

} // namespace

QString Quebrar(const QString& t, int w)
{
    if (w <= 0)
        return t;
    QString texto = t;
    texto.replace(kCRLF, QStringLiteral("\n"));
    QStringList linhas;
    for (const QString& p : texto.split(QLatin1Char('\n')))
        QuebrarParagrafo(p, w, linhas);
    return linhas.join(kCRLF);
}

QString QuebrarEndereco(const QString& t, int w)
{
    if (w <= 0)
        return t;
    QStringList linhas;
    QString resto = t.trimmed();
    while (resto.size() > w) {
        // After a "/" or "?" in the line's second half, else after a ".", else after any of them.
        const auto ultimo = [&](const QString& separadores, qsizetype desde) -> qsizetype {
            // Stopping before index 0 keeps a leading separator from becoming a line of its own.
            for (qsizetype i = w - 1; i >= desde && i > 0; --i)
                if (separadores.contains(resto[i]))
                    return i + 1;
            return -1;
        };
        qsizetype corte = ultimo(QStringLiteral("/?"), w / 2);
        if (corte <= 0)
            corte = ultimo(QStringLiteral("."), w / 2);
        if (corte <= 0)
            corte = ultimo(QStringLiteral("/?."), 1);
        // The cut is at least 1 here, so the remainder shrinks on each pass and the loop ends.
        if (corte <= 0)
            corte = w;
        linhas << resto.left(corte);
        resto = resto.mid(corte);
    }
    linhas << resto;
    return linhas.join(kCRLF);
}

QString Justificar(const QString& t, int w)
{
    if (w <= 0)
        return QString();
    const QString cortado = t.left(w);
    if (!cortado.contains(QLatin1Char('|')))
        return cortado.leftJustified(w, QLatin1Char(' '));
    // The "|" found above guarantees two parts or more, so the division by lacunas below is never
    // by zero.
    const QStringList partes = cortado.trimmed().split(QLatin1Char('|'));
    qsizetype ocupado = 0;
    for (const QString& p : partes)
        ocupado += p.size();
    const int lacunas = int(partes.size()) - 1;
    const int livre = qMax(0, w - int(ocupado));
    const int base = livre / lacunas;
    const int sobra = livre % lacunas;
    QString r;
    r.reserve(w);
    for (int i = 0; i < partes.size(); ++i) {
        r += partes[i];
        // The last gaps take the leftover spaces: "A|B|C" in 10 columns leaves 7, giving gaps of 3
        // and 4.
        if (i < lacunas)
            r += QString(base + (i >= lacunas - sobra ? 1 : 0), QLatin1Char(' '));
    }
    return r;
}

QString PadR(const QString& t, int w)
{
    return w <= 0 ? QString() : t.left(w).leftJustified(w, QLatin1Char(' '));
}

QString PadL(const QString& t, int w)
{
    return w <= 0 ? QString() : t.left(w).rightJustified(w, QLatin1Char(' '));
}

QString PadC(const QString& t, int w, QChar ch)
{
    if (w <= 0)
        return QString();
    const QString c = t.left(w);
    // An odd remainder puts the extra character on the right.
    const int esquerda = int(w - c.size()) / 2;
    return QString(esquerda, ch) + c + QString(int(w - c.size()) - esquerda, ch);
}

QString Zeros(qint64 n, int k)
{
    // The sign uses one of the k places: -5 with k = 3 gives "-05". Longer numbers are not cut.
    const QString s = QString::number(n < 0 ? -n : n).rightJustified(k - (n < 0 ? 1 : 0), QLatin1Char('0'));
    return n < 0 ? QLatin1Char('-') + s : s;
}

int ContarLinhas(const QString& t)
{
    return int(t.count(kCRLF)) + 1;
}

} // namespace tolv::fiscal::colunas
