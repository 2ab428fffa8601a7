#pragma once
// The fiscal components of the point-of-sale module, private to the module's room.
#include "fiscal/printing/danfce/FiscalNFeDANFCeFortes.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "platform/devices/FiscalPosPrinter.h"
#include "platform/net/DIVuZize.h"

#include <memory>
#include <optional>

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
    // The session's settings generation (app::GeracaoDadosEmpresa) at which FiscalNFe1 took its
    // secrets (the certificate password and the CSC); none: they are read at the next set-up.
    std::optional<quint64> GeracaoSegredos;
};

} // namespace tolv::pos
