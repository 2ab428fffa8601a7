#pragma once
// The operator's password asked again by the cash and safe dialogs before a money operation: the
// typed text is checked against the user's stored CAD_USUARIO.SENHA with the one password rule
// (SenhaUsuario.h: trimmed, upper-cased, salted hash verified), as the login checks it, and the user
// whose password it is must be in force as the login asks it: active and not blocked (the blocked
// last active administrator passes, as at the login). The stored hash is read here and never leaves
// this class.
#include <QString>

#include <optional>

namespace tolv::db { class Database; }

namespace tolv::app {

class TReautenticacaoOperador
{
public:
    TReautenticacaoOperador() = delete;

    // Nothing when the user of that id exists, the typed password matches the stored one and the
    // user is in force; else the refusal in words: "Senha incorreta." for an unknown id, an empty
    // stored password and a wrong password (the user's state is told only with the right password),
    // "Usuário inativo. Contate o administrador", "Usuário bloqueado. Contate o administrador".
    // Database errors reach the caller.
    static std::optional<QString> Recusa(db::Database& ABanco, int AUsuarioID, const QString& ASenha);

    // No refusal (Recusa).
    static bool Confere(db::Database& ABanco, int AUsuarioID, const QString& ASenha)
    {
        return !Recusa(ABanco, AUsuarioID, ASenha);
    }
};

} // namespace tolv::app
