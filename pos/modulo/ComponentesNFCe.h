#pragma once
// The fiscal components of the point-of-sale module, private to the module's room.
#include "fiscal/printing/danfce/FiscalNFeDANFCeFortes.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "platform/devices/FiscalPosPrinter.h"
#include "platform/net/DIVuZize.h"

#include <memory>

namespace tolv::pos {

struct TComponentesNFCe
{
    TComponentesNFCe();
    ~TComponentesNFCe();

    net::TDIVuZize DIVuZize1; // the mail of the NF-e e-mails, set by the sale closing
    fiscal::TFiscalNFe FiscalNFe1;
    devices::TFiscalPosPrinter FiscalPosPrinter1;
    std::unique_ptr<fiscal::TFiscalNFeDANFCEClass> FiscalNFeDANFeESCPOS1;
    fiscal::TFiscalNFeDANFCeFortes FiscalNFeDANFCeFortes1;
};

} // namespace tolv::pos
