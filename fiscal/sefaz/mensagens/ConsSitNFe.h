#pragma once
// The protocol query request consSitNFe of one access key.
#include "fiscal/model/CodigosDFe.h"

#include <QString>

namespace tolv::fiscal {

class TConsSitNFe
{
public:
    TFiscalTipoAmbiente tpAmb = TFiscalTipoAmbiente::taHomologacao;
    QString chNFe;
    QString Versao;

    QString GerarXML() const;
};

} // namespace tolv::fiscal
