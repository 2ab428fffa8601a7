#pragma once
// What a register's delete asks the books first. The books keep their references to registers as
// plain codes (a title's customer, a movement's bank account, a shift's operator, the product of an
// order's line or of an NF-e draft's item), so a row they point at is never deleted from under
// them: the refusal names, in words, what points at it (open orders, NF-e drafts and open sales
// among the rest), and the register can set the row inactive instead. A user is also refused when it is the last
// active administrator, the user logged in, or an operator whose cash shift is open.
#include <QString>

namespace tolv::db {
class Transaction;
} // namespace tolv::db

namespace tolv::app {

class TExclusaoCadastro
{
public:
    TExclusaoCadastro() = delete;

    // Why the row of that code in that register's table may not be deleted, in Portuguese, or an
    // empty text when nothing keeps it. ADescricao names the row in the text; AUsuarioLogado is
    // the user of the session (0: nobody). A table the books do not point at gives an empty text.
    static QString Recusa(db::Transaction& ATransacao, const QString& ATabela, int ACodigo, const QString& ADescricao,
                          int AUsuarioLogado);
};

} // namespace tolv::app
