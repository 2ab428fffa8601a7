/*
 * Turns values into the text of XML layout fields and reads such text back. FormatarCampo is the
 * centre: it picks a rule by field type and fills a CampoFormatado with the text, the limits and
 * an emptiness mark, which MensagemTamanho then judges. Decimals have two writers that must agree
 * digit for digit, EscreverMoeda for money within its range and EscreverDecimal for the rest. On
 * the reading side, InteiroLido and LerDecimal give zero for text they cannot read, while
 * LerInteiro and LerDecimalSimples report failure. TratarTexto cleans and escapes free text, and
 * FormatarAlerta puts a message into a template.
 */
#include "fiscal/model/CampoXml.h"

#include "platform/core/Currency.h"
#include "platform/xml/DataHoraXml.h"

#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace tolv::fiscal::campo {

namespace {

const QString kNenhumValor = QStringLiteral("Nenhum valor informado");
// The longest text read in the plain decimal form; a longer one takes the general rules.
constexpr qsizetype kTamanhoDecimalSimples = 64;
const QString kTamanhoMenor = QStringLiteral("Tamanho menor que o mínimo permitido");
const QString kTamanhoMaior = QStringLiteral("Tamanho maior que o máximo permitido");

// ASCII digits only, unlike QChar::isDigit, which also accepts digits of other scripts.
bool EhDigito(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

bool SoDigitosNaoVazio(const QString& s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (!EhDigito(c))
            return false;
    return true;
}

// Currency is a registered custom type with an id given at run time, so it is compared by metatype
// and cannot be a case of the switches below.
bool EhCurrency(const QVariant& valor)
{
    return valor.metaType() == QMetaType::fromType<tolv::core::Currency>();
}

// Number of a value: numbers as they are, texts with "." or "," as the decimal separator.
bool NumeroDoValor(const QVariant& valor, double& numero)
{
    // Money and numbers first (neither is ever a null value), then the rest.
    if (EhCurrency(valor)) {
        numero = valor.value<tolv::core::Currency>().toDouble();
        return true;
    }
    switch (valor.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Bool:
        numero = valor.toDouble();
        return std::isfinite(numero);
    default:
        break;
    }
    // Checked after the number types so that they skip it. On a false return the caller must not
    // rely on numero; FormatarCampo sets it to zero.
    if (!valor.isValid() || valor.isNull())
        return false;
    QString texto = Aparar(valor.toString());
    // One separator at most, so "12,5" and "12.5" both read as 12.5 while "1.234,56" is refused.
    // LerDecimal is looser and drops the thousands separators.
    if (texto.count(QLatin1Char(',')) + texto.count(QLatin1Char('.')) > 1)
        return false;
    texto.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    numero = QLocale::c().toDouble(texto, &ok);
    return ok && std::isfinite(numero);
}

// A date of the value; false for the zero date (30/12/1899, a null value or no date).
bool DataDoValor(const QVariant& valor, QDateTime& data)
{
    if (!valor.isValid() || valor.isNull())
        return false;
    switch (valor.metaType().id()) {
    case QMetaType::QDate:
        data = QDateTime(valor.toDate(), QTime(0, 0));
        break;
    case QMetaType::QDateTime:
        data = valor.toDateTime();
        break;
    default:
        try {
            // Text that is not a date makes the decoder throw; here that means no date, not an
            // error for the caller.
            data = tolv::xml::DecodificarDataHora(valor.toString());
        } catch (const tolv::core::Error&) {
            return false;
        }
    }
    // The zero date counts as empty whatever its time of day, so a time held on 30/12/1899 is lost
    // to the date types but can still be read by HoraDoValor.
    return data.isValid() && data.date() != QDate(1899, 12, 30);
}

// Midnight doubles as the answer for no time: a null value, an invalid one or a text not in
// HH:mm:ss gives 00:00:00, which FormatarCampo then marks empty.
QTime HoraDoValor(const QVariant& valor)
{
    if (!valor.isValid() || valor.isNull())
        return QTime(0, 0);
    switch (valor.metaType().id()) {
    case QMetaType::QTime:
        return valor.toTime().isValid() ? valor.toTime() : QTime(0, 0);
    case QMetaType::QDateTime:
        return valor.toDateTime().isValid() ? valor.toDateTime().time() : QTime(0, 0);
    default: {
        const QTime t = QTime::fromString(Aparar(valor.toString()), QStringLiteral("HH:mm:ss"));
        return t.isValid() ? t : QTime(0, 0);
    }
    }
}

} // namespace

// Cuts blanks and control characters, codes 0 to 32, from both ends. Unlike QString::trimmed it
// leaves a non-breaking space (code 160) in place.
QString Aparar(const QString& texto)
{
    qsizetype inicio = 0;
    qsizetype fim = texto.size();
    while (inicio < fim && texto[inicio].unicode() <= 32)
        ++inicio;
    while (fim > inicio && texto[fim - 1].unicode() <= 32)
        --fim;
    if (inicio == 0 && fim == texto.size())
        return texto; // nothing to trim: the same text, shared
    return texto.mid(inicio, fim - inicio);
}

// Accented letters are dropped, not replaced by their plain form.
QString SoAlfanumericos(const QString& texto)
{
    QString r;
    for (QChar c : texto)
        if (EhDigito(c) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z')))
            r += c;
    return r;
}

// Keeps the order of the digits and drops the rest: "12.345-6" becomes "123456", and a text
// without digits becomes empty.
QString SoDigitos(const QString& texto)
{
    QString r;
    for (QChar c : texto)
        if (EhDigito(c))
            r += c;
    return r;
}

QString TextoDoValor(const QVariant& valor)
{
    // The string is read straight from the variant's storage, which is valid because the type id
    // was just checked; a conversion step is saved.
    if (valor.typeId() == QMetaType::QString) // most values: a text as it is
        return *static_cast<const QString*>(valor.constData());
    if (!valor.isValid() || valor.isNull())
        return QString();
    if (EhCurrency(valor))
        return QString::number(valor.value<tolv::core::Currency>().toDouble(), 'g', 17);
    // The shortest form that reads back as the same double, so 0.1 gives "0.1" and not a tail of
    // binary digits.
    if (valor.metaType().id() == QMetaType::Double)
        return QString::number(valor.toDouble(), 'g', QLocale::FloatingPointShortest);
    return valor.toString();
}

QString TextoAparado(const QVariant& valor)
{
    if (valor.typeId() == QMetaType::QString) // a text read in place, copied once
        return Aparar(*static_cast<const QString*>(valor.constData()));
    return Aparar(TextoDoValor(valor));
}

// Reads an optional sign and decimal digits, with blanks allowed around them but not after the
// sign: " -42 " gives -42, "- 42" and "4.2" fail. valor is written on success alone, so the caller
// keeps its earlier value otherwise.
bool LerInteiro(QByteArrayView texto, qint64& valor, bool em32Bits)
{
    const char* p = texto.data();
    const char* fim = p + texto.size();
    while (p < fim && static_cast<unsigned char>(*p) <= 32)
        ++p;
    while (fim > p && static_cast<unsigned char>(fim[-1]) <= 32)
        --fim;
    const bool negativo = p < fim && *p == '-';
    if (p < fim && (*p == '-' || *p == '+'))
        ++p;
    if (p == fim)
        return false;
    for (const char* c = p; c < fim; ++c)
        if (*c < '0' || *c > '9')
            return false;
    qulonglong absoluto = 0;
    const auto lido = std::from_chars(p, fim, absoluto);
    // The negative side reaches one further than the positive: 9223372036854775808 is accepted
    // after a minus and refused without one. from_chars itself reports numbers too large for 64
    // unsigned bits.
    const qulonglong limite = static_cast<qulonglong>(std::numeric_limits<qint64>::max()) + (negativo ? 1 : 0);
    if (lido.ec != std::errc() || absoluto > limite)
        return false;
    // The negation is done unsigned, where wrapping is defined; negating a signed value would
    // overflow for the lowest qint64.
    const qint64 v = negativo ? static_cast<qint64>(0 - absoluto) : static_cast<qint64>(absoluto);
    if (em32Bits && (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max()))
        return false;
    valor = v;
    return true;
}

bool LerInteiro(const QString& texto, qint64& valor, bool em32Bits)
{
    // Anything outside Latin-1 becomes '?', which no integer holds.
    return LerInteiro(QByteArrayView(Aparar(texto).toLatin1()), valor, em32Bits);
}

// The variant's type follows the field type, int for tcInt and qint64 otherwise. Unreadable or
// out-of-range text becomes 0: "3000000000" gives 0 as tcInt but 3000000000 as a 64-bit field.
QVariant InteiroLido(const QString& texto, TFiscalTipoCampo tipo)
{
    const bool em32Bits = tipo == TFiscalTipoCampo::tcInt;
    qint64 v = 0;
    if (texto.isEmpty() || !LerInteiro(texto, v, em32Bits))
        v = 0;
    return em32Bits ? QVariant(static_cast<int>(v)) : QVariant(v);
}

// Pads on the left up to minimo and never shortens: "7" with 3 gives "007", "1234" with 3 stays as
// it is.
QString PreencherZeros(const QString& texto, int minimo)
{
    return texto.size() < minimo ? QString(minimo - texto.size(), QLatin1Char('0')) + texto : texto;
}

// The -1 is a signal, not a count: FormatarCampo treats a result of zero or more as a decimal type
// and sends the others to its switch.
int CasasDecimais(TFiscalTipoCampo tipo)
{
    switch (tipo) {
    case TFiscalTipoCampo::tcDe1: return 1;
    case TFiscalTipoCampo::tcDe2: return 2;
    case TFiscalTipoCampo::tcDe3: return 3;
    case TFiscalTipoCampo::tcDe4: return 4;
    case TFiscalTipoCampo::tcDe5: return 5;
    case TFiscalTipoCampo::tcDe6: return 6;
    case TFiscalTipoCampo::tcDe7: return 7;
    case TFiscalTipoCampo::tcDe8: return 8;
    case TFiscalTipoCampo::tcDe10: return 10;
    default: return -1;
    }
}

namespace {

// Room for any text EscreverDecimal writes: a sign, 309 integer digits and a carry, the point and
// 64 decimals.
constexpr int kTamanhoDecimal = 420;

// FormatarDecimal's text with "." as the separator, written into `destino`; its size.
int EscreverDecimal(double valor, int casas, char* destino)
{
    if (!std::isfinite(valor))
        valor = 0;
    casas = std::clamp(casas, 0, 64);
    // The shortest decimal text of the double: its digits and the position of the decimal point.
    char cientifico[64]; // d.dddde±xx
    // No precision is given, so to_chars writes the fewest digits that read back as this double,
    // 17 at most, which fits both small buffers.
    const char* fimCientifico =
        std::to_chars(cientifico, cientifico + sizeof cientifico, std::fabs(valor), std::chars_format::scientific).ptr;
    const char* e = std::find(static_cast<const char*>(cientifico), fimCientifico, 'e');
    char digitos[32];
    int nDigitos = 0;
    for (const char* c = cientifico; c < e; ++c)
        if (*c != '.')
            digitos[nDigitos++] = *c;
    int expoente = 0;
    // from_chars takes a minus but not a plus, so a plus is skipped first.
    std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), fimCientifico, expoente);
    // For 123.45 the text is 1.2345e+02, so ponto is 3 of the digits 12345. For 0.00012 it is -3,
    // meaning three zeros follow the point before the digits 12.
    const int ponto = expoente + 1; // digits before the decimal point

    // Integer and decimal digits side by side, rounded to `casas` decimals (halves away from zero
    // on the decimal text), with room for a carry into a new leading digit.
    char numero[400];
    int nInteira = 0;
    // The first cell stays free for a carry, as when 9.99 rounds up to 10.0.
    char* const inicio = numero + 1;
    // Positions past the known digits read as '0': 1e20 has the single digit 1 and needs twenty
    // zeros after it.
    auto digito = [&](int i) { return i >= 0 && i < nDigitos ? digitos[i] : '0'; };
    if (ponto <= 0) {
        inicio[nInteira++] = '0';
    } else {
        for (int i = 0; i < ponto; ++i)
            inicio[nInteira++] = digito(i);
    }
    const int primeiraDecimal = std::max(ponto, 0); // index in `digitos` of the first decimal
    const int deslocamento = ponto < 0 ? -ponto : 0;  // zeros between the point and the digits
    auto decimal = [&](int k) { return k < deslocamento ? '0' : digito(primeiraDecimal + k - deslocamento); };
    for (int k = 0; k < casas; ++k)
        inicio[nInteira + k] = decimal(k);
    const int nDecimaisTexto = std::max(nDigitos - ponto, 0); // decimals the shortest text has
    // Looks at the first dropped digit alone, which is enough for rounding halves away from zero.
    // When the text has no more decimals than asked for, nothing is dropped.
    const bool arredondaParaCima = nDecimaisTexto > casas && decimal(casas) >= '5';
    char* primeiro = inicio;
    int total = nInteira + casas;
    // Carries from the right: 9.995 with two decimals holds 999, and its next digit 5 turns the
    // nines to 000. No digit is left to raise, so a 1 goes into the spare cell and the integer
    // part grows to two digits, giving "10.00".
    if (arredondaParaCima) {
        int i = total - 1;
        for (; i >= 0 && inicio[i] == '9'; --i)
            inicio[i] = '0';
        if (i >= 0) {
            ++inicio[i];
        } else {
            *--primeiro = '1';
            ++total;
            ++nInteira;
        }
    }
    // Tested after rounding, so that -0.004 with two decimals is written "0.00" and not "-0.00".
    const bool zero = std::all_of(primeiro, primeiro + total, [](char c) { return c == '0'; });

    int n = 0;
    if (valor < 0 && !zero)
        destino[n++] = '-';
    for (int i = 0; i < nInteira; ++i)
        destino[n++] = primeiro[i];
    if (casas > 0) {
        destino[n++] = '.';
        for (int i = nInteira; i < total; ++i)
            destino[n++] = primeiro[i];
    }
    return n;
}

} // namespace

// Written with a point first and then changed, since the separator may be a character outside
// Latin-1.
QString FormatarDecimal(double valor, int casas, QChar separador)
{
    char texto[kTamanhoDecimal];
    const int n = EscreverDecimal(valor, casas, texto);
    QString r = QString::fromLatin1(texto, n);
    if (separador != QLatin1Char('.'))
        r.replace(QLatin1Char('.'), separador);
    return r;
}

namespace {

// A money value of at most 15 significant digits written from its own four decimals, with "." as
// the separator; its size. The text is the one EscreverDecimal gives for its double: that double
// is the nearest to the value, whose shortest decimal text is the value's own digits, so the
// rounding (halves away from zero) falls on the same digits. -1 for larger values, left to
// EscreverDecimal.
int EscreverMoeda(tolv::core::Currency valor, int casas, char* destino)
{
    constexpr qint64 kLimite = 1'000'000'000'000'000; // 10^15 in units of 10^-4
    const qint64 bruto = valor.raw();
    // Values of 10^11 and above go to the other writer. The test also comes before the sign change
    // below, which would overflow for the lowest qint64.
    if (bruto <= -kLimite || bruto >= kLimite || casas < 0 || casas > 10)
        return -1;
    quint64 absoluto = static_cast<quint64>(bruto < 0 ? -bruto : bruto);
    int decimais = 4; // the decimals held in absoluto
    if (casas < 4) {
        quint64 divisor = 1;
        for (int i = casas; i < 4; ++i)
            divisor *= 10;
        // Adding half the divisor rounds halves up on the absolute value, that is, away from zero.
        // 12.3456 is held as 123456; with two decimals the divisor is 100, and (123456 + 50) / 100
        // gives 1235, written "12.35".
        absoluto = (absoluto + divisor / 2) / divisor;
        decimais = casas;
    }
    const bool zero = absoluto == 0;
    // Written from the right: zeros for the decimals beyond the four held, the decimals held, the
    // separator, the integer part and the sign.
    int n = 0;
    // With six decimals 12.3456 gets two zeros here, which end up on the right after the reversal:
    // "12.345600".
    for (int i = decimais; i < casas; ++i)
        destino[n++] = '0';
    for (int i = 0; i < decimais; ++i) {
        destino[n++] = static_cast<char>('0' + absoluto % 10);
        absoluto /= 10;
    }
    if (casas > 0)
        destino[n++] = '.';
    // Runs at least once, so an amount below one gets its leading zero: 0.05 leaves nothing in
    // absoluto after the decimals and still becomes "0.05".
    do {
        destino[n++] = static_cast<char>('0' + absoluto % 10);
        absoluto /= 10;
    } while (absoluto > 0);
    if (bruto < 0 && !zero)
        destino[n++] = '-';
    std::reverse(destino, destino + n);
    return n;
}

// An integer value taken as it is (no text in between); false for a value of another kind or out
// of range, left to LerInteiro.
bool InteiroDoValor(const QVariant& valor, qint64& numero, bool em32Bits)
{
    // Each value read as its own type (no conversion machinery).
    switch (valor.metaType().id()) {
    case QMetaType::Int: numero = valor.value<int>(); break;
    case QMetaType::Short: numero = valor.value<short>(); break;
    case QMetaType::Long: numero = valor.value<long>(); break;
    case QMetaType::LongLong: numero = valor.value<qlonglong>(); break;
    case QMetaType::UInt: numero = valor.value<uint>(); break;
    case QMetaType::UShort: numero = valor.value<ushort>(); break;
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong u = valor.metaType().id() == QMetaType::ULong ? valor.value<ulong>() : valor.value<qulonglong>();
        // Tested before the cast, which would turn an unsigned value above the qint64 range into a
        // negative one.
        if (u > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
            return false;
        numero = static_cast<qint64>(u);
        break;
    }
    default:
        return false;
    }
    return !em32Bits || (numero >= std::numeric_limits<qint32>::min() && numero <= std::numeric_limits<qint32>::max());
}

// The plain layout form as text of any kind: one pass of ASCII into a buffer of its own.
bool DecimalSimples(const QString& t, double& valor)
{
    char buf[kTamanhoDecimalSimples];
    const qsizetype n = t.size();
    if (n == 0 || n > qsizetype(sizeof buf))
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = t[i].unicode();
        if (c > 127)
            return false;
        buf[i] = static_cast<char>(c);
    }
    return LerDecimalSimples(QByteArrayView(buf, n), valor);
}

} // namespace

// Accepts an optional minus, digits and one point with digits on both sides: "-12.50" passes,
// while ".5", "5.", "+5", "1,5" and "1e3" do not. A refusal means that the text needs the general
// rules, not that it holds no number.
bool LerDecimalSimples(QByteArrayView t, double& valor)
{
    const qsizetype n = t.size();
    if (n == 0 || n > kTamanhoDecimalSimples)
        return false;
    bool ponto = false;
    int digitos = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char c = t[i];
        if (c >= '0' && c <= '9')
            ++digitos;
        else if (c == '-' && i == 0)
            ;
        else if (c == '.' && !ponto && digitos > 0)
            ponto = true;
        else
            return false;
    }
    if (digitos == 0 || t[n - 1] == '.')
        return false;
    const auto res = std::from_chars(t.data(), t.data() + n, valor);
    return res.ec == std::errc() && res.ptr == t.data() + n && std::isfinite(valor);
}

double LerDecimal(const QString& texto, int casas, bool floatIsIntString)
{
    QString t = Aparar(texto);
    if (t.isEmpty())
        return 0;
    double simples = 0;
    // The short way is barred when the decimals are implied, because there "12345" means 123.45
    // and not 12345.
    if (!(floatIsIntString && casas > 0) && DecimalSimples(t, simples))
        return simples;
    if (floatIsIntString && casas > 0) {
        QString sinal;
        if (t.startsWith(QLatin1Char('-'))) {
            sinal = QStringLiteral("-");
            t = t.mid(1);
        }
        // At least casas digits are needed before the cut. With two decimals "12345" becomes
        // "123.45", and "5" becomes "05" and then ".05". The sign was set aside so that the zeros
        // go after it.
        t = PreencherZeros(t, casas);
        t = sinal + t.left(t.size() - casas) + QLatin1Char('.') + t.right(casas);
    } else {
        // The last point or comma is taken as the decimal one and the earlier ones are dropped:
        // "1.234,56" and "1,234.56" both give 1234.56. A lone separator is therefore decimal, so
        // "1,234" gives 1.234.
        qsizetype ultimo = -1;
        for (qsizetype i = 0; i < t.size(); ++i)
            if (t[i] == QLatin1Char('.') || t[i] == QLatin1Char(','))
                ultimo = i;
        QString limpo;
        for (qsizetype i = 0; i < t.size(); ++i) {
            if (t[i] == QLatin1Char('.') || t[i] == QLatin1Char(',')) {
                if (i == ultimo)
                    limpo += QLatin1Char('.');
            } else {
                limpo += t[i];
            }
        }
        t = limpo;
    }
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    return ok && std::isfinite(v) ? v : 0;
}

// One pass over the source, so the '&' of an entity just written is not escaped again. A text that
// already holds entities is escaped once more: "&amp;" becomes "&amp;amp;".
QString EscaparXml(const QString& texto)
{
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto) {
        switch (c.unicode()) {
        case '&': r += QStringLiteral("&amp;"); break;
        case '<': r += QStringLiteral("&lt;"); break;
        case '>': r += QStringLiteral("&gt;"); break;
        case '"': r += QStringLiteral("&quot;"); break;
        case '\'': r += QStringLiteral("&#39;"); break;
        default: r += c;
        }
    }
    return r;
}

// One pass without rereading what it wrote, so "&amp;lt;" gives "&lt;" and not "<". An '&' that
// starts no known entity is copied as it stands, and so is what follows it.
QString DecodificarEntidades(const QString& texto)
{
    if (!texto.contains(QLatin1Char('&')))
        return texto;
    QString r;
    r.reserve(texto.size());
    qsizetype i = 0;
    while (i < texto.size()) {
        const QChar c = texto[i];
        const qsizetype fim = c == QLatin1Char('&') ? texto.indexOf(QLatin1Char(';'), i) : -1;
        // There must be a name between '&' and ';', and the ';' at most 12 characters on. That
        // fits the longest code point, "&#x10FFFF;", and keeps a distant semicolon in plain text
        // from being taken as the end of an entity.
        if (fim > i + 1 && fim - i <= 12) {
            const QString nome = texto.mid(i + 1, fim - i - 1);
            QString troca;
            if (nome == QLatin1String("amp"))
                troca = QStringLiteral("&");
            else if (nome == QLatin1String("lt"))
                troca = QStringLiteral("<");
            else if (nome == QLatin1String("gt"))
                troca = QStringLiteral(">");
            else if (nome == QLatin1String("quot"))
                troca = QStringLiteral("\"");
            else if (nome == QLatin1String("apos"))
                troca = QStringLiteral("'");
            else if (nome.startsWith(QLatin1Char('#'))) {
                bool ok = false;
                const bool hexa = nome.size() > 1 && (nome[1] == QLatin1Char('x') || nome[1] == QLatin1Char('X'));
                const QString numero = nome.mid(hexa ? 2 : 1);
                // The digits are checked by hand because toUInt is more lenient, for example about
                // blanks around the number. "&#65;" and "&#x41;" both pass and give "A".
                bool soDigitos = !numero.isEmpty();
                for (QChar d : numero)
                    if (!(EhDigito(d) || (hexa && QStringLiteral("abcdefABCDEF").contains(d))))
                        soDigitos = false;
                const uint cp = soDigitos ? numero.toUInt(&ok, hexa ? 16 : 10) : 0;
                // Zero, the surrogate range and numbers past the last Unicode code point are not
                // characters; troca then stays null and the reference remains in the text as
                // written.
                if (ok && cp > 0 && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF)) {
                    const char32_t u = cp;
                    troca = QString::fromUcs4(&u, 1);
                }
            }
            if (!troca.isNull()) {
                r += troca;
                i = fim + 1;
                continue;
            }
        }
        r += c;
        ++i;
    }
    return r;
}

// Text that fits is copied into the object's own array, which saves a heap allocation; a longer
// one is kept as a QString. Clearing FTexto drops what an earlier longer value left behind.
void TextoCampo::DefinirAscii(const char* dados, qsizetype tamanho)
{
    if (tamanho <= kCapacidade) {
        std::copy(dados, dados + tamanho, FAscii);
        FTamanhoAscii = tamanho;
        FTexto.clear();
    } else {
        *this = QString::fromLatin1(dados, tamanho);
    }
}

void TextoCampo::PreencherZeros(int minimo)
{
    if (!EhAscii()) {
        FTexto = campo::PreencherZeros(FTexto, minimo);
    } else if (FTamanhoAscii < minimo && minimo <= kCapacidade) {
        const qsizetype zeros = minimo - FTamanhoAscii;
        // Source and target overlap in the same array, so the copy runs from the end. "45" padded
        // to 5 moves to positions 3 and 4, and three zeros fill the start: "00045".
        std::copy_backward(FAscii, FAscii + FTamanhoAscii, FAscii + minimo);
        std::fill(FAscii, FAscii + zeros, '0');
        FTamanhoAscii = minimo;
    } else if (FTamanhoAscii < minimo) {
        *this = campo::PreencherZeros(ToString(), minimo);
    }
}

// The view points into this object, so it holds only while the object lives and its text is
// unchanged.
QAnyStringView TextoCampo::Vista() const
{
    if (EhAscii())
        return QLatin1StringView(FAscii, FTamanhoAscii);
    return FTexto;
}

QString TextoCampo::ToString() const
{
    return EhAscii() ? QString::fromLatin1(FAscii, FTamanhoAscii) : FTexto;
}

CampoFormatado FormatarCampo(TFiscalTipoCampo tipo, const QVariant& valor, int minimo, int maximo, int ocorrencias,
                             bool suprimirDecimais, QChar decimalChar, Formatador formatador)
{
    CampoFormatado f;
    FormatarCampo(f, tipo, valor, minimo, maximo, ocorrencias, suprimirDecimais, decimalChar, formatador);
    return f;
}

void FormatarCampo(CampoFormatado& f, TFiscalTipoCampo tipo, const QVariant& valor, int minimo, int maximo,
                   int ocorrencias, bool suprimirDecimais, QChar decimalChar, Formatador formatador)
{
    using T = TFiscalTipoCampo;
    // Reset first, because callers may pass the same object for one field after another. minimo,
    // maximo and the emptiness mark would otherwise leak between fields.
    f = CampoFormatado();
    f.minimo = minimo;
    f.maximo = maximo;
    const bool gerador = formatador == Formatador::Gerador;

    const int casas = CasasDecimais(tipo);
    if (casas >= 0) {
        double numero = 0;
        char texto[kTamanhoDecimal];
        int n = -1;
        if (EhCurrency(valor)) {
            const tolv::core::Currency moeda = valor.value<tolv::core::Currency>();
            numero = moeda.toDouble();
            // Gives -1 for amounts beyond its range, which n < 0 below then sends to
            // EscreverDecimal with the same amount as a double.
            n = EscreverMoeda(moeda, casas, texto);
        } else if (!NumeroDoValor(valor, numero)) {
            numero = 0;
        }
        if (n < 0)
            n = EscreverDecimal(numero, casas, texto);
        bool comSeparador = casas > 0;
        if (suprimirDecimais) {
            // A whole number loses its decimals (judged on the double's own text).
            char inteiro[kTamanhoDecimal];
            const int m = EscreverDecimal(numero, casas, inteiro);
            // Judged after rounding: 3.001 with two decimals is written "3.00" and so becomes "3",
            // while 12.5 keeps "12.50". The length drops by the decimals and the separator, hence
            // the extra 1.
            if (casas > 0 && std::all_of(inteiro + m - casas, inteiro + m, [](char c) { return c == '0'; })) {
                n = m - casas - 1;
                std::copy(inteiro, inteiro + n, texto);
                comSeparador = false;
            }
        } else {
            // The limits given count digits and the text also holds a separator, so both grow by
            // one. A minimum of 5 becomes 6, and 12.5 with two decimals is padded to "012.50".
            ++f.minimo;
            ++f.maximo;
        }
        // A printable ASCII separator can replace the point inside the buffer; another character
        // needs the QString way below.
        const bool separadorAscii = decimalChar.unicode() >= 0x20 && decimalChar.unicode() <= 0x7E;
        if (comSeparador && separadorAscii)
            *std::find(texto, texto + n, '.') = static_cast<char>(decimalChar.unicode());
        if (!comSeparador || separadorAscii) {
            f.texto.DefinirAscii(texto, n);
        } else {
            QString outro = QString::fromLatin1(texto, n);
            outro.replace(QLatin1Char('.'), decimalChar);
            f.texto = outro;
        }
        f.texto.PreencherZeros(f.minimo);
        // Tests the value before rounding: 0.001 with two decimals is written "0.00" yet does not
        // count as empty. A zero is empty only where the field may be absent (ocorrencias 0).
        f.vazio = numero == 0 && ocorrencias == 0;
        return;
    }

    switch (tipo) {
    case T::tcStr:
        f.texto = TextoAparado(valor);
        f.vazio = f.texto.isEmpty();
        break;
    case T::tcStrOrig:
        f.texto = TextoDoValor(valor);
        f.vazio = f.texto.isEmpty();
        break;
    case T::tcNumStr: {
        const QString texto = TextoAparado(valor);
        f.vazio = texto.isEmpty();
        // An empty text is not padded, or the zeros would look like a value and hide that nothing
        // was given.
        f.texto = f.vazio ? texto : PreencherZeros(texto, f.minimo);
        break;
    }
    case T::tcEsp: {
        const QString texto = TextoAparado(valor);
        f.texto = texto;
        f.vazio = texto.isEmpty();
        // An empty text is marked invalid too, since it holds no digits.
        f.conteudoInvalido = !SoDigitosNaoVazio(texto);
        break;
    }
    case T::tcInt:
    case T::tcInt64: {
        const bool em32Bits = tipo == T::tcInt;
        qint64 numero = 0;
        // Other kinds go through their text: the double 12.0 reads as "12" and gives 12, while
        // 12.5 is no integer and gives 0. The reset is needed because the first attempt may have
        // stored a value outside 32 bits.
        if (!InteiroDoValor(valor, numero, em32Bits) && !LerInteiro(TextoDoValor(valor), numero, em32Bits))
            numero = 0;
        // The longest qint64 takes 20 characters with its sign, so to_chars has room here.
        char texto[24];
        f.texto.DefinirAscii(texto, std::to_chars(texto, texto + sizeof texto, numero).ptr - texto);
        f.vazio = numero == 0 && ocorrencias == 0;
        f.texto.PreencherZeros(f.minimo);
        break;
    }
    case T::tcDat:
    case T::tcDatHor:
    case T::tcDatCFe:
    case T::tcDatVcto: {
        QDateTime data;
        f.vazio = !DataDoValor(valor, data);
        if (f.vazio)
            break;
        if (tipo == T::tcDat)
            f.texto = data.toString(QStringLiteral("yyyy-MM-dd"));
        else if (tipo == T::tcDatHor)
            f.texto = data.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
        else if (tipo == T::tcDatCFe)
            f.texto = data.toString(QStringLiteral("yyyyMMdd"));
        else
            f.texto = data.toString(QStringLiteral("dd/MM/yyyy"));
        break;
    }
    case T::tcHor:
    case T::tcHorCFe: {
        const QTime hora = HoraDoValor(valor);
        // Midnight counts as no value and leaves no text. Milliseconds are not looked at.
        f.vazio = hora.hour() == 0 && hora.minute() == 0 && hora.second() == 0;
        if (!f.vazio)
            f.texto = hora.toString(tipo == T::tcHor ? QStringLiteral("HH:mm:ss") : QStringLiteral("HHmmss"));
        break;
    }
    case T::tcBool:
        // The two formatters split the types: this one gets text from the other formatter, while
        // tcBoolStr and tcDatHorCFe get theirs from Gerador.
        if (!gerador)
            f.texto = valor.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        break;
    case T::tcBoolStr:
        if (gerador)
            f.texto = valor.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        break;
    case T::tcDatHorCFe:
        if (gerador) {
            QDateTime data;
            f.vazio = !DataDoValor(valor, data);
            if (!f.vazio)
                f.texto = data.toString(QStringLiteral("yyyyMMddHHmmss"));
        }
        break;
    case T::tcDatUSA:
    case T::tcDatBol:
    default:
        break; // written with no text
    }
}

QString MensagemTamanho(const CampoFormatado& campo, int ocorrencias, const QVariant& valor, Formatador formatador)
{
    QString mensagem;
    const qsizetype tamanho = campo.texto.size();
    // Gerador reports a short text from one character on, the other formatter from two. A
    // one-character text under a minimum of 3 therefore gives a message in the first case alone,
    // and an empty one in neither.
    const qsizetype curtoAPartirDe = formatador == Formatador::Gerador ? 1 : 2;
    if (ocorrencias == 1 && campo.vazio && campo.minimo > 0) {
        mensagem = kNenhumValor;
    } else {
        if (tamanho < campo.minimo && tamanho >= curtoAPartirDe)
            mensagem = kTamanhoMenor;
        // Comes after the short test, so the too-long message wins if the limits cross.
        if (tamanho > campo.maximo)
            mensagem = kTamanhoMaior;
    }
    // The value is shown as it was given, before padding or formatting, so the user can recognise
    // it.
    if (!mensagem.isEmpty() && mensagem != kNenhumValor && !campo.vazio)
        mensagem += QStringLiteral(" [") + TextoDoValor(valor) + QStringLiteral("]");
    return mensagem;
}

// True when TratarTexto would hand the text back unchanged, so its answer must stay in step with
// the steps there. It errs on the careful side: a double blank gives false even if the caller
// keeps blanks, which costs a full pass but changes nothing.
bool JaLimpo(const QString& texto, bool escapar)
{
    const qsizetype n = texto.size();
    if (n == 0)
        return true;
    const QChar* c = texto.constData();
    if (c[0] == QLatin1Char(' ') || c[n - 1] == QLatin1Char(' '))
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = c[i].unicode();
        if (u < 32 || u > 126)
            return false;
        // Reading c[i - 1] is within bounds because a blank at position 0 was refused above.
        if (u == ' ' && c[i - 1] == QLatin1Char(' '))
            return false;
        if (escapar && (u == '&' || u == '<' || u == '>' || u == '"' || u == '\''))
            return false;
    }
    return true;
}

QString TratarTexto(bool retirarEspacos, const QString& texto, bool retirarAcentos, bool quebrasLinha,
                    const QString& quebraLinha, bool escapar)
{
    if (JaLimpo(texto, escapar))
        return texto;
    QString t;
    if (retirarAcentos) {
        // Accented letters of the Latin-1 range (the same code points as Windows-1252) become
        // plain letters; anything else outside the printable ASCII range becomes a blank.
        static const char* const kLatin1 = // 192 .. 255
            "AAAAAAACEEEEIIIIDNOOOOOx0UUUUYbBaaaaaaaceeeeiiiionooooo/0uuuuyby";
        // Composed form first: an "e" followed by a combining accent becomes one code point and
        // finds its plain letter, instead of an "e" and a blank. UCS-4 makes a character outside
        // the basic plane one blank, not two.
        const QList<uint> pontos = texto.normalized(QString::NormalizationForm_C).toUcs4();
        t.reserve(pontos.size());
        for (uint cp : pontos) {
            // The table needs one character for each of the 64 codes from 192 to 255, in order,
            // since the code minus 192 is the index.
            if (cp >= 192 && cp <= 255)
                t += QLatin1Char(kLatin1[cp - 192]);
            else if (cp == 8 || cp == 10 || cp == 13 || (cp >= 32 && cp <= 126))
                t += QChar(static_cast<char16_t>(cp));
            else
                t += QLatin1Char(' ');
        }
    } else {
        // Kept as written, within what the layouts' texts hold (the Latin-1 range): a character
        // beyond it, or a control character other than a line break, would only make the schema
        // refuse the document, and becomes a blank as it does with the accents removed.
        const QList<uint> pontos = texto.normalized(QString::NormalizationForm_C).toUcs4();
        t.reserve(pontos.size());
        for (uint cp : pontos) {
            if (cp == 8 || cp == 10 || cp == 13 || (cp >= 32 && cp <= 126) || (cp >= 160 && cp <= 255))
                t += QChar(static_cast<char16_t>(cp));
            else
                t += QLatin1Char(' ');
        }
    }
    // Runs after the character filter, so the entities are built from the final characters. They
    // hold no blanks, so the squeezing below cannot damage them.
    if (escapar)
        t = EscaparXml(t);
    if (retirarEspacos) {
        QString r;
        r.reserve(t.size());
        for (QChar c : t)
            if (!(c == QLatin1Char(' ') && r.endsWith(QLatin1Char(' '))))
                r += c;
        t = r;
    }
    if (quebrasLinha && !Aparar(t).isEmpty()) {
        // The pair goes first; if a lone '\r' were changed before it, a Windows line end would
        // count as two breaks.
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        if (quebraLinha != QLatin1String("\n"))
            t.replace(QLatin1Char('\n'), quebraLinha);
    }
    // Trimmed last, since blanks put in for unsupported characters can stand at either end.
    return Aparar(t);
}

QString FormatarAlerta(const QString& formato, const QString& id, const QString& tag, const QString& descricao,
                       const QString& alerta)
{
    const QString desc = Aparar(descricao);
    // The default template with values free of '%': each mark is met once and no value can form a
    // mark, so the replacements below come to this one concatenation.
    const QChar pct = QLatin1Char('%');
    if (formato == kFormatoAlertaPadrao && !id.contains(pct) && !tag.contains(pct) && !desc.contains(pct) &&
        !alerta.contains(pct)) {
        // Id "A1", tag "x", description "d" and alert "m" give "TAG:%TAGNIVEL% ID:A1/x(d) - m.".
        // The %TAGNIVEL% mark stays in the result on both ways, as no replacement here names it.
        // The 32 reserved characters cover the 25 fixed ones.
        QString linha;
        linha.reserve(32 + id.size() + tag.size() + desc.size() + alerta.size());
        linha.append(QLatin1StringView("TAG:%TAGNIVEL% ID:")).append(id).append(QLatin1Char('/')).append(tag);
        linha.append(QLatin1Char('(')).append(desc).append(QLatin1StringView(") - ")).append(alerta);
        linha.append(QLatin1Char('.'));
        return linha;
    }
    // Reached with another template or a value holding '%'. The marks are replaced one after the
    // other over the whole line, so their order is part of the result when a value itself contains
    // a mark.
    QString linha = formato;
    linha.replace(QStringLiteral("%TAG%"), tag);
    linha.replace(QStringLiteral("%ID%"), id);
    linha.replace(QStringLiteral("%MSG%"), alerta);
    linha.replace(QStringLiteral("%DESCRICAO%"), desc);
    return linha;
}

} // namespace tolv::fiscal::campo
