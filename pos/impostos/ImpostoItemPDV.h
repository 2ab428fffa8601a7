#pragma once
// The taxes of one item of a point-of-sale sale: reads what the calculation needs besides the
// item row (the product's ICMS situation and base reduction, the kinds of the PIS and COFINS
// situations, the reductions of the item's IBS/CBS situation, the company's regime and reform
// setting), computes them (app/impostos/ImpostoItem.h) and writes the results into the item's
// VENDAS_ITENS row, found by sale and item number. Runs in the given transaction.
#include "app/impostos/ImpostoItem.h"
#include "app/parcelas/PartesFormaPagamento.h"

#include <QString>
#include <map>
#include <memory>

namespace tolv::db {
class Query;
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

    explicit TImpostoItemPDV(db::Transaction& aTransacao);
    ~TImpostoItemPDV();
    // Reads and writes from now on in aTransacao (of the same database), its statements still prepared.
    void UsarTransacao(db::Transaction& aTransacao);

    // The taxes of the item the data set stands on (a VENDAS_ITENS row), with aPartes, when given,
    // as its share of the payment forms' surcharge and discount instead of the row's. A failure of
    // the PIS or COFINS situations shows "Erro ao calcular PIS/COFINS: <text>" as an error and
    // leaves both untaxed; any other failure raises (a zero quantity: core::ArgumentError). The
    // product's and the situations' figures are read from the data set when it joins them (the
    // columns of SqlItensComProduto), else looked up.
    app::TImpostoItemResultado CalcularTributosItem(const ui::DataSet& aItem, const app::TFigurasForma* aPartes = nullptr) const;

    // Writes the results into item aItem of sale aCodigoVenda, with aPartes as its shares of the
    // forms when given. Raises core::Error "Item <n> não encontrado na venda <sale>" when there is
    // no such row. The statements are prepared once for the items this object writes.
    void Gravar(int aCodigoVenda, int aItem, const app::TImpostoItemResultado& aResultado,
                const app::TFigurasForma* aPartes = nullptr) const;

    // The columns a statement of sale items joined with their product (P) gives besides the
    // item's and product's own, so no figure is looked up per item: to add after "VI.*, P.x, ..."
    // with the joins of SqlJuncoes.
    static const QString SqlColunasProduto;
    static const QString SqlJuncoes;

    // The trimmed ALIQUOTA_TIPO of situation aID in aTabela (TabelaCSTPIS or TabelaCSTCOFINS).
    // Raises core::ArgumentError "ID de CST inválido: <id>" for an id of 0 or less or of 100 or
    // more, and "CST <id> não encontrado na tabela <table>" when there is no row.
    QString TipoAliquotaCST(int aID, const QString& aTabela) const;
    // 'BASICA' and 'DIFERENCIADA' are taxed by a percentage; 'UNIDADE' raises core::Error (a rate
    // per unit is not served); any other kind is not taxed.
    static bool CSTTributavel(const QString& aTipo);

private:
    static bool TemColuna(const ui::DataSet& aItem, const QString& aColuna);

    db::Transaction* FTransacao;
    mutable std::map<int, std::unique_ptr<db::Query>> FGravacoes; // by the set of columns written
};

} // namespace tolv::pos
