#pragma once
// The program's one database connection and what hangs on it: the default transaction of the
// screens, the shared queries, this workstation's terminal name and its registration as a terminal
// of the chosen company (CONFIG_TERMINAIS).
//
// The main window creates the module at start-up and connects it; the first module created becomes
// the process-wide one that dmConexao() returns (and stops being it when destroyed). The shared
// queries run in the default transaction (FDTransacao); work that the module commits on its own
// (the terminal registration) runs in a transaction of its own, so it never commits or discards a
// caller's unfinished work. Whoever hands the database to the log manager
// (TGerenciadorLog::DefinirBanco) takes it back before this module is destroyed.
#include "platform/db/ConnectionParams.h"

#include <QString>
#include <exception>
#include <memory>

namespace tolv::db {
class Database;
class Query;
class Transaction;
} // namespace tolv::db

namespace tolv::app {

// True when the engine refused the embedded database file because another process of this machine
// holds it (another copy of the program): Firebird's I/O error of the "lock" operation.
bool BancoAbertoPorOutraCopia(const std::exception& AErro);

// What the start-up shows when the connection fails: for a database held by another copy, what to
// do about it; for any other failure, the engine's text and the installation hint.
QString MensagemFalhaConexao(const std::exception& AErro);

class TdmConexao
{
public:
    TdmConexao();
    ~TdmConexao();
    TdmConexao(const TdmConexao&) = delete;
    TdmConexao& operator=(const TdmConexao&) = delete;

    // The process-wide module, or nullptr.
    static TdmConexao* Atual();
    // Makes this module the process-wide one (the first one made is, until it goes): for a process
    // holding several, as the benchmarks do.
    void TornarAtual();

    // Attaches to the database (a previous connection is closed first). Raises DatabaseError.
    void Conectar(const db::ConnectionParams& AParametros);
    // Takes an attachment already open (the start-up's, after creating or updating the database).
    void AssumirConexao(std::unique_ptr<db::Database> ABanco);

    // The attachment; InvalidOperation "Sem conexão com o banco de dados." while there is none.
    db::Database& DBConexao() const;
    // The attachment's default transaction (auto-commit while not started).
    db::Transaction& FDTransacao() const;

    // Shared queries on FDTransacao, created on first use.
    db::Query& QryConsulta();
    // Every NFC-e issued offline and still waiting for transmission (no date limit: an older one
    // is the more urgent), and every open sale whose signed NFC-e may be at SEFAZ (its answer lost).
    db::Query& QryNFCe_OFF();
    // Whether an NFC-e issued offline on a day before today (today on the clock of the company's
    // UF; one without an issue date counts as earlier) still waits for transmission. One issued
    // today is still within its 24 hours and warns nobody.
    bool ExisteNFCeOffLineAnterior();
    // The warning of those documents, titled "NFC-e OFFline".
    static QString AvisoNFCeOffLine();
    db::Query& QryTerminal();
    db::Query& QryExecute();
    // The logged user's open cash shift on this terminal; open it with AbrirQryCaixaUsuario (or
    // call QryCaixaUsuarioBeforeOpen before opening it).
    db::Query& QryCaixaUsuario();
    db::Query& QryFormularios();

    // Sets QryCaixaUsuario's parameters from the company session, the user session and NomeTerminal.
    void QryCaixaUsuarioBeforeOpen();
    // Closes QryCaixaUsuario, sets its parameters and opens it.
    db::Query& AbrirQryCaixaUsuario();

    // This workstation's terminal name; empty until InicializarTerminal.
    const QString& NomeTerminal() const { return FNomeTerminal; }
    // The computer's name as a terminal name: the host name without its domain, upper-cased, at
    // most 15 characters (the length of a Windows computer name).
    static QString Getcomputer();
    // The first IPv4 address of an active network interface other than the loopback; the loopback
    // address when there is none.
    static QString IPLocal();

    bool EstaConectado() const;
    // Rolls back the active transactions and detaches; failure: "Erro ao desconectar do banco: ...".
    void Desconectar();

    // Transaction helpers on FDTransacao. They never nest: starting while one is active joins it,
    // and the first commit or rollback ends it for everybody.
    void IniciarTransacao();   // "Erro ao iniciar transação: ..."
    void ConfirmarTransacao(); // "Erro ao confirmar transação: ..."
    void CancelarTransacao();  // "Erro ao cancelar transação: ..."
    bool EmTransacao() const;

    // Registers this workstation as a terminal of the selected company (created with defaults the
    // first time, its IP and time refreshed afterwards) and makes it the company session's current
    // terminal. Raises "Empresa não selecionada. ..." without a company, and
    // "Erro ao inicializar terminal: ..." when the registration fails.
    void InicializarTerminal();

private:
    bool TerminalExiste(db::Transaction& ATransacao) const;
    void AtualizarIPTerminal(db::Transaction& ATransacao, const QString& AIP) const;
    void CriarTerminal(db::Transaction& ATransacao, const QString& AIP) const;
    db::Query& Compartilhada(std::unique_ptr<db::Query>& AQuery, const QString& ASql);
    void LiberarQueries();

    std::unique_ptr<db::Database> FBanco;
    std::unique_ptr<db::Query> FQryConsulta;
    std::unique_ptr<db::Query> FQryNFCe_OFF;
    std::unique_ptr<db::Query> FQryTerminal;
    std::unique_ptr<db::Query> FQryExecute;
    std::unique_ptr<db::Query> FQryCaixaUsuario;
    std::unique_ptr<db::Query> FQryFormularios;
    QString FNomeTerminal;
};

// The process-wide module; InvalidOperation "Módulo de conexão não criado." when there is none.
TdmConexao& dmConexao();

} // namespace tolv::app
