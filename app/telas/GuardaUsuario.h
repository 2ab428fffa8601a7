#pragma once
// The user in force, asked by the write itself. A screen's check when a key is pressed or a dialog
// opens only gives early words: between it and the write stand dialogs and "Sim/Não" questions,
// during which another terminal may block, deactivate or delete the user, or take a right away.
// Every step that writes (an item, a discount, a deletion, a conclusion, an issue, an event, a
// voiding, a safe, cash or bank movement, a right, a register's row) calls this guard in the
// transaction that writes, so what holds is the user's row and rights as the books are then.
#include "platform/core/UserMessageError.h"

#include <QString>
#include <functional>

namespace tolv::db {
class Database;
class Transaction;
} // namespace tolv::db

namespace tolv::app {

// The refusal at the write, in the words the user reads as they stand (the screens' own words):
// nothing of the write was made.
class EUsuarioRecusado : public core::UserMessageError
{
public:
    using UserMessageError::UserMessageError;
};

// Reads the logged user's row and, when ACodigo and ATipoPermissao are given, the right of that kind
// ("INCLUIR", "ALTERAR", "EXCLUIR", "VISUALIZAR", ...) on the screen of that permission code, as
// ATransacao sees them now, and throws EUsuarioRecusado when the user may not write: deleted,
// deactivated or blocked (TSessaoUsuario::RecusaDaVigencia's words), or without the right (the
// action's words when AAcao is given, naming ATela or the code; else the registers' words). The
// administrator as read now passes every right (one made an ordinary user no longer does); the
// blocked last active administrator passes, as at the login. Nobody logged in is the program acting
// for itself (the start-up's recovery, a restore at the first start): it passes. Errors of the read
// reach the caller, so the write they stop is rolled back with it.
void ExigirUsuarioNaEscrita(db::Transaction& ATransacao, const QString& ACodigo = {},
                            const QString& ATipoPermissao = {}, const QString& AAcao = {},
                            const QString& ATela = {});

// The guard for a step that writes no rows of its own yet (a file deleted, the program replaced by an
// update, an NF-e, an event or a voiding sent to SEFAZ): read in a short read-only transaction of its
// own on ABanco, called right before the step, after every question. What SEFAZ answers once
// something was sent is recorded whoever is logged in: the check comes before the send, never before
// the recording.
void ExigirUsuarioAntesDoPasso(db::Database& ABanco, const QString& ACodigo, const QString& ATipoPermissao,
                               const QString& AAcao, const QString& ATela);

// A write under the guard: AEscrita runs in ATransacao after ExigirUsuarioNaEscrita with the same
// arguments. A transaction not running yet is started here, committed when AEscrita returns and
// rolled back when anything raises; one running already (the caller's work) is only joined.
void EscreverComGuarda(db::Transaction& ATransacao, const QString& ACodigo, const QString& ATipoPermissao,
                       const QString& AAcao, const QString& ATela,
                       const std::function<void(db::Transaction&)>& AEscrita);

} // namespace tolv::app
