/*
 * Converts instants to the zone chosen by one process-wide setting and writes them as date,
 * date-time or offset text. DefinirFusoHorarioGlobal stores the setting under a lock and also
 * publishes the mode and the parsed manual offset in two atomics. The general route, converter,
 * copies the whole setting and lets Qt convert; DataNoFusoDFe and the tzUF case of DataHoraDFe
 * read the atomics and do the calendar arithmetic themselves. UF zones are cached per thread, each
 * with the last span of constant offset.
 */
#include "platform/toolkit/FusoHorario.h"

#include "platform/core/Errors.h"
#include "platform/toolkit/TabelasReferencia.h"

#include <QHash>

#include <atomic>
#include <limits>
#include <mutex>

namespace tolv::toolkit {

namespace {

// A static inside the function is built at the first call, so the lock also works for code that
// runs during the start-up of other static objects.
std::mutex& travaConfiguracao()
{
    static std::mutex trava;
    return trava;
}

// Hands out a reference to the shared setting, so the caller must hold travaConfiguracao for as
// long as it uses it.
ConfiguracaoFusoHorario& configuracaoGlobal()
{
    static ConfiguracaoFusoHorario configuracao;
    return configuracao;
}

// Copies of the setting for the hot paths, read without the lock.
std::atomic<int> g_modo{static_cast<int>(ModoFusoHorario::tzSistema)};
std::atomic<int> g_offsetManual{0};

// The error cites the code as received, not the 53 that replaces 90 and 91.
const UnidadeFederativa& ufPorCodigo(int codigo)
{
    const int efetivo = (codigo == 90 || codigo == 91) ? 53 : codigo;
    const UnidadeFederativa* uf = BuscarUFPorCodigo(efetivo);
    if (!uf)
        throw tolv::core::ArgumentError(QStringLiteral("Código de UF inválido: %1").arg(codigo));
    return *uf;
}

// Text that reads as a number is taken as a code, so "91" ends up at 53 through ufPorCodigo; other
// text is looked up as letters.
const UnidadeFederativa& ufPorTexto(QStringView texto)
{
    const QStringView t = texto.trimmed();
    bool numero = false;
    const int codigo = t.toInt(&numero);
    if (numero)
        return ufPorCodigo(codigo);
    const UnidadeFederativa* uf = BuscarUFPorSigla(t);
    if (!uf)
        throw tolv::core::ArgumentError(QStringLiteral("UF inválida: \"%1\"").arg(t));
    return *uf;
}

// A UF's zone and the span between two of its transitions last asked about: every instant of the
// span has the same offset, so the documents of a day ask the zone database nothing.
struct FusoUF
{
    QTimeZone zona;
    qint64 inicio = 0; // [inicio, fim) in milliseconds since the epoch; empty at first
    qint64 fim = 0;
    int offset = 0;

    // Answers from the stored span when the instant lies in it, else asks the zone and stores the
    // new span. With inicio and fim both 0 no instant matches, so the first call asks the zone. An
    // invalid instant is passed on without touching the span.
    int OffsetEm(const QDateTime& instante)
    {
        if (!instante.isValid())
            return zona.offsetFromUtc(instante);
        const qint64 ms = instante.toMSecsSinceEpoch();
        if (ms >= inicio && ms < fim)
            return offset;
        offset = zona.offsetFromUtc(instante);
        // The last transition up to the instant and the first one after it.
        const QTimeZone::OffsetData antes = zona.previousTransition(instante.addMSecs(1));
        // The extra millisecond above lets a transition exactly at the instant count as the start.
        // With transitions at 1000 and 5000 and the instant 1000, the span is [1000, 5000). A side
        // without a transition is left open, so a fixed zone is asked once.
        const QTimeZone::OffsetData depois = zona.nextTransition(instante);
        inicio = antes.atUtc.isValid() ? antes.atUtc.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
        fim = depois.atUtc.isValid() ? depois.atUtc.toMSecsSinceEpoch() : std::numeric_limits<qint64>::max();
        return offset;
    }
};

// The reference points into this thread's hash, and inserting another UF may move the entries. Use
// it at once or copy the zone, and do not keep it across calls.
FusoUF& fusoDa(const UnidadeFederativa& uf)
{
    // One QTimeZone per UF and thread (the class is reentrant, not meant to be shared between
    // threads); the system's zone database itself is read once per process.
    thread_local QHash<int, FusoUF> cache;
    auto it = cache.find(uf.Codigo);
    if (it == cache.end()) {
        QTimeZone zona(uf.FusoHorario.toUtf8());
        if (!zona.isValid())
            zona = QTimeZone(uf.OffsetPadrao);
        it = cache.insert(uf.Codigo, FusoUF{zona});
    }
    return it.value();
}

// Read once per thread; a thread that has already asked does not notice a later change of the
// computer's zone.
const QTimeZone& fusoDoSistema()
{
    thread_local const QTimeZone zona = QTimeZone::systemTimeZone();
    return zona;
}

// The UF matters only in tzUF. In tzManual the offset text is parsed again at each call, from the
// copy of the setting.
QDateTime converter(const QDateTime& instante, const UnidadeFederativa& uf)
{
    const ConfiguracaoFusoHorario conf = FusoHorarioGlobal();
    switch (conf.Modo) {
    case ModoFusoHorario::tzUF: return instante.toTimeZone(fusoDa(uf).zona);
    case ModoFusoHorario::tzManual: return instante.toOffsetFromUtc(OffsetManualEmSegundos(conf.TimeZoneStr));
    case ModoFusoHorario::tzSistema: break;
    }
    return instante.toLocalTime();
}

// Writes exactly two characters and no terminator; valor must be from 0 to 99.
void DoisDigitos(char16_t* destino, int valor)
{
    destino[0] = static_cast<char16_t>(u'0' + valor / 10);
    destino[1] = static_cast<char16_t>(u'0' + valor % 10);
}

// The wall clock `offset` seconds ahead of UTC at the instant.
struct Relogio
{
    QDate data;
    QTime hora;
};

Relogio relogioEm(const QDateTime& instante, int offset)
{
    const qint64 segundos = instante.toSecsSinceEpoch() + offset;
    // Rounds down for negative values too, so the seconds left for the time stay between 0 and
    // 86399. The epoch at offset -10800 gives day -1 and 75600 seconds: 31 December 1969, 21:00.
    const qint64 dias = segundos >= 0 ? segundos / 86400 : -((-segundos + 86399) / 86400);
    return {QDate::fromJulianDay(2440588 + dias), // 2440588: 1 January 1970
            QTime(0, 0).addSecs(static_cast<int>(segundos - dias * 86400))};
}

// "yyyy-MM-ddTHH:mm:ss" and the offset, written digit by digit into a buffer; a year outside 1 to
// 9999 goes through Qt's date formatting, which writes it in its own way.
QString textoDFe(QDate data, QTime hora, int offset)
{
    const int ano = data.year();
    // The range keeps ano / 100 within two digits for DoisDigitos. An invalid date has year 0 and
    // leaves here as well.
    if (ano < 1 || ano > 9999 || !hora.isValid())
        return QDateTime(data, hora, Qt::OffsetFromUTC, offset)
                   .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
               FormatarOffsetUTC(offset);
    char16_t texto[19];
    DoisDigitos(texto, ano / 100);
    DoisDigitos(texto + 2, ano % 100);
    texto[4] = u'-';
    DoisDigitos(texto + 5, data.month());
    texto[7] = u'-';
    DoisDigitos(texto + 8, data.day());
    texto[10] = u'T';
    DoisDigitos(texto + 11, hora.hour());
    texto[13] = u':';
    DoisDigitos(texto + 14, hora.minute());
    texto[16] = u':';
    DoisDigitos(texto + 17, hora.second());
    return QString(reinterpret_cast<const QChar*>(texto), 19) + FormatarOffsetUTC(offset);
}

QString textoDFe(const QDateTime& local)
{
    return textoDFe(local.date(), local.time(), local.offsetFromUtc());
}

QString dataHoraDFe(const QDateTime& instante, const UnidadeFederativa& uf)
{
    if (!instante.isValid() || static_cast<ModoFusoHorario>(g_modo.load(std::memory_order_acquire)) != ModoFusoHorario::tzUF)
        return textoDFe(converter(instante, uf));
    // The zone's offset at the instant and the wall clock it gives, without building the converted
    // date and time (the same text, several times faster).
    const int offset = fusoDa(uf).OffsetEm(instante);
    const Relogio relogio = relogioEm(instante, offset);
    return textoDFe(relogio.data, relogio.hora, offset);
}

} // namespace

void DefinirFusoHorarioGlobal(const ConfiguracaoFusoHorario& configuracao)
{
    // The text is parsed before the lock and before anything is stored, so an invalid offset
    // raises ArgumentError and leaves the setting as it was.
    const int offset = configuracao.Modo == ModoFusoHorario::tzManual ? OffsetManualEmSegundos(configuracao.TimeZoneStr) : 0;
    std::lock_guard<std::mutex> guarda(travaConfiguracao());
    configuracaoGlobal() = configuracao;
    // The offset is stored before the mode: a reader that sees the new tzManual through its
    // acquire load also sees the offset that belongs to it.
    g_offsetManual.store(offset, std::memory_order_release);
    g_modo.store(static_cast<int>(configuracao.Modo), std::memory_order_release);
}

ConfiguracaoFusoHorario FusoHorarioGlobal()
{
    std::lock_guard<std::mutex> guarda(travaConfiguracao());
    return configuracaoGlobal();
}

QTimeZone FusoHorarioUF(QStringView uf) { return fusoDa(ufPorTexto(uf)).zona; }
QTimeZone FusoHorarioUF(int codigoUF) { return fusoDa(ufPorCodigo(codigoUF)).zona; }

// Splits the text after the sign by its length: 5 with a colon, 4, or 1 to 2 for hours alone.
// "-03:30" gives -(3 * 3600 + 30 * 60) = -12600, and "-3" gives -10800.
int OffsetManualEmSegundos(QStringView texto)
{
    const QStringView t = texto.trimmed();
    auto invalido = [&] {
        return tolv::core::ArgumentError(QStringLiteral("Fuso horário inválido: \"%1\"").arg(t));
    };
    if (t.size() < 2 || (t[0] != QLatin1Char('+') && t[0] != QLatin1Char('-')))
        throw invalido();
    const int sinal = t[0] == QLatin1Char('-') ? -1 : 1;
    QStringView resto = t.mid(1);
    QStringView horas, minutos;
    if (resto.size() == 5 && resto[2] == QLatin1Char(':')) {
        horas = resto.first(2);
        minutos = resto.mid(3);
    } else if (resto.size() == 4) {
        horas = resto.first(2);
        minutos = resto.mid(2);
    } else if (resto.size() == 2 || resto.size() == 1) {
        horas = resto;
        minutos = u"00";
    } else {
        throw invalido();
    }
    // toInt accepts a sign of its own, so without this check "-+3" would pass as three hours.
    for (QChar c : horas)
        if (c.unicode() < u'0' || c.unicode() > u'9')
            throw invalido();
    for (QChar c : minutos)
        if (c.unicode() < u'0' || c.unicode() > u'9')
            throw invalido();
    const int h = horas.toInt();
    const int m = minutos.toInt();
    if (h > 14 || m > 59)
        throw invalido();
    return sinal * (h * 3600 + m * 60);
}

QString FormatarOffsetUTC(int segundos)
{
    // The sign is kept apart because -1800 / 3600 is 0 and would lose it; this way -1800 gives
    // "-00:30". Seconds short of a full minute are dropped.
    const QChar sinal = segundos < 0 ? QLatin1Char('-') : QLatin1Char('+');
    const int absoluto = segundos < 0 ? -segundos : segundos;
    const int horas = absoluto / 3600;
    if (horas > 99) // never a real offset: written as it comes
        return sinal + QStringLiteral("%1:%2").arg(horas).arg((absoluto % 3600) / 60, 2, 10, QLatin1Char('0'));
    char16_t texto[6] = {sinal.unicode(), 0, 0, u':', 0, 0};
    DoisDigitos(texto + 1, horas);
    DoisDigitos(texto + 4, (absoluto % 3600) / 60);
    return QString(reinterpret_cast<const QChar*>(texto), 6);
}

QDateTime ConverterParaFusoDFe(const QDateTime& instante, QStringView uf)
{
    // The UF is resolved before the mode is looked at, so an unknown one raises ArgumentError even
    // in tzSistema and tzManual.
    return converter(instante, ufPorTexto(uf));
}

QDateTime ConverterParaFusoDFe(const QDateTime& instante, int codigoUF)
{
    return converter(instante, ufPorCodigo(codigoUF));
}

// Takes no lock, and looks the UF up only in tzUF. An instant of 01:30 UTC on 1 May at offset
// -10800 is 22:30 on 30 April, so the month can change with the zone.
QDate DataNoFusoDFe(const QDateTime& instante, int codigoUF)
{
    int offset = 0;
    switch (static_cast<ModoFusoHorario>(g_modo.load(std::memory_order_acquire))) {
    case ModoFusoHorario::tzSistema:
        if (instante.timeSpec() == Qt::LocalTime)
            return instante.date();
        if (!fusoDoSistema().isValid())
            return instante.toLocalTime().date();
        offset = fusoDoSistema().offsetFromUtc(instante);
        break;
    case ModoFusoHorario::tzManual: offset = g_offsetManual.load(std::memory_order_acquire); break;
    case ModoFusoHorario::tzUF: offset = fusoDa(ufPorCodigo(codigoUF)).OffsetEm(instante); break;
    }
    return relogioEm(instante, offset).data;
}

QString OffsetUTCDFe(const QDateTime& instante, QStringView uf)
{
    return FormatarOffsetUTC(ConverterParaFusoDFe(instante, uf).offsetFromUtc());
}

QString DataHoraDFe(const QDateTime& instante, QStringView uf)
{
    return dataHoraDFe(instante, ufPorTexto(uf));
}

QString DataHoraDFe(const QDateTime& instante, int codigoUF)
{
    return dataHoraDFe(instante, ufPorCodigo(codigoUF));
}

QDateTime DataHoraAtualDFe(const ConfiguracaoFusoHorario& configuracao, QStringView uf)
{
    const QDateTime agora = QDateTime::currentDateTime();
    if (configuracao.Modo == ModoFusoHorario::tzSistema)
        return agora;
    // The conversion below reads the global setting, so it must be stored first. It stays in force
    // for the whole process after this call.
    DefinirFusoHorarioGlobal(configuracao);
    return ConverterParaFusoDFe(agora, uf);
}

} // namespace tolv::toolkit
