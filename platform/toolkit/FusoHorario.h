#pragma once
// Time zones of the fiscal documents.
//
// The fiscal date-times (dhEmi, dhEvento, ...) carry the UTC offset of the issuer's UF. Where the
// offset comes from is one process-wide setting, assigned by the NF-e component before each
// generation:
//  - tzSistema: the computer's own zone;
//  - tzUF: the zone of the UF, from the UF table (the IANA zone of its capital, read from the
//    system's time-zone database, so daylight-saving changes follow that database);
//  - tzManual: a fixed offset text such as "-03:00" (also how tests pin the offset).
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTimeZone>

namespace tolv::toolkit {

enum class ModoFusoHorario { tzSistema, tzUF, tzManual };

struct ConfiguracaoFusoHorario
{
    ModoFusoHorario Modo = ModoFusoHorario::tzSistema;
    QString TimeZoneStr; // the fixed offset of tzManual: "-03:00", "-0300" or "-03"
};

// The process-wide setting (thread-safe).
void DefinirFusoHorarioGlobal(const ConfiguracaoFusoHorario& configuracao);
ConfiguracaoFusoHorario FusoHorarioGlobal();

// The zone of a UF (letters, or its IBGE code; 90 and 91 count as DF). When the system's
// time-zone database lacks the zone, a fixed zone with the UF's standard offset. Unknown UF:
// ArgumentError.
QTimeZone FusoHorarioUF(QStringView uf);
QTimeZone FusoHorarioUF(int codigoUF);

// The offset text "+hh:mm"/"-hh:mm" read into seconds; ArgumentError when it is not one.
int OffsetManualEmSegundos(QStringView texto);
// Seconds as "-03:00".
QString FormatarOffsetUTC(int segundos);

// The instant seen in the zone the global setting gives for the UF (the computer's zone, the
// UF's zone or the fixed offset). A date-time without zone counts as the computer's local time.
QDateTime ConverterParaFusoDFe(const QDateTime& instante, QStringView uf);
QDateTime ConverterParaFusoDFe(const QDateTime& instante, int codigoUF);
// The calendar date of the instant in that zone (the fast path of the access key's YYMM).
QDate DataNoFusoDFe(const QDateTime& instante, int codigoUF);
// The UTC offset text of that zone at that instant, e.g. "-03:00".
QString OffsetUTCDFe(const QDateTime& instante, QStringView uf);
// "yyyy-MM-ddThh:mm:ss" + offset (25 characters), the instant in that zone.
QString DataHoraDFe(const QDateTime& instante, QStringView uf);
QString DataHoraDFe(const QDateTime& instante, int codigoUF);

// The current date and time for the web services configured with `configuracao` and `uf`: when
// the mode is not tzSistema the setting becomes the global one and the time is given in the
// configured zone; otherwise the computer's local time.
QDateTime DataHoraAtualDFe(const ConfiguracaoFusoHorario& configuracao, QStringView uf);

} // namespace tolv::toolkit
