#pragma once
// The database schema updater. At every start, after the connection is open and before the
// company check and the login, the start-up runs ExecutarAtualizacoes: every numbered update step
// whose version is greater than the schema version recorded in CONFIG_VERSAO is applied, in
// ascending order. The steps are texts held in the program (AtualizacoesSistema.cpp).
//
// Each step runs in one transaction together with the writing of its version row: a step is
// either applied and recorded, or neither. A version text that is not a number stops the run with
// an error instead of being read as 0 (which would apply every step again).
#include "app/banco/DivisorScript.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace tolv::db {
class Database;
class Transaction;
} // namespace tolv::db

namespace tolv::app {

// One update step.
struct TAtualizacaoInfo
{
    int Versao = 0;          // the schema version after the step
    QString Memo;            // the script
    QString Descricao;       // stored in CONFIG_VERSAO.OBSERVACOES once the step has run
    TTipoExecucao TipoExecucao = TTipoExecucao::teLinhaALinha;
    std::function<void()> AcaoEspecial; // optional, run after the new version has been stored
    // Optional statements (teLinhaALinha) that fill what the step creates: Firebird takes data
    // into a new table only once its creation is committed. They run in a transaction of their
    // own right after the step is recorded and again at every later start, so a load cut short
    // is finished on the next start: they must do nothing once their work is done.
    QString Carga;
    // Optional statement (a SELECT) run before the load in the load's transaction: the load runs
    // only while it returns a row. A load whose statements cannot run twice (a column's type
    // changed) tells by it that its work is done.
    QString CondicaoCarga;

    TAtualizacaoInfo() = default;
    TAtualizacaoInfo(int AVersao, QString AMemo, QString ADescricao, TTipoExecucao ATipo,
                     std::function<void()> AAcao = {});
};

// The program's update steps, in ascending version order (versions 2 and up; 1 is the base
// schema). Defined in AtualizacoesSistema.cpp.
QList<TAtualizacaoInfo> AtualizacoesSistema();

class TAtualizacaoBanco
{
public:
    // Shows a message to the user: (text, title).
    using Informar = std::function<void(const QString& texto, const QString& titulo)>;

    static constexpr int MaxAtualizacoes = 99;
    static constexpr const char* VersaoSistema = "6.0.1.0";

    // The updater of `db` with the program's steps.
    explicit TAtualizacaoBanco(db::Database& db, Informar informar = {});
    // The updater with another list of steps (at most 99, ascending versions).
    TAtualizacaoBanco(db::Database& db, QList<TAtualizacaoInfo> atualizacoes, Informar informar = {});
    ~TAtualizacaoBanco();
    TAtualizacaoBanco(const TAtualizacaoBanco&) = delete;
    TAtualizacaoBanco& operator=(const TAtualizacaoBanco&) = delete;

    // The whole run: seeds the version row "001" when there is no active one, then applies every
    // pending step, then the loads of the applied steps. Errors are shown ("ERRO") and raised
    // again.
    void ExecutarAtualizacoes();
    // Fills the step list (99 entries; entries no step fills keep version 0 and never run).
    void RegistrarAtualizacoes();
    // VERSAO_BANCO of the first active CONFIG_VERSAO row as a number; 0 when there is no such
    // row. A text that is not a number raises core::Error.
    int ObterVersaoBanco();
    // Raises "Conexão com banco de dados não está ativa" when the connection is closed.
    void VerificarConexao();
    // Runs one step and records it, in one transaction.
    void AplicarAtualizacao(const TAtualizacaoInfo& info);

    // The executors of the three modes. Inside a step they run in the step's transaction;
    // called on their own they run in a transaction of their own, committed at the end.
    void ExecutarScriptTriggers(const QString& script);   // teLinhaALinha
    void ExecutarScriptProcedures(const QString& script); // teFDScript
    void ExecutarScriptMemo(const QString& script);       // teScriptMemo3
    // The loads of the steps applied so far (each in a transaction of its own).
    void ExecutarCargas(int versaoAtual);

    const std::vector<TAtualizacaoInfo>& Atualizacoes() const { return FAtualizacoes; }

    // The newest version of a list of steps (1 when it has none): the version a database
    // reaches once every step has run.
    static int VersaoMaisRecente(const QList<TAtualizacaoInfo>& atualizacoes);
    static int VersaoMaisRecente(); // of the program's steps
    // The version as stored: at least three digits, zero-filled ("001", "040").
    static QString FormatarVersao(int versao);

private:
    struct VersaoAtiva
    {
        bool existe = false;
        int codigo = 0;
        QString texto;
    };
    VersaoAtiva LerVersaoAtiva(db::Transaction& tr);
    void CriarVersaoInicial();
    void ExecutarComandos(const QList<TComandoScript>& comandos, TTipoExecucao tipo);
    template <typename F> void NaTransacao(F&& trabalho);
    void Mostrar(const QString& texto, const QString& titulo) const;

    db::Database& FDb;
    QList<TAtualizacaoInfo> FFonte;
    std::vector<TAtualizacaoInfo> FAtualizacoes;
    Informar FInformar;
    db::Transaction* FTransacaoPasso = nullptr; // the open step's transaction, if any
};

} // namespace tolv::app
