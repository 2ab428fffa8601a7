#pragma once
// The import of the IBPT tax table into CAD_IBPT: the file check, and the writing of what the table
// reader gave, replacing the whole table in one transaction of its own. Every (code, EX) row of an
// eight-character code is stored, after the placeholder "00000000" "DIVERSOS" with zero rates; the
// other codes (NBS, services) are left out. A failure at any row rolls back to the previous table.
//
// A line no document can carry is named (its text and the reason, as the reader names its own
// rejected lines) and skipped, the good lines of the file stored: a rate outside 0 to 100 or not a
// number, and an NCM code that is not 8 digits (an NCM line of another length, or any code of 8
// characters that are not all digits, "2203.000", "22O30000").
#include <QString>
#include <functional>

namespace tolv::db { class Database; }
namespace tolv::toolkit {
class TFiscalIBPTax;
struct TFiscalIBPTaxItem;
} // namespace tolv::toolkit

namespace tolv::invoices {

class TImportacaoIBPT
{
public:
    // The refusal text of the path ("Selecione um arquivo!", "Arquivo não encontrado!", "Arquivo
    // deve ser .CSV!"), empty when it can be imported.
    static QString ValidarArquivoIBPT(const QString& ACaminho);

    // Replaces CAD_IBPT with the table read (nothing is written when it has no item a document can
    // carry) and returns the rows written, placeholder included (0 when nothing was written).
    // AProcessar is called after every 100th item; AErro hears each item skipped by Recusa (its line
    // and the reason). Raises on a database error, after rolling back.
    static int Gravar(db::Database& ABanco, const toolkit::TFiscalIBPTax& ATabela,
                      const std::function<void()>& AProcessar = {},
                      const std::function<void(const QString& ALinha, const QString& AErro)>& AErro = {});

    // Why no document can carry the item ("Linha N: ..."), empty when it can. Codes of other tables
    // (NBS, services) of a length other than 8 are not NCM and pass (Gravar leaves them out).
    static QString Recusa(const toolkit::TFiscalIBPTaxItem& AItem);
    // An NCM code as documents carry it: exactly eight digits.
    static bool CodigoNCMValido(const QString& ACodigo);
    // A rate a document can carry: a number from 0 to 100.
    static bool TaxaValida(double ATaxa);

    // A rate as CAD_IBPT keeps it: decimal text with a comma, without trailing zeros ("13,45", "0").
    static QString TaxaTexto(double ATaxa);
};

} // namespace tolv::invoices
