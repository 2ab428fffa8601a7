#pragma once
// The NFC-e folders of a component: every road that writes an NFC-e's files (the checkout, the
// NFC-e management, the checkout's list) points its component at them, so an NFC-e, its
// processed document and its events are kept only under the NFC-e folders of the base folder,
// never among the NF-e's.
namespace tolv::fiscal {
class TFiscalNFe;
} // namespace tolv::fiscal

namespace tolv::app {

// Creates every folder of CaminhosNFCe(); the component takes the first five as its schema,
// voiding, document, event and saving folders, and saves its events.
void CriarPastasNFCe(fiscal::TFiscalNFe& aFiscalNFe);

} // namespace tolv::app
