#pragma once
// Text helpers shared by the toolkit's tables and validators.
#include <QString>
#include <QStringView>

namespace tolv::toolkit {

// The text without accents and other diacritical marks ("São João" -> "Sao Joao"); "ç" becomes "c".
QString RemoverAcentos(QStringView texto);
// Key for comparing names: accents removed, lower case, typographic apostrophes made plain,
// runs of blanks reduced to one, trimmed. Two names that a person reads as equal give one key.
QString NormalizarNome(QStringView texto);

} // namespace tolv::toolkit
