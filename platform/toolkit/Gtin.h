#pragma once
// GTIN-8, GTIN-12, GTIN-13 and GTIN-14: check digit and GS1 prefix.
//
// The prefix check reads the GS1 prefix (the first three digits of the number in its GTIN-13
// form; for a GTIN-14 the digits after the packaging indicator; for a GTIN-8 its first three
// digits) and accepts the ranges that GS1 assigns to its member organisations and to the GS1
// Global Office for trade items (ISSN and ISBN included). Restricted-circulation numbers
// (in-store codes 020-029, 040-049, 200-299; GTIN-8 velocity codes 000-099), coupon and
// refund-receipt ranges and unassigned ranges are refused.
#include <QString>
#include <QStringView>

namespace tolv::toolkit {

// The message a screen shows, empty when the GTIN has 8, 12, 13 or 14 digits and a right check digit.
QString ValidarGTIN(QStringView gtin);
bool GTINValido(QStringView gtin);

// The message a screen shows, empty when the GS1 prefix of the GTIN is an assigned one. The
// number must have one of the four lengths; its check digit is not looked at here.
QString ValidarPrefixoGTIN(QStringView gtin);
bool PrefixoGTINValido(QStringView gtin);

// Check digit of the digits given (all but the last of a GTIN), -1 when the text is not digits.
int CalcularDigitoGTIN(QStringView semDigito);

} // namespace tolv::toolkit
