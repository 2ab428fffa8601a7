#pragma once
// The two long runs of the price-table register, without a window: generating a table's rows from
// the product register and recalculating them from the products' current prices.
//
// Generation takes every product with a reference (of any company, active or not: references are
// unique across the database), optionally only those of one group and/or subgroup, in reference
// order, and writes one row per product with CalcularPrecoTabela. It runs in one transaction of
// its own: the table's old rows are deleted in it, so a failure rolls the whole run back and the
// table keeps its earlier rows; a stop commits the rows written so far.
//
// Recalculation sets each row of the table to its product's current price (0 when no product has
// the reference any more) through RecalcularItem. Rows already recalculated are kept, after a stop
// and after a failure.
//
// Both report after every row through the progress callback (rows done, rows in all; with 0
// before the first row, also while a generation deletes the old rows); the caller may let window events run there and ask for a stop (Parar),
// which ends the run after the current row (the register runs them on a worker thread through
// TExecucaoTabelaPreco). Rows are written with one prepared statement and
// stamped with the time of writing (DTPRECOALTERADO).
#include <QString>
#include <functional>
#include <optional>

namespace tolv::db {
class Database;
class Transaction;
} // namespace tolv::db

namespace tolv::masterdata {

class TProcessoTabelaPreco
{
public:
    // Called with 0 when the rows start, then after each row; with Ocupado while the engine works
    // without a count to show (counting and sorting, deleting the old rows, committing the run).
    using TProgresso = std::function<void(int AFeitos, int ATotal)>;
    static constexpr int Ocupado = -1;

    struct TResultado
    {
        int Linhas = 0;      // rows written
        bool Parado = false; // the run ended on a stop
    };

    explicit TProcessoTabelaPreco(db::Database& ABanco);

    void DefinirProgresso(TProgresso AProgresso) { FProgresso = std::move(AProgresso); }
    void Parar() { FParar = true; }
    bool Parado() const { return FParar; }

    // The rows a table has now.
    int ContarLinhas(int ATabela) const;

    // Replaces the table's rows. AGrupo / ASubGrupo: only the products of that group / subgroup
    // (nothing: any). The adjustment is read from the table's record.
    TResultado Gerar(int ATabela, std::optional<int> AGrupo, std::optional<int> ASubGrupo);
    TResultado Recalcular(int ATabela);

private:
    struct TAjuste;
    TAjuste LerAjuste(int ATabela) const;
    void ApagarLinhas(db::Transaction& ATransacao, int ATabela, int ATotal);
    void Ocupar(int ATotal);
    bool Avancar(int AFeitos, int ATotal);

    db::Database& FBanco;
    TProgresso FProgresso;
    bool FParar = false;
};

} // namespace tolv::masterdata
