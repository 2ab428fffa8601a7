#pragma once
// The first user of a new database. Before the first login, when CAD_USUARIO has no row, the
// start-up asks for the administrator's user name and password (typed twice) and creates user 1,
// level 'ADMIN', of the first company, with the password stored as a salted hash. The program has
// no built-in user or password.
#include <QString>

namespace tolv::db { class Database; }

namespace tolv::app {

class TServicoAdministrador
{
public:
    enum class TCampo { Nenhum, Usuario, Senha, Confirmacao };

    static constexpr int TamanhoMinimoUsuario = 3; // as the login asks
    static constexpr int TamanhoMinimoSenha = 6;

    explicit TServicoAdministrador(db::Database& ABanco) : FBanco(ABanco) {}

    // True when CAD_USUARIO holds any row.
    bool ExisteUsuario() const;

    // The checks in order; the first failure shows its message and names its field.
    TCampo Validar(const QString& AUsuario, const QString& ASenha, const QString& AConfirmacao) const;

    // Creates user 1 (after Validar): name and user name as typed (trimmed), level 'ADMIN', active,
    // the first company, the password hashed. Raises when a user exists already or the insert fails.
    void CriarAdministrador(const QString& AUsuario, const QString& ASenha);

private:
    db::Database& FBanco;
};

} // namespace tolv::app
