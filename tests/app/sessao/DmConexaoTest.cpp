// The connection module: terminal registration, transaction helpers and shared queries, on a
// database with the program's schema.
#include "app/SessaoTestSupport.h"

#include "app/sessao/DmConexao.h"
#include "platform/core/Errors.h"

#include <gtest/gtest.h>

using tolv::app::SessaoEmpresa;
using tolv::app::SessaoUsuario;
using tolv::app::TdmConexao;

namespace {

// Drives one connection module against a fresh database and checks its effects from two sides: the
// rows left in the tables and the process-wide company and user sessions. Registration reads the
// active company from the session, so tests choose a company before calling it, and afterwards the
// session names the current terminal. Transaction tests share the module's single transaction
// through its query object. The last tests seed tables with near misses and expect the module's
// ready-made queries to pick out the right rows.
class DmConexaoTest : public tolv::test::SessaoFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the company rows below are written to the database
        // it prepares.
        SessaoFixture::SetUp();
        criarEmpresa(1, QStringLiteral("Loja Um"));
        criarEmpresa(2, QStringLiteral("Loja Dois"));
        // The expected terminal name is taken from the module itself, so the assertions hold on
        // whatever machine runs them.
        nome = TdmConexao::Getcomputer();
    }

    // Each row comes back as one string with its columns joined by a bar, such as the computer
    // name followed by "|1" for company 1. The ordering puts company 1 before company 2, so whole
    // lists can be compared.
    QStringList terminais()
    {
        return linhas(QStringLiteral("SELECT NOME, EMPRESA FROM CONFIG_TERMINAIS ORDER BY EMPRESA, NOME"));
    }

    QString nome;
};

// The name depends on the machine, so only its form is checked: not empty, at most 15 characters,
// upper case and with no domain part after a dot.
TEST_F(DmConexaoTest, ComputerNameIsATerminalName)
{
    EXPECT_FALSE(nome.isEmpty());
    EXPECT_LE(nome.size(), 15);
    EXPECT_EQ(nome, nome.toUpper());
    EXPECT_FALSE(nome.contains(QLatin1Char('.')));
    EXPECT_FALSE(TdmConexao::IPLocal().isEmpty());
}

TEST_F(DmConexaoTest, ANewTerminalGetsTheDefaultsAndBecomesCurrent)
{
    SessaoEmpresa().DefinirEmpresaAtiva(1);
    modulo.InicializarTerminal();

    EXPECT_EQ(modulo.NomeTerminal(), nome);
    EXPECT_EQ(terminais(), QStringList({nome + QStringLiteral("|1")}));
    // The registration's own values (a QR code of version 2.00 and the receipt printer's format, both
    // among the settings screen's choices), then column defaults of CONFIG_TERMINAIS.
    EXPECT_EQ(linhas(QStringLiteral("SELECT IP, IMPRIME, USAGAVETA, TIPOIMPRESSORA, SERIE, NVIAS, VERSAO, NUMERACAO_INICIAL, "
                                    "MODELO, PORTA, VELOCIDADE, EH_CAIXA, DATA_SISTEMA, CAST(DT_ULTIMA_ATUALIZACAO AS DATE), "
                                    "NFCE_CFOP, PDVTIPOFISCAL, TIPO_PDV, NFCE_DANFE, NFCE_QRCODE, PAGINA_CODIGO, LARGURA_BOBINA "
                                    "FROM CONFIG_TERMINAIS")),
              QStringList({QStringList({TdmConexao::IPLocal(), "NAO", "NAO", "1", "1", "1", "001", "1", "BEMATECH", "COM2",
                                        "115200", "SIM", QDate::currentDate().toString("dd/MM/yyyy"),
                                        QDate::currentDate().toString("dd/MM/yyyy"), "5102", "FISCAL", "NORMAL", "PDV", "2",
                                        "CP850", "80"})
                               .join('|')}));

    ASSERT_TRUE(SessaoEmpresa().TerminalSelecionado());
    EXPECT_EQ(SessaoEmpresa().TerminalAtual().NOME, nome);
    EXPECT_TRUE(SessaoEmpresa().TerminalAtual().EhCaixa());
    EXPECT_EQ(SessaoEmpresa().TerminalAtual().NFCE_CFOP, 5102);
    EXPECT_EQ(SessaoEmpresa().TerminaisDisponiveis().size(), 1);
    // A successful registration is silent: it must leave no message for the user.
    EXPECT_TRUE(mensagens().isEmpty());
}

TEST_F(DmConexaoTest, AKnownTerminalOnlyGetsItsAddressAndTimeRefreshed)
{
    SessaoEmpresa().DefinirEmpresaAtiva(1);
    modulo.InicializarTerminal();
    // The address and time are made stale, while the model and the cash flag are set away from the
    // registration's own BEMATECH and SIM. If a second registration rewrote the whole row instead
    // of refreshing two columns, these last two would fall back and the test would fail.
    executar(QStringLiteral("UPDATE CONFIG_TERMINAIS SET IP = 'antigo', DT_ULTIMA_ATUALIZACAO = '2020-01-01 08:00:00', "
                            "MODELO = 'EPSON', EH_CAIXA = 'NAO'"));
    SessaoEmpresa().DefinirEmpresaAtiva(1);

    modulo.InicializarTerminal();
    EXPECT_EQ(terminais(), QStringList({nome + QStringLiteral("|1")}));
    EXPECT_EQ(linhas(QStringLiteral("SELECT IP, CAST(DT_ULTIMA_ATUALIZACAO AS DATE), MODELO, EH_CAIXA FROM CONFIG_TERMINAIS")),
              QStringList({TdmConexao::IPLocal() + QStringLiteral("|") + QDate::currentDate().toString("dd/MM/yyyy")
                           + QStringLiteral("|EPSON|NAO")}));
    // The current terminal carries the refreshed address.
    EXPECT_EQ(SessaoEmpresa().TerminalAtual().IP, TdmConexao::IPLocal());
    // EPSON exists only in the table, written there by the UPDATE, so this shows that the
    // session's terminal was read from the stored row and not built from defaults.
    EXPECT_EQ(SessaoEmpresa().TerminalAtual().MODELO, QStringLiteral("EPSON"));
}

TEST_F(DmConexaoTest, OneRowPerCompany)
{
    SessaoEmpresa().DefinirEmpresaAtiva(1);
    modulo.InicializarTerminal();
    SessaoEmpresa().DefinirEmpresaAtiva(2);
    modulo.InicializarTerminal();
    // Repeating the call for company 2 must find the row just made; a third row would break the
    // list below.
    modulo.InicializarTerminal();
    EXPECT_EQ(terminais(), QStringList({nome + QStringLiteral("|1"), nome + QStringLiteral("|2")}));
    EXPECT_EQ(SessaoEmpresa().TerminalAtual().EMPRESA, 2);
}

// The registration has to be stored apart from the caller's open transaction. The caller's insert
// is still pending when the terminal registers, and the later rollback must remove that insert
// while the terminal row stays. If both shared one transaction, either the form row would survive
// or the terminal row would vanish.
TEST_F(DmConexaoTest, RegistrationLeavesTheCallersWorkAlone)
{
    SessaoEmpresa().DefinirEmpresaAtiva(1);
    modulo.IniciarTransacao();
    tolv::db::Query& q = modulo.QryExecute();
    q.setSql(QStringLiteral("INSERT INTO FORMULARIO (NOME_FORMULARIO, TITULO_FORMULARIO) VALUES ('FrmTeste', 'Teste')"));
    q.execute();

    modulo.InicializarTerminal();
    EXPECT_TRUE(modulo.EmTransacao()); // still the caller's to end
    modulo.CancelarTransacao();

    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM FORMULARIO WHERE NOME_FORMULARIO = 'FrmTeste'")), QStringLiteral("0"));
    EXPECT_EQ(terminais(), QStringList({nome + QStringLiteral("|1")}));
}

TEST_F(DmConexaoTest, RegistrationNeedsACompany)
{
    try {
        modulo.InicializarTerminal();
        FAIL() << "sem empresa";
    } catch (const tolv::core::Error& erro) {
        EXPECT_EQ(erro.message(),
                  QStringLiteral("Empresa não selecionada. Selecione uma empresa antes de inicializar o terminal."));
    }
    // The refusal comes before anything is written, so the table stays empty.
    EXPECT_TRUE(terminais().isEmpty());
}

TEST_F(DmConexaoTest, RegistrationFailureCarriesItsPrefix)
{
    SessaoEmpresa().DefinirEmpresaAtiva(1);
    // The session still holds company 1 although its row is gone, which gets the call past the "no
    // company selected" check and makes it fail later, inside the registration.
    executar(QStringLiteral("DELETE FROM CONFIG_EMPRESAS WHERE EMPRESA = 1")); // the company vanished meanwhile
    try {
        modulo.InicializarTerminal();
        FAIL() << "empresa apagada";
    } catch (const tolv::core::Error& erro) {
        EXPECT_TRUE(erro.message().startsWith(QStringLiteral("Erro ao inicializar terminal: "))) << erro.message().toStdString();
    }
}

// There is no nesting counter: a second start joins the open transaction, and one commit closes it
// however many starts came before. Code that starts inside another's transaction therefore ends it
// for the outer caller as well.
TEST_F(DmConexaoTest, TransactionHelpersNeverNest)
{
    EXPECT_FALSE(modulo.EmTransacao());
    modulo.ConfirmarTransacao(); // nothing to commit: nothing happens
    modulo.CancelarTransacao();
    EXPECT_FALSE(modulo.EmTransacao());

    modulo.IniciarTransacao();
    modulo.IniciarTransacao(); // joins
    EXPECT_TRUE(modulo.EmTransacao());
    tolv::db::Query& q = modulo.QryExecute();
    q.setSql(QStringLiteral("INSERT INTO FORMULARIO (NOME_FORMULARIO) VALUES ('FrmJunto')"));
    q.execute();
    modulo.ConfirmarTransacao(); // the first commit ends it for both
    EXPECT_FALSE(modulo.EmTransacao());
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM FORMULARIO WHERE NOME_FORMULARIO = 'FrmJunto'")), QStringLiteral("1"));
}

TEST_F(DmConexaoTest, DisconnectEndsTheConnection)
{
    // Disconnecting with a transaction still open must end that transaction too, not leave it
    // reported as active.
    modulo.IniciarTransacao();
    modulo.Desconectar();
    EXPECT_FALSE(modulo.EstaConectado());
    EXPECT_FALSE(modulo.EmTransacao());
    modulo.Desconectar(); // already disconnected: nothing
    EXPECT_THROW(modulo.IniciarTransacao(), tolv::core::Error);
}

TEST_F(DmConexaoTest, OfflineNfceQueryFindsEveryPendingOne)
{
    const QDate hoje = QDate::currentDate();
    // The three sales with status "0" are 0, 30 and 45 days old, so a limit on age would lose 102
    // or 103. Sales 104 and 105 carry other status codes and must stay out, even though they are
    // recent.
    const struct { int numero; const char* situacao; int diasAtras; } vendas[] = {
        {101, "0", 0}, {102, "0", 30}, {103, "0", 45}, {104, "100", 0}, {105, "A", 1}};
    int codigo = 1;
    for (const auto& v : vendas)
        executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, NUMERO_NOTAFISCAL, NFE_SITUACAOCODIGO, EMISSAO) "
                                "VALUES (:P0, 1, :P1, :P2, :P3)"),
                 {codigo++, v.numero, QString::fromLatin1(v.situacao), hoje.addDays(-v.diasAtras)});

    QStringList numeros;
    // The query arrives with its SQL in place; the test only opens it and walks the rows.
    tolv::db::Query& q = modulo.QryNFCe_OFF();
    for (q.open(); !q.eof(); q.next())
        numeros << q.field(0).asString();
    q.close();
    // Sorting here keeps the test independent of the order in which the query returns its rows.
    numeros.sort();
    EXPECT_EQ(numeros, QStringList({"101", "102", "103"}));
}

TEST_F(DmConexaoTest, OpenCashShiftOfTheUserOnThisTerminal)
{
    criarUsuario(7, QStringLiteral("caixa"), QStringLiteral("segredo"));
    SessaoEmpresa().DefinirEmpresaAtiva(1);
    SessaoUsuario().IniciarSessao(7, QStringLiteral("Caixa"), QStringLiteral("caixa"), 1);
    modulo.InicializarTerminal();
    // Only shift 2 qualifies. Shift 1 matches too but is a day older, so the later opening wins.
    // The others each miss one condition: 3 is closed, 4 belongs to another terminal, 5 to another
    // company and 6 to another user. Those four are dated today, newer than shift 2, so dropping a
    // condition could bring one of them forward. A null terminal stands for this computer's name.
    const struct { int id; int empresa; int usuario; const char* status; const char* terminal; int diasAtras; } turnos[] = {
        {1, 1, 7, "ABERTO", nullptr, 2}, {2, 1, 7, "ABERTO", nullptr, 1}, {3, 1, 7, "FECHADO", nullptr, 0},
        {4, 1, 7, "ABERTO", "OUTRO", 0}, {5, 2, 7, "ABERTO", nullptr, 0}, {6, 1, 8, "ABERTO", nullptr, 0}};
    for (const auto& t : turnos)
        executar(QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, STATUS, NOME_TERMINAL, DATA_ABRE_CAIXA, "
                                "HORA_ABRE_CAIXA, VLR_ABRE_CAIXA) VALUES (:P0, :P1, :P2, :P3, :P4, :P5, '08:00:00', 50)"),
                 {t.id, t.empresa, t.usuario, QString::fromLatin1(t.status),
                  t.terminal ? QString::fromLatin1(t.terminal) : nome, QDate::currentDate().addDays(-t.diasAtras)});

    // The query is returned already open and placed on its first row, so it is read without a call
    // to open.
    tolv::db::Query& q = modulo.AbrirQryCaixaUsuario();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.field(QStringLiteral("ID")).asInt(), 2);
    EXPECT_EQ(q.field(QStringLiteral("NOME_TERMINAL")).asString(), nome);
    // Shift 1 also matches, yet no second row may follow: the result is limited to the latest
    // shift.
    EXPECT_FALSE(q.next());
    q.close();
}

} // namespace
