#pragma once
// The sale screen's NFC-e set-up of the terminal: the NFC-e folders, the receipt printer and the
// certificate's expiry warning.
#include <QString>

class QDate;

namespace tolv::fiscal {
class TFiscalNFe;
} // namespace tolv::fiscal

namespace tolv::pos {

class TModuloPDV;

// Creates every folder of app::CaminhosNFCe(); the component takes the first five as its schema,
// voiding, document, event and saving folders.
void CriarPastasNFCe(fiscal::TFiscalNFe& aFiscalNFe);

// The module's receipt-printer DANFCe becomes the component's DANFE with the system text
// "Tolv - PDV | NFC-e", and the module's receipt printer takes the terminal's MODELOESCPOS and
// PORTAESCPOS, 48 columns, 7 lines between receipts, a 10 s time-out and the paper cut.
void NFCePreparaImpressora(TModuloPDV& aModulo);

// The sale screen's warning about the certificate's expiry, on a fiscal terminal whose company
// names an existing certificate file: when the certificate (loaded by the module's component, set
// up by SetCertificado) expires at most 30 days after aHoje, the text to show; else empty. A
// certificate that cannot be read gives no warning.
QString AvisoVencimentoCertificado(TModuloPDV& aModulo, const QDate& aHoje);

} // namespace tolv::pos
