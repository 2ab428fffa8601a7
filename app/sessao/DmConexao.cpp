/*
 * Holds the program's database connection with the queries shared on it, and registers this
 * workstation for the selected company. Conectar() or AssumirConexao() installs the connection;
 * each shared query is then created on first use, bound to the default transaction, and released
 * before the connection is replaced or closed. The transaction methods act on that same default
 * transaction, while the terminal registration and the check for old offline notes run in
 * transactions of their own. InicializarTerminal() needs a selected company and sets
 * FNomeTerminal, which the terminal statements and the cash query use as a key.
 */
#include "app/sessao/DmConexao.h"

#include "app/log/ClassificacaoErros.h"
#include "app/log/GerenciadorLog.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/sessao/SessaoUsuario.h"
#include "app/banco/TransacaoPropria.h"
#include "platform/core/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/toolkit/DataHoraFiscal.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QSysInfo>

namespace tolv::app {

namespace {

// Does not own the module. The first instance built fills it, TornarAtual() replaces it, and the
// destructor of the instance it points to clears it.
TdmConexao* moduloAtual = nullptr;

// Getcomputer() cuts the host name to this length and the result is part of the key of the
// CONFIG_TERMINAIS row. With another length, workstations with longer names would no longer find
// their row and would register again.
constexpr int TamanhoNomeComputador = 15;

// The NFC-e issued in contingency, and the open sales whose signed NFC-e may be at SEFAZ (its
// answer lost): both wait in the NFC-e management's "OFF Line" tab.
const QString SqlNFCeOff = QStringLiteral(
    "SELECT V.NUMERO_NOTAFISCAL FROM VENDAS V\n"
    "WHERE V.NFE_SITUACAOCODIGO = '0' OR (V.NFE_SITUACAOCODIGO = 'A' AND V.STATUS = 'ABERTO'\n"
    "  AND COALESCE(V.NUMERO_NOTAFISCAL, 0) > 0 AND COALESCE(TRIM(V.NFE_ARQUIVO_REGISTRO), '') <> '')");

// Returns at most one row, the latest open cash session of this user, company and terminal. When
// two were opened on the same date, the higher ID wins.
const QString SqlCaixaUsuario = QStringLiteral(
    "SELECT ID, ID_USUARIO, DATA_ABRE_CAIXA, HORA_ABRE_CAIXA, VLR_ABRE_CAIXA, NOME_TERMINAL\n"
    "FROM CAIXA\n"
    "WHERE STATUS = 'ABERTO'\n"
    "  AND ID_USUARIO = :ID_USUARIO\n"
    "  AND EMPRESA = :EMPRESA\n"
    "  AND NOME_TERMINAL = :NOME_TERMINAL\n"
    "ORDER BY DATA_ABRE_CAIXA DESC, ID DESC\n"
    "ROWS 1");

const QString SqlFormularios = QStringLiteral(
    "SELECT IDFORMULARIO, NOME_FORMULARIO, TITULO_FORMULARIO, CATEGORIA, STATUS_FORMULARIO, ORDEM_EXIBICAO\n"
    "FROM FORMULARIO\n"
    "WHERE STATUS_FORMULARIO = 'ATIVO'\n"
    "ORDER BY CATEGORIA, ORDEM_EXIBICAO, TITULO_FORMULARIO");

void logar(const QString& AFormulario, const QString& AAcao, const QString& ADetalhes,
           TNivelLog ANivel = TNivelLog::nlInfo)
{
    TGerenciadorLog::LogarSistema(SessaoUsuario().UsuarioID(), QStringLiteral("TERMINAL"), AFormulario, AAcao,
                                  ADetalhes, ANivel);
}

// Runs a step and re-raises its failure as a plain error with the prefix.
template <typename F>
void comPrefixo(const QString& APrefixo, F&& APasso)
{
    try {
        APasso();
    } catch (const std::exception& erro) {
        // Only the message survives: the new exception is a plain core::Error, so callers of the
        // wrapped methods cannot tell a database error from another failure by its type.
        throw core::Error(APrefixo + MensagemDoErro(erro));
    }
}

} // namespace

// The error code alone is not enough, since Firebird reports other file failures, such as a
// missing database file, under the same I/O error. The quoted operation name in the message
// narrows it to the file lock. An exception of another type makes the cast give null, and the
// answer is false.
bool BancoAbertoPorOutraCopia(const std::exception& AErro)
{
    const auto* erro = dynamic_cast<const db::DatabaseError*>(&AErro);
    return erro && erro->hasCode(db::fbcode::IoError)
           && erro->message().contains(QLatin1String("\"lock\" operation"), Qt::CaseInsensitive);
}

QString MensagemFalhaConexao(const std::exception& AErro)
{
    if (BancoAbertoPorOutraCopia(AErro))
        return QStringLiteral("O banco de dados já está aberto por outra cópia do programa neste computador. "
                              "Feche-a e tente novamente; para vários terminais use um servidor Firebird "
                              "(Configurações do Servidor).");
    return QStringLiteral("[Fechando sistema]\r\nErro ao conectar ao Firebird.\r\nDetalhes: ") + core::messageOf(AErro)
           + QStringLiteral("\r\nSugestão: Verifique a instalação do Firebird");
}

// A second module built while one is current does not displace it; TornarAtual() must be called
// for that.
TdmConexao::TdmConexao()
{
    if (!moduloAtual)
        moduloAtual = this;
}

TdmConexao::~TdmConexao()
{
    // The queries are bound to the connection and its default transaction, so they have to go
    // before FBanco does. If this module was the current one, no other takes its place by itself,
    // and dmConexao() throws until one is made current or a new one is built.
    LiberarQueries();
    FBanco.reset();
    if (moduloAtual == this)
        moduloAtual = nullptr;
}

TdmConexao* TdmConexao::Atual()
{
    return moduloAtual;
}

void TdmConexao::TornarAtual()
{
    moduloAtual = this;
}

// For callers that cannot work without a module: it throws where Atual() would return null.
TdmConexao& dmConexao()
{
    if (!moduloAtual)
        throw core::InvalidOperation(QStringLiteral("Módulo de conexão não criado."));
    return *moduloAtual;
}

void TdmConexao::Conectar(const db::ConnectionParams& AParametros)
{
    // The new connection is opened before the present one is touched, so if attach throws, the old
    // connection and its queries stay in use.
    auto banco = db::Database::attach(AParametros);
    AssumirConexao(std::move(banco));
}

void TdmConexao::AssumirConexao(std::unique_ptr<db::Database> ABanco)
{
    // Must come before the assignment, which destroys the previous database while the old queries
    // would still refer to it.
    LiberarQueries();
    FBanco = std::move(ABanco);
}

// Tests only that a database object exists, not that it is connected. Desconectar() keeps the
// object, so after it this still returns a reference; EstaConectado() is the test for a live
// connection.
db::Database& TdmConexao::DBConexao() const
{
    if (!FBanco)
        throw core::InvalidOperation(QStringLiteral("Sem conexão com o banco de dados."));
    return *FBanco;
}

db::Transaction& TdmConexao::FDTransacao() const
{
    return DBConexao().defaultTransaction();
}

// ASql counts only when the query is created. Later calls return the same object in whatever state
// its last user left it, so callers must not rely on its text, parameters or position being fresh.
db::Query& TdmConexao::Compartilhada(std::unique_ptr<db::Query>& AQuery, const QString& ASql)
{
    if (!AQuery)
        AQuery = std::make_unique<db::Query>(DBConexao(), FDTransacao(), ASql);
    return *AQuery;
}

// References handed out earlier by the query getters are invalid after this. The next call of a
// getter builds a new query on the connection held at that time.
void TdmConexao::LiberarQueries()
{
    FQryConsulta.reset();
    FQryNFCe_OFF.reset();
    FQryTerminal.reset();
    FQryExecute.reset();
    FQryCaixaUsuario.reset();
    FQryFormularios.reset();
}

db::Query& TdmConexao::QryConsulta()
{
    return Compartilhada(FQryConsulta, QString());
}

db::Query& TdmConexao::QryNFCe_OFF()
{
    return Compartilhada(FQryNFCe_OFF, SqlNFCeOff);
}

bool TdmConexao::ExisteNFCeOffLineAnterior()
{
    // The cut-off day comes from the fiscal time for the company's state, not straight from the
    // computer's clock. If it is the 10th, a note issued on the 9th counts and one issued on the
    // 10th does not.
    const QDate hoje =
        toolkit::DataHoraFiscalUF(QDateTime::currentDateTime(), SessaoEmpresa().DadosEmpresa().END_UF).date();
    // Runs in a read transaction of its own, so the shared transaction is neither started nor
    // ended by this check. A missing EMISSAO is tested explicitly because a comparison with NULL
    // is not true in SQL and the note would be skipped. Only situation '0' is looked at, so
    // QryNFCe_OFF() can list open sales while this returns false.
    return EmLeituraPropria(DBConexao(), [&hoje](db::Transaction& t) {
        db::Query q(t.database(), t,
                    QStringLiteral("SELECT FIRST 1 V.CODIGO FROM VENDAS V WHERE V.NFE_SITUACAOCODIGO = '0' "
                                   "AND (V.EMISSAO IS NULL OR V.EMISSAO < :HOJE)"));
        q.setDate(QStringLiteral("HOJE"), hoje);
        q.open();
        return !q.eof();
    });
}

QString TdmConexao::AvisoNFCeOffLine()
{
    return QStringLiteral("Existem NFC-e OFFline emitidos em data anterior!\r\n"
                          "Segundo normativa: É necessário transmiti-los\r\n"
                          "em no máximo 24 horas após emissão.");
}

db::Query& TdmConexao::QryTerminal()
{
    return Compartilhada(FQryTerminal, QStringLiteral("SELECT * FROM CONFIG_TERMINAIS ORDER BY NOME"));
}

db::Query& TdmConexao::QryExecute()
{
    return Compartilhada(FQryExecute, QString());
}

db::Query& TdmConexao::QryCaixaUsuario()
{
    return Compartilhada(FQryCaixaUsuario, SqlCaixaUsuario);
}

db::Query& TdmConexao::QryFormularios()
{
    return Compartilhada(FQryFormularios, SqlFormularios);
}

// Reads the session at the moment of the call, so the values follow a change of user or company.
// FNomeTerminal is set by InicializarTerminal(), which therefore has to run first for the
// terminal's cash to be found.
void TdmConexao::QryCaixaUsuarioBeforeOpen()
{
    db::Query& q = QryCaixaUsuario();
    q.setInt(QStringLiteral("EMPRESA"), SessaoEmpresa().DadosEmpresa().EMPRESA);
    q.setInt(QStringLiteral("ID_USUARIO"), SessaoUsuario().UsuarioID());
    q.setString(QStringLiteral("NOME_TERMINAL"), FNomeTerminal);
}

db::Query& TdmConexao::AbrirQryCaixaUsuario()
{
    db::Query& q = QryCaixaUsuario();
    // The shared query may still be open from an earlier call, and it has to be closed for the new
    // parameters to take effect. The result can be empty, so the caller must test for the end
    // before reading a field.
    q.close();
    QryCaixaUsuarioBeforeOpen();
    q.open();
    return q;
}

// Produces the terminal name used as key: the host name up to its first dot, cut and put in
// capitals, or LOCALHOST when there is none. For example "caixa-principal-02.local" first becomes
// "caixa-principal-02" and then "CAIXA-PRINCIPAL". Workstations of one company therefore need
// names that differ within the first 15 characters.
QString TdmConexao::Getcomputer()
{
    QString nome = QSysInfo::machineHostName().trimmed();
    nome = nome.section(QLatin1Char('.'), 0, 0);
    if (nome.isEmpty())
        nome = QStringLiteral("LOCALHOST");
    return nome.left(TamanhoNomeComputador).toUpper();
}

// Takes the first IPv4 address of an interface that is up, running and not loopback, so with
// several network adapters the system's listing order decides. The loopback address is the
// fallback, so the result is not empty. The terminal is found by name, and a changed address only
// updates its row.
QString TdmConexao::IPLocal()
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& interface : interfaces) {
        const auto flags = interface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning)
            || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entrada : interface.addressEntries()) {
            const QHostAddress endereco = entrada.ip();
            if (endereco.protocol() == QAbstractSocket::IPv4Protocol && !endereco.isLoopback())
                return endereco.toString();
        }
    }
    return QStringLiteral("127.0.0.1");
}

bool TdmConexao::EstaConectado() const
{
    return FBanco && FBanco->isConnected();
}

void TdmConexao::Desconectar()
{
    if (!EstaConectado())
        return;
    comPrefixo(QStringLiteral("Erro ao desconectar do banco: "), [this] {
        // The queries are released while the connection is still alive. FBanco itself stays, only
        // disconnected.
        LiberarQueries();
        FBanco->disconnect();
    });
}

void TdmConexao::IniciarTransacao()
{
    // Calls are not counted: starting when a transaction is active does nothing, and the first
    // commit or rollback ends it for everyone using the shared queries. The transaction is fetched
    // inside the step so that a missing connection is also reported with the prefix.
    comPrefixo(QStringLiteral("Erro ao iniciar transação: "), [this] {
        if (!FDTransacao().isActive())
            FDTransacao().start();
    });
}

void TdmConexao::ConfirmarTransacao()
{
    comPrefixo(QStringLiteral("Erro ao confirmar transação: "), [this] {
        if (FDTransacao().isActive())
            FDTransacao().commit();
    });
}

void TdmConexao::CancelarTransacao()
{
    // Undoes everything done on the default transaction since it started, including work by other
    // users of the shared queries. With none active it does nothing, so it can be called from
    // error handling without a test.
    comPrefixo(QStringLiteral("Erro ao cancelar transação: "), [this] {
        if (FDTransacao().isActive())
            FDTransacao().rollback();
    });
}

// Checks each stage before the next, so it answers false without a connection, where FDTransacao()
// would throw.
bool TdmConexao::EmTransacao() const
{
    return FBanco && FBanco->isConnected() && FBanco->defaultTransaction().isActive();
}

// Looks through the caller's transaction, the same one that then updates or inserts. The key is
// name plus company, so one computer has a separate row for each company it works with.
bool TdmConexao::TerminalExiste(db::Transaction& ATransacao) const
{
    db::Query q(DBConexao(), ATransacao,
                QStringLiteral("SELECT NOME FROM CONFIG_TERMINAIS WHERE NOME = :NOME AND EMPRESA = :EMPRESA"));
    q.setString(QStringLiteral("NOME"), FNomeTerminal);
    q.setInt(QStringLiteral("EMPRESA"), SessaoEmpresa().DadosEmpresa().EMPRESA);
    q.open();
    return !q.eof();
}

// Writes only the address and the time, so settings changed by the user in the row survive each
// start of the program.
void TdmConexao::AtualizarIPTerminal(db::Transaction& ATransacao, const QString& AIP) const
{
    db::Query q(DBConexao(), ATransacao,
                QStringLiteral("UPDATE CONFIG_TERMINAIS SET IP = :IP, DT_ULTIMA_ATUALIZACAO = :DT_ATUALIZACAO "
                               "WHERE NOME = :NOME AND EMPRESA = :EMPRESA"));
    q.setString(QStringLiteral("IP"), AIP);
    q.setDateTime(QStringLiteral("DT_ATUALIZACAO"), QDateTime::currentDateTime());
    q.setString(QStringLiteral("NOME"), FNomeTerminal);
    q.setInt(QStringLiteral("EMPRESA"), SessaoEmpresa().DadosEmpresa().EMPRESA);
    q.execute();
}

// These starting values are separate from TDadosTerminal::Campos() and differ from it: the port is
// COM2, not USB, the speed 115200, not 9600, and the terminal starts as a cash terminal. A default
// changed there does not reach new rows. Columns not named here are left to the table.
void TdmConexao::CriarTerminal(db::Transaction& ATransacao, const QString& AIP) const
{
    db::Query q(DBConexao(), ATransacao,
                QStringLiteral("INSERT INTO CONFIG_TERMINAIS (\n"
                               "  NOME, IP, EMPRESA, IMPRIME, USAGAVETA, TIPOIMPRESSORA,\n"
                               "  SERIE, NVIAS, VERSAO, NUMERACAO_INICIAL, MODELO, PORTA,\n"
                               "  VELOCIDADE, EH_CAIXA, DT_ULTIMA_ATUALIZACAO, DATA_SISTEMA, NFCE_QRCODE, NFCE_DANFE)\n"
                               "VALUES (\n"
                               "  :NOME, :IP, :EMPRESA, :IMPRIME, :USAGAVETA, :TIPOIMPRESSORA,\n"
                               "  :SERIE, :NVIAS, :VERSAO, :NUMERACAO_INICIAL, :MODELO, :PORTA,\n"
                               "  :VELOCIDADE, :EH_CAIXA, :DT_ATUALIZACAO, :DATA_SISTEMA, :NFCE_QRCODE, :NFCE_DANFE)"));
    q.setString(QStringLiteral("NOME"), FNomeTerminal);
    q.setString(QStringLiteral("IP"), AIP);
    q.setInt(QStringLiteral("EMPRESA"), SessaoEmpresa().DadosEmpresa().EMPRESA);
    q.setString(QStringLiteral("IMPRIME"), QStringLiteral("NAO"));
    q.setString(QStringLiteral("USAGAVETA"), QStringLiteral("NAO"));
    q.setString(QStringLiteral("TIPOIMPRESSORA"), QStringLiteral("1"));
    q.setString(QStringLiteral("SERIE"), QStringLiteral("1"));
    q.setInt(QStringLiteral("NVIAS"), 1);
    q.setString(QStringLiteral("VERSAO"), QStringLiteral("001"));
    q.setInt(QStringLiteral("NUMERACAO_INICIAL"), 1);
    q.setString(QStringLiteral("MODELO"), QStringLiteral("BEMATECH"));
    q.setString(QStringLiteral("PORTA"), QStringLiteral("COM2"));
    q.setInt(QStringLiteral("VELOCIDADE"), 115200);
    q.setString(QStringLiteral("EH_CAIXA"), QStringLiteral("SIM"));
    q.setDateTime(QStringLiteral("DT_ATUALIZACAO"), QDateTime::currentDateTime());
    q.setDate(QStringLiteral("DATA_SISTEMA"), QDate::currentDate());
    // A new terminal issues with the QR code SEFAZ takes (version 2.00) and prints on the receipt
    // printer, a format the settings screen offers.
    q.setInt(QStringLiteral("NFCE_QRCODE"), 2);
    q.setString(QStringLiteral("NFCE_DANFE"), QStringLiteral("PDV"));
    q.execute();
}

void TdmConexao::InicializarTerminal()
{
    TSessaoEmpresa& sessao = SessaoEmpresa();
    // Checked outside the try block, so this error reaches the caller unchanged, without a log
    // entry or the prefix added below.
    if (!sessao.EmpresaSelecionada())
        throw core::InvalidOperation(
            QStringLiteral("Empresa não selecionada. Selecione uma empresa antes de inicializar o terminal."));

    // Set before the registration because the statements below read the name from this field, not
    // from a parameter. It stays set even if the registration fails.
    FNomeTerminal = Getcomputer();
    const int empresa = sessao.DadosEmpresa().EMPRESA;
    try {
        const QString ip = IPLocal();
        // May run more than once, so it must have no effect outside its transaction; that is why
        // logging waits until it has succeeded. The result tells whether the row was found, so an
        // insert that lost to another copy ends as an update on the second run and is logged as
        // one.
        auto registrar = [&](db::Transaction& transacao) {
            if (TerminalExiste(transacao)) {
                AtualizarIPTerminal(transacao, ip);
                return true;
            }
            CriarTerminal(transacao, ip);
            return false;
        };
        // Another copy of the program on this workstation may register it at the same moment
        // (both starting at once): its insert or update wins and ours runs again, finding the row.
        const bool existia = EmTransacaoPropriaRepetindo(DBConexao(), registrar, [](const db::DatabaseError& erro) {
            return erro.isUniqueViolation() || erro.isLockConflict();
        });
        if (existia)
            logar(QStringLiteral("ATUALIZACAO"), QStringLiteral("IP_ATUALIZADO"),
                  QStringLiteral("Terminal: %1 - IP: %2").arg(FNomeTerminal, ip));
        else
            logar(QStringLiteral("CRIACAO"), QStringLiteral("TERMINAL_CRIADO"),
                  QStringLiteral("Terminal criado: %1 - Empresa: %2 - IP: %3")
                      .arg(FNomeTerminal, QString::number(empresa), ip));

        // The list is read again in both cases, so the current terminal carries the refreshed IP.
        sessao.RecarregarTerminais();
        sessao.DefinirTerminalAtivo(FNomeTerminal);

        logar(QStringLiteral("INICIALIZACAO"), QStringLiteral("TERMINAL_INICIALIZADO"),
              QStringLiteral("Terminal: %1 - Empresa: %2 (%3) - Usuário: %4")
                  .arg(FNomeTerminal, QString::number(empresa), sessao.DadosEmpresa().RAZAO_SOCIAL,
                       QString::number(SessaoUsuario().UsuarioID())));
    } catch (const std::exception& erro) {
        // Also catches failures after the registration, while reloading or activating the
        // terminal; its transaction has ended by then, so the row stays. The error is logged first
        // and then raised again as a plain core::Error with the prefix.
        const QString mensagem = MensagemDoErro(erro);
        logar(QStringLiteral("INICIALIZACAO"), QStringLiteral("ERRO_INICIALIZAR_TERMINAL"),
              QStringLiteral("Erro: %1 - Terminal: %2 - Empresa: %3")
                  .arg(mensagem, FNomeTerminal, QString::number(empresa)),
              TNivelLog::nlError);
        throw core::Error(QStringLiteral("Erro ao inicializar terminal: ") + mensagem);
    }
}

} // namespace tolv::app
