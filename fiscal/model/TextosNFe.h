#pragma once
// Readable Portuguese texts of NF-e codes, as printed on the DANFE and DANFCe. Fixed texts; none of
// the converters raises, and a value without a text gives the empty text (the not-informed marker
// included) unless told otherwise.
#include "fiscal/model/CodigosNFe.h"
#include "fiscal/model/CodigosServicos.h"

#include <QString>

namespace tolv::fiscal {

// The payment name; for fpOutro with a non-empty description (xPag), that description.
QString FormaPagamentoToDescricao(TnfFormaPagamento forma, const QString& descricao);
QString BandeiraCartaoToDescStr(TnfBandeiraCartao bandeira);
QString IndProcToDescStr(TnfIndicadorProcesso origem);
// The freight text of the transport box; versions 2.00 to 3.10 and 4.00 differ in the first two members.
QString ModFreteToDesStr(TnfModalidadeFrete modalidade, TnfVersaoDF versao);

// Vehicle and weapon details. Codes given as text are read as an integer (0 when they are not one);
// unknown codes give the code followed directly by "NÃO DEFINIDO"/"NÃO DEFINIDA".
QString TpRestToDescStr(int restricao);
QString CorDENATRANToDescStr(const QString& cor);
QString CondVeiculoToDescStr(TnfCondicaoVeiculo condicao);
QString VINToDescStr(const QString& vin);
QString EspVeiculoToDescStr(int especie);
QString TpVeiculoToDescStr(int tipo);
QString TpCombToDescStr(const QString& combustivel);
QString TipoOperacaoToDescStr(TnfTipoOperacao operacao);
QString TipoArmaToDescStr(TnfTipoArma arma);

// The fuel description that the vehicle group of an item carries (its own 18-entry table, unaccented);
// a code without a description gives the code itself.
QString CombDescricao(const QString& tpComb);

} // namespace tolv::fiscal
