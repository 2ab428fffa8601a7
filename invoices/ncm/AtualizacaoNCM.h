#pragma once
// Fills the NCM register (CAD_NCM) from the imported IBPT table: every code of the table that the
// register lacks becomes an active row with the table's description, not produced at relevant
// scale. Rows already there keep their description, status and indicator; the placeholder
// "00000000" never becomes an NCM; a code with several EX rows gives one NCM; a code that is not 8
// digits (kept by an older import) is named and never becomes an NCM, no document could carry it.
// One transaction of its own: a failure leaves the register as it was.
#include <functional>

#include <QStringList>

namespace tolv::db {
class Database;
class Transaction;
} // namespace tolv::db

namespace tolv::invoices {

class TAtualizacaoNCM
{
public:
    // True when CAD_IBPT holds a row other than the placeholder.
    static bool IBPTImportado(db::Transaction& ATransacao);
    // True when CAD_NCM has a row of the code.
    static bool NCMCadastrado(db::Transaction& ATransacao, const QString& ANCM);

    // Adds the missing codes and returns the number of IBPT rows read (not only those added).
    // AProgresso(row, total) follows every row; AIgnorados (when given) gets the codes left out for
    // not being 8 digits, once each. Raises on a database error, after rolling back.
    static int AtualizarNCM(db::Database& ABanco, const std::function<void(int, int)>& AProgresso = {},
                            QStringList* AIgnorados = nullptr);
};

} // namespace tolv::invoices
