#pragma once
// The date-times of fiscal documents, events and their printouts as the issuing UF's clock shows
// them.
#include <QDateTime>
#include <QString>
#include <QStringView>

namespace tolv::toolkit {

// The instant in the zone of the UF (letters or IBGE code; 90 and 91 count as DF) from the UF
// table, whatever the computer's zone and the global time-zone setting. A date-time without zone
// counts as the computer's local time; an unknown UF or an invalid date-time is given back as it
// came.
QDateTime DataHoraFiscalUF(const QDateTime& instante, QStringView uf);
QDateTime DataHoraFiscalUF(const QDateTime& instante, int codigoUF);

// The same instant as the user reads it on printouts and screens: "dd/mm/yyyy hh:mm:ss", the date
// "dd/mm/yyyy" or the time "hh:mm:ss" on the UF's clock; empty for an invalid date-time.
QString TextoDataHoraFiscal(const QDateTime& instante, int codigoUF);
QString TextoDataFiscal(const QDateTime& instante, int codigoUF);
QString TextoHoraFiscal(const QDateTime& instante, int codigoUF);

} // namespace tolv::toolkit
