/*
 * Keeps the installed issuing function in one function-local static, created empty on first use
 * and shared by both accessors.
 */
#include "invoices/nfe/TransmissaoNFe.h"

namespace tolv::invoices {

namespace {

TTransmitirNFe& instalada()
{
    static TTransmitirNFe transmitir;
    return transmitir;
}

} // namespace

void DefinirTransmissaoNFe(TTransmitirNFe aTransmitir) { instalada() = std::move(aTransmitir); }

const TTransmitirNFe& TransmissaoNFe() { return instalada(); }

} // namespace tolv::invoices
