#pragma once
// What the NF-e editor's "F3 | Transmitir" asks of the NF-e issuing, which is built over the editor
// (it composes, signs and sends through the NF-e data module): the issuing installs itself here
// when the invoice screens are registered, and the editor calls it with its sale.
#include <QString>

#include <functional>

namespace tolv::invoices {

// How the issue ended, as far as the editor reacts to it.
enum class TTransmissaoNFe {
    Concluida,      // issued (authorised or in contingency) and closed: the editor closes
    Interrompida,   // stopped or not authorised: the editor stays as it is
    SemReferencia,  // the referenced key is missing: its tab and field
    SemParcelas,    // the instalments are missing: the payment tab
    SemDadosCartao, // the card data is missing: the payment tab and the card box
};

// aDireito: the NF-e list's right the editor works under ("INCLUIR" or "ALTERAR"), asked again by
// the issue after its confirmation.
using TTransmitirNFe = std::function<TTransmissaoNFe(int aVenda, const QString& aDireito)>;

// Installs the issuing (an empty function removes it).
void DefinirTransmissaoNFe(TTransmitirNFe aTransmitir);
// The installed issuing; empty when there is none.
const TTransmitirNFe& TransmissaoNFe();

} // namespace tolv::invoices
