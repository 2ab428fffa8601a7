#pragma once
// The NF-e list's definition for the list filter: its statement over VENDAS and CAD_CLIENTES, its
// seven columns in grid order and the situation codes of its eight tabs.
#include "invoices/lista/FiltroListaNotas.h"

namespace tolv::invoices {

enum class TAbaNFe { Aberta = 0, Transmitida, Cancelada, Duplicidade, Inutilizada, Denegada, Contingencia, SemValorFiscal };
enum class TColunaNFe { Numero = 0, Emissao, Saida, Cliente, Chave, Protocolo, Total };

// The tabs' captions in order ("Aberta", ..., "Sem Valor Fiscal").
QStringList CaptionsAbasNFe();

// The buttons a tab shows ("Novo" always).
struct TBotoesAbaNFe
{
    bool Alterar = false, Cancelar = false, Inutilizar = false, Imprimir = false, CCe = false, Email = false;
};
TBotoesAbaNFe BotoesAbaNFe(TAbaNFe AAba);

// "Alterar" opens the NF-e in the editor only for the codes '1' (open), '4' and '7' (contingency).
bool PodeAlterarNFe(const QString& ASituacaoCodigo);
// Whether "Alterar" asks for the user's open shift on this terminal: always, but for a pending
// contingency NF-e (code '7'). That one was closed when it was issued, its money booked then: it is
// only sent, shift or no shift, and a denial gives its money back by the reversal rule (out of an
// open drawer here, or owed by this terminal, and told, when none is open).
bool AlterarExigeCaixa(const QString& ASituacaoCodigo);

// The editor's controls enabled by the situation code of the NF-e opened with "Alterar". An NF-e
// the editor opened read-only (ASomenteLeitura: its signed document may be at SEFAZ) has the
// controls of a contingency one: it is only transmitted.
struct TControlesEditorNFe
{
    bool Gravar = true, Transmitir = false, Sair = true, PainelTransmitir = true, Numero = true, Produtos = true;
};
TControlesEditorNFe ControlesEditorNFe(const QString& ASituacaoCodigo, bool ASomenteLeitura = false);
// "Transmitida" lists both authorisations (100, 150) and "Denegada" every denial (110, 301, 302).
TDefinicaoListaNotas DefinicaoListaNFe();

} // namespace tolv::invoices
