#include "fiscal/sefaz/nfe/DANFeNFe.h"

#include "fiscal/sefaz/nfe/FiscalNFe.h"

namespace tolv::fiscal {

IDANFeNFe::~IDANFeNFe()
{
    setFiscalNFe(nullptr);
}

void IDANFeNFe::setFiscalNFe(TFiscalNFe* Value)
{
    if (Value) {
        Value->setDANFE(this);
    } else if (FFiscalNFe) {
        TFiscalNFe* componente = FFiscalNFe;
        if (componente->FDANFE == this)
            componente->setDANFE(nullptr);
        FFiscalNFe = nullptr;
    }
}

} // namespace tolv::fiscal
