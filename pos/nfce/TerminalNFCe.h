#pragma once
// The sale screen's NFC-e set-up of the terminal: the receipt printer and the certificate's expiry
// warning (the NFC-e folders: app/documentos/PastasNFCe.h).
#include <QString>

class QDate;

namespace tolv::pos {

class TModuloPDV;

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
