#include "fiscal/sefaz/eventos/EventoNFe.h"

namespace tolv::fiscal {

TEventoNFe::TEventoNFe() = default;

TEventoNFe::~TEventoNFe() = default;

bool TEventoNFe::GerarXML()
{
    // The envEvento writer is not built yet: no event text can be made.
    throw EFiscalDFeException(QStringLiteral("Serviço não disponível: TEventoNFe"));
}

} // namespace tolv::fiscal
