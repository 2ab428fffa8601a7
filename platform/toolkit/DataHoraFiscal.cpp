/*
 * Moves instants to the clock of the issuing state and turns them into text. The overloads and
 * text functions share one template helper, which takes the state as letters or number.
 */
#include "platform/toolkit/DataHoraFiscal.h"

#include "platform/core/Errors.h"
#include "platform/core/Formats.h"
#include "platform/toolkit/FusoHorario.h"

namespace tolv::toolkit {

namespace {

template <typename UF>
QDateTime naZonaDa(const QDateTime& instante, UF uf)
{
    if (!instante.isValid())
        return instante;
    try {
        // The offset is asked for this very instant, so daylight saving of that date counts. The
        // instant itself does not change, just its display; an ArgumentError gives the input back.
        return instante.toOffsetFromUtc(FusoHorarioUF(uf).offsetFromUtc(instante));
    } catch (const core::ArgumentError&) {
        return instante;
    }
}

} // namespace

QDateTime DataHoraFiscalUF(const QDateTime& instante, QStringView uf)
{
    return naZonaDa(instante, uf.trimmed());
}

QDateTime DataHoraFiscalUF(const QDateTime& instante, int codigoUF)
{
    return naZonaDa(instante, codigoUF);
}

QString TextoDataHoraFiscal(const QDateTime& instante, int codigoUF)
{
    return instante.isValid() ? core::formatDateTime(naZonaDa(instante, codigoUF)) : QString();
}

QString TextoDataFiscal(const QDateTime& instante, int codigoUF)
{
    return instante.isValid() ? core::formatDate(naZonaDa(instante, codigoUF).date()) : QString();
}

QString TextoHoraFiscal(const QDateTime& instante, int codigoUF)
{
    return instante.isValid() ? core::formatTime(naZonaDa(instante, codigoUF).time()) : QString();
}

} // namespace tolv::toolkit
