#pragma once
// The operator's password asked again by the cash and safe dialogs before a money operation: the
// typed text is checked against the user's stored CAD_USUARIO.SENHA with the one password rule
// (SenhaUsuario.h: trimmed, upper-cased, salted hash verified), as the login checks it. The stored
// hash is read here and never leaves this class.
#include <QString>

namespace tolv::db { class Database; }

namespace tolv::app {

class TReautenticacaoOperador
{
public:
    TReautenticacaoOperador() = delete;

    // True when the user of that id exists and the typed password matches the stored one. False for
    // an unknown id, an empty stored password and a wrong password. Database errors reach the caller.
    static bool Confere(db::Database& ABanco, int AUsuarioID, const QString& ASenha);
};

} // namespace tolv::app
