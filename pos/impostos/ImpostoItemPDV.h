#pragma once
// The taxes of one item of a point-of-sale sale: reads what the calculation needs besides the
// item row (the product's ICMS situation and base reduction, the kinds of the PIS and COFINS
// situations, the reductions of the item's IBS/CBS situation, the company's regime and reform
// setting), computes them (app/impostos/ImpostoItem.h) and writes the results into the item's
// VENDAS_ITENS row, found by sale and item number. Runs in the given transaction.
#include "app/impostos/ImpostoItem.h"

#include <QString>

namespace tolv::db {
class Transaction;
} // namespace tolv::db

namespace tolv::ui {
class DataSet;
} // namespace tolv::ui

namespace tolv::pos {

class TImpostoItemPDV
{
public:
    // The tables of the PIS and COFINS situations.
    static const QString TabelaCSTPIS;
    static const QString TabelaCSTCOFINS;

    explicit TImpostoItemPDV(db::Transaction& aTransacao) : FTransacao(aTransacao) {}

    // The taxes of the item the data set stands on (a VENDAS_ITENS row). A failure of the PIS or
    // COFINS situations shows "Erro ao calcular PIS/COFINS: <text>" as an error and leaves both
    // untaxed; any other failure raises (a zero quantity: core::ArgumentError).
    app::TImpostoItemResultado CalcularTributosItem(const ui::DataSet& aItem) const;

    // Writes the results into item aItem of sale aCodigoVenda. Raises core::Error
    // "Item <n> não encontrado na venda <sale>" when there is no such row.
    void Gravar(int aCodigoVenda, int aItem, const app::TImpostoItemResultado& aResultado) const;

    // The trimmed ALIQUOTA_TIPO of situation aID in aTabela (TabelaCSTPIS or TabelaCSTCOFINS).
    // Raises core::ArgumentError "ID de CST inválido: <id>" for an id of 0 or less or of 100 or
    // more, and "CST <id> não encontrado na tabela <table>" when there is no row.
    QString TipoAliquotaCST(int aID, const QString& aTabela) const;
    // 'BASICA' and 'DIFERENCIADA' are taxed by a percentage; 'UNIDADE' raises core::Error (a rate
    // per unit is not served); any other kind is not taxed.
    static bool CSTTributavel(const QString& aTipo);

private:
    db::Transaction& FTransacao;
};

} // namespace tolv::pos
