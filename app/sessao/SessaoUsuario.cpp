/*
 * Keeps one user session in process memory and answers rights questions from a cache of
 * "FORM|RIGHT" strings. Login resets the state, reads the user's row, then fills the cache for the
 * company chosen at login; TemPermissao afterwards looks only at that cache, or at the level for a
 * super user. A later check reads row and rights again in a single read (LerVigencia) and
 * RecusaDaVigencia either refuses the user or takes the fresh values into the session. User id,
 * level and login company must be set before rights are loaded, because the loading depends on all
 * three.
 */
#include "app/sessao/SessaoUsuario.h"

#include "app/log/ClassificacaoErros.h"
#include "app/sessao/DmConexao.h"
#include "app/log/GerenciadorLog.h"
#include "app/log/SistemaMensagens.h"
#include "app/banco/TransacaoPropria.h"
#include "app/log/TratamentoErros.h"
#include "platform/db/Query.h"

#include <memory>
#include <iterator>
#include <optional>

namespace tolv::app {

namespace {

// Holds the session behind a pointer so that RedefinirSessaoUsuario can swap the whole object. A
// reference obtained from SessaoUsuario() before such a swap no longer points to a live session.
std::unique_ptr<TSessaoUsuario>& instancia()
{
    static std::unique_ptr<TSessaoUsuario> sessao;
    return sessao;
}

// The rights of a PERMISSAO_USUARIO row, in the order of the query's columns after the screen code.
const char* const Direitos[] = {"PODE_VISUALIZAR", "PODE_INCLUIR", "PODE_ALTERAR",  "PODE_EXCLUIR", "PODE_IMPRIMIR",
                                "PODE_EXPORTAR",   "PODE_APROVAR", "PODE_CANCELAR", "PODE_ESPECIAL"};

// Column 0 is the screen code and columns 1 to 9 pair by position with Direitos[0] to Direitos[8],
// so PERMISSAO_EDITAR in column 3 becomes PODE_ALTERAR; a new right has to go in the same place in
// both. DATA_FIM is inclusive: a right that ends today still holds today. The text must end inside
// the WHERE clause, since LerVigencia appends a further AND to it.
const QString SqlPermissoes = QStringLiteral(
    "SELECT\n"
    "    F.NOME_FORMULARIO,\n"
    "    P.PERMISSAO_VISUALIZAR,\n"
    "    P.PERMISSAO_INCLUIR,\n"
    "    P.PERMISSAO_EDITAR,\n"
    "    P.PERMISSAO_EXCLUIR,\n"
    "    P.PERMISSAO_IMPRIMIR,\n"
    "    P.PERMISSAO_EXPORTAR,\n"
    "    P.PERMISSAO_APROVAR,\n"
    "    P.PERMISSAO_CANCELAR,\n"
    "    P.PERMISSAO_ESPECIAL\n"
    "FROM PERMISSAO_USUARIO P\n"
    "INNER JOIN FORMULARIO F ON F.IDFORMULARIO = P.IDFORMULARIO\n"
    "WHERE P.IDUSUARIO = :USUARIO\n"
    "  AND P.IDEMPRESA = :EMPRESA\n"
    "  AND P.STATUS_PERMISSAO = 'ATIVA'\n"
    "  AND F.STATUS_FORMULARIO = 'ATIVO'\n"
    "  AND (P.DATA_FIM IS NULL OR P.DATA_FIM >= CURRENT_DATE)");

void logar(int AUsuarioID, const QString& AFormulario, const QString& AAcao, const QString& ADetalhes,
           TNivelLog ANivel)
{
    TGerenciadorLog::LogarSistema(AUsuarioID, QStringLiteral("SESSAO"), AFormulario, AAcao, ADetalhes, ANivel);
}

// The SQL counterpart of SuperUsuario() and TVigencia::Administrador; the three have to change
// together. The parentheses matter because the text is appended after an AND: without them the OR
// would let every 'ADMIN' row through, whatever the other conditions say.
const QString SqlAdministrador = QStringLiteral("(CODIGO = 1 OR UPPER(TRIM(NIVEL)) = 'ADMIN')");

// Carries the row's values out of the read, so that the session's fields change only after the
// transaction's work has returned.
struct TLinhaUsuario
{
    QString Nivel;
    int Empresa = 0;
};

} // namespace

TSessaoUsuario& SessaoUsuario()
{
    auto& sessao = instancia();
    if (!sessao)
        sessao = std::make_unique<TSessaoUsuario>();
    return *sessao;
}

void RedefinirSessaoUsuario()
{
    instancia() = std::make_unique<TSessaoUsuario>();
}

void TSessaoUsuario::IniciarSessao(int AUsuarioID, const QString& ANome, const QString& ALogin, int AEmpresaLogin)
{
    // Nothing of an earlier session (level, company, rights) carries over.
    EncerrarSessao();
    // The id and the login company are set before the database is read because CarregarPermissoes
    // returns at once when nobody is logged in and binds both values to its query. Each way of
    // failing below therefore has to undo them through EncerrarSessao.
    FUsuarioID = AUsuarioID;
    FNomeUsuario = ANome;
    FLoginUsuario = ALogin;
    FEmpresaLogin = AEmpresaLogin;
    FDataLogin = QDateTime::currentDateTime();
    try {
        // The query filters on ATIVO, so a missing user and an inactive one both come back as no
        // value.
        const std::optional<TLinhaUsuario> linha =
            EmLeituraPropria(dmConexao().DBConexao(), [&](db::Transaction& transacao) -> std::optional<TLinhaUsuario> {
                db::Query q(transacao.database(), transacao,
                            QStringLiteral("SELECT NIVEL, FK_EMPRESA FROM CAD_USUARIO WHERE CODIGO = :CODIGO"
                                           "   AND ATIVO = 'SIM'"));
                q.setInt(QStringLiteral("CODIGO"), AUsuarioID);
                q.open();
                if (q.eof())
                    return std::nullopt;
                return TLinhaUsuario{q.field(0).asString(), q.field(1).asInt()};
            });
        if (!linha) {
            // A missing or inactive user starts no session.
            EncerrarSessao();
            return;
        }
        // Normalised before SuperUsuario() is asked, which compares with 'ADMIN' exactly: a stored
        // " admin " counts as an administrator.
        FNivelUsuario = linha->Nivel.trimmed().toUpper();
        FEmpresaID = linha->Empresa;

        // A super user's cache stays empty but is marked as loaded, since the level alone answers
        // the checks.
        if (SuperUsuario())
            MarcarCarregadas();
        else
            CarregarPermissoes();

        // User 1 has to be tested first: SuperUsuario() is true for that user too, and the second
        // branch would log the ordinary administrator entry.
        if (FUsuarioID == 1)
            TGerenciadorLog::LogarSeguranca(
                FUsuarioID, QStringLiteral("SUPER_ADMIN_LOGIN"),
                QStringLiteral("SUPER ADMINISTRADOR logado: %1 (ID: %2) - ACESSO TOTAL")
                    .arg(FNomeUsuario, QString::number(FUsuarioID)),
                false);
        else if (SuperUsuario())
            TGerenciadorLog::LogarSeguranca(
                FUsuarioID, QStringLiteral("ADMIN_LOGIN"),
                QStringLiteral("Administrador logado: %1 (ID: %2)").arg(FNomeUsuario, QString::number(FUsuarioID)),
                false);

        // Handles its own errors, so a failed update of the last access does not reach the catch
        // below and cancel the login.
        AtualizarUltimoAcesso();
        // The lambda asks for the session on each call instead of capturing this one, so it
        // follows a session replaced by RedefinirSessaoUsuario and gives an empty name after
        // EncerrarSessao.
        TSistemaMensagens::DefinirProvedorNomeUsuario([] { return SessaoUsuario().NomeUsuario(); });
    } catch (const std::exception& erro) {
        // Saved first because EncerrarSessao sets the id to 0, and the log entry has to name the
        // user whose login failed.
        const int usuario = FUsuarioID;
        EncerrarSessao();
        logar(usuario, QStringLiteral("LOGIN"), QStringLiteral("ERRO_INICIAR_SESSAO"), MensagemDoErro(erro),
              TNivelLog::nlCritico);
        TTratamentoErros::TratarErro(erro, QStringLiteral("Erro ao iniciar sessão"));
    }
}

// Resets the fields in memory and writes nothing to the database. Clearing FBloqueioIgnoradoLogado
// lets the next session log an ignored block again.
void TSessaoUsuario::EncerrarSessao()
{
    FUsuarioID = 0;
    FNomeUsuario.clear();
    FLoginUsuario.clear();
    FNivelUsuario.clear();
    FDataLogin = QDateTime();
    FEmpresaID = 0;
    FEmpresaLogin = 0;
    FBloqueioIgnoradoLogado = false;
    LimparPermissoes();
}

// Resetting FFormularios to no value, rather than to an empty set, makes FormularioListado read
// the list again; an empty set would mean that no screen is listed.
void TSessaoUsuario::LimparPermissoes()
{
    FPermissoes.clear();
    FFormularios.reset();
    FPermissoesCarregadas = false;
    FDataCarregamento = QDateTime();
}

// Marks the cache as valid even when it is empty. Without the flag, TemPermissao would go to the
// database on each check of a user who has no rights.
void TSessaoUsuario::MarcarCarregadas()
{
    FPermissoesCarregadas = true;
    FDataCarregamento = QDateTime::currentDateTime();
}

// Replaces the cache with the rights in force for the login company. Errors are logged and shown
// here and do not reach the caller, so a login goes on even when its rights could not be read.
void TSessaoUsuario::CarregarPermissoes()
{
    if (!EstaLogado())
        return;
    if (SuperUsuario()) {
        MarcarCarregadas();
        return;
    }
    try {
        FPermissoes.clear();
        // Lowered before the read and raised only after it succeeds: after a failure the next
        // TemPermissao tries to load again.
        FPermissoesCarregadas = false;
        EmLeituraPropria(dmConexao().DBConexao(), [&](db::Transaction& transacao) {
            db::Query q(transacao.database(), transacao, SqlPermissoes);
            q.setInt(QStringLiteral("USUARIO"), FUsuarioID);
            // Rights belong to the company chosen at login, not to the user's own company in
            // FEmpresaID; the two may differ.
            q.setInt(QStringLiteral("EMPRESA"), FEmpresaLogin);
            for (q.open(); !q.eof(); q.next()) {
                // Builds the keys that TemPermissao looks up. A row for "frmVenda " with 'SIM' in
                // column 2 gives i = 1 and inserts "FRMVENDA|PODE_INCLUIR"; any value other than
                // exactly 'SIM' inserts nothing.
                const QString formulario = q.field(0).asString().trimmed().toUpper();
                for (int i = 0; i < int(std::size(Direitos)); ++i)
                    if (q.field(i + 1).asString() == QLatin1String("SIM"))
                        FPermissoes.insert(formulario + QLatin1Char('|') + QLatin1String(Direitos[i]));
            }
        });
        MarcarCarregadas();
        logar(FUsuarioID, QStringLiteral("PERMISSOES"), QStringLiteral("CARREGAMENTO"),
              QStringLiteral("Carregadas %1 permissões").arg(FPermissoes.size()), TNivelLog::nlInfo);
    } catch (const std::exception& erro) {
        logar(FUsuarioID, QStringLiteral("PERMISSOES"), QStringLiteral("ERRO_CARREGAR"), MensagemDoErro(erro),
              TNivelLog::nlCritico);
        TTratamentoErros::TratarErro(erro, QStringLiteral("Erro ao carregar permissões"));
    }
}

// Answers from the cache, loading it first if no load has succeeded yet. Both arguments are
// upper-cased but not trimmed, while cached screen codes are trimmed, so a caller must pass a code
// without surrounding blanks. An unknown screen or right is simply not found and gives false.
bool TSessaoUsuario::TemPermissao(const QString& ACodigoFormulario, const QString& ATipoPermissao)
{
    if (!EstaLogado())
        return false;
    if (SuperUsuario())
        return true;
    if (!FPermissoesCarregadas)
        CarregarPermissoes();
    return FPermissoes.count(ACodigoFormulario.toUpper() + QLatin1Char('|') + ATipoPermissao.toUpper()) > 0;
}

// Reads the user's state without touching any session, which is why it is static and takes the
// transaction from its caller. RecusaDaVigencia then decides what the result means.
TSessaoUsuario::TVigencia TSessaoUsuario::LerVigencia(db::Transaction& ATransacao, int AUsuarioID, int AEmpresa,
                                                     const std::optional<QString>& AFormulario)
{
    TVigencia l;
    db::Query q(ATransacao.database(), ATransacao,
                QStringLiteral("SELECT ATIVO, COALESCE(BLOQUEADO, 'NAO'), NIVEL FROM CAD_USUARIO "
                               "WHERE CODIGO = :CODIGO"));
    q.setInt(QStringLiteral("CODIGO"), AUsuarioID);
    q.open();
    // The untouched record has Existe false, which RecusaDaVigencia tests before any other field.
    if (q.eof())
        return l;
    l.Existe = true;
    l.Ativo = q.field(0).isNull() ? QString() : q.field(0).asString().trimmed();
    l.Bloqueado = q.field(1).asString().trimmed();
    l.Nivel = q.field(2).isNull() ? QString() : q.field(2).asString().trimmed().toUpper();
    q.close();
    // The last-administrator test costs further queries, so it runs only when its answer can
    // matter: for a user who is active and blocked.
    if (l.Bloqueado == QLatin1String("SIM") && l.Ativo == QLatin1String("SIM"))
        l.UltimoAdministrador = UltimoAdministradorAtivo(ATransacao, AUsuarioID);
    // Set before the early return below, so that a read for a blank screen code is also marked
    // partial and does not wipe the session's cache with its empty set.
    l.Parcial = AFormulario.has_value();
    if (l.Administrador(AUsuarioID) || (AFormulario && AFormulario->trimmed().isEmpty()))
        return l;
    // Narrows the shared query to one screen when a code is given. Both sides are trimmed and
    // upper-cased, so " frmVenda" finds a row stored as "FRMVENDA".
    db::Query p(ATransacao.database(), ATransacao,
                AFormulario ? SqlPermissoes + QStringLiteral("\n  AND UPPER(TRIM(F.NOME_FORMULARIO)) = :FORMULARIO")
                            : SqlPermissoes);
    p.setInt(QStringLiteral("USUARIO"), AUsuarioID);
    p.setInt(QStringLiteral("EMPRESA"), AEmpresa);
    // The :FORMULARIO parameter exists only in the narrowed query, so it is bound under the same
    // condition that added it.
    if (AFormulario)
        p.setString(QStringLiteral("FORMULARIO"), AFormulario->trimmed().toUpper());
    for (p.open(); !p.eof(); p.next()) {
        const QString formulario = p.field(0).asString().trimmed().toUpper();
        for (int i = 0; i < int(std::size(Direitos)); ++i)
            if (!p.field(i + 1).isNull() && p.field(i + 1).asString() == QLatin1String("SIM"))
                l.Permissoes.insert(formulario + QLatin1Char('|') + QLatin1String(Direitos[i]));
    }
    return l;
}

// Tests in order of precedence: deleted, deactivated, then blocked. The first that applies gives
// the text, so a user both inactive and blocked is told of the deactivation. A null ATIVO was read
// as an empty string and counts as deactivated.
std::optional<QString> TSessaoUsuario::RecusaDaVigencia(const TVigencia& ALida)
{
    const QString usuario = FNomeUsuario.trimmed().isEmpty() ? FLoginUsuario : FNomeUsuario;
    const QString entrarDeNovo = QStringLiteral("\r\nEntre no sistema de novo com um usuário liberado.");
    QString recusa;
    if (!ALida.Existe)
        recusa = QStringLiteral("O usuário %1 foi excluído do cadastro.").arg(usuario) + entrarDeNovo;
    else if (ALida.Ativo != QLatin1String("SIM"))
        recusa = QStringLiteral("O usuário %1 foi desativado no Cadastro de Usuário.").arg(usuario) + entrarDeNovo;
    else if (ALida.Bloqueado == QLatin1String("SIM") && !ALida.UltimoAdministrador)
        recusa = QStringLiteral("O usuário %1 está bloqueado.").arg(usuario) + entrarDeNovo;
    else if (ALida.Bloqueado == QLatin1String("SIM") && !FBloqueioIgnoradoLogado) {
        // This check can run many times in a session; the flag keeps the log to one entry.
        FBloqueioIgnoradoLogado = true;
        TGerenciadorLog::LogarSeguranca(FUsuarioID, QStringLiteral("BLOQUEIO_ULTIMO_ADMIN"),
                                        QStringLiteral("O usuário %1 está bloqueado, mas é o único administrador "
                                                       "ativo: o bloqueio não vale para ele.")
                                            .arg(usuario),
                                        false);
    }
    if (!recusa.isEmpty()) {
        // Nothing more passes for this session: no right is left in the cache.
        FPermissoes.clear();
        // Marked as loaded although empty, or TemPermissao would read the rights back in.
        MarcarCarregadas();
        TGerenciadorLog::LogarSeguranca(FUsuarioID, QStringLiteral("USUARIO_SEM_VIGENCIA"), recusa, true);
        return recusa;
    }
    // The level is taken from a partial read too: someone who is no longer 'ADMIN' stops passing
    // as a super user at once, and from then on the cache decides.
    FNivelUsuario = ALida.Nivel;
    // A partial read knows one screen only; copying its set would drop the rights of the other
    // screens.
    if (!ALida.Parcial) {
        FPermissoes = ALida.Permissoes;
        MarcarCarregadas();
    }
    return std::nullopt;
}

// Reads in a transaction of its own and passes the result to RecusaDaVigencia, which updates the
// session. If the read fails, level and cache stay as they were and the returned text is the
// refusal; no message is shown here, so the caller has to show it.
std::optional<QString> TSessaoUsuario::ConferirVigencia()
{
    if (!EstaLogado())
        return QStringLiteral("Nenhum usuário está logado.");
    try {
        const TVigencia lida = EmLeituraPropria(dmConexao().DBConexao(), [&](db::Transaction& transacao) {
            return LerVigencia(transacao, FUsuarioID, FEmpresaLogin);
        });
        return RecusaDaVigencia(lida);
    } catch (const std::exception& erro) {
        const QString usuario = FNomeUsuario.trimmed().isEmpty() ? FLoginUsuario : FNomeUsuario;
        logar(FUsuarioID, QStringLiteral("PERMISSOES"), QStringLiteral("ERRO_CONFERIR_USUARIO"), MensagemDoErro(erro),
              TNivelLog::nlCritico);
        return QStringLiteral("Não foi possível conferir o usuário %1 e os seus direitos: ").arg(usuario)
               + MensagemDoErro(erro);
    }
}

// Counts twice: first whether the user is an active administrator at all, then whether another
// active, unblocked one exists. The user's own block is not considered. With administrators 1 and
// 7 both active and both blocked, the second count is 0 for either, so each of them gets true.
bool TSessaoUsuario::UltimoAdministradorAtivo(db::Transaction& ATransacao, int ACodigo)
{
    db::Query q(ATransacao.database(), ATransacao,
                QStringLiteral("SELECT COUNT(*) FROM CAD_USUARIO WHERE CODIGO = :CODIGO AND ATIVO = 'SIM' AND ")
                    + SqlAdministrador);
    q.setInt(QStringLiteral("CODIGO"), ACodigo);
    q.open();
    if (q.field(0).asInt() == 0)
        return false;
    q.close();
    db::Query outros(ATransacao.database(), ATransacao,
                     QStringLiteral("SELECT COUNT(*) FROM CAD_USUARIO WHERE CODIGO <> :CODIGO AND ATIVO = 'SIM' "
                                    "AND COALESCE(BLOQUEADO, 'NAO') <> 'SIM' AND ")
                         + SqlAdministrador);
    outros.setInt(QStringLiteral("CODIGO"), ACodigo);
    outros.open();
    return outros.field(0).asInt() == 0;
}

bool TSessaoUsuario::FormularioListado(const QString& ACodigoFormulario)
{
    // Filled only by a successful read. After a failure it stays without a value, so the next call
    // tries again.
    if (!FFormularios) {
        try {
            FFormularios = EmLeituraPropria(dmConexao().DBConexao(), [](db::Transaction& transacao) {
                std::set<QString> nomes;
                db::Query q(transacao.database(), transacao, QStringLiteral("SELECT NOME_FORMULARIO FROM FORMULARIO"));
                for (q.open(); !q.eof(); q.next())
                    nomes.insert(q.field(0).asString().trimmed().toUpper());
                return nomes;
            });
        } catch (const std::exception& erro) {
            // Unknown: the screen is checked (and refused to whoever is no administrator).
            logar(FUsuarioID, QStringLiteral("PERMISSOES"), QStringLiteral("ERRO_LER_FORMULARIOS"),
                  MensagemDoErro(erro), TNivelLog::nlCritico);
            return true;
        }
    }
    return FFormularios->count(ACodigoFormulario.trimmed().toUpper()) > 0;
}

// This test and the seven after it differ only in the right they name. That name has to match an
// entry of Direitos, otherwise the lookup never finds it for an ordinary user.
bool TSessaoUsuario::PodeVisualizarForm(const QString& ACodigoFormulario)
{
    return TemPermissao(ACodigoFormulario, QStringLiteral("PODE_VISUALIZAR"));
}

bool TSessaoUsuario::PodeIncluirForm(const QString& ACodigoFormulario)
{
    return TemPermissao(ACodigoFormulario, QStringLiteral("PODE_INCLUIR"));
}

bool TSessaoUsuario::PodeAlterarForm(const QString& ACodigoFormulario)
{
    return TemPermissao(ACodigoFormulario, QStringLiteral("PODE_ALTERAR"));
}

bool TSessaoUsuario::PodeExcluirForm(const QString& ACodigoFormulario)
{
    return TemPermissao(ACodigoFormulario, QStringLiteral("PODE_EXCLUIR"));
}

bool TSessaoUsuario::PodeImprimirForm(const QString& ACodigoFormulario)
{
    return TemPermissao(ACodigoFormulario, QStringLiteral("PODE_IMPRIMIR"));
}

bool TSessaoUsuario::PodeExportarForm(const QString& ACodigoFormulario)
{
    return TemPermissao(ACodigoFormulario, QStringLiteral("PODE_EXPORTAR"));
}

bool TSessaoUsuario::PodeAprovarForm(const QString& ACodigoFormulario)
{
    return TemPermissao(ACodigoFormulario, QStringLiteral("PODE_APROVAR"));
}

bool TSessaoUsuario::PodeCancelarForm(const QString& ACodigoFormulario)
{
    return TemPermissao(ACodigoFormulario, QStringLiteral("PODE_CANCELAR"));
}

// Runs in a transaction separate from the reads of the login. A failure is logged as a warning
// only, because the session is usable without this update.
void TSessaoUsuario::AtualizarUltimoAcesso()
{
    if (!EstaLogado())
        return;
    try {
        EmTransacaoPropria(dmConexao().DBConexao(), [&](db::Transaction& transacao) {
            db::Query q(transacao.database(), transacao,
                        QStringLiteral("UPDATE CAD_USUARIO SET DATA_ULTIMO_ACESSO = CURRENT_DATE,     ONLINE = 'SIM' "
                                       "WHERE CODIGO = :CODIGO"));
            q.setInt(QStringLiteral("CODIGO"), FUsuarioID);
            q.execute();
        });
    } catch (const std::exception& erro) {
        logar(FUsuarioID, QStringLiteral("UPDATE"), QStringLiteral("ERRO_ATUALIZAR_ACESSO"), MensagemDoErro(erro),
              TNivelLog::nlWarn);
    }
}

// User 1 is tested before SuperUsuario(), which is true for that user as well. The count shown is
// the size of the cache, so it is 0 for an administrator, whose rights are not read.
QString TSessaoUsuario::ObterResumoSessao() const
{
    if (!EstaLogado())
        return QStringLiteral("❌ Nenhum usuário logado");
    QString nivel = FNivelUsuario;
    if (FUsuarioID == 1)
        nivel = QStringLiteral("🔱 SUPER ADMINISTRADOR");
    else if (SuperUsuario())
        nivel = QStringLiteral("👑 Administrador");
    // One arg() call with all the values replaces the markers in a single pass, so a user name
    // that contains "%2" is shown as it is. Chained calls would replace it.
    return QStringLiteral("👤 Usuário: %1 (ID: %2)\r\n🔐 Nível: %3\r\n🏢 Empresa: %4\r\n🕐 Login em: %5\r\n"
                          "✅ Permissões carregadas: %6")
        .arg(FNomeUsuario, QString::number(FUsuarioID), nivel, QString::number(FEmpresaID),
             FDataLogin.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")), QString::number(FPermissoes.size()));
}

// Iterates a std::set, which is what puts the list in order.
QStringList TSessaoUsuario::Permissoes() const
{
    return QStringList(FPermissoes.begin(), FPermissoes.end());
}

} // namespace tolv::app
