#pragma once
// The NF-e module's component set for NFC-e work: after the company's settings
// (TdmNFe::SetCertificados, which leaves it on model 55) it takes model 65 and the company's CSC,
// so an NFC-e is signed with its QR code and sent to, queried at and voided by the NFC-e services.
namespace tolv::fiscal {
class TFiscalNFe;
}

namespace tolv::invoices {

// Model 65, the company's NFCE_IDCSC and its CSC read in clear.
void ConfigurarComponenteNFCe(fiscal::TFiscalNFe& AFiscalNFe);

} // namespace tolv::invoices
