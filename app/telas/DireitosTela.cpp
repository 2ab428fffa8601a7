/*
 * Decides whether the logged-in user may open a screen or carry out an action on it, and tells the
 * user when not. A check has two steps: RecusaUsuario reads the user and the rights again, then
 * TemDireitoTela or PodeAbrirTelaDireito answers from the session that read has just refreshed.
 * The order matters, because the second step alone would judge by older rights. The functions
 * named Exigir show the refusal as well as returning false, while TemPermissaoTela and
 * PodeAbrirTela only return the answer.
 */
#include "app/telas/DireitosTela.h"

#include "app/log/SistemaMensagens.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoUsuario.h"

namespace tolv::app {

// Maps the screens' words to the right names of the session, ignoring case and outer blanks: " ver
// " gives "PODE_VISUALIZAR". Other words give an empty string, which TemDireitoTela refuses to
// anyone but an administrator.
QString DireitoDoTipo(const QString& ATipoPermissao)
{
    const QString tipo = ATipoPermissao.trimmed().toUpper();
    if (tipo == QLatin1String("VISUALIZAR") || tipo == QLatin1String("VER"))
        return QStringLiteral("PODE_VISUALIZAR");
    if (tipo == QLatin1String("INCLUIR") || tipo == QLatin1String("NOVO"))
        return QStringLiteral("PODE_INCLUIR");
    if (tipo == QLatin1String("ALTERAR") || tipo == QLatin1String("EDITAR"))
        return QStringLiteral("PODE_ALTERAR");
    if (tipo == QLatin1String("EXCLUIR") || tipo == QLatin1String("DELETAR"))
        return QStringLiteral("PODE_EXCLUIR");
    if (tipo == QLatin1String("IMPRIMIR"))
        return QStringLiteral("PODE_IMPRIMIR");
    return {};
}

// The last text serves both viewing and any kind that DireitoDoTipo does not know.
QString MensagemSemPermissao(const QString& ATipoPermissao)
{
    const QString direito = DireitoDoTipo(ATipoPermissao);
    if (direito == QLatin1String("PODE_INCLUIR"))
        return QStringLiteral("Você não tem permissão para incluir registros.");
    if (direito == QLatin1String("PODE_ALTERAR"))
        return QStringLiteral("Você não tem permissão para alterar registros.");
    if (direito == QLatin1String("PODE_EXCLUIR"))
        return QStringLiteral("Você não tem permissão para excluir registros.");
    if (direito == QLatin1String("PODE_IMPRIMIR"))
        return QStringLiteral("Você não tem permissão para imprimir.");
    return QStringLiteral("Você não tem permissão para acessar este cadastro.");
}

// No value means only that there is no reason to refuse the user, not that someone is logged in or
// holds a right. Callers therefore still have to ask for the right itself.
std::optional<QString> RecusaUsuario()
{
    try {
        // Nobody logged in is no user to refuse: each check answers for that case itself.
        if (!SessaoUsuario().EstaLogado())
            return std::nullopt;
        // While the books are closed (a backup or a restore running) the user read last stands.
        if (!dmConexao().EstaConectado())
            return std::nullopt;
        return SessaoUsuario().ConferirVigencia();
    } catch (const std::exception& erro) {
        // An error during the check counts as a refusal, with the error's text as the reason.
        return QString::fromUtf8(erro.what());
    }
}

// Looks at the session as it stands; the public checks here call RecusaUsuario first to refresh
// it. An administrator passes before the code and the kind are looked at, so even a blank code
// gives true for one.
bool TemDireitoTela(const QString& ACodigo, const QString& ATipoPermissao)
{
    try {
        TSessaoUsuario& sessao = SessaoUsuario();
        if (!sessao.EstaLogado())
            return false;
        if (sessao.EhAdministrador())
            return true;
        const QString direito = DireitoDoTipo(ATipoPermissao);
        if (ACodigo.trimmed().isEmpty() || direito.isEmpty())
            return false;
        // Trimmed here because TemPermissao compares the code without trimming it.
        return sessao.TemPermissao(ACodigo.trimmed(), direito);
    } catch (...) {
        return false;
    }
}

// Names the missing right in the words the user can pass on to an administrator. An unknown kind
// keeps the initial "Visualizar".
QString MensagemSemPermissaoAcao(const QString& ATipoPermissao, const QString& AAcao, const QString& ATela)
{
    const QString direito = DireitoDoTipo(ATipoPermissao);
    QString nome = QStringLiteral("Visualizar");
    if (direito == QLatin1String("PODE_INCLUIR"))
        nome = QStringLiteral("Incluir");
    else if (direito == QLatin1String("PODE_ALTERAR"))
        nome = QStringLiteral("Alterar");
    else if (direito == QLatin1String("PODE_EXCLUIR"))
        nome = QStringLiteral("Excluir");
    else if (direito == QLatin1String("PODE_IMPRIMIR"))
        nome = QStringLiteral("Imprimir");
    return QStringLiteral("Você não tem permissão para %1 na tela \"%2\".\r\nEssa ação pede o direito \"%3\" da tela: "
                          "peça-o a um administrador no Cadastro de Usuário.")
        .arg(AAcao, ATela, nome);
}

// The right is looked up only after the user's check has passed, since that check may have changed
// the level and the cached rights.
bool TemPermissaoTela(const QString& ACodigo, const QString& ATipoPermissao)
{
    return !RecusaUsuario() && TemDireitoTela(ACodigo, ATipoPermissao);
}

namespace {

// The refusal of a kind, headed by the screen's caption, or its code without one.
void Recusar(const QString& ACodigo, const QString& ATipoPermissao, const QString& ATitulo)
{
    // A message that cannot be shown must not raise into the caller, which still has to return its
    // refusal.
    try {
        TSistemaMensagens::Erro(MensagemSemPermissao(ATipoPermissao),
                                ATitulo.trimmed().isEmpty() ? ACodigo.trimmed() : ATitulo.trimmed());
    } catch (...) {
    }
}

// The user's own refusal, headed by the screen's caption, or its code without one.
void RecusarUsuario(const QString& ACodigo, const QString& ATexto, const QString& ATitulo)
{
    try {
        TSistemaMensagens::Erro(ATexto, ATitulo.trimmed().isEmpty() ? ACodigo.trimmed() : ATitulo.trimmed());
    } catch (...) {
    }
}

} // namespace

// Shows one message at most: the user's own refusal comes first and ends the check, and the
// missing right is reported only for a user who may still work.
bool ExigirPermissaoTela(const QString& ACodigo, const QString& ATipoPermissao, const QString& ATitulo)
{
    if (const auto recusa = RecusaUsuario()) {
        RecusarUsuario(ACodigo, *recusa, ATitulo);
        return false;
    }
    if (TemDireitoTela(ACodigo, ATipoPermissao))
        return true;
    Recusar(ACodigo, ATipoPermissao, ATitulo);
    return false;
}

bool ExigirPermissaoAcao(const QString& ACodigo, const QString& ATipoPermissao, const QString& AAcao,
                         const QString& ATela)
{
    // Used both as the heading and as the screen's name in the text, so a blank caption falls back
    // to the code.
    const QString tela = ATela.trimmed().isEmpty() ? ACodigo.trimmed() : ATela.trimmed();
    if (const auto recusa = RecusaUsuario()) {
        RecusarUsuario(ACodigo, *recusa, tela);
        return false;
    }
    if (TemDireitoTela(ACodigo, ATipoPermissao))
        return true;
    try {
        // For viewing, the text speaks of access to the screen and leaves AAcao out; for other
        // kinds it names the action and the right it needs.
        TSistemaMensagens::Erro(DireitoDoTipo(ATipoPermissao) == QLatin1String("PODE_VISUALIZAR")
                                    ? MensagemSemAcessoTela(tela)
                                    : MensagemSemPermissaoAcao(ATipoPermissao, AAcao, tela),
                                tela);
    } catch (...) {
    }
    return false;
}

namespace {

// PodeAbrirTela once the user is known to be in force.
bool PodeAbrirTelaDireito(const QString& ACodigo)
{
    try {
        TSessaoUsuario& sessao = SessaoUsuario();
        // The order avoids needless work: the list of screens is read only for a non-administrator
        // with a real code. A blank code opens here, whereas TemDireitoTela refuses one.
        if (sessao.EhAdministrador() || ACodigo.trimmed().isEmpty() || !sessao.FormularioListado(ACodigo))
            return true;
        return TemDireitoTela(ACodigo, QStringLiteral("VISUALIZAR"));
    } catch (...) {
        return false;
    }
}

} // namespace

// The silent form of ExigirAbrirTela, with the same two steps and no message.
bool PodeAbrirTela(const QString& ACodigo)
{
    if (RecusaUsuario())
        return false;
    return PodeAbrirTelaDireito(ACodigo);
}

QString MensagemSemAcessoTela(const QString& ATitulo)
{
    return QStringLiteral("Você não tem permissão para acessar a tela \"%1\".\r\nEla pede o direito \"Visualizar\": "
                          "peça-o a um administrador no Cadastro de Usuário.")
        .arg(ATitulo);
}

// Both refusals carry the same heading. With a blank ATitulo and the code " frmVenda ", heading
// and text both say "frmVenda".
bool ExigirAbrirTela(const QString& ACodigo, const QString& ATitulo)
{
    const QString titulo = ATitulo.trimmed().isEmpty() ? ACodigo.trimmed() : ATitulo.trimmed();
    if (const auto recusa = RecusaUsuario()) {
        RecusarUsuario(ACodigo, *recusa, titulo);
        return false;
    }
    if (PodeAbrirTelaDireito(ACodigo))
        return true;
    try {
        TSistemaMensagens::Erro(MensagemSemAcessoTela(titulo), titulo);
    } catch (...) {
    }
    return false;
}

} // namespace tolv::app
