// The user session and its rights, on a database with the program's schema.
#include "app/SessaoTestSupport.h"

#include "app/sessao/SessaoUsuario.h"
#include "app/log/SistemaMensagens.h"

#include <gtest/gtest.h>

using tolv::app::SessaoUsuario;

namespace {

const QStringList TodosDireitos = {"PODE_VISUALIZAR", "PODE_INCLUIR", "PODE_ALTERAR", "PODE_EXCLUIR", "PODE_IMPRIMIR",
                                   "PODE_EXPORTAR",   "PODE_APROVAR", "PODE_CANCELAR", "PODE_ESPECIAL"};

// SessaoUsuario() can be called anew on each line because the calls share one session: what
// IniciarSessao sets through one call, the next one reads. Tests therefore write users and
// permission rows first, start the session and then ask for rights. Two companies exist so that a
// right given in one can be looked for from the other.
class SessaoUsuarioTest : public tolv::test::SessaoFixture
{
protected:
    void SetUp() override
    {
        SessaoFixture::SetUp();
        criarEmpresa(1, QStringLiteral("Loja Um"));
        criarEmpresa(2, QStringLiteral("Loja Dois"));
    }

    // A PERMISSAO_USUARIO row on a screen of the seeds: `colunas` set to 'SIM' (or to `texto`),
    // the others keep 'NAO'.
    void permitir(int usuario, int empresa, const QString& formulario, const QStringList& colunas,
                  const QVariant& dataFim = QVariant(), const QString& status = QStringLiteral("ATIVA"),
                  const QString& texto = QStringLiteral("SIM"))
    {
        // Column names cannot be bound as parameters, so they are pasted into the statement, with
        // one :P5 per column. Two columns, PERMISSAO_VISUALIZAR and PERMISSAO_INCLUIR, turn the
        // column list into "STATUS_PERMISSAO, PERMISSAO_VISUALIZAR, PERMISSAO_INCLUIR" and the
        // values into ":P4, :P5, :P5". Both loops must run over the same list, or the counts
        // differ and the insert fails.
        QString atribuicoes;
        for (const QString& coluna : colunas)
            atribuicoes += QStringLiteral(", ") + coluna;
        QString valores;
        for (int i = 0; i < colunas.size(); ++i)
            valores += QStringLiteral(", :P5");
        // The form is looked up by name, so a name without a FORMULARIO row yields NULL as
        // IDFORMULARIO. A default `dataFim` is an invalid QVariant, which is bound as NULL: a
        // permission with no end date.
        executar(QStringLiteral("INSERT INTO PERMISSAO_USUARIO (IDUSUARIO, IDEMPRESA, IDFORMULARIO, DATA_FIM, "
                                "STATUS_PERMISSAO%1) VALUES (:P0, :P1, "
                                "(SELECT IDFORMULARIO FROM FORMULARIO WHERE NOME_FORMULARIO = :P2), :P3, :P4%2)")
                     .arg(atribuicoes, valores),
                 {usuario, empresa, formulario, dataFim, status, texto});
    }
};

TEST_F(SessaoUsuarioTest, PermissionRowsInForce)
{
    criarUsuario(5, QStringLiteral("joao"), QStringLiteral("x"));
    const QDate hoje = QDate::currentDate();
    permitir(5, 1, QStringLiteral("FrmCadClientes"), {"PERMISSAO_VISUALIZAR", "PERMISSAO_INCLUIR"});
    permitir(5, 1, QStringLiteral("FrmCadProdutos"), {"PERMISSAO_VISUALIZAR"}, hoje);             // ends today: in force
    permitir(5, 1, QStringLiteral("FrmCadFornecedor"), {"PERMISSAO_VISUALIZAR"}, hoje.addDays(-1)); // ended yesterday
    permitir(5, 1, QStringLiteral("FrmCadGrupos"), {"PERMISSAO_VISUALIZAR", "PERMISSAO_EDITAR"}, {},
             QStringLiteral("ATIVA"), QStringLiteral("sim"));                                       // only 'SIM' grants
    permitir(5, 1, QStringLiteral("FrmCadSubGrupo"), {"PERMISSAO_VISUALIZAR"}, {}, QStringLiteral("INATIVA"));
    // PERMISSAO_EDITAR is the column behind the right PODE_ALTERAR; the two names differ. The row
    // leaves viewing at 'NAO', so it also shows that the other rights are reported without it.
    permitir(5, 1, QStringLiteral("FrmEtiquetas"), {"PERMISSAO_EDITAR", "PERMISSAO_ESPECIAL"});
    // The screen itself is switched off while the permission on it stays 'ATIVA', without an end
    // date and with 'SIM'. That leaves the form's status as the one reason for the right to be
    // missing below.
    executar(QStringLiteral("UPDATE FORMULARIO SET STATUS_FORMULARIO = 'INATIVO' WHERE NOME_FORMULARIO = 'FrmCadPlanoContas'"));
    permitir(5, 1, QStringLiteral("FrmCadPlanoContas"), {"PERMISSAO_VISUALIZAR"});

    SessaoUsuario().IniciarSessao(5, QStringLiteral("João"), QStringLiteral("joao"), 1);
    ASSERT_TRUE(SessaoUsuario().EstaLogado());
    EXPECT_TRUE(SessaoUsuario().PermissoesCarregadas());
    // Ten columns were filled above and five survive: two of FrmCadClientes, one of FrmCadProdutos
    // and two of FrmEtiquetas. Entries are the upper-cased form name, a bar and the right. The
    // comparison depends on order, and PODE_INCLUIR comes before PODE_VISUALIZAR although the
    // columns were given the other way round.
    EXPECT_EQ(SessaoUsuario().Permissoes(),
              QStringList({"FRMCADCLIENTES|PODE_INCLUIR", "FRMCADCLIENTES|PODE_VISUALIZAR", "FRMCADPRODUTOS|PODE_VISUALIZAR",
                           "FRMETIQUETAS|PODE_ALTERAR", "FRMETIQUETAS|PODE_ESPECIAL"}));

    // Form and right are both matched without regard to case, so "frmcadclientes" with
    // "Pode_Visualizar" finds the entry. A form with no permission row is answered with false, the
    // same as a right that was not granted.
    const struct { const char* formulario; const char* direito; bool esperado; } casos[] = {
        {"FrmCadClientes", "pode_incluir", true},   {"FRMCADCLIENTES", "PODE_INCLUIR", true},
        {"frmcadclientes", "Pode_Visualizar", true}, {"FrmCadClientes", "PODE_EXCLUIR", false},
        {"FrmCadProdutos", "PODE_VISUALIZAR", true}, {"FrmCadFornecedor", "PODE_VISUALIZAR", false},
        {"FrmCadGrupos", "PODE_VISUALIZAR", false},  {"FrmCadSubGrupo", "PODE_VISUALIZAR", false},
        {"FrmCadPlanoContas", "PODE_VISUALIZAR", false}, {"FrmEtiquetas", "PODE_ALTERAR", true},
        {"FrmEtiquetas", "PODE_ESPECIAL", true},     {"FrmDesconhecido", "PODE_VISUALIZAR", false},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(SessaoUsuario().TemPermissao(QString::fromLatin1(caso.formulario), QString::fromLatin1(caso.direito)),
                  caso.esperado)
            << caso.formulario << " " << caso.direito;
    EXPECT_TRUE(SessaoUsuario().PodeAcessarFormulario(QStringLiteral("FrmCadClientes")));
    EXPECT_TRUE(SessaoUsuario().PodeAlterarForm(QStringLiteral("FrmEtiquetas")));
    EXPECT_FALSE(SessaoUsuario().PodeExcluirForm(QStringLiteral("FrmCadClientes")));
    // Without a form name, viewing is allowed to any logged-in user here, whatever the rows say;
    // it turns false once the session ends.
    EXPECT_TRUE(SessaoUsuario().PodeVisualizar());
    EXPECT_FALSE(SessaoUsuario().PodeIncluir()); // form-independent: administrators only
    EXPECT_FALSE(SessaoUsuario().EhAdministrador());
}

TEST_F(SessaoUsuarioTest, SuperUsersPassEveryTestWithoutALookup)
{
    // The two users get their power by different routes: user 1 by the code alone, since the level
    // is plain "USUARIO", and user 9 by the level. That level is stored as "  admin " to show that
    // blanks and case are ignored.
    criarUsuario(1, QStringLiteral("dono"), QStringLiteral("x"), QStringLiteral("USUARIO"));
    criarUsuario(9, QStringLiteral("gerente"), QStringLiteral("x"), QStringLiteral("  admin "));
    // This row would put one entry in Permissoes() if it were loaded. The empty list expected for
    // user 1 below shows that it is not.
    permitir(1, 1, QStringLiteral("FrmCadClientes"), {"PERMISSAO_VISUALIZAR"});

    // The second start follows the first without EncerrarSessao, so starting a session has to
    // replace the running one.
    for (int usuario : {1, 9}) {
        SessaoUsuario().IniciarSessao(usuario, QStringLiteral("Alguém"), QStringLiteral("alguem"), 1);
        ASSERT_TRUE(SessaoUsuario().EstaLogado()) << usuario;
        EXPECT_TRUE(SessaoUsuario().SuperUsuario()) << usuario;
        EXPECT_TRUE(SessaoUsuario().EhAdministrador()) << usuario;
        EXPECT_TRUE(SessaoUsuario().PermissoesCarregadas()) << usuario;
        for (const QString& direito : TodosDireitos)
            EXPECT_TRUE(SessaoUsuario().TemPermissao(QStringLiteral("FrmQualquer"), direito)) << usuario;
        EXPECT_TRUE(SessaoUsuario().PodeExcluir()) << usuario;
        EXPECT_TRUE(SessaoUsuario().Permissoes().isEmpty()) << usuario;
    }
    // The session still belongs to user 9, the last of the loop. The level comes back trimmed and
    // upper-cased.
    EXPECT_EQ(SessaoUsuario().NivelUsuario(), QStringLiteral("ADMIN"));
    EXPECT_TRUE(SessaoUsuario().ObterResumoSessao().contains(QStringLiteral("🔐 Nível: 👑 Administrador")));
    SessaoUsuario().IniciarSessao(1, QStringLiteral("Dono"), QStringLiteral("dono"), 1);
    // Only the beginning is compared because the login time follows it. User 1 has a title of its
    // own, although EhAdministrador is true for both users.
    EXPECT_TRUE(SessaoUsuario().ObterResumoSessao().startsWith(
        QStringLiteral("👤 Usuário: Dono (ID: 1)\r\n🔐 Nível: 🔱 SUPER ADMINISTRADOR\r\n🏢 Empresa: 1\r\n🕐 Login em: ")));
}

TEST_F(SessaoUsuarioTest, RightsAreThoseOfTheCompanyChosenAtLogin)
{
    // The user belongs to company 2 but logs in to company 1 first, so the two codes cannot be
    // mistaken for each other in the checks.
    criarUsuario(5, QStringLiteral("joao"), QStringLiteral("x"), QStringLiteral("USUARIO"), 2);
    permitir(5, 1, QStringLiteral("FrmCadClientes"), {"PERMISSAO_VISUALIZAR"});
    permitir(5, 2, QStringLiteral("FrmCadProdutos"), {"PERMISSAO_VISUALIZAR"});

    SessaoUsuario().IniciarSessao(5, QStringLiteral("João"), QStringLiteral("joao"), 1);
    EXPECT_EQ(SessaoUsuario().EmpresaID(), 2); // the user's own company
    EXPECT_EQ(SessaoUsuario().EmpresaLogin(), 1);
    EXPECT_TRUE(SessaoUsuario().PodeVisualizarForm(QStringLiteral("FrmCadClientes")));
    EXPECT_FALSE(SessaoUsuario().PodeVisualizarForm(QStringLiteral("FrmCadProdutos")));

    // Logging in to the other company must swap the rights, not add to them: the customers form
    // allowed a moment ago is now refused.
    SessaoUsuario().IniciarSessao(5, QStringLiteral("João"), QStringLiteral("joao"), 2);
    EXPECT_FALSE(SessaoUsuario().PodeVisualizarForm(QStringLiteral("FrmCadClientes")));
    EXPECT_TRUE(SessaoUsuario().PodeVisualizarForm(QStringLiteral("FrmCadProdutos")));
}

TEST_F(SessaoUsuarioTest, AnInactiveUserStartsNoSession)
{
    criarUsuario(9, QStringLiteral("gerente"), QStringLiteral("x"), QStringLiteral("ADMIN"));
    // The level is ADMIN and the user is inactive ('NAO'), so the refusal cannot be put down to
    // missing rights.
    criarUsuario(5, QStringLiteral("antigo"), QStringLiteral("x"), QStringLiteral("ADMIN"), 1, QStringLiteral("NAO"));
    // An administrator's session is opened first to leave something behind. Were the failed start
    // to return early without clearing it, the checks below would still see user 9's code, level
    // and rights.
    SessaoUsuario().IniciarSessao(9, QStringLiteral("Gerente"), QStringLiteral("gerente"), 1);
    ASSERT_TRUE(SessaoUsuario().EhAdministrador());

    // Nothing of the administrator's session carries over to the inactive user.
    SessaoUsuario().IniciarSessao(5, QStringLiteral("Antigo"), QStringLiteral("antigo"), 1);
    EXPECT_FALSE(SessaoUsuario().EstaLogado());
    EXPECT_EQ(SessaoUsuario().UsuarioID(), 0);
    EXPECT_FALSE(SessaoUsuario().EhAdministrador());
    EXPECT_FALSE(SessaoUsuario().TemPermissao(QStringLiteral("FrmCadClientes"), QStringLiteral("PODE_VISUALIZAR")));
    EXPECT_EQ(SessaoUsuario().NivelUsuario(), QString());
    EXPECT_EQ(SessaoUsuario().ObterResumoSessao(), QStringLiteral("❌ Nenhum usuário logado"));

    // A user without a row at all.
    SessaoUsuario().IniciarSessao(44, QStringLiteral("Ninguém"), QStringLiteral("ninguem"), 1);
    EXPECT_FALSE(SessaoUsuario().EstaLogado());
}

TEST_F(SessaoUsuarioTest, SessionMarksTheAccessAndNamesTheMessages)
{
    criarUsuario(5, QStringLiteral("joao"), QStringLiteral("x"));
    // The login is given in capitals although the row holds "joao"; the session keeps the text it
    // was handed.
    SessaoUsuario().IniciarSessao(5, QStringLiteral("João Silva"), QStringLiteral("JOAO"), 1);
    EXPECT_EQ(SessaoUsuario().LoginUsuario(), QStringLiteral("JOAO"));
    EXPECT_EQ(SessaoUsuario().DataLogin().date(), QDate::currentDate());
    // `linhas` returns each row as one string with its columns joined by a bar, so both columns
    // written by the login are checked together.
    EXPECT_EQ(linhas(QStringLiteral("SELECT ONLINE, DATA_ULTIMO_ACESSO FROM CAD_USUARIO WHERE CODIGO = 5")),
              QStringList({QStringLiteral("SIM|") + QDate::currentDate().toString("dd/MM/yyyy")}));
    EXPECT_TRUE(tolv::app::TSistemaMensagens::TextoComNomeUsuario(QStringLiteral("Olá")).startsWith(QStringLiteral("João Silva,")));

    SessaoUsuario().EncerrarSessao();
    EXPECT_FALSE(SessaoUsuario().EstaLogado());
    EXPECT_FALSE(SessaoUsuario().PermissoesCarregadas());
    EXPECT_FALSE(SessaoUsuario().PodeVisualizar());
    EXPECT_FALSE(SessaoUsuario().TemPermissao(QStringLiteral("FrmCadClientes"), QStringLiteral("PODE_VISUALIZAR")));
    // The name put before messages lives outside the session object, in TSistemaMensagens, so
    // ending the session has to remove it there too. Otherwise the next message would still
    // address the user who left.
    EXPECT_EQ(tolv::app::TSistemaMensagens::TextoComNomeUsuario(QStringLiteral("Olá")), QStringLiteral("Olá"));
    // Ending the session does not touch the row.
    EXPECT_EQ(valor(QStringLiteral("SELECT ONLINE FROM CAD_USUARIO WHERE CODIGO = 5")), QStringLiteral("SIM"));
}

} // namespace
