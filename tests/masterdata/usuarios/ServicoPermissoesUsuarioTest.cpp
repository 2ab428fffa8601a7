// The rights service of the user register on the program's database: the tree's data, a right
// flipped, a category granted and removed, every right blocked, the missing rows added, a user
// without a code, and the rights seen by the user's next login.
#include "masterdata/usuarios/PermissoesFixture.h"

#include "app/sessao/SessaoUsuario.h"
#include "masterdata/usuarios/ServicoPermissoesUsuario.h"
#include "platform/core/Errors.h"

#include <gtest/gtest.h>

using tolv::masterdata::TServicoPermissoesUsuario;
using TDireito = TServicoPermissoesUsuario::TDireito;

namespace {

// The tests share no service object. What one call leaves for the next is read back from
// PERMISSAO_USUARIO, which is empty when a test starts.
class ServicoPermissoesUsuarioTest : public tolv::test::PermissoesFixture
{
protected:
    // Builds a new service at each call, so two calls in a row show what was stored, not what an
    // instance remembers. The defaults are user 5 in company 1; user 0 stands for a user without a
    // code.
    TServicoPermissoesUsuario servico(int usuario = 5, int empresa = 1)
    {
        return TServicoPermissoesUsuario(banco(), usuario, empresa);
    }

    // Counted from FORMULARIO instead of written as a number, so the tests hold when screens are
    // added to the category. It has no status filter, so inactive screens count too.
    int cadastros() { return contar(QStringLiteral("SELECT COUNT(*) FROM FORMULARIO WHERE CATEGORIA = 'Cadastros'")); }
};

TEST_F(ServicoPermissoesUsuarioTest, TreeListsCategoriesAndScreensWithTheRightsInForce)
{
    inserirDireito(5, 1, QStringLiteral("FrmCadClientes"), QStringLiteral("SIM"));
    // With no WHERE clause this must run while the FrmCadClientes row is the only one. After the
    // next inserts it would change their rights as well.
    executar(QStringLiteral("UPDATE PERMISSAO_USUARIO SET PERMISSAO_EDITAR = NULL, PERMISSAO_EXCLUIR = 'sim'"));
    inserirDireito(5, 2, QStringLiteral("FrmCadFornecedor"), QStringLiteral("SIM")); // another company
    inserirDireito(5, 1, QStringLiteral("FrmCadProdutos"), QStringLiteral("SIM"));
    // The row stays in the table with an end date of yesterday, so the tree has to look at the
    // date and not only at whether a row exists.
    executar(QStringLiteral("UPDATE PERMISSAO_USUARIO SET DATA_FIM = CURRENT_DATE - 1 WHERE IDFORMULARIO = :P0"),
             {formulario(QStringLiteral("FrmCadProdutos"))}); // no longer in force

    const auto categorias = servico().CarregarArvore();
    QStringList nomes;
    for (const auto& c : categorias)
        nomes << c.Categoria;
    // The categories come in alphabetical order, and the indexes used below depend on it: 1 is
    // Cadastros and 3 is Estoque.
    EXPECT_EQ(nomes, QStringList({"Ajuda", "Cadastros", "Compras", "Estoque", "Financeiro", "Sistema", "Vendas"}));

    const auto& cad = categorias[1].Formularios;
    // Screens without a row are listed too, so the size is that of the whole category and not the
    // number of rights stored.
    ASSERT_EQ(cad.size(), cadastros());
    EXPECT_EQ(cad.first().Titulo, QStringLiteral("Bancos")); // by title
    for (const auto& f : cad) {
        SCOPED_TRACE(f.Nome.toStdString());
        // Within this category only FrmCadClientes has a row in force for company 1. The
        // FrmCadFornecedor row belongs to company 2, so it must not set TemLinha here.
        const bool clientes = f.Nome == QLatin1String("FrmCadClientes");
        EXPECT_EQ(f.TemLinha, clientes);
        EXPECT_EQ(f.Visualizar, clientes);
        EXPECT_EQ(f.Incluir, clientes);
        EXPECT_FALSE(f.Editar);  // NULL reads as 'NAO'
        EXPECT_FALSE(f.Excluir); // only 'SIM' grants
    }
    for (const auto& f : categorias[3].Formularios)
        EXPECT_FALSE(f.TemLinha || f.Visualizar) << f.Nome.toStdString();

    // A user without a code reads nothing.
    for (const auto& c : servico(0).CarregarArvore())
        for (const auto& f : c.Formularios)
            EXPECT_FALSE(f.TemLinha);
}

TEST_F(ServicoPermissoesUsuarioTest, RightOfAScreenWithoutARowCreatesItThenFlips)
{
    const int clientes = formulario(QStringLiteral("FrmCadClientes"));
    // The first flip finds no row, so it inserts one with the asked right at SIM and the other
    // three at NAO.
    ASSERT_TRUE(servico().AlternarPermissao(clientes, TDireito::Visualizar));
    EXPECT_EQ(direitos(), QStringList{"FrmCadClientes|1|SIM|NAO|NAO|NAO"});
    EXPECT_TRUE(avisos().isEmpty()); // quietly: no box stands between two ticks

    // Forgets what was shown so far, so the next check on avisos() covers the second flip alone.
    presenter.clear();
    ASSERT_TRUE(servico().AlternarPermissao(clientes, TDireito::Visualizar));
    // Flipping back keeps the row with four NAO; only the category and screen removals delete
    // rows.
    EXPECT_EQ(direitos(), QStringList{"FrmCadClientes|1|NAO|NAO|NAO|NAO"});
    EXPECT_TRUE(avisos().isEmpty());

    servico().AlternarPermissao(clientes, TDireito::Excluir);
    EXPECT_EQ(direitos(), QStringList{"FrmCadClientes|1|NAO|NAO|NAO|SIM"});
    EXPECT_TRUE(perguntas().isEmpty());
}

TEST_F(ServicoPermissoesUsuarioTest, CategoryIsGrantedWholeAndRemovedOnlyForThisCompany)
{
    // This row is in the same category but in company 2. It must neither make the category count
    // as granted in company 1 nor vanish with the removal.
    inserirDireito(5, 2, QStringLiteral("FrmCadClientes"), QStringLiteral("SIM"));
    // FrmCadProdutos is outside Cadastros, which is why the count below is still 0 with this row
    // present. It must survive the removal.
    inserirDireito(5, 1, QStringLiteral("FrmCadProdutos"), QStringLiteral("SIM"));
    const QString cadastrosDe1 = QStringLiteral(
        "SELECT COUNT(*) FROM PERMISSAO_USUARIO P JOIN FORMULARIO F ON F.IDFORMULARIO = P.IDFORMULARIO "
        "WHERE P.IDUSUARIO = 5 AND P.IDEMPRESA = 1 AND F.CATEGORIA = 'Cadastros'");

    // No: nothing changes.
    EXPECT_FALSE(servico().CategoriaTemPermissoes(QStringLiteral("Cadastros")));
    // No answer was prepared, so the question counts as refused: the call returns false and writes
    // nothing.
    EXPECT_FALSE(servico().AlternarCategoria(QStringLiteral("Cadastros")));
    EXPECT_EQ(contar(cadastrosDe1), 0);

    // Set before the call, because the question is put and answered inside it.
    presenter.answer(true);
    ASSERT_TRUE(servico().AlternarCategoria(QStringLiteral("Cadastros")));
    EXPECT_EQ(contar(cadastrosDe1), cadastros());
    // The conditions can be appended because the base query ends inside its WHERE clause. Equal
    // counts mean that every row of the category has all four rights.
    EXPECT_EQ(contar(cadastrosDe1 + QStringLiteral(" AND P.PERMISSAO_VISUALIZAR = 'SIM' AND P.PERMISSAO_INCLUIR = 'SIM' "
                                                   "AND P.PERMISSAO_EDITAR = 'SIM' AND P.PERMISSAO_EXCLUIR = 'SIM'")),
              cadastros());
    EXPECT_TRUE(servico().CategoriaTemPermissoes(QStringLiteral("Cadastros")));

    presenter.answer(true);
    ASSERT_TRUE(servico().AlternarCategoria(QStringLiteral("Cadastros")));
    // Removal deletes the rows instead of setting them to NAO, so the count drops to 0.
    EXPECT_EQ(contar(cadastrosDe1), 0);
    EXPECT_EQ(direitos(), QStringList({"FrmCadClientes|2|SIM|SIM|SIM|SIM", "FrmCadProdutos|1|SIM|SIM|SIM|SIM"}));

    // The direction is chosen from the rights in force before the question is put. The refused
    // call and the first accepted one both ask to grant, and the third asks to remove.
    EXPECT_EQ(perguntas(),
              QStringList({"Confirmar Concessão em Massa|Deseja CONCEDER todas as permissões da categoria \"Cadastros\"?",
                           "Confirmar Concessão em Massa|Deseja CONCEDER todas as permissões da categoria \"Cadastros\"?",
                           "Confirmar Remoção em Massa|Deseja REMOVER todas as permissões da categoria \"Cadastros\"?"}));
}

TEST_F(ServicoPermissoesUsuarioTest, ScreenIsGrantedWholeAndRemoved)
{
    const int clientes = formulario(QStringLiteral("FrmCadClientes"));
    presenter.answer(true);
    // The code picks the screen, and the title passed here appears in the question.
    ASSERT_TRUE(servico().AlternarFormulario(clientes, QStringLiteral("Clientes")));
    EXPECT_EQ(direitos(), QStringList{"FrmCadClientes|1|SIM|SIM|SIM|SIM"});
    presenter.answer(true);
    ASSERT_TRUE(servico().AlternarFormulario(clientes, QStringLiteral("Clientes")));
    // The second call finds the screen granted and deletes its row, leaving no line at all.
    EXPECT_TRUE(direitos().isEmpty());
    EXPECT_EQ(perguntas(), QStringList({"Confirmar Concessão|Deseja CONCEDER todas as permissões do formulário \"Clientes\"?",
                                        "Confirmar Remoção|Deseja REMOVER todas as permissões do formulário \"Clientes\"?"}));
}

TEST_F(ServicoPermissoesUsuarioTest, BlockAllTouchesEveryCompanyAndRegisterAddsOnlyMissingActiveScreens)
{
    inserirDireito(5, 1, QStringLiteral("FrmCadClientes"), QStringLiteral("SIM"));
    inserirDireito(5, 2, QStringLiteral("FrmCadFornecedor"), QStringLiteral("SIM"));
    inserirDireito(1, 1, QStringLiteral("FrmCadClientes"), QStringLiteral("SIM")); // another user
    executar(QStringLiteral("UPDATE FORMULARIO SET STATUS_FORMULARIO = 'INATIVO' WHERE NOME_FORMULARIO = 'FrmPDV'"));

    // The update reaches the user's rows in both companies but inserts none: two rows before, two
    // after.
    ASSERT_TRUE(servico().AtualizarTodasPermissoes(QStringLiteral("NAO")));
    EXPECT_EQ(direitos(), QStringList({"FrmCadClientes|1|NAO|NAO|NAO|NAO", "FrmCadFornecedor|2|NAO|NAO|NAO|NAO"}));
    EXPECT_EQ(direitos(1), QStringList{"FrmCadClientes|1|SIM|SIM|SIM|SIM"});

    const int ativas = contar(QStringLiteral("SELECT COUNT(*) FROM FORMULARIO WHERE STATUS_FORMULARIO = 'ATIVO'"));
    // FrmCadClientes already has a row in company 1, so one active screen fewer is added. The
    // company 2 row of FrmCadFornecedor does not count as present.
    EXPECT_EQ(servico().CadastrarPermissoes(), ativas - 1);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM PERMISSAO_USUARIO WHERE IDUSUARIO = 5 AND IDEMPRESA = 1")),
              ativas);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM PERMISSAO_USUARIO WHERE IDUSUARIO = 5 AND IDEMPRESA = 1 "
                                    "AND PERMISSAO_VISUALIZAR = 'SIM'")),
              ativas - 1); // the blocked row stays blocked
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM PERMISSAO_USUARIO P JOIN FORMULARIO F ON "
                                    "F.IDFORMULARIO = P.IDFORMULARIO WHERE F.NOME_FORMULARIO = 'FrmPDV'")),
              0);
    // A second run finds nothing missing and returns 0, which differs from the -1 given for a user
    // without a code.
    EXPECT_EQ(servico().CadastrarPermissoes(), 0);

    // "Liberar Tudo" is the same update with 'SIM'.
    ASSERT_TRUE(servico().AtualizarTodasPermissoes(QStringLiteral("SIM")));
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM PERMISSAO_USUARIO WHERE IDUSUARIO = 5 AND "
                                    "PERMISSAO_EXCLUIR = 'NAO'")),
              0);
}

TEST_F(ServicoPermissoesUsuarioTest, FailedBulkUpdateIsReportedUnderItsOperationName)
{
    inserirDireito(5, 1, QStringLiteral("FrmCadClientes"), QStringLiteral("SIM"));
    try {
        servico().AtualizarTodasPermissoes(QStringLiteral("TALVEZ")); // longer than the column
        // FAIL() returns from the test, so a call that does not throw ends here, before the check
        // on the unchanged row.
        FAIL() << "no error";
    } catch (const tolv::core::Error& erro) {
        EXPECT_TRUE(QString::fromUtf8(erro.what()).startsWith(QStringLiteral("Erro em SQLUpdatePermissao: ")))
            << erro.what();
    }
    // The refused value leaves the row as it was, with no right half changed.
    EXPECT_EQ(direitos(), QStringList{"FrmCadClientes|1|SIM|SIM|SIM|SIM"});
}

TEST_F(ServicoPermissoesUsuarioTest, UserWithoutACodeOnlyHearsToSelectOne)
{
    auto semCodigo = servico(0);
    const int clientes = formulario(QStringLiteral("FrmCadClientes"));
    // With a yes ready, the false results below cannot come from a refused question. The user code
    // is checked before anything is asked.
    presenter.answer(true);
    EXPECT_FALSE(semCodigo.AlternarCategoria(QStringLiteral("Cadastros")));
    EXPECT_FALSE(semCodigo.AlternarFormulario(clientes, QStringLiteral("Clientes")));
    EXPECT_FALSE(semCodigo.AlternarPermissao(clientes, TDireito::Visualizar));
    EXPECT_FALSE(semCodigo.AtualizarTodasPermissoes(QStringLiteral("SIM")));
    EXPECT_EQ(semCodigo.CadastrarPermissoes(), -1);
    // Five copies of one message, one for each of the five calls above.
    EXPECT_EQ(avisos(), QStringList(5, QStringLiteral("Informação|Selecione um usuário primeiro!")));
    EXPECT_TRUE(perguntas().isEmpty());
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM PERMISSAO_USUARIO")), 0);
}

TEST_F(ServicoPermissoesUsuarioTest, RightGrantedHereIsSeenAtTheUsersNextLoginInThatCompanyOnly)
{
    // Both rights go to user 5, each in its own company, before the session starts. The login in
    // company 1 must pick up the first and leave out the second.
    servico(5, 1).AlternarPermissao(formulario(QStringLiteral("FrmCadClientes")), TDireito::Visualizar);
    servico(5, 2).AlternarPermissao(formulario(QStringLiteral("FrmCadFornecedor")), TDireito::Visualizar);

    auto& sessao = tolv::app::SessaoUsuario();
    sessao.IniciarSessao(5, QStringLiteral("João"), QStringLiteral("joao"), 1);
    ASSERT_TRUE(sessao.EstaLogado());
    EXPECT_TRUE(sessao.TemPermissao(QStringLiteral("FrmCadClientes"), QStringLiteral("PODE_VISUALIZAR")));
    // Only the right that was flipped is granted; the new row holds NAO for inclusion.
    EXPECT_FALSE(sessao.TemPermissao(QStringLiteral("FrmCadClientes"), QStringLiteral("PODE_INCLUIR")));
    EXPECT_FALSE(sessao.TemPermissao(QStringLiteral("FrmCadFornecedor"), QStringLiteral("PODE_VISUALIZAR")));
}

} // namespace
