#pragma once
// Fills the NCM register (CAD_NCM) from the imported IBPT table: every code of the table that the
// register lacks becomes an active row with the table's description, not produced at relevant
// scale. Rows already there keep their description, status and indicator; the placeholder
// "00000000" never becomes an NCM; a code with several EX rows gives one NCM. One transaction of
// its own: a failure leaves the register as it was.
#include <functional>

class QString;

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
    // AProgresso(row, total) follows every row; raises on a database error, after rolling back.
    static int AtualizarNCM(db::Database& ABanco, const std::function<void(int, int)>& AProgresso = {});
};

} // namespace tolv::invoices
