#pragma once
// The rate kind of a PIS or COFINS situation (CAD_CST_PIS / CAD_CST_COFINS.ALIQUOTA_TIPO) and
// whether it is taxed by a percentage: read by the per-item tax callers of the point of sale and
// of the NF-e editor before they run CalcularImpostosItem.
#include <QString>

namespace tolv::db {
class Transaction;
} // namespace tolv::db

namespace tolv::app {

// The tables of the PIS and COFINS situations.
extern const QString TabelaCSTPIS;
extern const QString TabelaCSTCOFINS;

// The trimmed ALIQUOTA_TIPO of situation aID in aTabela (TabelaCSTPIS or TabelaCSTCOFINS).
// Raises core::ArgumentError "ID de CST inválido: <id>" for an id of 0 or less or of 100 or more,
// and core::Error "CST <id> não encontrado na tabela <table>" when there is no row.
QString TipoAliquotaCST(db::Transaction& aTransacao, int aID, const QString& aTabela);

// 'BASICA' and 'DIFERENCIADA' are taxed by a percentage; 'UNIDADE' raises core::Error (a rate per
// unit is not served); any other kind is not taxed.
bool CSTTributavel(const QString& aTipo);

} // namespace tolv::app
