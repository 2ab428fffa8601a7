/*
 * Turns queued text and barcode commands into one print job in the language of the chosen label
 * printer and sends it to the configured port. ImprimirTexto and ImprimirBarras only append to
 * comandos_, in the caller's unit; Imprimir has MontarJob pick the builder for the model, hands
 * the bytes to sendJob and empties the queue. Positions, sizes and text are converted while the
 * job is built, so the unit, DPI and code page in force at that moment apply to the whole queue.
 * jobNaImpressao_ links the jobs of one print and is reset by Ativar, so Ativar has to come before
 * the first label of a new print.
 */
#include "platform/devices/FiscalETQ.h"

#include "platform/devices/DeviceError.h"
#include "platform/devices/PaginaCodigo.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace tolv::devices {

namespace {

// Serves all the LerNomeEtq overloads: the position of a name in its list is taken as the numeric
// value of the enumerator. The comparison is case-sensitive.
template <typename E>
bool lerNome(const QStringList& nomes, const QString& nome, E& valor)
{
    const qsizetype i = nomes.indexOf(nome);
    if (i < 0)
        return false;
    // With the DPI names, "dpi300" is found at index 1, and 1 is the value of TEtqDPI::dpi300.
    valor = static_cast<E>(i);
    return true;
}

// Uses whole dots per millimetre, so 10 mm gives 80, 120 or 240 dots. The return after the switch
// covers a value outside the enumerators.
int pontosPorMm(TEtqDPI dpi)
{
    switch (dpi) {
    case TEtqDPI::dpi203: return 8;
    case TEtqDPI::dpi300: return 12;
    case TEtqDPI::dpi600: return 24;
    }
    return 8;
}

// The enumerators are not declared in order of angle (or270 has the value 1 and or90 the value 3),
// so the angle has to come from this switch and not from the number. The builders divide the
// result by 90 where a language wants a quarter-turn index.
int graus(TEtqOrientacao o)
{
    switch (o) {
    case TEtqOrientacao::orNormal: return 0;
    case TEtqOrientacao::or90: return 90;
    case TEtqOrientacao::or180: return 180;
    case TEtqOrientacao::or270: return 270;
    }
    return 0;
}

// The number of the page as the languages name it; 0 for none.
int numeroPagina(TEtqPaginaCodigo p)
{
    // Both the encoding in codificar and the CODEPAGE line of jobTspl take their number from here,
    // which keeps the bytes and the page announced to the printer in step. Both callers test for
    // pceNone first.
    switch (p) {
    case TEtqPaginaCodigo::pceNone: return 0;
    case TEtqPaginaCodigo::pce437: return 437;
    case TEtqPaginaCodigo::pce850: return 850;
    case TEtqPaginaCodigo::pce852: return 852;
    case TEtqPaginaCodigo::pce860: return 860;
    case TEtqPaginaCodigo::pce1250: return 1250;
    case TEtqPaginaCodigo::pce1252: return 1252;
    }
    return 0;
}

QByteArray num(int n) { return QByteArray::number(n); }

// Fills a fixed-width numeric field: zeros(50, 4) gives "0050". A negative number becomes zero,
// because a minus sign would break the digit columns that PPLA and ESC label read by position.
QByteArray zeros(int n, int largura)
{
    return QByteArray::number(std::max(n, 0)).rightJustified(largura, '0', true);
}

// PPLA's one-character sizes: 1 to 9, then A (10) to O (24).
char digitoPpla(int n)
{
    // Out-of-range sizes are pulled to the nearest end, so exactly one character comes out: 0
    // gives '1', 12 gives 'C' and 30 gives 'O'.
    n = std::clamp(n, 1, 24);
    return n <= 9 ? static_cast<char>('0' + n) : static_cast<char>('A' + n - 10);
}

// PPLA's symbol set of a code page; none for the pages it has no set of (the printer's own stays).
const char* simbolosPpla(TEtqPaginaCodigo p)
{
    switch (p) {
    case TEtqPaginaCodigo::pce850: return "PM";
    case TEtqPaginaCodigo::pce852: return "PE";
    case TEtqPaginaCodigo::pce1250: return "WE";
    case TEtqPaginaCodigo::pce1252: return "W1";
    default: return nullptr;
    }
}

// Inside double quotes (EPL2, PPLB): the quote and the backslash are escaped.
QByteArray aspasEpl(const QByteArray& t)
{
    QByteArray r;
    r.reserve(t.size() + 2);
    for (char c : t) {
        // The text 5" becomes 5\" here. Without the escape the quote would close the string early
        // and the rest of the text would be read as command parameters.
        if (c == '"' || c == '\\')
            r.append('\\');
        r.append(c);
    }
    return r;
}

// Inside double quotes (TSPL): a quote is written as \["].
QByteArray aspasTspl(const QByteArray& t)
{
    QByteArray r;
    r.reserve(t.size() + 2);
    for (char c : t) {
        if (c == '"')
            r.append("\\[\"]");
        else
            r.append(c);
    }
    return r;
}

// ZPL field data behind ^FH: the command characters and the escape itself as _hh.
QByteArray hexZpl(const QByteArray& t)
{
    QByteArray r;
    r.reserve(t.size() + 4);
    for (char c : t) {
        // A caret becomes _5E, a tilde _7E and an underscore _5F. The underscore must be included
        // because ^FH makes it the escape lead: a plain "_41" in a text would otherwise print as
        // "A".
        if (c == '^' || c == '~' || c == '_')
            r.append('_').append(QByteArray(1, c).toHex().toUpper());
        else
            r.append(c);
    }
    return r;
}

// The symbology's name in each language.
QByteArray simboloEpl(TEtqBarras t)
{
    switch (t) {
    case TEtqBarras::barEAN8: return "E80";
    case TEtqBarras::barITF14: return "2";
    // EAN-13 leaves the switch for the final return, which also answers for a value outside the
    // enumerators. simboloTspl and simboloEsc are built the same way.
    case TEtqBarras::barEAN13: break;
    }
    return "E30";
}

QByteArray simboloTspl(TEtqBarras t)
{
    switch (t) {
    case TEtqBarras::barEAN8: return "EAN8";
    case TEtqBarras::barITF14: return "25";
    case TEtqBarras::barEAN13: break;
    }
    return "EAN13";
}

// Upper case prints the digits under the bars, lower case leaves them out.
char simboloPpla(TEtqBarras t, bool exibe)
{
    char c = 'F';
    if (t == TEtqBarras::barEAN8)
        c = 'G';
    else if (t == TEtqBarras::barITF14)
        c = 'D';
    // The shift keeps the letter and changes only its case: 'F' becomes 'f' when the digits are to
    // be left out.
    return exibe ? c : static_cast<char>(c - 'A' + 'a');
}

QByteArray simboloEsc(TEtqBarras t)
{
    switch (t) {
    case TEtqBarras::barEAN8: return "4";
    case TEtqBarras::barITF14: return "2";
    case TEtqBarras::barEAN13: break;
    }
    return "3";
}

} // namespace

// The order here must match TEtqModelo exactly, and the same holds for the other name lists and
// their enumerations. A name inserted or moved in only one of the two makes LerNomeEtq return the
// wrong value without any error.
QStringList NomesEtqModelo()
{
    return {QStringLiteral("etqNenhum"), QStringLiteral("etqPpla"),     QStringLiteral("etqPplb"), QStringLiteral("etqZPLII"),
            QStringLiteral("etqEpl2"),   QStringLiteral("etqEscLabel"), QStringLiteral("etqTSPL")};
}
QStringList NomesEtqDPI() { return {QStringLiteral("dpi203"), QStringLiteral("dpi300"), QStringLiteral("dpi600")}; }
QStringList NomesEtqBackFeed() { return {QStringLiteral("bfNone"), QStringLiteral("bfOn"), QStringLiteral("bfOff")}; }
QStringList NomesEtqOrigem() { return {QStringLiteral("ogNone"), QStringLiteral("ogTop"), QStringLiteral("ogBottom")}; }
QStringList NomesEtqPaginaCodigo()
{
    return {QStringLiteral("pceNone"), QStringLiteral("pce437"),  QStringLiteral("pce850"), QStringLiteral("pce852"),
            QStringLiteral("pce860"),  QStringLiteral("pce1250"), QStringLiteral("pce1252")};
}

bool LerNomeEtq(const QString& nome, TEtqModelo& valor) { return lerNome(NomesEtqModelo(), nome, valor); }
bool LerNomeEtq(const QString& nome, TEtqDPI& valor) { return lerNome(NomesEtqDPI(), nome, valor); }
bool LerNomeEtq(const QString& nome, TEtqBackFeed& valor) { return lerNome(NomesEtqBackFeed(), nome, valor); }
bool LerNomeEtq(const QString& nome, TEtqOrigem& valor) { return lerNome(NomesEtqOrigem(), nome, valor); }
bool LerNomeEtq(const QString& nome, TEtqPaginaCodigo& valor) { return lerNome(NomesEtqPaginaCodigo(), nome, valor); }

TFiscalETQ::TFiscalETQ() = default;

// Run by Ativar, and by Imprimir when the component is inactive. It throws before either of them
// has changed the activation state.
void TFiscalETQ::verificar() const
{
    if (modelo_ == TEtqModelo::etqNenhum)
        throw DeviceError(QStringLiteral("Modelo da impressora de etiquetas não informado."));
    if (porta_.trimmed().isEmpty())
        throw DeviceError(QStringLiteral("Porta da impressora de etiquetas não informada."));
    parsePort(porta_); // a port text that cannot be used fails here, before any job
}

void TFiscalETQ::Ativar()
{
    verificar();
    // Marks the next job as the first of a print, so it is sent with appendToFile false. This is
    // the only place that clears the flag; Desativar leaves it alone.
    jobNaImpressao_ = false;
    ativo_ = true;
}

void TFiscalETQ::ImprimirTexto(TEtqOrientacao AOrientacao, const QString& AFonte, int AMultiplicadorH,
                               int AMultiplicadorV, double AVertical, double AHorizontal, const QString& ATexto,
                               int /*ASubFonte*/, bool AImprimirReverso)
{
    TComando c;
    c.orientacao = AOrientacao;
    // A blank font name falls back to "2". The builders rely on the name not being empty, since
    // they take its first character or send it whole.
    c.fonte = AFonte.trimmed().isEmpty() ? QStringLiteral("2") : AFonte.trimmed();
    c.multH = std::max(AMultiplicadorH, 1);
    c.multV = std::max(AMultiplicadorV, 1);
    c.vertical = AVertical;
    c.horizontal = AHorizontal;
    c.texto = ATexto;
    c.reverso = AImprimirReverso;
    comandos_.append(c);
}

void TFiscalETQ::ImprimirBarras(TEtqOrientacao AOrientacao, TEtqBarras ATipoBarras, int ALarguraBarraLarga,
                                int ALarguraBarraFina, double AVertical, double AHorizontal, const QString& ATexto,
                                double AAlturaCodBarras, TEtqExibeCodigo AExibeCodigo)
{
    TComando c;
    c.barras = true;
    c.orientacao = AOrientacao;
    // Both widths are kept at 1 or more. jobZpl divides larga by fina, so a zero here would reach
    // it as a division by zero.
    c.larga = std::max(ALarguraBarraLarga, 1);
    c.fina = std::max(ALarguraBarraFina, 1);
    c.vertical = AVertical;
    c.horizontal = AHorizontal;
    c.texto = ATexto;
    c.altura = AAlturaCodBarras;
    // Only becNAO hides the digits; becPadrao counts as showing them.
    c.exibe = AExibeCodigo != TEtqExibeCodigo::becNAO;
    c.tipo = ATipoBarras;
    comandos_.append(c);
}

void TFiscalETQ::Imprimir(int ACopias, double AAvancoEtq)
{
    // The destructor empties the queue on every way out, including an exception from verificar,
    // MontarJob or sendJob. The labels of a failed job therefore do not turn up in the next one,
    // and a caller who wants to retry must add the commands again.
    struct Limpa
    {
        QList<TComando>& c;
        ~Limpa() { c.clear(); }
    } limpa{comandos_};
    // Activates without calling Ativar, which would reset jobNaImpressao_ and make this job start
    // a new print instead of continuing the current one.
    if (!ativo_) {
        verificar();
        ativo_ = true;
    }
    // Works on a copy, so the append flag of this job does not leak into the settings the caller
    // edits through ConfigPorta.
    PortSettings settings = settings_;
    settings.appendToFile = jobNaImpressao_;
    sendJob(porta_, MontarJob(ACopias, AAvancoEtq), settings);
    // Reached only when sendJob returns normally. If the first job of a print throws, the flag
    // stays false and the next job is again sent as the first.
    jobNaImpressao_ = true;
}

// Rounds to the nearest dot: 2.55 mm at 300 dpi is 30.6 and gives 31. Values already in dots are
// only rounded, and the DPI plays no part.
int TFiscalETQ::pontos(double valor) const
{
    if (unidade_ == TEtqUnidade::etqDots)
        return static_cast<int>(std::lround(valor));
    return static_cast<int>(std::lround(valor * pontosPorMm(dpi_)));
}

// Scales a cell so that it keeps its physical size at any DPI. A width of 16 dots is 2 mm; with
// the unit in dots at 300 dpi the result is 24, and with the unit in millimetres it is 2 at every
// DPI.
double TFiscalETQ::daUnidade(double pontos203) const
{
    const double mm = pontos203 / 8.0; // the cells below are those of 203 dpi; the others scale with it
    if (unidade_ == TEtqUnidade::etqDots)
        return mm * pontosPorMm(dpi_);
    return mm;
}

QSize TFiscalETQ::celula(const QString& fonte) const
{
    const QString f = fonte.trimmed().toUpper();
    // toInt gives 0 for a name that is not a number, so the tables that start at font 1 reject
    // such names through their n >= 1 test.
    const int n = f.toInt();
    switch (modelo_) {
    case TEtqModelo::etqEpl2:
    case TEtqModelo::etqPplb: {
        // Fonts 1 to 5: 8 × 12, 10 × 16, 12 × 20, 14 × 24 and 32 × 48 dots, two dots apart.
        static const QSize cel[] = {{10, 14}, {12, 18}, {14, 22}, {16, 26}, {34, 50}};
        if (n >= 1 && n <= 5)
            return cel[n - 1];
        break;
    }
    case TEtqModelo::etqTSPL: {
        static const QSize cel[] = {{10, 14}, {14, 22}, {18, 26}, {26, 34}, {34, 50}, {16, 21}, {23, 29}, {16, 27}};
        if (n >= 1 && n <= 8)
            return cel[n - 1];
        break;
    }
    case TEtqModelo::etqZPLII: {
        // Fonts A to H in their default matrices, with the gap between characters.
        static const QHash<QChar, QSize> cel{{QLatin1Char('A'), {6, 11}},  {QLatin1Char('B'), {9, 13}},
                                             {QLatin1Char('C'), {12, 20}}, {QLatin1Char('D'), {12, 20}},
                                             {QLatin1Char('E'), {20, 30}}, {QLatin1Char('F'), {16, 28}},
                                             {QLatin1Char('G'), {48, 62}}, {QLatin1Char('H'), {16, 23}},
                                             {QLatin1Char('0'), {15, 17}}};
        // Only the first character counts, matching jobZpl, which sends just that one.
        if (!f.isEmpty() && cel.contains(f.at(0)))
            return cel.value(f.at(0));
        break;
    }
    case TEtqModelo::etqPpla: {
        // Fonts 0 to 8 of the metric mode, in dots of 203 dpi.
        static const QSize cel[] = {{8, 11}, {8, 15}, {12, 20}, {16, 29}, {20, 38}, {30, 54}, {40, 66}, {16, 26}, {16, 26}};
        // Font 0 exists here, so n alone cannot tell "0" from a name that failed to parse. The
        // digit test does that, and it also keeps a negative number away from the array index.
        if (!f.isEmpty() && f.at(0).isDigit() && n <= 8)
            return cel[n];
        break;
    }
    case TEtqModelo::etqEscLabel: {
        static const QSize cel[] = {{7, 11}, {19, 19}, {26, 26}, {50, 50}, {50, 50}};
        if (n >= 1 && n <= 5)
            return cel[n - 1];
        // These names and their order must agree with the fontes table in jobEscLabel, or the
        // measured size would belong to another font than the printed one. "3", "M" and "XM" all
        // lead to index 2.
        static const QHash<QString, int> nomes{{QStringLiteral("XU"), 0}, {QStringLiteral("XS"), 1},
                                               {QStringLiteral("XM"), 2}, {QStringLiteral("XB"), 3},
                                               {QStringLiteral("XL"), 4}};
        const QString nome = f.size() == 1 ? QStringLiteral("X") + f : f;
        if (nomes.contains(nome))
            return cel[nomes.value(nome)];
        break;
    }
    case TEtqModelo::etqNenhum: break;
    }
    // Used when no model is set, and for a font the model's table does not hold, so callers laying
    // out text get a usable size and not zero.
    return {20, 28};
}

double TFiscalETQ::LarguraCaractere(const QString& AFonte, int AMultiplicadorH) const
{
    // For PPLA font "2" at multiplier 2 the cell is 12 dots wide: 24 dots / 8 gives 3 mm. A
    // multiplier below 1 counts as 1, as it does in ImprimirTexto, so measuring and printing
    // agree.
    return daUnidade(celula(AFonte).width() * std::max(AMultiplicadorH, 1));
}

double TFiscalETQ::AlturaLinha(const QString& AFonte, int AMultiplicadorV) const
{
    return daUnidade(celula(AFonte).height() * std::max(AMultiplicadorV, 1));
}

// In dots at 203 dpi, 20 becomes 20 × 10 / 8 = 25 tenths; in millimetres, 2.5 gives the same 25.
int TFiscalETQ::decimosMm(double valor) const
{
    if (unidade_ == TEtqUnidade::etqDots)
        return static_cast<int>(std::lround(valor * 10.0 / pontosPorMm(dpi_)));
    return static_cast<int>(std::lround(valor * 10.0));
}

QByteArray TFiscalETQ::mm(double valor) const
{
    const double milimetros = unidade_ == TEtqUnidade::etqDots ? valor / pontosPorMm(dpi_) : valor;
    // One decimal is written and a zero decimal is dropped: 40 gives "40" and 2.5 stays "2.5".
    // With a single decimal digit, ".0" can only occur at the end, so the replacement cannot touch
    // other digits.
    return QByteArray::number(std::round(milimetros * 10.0) / 10.0, 'f', 1).replace(".0", "");
}

QByteArray TFiscalETQ::codificar(const QString& texto) const
{
    QString limpo = texto;
    // Control characters give way to spaces one for one before encoding. A line break in a text
    // would otherwise end an EPL2, TSPL or PPLA line early, and an ESC would start a new command
    // in the ESC label job.
    for (QChar& c : limpo)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    // Without a page chosen the text goes in page 850, the one label printers start with.
    TPosPaginaCodigo pagina = TPosPaginaCodigo::pc850;
    if (pagina_ != TEtqPaginaCodigo::pceNone)
        pagina = paginaCodigoDeNumero(numeroPagina(pagina_));
    return codificarPagina(limpo, pagina);
}

QByteArray TFiscalETQ::MontarJob(int ACopias, double AAvancoEtq) const
{
    // Checked before the model, so a count below 1 is reported first. Activation and port are not
    // looked at, which lets a job be built without a printer set up.
    if (ACopias < 1)
        throw DeviceError(QStringLiteral("Número de cópias inválido: %1.").arg(ACopias));
    switch (modelo_) {
    case TEtqModelo::etqZPLII: return jobZpl(ACopias, AAvancoEtq);
    case TEtqModelo::etqEpl2:
    case TEtqModelo::etqPplb: return jobEpl(ACopias, AAvancoEtq);
    case TEtqModelo::etqTSPL: return jobTspl(ACopias, AAvancoEtq);
    case TEtqModelo::etqPpla: return jobPpla(ACopias, AAvancoEtq);
    case TEtqModelo::etqEscLabel: return jobEscLabel(ACopias, AAvancoEtq);
    case TEtqModelo::etqNenhum: break;
    }
    throw DeviceError(QStringLiteral("Modelo da impressora de etiquetas não informado."));
}

// ZPL II: ^XA ... ^XZ, positions in dots, field data behind ^FH.
QByteArray TFiscalETQ::jobZpl(int copias, double /*avanco*/) const
{
    QByteArray j("^XA\n");
    if (limparMemoria_)
        j += "^MCY\n";
    // Negative values pass here, unlike in the other builders, because ^MD is a relative
    // adjustment that runs both ways. Zero sends nothing.
    if (temperatura_ != 0)
        j += "^MD" + num(std::clamp(temperatura_, -30, 30)) + "\n";
    if (velocidade_ > 0)
        j += "^PR" + num(std::clamp(velocidade_, 1, 14)) + "\n";
    if (backFeed_ == TEtqBackFeed::bfOn)
        j += "~JSN\n";
    else if (backFeed_ == TEtqBackFeed::bfOff)
        j += "~JSO\n";
    if (origem_ == TEtqOrigem::ogTop)
        j += "^PON\n";
    else if (origem_ == TEtqOrigem::ogBottom)
        j += "^POI\n";
    switch (pagina_) {
    case TEtqPaginaCodigo::pce850: j += "^CI13\n"; break;
    case TEtqPaginaCodigo::pce1252: j += "^CI27\n"; break;
    case TEtqPaginaCodigo::pce1250: j += "^CI31\n"; break;
    default: break; // ZPL has no table of its own for the others
    }
    if (largura_ > 0 && altura_ > 0)
        j += "^PW" + num(pontos(largura_)) + "\n^LL" + num(pontos(altura_)) + "\n";
    // The margin moves the label's origin, so the ^FO positions below go out without it. The EPL2
    // R and TSPL REFERENCE lines do the same job.
    j += "^LH" + num(pontos(margemEsquerda_)) + ",0\n";
    for (const TComando& c : comandos_) {
        const char o = c.orientacao == TEtqOrientacao::or90    ? 'R'
                       : c.orientacao == TEtqOrientacao::or180 ? 'I'
                       : c.orientacao == TEtqOrientacao::or270 ? 'B'
                                                               : 'N';
        j += "^FO" + num(pontos(c.horizontal)) + "," + num(pontos(c.vertical));
        if (c.barras) {
            const int altura = pontos(c.altura);
            // ^BY takes a wide-to-narrow ratio and not two widths, and it is held between 2.0 and
            // 3.0. Widths of 5 and 2 give 2.5; 1 and 1 would give 1.0 and are raised to 2.0. The
            // cast avoids an integer division that would lose the fraction.
            const double razao = std::clamp(static_cast<double>(c.larga) / c.fina, 2.0, 3.0);
            j += "^BY" + num(c.fina) + "," + QByteArray::number(razao, 'f', 1) + "," + num(altura);
            const QByteArray legenda = QByteArray(",") + num(altura) + "," + (c.exibe ? "Y" : "N") + ",N";
            switch (c.tipo) {
            case TEtqBarras::barEAN13: j += QByteArray("^BE") + o + legenda; break;
            case TEtqBarras::barEAN8: j += QByteArray("^B8") + o + legenda; break;
            // Interleaved 2 of 5 takes one more parameter, the printer's own check digit. It is N
            // because the data already carries one.
            case TEtqBarras::barITF14: j += QByteArray("^B2") + o + legenda + ",N"; break;
            }
        } else {
            j += QByteArray("^A") + codificar(c.fonte.left(1)) + o;
            if (c.reverso)
                j += "^FR";
        }
        // ^FH has to stand before ^FD, otherwise the _hh codes from hexZpl would print literally.
        // The text is encoded first and escaped afterwards, so the escape works on the bytes that
        // are really sent.
        j += "^FH^FD" + hexZpl(codificar(c.texto)) + "^FS\n";
    }
    j += "^PQ" + num(copias) + "\n^XZ\n";
    return j;
}

// EPL2 (and PPLB, the same command set): one command a line, positions in dots.
QByteArray TFiscalETQ::jobEpl(int copias, double /*avanco*/) const
{
    // The leading line feed ends any partial line still waiting in the printer, so the first
    // command is read from the start of a line.
    QByteArray j("\n");
    if (limparMemoria_)
        j += "N\n";
    if (temperatura_ > 0)
        j += "D" + num(std::clamp(temperatura_, 0, 15)) + "\n";
    if (velocidade_ > 0)
        j += "S" + num(std::clamp(velocidade_, 1, 6)) + "\n";
    if (backFeed_ == TEtqBackFeed::bfOn)
        j += "JF\n";
    else if (backFeed_ == TEtqBackFeed::bfOff)
        j += "JB\n";
    if (origem_ == TEtqOrigem::ogTop)
        j += "ZT\n";
    else if (origem_ == TEtqOrigem::ogBottom)
        j += "ZB\n";
    switch (pagina_) {
    case TEtqPaginaCodigo::pce437: j += "I8,0,001\n"; break;
    case TEtqPaginaCodigo::pce850: j += "I8,1,001\n"; break;
    case TEtqPaginaCodigo::pce852: j += "I8,2,001\n"; break;
    case TEtqPaginaCodigo::pce860: j += "I8,3,001\n"; break;
    case TEtqPaginaCodigo::pce1252: j += "I8,A,001\n"; break;
    case TEtqPaginaCodigo::pce1250: j += "I8,B,001\n"; break;
    case TEtqPaginaCodigo::pceNone: break;
    }
    if (largura_ > 0 && altura_ > 0)
        j += "q" + num(pontos(largura_)) + "\nQ" + num(pontos(altura_)) + "," + num(pontos(espaco_)) + "\n";
    j += "R" + num(pontos(margemEsquerda_)) + ",0\n";
    for (const TComando& c : comandos_) {
        // Rotation is a quarter-turn index, so 270 degrees is sent as 3. Both the barcode and the
        // text line start with this prefix.
        const QByteArray pos = num(pontos(c.horizontal)) + "," + num(pontos(c.vertical)) + "," + num(graus(c.orientacao) / 90);
        if (c.barras)
            j += "B" + pos + "," + simboloEpl(c.tipo) + "," + num(c.fina) + "," + num(c.larga) + "," + num(pontos(c.altura)) + ","
                 + (c.exibe ? "B" : "N") + ",\"" + aspasEpl(codificar(c.texto)) + "\"\n";
        else
            j += "A" + pos + "," + aspasEpl(codificar(c.fonte.left(1))) + "," + num(c.multH) + "," + num(c.multV) + ","
                 + (c.reverso ? "R" : "N") + ",\"" + aspasEpl(codificar(c.texto)) + "\"\n";
    }
    j += "P" + num(copias) + "\n";
    return j;
}

// TSPL: one command a line ended by CR LF, positions in dots.
QByteArray TFiscalETQ::jobTspl(int copias, double avanco) const
{
    QByteArray j;
    if (largura_ > 0 && altura_ > 0)
        j += "SIZE " + mm(largura_) + " mm," + mm(altura_) + " mm\r\nGAP " + mm(espaco_) + " mm,0 mm\r\n";
    if (velocidade_ > 0)
        j += "SPEED " + num(velocidade_) + "\r\n";
    if (temperatura_ > 0)
        j += "DENSITY " + num(std::clamp(temperatura_, 0, 15)) + "\r\n";
    if (backFeed_ == TEtqBackFeed::bfOn)
        j += "SET TEAR ON\r\n";
    else if (backFeed_ == TEtqBackFeed::bfOff)
        j += "SET TEAR OFF\r\n";
    if (origem_ == TEtqOrigem::ogTop)
        j += "DIRECTION 0\r\n";
    else if (origem_ == TEtqOrigem::ogBottom)
        j += "DIRECTION 1\r\n";
    if (pagina_ != TEtqPaginaCodigo::pceNone)
        j += "CODEPAGE " + num(numeroPagina(pagina_)) + "\r\n";
    j += "REFERENCE " + num(pontos(margemEsquerda_)) + ",0\r\n";
    // The image buffer is cleared after the setup lines and before the first TEXT or BARCODE;
    // placed later, it would wipe what had been drawn.
    if (limparMemoria_)
        j += "CLS\r\n";
    for (const TComando& c : comandos_) {
        const QByteArray pos = num(pontos(c.horizontal)) + "," + num(pontos(c.vertical));
        if (c.barras)
            j += "BARCODE " + pos + ",\"" + simboloTspl(c.tipo) + "\"," + num(pontos(c.altura)) + "," + (c.exibe ? "1" : "0") + ","
                 + num(graus(c.orientacao)) + "," + num(c.fina) + "," + num(c.larga) + ",\""
                 + aspasTspl(codificar(c.texto)) + "\"\r\n";
        else
            j += "TEXT " + pos + ",\"" + aspasTspl(codificar(c.fonte)) + "\"," + num(graus(c.orientacao)) + ","
                 + num(c.multH) + "," + num(c.multV) + ",\"" + aspasTspl(codificar(c.texto)) + "\"\r\n";
    }
    // One set of ACopias identical labels.
    j += "PRINT 1," + num(copias) + "\r\n";
    // This is the only builder that uses the extra feed. It follows PRINT so that the paper moves
    // once, after all the copies.
    if (avanco > 0)
        j += "FEED " + num(pontos(avanco)) + "\r\n";
    return j;
}

// PPLA: the back-feed (the stop position before the label formatting), then STX L opens the
// label, metric mode (tenths of a millimetre), the symbol set of the code page, one record a
// line, E prints.
QByteArray TFiscalETQ::jobPpla(int copias, double /*avanco*/) const
{
    QByteArray j;
    if (backFeed_ == TEtqBackFeed::bfOn)
        j += "\x02" "f220\r\n";
    else if (backFeed_ == TEtqBackFeed::bfOff)
        j += "\x02" "f000\r\n";
    j += "\x02L\r\nm\r\nD11\r\n";
    if (const char* simbolos = simbolosPpla(pagina_))
        j += QByteArray("yS") + simbolos + "\r\n";
    if (temperatura_ > 0)
        j += "H" + zeros(std::clamp(temperatura_, 0, 20), 2) + "\r\n";
    if (velocidade_ > 0)
        j += QByteArray("P") + static_cast<char>('A' + std::clamp(velocidade_, 1, 26) - 1) + "\r\n";
    if (margemEsquerda_ > 0)
        j += "C" + zeros(decimosMm(margemEsquerda_), 4) + "\r\n";
    for (const TComando& c : comandos_) {
        const char rot = static_cast<char>('1' + graus(c.orientacao) / 90);
        // The vertical position comes first, the reverse of the other dot-based builders, and both
        // are four digits in tenths of a millimetre.
        const QByteArray pos = zeros(decimosMm(c.vertical), 4) + zeros(decimosMm(c.horizontal), 4);
        if (c.barras)
            j += QByteArray(1, rot) + simboloPpla(c.tipo, c.exibe) + digitoPpla(c.larga) + digitoPpla(c.fina)
                 + zeros(decimosMm(c.altura), 3) + pos + codificar(c.texto) + "\r\n";
        else
            j += QByteArray(1, rot) + codificar(c.fonte.left(1)) + digitoPpla(c.multH) + digitoPpla(c.multV) + "000" + pos
                 + codificar(c.texto) + "\r\n";
    }
    j += "Q" + zeros(copias, 4) + "\r\nE\r\n";
    return j;
}

// ESC label: ESC A ... ESC Z, positions in dots.
QByteArray TFiscalETQ::jobEscLabel(int copias, double /*avanco*/) const
{
    // Commands have no line ends here; the ESC in front of each one is what separates it from the
    // text before it.
    const QByteArray esc("\x1B");
    QByteArray j = esc + "A";
    if (temperatura_ > 0)
        j += esc + "#E" + num(std::clamp(temperatura_, 1, 5));
    if (velocidade_ > 0)
        j += esc + "CS" + zeros(velocidade_, 2);
    if (margemEsquerda_ > 0)
        j += esc + "A3H" + zeros(pontos(margemEsquerda_), 4) + "V0000";
    for (const TComando& c : comandos_) {
        // Rotation and position are sent again for each item, so none inherits them from the one
        // before.
        j += esc + "%" + num(graus(c.orientacao) / 90) + esc + "V" + zeros(pontos(c.vertical), 4) + esc + "H"
             + zeros(pontos(c.horizontal), 4);
        if (c.barras) {
            // The wide width is not sent, only the narrow one and the height. An EAN-13 with
            // digits, narrow bar 2 and 10 mm high at 203 dpi starts with D302080.
            j += esc + (c.exibe ? "D" : "B") + simboloEsc(c.tipo) + zeros(c.fina, 2) + zeros(pontos(c.altura), 3) + codificar(c.texto);
        } else {
            static const char* const fontes[] = {"XU", "XS", "XM", "XB", "XL"};
            QByteArray fonte = codificar(c.fonte);
            const int n = c.fonte.toInt();
            // Numbers 1 to 5 and single letters are turned into two-letter font names, so "3" and
            // "M" both become XM. A longer name goes out as given.
            if (n >= 1 && n <= 5)
                fonte = fontes[n - 1];
            else if (fonte.size() == 1)
                fonte = "X" + fonte;
            j += esc + "L" + zeros(c.multH, 2) + zeros(c.multV, 2) + esc + fonte + codificar(c.texto);
        }
    }
    j += esc + "Q" + num(copias) + esc + "Z";
    return j;
}

} // namespace tolv::devices
