#pragma once
// The login's rules, apart from its dialog: the field checks, the user checks against CAD_USUARIO
// (exists, active, not blocked, password), the failed-attempt counter that blocks a user at the
// third consecutive wrong password, and the start of the user and company sessions.
//
// Messages go to the user through the presenter's plain message boxes, as the dialog shows them.
// Every query runs on the shared connection in a transaction of its own. User names are compared
// ignoring case, and exactly as typed otherwise (a name typed with a trailing blank is another
// name). Passwords are normalised and verified against the stored salted hash (SenhaUsuario.h).
//
// Wrong passwords slow the next attempt: after N consecutive failures of a user (their counter in
// CAD_USUARIO, so on every terminal) the password is checked only after a wait that doubles from
// one second up to thirty (EsperaDaTentativa). The third failure blocks an ordinary user, as
// before; the last active administrator is never blocked by it (nobody could unblock it then): it
// keeps the growing wait, and a block left on it (by an older version, or set while another
// administrator was active) does not hold: its right password lifts it, said in words.
#include <QList>
#include <QString>

#include <functional>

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
    // One more failed attempt; the third consecutive one blocks the user, unless it is the last
    // active administrator.
    void RegistrarTentativaFalha(const QString& AUsuario);
    // The user's consecutive failed attempts so far (0 when unknown).
    int FalhasSeguidas(const QString& AUsuario) const;
    void ZerarTentativas(const QString& AUsuario);
    void AtualizarAcessoLogin(int ACodigo);

    // Ends the user session and clears the company session (a cancelled login).
    void EncerrarSessoes();

    int UsuarioID() const { return FUsuarioID; }
    int EmpresaID() const { return FEmpresaID; }
    void DefinirEmpresaID(int AEmpresaID) { FEmpresaID = AEmpresaID; }

    static constexpr int TentativasAteBloqueio = 3;
    static constexpr int EsperaMaximaMs = 30000;

    // The wait before checking a password after AFalhas consecutive failures: none without one,
    // then 1, 2, 4, 8, 16 seconds, at most EsperaMaximaMs.
    static int EsperaDaTentativa(int AFalhas);
    // How the wait is made (milliseconds): by default the event loop runs that long without user
    // input. Answers the one it replaces; an empty function restores the default (tests).
    using TEspera = std::function<void(int AMilissegundos)>;
    static TEspera DefinirEspera(TEspera AEspera);

    // True when the user is an administrator (user 1 or level 'ADMIN'), active, and no other active
    // administrator is unblocked: blocking it would lock the shop out of its administration.
    bool UltimoAdministrador(const QString& AUsuario) const;
    // After a right password of the last active administrator whose row is blocked: the block
    // lifted (and the failed attempts zeroed), a security log entry, and TextoBloqueioRetirado
    // shown. A failure is shown; the block still does not hold for that user.
    void LiberarUltimoAdministrador(const QString& AUsuario);
    static QString TextoBloqueioRetirado(const QString& AUsuario);

private:
    enum class TResultadoSenha { Correta, Incorreta, Falha };
    TResultadoSenha ConferirSenha(const QString& AUsuario, const QString& ASenha);

    int FUsuarioID = 0;
    int FEmpresaID = 0;
};

} // namespace tolv::app
