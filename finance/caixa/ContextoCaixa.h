#pragma once
// Who works the cash shift: the selected company, the logged-in user and this workstation's terminal.
//
// A terminal's money roads (the checkout's sales and its withdrawal and supply, the NF-e editor,
// the cash screen's withdrawal, supply and closing, the titles settled in cash) use that terminal's
// shift: the user's open shift of the company opened on this terminal. A user may hold open shifts
// on two terminals (the opening refuses only a second one on the same terminal); the shift of the
// other terminal never serves here, and a terminal where the user has none has no drawer.
#include <QString>

#include <optional>

namespace tolv::db {
class Database;
class Transaction;
} // namespace tolv::db

namespace tolv::finance {

struct TContextoCaixa
{
    int Empresa = 0;
    int UsuarioID = 0;
    QString NomeUsuario;
    QString Terminal; // the current terminal's NOME

    // From the company, terminal and user sessions.
    static TContextoCaixa DaSessao();

    // The user's open shift of the company on this terminal (opening date set; the newest when an
    // older version left two): the one shift this terminal's money roads use.
    std::optional<int> CaixaDoTerminal(db::Transaction& ATransacao) const;
    std::optional<int> CaixaDoTerminal(db::Database& ABanco) const;
};

} // namespace tolv::finance
