#pragma once
// What the save of a user's row asks the books, in the transaction that writes it, after the
// register's form was opened (maybe long before, on a list read before that):
// - the row is saved only over the state the form read: a block, a deactivation or a level set on
//   another terminal since is never written back by a form that still shows the old state; the
//   save is refused in words, and the user opens the row again (optimistic check, the row locked
//   until the write commits);
// - the last active administrator (TSessaoUsuario::UltimoAdministradorAtivo) is neither
//   deactivated nor stripped of the administrator level: nobody could administer the shop.
#include <QString>

namespace tolv::db {
class Transaction;
}

namespace tolv::masterdata {

class TGravacaoUsuario
{
public:
    TGravacaoUsuario() = delete;

    // The state columns of a user's row (ATIVO, BLOQUEADO, NIVEL) as a form read them or is about
    // to write them.
    struct TEstado
    {
        QString Ativo, Bloqueado, Nivel;
    };

    // Throws core::UserMessageError, naming ANome, when the row of ACodigo no longer holds ALido
    // (or is gone), or when ANovo would leave the shop without an administrator in force. Locks the
    // row in ATransacao, so no other terminal changes it before the write commits.
    static void Conferir(db::Transaction& ATransacao, int ACodigo, const QString& ANome, const TEstado& ALido,
                         const TEstado& ANovo);
};

} // namespace tolv::masterdata
