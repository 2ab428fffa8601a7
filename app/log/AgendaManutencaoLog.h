#pragma once
// When the log maintenance (TGerenciadorLog::ExecutarManutencao) is due: once a day, at the first
// tick of the main window's maintenance timer from 02:00:00 on. A program left running overnight
// runs it in the quiet hours; one started later in the day runs it at its first tick, and again
// the next day after 02:00.
#include <QDate>
#include <QDateTime>
#include <QTime>

namespace tolv::app {

class TAgendaManutencaoLog
{
public:
    static QTime Inicio() { return QTime(2, 0, 0); }

    // True when the maintenance has not run on AAgora's day and the time is 02:00:00 or later.
    bool Devida(const QDateTime& AAgora) const
    {
        return AAgora.time() >= Inicio() && FUltimoDia != AAgora.date();
    }
    // Records the run of that day.
    void Executada(const QDate& ADia) { FUltimoDia = ADia; }
    const QDate& UltimoDia() const { return FUltimoDia; }

private:
    QDate FUltimoDia;
};

} // namespace tolv::app
