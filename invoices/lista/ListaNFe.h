#pragma once
// The NF-e list's definition for the list filter: its statement over VENDAS and CAD_CLIENTES, its
// seven columns in grid order and the situation codes of its eight tabs.
#include "invoices/lista/FiltroListaNotas.h"

namespace tolv::invoices {

enum class TAbaNFe { Aberta = 0, Transmitida, Cancelada, Duplicidade, Inutilizada, Denegada, Contingencia, SemValorFiscal };
enum class TColunaNFe { Numero = 0, Emissao, Saida, Cliente, Chave, Protocolo, Total };

// The tabs' captions in order ("Aberta", ..., "Sem Valor Fiscal").
QStringList CaptionsAbasNFe();
// "Transmitida" lists both authorisations (100, 150) and "Denegada" every denial (110, 301, 302).
TDefinicaoListaNotas DefinicaoListaNFe();

} // namespace tolv::invoices
