#pragma once
// How much memory a step of a test takes at its highest: the process's peak resident size is set
// back to its current size (Linux's clear_refs), and what the peak rose by afterwards is what the
// step held at once, freed or not. The peak is the whole process's: other threads add to it.
#include <QByteArray>
#include <QFile>
#include <QRegularExpression>

namespace tolv::test {

class PicoDeMemoria
{
public:
    // Starts the measure; false when the system does not let the peak be set back.
    bool Iniciar()
    {
        QFile limpar(QStringLiteral("/proc/self/clear_refs"));
        if (!limpar.open(QIODevice::WriteOnly) || limpar.write("5") != 1)
            return false;
        limpar.close();
        inicioKB_ = Linha("VmRSS");
        return inicioKB_ > 0;
    }

    // How far the peak rose above the size at Iniciar, in KB.
    qint64 SubidaKB() const { return Linha("VmHWM") - inicioKB_; }

private:
    static qint64 Linha(const char* nome)
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        const QRegularExpression linha(QLatin1String(nome) + QStringLiteral(":\\s+(\\d+) kB"));
        return linha.match(QString::fromLatin1(status.readAll())).captured(1).toLongLong();
    }

    qint64 inicioKB_ = 0;
};

} // namespace tolv::test
