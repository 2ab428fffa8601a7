#pragma once
// CPF and CNPJ: cleaning, check digits and the usual masks.
//
// The CNPJ may be alphanumeric: its first twelve characters are digits or upper-case letters,
// the last two are always digits. Each character is valued as its ASCII code minus 48, so the
// digits keep their own value and 'A' counts 17, 'B' 18 and so on.
//
// The Validar* functions return the message a screen shows, empty when the value is right;
// the *Valido functions give the same verdict as a Boolean. Both accept the value with or
// without its mask (".", "/", "-" and blanks are ignored).
#include <QString>
#include <QStringView>

namespace tolv::toolkit {

// Only the digits 0-9 of the text.
QString SomenteNumeros(QStringView texto);
// Only the letters A-Z, a-z and the digits 0-9 of the text, in their original case.
QString SomenteAlfanumericos(QStringView texto);
// The text without the mask characters of a CPF/CNPJ (".", "/", "-" and blanks); other
// characters are kept, so that a validator can still reject them.
QString LimparCNPJCPF(QStringView texto);

QString ValidarCNPJ(QStringView cnpj);
QString ValidarCPF(QStringView cpf);
// Tells the two apart by the number of characters left after cleaning: 11 is a CPF,
// anything else is checked as a CNPJ.
QString ValidarCNPJouCPF(QStringView documento);

bool CNPJValido(QStringView cnpj);
bool CPFValido(QStringView cpf);
bool CNPJouCPFValido(QStringView documento);

// "00.000.000/0000-00" when the cleaned value has 14 characters, else the trimmed text as given.
QString FormatarCNPJ(QStringView cnpj);
// "000.000.000-00" when the cleaned value has 11 characters, else the trimmed text as given.
QString FormatarCPF(QStringView cpf);
// By the cleaned length: 11 a CPF, 14 a CNPJ, else the trimmed text as given.
QString FormatarCNPJouCPF(QStringView documento);

// Check digits of the first 12 characters of a CNPJ (two digits as text), empty when one of the
// 12 characters is neither a digit nor an upper-case letter.
QString CalcularDigitosCNPJ(QStringView base12);
// Check digits of the first 9 digits of a CPF (two digits as text), empty when not 9 digits.
QString CalcularDigitosCPF(QStringView base9);

} // namespace tolv::toolkit
