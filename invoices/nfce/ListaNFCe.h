#pragma once
// The NFC-e management list's definition for the invoice lists' filter: VIEW_VENDAS joined to the
// customers, the NFC-e ('NFCE') and non-fiscal ('PDV') sales of the listed situations, its six
// columns in grid order and the situation codes of its seven tabs.
#include "invoices/lista/FiltroListaNotas.h"

namespace tolv::invoices {

enum class TAbaNFCe { Transmitidos = 0, Duplicidade, Inutilizados, Gravados, OffLine, Cancelados, Denegado };
enum class TColunaNFCe { Numero = 0, Emissao, Cliente, Chave, Protocolo, Total };

// "Transmitidos", "Duplicidade", "Inutilizados", "Gravados", "OFF Line", "Cancelados", "Denegado".
QStringList CaptionsAbasNFCe();
// "Transmitidos" lists both authorisations (100, 150) and "Denegado" every denial (110, 301, 302);
// "OFF Line" the NFC-e issued in contingency and the open sales whose signed NFC-e may be at SEFAZ
// (its answer lost), whatever terminal they were sold on.
TDefinicaoListaNotas DefinicaoListaNFCe();

} // namespace tolv::invoices
