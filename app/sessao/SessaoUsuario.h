#pragma once
// The logged-in user of the process: who, since when, at which level, and which rights on which
// screen. The login starts the session, the screens ask it for rights, the shutdown ends it.
// GUI thread only. No operation raises: failures are logged and shown (TTratamentoErros).
//
// Rights are the PERMISSAO_USUARIO rows of the company chosen at login, cached as
// "FORM|RIGHT" (upper-cased screen code and one of PODE_VISUALIZAR, PODE_INCLUIR, PODE_ALTERAR,
// PODE_EXCLUIR, PODE_IMPRIMIR, PODE_EXPORTAR, PODE_APROVAR, PODE_CANCELAR, PODE_ESPECIAL), filled
// once per login. User 1 and level 'ADMIN' (a super user) pass every test without a lookup.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <set>

namespace tolv::db {
class Transaction;
}

namespace tolv::app {

class TSessaoUsuario
{
public:
    TSessaoUsuario() = default;

    int UsuarioID() const { return FUsuarioID; }           // CAD_USUARIO.CODIGO; 0 = nobody
    const QString& NomeUsuario() const { return FNomeUsuario; }
    const QString& LoginUsuario() const { return FLoginUsuario; } // the user name as typed
    const QDateTime& DataLogin() const { return FDataLogin; }
    const QString& NivelUsuario() const { return FNivelUsuario; } // NIVEL, trimmed and upper-cased
    int EmpresaID() const { return FEmpresaID; }           // CAD_USUARIO.FK_EMPRESA, the user's own company
    int EmpresaLogin() const { return FEmpresaLogin; }     // the company chosen at login; rights are read for it
    bool SuperUsuario() const { return FUsuarioID == 1 || FNivelUsuario == QLatin1String("ADMIN"); }

    // Starts the session of an active CAD_USUARIO row: level and company from the row, the rights
    // of AEmpresaLogin (nothing to read for a super user), a security log entry for a super user,
    // and the row's last access. A user whose row is missing or not active, or whose row cannot
    // be read, gets no session (UsuarioID stays 0).
    void IniciarSessao(int AUsuarioID, const QString& ANome, const QString& ALogin, int AEmpresaLogin);
    void EncerrarSessao();
    void CarregarPermissoes();
    bool TemPermissao(const QString& ACodigoFormulario, const QString& ATipoPermissao);

    // The user's row and rights read now, in one short read, so that what another terminal changed
    // since the login holds here at the next screen, document or money operation: nothing when the
    // user may still work, else the refusal in words (the user deleted, deactivated or blocked).
    // The level read is taken (an administrator made an ordinary user loses the administrator's
    // pass) and the rights cache is filled again. A failure to read refuses, in words.
    // A block does not hold for the last active administrator (UltimoAdministradorAtivo): nobody
    // could lift it, and the shop would lose its user register.
    std::optional<QString> ConferirVigencia();

    // The user's row and rights as a transaction sees them (the rights of AEmpresa; none read for an
    // administrator). With AFormulario, only the rights of that screen (none for an empty code): a
    // partial read, which leaves the session's cache of rights as it was. Errors reach the caller.
    struct TVigencia
    {
        bool Existe = false;
        QString Ativo, Bloqueado, Nivel;
        bool UltimoAdministrador = false; // blocked, but the last active administrator
        std::set<QString> Permissoes;     // "FORM|RIGHT", upper-cased
        bool Parcial = false;             // the rights of one screen only
        bool Administrador(int AUsuarioID) const { return AUsuarioID == 1 || Nivel == QLatin1String("ADMIN"); }
    };
    static TVigencia LerVigencia(db::Transaction& ATransacao, int AUsuarioID, int AEmpresa,
                                 const std::optional<QString>& AFormulario = std::nullopt);
    // The refusal of this session's user as so read, in words (deleted, deactivated, blocked), the
    // level (and, from a full read, the cache of rights) taken from it; nothing when the user may work.
    std::optional<QString> RecusaDaVigencia(const TVigencia& ALida);

    // Whether the user of that code is the last active administrator: user 1 or level 'ADMIN',
    // active, and no other active administrator is unblocked. Read in the caller's transaction;
    // errors reach the caller.
    static bool UltimoAdministradorAtivo(db::Transaction& ATransacao, int ACodigo);

    bool PodeAcessarFormulario(const QString& ACodigoFormulario) { return PodeVisualizarForm(ACodigoFormulario); }
    bool PodeVisualizarForm(const QString& ACodigoFormulario);
    bool PodeIncluirForm(const QString& ACodigoFormulario);
    bool PodeAlterarForm(const QString& ACodigoFormulario);
    bool PodeExcluirForm(const QString& ACodigoFormulario);
    bool PodeImprimirForm(const QString& ACodigoFormulario);
    bool PodeExportarForm(const QString& ACodigoFormulario);
    bool PodeAprovarForm(const QString& ACodigoFormulario);
    bool PodeCancelarForm(const QString& ACodigoFormulario);

    // True when the rights editor lists the screen of that code (FORMULARIO holds its row, any case):
    // such a screen checks the user's rights; one it does not list is not checked. The list is read
    // once per session; when it cannot be read every screen counts as listed.
    bool FormularioListado(const QString& ACodigoFormulario);

    // Rights that do not depend on a screen.
    bool PodeVisualizar() const { return EstaLogado(); }
    bool PodeImprimir() const { return EstaLogado(); }
    bool PodeIncluir() const { return EhAdministrador(); }
    bool PodeAlterar() const { return EhAdministrador(); }
    bool PodeExcluir() const { return EhAdministrador(); }

    bool EstaLogado() const { return FUsuarioID > 0; }
    bool EhAdministrador() const { return EstaLogado() && SuperUsuario(); }

    // DATA_ULTIMO_ACESSO today and ONLINE 'SIM' on the user's row (in a transaction of its own);
    // a failure is only logged.
    void AtualizarUltimoAcesso();
    QString ObterResumoSessao() const;

    bool PermissoesCarregadas() const { return FPermissoesCarregadas; }
    const QDateTime& DataCarregamento() const { return FDataCarregamento; }
    // The cache, sorted.
    QStringList Permissoes() const;

private:
    void LimparPermissoes();
    void MarcarCarregadas();

    int FUsuarioID = 0;
    QString FNomeUsuario;
    QString FLoginUsuario;
    QDateTime FDataLogin;
    QString FNivelUsuario;
    int FEmpresaID = 0;
    int FEmpresaLogin = 0;
    std::set<QString> FPermissoes;
    std::optional<std::set<QString>> FFormularios; // upper-cased FORMULARIO names, once read
    bool FPermissoesCarregadas = false;
    QDateTime FDataCarregamento;
    bool FBloqueioIgnoradoLogado = false; // the last administrator's block was logged once
};

// The process-wide user session, created on first use.
TSessaoUsuario& SessaoUsuario();
// Replaces it with a new, logged-out one (tests).
void RedefinirSessaoUsuario();

} // namespace tolv::app
