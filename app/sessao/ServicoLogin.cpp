/*
 * Runs a login from the typed fields to the open sessions. ValidarCamposLogin checks the fields
 * without a query; Entrar then stores the company and calls ValidarLogin, which asks the database
 * whether the user exists, is active and is not blocked, waits according to earlier failures, and
 * hands the password to ConferirSenha. A match opens the user session and then the company
 * session; a mismatch goes to the failure counter in CAD_USUARIO. FEmpresaID must be set before
 * the password check and FUsuarioID is set by it, so the order of the calls matters. Database
 * errors are mostly turned into a message or a cautious answer.
 */
#include "app/sessao/ServicoLogin.h"

#include "app/log/ClassificacaoErros.h"
#include "app/log/GerenciadorLog.h"
#include "app/sessao/DmConexao.h"
#include "app/configuracao/InfFile.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/sessao/SenhaUsuario.h"
#include "app/sessao/SessaoUsuario.h"
#include "app/banco/TransacaoPropria.h"
#include "app/log/TratamentoErros.h"
#include "platform/db/Query.h"
#include "platform/ui/Presenter.h"

#include <QEventLoop>
#include <QTimer>

#include <optional>

namespace tolv::app {

namespace {

// The user's row: the name compared ignoring case. Firebird pads the shorter text with blanks
// when it compares, so the length is compared too: "ana " is not "ana".
const QString CondicaoUsuario =
    QStringLiteral("UPPER(USERNAME) = UPPER(:USERNAME) AND CHAR_LENGTH(USERNAME) = :TAMANHO");

// AInicio must be a SELECT or UPDATE without a WHERE of its own, since one is appended here. The
// result carries two parameters, USERNAME and TAMANHO, so each query built with it needs
// definirUsuario before it is opened or executed.
QString sqlDoUsuario(const QString& AInicio)
{
    return AInicio + QStringLiteral(" WHERE ") + CondicaoUsuario;
}

void definirUsuario(db::Query& AQuery, const QString& AUsuario)
{
    AQuery.setString(QStringLiteral("USERNAME"), AUsuario);
    // The length is counted in code points, to agree with CHAR_LENGTH. QString::size() counts
    // UTF-16 units, so a character outside the basic plane would count as 2 there and as 1 here,
    // and the name would not match its own row.
    AQuery.setInt(QStringLiteral("TAMANHO"), int(AUsuario.toUcs4().size()));
}

void mostrar(const QString& ATexto)
{
    ui::presenter().message(ui::MessageIcon::Information, QString(), ATexto);
}

db::Database& banco()
{
    return dmConexao().DBConexao();
}

// One function for the whole process, shared by all TServicoLogin objects. While it is empty,
// esperar uses its own event loop.
TServicoLogin::TEspera& esperaAtual()
{
    static TServicoLogin::TEspera espera;
    return espera;
}

// Returns only when the time is over, so the caller can go straight on to the password check. Zero
// or less returns at once, without entering an event loop.
void esperar(int AMilissegundos)
{
    if (AMilissegundos <= 0)
        return;
    if (const TServicoLogin::TEspera& espera = esperaAtual()) {
        espera(AMilissegundos);
        return;
    }
    // The screen keeps painting; nothing typed or clicked meanwhile is taken.
    QEventLoop laco;
    // The timer is started before exec, which blocks until quit is called. With laco as the
    // context object, the timer cannot fire into a loop that no longer exists.
    QTimer::singleShot(AMilissegundos, &laco, &QEventLoop::quit);
    laco.exec(QEventLoop::ExcludeUserInputEvents);
}

// Carries the user's row out of the reading, so that the hash is verified and the sessions are
// started after the query and its transaction are done with.
struct TLinhaSenha
{
    int Codigo = 0;
    QString Nome;
    QString Senha;
};

} // namespace

int TServicoLogin::EsperaDaTentativa(int AFalhas)
{
    if (AFalhas <= 0)
        return 0;
    // The exponent is capped before the shift because the product must fit an int: 15 gives
    // 32,768,000, while 22 would already overflow. One failure gives 1000 * 1 = 1000 ms, five give
    // 16000, and six give 32000, cut to 30000.
    const int expoente = qMin(AFalhas - 1, 15);
    return qMin(1000 * (1 << expoente), EsperaMaximaMs);
}

TServicoLogin::TEspera TServicoLogin::DefinirEspera(TEspera AEspera)
{
    // The old function is moved out and the slot is assigned again right after, because a
    // moved-from std::function has no specified content. The caller can pass the answer back in to
    // restore what was there.
    TEspera anterior = std::move(esperaAtual());
    esperaAtual() = std::move(AEspera);
    return anterior;
}

// Finds the user's code by name, then lets TSessaoUsuario decide in the same transaction. A
// missing row or any error answers false, so in doubt the user is treated as an ordinary one and a
// block on it holds.
bool TServicoLogin::UltimoAdministrador(const QString& AUsuario) const
{
    try {
        return EmLeituraPropria(banco(), [&](db::Transaction& transacao) {
            db::Query q(transacao.database(), transacao, sqlDoUsuario(QStringLiteral("SELECT CODIGO FROM CAD_USUARIO")));
            definirUsuario(q, AUsuario);
            q.open();
            if (q.eof())
                return false;
            const int codigo = q.field(0).asInt();
            q.close();
            return TSessaoUsuario::UltimoAdministradorAtivo(transacao, codigo);
        });
    } catch (...) {
        return false;
    }
}

// Call it only after ConferirSenha has matched the password: the row is chosen by FUsuarioID,
// which is set there. AUsuario serves only the log entry and the message.
void TServicoLogin::LiberarUltimoAdministrador(const QString& AUsuario)
{
    try {
        const bool liberado = EmTransacaoPropriaRepetindo(banco(), [&](db::Transaction& transacao) {
            db::Query q(transacao.database(), transacao,
                        QStringLiteral("UPDATE CAD_USUARIO SET BLOQUEADO = 'NAO', TENTATIVAS_LOGIN = 0, "
                                       "DATA_BLOQUEIO = NULL WHERE CODIGO = :CODIGO AND BLOQUEADO = 'SIM'"));
            q.setInt(QStringLiteral("CODIGO"), FUsuarioID);
            q.execute();
            // The UPDATE touches only a row still marked 'SIM'. If another terminal has lifted the
            // block meanwhile, no row is affected, and neither the log entry nor the message is
            // repeated.
            return q.rowsAffected() > 0;
        });
        if (!liberado)
            return;
        TGerenciadorLog::LogarSeguranca(FUsuarioID, QStringLiteral("DESBLOQUEIO_ULTIMO_ADMIN"),
                                        QStringLiteral("Bloqueio do usuário %1 (ID: %2) retirado no login: é o único "
                                                       "administrador ativo.")
                                            .arg(AUsuario, QString::number(FUsuarioID)),
                                        false);
        mostrar(TextoBloqueioRetirado(AUsuario));
    } catch (const std::exception& erro) {
        // The block does not hold for the last administrator anyway (TSessaoUsuario::ConferirVigencia).
        TTratamentoErros::TratarErro(erro, QStringLiteral("Erro ao retirar o bloqueio do administrador"));
    }
}

QString TServicoLogin::TextoBloqueioRetirado(const QString& AUsuario)
{
    return QStringLiteral("O usuário %1 estava bloqueado, mas é o único administrador ativo: o bloqueio foi retirado, "
                          "para que o Cadastro de Usuário continue ao alcance de quem o administra.\r\nSe o bloqueio "
                          "veio de senhas erradas, confira quem as digitou e troque a senha no Cadastro de Usuário.")
        .arg(AUsuario);
}

QList<TServicoLogin::TEmpresaLogin> TServicoLogin::CarregarEmpresas() const
{
    // In SQL, joining text with NULL gives NULL, so the name and the city are each replaced by
    // empty text. Without that, a company lacking only its city would lose its whole line in the
    // list.
    return EmLeituraPropria(banco(), [](db::Transaction& transacao) {
        // The id is cast to a text long enough for any integer.
        db::Query q(transacao.database(), transacao,
                    QStringLiteral("SELECT COALESCE(EMPRESA, 1) AS ID,  '(' || CAST(EMPRESA AS VARCHAR(11)) || ') ' "
                                   "|| TRIM(COALESCE(EMP_NOME, '')) || ' (' || TRIM(COALESCE(EMP_CIDADE, '')) || ')' "
                                   "AS DADOS FROM VIEW_EMPRESA"));
        QList<TEmpresaLogin> empresas;
        for (q.open(); !q.eof(); q.next())
            empresas.append({q.field(0).asInt(), q.field(1).asString()});
        return empresas;
    });
}

// The 0 answered without a file is no valid company: ValidarCamposLogin refuses it, so the user
// has to choose one.
int TServicoLogin::EmpresaPreSelecionada() const
{
    const TInfFile config(TInfFile::CaminhoConfigIni());
    if (!config.ArquivoINIExiste())
        return 0;
    return config.CarregarUltimaEmpresa().CodigoEmpresa;
}

// Blanks around the text are ignored only for these checks; the arguments are not changed. A
// password made only of blanks counts as empty, and "ab " fails the length check because two
// characters remain.
TServicoLogin::TCampoLogin TServicoLogin::ValidarCamposLogin(const QString& AUsuario, const QString& ASenha,
                                                             int AEmpresaID) const
{
    if (AUsuario.trimmed().isEmpty()) {
        mostrar(QStringLiteral("Por favor, informe seu usuário"));
        return TCampoLogin::Usuario;
    }
    if (ASenha.trimmed().isEmpty()) {
        mostrar(QStringLiteral("Por favor, informe sua senha"));
        return TCampoLogin::Senha;
    }
    if (AEmpresaID <= 0) {
        mostrar(QStringLiteral("Por favor, selecione uma empresa"));
        return TCampoLogin::Empresa;
    }
    if (AUsuario.trimmed().size() < 3) {
        mostrar(QStringLiteral("O usuário deve ter pelo menos 3 caracteres"));
        return TCampoLogin::Usuario;
    }
    return TCampoLogin::Nenhum;
}

bool TServicoLogin::Entrar(const QString& AUsuario, const QString& ASenha, int AEmpresaID)
{
    // Set before ValidarLogin, because ConferirSenha reads FEmpresaID to open both the user
    // session and the company session.
    FEmpresaID = AEmpresaID;
    if (!ValidarLogin(AUsuario, ASenha))
        return false;
    try {
        TInfFile(TInfFile::CaminhoConfigIni()).GravarUltimaEmpresa(FEmpresaID);
    } catch (const std::exception& erro) {
        // The login stands; only the preselection of the next one is lost.
        TTratamentoErros::TratarErro(erro, QStringLiteral("Erro ao gravar a empresa em config.ini"));
    }
    return true;
}

// The order is part of the rule: an inactive or blocked user is refused before the wait and before
// the password is looked at, so such attempts neither delay the screen nor add to the counter.
bool TServicoLogin::ValidarLogin(const QString& AUsuario, const QString& ASenha)
{
    try {
        if (!UsuarioExiste(AUsuario)) {
            mostrar(QStringLiteral("Usuário não encontrado"));
            return false;
        }
        if (!UsuarioAtivo(AUsuario)) {
            mostrar(QStringLiteral("Usuário inativo. Contate o administrador"));
            return false;
        }
        // The last active administrator is never locked out: its block does not hold here, and a
        // right password lifts it.
        const bool bloqueado = UsuarioBloqueado(AUsuario);
        // UltimoAdministrador costs more queries and is asked only when the row is blocked. The
        // value of bloqueado is kept for later, since it decides whether a right password also has
        // to lift the block.
        if (bloqueado && !UltimoAdministrador(AUsuario)) {
            mostrar(QStringLiteral("Usuário bloqueado por excesso de tentativas.\r\nContate o administrador"));
            return false;
        }
        // Each wrong password makes the next check wait longer.
        esperar(EsperaDaTentativa(FalhasSeguidas(AUsuario)));
        switch (ConferirSenha(AUsuario, ASenha)) {
        case TResultadoSenha::Correta:
            // Zeroing here is what makes the counter one of consecutive failures: after two wrong
            // passwords and a right one, the next mistake counts as the first again.
            ZerarTentativas(AUsuario);
            if (bloqueado)
                LiberarUltimoAdministrador(AUsuario);
            return true;
        case TResultadoSenha::Incorreta:
            RegistrarTentativaFalha(AUsuario);
            mostrar(QStringLiteral("Senha incorreta"));
            return false;
        // Not counted as a wrong password, so a database error or a session that did not open
        // brings nobody closer to the block. No message is added here; ConferirSenha shows the
        // errors it catches.
        case TResultadoSenha::Falha:
            return false;
        }
        return false;
    } catch (const std::exception& erro) {
        mostrar(QStringLiteral("Erro ao validar usuário: ") + MensagemDoErro(erro));
        return false;
    }
}

bool TServicoLogin::UsuarioExiste(const QString& AUsuario) const
{
    try {
        return EmLeituraPropria(banco(), [&](db::Transaction& transacao) {
            db::Query q(transacao.database(), transacao,
                        sqlDoUsuario(QStringLiteral("SELECT COUNT(*) AS TOTAL FROM CAD_USUARIO")));
            definirUsuario(q, AUsuario);
            q.open();
            // COUNT(*) without grouping gives one row even when nothing matches, so the field can
            // be read without testing eof.
            return q.field(0).asInt() > 0;
        });
    } catch (const std::exception& erro) {
        mostrar(QStringLiteral("Erro ao verificar usuário: ") + MensagemDoErro(erro));
        return false;
    }
}

bool TServicoLogin::UsuarioAtivo(const QString& AUsuario) const
{
    try {
        return EmLeituraPropria(banco(), [&](db::Transaction& transacao) {
            db::Query q(transacao.database(), transacao, sqlDoUsuario(QStringLiteral("SELECT ATIVO FROM CAD_USUARIO")));
            definirUsuario(q, AUsuario);
            q.open();
            // Only the exact text 'SIM' counts as active; a missing row or any other value answers
            // false, as does a failed read.
            return !q.eof() && q.field(0).asString() == QLatin1String("SIM");
        });
    } catch (const std::exception& erro) {
        mostrar(QStringLiteral("Erro ao verificar status do usuário: ") + MensagemDoErro(erro));
        return false;
    }
}

// Doubt counts as blocked, the reverse of UsuarioAtivo's false but with the same effect: the login
// does not go on without a readable row.
bool TServicoLogin::UsuarioBloqueado(const QString& AUsuario) const
{
    try {
        return EmLeituraPropria(banco(), [&](db::Transaction& transacao) {
            db::Query q(transacao.database(), transacao,
                        sqlDoUsuario(QStringLiteral("SELECT BLOQUEADO FROM CAD_USUARIO")));
            definirUsuario(q, AUsuario);
            q.open();
            return q.eof() || q.field(0).asString() == QLatin1String("SIM");
        });
    } catch (const std::exception& erro) {
        mostrar(QStringLiteral("Erro ao verificar bloqueio: ") + MensagemDoErro(erro));
        return true;
    }
}

// The answer feeds EsperaDaTentativa, where 0 means no wait. A counter that cannot be read
// therefore does not hold up the login, and no message is shown.
int TServicoLogin::FalhasSeguidas(const QString& AUsuario) const
{
    try {
        return EmLeituraPropria(banco(), [&](db::Transaction& transacao) {
            db::Query q(transacao.database(), transacao,
                        sqlDoUsuario(QStringLiteral("SELECT COALESCE(TENTATIVAS_LOGIN, 0) FROM CAD_USUARIO")));
            definirUsuario(q, AUsuario);
            q.open();
            return q.eof() ? 0 : q.field(0).asInt();
        });
    } catch (...) {
        return 0;
    }
}

// Tells only a match from everything else: a wrong password and an error both give false. The wait
// and the failure counter belong to ValidarLogin and are not applied here.
bool TServicoLogin::ValidarSenha(const QString& AUsuario, const QString& ASenha)
{
    return ConferirSenha(AUsuario, ASenha) == TResultadoSenha::Correta;
}

TServicoLogin::TResultadoSenha TServicoLogin::ConferirSenha(const QString& AUsuario, const QString& ASenha)
{
    try {
        const std::optional<TLinhaSenha> linha =
            EmLeituraPropria(banco(), [&](db::Transaction& transacao) -> std::optional<TLinhaSenha> {
                db::Query q(transacao.database(), transacao,
                            sqlDoUsuario(QStringLiteral("SELECT CODIGO, NOME, SENHA FROM CAD_USUARIO")));
                definirUsuario(q, AUsuario);
                q.open();
                if (q.eof())
                    return std::nullopt;
                return TLinhaSenha{q.field(0).asInt(), q.field(1).asString(), q.field(2).asString()};
            });
        // A row that disappeared since the earlier checks gives the same answer as a wrong
        // password. The first test also protects the access to linha->Senha, which needs a value.
        if (!linha || !TSenhaUsuario::Confere(ASenha, linha->Senha))
            return TResultadoSenha::Incorreta;

        FUsuarioID = linha->Codigo;
        // The user session comes first, since the company session's log entries take their user
        // from SessaoUsuario(). The company session and the access record follow only when
        // EstaLogado confirms that the user session opened.
        SessaoUsuario().IniciarSessao(linha->Codigo, linha->Nome, AUsuario, FEmpresaID);
        if (!SessaoUsuario().EstaLogado())
            return TResultadoSenha::Falha; // the session reported why, or the user was just deactivated
        SessaoEmpresa().DefinirEmpresaAtiva(FEmpresaID);
        AtualizarAcessoLogin(linha->Codigo);
        return TResultadoSenha::Correta;
    } catch (const std::exception& erro) {
        mostrar(QStringLiteral("Erro ao validar senha: ") + MensagemDoErro(erro));
        return TResultadoSenha::Falha;
    }
}

// Catches its own errors: the sessions are already open when it runs, and a failure to record the
// access is shown without undoing the login.
void TServicoLogin::AtualizarAcessoLogin(int ACodigo)
{
    try {
        EmTransacaoPropriaRepetindo(banco(), [&](db::Transaction& transacao) {
            db::Query q(transacao.database(), transacao,
                        QStringLiteral("UPDATE CAD_USUARIO SET   DATA_ULTIMO_ACESSO = CURRENT_DATE,   ONLINE = 'SIM' "
                                       "WHERE CODIGO = :CODIGO"));
            q.setInt(QStringLiteral("CODIGO"), ACodigo);
            q.execute();
        });
    } catch (const std::exception& erro) {
        mostrar(QStringLiteral("Erro ao atualizar último acesso: ") + MensagemDoErro(erro));
    }
}

void TServicoLogin::RegistrarTentativaFalha(const QString& AUsuario)
{
    try {
        const bool bloqueado = EmTransacaoPropria(banco(), [&](db::Transaction& transacao) {
            // The sum is made in the database, not from a value read earlier, so failures on
            // different terminals add up in the same row.
            db::Query soma(transacao.database(), transacao,
                           sqlDoUsuario(QStringLiteral("UPDATE CAD_USUARIO SET   TENTATIVAS_LOGIN = "
                                                       "COALESCE(TENTATIVAS_LOGIN, 0) + 1")));
            definirUsuario(soma, AUsuario);
            soma.execute();

            // Read back in the same transaction, so the value includes the failure just added.
            // With 2 stored before, it reads 3, which reaches TentativasAteBloqueio.
            db::Query leitura(transacao.database(), transacao,
                              sqlDoUsuario(QStringLiteral("SELECT COALESCE(TENTATIVAS_LOGIN, 0) AS TENTATIVAS "
                                                          "FROM CAD_USUARIO")));
            definirUsuario(leitura, AUsuario);
            leitura.open();
            const int tentativas = leitura.eof() ? 0 : leitura.field(0).asInt();
            leitura.close();
            // The test is for reaching the limit or passing it. The last administrator may go on
            // to 4 or 5 failures unblocked; once another administrator is active, the next wrong
            // password blocks it. Below the limit, UltimoAdministrador is not queried.
            if (tentativas < TentativasAteBloqueio || UltimoAdministrador(AUsuario))
                return false;

            db::Query bloqueio(transacao.database(), transacao,
                               sqlDoUsuario(QStringLiteral("UPDATE CAD_USUARIO SET   BLOQUEADO = 'SIM',   "
                                                           "DATA_BLOQUEIO = CURRENT_DATE")));
            definirUsuario(bloqueio, AUsuario);
            bloqueio.execute();
            return true;
        });
        // Shown once the transaction's work is over, so no message box waits for the user in the
        // middle of it. ValidarLogin's "Senha incorreta" follows this message.
        if (bloqueado)
            mostrar(QStringLiteral("Usuário bloqueado após ") + QString::number(TentativasAteBloqueio)
                    + QStringLiteral(" tentativas.\r\nContate o administrador."));
    } catch (const std::exception& erro) {
        mostrar(QStringLiteral("Erro ao registrar tentativa: ") + MensagemDoErro(erro));
    }
}

// Writes a fixed 0 instead of subtracting, so running it again leaves the same row.
void TServicoLogin::ZerarTentativas(const QString& AUsuario)
{
    try {
        EmTransacaoPropriaRepetindo(banco(), [&](db::Transaction& transacao) {
            db::Query q(transacao.database(), transacao,
                        sqlDoUsuario(QStringLiteral("UPDATE CAD_USUARIO SET TENTATIVAS_LOGIN = 0")));
            definirUsuario(q, AUsuario);
            q.execute();
        });
    } catch (...) {
        // The counter stays; the login goes on.
    }
}

// Touches only the two shared sessions; FUsuarioID and FEmpresaID keep their last values in this
// object. LimparSessao also writes a log entry, after the user session has ended.
void TServicoLogin::EncerrarSessoes()
{
    SessaoUsuario().EncerrarSessao();
    SessaoEmpresa().LimparSessao();
}

} // namespace tolv::app
