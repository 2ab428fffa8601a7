#pragma once
// Edit masks in the notation the program's field set-up uses: "<mask>;<literals stored>;<blank>",
// e.g. "000\.000\.000\-00;0;_" (a CPF stored as its eleven digits) or "!99/99/0000;1;_".
//
// Mask characters: 0 and 9 a digit, # a digit or a sign, L and l a letter, A and a a letter or a
// digit, C and c any character; "\" makes the next character a literal; "!", ">" and "<" are
// directives and take no position; every other character is a literal. The second section "0"
// says the value is stored without the literals; anything else (or no section) stores them.
#include <QString>

namespace tolv::ui {

// The text of a value as the mask shows it. A value stored without the literals that is exactly
// the mask's characters (blanks around it ignored) comes back with the literals put in:
// "12345678901" through "000\.000\.000\-00;0;_" is "123.456.789-01". Any other value (another
// length, a character that does not fit its position, the literals already typed in) and every
// value of a mask that stores its literals come back as they are, so no stored text is ever
// shown cut or scrambled.
QString maskedText(const QString& mask, const QString& value);

} // namespace tolv::ui
