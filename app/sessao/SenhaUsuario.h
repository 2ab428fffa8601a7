#pragma once
// The one rule for user passwords: what the user typed is normalised (blanks around it trimmed,
// upper-cased) before it is hashed and before it is checked, so the login, the first
// administrator, the user register and the supervisor checks of the cash and safe dialogs all
// agree on what the password is. The stored text is a salted hash (platform/crypto/PasswordHash.h).
#include <QString>

namespace tolv::app {

class TSenhaUsuario
{
public:
    TSenhaUsuario() = delete;

    // The typed password as it is hashed and checked: trimmed and upper-cased.
    static QString Normalizar(const QString& ASenha);
    // The text stored in CAD_USUARIO.SENHA for a typed password. `AIteracoes` < 1 takes the
    // program's default cost (tests pass a small one).
    static QString Resumo(const QString& ASenha, int AIteracoes = 0);
    // True when the typed password matches the stored text.
    static bool Confere(const QString& ASenha, const QString& AResumo);
};

} // namespace tolv::app
