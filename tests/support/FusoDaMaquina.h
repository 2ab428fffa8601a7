#pragma once
// The computer's time zone (TZ) for the length of a scope, the one before given back at its end.
#include <QByteArray>
#include <QtGlobal>

#include <ctime>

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

// The zones the fiscal-clock tests run under: one behind and one far ahead of the shop's.
inline constexpr const char* kFusosDaMaquina[] = {"UTC", "Asia/Tokyo"};

} // namespace tolv::test
