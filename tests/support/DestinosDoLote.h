#pragma once
// What may become of a lot SEFAZ only received (103, a receipt to ask its result with), for the
// tables of the issuing tests (the NFC-e closing and the NF-e issue run the same rows): the
// receipt answers 104 at once; answers 105 twice, then 104; its first request fails, then it
// answers 104; answers 105 for longer than the issue waits, then SEFAZ forgets it (106) having
// authorised the key; or forgets it having dropped the lot (the key unknown, 217), so the same
// number and key are composed and sent again.
#include "support/SefazQueLembra.h"

namespace tolv::test {

struct DestinoDoLote
{
    enum class Depois { Nada, EsquecidoAutorizado, EsquecidoDescartado };

    const char* caso;
    int processando;      // receipt requests answered 105 before 104
    int recibosRecusados; // receipt requests that never reach SEFAZ
    Depois depois;        // what SEFAZ does with the receipt after the first attempt

    // More 105 answers than any issue waits for: the lot is still processing when it gives up.
    static constexpr int kSempre = 1000;

    // The first attempt ends authorised (the lot's result came while it waited).
    bool primeiraAutoriza() const { return processando < kSempre && recibosRecusados == 0; }
    // The first attempt stops because SEFAZ is still processing the lot.
    bool emProcessamento() const { return processando >= kSempre; }
    // Authorisation requests SEFAZ receives in all: a dropped lot's document is sent again.
    int envios() const { return depois == Depois::EsquecidoDescartado ? 2 : 1; }

    void preparar(SefazQueLembra& sefaz) const
    {
        sefaz.receberLotes(1, processando);
        sefaz.recusarRecibos(recibosRecusados);
    }
    void aposPrimeira(SefazQueLembra& sefaz) const
    {
        if (depois != Depois::Nada)
            sefaz.esquecerRecibos(depois == Depois::EsquecidoAutorizado);
    }
};

inline constexpr DestinoDoLote kDestinosDoLote[] = {
    {"Recibo104DeImediato", 0, 0, DestinoDoLote::Depois::Nada},
    {"Recibo105DuasVezesDepois104", 2, 0, DestinoDoLote::Depois::Nada},
    {"ReciboFalhaDepois104", 0, 1, DestinoDoLote::Depois::Nada},
    {"Recibo105DepoisEsquecidoEAChaveAutorizada", DestinoDoLote::kSempre, 0, DestinoDoLote::Depois::EsquecidoAutorizado},
    {"Recibo105DepoisEsquecidoEAChaveDesconhecida", DestinoDoLote::kSempre, 0, DestinoDoLote::Depois::EsquecidoDescartado},
};

} // namespace tolv::test
