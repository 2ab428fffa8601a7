/*
 * Brings a database up to the newest schema by walking a list of numbered steps and comparing each
 * with the version text held in the active CONFIG_VERSAO row. A run checks the connection and the
 * list, makes sure a version row exists, applies the pending steps one by one, and only then runs
 * the data loads. The methods share FTransacaoPasso: while it is set, the script executors join
 * that transaction, otherwise they open and commit their own. FAtualizacoes must have been filled
 * by RegistrarAtualizacoes before steps or loads are walked.
 */
#include "app/banco/AtualizacaoBanco.h"

#include "platform/core/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>

namespace tolv::app {

namespace {

// The stored version text as a number; raises when it is not one.
int VersaoComoNumero(const QString& texto)
{
    // Nine digits at most keep the value within an int (999999999 fits), so toInt below cannot
    // overflow. Empty text, "-1" and "4.0" do not match and raise.
    static const QRegularExpression digitos(QStringLiteral("^[0-9]{1,9}$"));
    const QString limpo = texto.trimmed();
    if (!digitos.match(limpo).hasMatch())
        throw core::Error(QStringLiteral(
            "A versão do banco de dados registrada em CONFIG_VERSAO (VERSAO_BANCO = \"%1\") não é "
            "um número. Nenhuma atualização foi aplicada: corrija a versão antes de iniciar o sistema.")
                              .arg(texto));
    // Read in base 10, so the leading zeros of the stored form do no harm: "040" gives 40.
    return limpo.toInt();
}

// Read committed matters here: after waiting for another terminal's lock, the step's next
// statement sees what that terminal committed, which the version check in AplicarAtualizacao
// relies on.
db::TransactionOptions OpcoesPasso()
{
    db::TransactionOptions opcoes;
    opcoes.isolation = db::Isolation::ReadCommitted;
    opcoes.lockTimeout = 60; // another terminal applying the same step holds the version row
    return opcoes;
}

} // namespace

TAtualizacaoInfo::TAtualizacaoInfo(int AVersao, QString AMemo, QString ADescricao, TTipoExecucao ATipo,
                                   std::function<void()> AAcao)
    : Versao(AVersao), Memo(std::move(AMemo)), Descricao(std::move(ADescricao)), TipoExecucao(ATipo),
      AcaoEspecial(std::move(AAcao))
{
}

TAtualizacaoBanco::TAtualizacaoBanco(db::Database& db, Informar informar)
    : TAtualizacaoBanco(db, AtualizacoesSistema(), std::move(informar))
{
}

// The list is only kept here; FAtualizacoes stays empty until RegistrarAtualizacoes checks and
// copies it, so a list out of order raises on the run and not on construction.
TAtualizacaoBanco::TAtualizacaoBanco(db::Database& db, QList<TAtualizacaoInfo> atualizacoes, Informar informar)
    : FDb(db), FFonte(std::move(atualizacoes)), FInformar(std::move(informar))
{
}

TAtualizacaoBanco::~TAtualizacaoBanco() = default;

int TAtualizacaoBanco::VersaoMaisRecente(const QList<TAtualizacaoInfo>& atualizacoes)
{
    // Starts at 1, the base schema, so an empty list still gives a version a database can have.
    int versao = 1;
    for (const TAtualizacaoInfo& info : atualizacoes)
        versao = std::max(versao, info.Versao);
    return versao;
}

int TAtualizacaoBanco::VersaoMaisRecente()
{
    return VersaoMaisRecente(AtualizacoesSistema());
}

QString TAtualizacaoBanco::FormatarVersao(int versao)
{
    // Three is a minimum width and cuts nothing: 7 gives "007", 120 gives "120", 1000 gives
    // "1000".
    return QStringLiteral("%1").arg(versao, 3, 10, QLatin1Char('0'));
}

void TAtualizacaoBanco::Mostrar(const QString& texto, const QString& titulo) const
{
    if (FInformar)
        FInformar(texto, titulo);
}

void TAtualizacaoBanco::VerificarConexao()
{
    if (!FDb.isConnected())
        throw core::Error(QStringLiteral("Conexão com banco de dados não está ativa"));
}

void TAtualizacaoBanco::RegistrarAtualizacoes()
{
    if (FFonte.size() > MaxAtualizacoes)
        throw core::InvalidOperation(
            QStringLiteral("A lista de atualizações do banco tem mais de %1 passos.").arg(MaxAtualizacoes));
    FAtualizacoes.assign(MaxAtualizacoes, TAtualizacaoInfo());
    int anterior = 0;
    for (int i = 0; i < FFonte.size(); ++i) {
        const TAtualizacaoInfo& info = FFonte.at(i);
        // Starting from 0 and refusing equal values means that versions must be 1 or more, without
        // duplicates; gaps are allowed, so 2, 3, 7 passes and 2, 3, 3 raises. The run depends on
        // this order, since it skips whatever is not above the last version reached.
        if (info.Versao <= anterior)
            throw core::InvalidOperation(
                QStringLiteral("A lista de atualizações do banco não está em ordem crescente (versão %1).")
                    .arg(info.Versao));
        anterior = info.Versao;
        FAtualizacoes[static_cast<size_t>(i)] = info;
    }
}

TAtualizacaoBanco::VersaoAtiva TAtualizacaoBanco::LerVersaoAtiva(db::Transaction& tr)
{
    // With several active rows the one with the lowest CODIGO counts, and its code is what the
    // step's UPDATE later aims at. With none, existe stays false and the caller decides what that
    // means.
    db::Query q(FDb, tr,
                QStringLiteral("SELECT CODIGO, VERSAO_BANCO FROM CONFIG_VERSAO WHERE ATIVO = 'SIM' ORDER BY CODIGO"));
    q.open();
    VersaoAtiva v;
    if (q.eof())
        return v;
    v.existe = true;
    v.codigo = q.field(QStringLiteral("CODIGO")).asInt();
    v.texto = q.field(QStringLiteral("VERSAO_BANCO")).asString();
    return v;
}

int TAtualizacaoBanco::ObterVersaoBanco()
{
    db::Transaction tr(FDb);
    tr.start();
    const VersaoAtiva v = LerVersaoAtiva(tr);
    tr.commit();
    if (!v.existe)
        return 0;
    // Converted after the commit, so a text that is not a number raises with no transaction left
    // open.
    return VersaoComoNumero(v.texto);
}

void TAtualizacaoBanco::CriarVersaoInicial()
{
    db::Transaction tr(FDb);
    tr.start();
    // Looked up and inserted in one transaction, and only when no row is active; inactive rows do
    // not count, so a table holding just those gets a new active "001".
    if (!LerVersaoAtiva(tr).existe) {
        db::Query q(FDb, tr,
                    QStringLiteral("INSERT INTO CONFIG_VERSAO (VERSAO_BANCO, VERSAO_SISTEMA, DATA_VERSAO_SISTEMA, "
                                   "DATA_VERSAO_BANCO, ATIVO, OBSERVACOES) VALUES (:VERSAO_BANCO, :VERSAO_SISTEMA, "
                                   ":DATA_VERSAO_SISTEMA, :DATA_VERSAO_BANCO, 'SIM', :OBSERVACOES)"));
        const QDate hoje = QDate::currentDate();
        q.setString(QStringLiteral("VERSAO_BANCO"), FormatarVersao(1));
        q.setString(QStringLiteral("VERSAO_SISTEMA"), QString::fromLatin1(VersaoSistema));
        q.setDate(QStringLiteral("DATA_VERSAO_SISTEMA"), hoje);
        q.setDateTime(QStringLiteral("DATA_VERSAO_BANCO"), QDateTime(hoje, QTime(0, 0)));
        q.setString(QStringLiteral("OBSERVACOES"), QStringLiteral("Configuração inicial do sistema"));
        q.execute();
    }
    tr.commit();
}

void TAtualizacaoBanco::ExecutarAtualizacoes()
{
    try {
        VerificarConexao();
        // The list is checked before anything is written, so a bad list leaves the database
        // untouched.
        RegistrarAtualizacoes();
        CriarVersaoInicial();
        int atual = ObterVersaoBanco();
        for (const TAtualizacaoInfo& info : FAtualizacoes) {
            if (info.Versao <= atual)
                continue; // already applied, or an entry no step fills
            AplicarAtualizacao(info);
            atual = info.Versao;
        }
        // Loads wait until every pending step is committed. A load of step 5 in a run that ends at
        // 8 therefore works on the schema of version 8, and must be written to suit it.
        ExecutarCargas(atual);
    } catch (const std::exception& e) {
        // A failed step or load has already shown its own message; this one follows it, and the
        // rethrow lets the caller stop the start-up.
        Mostrar(QStringLiteral("ERRO: ") + core::messageOf(e), QStringLiteral("ERRO"));
        throw;
    }
}

void TAtualizacaoBanco::AplicarAtualizacao(const TAtualizacaoInfo& info)
{
    bool aplicada = false;
    try {
        db::Transaction tr(FDb, OpcoesPasso());
        tr.start();
        FTransacaoPasso = &tr;
        // Declared after the transaction, so it is destroyed first: the pointer is cleared on
        // every way out, by return or exception, before the transaction it points to is gone.
        struct Limpa { db::Transaction*& t; ~Limpa() { t = nullptr; } } limpa{FTransacaoPasso};

        const VersaoAtiva v = LerVersaoAtiva(tr);
        if (!v.existe)
            throw core::Error(QStringLiteral("Não há versão ativa em CONFIG_VERSAO."));
        // The version is read again inside the step's transaction, since the number the run
        // started from may be old by now.
        if (VersaoComoNumero(v.texto) >= info.Versao) {
            tr.rollback(); // another terminal has applied it meanwhile
            return;
        }

        // The version row is written in the step's own transaction, before the script, so that a
        // second terminal updating at the same time waits on it: the step and its record are
        // committed together or not at all.
        db::Query registro(FDb, tr,
                           QStringLiteral("UPDATE CONFIG_VERSAO SET VERSAO_BANCO = :VERSAO_BANCO, "
                                          "DATA_VERSAO_BANCO = :DATA_VERSAO_BANCO, OBSERVACOES = :OBSERVACOES "
                                          "WHERE CODIGO = :CODIGO AND VERSAO_BANCO = :VERSAO_ANTERIOR"));
        registro.setString(QStringLiteral("VERSAO_BANCO"), FormatarVersao(info.Versao));
        registro.setDateTime(QStringLiteral("DATA_VERSAO_BANCO"), QDateTime::currentDateTime());
        registro.setString(QStringLiteral("OBSERVACOES"), info.Descricao);
        registro.setInt(QStringLiteral("CODIGO"), v.codigo);
        registro.setString(QStringLiteral("VERSAO_ANTERIOR"), v.texto);
        // The UPDATE matches only while the row still holds the text read above. If step 40 read
        // "039" and another terminal commits "040" while this one waits, no row matches, the count
        // is 0 and the script is not run a second time.
        if (registro.execute() != 1) {
            tr.rollback();
            return;
        }

        // The executors find FTransacaoPasso set and run inside this transaction, so they commit
        // nothing themselves.
        switch (info.TipoExecucao) {
        case TTipoExecucao::teLinhaALinha:
            ExecutarScriptTriggers(info.Memo);
            break;
        case TTipoExecucao::teFDScript:
            ExecutarScriptProcedures(info.Memo);
            break;
        case TTipoExecucao::teScriptMemo3:
            ExecutarScriptMemo(info.Memo);
            break;
        }
        tr.commit();
        aplicada = true;
    } catch (const std::exception& e) {
        const QString texto =
            QStringLiteral("Erro na atualização para versão %1: %2").arg(info.Versao).arg(core::messageOf(e));
        Mostrar(texto, QStringLiteral("Erro na atualização"));
        throw core::Error(texto);
    }
    // Runs outside the try, after the commit: an exception from it does not undo the step, which
    // stays recorded, so the action is not tried again on the next start.
    if (aplicada && info.AcaoEspecial)
        info.AcaoEspecial();
}

void TAtualizacaoBanco::ExecutarCargas(int versaoAtual)
{
    for (const TAtualizacaoInfo& info : FAtualizacoes) {
        // Skips the unfilled entries (version 0), steps above the version reached, and steps
        // without a load.
        if (info.Versao == 0 || info.Versao > versaoAtual || info.Carga.trimmed().isEmpty())
            continue;
        try {
            const QList<TComandoScript> comandos = TDivisorScript::DividirLinhaALinha(info.Carga);
            NaTransacao([&] {
                if (!info.CondicaoCarga.trimmed().isEmpty()) {
                    db::Query condicao(FDb, *FTransacaoPasso, info.CondicaoCarga);
                    condicao.open();
                    const bool pendente = !condicao.eof();
                    condicao.close();
                    // Leaves only the lambda: the transaction commits with nothing done and the
                    // loop goes on to the next load.
                    if (!pendente)
                        return;
                }
                ExecutarComandos(comandos, TTipoExecucao::teLinhaALinha);
            });
        } catch (const std::exception& e) {
            const QString texto = QStringLiteral("Erro na carga da atualização %1: %2")
                                      .arg(info.Versao)
                                      .arg(core::messageOf(e));
            Mostrar(texto, QStringLiteral("Erro na atualização"));
            throw core::Error(texto);
        }
    }
}

template <typename F>
void TAtualizacaoBanco::NaTransacao(F&& trabalho)
{
    // Inside a step the work joins its transaction, and the commit is left to the step; committing
    // here would part the script from its version row.
    if (FTransacaoPasso) {
        trabalho();
        return;
    }
    db::Transaction tr(FDb, OpcoesPasso());
    tr.start();
    FTransacaoPasso = &tr;
    struct Limpa { db::Transaction*& t; ~Limpa() { t = nullptr; } } limpa{FTransacaoPasso};
    trabalho(); // an exception rolls the transaction back when it is destroyed
    tr.commit();
}

// Needs FTransacaoPasso set, so it is called through NaTransacao. A tolerated failure moves on to
// the next statement in the same transaction, as Firebird undoes just the statement that failed;
// any other error leaves the method and ends the whole script.
void TAtualizacaoBanco::ExecutarComandos(const QList<TComandoScript>& comandos, TTipoExecucao tipo)
{
    for (const TComandoScript& comando : comandos) {
        try {
            FDb.executeImmediate(comando.Sql, *FTransacaoPasso);
        } catch (const db::DatabaseError& e) {
            const QString sql = comando.Sql.toUpper();
            const QString mensagem = e.message();
            switch (tipo) {
            case TTipoExecucao::teLinhaALinha:
                // In this mode a failing block is passed over when it contains DROP TRIGGER,
                // whatever the message. A plain statement is passed over when it creates an
                // exception or when the server says the object already exists, so objects already
                // there do not stop the step.
                if (comando.Bloco) {
                    if (sql.contains(QLatin1String("DROP TRIGGER")))
                        continue;
                } else if (sql.contains(QLatin1String("CREATE EXCEPTION"))
                           || mensagem.contains(QLatin1String("already exists"), Qt::CaseInsensitive)) {
                    continue;
                }
                throw;
            case TTipoExecucao::teFDScript:
                // Dropping a procedure that is not there: Firebird 3 reports it as "not found".
                if (!comando.Bloco && sql.contains(QLatin1String("DROP PROCEDURE"))
                    && (mensagem.contains(QLatin1String("does not exist"), Qt::CaseInsensitive)
                        || mensagem.contains(QLatin1String("not found"), Qt::CaseInsensitive)))
                    continue;
                throw;
            case TTipoExecucao::teScriptMemo3:
                // This mode tolerates no failure, and puts the server's message and the start of
                // the statement into the error, as the original one is not rethrown.
                throw core::Error(QStringLiteral("Erro ao executar comando SQL:\r\n%1\r\n\r\n"
                                                 "SQL (primeiros 500 caracteres):\r\n%2...")
                                      .arg(mensagem, comando.Sql.left(500)));
            }
        }
    }
}

void TAtualizacaoBanco::ExecutarScriptTriggers(const QString& script)
{
    // Split before the transaction is opened, so an error in splitting touches no data when the
    // method is called on its own.
    const QList<TComandoScript> comandos = TDivisorScript::DividirLinhaALinha(script);
    NaTransacao([&] { ExecutarComandos(comandos, TTipoExecucao::teLinhaALinha); });
}

void TAtualizacaoBanco::ExecutarScriptProcedures(const QString& script)
{
    const QList<TComandoScript> comandos = TDivisorScript::DividirFDScript(script);
    NaTransacao([&] { ExecutarComandos(comandos, TTipoExecucao::teFDScript); });
}

void TAtualizacaoBanco::ExecutarScriptMemo(const QString& script)
{
    const QList<TComandoScript> comandos = TDivisorScript::DividirScriptMemo(script);
    NaTransacao([&] { ExecutarComandos(comandos, TTipoExecucao::teScriptMemo3); });
}

} // namespace tolv::app
