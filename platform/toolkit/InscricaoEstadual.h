#pragma once
// State registration (Inscrição Estadual): check digits and masks of the 27 UFs.
//
// The value may carry its mask (".", "-", "/" and blanks are ignored). "ISENTO" (upper case,
// blanks around it ignored) is accepted for every UF: the NF-e layout allows it where the
// holder has no registration, and callers that must refuse it test for it themselves.
#include <QString>
#include <QStringView>

namespace tolv::toolkit {

// The message a screen shows, empty when the registration is valid for the UF.
QString ValidarInscricaoEstadual(QStringView ie, QStringView uf);
// True when ValidarInscricaoEstadual finds nothing wrong.
bool ValidarIE(QStringView ie, QStringView uf);
// The registration in the mask its UF uses; "ISENTO" and values of unknown length come back
// trimmed and otherwise unchanged.
QString FormatarIE(QStringView ie, QStringView uf);

} // namespace tolv::toolkit
