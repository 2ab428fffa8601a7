#pragma once
// What the start of the point of sale finds of sales a checkout left half-way when it died
// (switched off, crashed, lost power): the NFC-e of a sale left open that reached SEFAZ while its
// answer was lost is asked for by its key and written into the sale, and the payments of sales
// concluded without their shift lines are booked. Runs before the pending sale is offered back.
#include <QStringList>

namespace tolv::pos {

class TVendaPDV;

class TRecuperacaoPDV
{
public:
    struct TResultado
    {
        int NFCeAutorizadas = 0;    // open sales whose NFC-e SEFAZ had authorised, now concluded
        int VendasRegistradas = 0;  // concluded sales whose payments were booked now
        // What the cashier is told of each sale concluded now: the sale, its NFC-e number and
        // what SEFAZ said of it.
        QStringList Concluidas;
        // What stopped the look at a sale whose document SEFAZ holds (the lot still processing, or
        // what SEFAZ holds not confirmed): the sale stays open, everything kept.
        QStringList Pendentes;
        // Where the payments of each sale booked now went, or will go (still owed to a shift to
        // open): "Venda N: " and the words the NFC-e management says of them.
        QStringList Pagamentos;
    };

    // On a fiscal NFC-e terminal, each open sale of the user on this terminal and each sale set
    // aside on it (TNFCeService::RecuperarNFCe); then the payments not booked, a denied sale's as
    // an authorised one's (TRegistraPgtPDV::RegistrarVendasPendentes).
    // Database errors are raised; SEFAZ not reachable leaves the sale for its closing.
    static TResultado Executar(TVendaPDV& aVenda);
};

} // namespace tolv::pos
