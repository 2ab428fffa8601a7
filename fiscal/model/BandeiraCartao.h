#pragma once
// A card brand as the card brand register keeps it (CAD_BANDEIRACARTAO.IDFISCAL): its place in the
// layout's tBand table. The NF-e and the NFC-e composers declare the brand a sale's card names.
#include "fiscal/model/CodigosNFe.h"

namespace tolv::fiscal {

// The brand at position aPosicao of the layout's tBand table (0 Visa, 1 MasterCard, ..., 27
// Outros), as the card brand register keeps it (IDFISCAL): a position past the table is "Outros",
// a negative one no brand.
inline TnfBandeiraCartao BandeiraCartaoDaPosicao(int aPosicao)
{
    if (aPosicao < 0)
        return bcNaoInformado;
    return aPosicao <= static_cast<int>(TnfBandeiraCartao::bcOutros) ? static_cast<TnfBandeiraCartao>(aPosicao)
                                                                      : TnfBandeiraCartao::bcOutros;
}

} // namespace tolv::fiscal
