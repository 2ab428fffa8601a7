#pragma once
// Money in the program: a signed 64-bit integer counting ten-thousandths (four decimals), so sums
// and differences are exact and never pass through a double.
//
// Rounding rules:
//  - fromDouble and parse keep four decimals, rounding half away from zero;
//  - products and quotients keep four decimals, rounding by ABNT NBR 5891 (a dropped part of
//    exactly one half goes to the even neighbour), computed on 128-bit integers;
//  - rounded(n) / arredondarABNT round to n decimals by ABNT NBR 5891
//    (2,675 -> 2,68; 2,665 -> 2,66; 2,6651 -> 2,67; negatives are symmetric).
// Results that do not fit raise ArgumentError; a division by zero raises ArgumentError.
#include <QString>
#include <QtGlobal>

#include <compare>

namespace tolv::core {

class Currency
{
public:
    static constexpr qint64 Scale = 10000; // 10^4
    static constexpr int Decimals = 4;

    constexpr Currency() noexcept = default;
    // Whole units: Currency(5) is 5,0000. Implicit so that "valor == 0" and "valor + 1" read naturally.
    constexpr Currency(int units) noexcept : raw_(qint64(units) * Scale) {}
    // A double must go through fromDouble, so its rounding is explicit.
    Currency(double) = delete;

    static constexpr Currency fromRaw(qint64 raw) noexcept { Currency c; c.raw_ = raw; return c; }
    static Currency fromInteger(qint64 units);
    // Rounded to four decimals, half away from zero, deciding on the shortest decimal text of the
    // double (so 2.675 is 2,6750 exactly). NaN, infinities and out-of-range values raise ArgumentError.
    static Currency fromDouble(double value);

    constexpr qint64 raw() const noexcept { return raw_; }
    double toDouble() const noexcept;
    constexpr bool isZero() const noexcept { return raw_ == 0; }
    Currency abs() const;

    // Rounded to 0..4 decimals by ABNT NBR 5891.
    Currency rounded(int decimals = 2) const;

    Currency operator-() const;
    Currency& operator+=(Currency other);
    Currency& operator-=(Currency other);
    Currency& operator*=(Currency other) { return *this = *this * other; }
    Currency& operator*=(double quantity) { return *this = *this * quantity; }
    Currency& operator/=(Currency other) { return *this = *this / other; }
    Currency& operator/=(double divisor) { return *this = *this / divisor; }

    friend Currency operator+(Currency a, Currency b) { return a += b; }
    friend Currency operator-(Currency a, Currency b) { return a -= b; }
    friend Currency operator*(Currency a, Currency b);
    // Price times quantity: the quantity is taken at its shortest decimal text (0.333 is 0,333 exactly).
    friend Currency operator*(Currency a, double quantity);
    friend Currency operator*(double quantity, Currency a) { return a * quantity; }
    friend Currency operator/(Currency a, Currency b);
    friend Currency operator/(Currency a, double divisor);

    friend constexpr bool operator==(Currency a, Currency b) noexcept = default;
    friend constexpr std::strong_ordering operator<=>(Currency a, Currency b) noexcept = default;

    // Accepts "1.234,56", "1234,56", "1234.56", "-1,5", "R$ 1.234,56", "-R$ 1,50", "R$ -1,50".
    // With a comma, the comma is the decimal separator and dots are thousands separators; without a
    // comma, a single dot is the decimal separator and several dots are thousands separators.
    // More than four decimals round half away from zero. Raises ConversionError on anything else.
    static Currency parse(const QString& text);
    static bool tryParse(const QString& text, Currency& out) noexcept;

    QString formatMoney() const;                  // "R$ 1.234,56" / "-R$ 1.234,56" (two decimals, ABNT)
    QString formatBR(int decimals = 2) const;     // "1.234,56"
    QString formatXml(int decimals = 2) const;    // "1234.56"

private:
    qint64 raw_ = 0;
};

// ABNT NBR 5891 rounding to 0..4 decimals.
Currency arredondarABNT(Currency value, int decimals = 2);
// a x b, and aPercentual percent of aValor, each rounded once to 0..4 decimals by ABNT NBR 5891
// from the exact value (no intermediate four-decimal step): what a document carries of a price
// times a quantity, or of a rate on a base.
Currency produtoArredondado(Currency a, Currency b, int decimals = 2);
Currency percentualArredondado(Currency aValor, Currency aPercentual, int decimals = 2);
// ABNT NBR 5891 rounding of a double, decided on its shortest decimal text (2.675 gives 2.68).
// decimals may be 0..15; NaN and infinities are returned unchanged.
double arredondarABNT(double value, int decimals);

} // namespace tolv::core
