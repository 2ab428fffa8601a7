// The login's rules, on a database with the program's schema.
#include "app/SessaoTestSupport.h"

#include "app/configuracao/Criptografia.h"
#include "app/configuracao/InfFile.h"
#include "app/sessao/SenhaUsuario.h"
#include "app/sessao/ServicoAdministrador.h"
#include "app/sessao/ServicoLogin.h"

#include <gtest/gtest.h>

using tolv::app::SessaoEmpresa;
using tolv::app::SessaoUsuario;
using tolv::app::TServicoLogin;

namespace {

// Both texts are compared whole, including the line break and the final period that only the first
// one has. The first is shown by the attempt that sets the block, the second by later attempts on
// a user already blocked.
const QString BloqueioAgora = QStringLiteral("Usuário bloqueado após 3 tentativas.\r\nContate o administrador.");
const QString JaBloqueado = QStringLiteral("Usuário bloqueado por excesso de tentativas.\r\nContate o administrador");

// Each test starts with two companies and one ordinary user, code 5. entrar() runs one attempt and
// returns its messages, while the counter, the block and the sessions are read back separately,
// because a login may succeed and still show a message.
class ServicoLoginTest : public tolv::test::SessaoFixture
{
protected:
    void SetUp() override
    {
        SessaoFixture::SetUp();
        // The waits between attempts are recorded, not slept.
        anterior = TServicoLogin::DefinirEspera([this](int ms) { esperas << ms; });
        criarEmpresa(1, QStringLiteral("Loja Um"));
        criarEmpresa(2, QStringLiteral("Loja Dois"), QStringLiteral("Londrina"));
        // The last argument is the user's own company. It is not the company chosen at the login,
        // and the sessions test relies on the two being different.
        criarUsuario(5, QStringLiteral("Maria"), QStringLiteral("certa"), QStringLiteral("USUARIO"), 1);
    }

    // Logs in as the dialog does after its field checks, and returns the messages it showed.
    QStringList entrar(const QString& usuario, const QString& senha, int empresa = 1)
    {
        // Cleared first, so the returned list holds the messages of this attempt alone. The
        // recorded waits are not cleared here and add up over the attempts until a test empties
        // them.
        presenter.clear();
        resultado = servico.Entrar(usuario, senha, empresa);
        return mensagens();
    }

    // Counter and block flag come as one text, such as "2|NAO". If the row were missing, value(0)
    // would give an empty text and the comparison would fail without reading past the list.
    QString tentativas() { return linhas(QStringLiteral("SELECT TENTATIVAS_LOGIN, BLOQUEADO FROM CAD_USUARIO WHERE CODIGO = 5")).value(0); }

    void TearDown() override
    {
        // The wait function is static and outlives the fixture, and the lambda installed in SetUp
        // holds this object's address. The previous one must be back before the object is
        // destroyed, or a later login would write into a dead list.
        TServicoLogin::DefinirEspera(anterior);
        SessaoFixture::TearDown();
    }

    TServicoLogin servico;
    bool resultado = false;
    // Milliseconds asked for, in order. An attempt that needs no wait adds no entry.
    QList<int> esperas;
    TServicoLogin::TEspera anterior;
};

TEST_F(ServicoLoginTest, FieldChecksInOrder)
{
    using C = TServicoLogin::TCampoLogin;
    // The rows fix the order of the checks: user filled, password filled, company chosen, then the
    // length of the user name. In row two all three fields are wrong and only the user is
    // reported; "ab" with company 0 reports the company, so length comes last.
    const struct { const char* usuario; const char* senha; int empresa; C campo; const char* mensagem; } casos[] = {
        {"", "x", 1, C::Usuario, "Por favor, informe seu usuário"},
        {"   ", "", 0, C::Usuario, "Por favor, informe seu usuário"},
        {"maria", "  ", 1, C::Senha, "Por favor, informe sua senha"},
        {"ab", "x", 0, C::Empresa, "Por favor, selecione uma empresa"},
        {"ab", "x", 1, C::Usuario, "O usuário deve ter pelo menos 3 caracteres"},
        {" ab ", "x", 1, C::Usuario, "O usuário deve ter pelo menos 3 caracteres"},
        {"abc", "x", 1, C::Nenhum, nullptr},
        {"ana ", "x", 1000, C::Nenhum, nullptr},
    };
    for (const auto& caso : casos) {
        presenter.clear();
        // Length is measured after trimming: " ab " has four characters but counts as two. Company
        // 1000 has no row here and still passes, so this check only refuses a company that was not
        // chosen.
        EXPECT_EQ(servico.ValidarCamposLogin(QString::fromUtf8(caso.usuario), QString::fromUtf8(caso.senha), caso.empresa),
                  caso.campo)
            << caso.usuario;
        // A null message stands for an empty list, so an accepted case must show nothing at all.
        EXPECT_EQ(mensagens(), caso.mensagem ? QStringList({QString::fromUtf8(caso.mensagem)}) : QStringList())
            << caso.usuario;
    }
}

TEST_F(ServicoLoginTest, TheThirdWrongPasswordBlocksTheUser)
{
    EXPECT_EQ(entrar(QStringLiteral("maria"), QStringLiteral("errada")), QStringList({"Senha incorreta"}));
    EXPECT_EQ(tentativas(), QStringLiteral("1|NAO"));
    EXPECT_EQ(entrar(QStringLiteral("maria"), QStringLiteral("errada")), QStringList({"Senha incorreta"}));
    EXPECT_EQ(tentativas(), QStringLiteral("2|NAO"));
    // The attempt that takes the counter from 2 to 3 also sets the block, and it shows two
    // messages with the block first.
    EXPECT_EQ(entrar(QStringLiteral("maria"), QStringLiteral("errada")), QStringList({BloqueioAgora, "Senha incorreta"}));
    EXPECT_EQ(tentativas(), QStringLiteral("3|SIM"));
    EXPECT_EQ(valor(QStringLiteral("SELECT DATA_BLOQUEIO FROM CAD_USUARIO WHERE CODIGO = 5")),
              QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_FALSE(resultado);

    // Blocked: even the right password is refused, and no more attempts are counted.
    EXPECT_EQ(entrar(QStringLiteral("maria"), QStringLiteral("certa")), QStringList({JaBloqueado}));
    EXPECT_FALSE(resultado);
    EXPECT_FALSE(SessaoUsuario().EstaLogado());
    // The refused attempt left the counter at 3, although it was made after the limit was reached.
    EXPECT_EQ(tentativas(), QStringLiteral("3|SIM"));
}

// Wrong passwords slow the next attempt on every terminal (the counter is the user's row): 1, 2,
// 4 seconds... up to 30.
TEST_F(ServicoLoginTest, EachWrongPasswordMakesTheNextAttemptWaitLonger)
{
    // The wait is 1000 ms doubled for each failure after the first: 5 failures give 1000 x 16 =
    // 16000. Six would give 32000 and are held at 30000. The row with 40 covers a count whose
    // doubling would no longer fit an int.
    const struct { int falhas; int ms; } casos[] = {{0, 0}, {1, 1000}, {2, 2000}, {3, 4000}, {5, 16000}, {6, 30000}, {40, 30000}};
    for (const auto& c : casos)
        EXPECT_EQ(TServicoLogin::EsperaDaTentativa(c.falhas), c.ms) << c.falhas;

    entrar(QStringLiteral("maria"), QStringLiteral("errada"));
    entrar(QStringLiteral("maria"), QStringLiteral("errada"));
    // The wait depends on the failures already stored, not on the password now typed, so the right
    // one also waits. The three attempts find 0, 1 and 2 failures, hence no wait, 1000 and 2000.
    entrar(QStringLiteral("maria"), QStringLiteral("certa"));
    EXPECT_TRUE(resultado);
    EXPECT_EQ(esperas, QList<int>({1000, 2000})); // none before the first attempt
    esperas.clear();
    entrar(QStringLiteral("maria"), QStringLiteral("certa"));
    EXPECT_EQ(esperas, QList<int>()); // the counter went back to 0
}

// The only active administrator is never locked out by wrong passwords typed at a login screen:
// the right password still logs in after the wait; an ordinary user is blocked at the third.
TEST_F(ServicoLoginTest, TheLastAdministratorIsSlowedDownNeverBlocked)
{
    criarUsuario(1, QStringLiteral("chefe"), QStringLiteral("forte"), QStringLiteral("ADMIN"), 1);
    // The third failure shows no block message here. The counter still rises to 3, which is what
    // makes the next attempt wait 4000 ms.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(entrar(QStringLiteral("chefe"), QStringLiteral("errada")), QStringList({"Senha incorreta"}));
    EXPECT_EQ(linhas(QStringLiteral("SELECT TENTATIVAS_LOGIN, BLOQUEADO FROM CAD_USUARIO WHERE CODIGO = 1")),
              QStringList({"3|NAO"}));
    // The failures above left their own waits in the list; without this the comparison below would
    // see them too.
    esperas.clear();
    EXPECT_EQ(entrar(QStringLiteral("chefe"), QStringLiteral("forte")), QStringList());
    EXPECT_TRUE(resultado);
    EXPECT_EQ(esperas, QList<int>({4000}));
    EXPECT_EQ(SessaoUsuario().UsuarioID(), 1);
    SessaoUsuario().EncerrarSessao();

    // A block an older version left on the only administrator does not hold at the login either:
    // the right password lifts it, in words.
    executar(QStringLiteral("UPDATE CAD_USUARIO SET BLOQUEADO = 'SIM', TENTATIVAS_LOGIN = 3 WHERE CODIGO = 1"));
    // An administrator counts as the last one even while blocked, otherwise the block could not be
    // lifted by logging in.
    EXPECT_TRUE(servico.UltimoAdministrador(QStringLiteral("chefe")));
    EXPECT_EQ(entrar(QStringLiteral("chefe"), QStringLiteral("forte")),
              QStringList{TServicoLogin::TextoBloqueioRetirado(QStringLiteral("chefe"))});
    EXPECT_TRUE(resultado);
    EXPECT_EQ(linhas(QStringLiteral("SELECT TENTATIVAS_LOGIN, BLOQUEADO FROM CAD_USUARIO WHERE CODIGO = 1")),
              QStringList({"0|NAO"}));
    SessaoUsuario().EncerrarSessao();

    // With a second active administrator, the first one is blocked as any user is.
    executar(QStringLiteral("UPDATE CAD_USUARIO SET BLOQUEADO = 'NAO', TENTATIVAS_LOGIN = 0 WHERE CODIGO = 1"));
    // The profile is written in lower case on purpose of the comparison: "admin" counts as an
    // administrator just as "ADMIN" does.
    criarUsuario(2, QStringLiteral("gerente"), QStringLiteral("outra"), QStringLiteral("admin"), 1);
    EXPECT_FALSE(servico.UltimoAdministrador(QStringLiteral("chefe")));
    entrar(QStringLiteral("chefe"), QStringLiteral("errada"));
    entrar(QStringLiteral("chefe"), QStringLiteral("errada"));
    EXPECT_EQ(entrar(QStringLiteral("chefe"), QStringLiteral("errada")), QStringList({BloqueioAgora, "Senha incorreta"}));
    // The right password no longer lifts the block, since another administrator is in force.
    EXPECT_EQ(entrar(QStringLiteral("chefe"), QStringLiteral("forte")), QStringList({JaBloqueado}));
    // And the other administrator, now the last unblocked one, is never blocked.
    EXPECT_TRUE(servico.UltimoAdministrador(QStringLiteral("gerente")));
    // Four failures go one past the number that blocks an ordinary user. The login below shows no
    // message, so there was no block to lift.
    for (int i = 0; i < 4; ++i)
        entrar(QStringLiteral("gerente"), QStringLiteral("errada"));
    EXPECT_EQ(entrar(QStringLiteral("gerente"), QStringLiteral("outra")), QStringList());
    EXPECT_TRUE(resultado);
}

TEST_F(ServicoLoginTest, ARightPasswordResetsTheCounterAndStartsTheSessions)
{
    entrar(QStringLiteral("maria"), QStringLiteral("errada"));
    entrar(QStringLiteral("maria"), QStringLiteral("errada"));
    EXPECT_EQ(tentativas(), QStringLiteral("2|NAO"));

    // Company 2 is chosen while the user belongs to company 1, so the checks below can tell the
    // two apart. The name is also typed in another case than the one it was created with.
    EXPECT_EQ(entrar(QStringLiteral("MARIA"), QStringLiteral("certa"), 2), QStringList());
    EXPECT_TRUE(resultado);
    EXPECT_EQ(tentativas(), QStringLiteral("0|NAO"));
    EXPECT_EQ(servico.UsuarioID(), 5);
    EXPECT_EQ(SessaoUsuario().UsuarioID(), 5);
    EXPECT_EQ(SessaoUsuario().LoginUsuario(), QStringLiteral("MARIA"));
    EXPECT_EQ(SessaoUsuario().EmpresaID(), 1);    // the user's own company
    EXPECT_EQ(SessaoUsuario().EmpresaLogin(), 2); // the one chosen
    EXPECT_EQ(SessaoEmpresa().DadosEmpresa().EMPRESA, 2);
    EXPECT_EQ(linhas(QStringLiteral("SELECT ONLINE, DATA_ULTIMO_ACESSO FROM CAD_USUARIO WHERE CODIGO = 5")),
              QStringList({QStringLiteral("SIM|") + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))}));
    // The chosen company is remembered for the next login.
    EXPECT_EQ(tolv::app::TInfFile(tolv::app::TInfFile::CaminhoConfigIni()).CarregarUltimaEmpresa().CodigoEmpresa, 2);
    // The service reads the choice back from config.ini, where the successful login wrote it.
    EXPECT_EQ(servico.EmpresaPreSelecionada(), 2);
}

TEST_F(ServicoLoginTest, UnknownAndInactiveUsers)
{
    criarUsuario(6, QStringLiteral("pedro"), QStringLiteral("certa"), QStringLiteral("USUARIO"), 1, QStringLiteral("NAO"));
    // Every attempt uses the password "certa", so no refusal here can come from a wrong password.
    const struct { const char* usuario; const char* mensagem; } casos[] = {
        {"joana", "Usuário não encontrado"},
        {"maria ", "Usuário não encontrado"}, // a trailing blank is another name
        {" maria", "Usuário não encontrado"},
        {"pedro", "Usuário inativo. Contate o administrador"},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(entrar(QString::fromUtf8(caso.usuario), QStringLiteral("certa")), QStringList({QString::fromUtf8(caso.mensagem)}))
            << caso.usuario;
        EXPECT_FALSE(resultado);
    }
    // The sum covers both users: a refusal for an unknown name or an inactive user counts as no
    // failed attempt for anyone.
    EXPECT_EQ(valor(QStringLiteral("SELECT SUM(TENTATIVAS_LOGIN) FROM CAD_USUARIO")), QStringLiteral("0"));
    EXPECT_FALSE(SessaoUsuario().EstaLogado());
    // The last company is written only by a login that succeeds, so after these refusals
    // config.ini does not even exist.
    EXPECT_FALSE(tolv::app::TInfFile(tolv::app::TInfFile::CaminhoConfigIni()).ArquivoINIExiste());
}

TEST_F(ServicoLoginTest, PasswordsAreVerifiedAgainstTheHashOnly)
{
    // A password stored as reversible scrambled text (not a hash) never matches, not even its own text.
    executar(QStringLiteral("UPDATE CAD_USUARIO SET SENHA = :P0 WHERE CODIGO = 5"),
             {tolv::app::TCriptografia::Criptografar(QStringLiteral("certa"))});
    EXPECT_EQ(entrar(QStringLiteral("maria"), QStringLiteral("certa")), QStringList({"Senha incorreta"}));
    executar(QStringLiteral("UPDATE CAD_USUARIO SET SENHA = NULL, TENTATIVAS_LOGIN = 0 WHERE CODIGO = 5"));
    // entrar() skips the field checks, so the empty password reaches the comparison itself. Empty
    // typed text against a NULL column must not count as a match.
    EXPECT_EQ(entrar(QStringLiteral("maria"), QString()), QStringList({"Senha incorreta"}));
    EXPECT_FALSE(SessaoUsuario().EstaLogado());
}

TEST_F(ServicoLoginTest, CompanyListWorksForLargeIds)
{
    criarEmpresa(1000, QStringLiteral("Filial Mil"), QStringLiteral("Maringá"));
    criarEmpresa(123456, QStringLiteral("  Filial Grande "), QString());
    QStringList textos;
    for (const auto& empresa : servico.CarregarEmpresas())
        textos << QStringLiteral("%1=%2").arg(empresa.ID).arg(empresa.Dados);
    // Sorting makes the test independent of the order of the list. It is a text sort: "1000="
    // comes before "1=" because '0' sorts before '='.
    textos.sort();
    // Blanks around the company name are trimmed, and an empty city leaves the parentheses in
    // place.
    EXPECT_EQ(textos, QStringList({"1000=(1000) Filial Mil (Maringá)", "123456=(123456) Filial Grande ()",
                                   "1=(1) Loja Um (Curitiba)", "2=(2) Loja Dois (Londrina)"}));
}

TEST_F(ServicoLoginTest, PreselectedCompanyComesFromConfig)
{
    EXPECT_EQ(servico.EmpresaPreSelecionada(), 0); // no config.ini
    tolv::app::TInfFile(tolv::app::TInfFile::CaminhoConfigIni()).GravarUltimaEmpresa(7);
    // Company 7 has no row in this database: the stored code is returned without being looked up.
    EXPECT_EQ(servico.EmpresaPreSelecionada(), 7);
}

TEST_F(ServicoLoginTest, CancellingEndsBothSessions)
{
    // A real login opens both sessions first; otherwise the two checks after the call would pass
    // with nothing to end.
    ASSERT_TRUE(servico.Entrar(QStringLiteral("maria"), QStringLiteral("certa"), 1));
    ASSERT_TRUE(SessaoEmpresa().EmpresaSelecionada());
    servico.EncerrarSessoes();
    EXPECT_FALSE(SessaoUsuario().EstaLogado());
    EXPECT_FALSE(SessaoEmpresa().EmpresaSelecionada());
}

} // namespace

TEST(SenhaUsuarioTest, TypedPasswordIsTrimmedAndUpperCased)
{
    using tolv::app::TSenhaUsuario;
    // Tabs and line ends are trimmed like blanks, the blanks inside are kept, and upper-casing
    // covers letters outside ASCII such as ç.
    const struct { const char* digitada; const char* normalizada; } casos[] = {
        {"loja#2024", "LOJA#2024"}, {"  Loja#2024 ", "LOJA#2024"}, {"\tsenha com espaço\n", "SENHA COM ESPAÇO"},
        {"", ""}, {"   ", ""},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(TSenhaUsuario::Normalizar(QString::fromUtf8(caso.digitada)), QString::fromUtf8(caso.normalizada))
            << caso.digitada;

    // The digest is made from mixed case and matches the password in lower and upper case, so
    // normalising must happen both when it is made and when it is checked.
    const QString resumo = TSenhaUsuario::Resumo(QStringLiteral("Loja#2024"), 1000);
    EXPECT_FALSE(resumo.contains(QStringLiteral("LOJA"), Qt::CaseInsensitive));
    EXPECT_TRUE(TSenhaUsuario::Confere(QStringLiteral("loja#2024"), resumo));
    EXPECT_TRUE(TSenhaUsuario::Confere(QStringLiteral("LOJA#2024 "), resumo));
    EXPECT_FALSE(TSenhaUsuario::Confere(QStringLiteral("Loja#2025"), resumo));
    EXPECT_FALSE(TSenhaUsuario::Confere(QStringLiteral("Loja# 2024"), resumo));
}

TEST_F(ServicoLoginTest, PasswordIsComparedTrimmedAndUpperCased)
{
    // Stored from "certa": typed in any case and with blanks around it, it is the same password.
    for (const char* senha : {"CERTA", "Certa ", " certa"}) {
        SCOPED_TRACE(senha);
        EXPECT_EQ(entrar(QStringLiteral("maria"), QString::fromUtf8(senha)), QStringList());
        EXPECT_TRUE(SessaoUsuario().EstaLogado());
        // Ended in each round, so that EstaLogado() in the next one can be true only through its
        // own login.
        SessaoUsuario().EncerrarSessao();
    }
    EXPECT_EQ(valor(QStringLiteral("SELECT TENTATIVAS_LOGIN FROM CAD_USUARIO WHERE CODIGO = 5")), QStringLiteral("0"));
    // Only the blanks around the password are dropped; one in the middle makes it another
    // password.
    EXPECT_EQ(entrar(QStringLiteral("maria"), QStringLiteral("cer ta")), QStringList({"Senha incorreta"}));
}

TEST_F(ServicoLoginTest, FirstAdministratorLogsInWithTheNormalisedPassword)
{
    // The fixture's user goes first, which leaves the administrator created below as the only
    // user; the test expects it to get code 1.
    executar(QStringLiteral("DELETE FROM CAD_USUARIO"));
    tolv::app::TServicoAdministrador administrador(banco());
    administrador.CriarAdministrador(QStringLiteral("chefe"), QStringLiteral("Admin#1"));
    EXPECT_EQ(entrar(QStringLiteral("CHEFE"), QStringLiteral("ADMIN#1")), QStringList());
    EXPECT_EQ(SessaoUsuario().UsuarioID(), 1);
}
