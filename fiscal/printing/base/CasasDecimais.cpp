#include "fiscal/printing/base/CasasDecimais.h"

#include <algorithm>

namespace tolv::fiscal {

void TCasasDecimais::setqCom(int Value)
{
    FqCom = std::clamp(Value, 0, 4);
}

void TCasasDecimais::setvUnCom(int Value)
{
    FvUnCom = std::clamp(Value, 0, 10);
}

void TCasasDecimais::setAliquota(int Value)
{
    FAliquota = std::clamp(Value, 0, 4);
}

QString TCasasDecimais::MascaraDecimais(int ACasas)
{
    if (ACasas <= 0)
        return QStringLiteral("0");
    return QStringLiteral(",0.") + QString(ACasas, QLatin1Char('0'));
}

} // namespace tolv::fiscal
