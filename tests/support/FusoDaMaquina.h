#pragma once
// The computer's time zone (TZ) for the length of a scope, the one before given back at its end.
#include <QByteArray>
#include <QtGlobal>

#include <ctime>

#include <gtest/gtest.h>

namespace tolv::test {

class FusoDaMaquina
{
public:
    explicit FusoDaMaquina(const char* zona) : FAntes(qgetenv("TZ")), FTinha(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zona);
        tzset();
    }
    ~FusoDaMaquina()
    {
        if (FTinha)
            qputenv("TZ", FAntes);
        else
            qunsetenv("TZ");
        tzset();
    }
    FusoDaMaquina(const FusoDaMaquina&) = delete;
    FusoDaMaquina& operator=(const FusoDaMaquina&) = delete;

private:
    QByteArray FAntes;
    bool FTinha;
};

// Runs `caso` with the machine on each zone the fiscal-clock tests use: one behind and one far
// ahead of the shop's (-03:00), the zone named in the failures.
template <typename F>
void NosFusosDaMaquina(F&& caso)
{
    for (const char* zona : {"UTC", "Asia/Tokyo"}) {
        SCOPED_TRACE(zona);
        FusoDaMaquina fuso(zona);
        caso();
    }
}

} // namespace tolv::test
