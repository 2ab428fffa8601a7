#pragma once
// Brazilian postcode (CEP): cleaning, checking and the "00000-000" mask.
#include <QString>
#include <QStringView>

namespace tolv::toolkit {

// Only the digits of the text.
QString LimparCEP(QStringView cep);
// The message a screen shows, empty when the cleaned postcode has exactly 8 digits and is not
// all zeros. Only ".", "-" and blanks may accompany the digits.
QString ValidarCEP(QStringView cep);
bool CEPValido(QStringView cep);
// "00000-000" for 8 cleaned digits; any other input comes back trimmed and unchanged.
QString FormatarCEP(QStringView cep);
// The same from the integer form the NF-e writes (leading zeros restored); empty for 0.
QString FormatarCEP(int cep);

} // namespace tolv::toolkit
