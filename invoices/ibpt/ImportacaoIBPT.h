#pragma once
// The import of the IBPT tax table into CAD_IBPT: the file check, and the writing of what the table
// reader gave, replacing the whole table in one transaction of its own. Every (code, EX) row of an
// eight-character code is stored, after the placeholder "00000000" "DIVERSOS" with zero rates; the
// other codes (NBS, services) are left out. A failure at any row rolls back to the previous table.
#include <QString>
#include <functional>

namespace tolv::db { class Database; }
namespace tolv::toolkit { class TFiscalIBPTax; }

namespace tolv::invoices {

class TImportacaoIBPT
{
public:
    // The refusal text of the path ("Selecione um arquivo!", "Arquivo não encontrado!", "Arquivo
    // deve ser .CSV!"), empty when it can be imported.
    static QString ValidarArquivoIBPT(const QString& ACaminho);

    // Replaces CAD_IBPT with the table read (nothing is written when it has no item) and returns the
    // rows written, placeholder included (0 when nothing was written). AProcessar is called after
    // every 100th item. Raises on a database error, after rolling back.
    static int Gravar(db::Database& ABanco, const toolkit::TFiscalIBPTax& ATabela,
                      const std::function<void()>& AProcessar = {});

    // A rate as CAD_IBPT keeps it: decimal text with a comma, without trailing zeros ("13,45", "0").
    static QString TaxaTexto(double ATaxa);
};

} // namespace tolv::invoices
