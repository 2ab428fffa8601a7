#pragma once
// The rights check of every screen the rights editor lists (a FORMULARIO row named by the screen's
// permission code), the one the registers use: the logged user's rights in the company chosen at
// login, by the screen's code and a kind of right. The administrator passes every check; a screen
// the rights editor does not list is not checked when it opens.
//
// What each action of a screen asks for, by the four rights the rights editor grants per screen:
//
//   | kind       | actions                                                                      |
//   |------------|------------------------------------------------------------------------------|
//   | VISUALIZAR | opening the screen; what only shows its data (pages, lists, printing,        |
//   |            | exporting, reprinting, e-mailing a document)                                 |
//   | INCLUIR    | making something new (a title, an NF-e, an entry, a count, an import, a       |
//   |            | shift opening, a withdrawal or supply, a transfer)                           |
//   | ALTERAR    | changing or settling what exists (editing, settling, transmitting,           |
//   |            | confirming, closing a shift or a safe period, saving settings, restoring)    |
//   | EXCLUIR    | removing or undoing (deleting, cancelling a document, disabling numbers,     |
//   |            | reversing a settlement)                                                      |
//
// Printing, exporting, cancelling and the special right have columns of their own in
// PERMISSAO_USUARIO, but no screen grants them: an action checked against them would be refused to
// every user but the administrator for good. They follow the table above instead.
//
// Every check reads the user's row and rights again (TSessaoUsuario::ConferirVigencia): a user
// blocked, deactivated, deleted or stripped of a right on another terminal is stopped at the next
// screen, document or money operation here, in words.
#include <QString>

#include <optional>

namespace tolv::app {

// The refusal of the logged user as such, read now: the user deleted, deactivated or blocked since
// the login (ConferirVigencia); nothing when the user may work, or when nobody is logged in (each
// check answers that case itself). The rights cache is read again with it.
std::optional<QString> RecusaUsuario();

// The right alone, from the rights just read (after RecusaUsuario): the administrator passes.
bool TemDireitoTela(const QString& ACodigo, const QString& ATipoPermissao);

// The right a kind maps to: "VISUALIZAR"/"VER" → PODE_VISUALIZAR, "INCLUIR"/"NOVO" → PODE_INCLUIR,
// "ALTERAR"/"EDITAR" → PODE_ALTERAR, "EXCLUIR"/"DELETAR" → PODE_EXCLUIR, "IMPRIMIR" →
// PODE_IMPRIMIR (any case, blanks around ignored); empty for any other kind.
QString DireitoDoTipo(const QString& ATipoPermissao);

// The registers' refusal of a kind: "Você não tem permissão para acessar este cadastro." (view, and
// any kind without a text of its own), "... incluir registros.", "... alterar registros.",
// "... excluir registros.", "... imprimir.".
QString MensagemSemPermissao(const QString& ATipoPermissao);
// The refusal of a named action: "Você não tem permissão para <ação> na tela "<tela>": pede o
// direito "<Incluir|Alterar|Excluir|Imprimir>" ..., peça-o a um administrador no Cadastro de Usuário."
QString MensagemSemPermissaoAcao(const QString& ATipoPermissao, const QString& AAcao, const QString& ATela);

// The check of a named action ("transmitir a NF-e") of the screen of that permission code, read
// when the action is taken: a user no longer in force is refused in the user's words
// (RecusaUsuario), one without the right by MensagemSemPermissaoAcao, which names the action, the
// screen (ATela, the code when empty) and the right; both shown as an error headed by the screen.
// The view right's refusal is MensagemSemAcessoTela. True when the user may. Never raises.
bool ExigirPermissaoAcao(const QString& ACodigo, const QString& ATipoPermissao, const QString& AAcao,
                         const QString& ATela);

// Whether the logged user may take an action of that kind on the screen of that permission code:
// nobody logged in, a user no longer in force (RecusaUsuario), an unknown kind or an empty code: no;
// the administrator: yes; otherwise the user's rights on the code. Never raises (a failure answers
// no).
bool TemPermissaoTela(const QString& ACodigo, const QString& ATipoPermissao);
// The same; a refusal shows the registers' message of that kind (or the user's refusal) as an
// error, headed by the screen's caption (the code when none is given). For screens that are no TfrmUniversal (those use
// its ExigirPermissao).
bool ExigirPermissaoTela(const QString& ACodigo, const QString& ATipoPermissao, const QString& ATitulo = {});

// Whether the logged user may open the screen of that permission code: no for a user no longer in
// force (RecusaUsuario); yes for the administrator, for an empty code and for a screen the rights
// editor does not list; otherwise the view right (nobody logged in: no). Never raises.
bool PodeAbrirTela(const QString& ACodigo);

// The refusal of opening a screen: "Você não tem permissão para acessar a tela "<caption>"." and the
// right it asks for, so the operator knows what to ask an administrator for (any screen, a register
// or not).
QString MensagemSemAcessoTela(const QString& ATitulo);

// The same as PodeAbrirTela; a refusal shows the user's refusal or MensagemSemAcessoTela as an
// error, headed by the screen's caption (the code when none is given).
bool ExigirAbrirTela(const QString& ACodigo, const QString& ATitulo = {});

} // namespace tolv::app
