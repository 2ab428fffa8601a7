/*
 * Limits the decimal counts a printout may use, finds how many decimals a quantity needs and
 * builds masks from a count.
 */
#include "fiscal/printing/base/CasasDecimais.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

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

int TCasasDecimais::CasasSignificativas(double AValor)
{
    // Works in ten-thousandths: 0.456 becomes 4560, drops one zero and leaves 3; 0 drops all four.
    qint64 decimos = std::llround(std::fabs(AValor) * 10000.0);
    int casas = 4;
    while (casas > 0 && decimos % 10 == 0) {
        decimos /= 10;
        --casas;
    }
    return casas;
}

QString TCasasDecimais::MascaraDecimais(int ACasas)
{
    if (ACasas <= 0)
        return QStringLiteral("0");
    return QStringLiteral(",0.") + QString(ACasas, QLatin1Char('0'));
}

} // namespace tolv::fiscal
