#pragma once
// The correction letters the caller fills before the component sends them as events.
#include "fiscal/sefaz/eventos/EventoNFe.h"

namespace tolv::fiscal {

class TCartaCorrecao
{
public:
    TEventoNFe& CCe() { return FCCe; }

private:
    TEventoNFe FCCe;
};

} // namespace tolv::fiscal
