#pragma once
// The login's rules, apart from its dialog: the field checks, the user checks against CAD_USUARIO
// (exists, active, not blocked, password), the failed-attempt counter that blocks a user at the
// third consecutive wrong password, and the start of the user and company sessions.
//
// Messages go to the user through the presenter's plain message boxes, as the dialog shows them.
// Every query runs on the shared connection in a transaction of its own. User names are compared
// ignoring case, and exactly as typed otherwise (a name typed with a trailing blank is another
// name). Passwords are verified against the stored salted hash (platform/crypto/PasswordHash.h).
#include <QList>
#include <QString>

namespace tolv::app {

class TServicoLogin
{
public:
    // The field a failed check points at.
    enum class TCampoLogin { Nenhum, Usuario, Senha, Empresa };

    // A line of the company list: its key and its text "(id) name (city)".
    struct TEmpresaLogin
    {
        int ID = 0;
        QString Dados;
    };

    // The companies of the list (VIEW_EMPRESA).
    QList<TEmpresaLogin> CarregarEmpresas() const;
    // The company to preselect: config.ini's [EMPRESA] CodigoEmpresa when the file exists, else 0.
    int EmpresaPreSelecionada() const;

    // The checks before any query, in order, stopping at the first failure (its message shown):
    // user, password, company, user length. Nenhum when all pass.
    TCampoLogin ValidarCamposLogin(const QString& AUsuario, const QString& ASenha, int AEmpresaID) const;

    // The login proper (after ValidarCamposLogin): the chosen company, ValidarLogin, and on
    // success the company remembered in config.ini. True when the user is logged in.
    bool Entrar(const QString& AUsuario, const QString& ASenha, int AEmpresaID);

    // The user checks in order; the first failure shows its message and answers false.
    bool ValidarLogin(const QString& AUsuario, const QString& ASenha);
    bool UsuarioExiste(const QString& AUsuario) const;
    bool UsuarioAtivo(const QString& AUsuario) const;
    // True also when the row is missing or cannot be read.
    bool UsuarioBloqueado(const QString& AUsuario) const;
    // The password against the stored hash; a match starts the user session (rights of the chosen
    // company) and the company session, and records the access. True when the user is logged in.
    bool ValidarSenha(const QString& AUsuario, const QString& ASenha);
    // One more failed attempt; the third consecutive one blocks the user.
    void RegistrarTentativaFalha(const QString& AUsuario);
    void ZerarTentativas(const QString& AUsuario);
    void AtualizarAcessoLogin(int ACodigo);

    // Ends the user session and clears the company session (a cancelled login).
    void EncerrarSessoes();

    int UsuarioID() const { return FUsuarioID; }
    int EmpresaID() const { return FEmpresaID; }
    void DefinirEmpresaID(int AEmpresaID) { FEmpresaID = AEmpresaID; }

    static constexpr int TentativasAteBloqueio = 3;

private:
    enum class TResultadoSenha { Correta, Incorreta, Falha };
    TResultadoSenha ConferirSenha(const QString& AUsuario, const QString& ASenha);

    int FUsuarioID = 0;
    int FEmpresaID = 0;
};

} // namespace tolv::app
