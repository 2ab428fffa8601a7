#pragma once
// The NF-e module's component set for NFC-e work: after the company's settings
// (TdmNFe::SetCertificados, which leaves it on model 55 and the NF-e folders) it takes model 65,
// the company's CSC and the NFC-e folders, so an NFC-e is signed with its QR code, sent to,
// queried at and voided by the NFC-e services, and its files and events kept only among the
// NFC-e's.
namespace tolv::fiscal {
class TFiscalNFe;
}

namespace tolv::invoices {

// Model 65, the session company's NFCE_IDCSC, its CSC read in clear and the NFC-e folders
// (app::CriarPastasNFCe).
void ConfigurarComponenteNFCe(fiscal::TFiscalNFe& AFiscalNFe);

// The NF-e module's component (dmNFe) set up again for NFC-e before a SEFAZ operation of an NFC-e
// list (the NFC-e management, the checkout's list of issued sales), from the company's settings as
// the database holds them now (TdmNFe::SetCertificados, then ConfigurarComponenteNFCe): another
// screen may have set it up for NF-e meanwhile, and another terminal may have changed the
// certificate or the CSC.
fiscal::TFiscalNFe& ComponenteNFCeAtual();

} // namespace tolv::invoices
