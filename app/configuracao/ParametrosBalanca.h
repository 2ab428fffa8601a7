#pragma once
// The serial-scale settings of the point of sale, read from the scale INI by
// TInfFile::GetConfigBalanca and kept by the company session.
#include <QString>

namespace tolv::app {

struct TParametrosBalanca
{
    QString BalancaModelo;     // scale model name, e.g. "balNenhum"
    QString BalancaPorta;      // serial port, e.g. "COM1"
    int BalancaTimeOut = 0;    // milliseconds
    int BalancaVelocidade = 0; // baud
    QString BalancaMascara;    // in-store barcode mask for weighed goods, e.g. "2CCCC0TTTTTTDV"
};

} // namespace tolv::app
