/*
 * Does fixed-point arithmetic, rounding and text conversion on a 64-bit count of ten-thousandths.
 * Products, quotients and roundings are computed on 128 bits, rounded by divRound and brought back
 * through toRaw, which refuses what does not fit. Doubles come in through decompose, which reads
 * their shortest decimal text as digits and a power of ten, so binary noise does not decide a
 * rounding. Sums and differences stay on 64 bits with an overflow check. The helpers keep no state
 * between calls.
 */
#include "platform/core/Currency.h"

#include "platform/core/Errors.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace tolv::core {

namespace {

using Int128 = __int128;

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

// The two modes differ only on an exact half: 2,5 gives 2 with HalfEven and 3 with HalfAway.
enum class Mode { HalfEven, HalfAway };

[[noreturn]] void throwRange()
{
    throw ArgumentError(QStringLiteral("Valor monetário fora do intervalo permitido."));
}

[[noreturn]] void throwDivByZero()
{
    throw ArgumentError(QStringLiteral("Divisão por zero em valor monetário."));
}

// The limit of 38 comes from the type: 10^38 still fits in a signed 128-bit integer and 10^39 does
// not.
Int128 pow10(int n) // 0 <= n <= 38
{
    Int128 r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

// num / den rounded to an integer; den > 0.
Int128 divRound(Int128 num, Int128 den, Mode mode)
{
    // Division truncates toward zero, so rounding can only keep q or move it one step away from
    // zero. With 26650 / 100, q is 266 and the remainder 50 is an exact half: HalfEven keeps the
    // even 266, while 26750 / 100 goes from 267 to 268.
    Int128 q = num / den;
    Int128 r = num % den; // same sign as num
    if (r == 0)
        return q;
    const Int128 absR = r < 0 ? -r : r;
    const Int128 rest = den - absR; // compares 2*absR with den without overflowing
    bool away;
    if (absR > rest)
        away = true;
    else if (absR < rest)
        away = false;
    else
        away = (mode == Mode::HalfAway) || (q % 2 != 0);
    // The sign comes from num, because q may be 0 and carry none: -7 / 10 has q = 0 and must
    // become -1.
    if (away)
        q += (num < 0) ? -1 : 1;
    return q;
}

// The way back from 128 to 64 bits: the range is tested before the cast, which would otherwise
// drop the high bits silently.
qint64 toRaw(Int128 v)
{
    if (v > kMax || v < kMin)
        throwRange();
    return static_cast<qint64>(v);
}

void checkDecimals(int decimals)
{
    if (decimals < 0 || decimals > Currency::Decimals)
        throw ArgumentError(QStringLiteral("Número de casas decimais inválido: %1.").arg(decimals));
}

// A finite double as D * 10^exp, D taken from its shortest decimal text (at most 17 digits).
struct DecimalParts
{
    bool negative = false;
    qint64 digits = 0;
    int exponent = 0;
};

// Needs a finite value, which the callers check first, since the loop takes every character but
// the dot as a digit. For 2.675 the text is "2.675e+00": the digits become 2675 with three after
// the dot, so the exponent is 0 - 3 = -3.
DecimalParts decompose(double value)
{
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const std::string text(buf, res.ptr);
    DecimalParts parts;
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') {
        parts.negative = true;
        ++i;
    }
    int fractionDigits = 0;
    bool afterDot = false;
    for (; i < text.size() && text[i] != 'e'; ++i) {
        if (text[i] == '.') {
            afterDot = true;
            continue;
        }
        parts.digits = parts.digits * 10 + (text[i] - '0');
        if (afterDot)
            ++fractionDigits;
    }
    int exp10 = 0;
    if (i < text.size() && text[i] == 'e') {
        ++i;
        const char* first = text.data() + i;
        // from_chars does not accept a leading '+', which to_chars writes for exponents of zero
        // and above.
        if (*first == '+')
            ++first;
        std::from_chars(first, text.data() + text.size(), exp10);
    }
    parts.exponent = exp10 - fractionDigits;
    return parts;
}

// D * 10^exp scaled so that one unit is 10^-scaleDecimals, rounded by mode.
Int128 scaleParts(const DecimalParts& p, int scaleDecimals, Mode mode, bool& overflow)
{
    overflow = false;
    // For 2.675 at four decimals the shift is -3 + 4 = 1, giving 2675 * 10 = 26750 with no
    // rounding. For 0.00005 it is -5 + 4 = -1, so 5 / 10 is rounded, and HalfAway makes it 1.
    const int shift = p.exponent + scaleDecimals;
    Int128 mag;
    if (p.digits == 0) {
        mag = 0;
    } else if (shift >= 0) {
        // With at least one digit, 10^21 is already beyond 64 bits. Up to a shift of 20 the
        // product stays below 10^37 and fits in 128 bits; the caller's toRaw then checks the final
        // range.
        if (shift > 20) {
            overflow = true;
            return 0;
        }
        mag = Int128(p.digits) * pow10(shift);
    } else if (-shift > 37) {
        mag = 0; // digits < 10^17, far below half a unit
    } else {
        mag = divRound(Int128(p.digits), pow10(-shift), mode);
    }
    return p.negative ? -mag : mag;
}

// Multiplies raw by D * 10^exp and rounds to raw units (HalfEven).
qint64 multiplyRaw(qint64 raw, const DecimalParts& p)
{
    if (raw == 0 || p.digits == 0)
        return 0;
    Int128 prod = Int128(raw) * Int128(p.digits); // |prod| < 9.3e18 * 1e17 < 1e36
    if (p.negative)
        prod = -prod;
    if (p.exponent >= 0) {
        if (p.exponent > 19)
            throwRange();
        const Int128 f = pow10(p.exponent);
        const Int128 limit = Int128(kMax) + 1;
        if (prod / f >= limit || prod / f <= -limit)
            throwRange();
        return toRaw(prod * f);
    }
    // The product is below 10^36, so divided by 10^38 or more it is far under half a unit. This
    // also keeps pow10 within its limit.
    if (-p.exponent > 37)
        return 0;
    // 10,00 times 0.333 is 100000 * 333 / 10^3 = 33300, that is 3,3300.
    return toRaw(divRound(prod, pow10(-p.exponent), Mode::HalfEven));
}

QString groupThousands(const QString& digits, QChar sep)
{
    QString out;
    out.reserve(digits.size() + digits.size() / 3);
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        // A separator goes in where the number of digits still to write is a multiple of three:
        // "1234567" gets one before the 2 and one before the 5. The text must carry no sign.
        if (i > 0 && (n - i) % 3 == 0)
            out += sep;
        out += digits[i];
    }
    return out;
}

// Rounds to decimals (ABNT) and writes sign, integer part (grouped when sep is set) and fraction.
QString formatRaw(qint64 raw, int decimals, QChar decimalSep, QChar groupSep, bool group)
{
    checkDecimals(decimals);
    const Int128 unit = pow10(Currency::Decimals - decimals);
    const Int128 rounded = divRound(Int128(raw), unit, Mode::HalfEven); // in 10^-decimals
    // The sign is read after rounding, so -0,004 at two decimals is written "0,00" and not
    // "-0,00".
    const bool negative = rounded < 0;
    Int128 mag = negative ? -rounded : rounded;
    const Int128 fracDiv = pow10(decimals);
    Int128 intPart = mag / fracDiv;
    Int128 frac = mag % fracDiv;

    std::string intDigits;
    // Runs at least once, so an integer part of zero is still written as "0".
    do {
        intDigits.insert(intDigits.begin(), char('0' + int(intPart % 10)));
        intPart /= 10;
    } while (intPart > 0);

    QString result;
    if (negative)
        result += QLatin1Char('-');
    const QString intText = QString::fromLatin1(intDigits.data(), qsizetype(intDigits.size()));
    result += group ? groupThousands(intText, groupSep) : intText;
    if (decimals > 0) {
        std::string fracDigits(std::size_t(decimals), '0');
        for (int i = decimals - 1; i >= 0; --i) {
            // Filled from the right over a text of zeros, so a fraction of 5 at two decimals comes
            // out as "05".
            fracDigits[std::size_t(i)] = char('0' + int(frac % 10));
            frac /= 10;
        }
        result += decimalSep;
        result += QString::fromLatin1(fracDigits.data(), qsizetype(fracDigits.size()));
    }
    return result;
}

// Parsing; returns false on malformed text, sets rangeError when the number does not fit.
bool parseRaw(const QString& text, qint64& out, bool& rangeError)
{
    rangeError = false;
    QString s;
    s.reserve(text.size());
    for (QChar c : text)
        if (!c.isSpace())
            s += c;

    qsizetype i = 0;
    bool negative = false;
    bool signSeen = false;
    // Takes one optional sign and fails on a second one. It runs before and after "R$", sharing
    // signSeen, so "-R$ 1" and "R$ -1" pass but "-R$ -1" does not.
    auto takeSign = [&] {
        if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+'))) {
            if (signSeen)
                return false;
            negative = s[i] == QLatin1Char('-');
            signSeen = true;
            ++i;
        }
        return true;
    };
    if (!takeSign())
        return false;
    if (s.mid(i, 2).compare(QLatin1String("R$"), Qt::CaseInsensitive) == 0) {
        i += 2;
        if (!takeSign())
            return false;
    }
    const QString body = s.mid(i);
    if (body.isEmpty())
        return false;

    const qsizetype comma = body.indexOf(QLatin1Char(','));
    QString intText;
    QString fracText;
    if (comma >= 0) {
        if (body.indexOf(QLatin1Char(','), comma + 1) >= 0)
            return false;
        intText = body.left(comma);
        fracText = body.mid(comma + 1);
        if (fracText.contains(QLatin1Char('.')))
            return false;
        intText.remove(QLatin1Char('.'));
    } else {
        const qsizetype dots = body.count(QLatin1Char('.'));
        if (dots == 1) {
            const qsizetype dot = body.indexOf(QLatin1Char('.'));
            intText = body.left(dot);
            fracText = body.mid(dot + 1);
        } else {
            intText = body;
            intText.remove(QLatin1Char('.'));
        }
    }
    // A lone separator has no digits and is refused, while ",5" and "5," are accepted with the
    // empty side as zero.
    if (intText.isEmpty() && fracText.isEmpty())
        return false;
    // Compared with '0' and '9' rather than through QChar::isDigit, which also accepts digits of
    // other scripts that the subtraction of '0' below would turn into wrong values.
    for (QChar c : intText)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    for (QChar c : fracText)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;

    Int128 mag = 0;
    for (QChar c : intText) {
        mag = mag * 10 + (c.unicode() - '0');
        // Tested at each digit, so a very long number stops here before it can overflow 128 bits.
        // The four decimals added next multiply it by only 10^4.
        if (mag > Int128(kMax)) {
            rangeError = true;
            return false;
        }
    }
    for (int k = 0; k < Currency::Decimals; ++k) {
        const int d = k < fracText.size() ? fracText[k].unicode() - '0' : 0;
        mag = mag * 10 + d;
    }
    // Rounding half away from zero needs only the fifth decimal: 1,00005 gives 1,0001 and 1,000049
    // gives 1,0000. The sign is applied afterwards, so negatives round the same way.
    if (fracText.size() > Currency::Decimals && fracText[Currency::Decimals].unicode() >= '5')
        mag += 1; // half away from zero
    if (negative)
        mag = -mag;
    // Checked with the sign in place, since the lowest value has a magnitude one above the
    // highest.
    if (mag > Int128(kMax) || mag < Int128(kMin)) {
        rangeError = true;
        return false;
    }
    out = static_cast<qint64>(mag);
    return true;
}

} // namespace

Currency Currency::fromInteger(qint64 units)
{
    return fromRaw(toRaw(Int128(units) * Scale));
}

Currency Currency::fromDouble(double value)
{
    if (!std::isfinite(value))
        throw ArgumentError(QStringLiteral("Valor monetário inválido (não é um número finito)."));
    bool overflow = false;
    const Int128 raw = scaleParts(decompose(value), Decimals, Mode::HalfAway, overflow);
    if (overflow)
        throwRange();
    return fromRaw(toRaw(raw));
}

double Currency::toDouble() const noexcept
{
    // Integer and fraction separately keep full precision for large amounts.
    return double(raw_ / Scale) + double(raw_ % Scale) / double(Scale);
}

Currency Currency::abs() const
{
    // Goes through the unary minus, so the lowest value, which has no positive counterpart, raises
    // here too.
    return raw_ < 0 ? -*this : *this;
}

Currency Currency::rounded(int decimals) const
{
    checkDecimals(decimals);
    if (decimals == Decimals)
        return *this;
    const Int128 unit = pow10(Decimals - decimals);
    // Rounding up can leave the range even though the input was in it: the largest amount,
    // 922337203685477,5807, raises at one decimal because ,6 no longer fits.
    return fromRaw(toRaw(divRound(Int128(raw_), unit, Mode::HalfEven) * unit));
}

Currency Currency::operator-() const
{
    if (raw_ == kMin)
        throwRange();
    return fromRaw(-raw_);
}

Currency& Currency::operator+=(Currency other)
{
    // The built-in reports the overflow, which a plain signed addition would leave undefined.
    if (__builtin_add_overflow(raw_, other.raw_, &raw_))
        throwRange();
    return *this;
}

Currency& Currency::operator-=(Currency other)
{
    if (__builtin_sub_overflow(raw_, other.raw_, &raw_))
        throwRange();
    return *this;
}

Currency operator*(Currency a, Currency b)
{
    // Both factors carry the scale, so the product counts 10^-8 and one scale is divided out: 2,5
    // * 1,1 is 25000 * 11000 / 10000 = 27500, that is 2,7500.
    const Int128 prod = Int128(a.raw_) * Int128(b.raw_);
    return Currency::fromRaw(toRaw(divRound(prod, Currency::Scale, Mode::HalfEven)));
}

Currency operator*(Currency a, double quantity)
{
    if (!std::isfinite(quantity))
        throw ArgumentError(QStringLiteral("Quantidade inválida (não é um número finito)."));
    return Currency::fromRaw(multiplyRaw(a.raw_, decompose(quantity)));
}

Currency operator/(Currency a, Currency b)
{
    if (b.raw_ == 0)
        throwDivByZero();
    // The scales of the two amounts cancel out, so the numerator is multiplied by one first: 10,00
    // / 3,00 is 100000 * 10000 / 30000, rounded to 33333, that is 3,3333.
    Int128 num = Int128(a.raw_) * Currency::Scale;
    Int128 den = b.raw_;
    // divRound needs a positive denominator, so both signs are turned, which leaves the quotient
    // the same.
    if (den < 0) {
        num = -num;
        den = -den;
    }
    return Currency::fromRaw(toRaw(divRound(num, den, Mode::HalfEven)));
}

Currency operator/(Currency a, double divisor)
{
    if (!std::isfinite(divisor))
        throw ArgumentError(QStringLiteral("Divisor inválido (não é um número finito)."));
    if (divisor == 0.0)
        throwDivByZero();
    // a / (D * 10^e) = a * 10^-e / D
    const DecimalParts p = decompose(divisor);
    Int128 num = a.raw_;
    Int128 den = p.digits;
    if (p.negative)
        num = -num;
    // For 10,00 / 0.25 the divisor is 25 * 10^-2, so e is 2 and the result is 100000 * 100 / 25 =
    // 400000, that is 40,0000.
    int e = -p.exponent;
    if (e > 0) {
        // Multiply the numerator; |raw| < 9.3e18, so up to 10^19 keeps it below 1e38.
        if (e > 19) {
            // Quotient magnitude is at least |raw| * 10^(e-17): out of range unless raw is 0.
            if (a.raw_ != 0)
                throwRange();
            return Currency();
        }
        num *= pow10(e);
    } else if (e < 0) {
        if (-e > 20)
            return Currency::fromRaw(toRaw(divRound(num, den * pow10(20), Mode::HalfEven))); // rounds to 0
        // The digits are below 10^17 and the power at most 10^20, so the denominator stays under
        // 10^37.
        den *= pow10(-e);
    }
    return Currency::fromRaw(toRaw(divRound(num, den, Mode::HalfEven)));
}

Currency Currency::parse(const QString& text)
{
    qint64 raw = 0;
    bool rangeError = false;
    if (!parseRaw(text, raw, rangeError)) {
        if (rangeError)
            throw ConversionError(QStringLiteral("Valor fora do intervalo permitido: \"%1\".").arg(text));
        throw ConversionError(QStringLiteral("\"%1\" não é um valor monetário válido.").arg(text));
    }
    return fromRaw(raw);
}

bool Currency::tryParse(const QString& text, Currency& out) noexcept
{
    qint64 raw = 0;
    bool rangeError = false;
    // The function is noexcept, so an exception such as a failed allocation must end here as a
    // plain false. On failure out keeps its old value.
    try {
        if (!parseRaw(text, raw, rangeError))
            return false;
    } catch (...) {
        return false;
    }
    out = fromRaw(raw);
    return true;
}

QString Currency::formatMoney() const
{
    QString body = formatRaw(raw_, 2, QLatin1Char(','), QLatin1Char('.'), true);
    // Moves the minus in front of the currency sign: "-1.234,56" becomes "-R$ 1.234,56".
    if (body.startsWith(QLatin1Char('-')))
        return QStringLiteral("-R$ ") + body.mid(1);
    return QStringLiteral("R$ ") + body;
}

QString Currency::formatBR(int decimals) const
{
    return formatRaw(raw_, decimals, QLatin1Char(','), QLatin1Char('.'), true);
}

QString Currency::formatXml(int decimals) const
{
    return formatRaw(raw_, decimals, QLatin1Char('.'), QChar(), false);
}

Currency arredondarABNT(Currency value, int decimals)
{
    return value.rounded(decimals);
}

Currency produtoArredondado(Currency a, Currency b, int decimals)
{
    checkDecimals(decimals);
    // raw x raw is the product in units of 10^-8.
    const Int128 exato = Int128(a.raw()) * Int128(b.raw());
    // Rounding once matters: 0,0710 x 0,0705 is exactly 0,0050055 and gives 0,01 here, while
    // operator* first makes it 0,0050, a tie that rounded then takes to 0,00. The multiplication
    // after it brings the result back to ten-thousandths.
    const Int128 q = divRound(exato, pow10(2 * Currency::Decimals - decimals), Mode::HalfEven);
    return Currency::fromRaw(toRaw(q * pow10(Currency::Decimals - decimals)));
}

Currency percentualArredondado(Currency aValor, Currency aPercentual, int decimals)
{
    checkDecimals(decimals);
    const Int128 exato = Int128(aValor.raw()) * Int128(aPercentual.raw());
    // The extra factor of 100 turns the percentage into a fraction within the same single
    // rounding. 18% of 10,25 is 102500 * 180000 / 10^8 = 184.5, a tie that goes to the even 184,
    // that is 1,84.
    const Int128 q = divRound(exato, pow10(2 * Currency::Decimals - decimals) * 100, Mode::HalfEven);
    return Currency::fromRaw(toRaw(q * pow10(Currency::Decimals - decimals)));
}

double arredondarABNT(double value, int decimals)
{
    // These values return before the check of decimals and never reach decompose, which cannot
    // read the text of a NaN or an infinity.
    if (!std::isfinite(value) || value == 0.0)
        return value;
    if (decimals < 0 || decimals > 15)
        throw ArgumentError(QStringLiteral("Número de casas decimais inválido: %1.").arg(decimals));
    const DecimalParts p = decompose(value);
    const int shift = p.exponent + decimals;
    if (shift >= 0)
        return value; // already has no more decimals than asked
    // For 2.675 at two decimals the shift is -3 + 2 = -1, so 2675 / 10 is a tie and goes from the
    // odd 267 to 268; the text "268e-2" then reads back as 2.68.
    Int128 q = (-shift > 37) ? 0 : divRound(Int128(p.digits), pow10(-shift), Mode::HalfEven);
    // q * 10^-decimals, converted through its exact decimal text.
    std::string digits;
    do {
        digits.insert(digits.begin(), char('0' + int(q % 10)));
        q /= 10;
    } while (q > 0);
    std::string text = (p.negative ? "-" : "") + digits + "e-" + std::to_string(decimals);
    double result = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), result);
    return result;
}

} // namespace tolv::core
