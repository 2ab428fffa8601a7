// The guard every write calls in its own transaction: the user's state and right as the books hold
// them when the write runs, whatever a screen read when its dialog opened.
#include "app/SessaoTestSupport.h"

#include "app/sessao/SessaoUsuario.h"
#include "app/telas/GuardaUsuario.h"

#include <gtest/gtest.h>

using tolv::app::EUsuarioRecusado;
using tolv::app::ExigirUsuarioNaEscrita;
using tolv::app::SessaoUsuario;

namespace {

class GuardaUsuarioTest : public tolv::test::SessaoFixture
{
protected:
    void SetUp() override
    {
        SessaoFixture::SetUp();
        criarEmpresa(1, QStringLiteral("Loja Um"));
        criarUsuario(9, QStringLiteral("gerente"), QStringLiteral("x"), QStringLiteral("ADMIN"));
        criarUsuario(5, QStringLiteral("joao"), QStringLiteral("x"));
        permitir(QStringLiteral("FrmCaixa"), {QStringLiteral("PERMISSAO_VISUALIZAR"), QStringLiteral("PERMISSAO_INCLUIR")});
    }

    // The guard's words in a transaction of its own, with a row written in it: empty when it passed.
    // The row stays only when the guard passed (the write is rolled back with the refusal).
    QString escrever(const QString& codigo = {}, const QString& tipo = {}, const QString& acao = {})
    {
        tolv::db::Transaction t(banco());
        t.start();
        try {
            tolv::db::Query q(banco(), t, QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL) VALUES (77, 'X')"));
            q.execute();
            ExigirUsuarioNaEscrita(t, codigo, tipo, acao, QStringLiteral("Caixa"));
            t.commit();
            executar(QStringLiteral("DELETE FROM CONFIG_EMPRESAS WHERE EMPRESA = 77"));
            return {};
        } catch (const EUsuarioRecusado& recusa) {
            t.rollback();
            EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CONFIG_EMPRESAS WHERE EMPRESA = 77")), "0");
            return recusa.message();
        }
    }
};

// The user's state changed after the login (as another terminal would, while a dialog is open here)
// is what the write reads.
TEST_F(GuardaUsuarioTest, TheStateReadAtTheWriteHolds)
{
    struct Caso
    {
        const char* mudanca;
        const char* palavras; // empty: passes
    } casos[] = {
        {"UPDATE CAD_USUARIO SET ATIVO = 'SIM' WHERE CODIGO = 5", ""},
        {"UPDATE CAD_USUARIO SET BLOQUEADO = 'SIM' WHERE CODIGO = 5", "está bloqueado"},
        {"UPDATE CAD_USUARIO SET ATIVO = 'NAO' WHERE CODIGO = 5", "foi desativado"},
    };
    for (const auto& caso : casos) {
        executar(QStringLiteral("UPDATE CAD_USUARIO SET ATIVO = 'SIM', BLOQUEADO = 'NAO' WHERE CODIGO = 5"));
        SessaoUsuario().IniciarSessao(5, QStringLiteral("João"), QStringLiteral("joao"), 1);
        ASSERT_TRUE(SessaoUsuario().EstaLogado());
        executar(QString::fromUtf8(caso.mudanca));
        const QString palavras = escrever(QStringLiteral("FrmCaixa"), QStringLiteral("INCLUIR"), QStringLiteral("abrir o caixa"));
        if (*caso.palavras == 0)
            EXPECT_TRUE(palavras.isEmpty()) << caso.mudanca << ": " << palavras.toStdString();
        else
            EXPECT_TRUE(palavras.contains(QString::fromUtf8(caso.palavras))) << caso.mudanca << ": " << palavras.toStdString();
    }
    executar(QStringLiteral("UPDATE CAD_USUARIO SET ATIVO = 'SIM', BLOQUEADO = 'NAO' WHERE CODIGO = 5"));
    SessaoUsuario().IniciarSessao(5, QStringLiteral("João"), QStringLiteral("joao"), 1);
    executar(QStringLiteral("DELETE FROM PERMISSAO_USUARIO WHERE IDUSUARIO = 5"));
    executar(QStringLiteral("DELETE FROM CAD_USUARIO WHERE CODIGO = 5"));
    EXPECT_TRUE(escrever().contains(QStringLiteral("foi excluído")));
}

TEST_F(GuardaUsuarioTest, TheRightReadAtTheWriteHolds)
{
    SessaoUsuario().IniciarSessao(5, QStringLiteral("João"), QStringLiteral("joao"), 1);
    EXPECT_TRUE(escrever(QStringLiteral("FrmCaixa"), QStringLiteral("INCLUIR"), QStringLiteral("abrir o caixa")).isEmpty());
    // No right asked: the state alone.
    EXPECT_TRUE(escrever().isEmpty());
    // A right the user never had, with and without the action's words.
    EXPECT_TRUE(escrever(QStringLiteral("FrmCaixa"), QStringLiteral("EXCLUIR"), QStringLiteral("estornar o fechamento"))
                    .contains(QStringLiteral("estornar o fechamento")));
    EXPECT_EQ(escrever(QStringLiteral("FrmCaixa"), QStringLiteral("ALTERAR")),
              QStringLiteral("Você não tem permissão para alterar registros."));
    // The right taken away after the login (the session's cache still has it).
    executar(QStringLiteral("UPDATE PERMISSAO_USUARIO SET PERMISSAO_INCLUIR = 'NAO' WHERE IDUSUARIO = 5"));
    EXPECT_TRUE(escrever(QStringLiteral("FrmCaixa"), QStringLiteral("INCLUIR"), QStringLiteral("abrir o caixa"))
                    .contains(QStringLiteral("abrir o caixa")));
}

TEST_F(GuardaUsuarioTest, AdministratorsAndTheProgramItself)
{
    // Nobody logged in: the program acting for itself.
    EXPECT_TRUE(escrever(QStringLiteral("FrmCaixa"), QStringLiteral("EXCLUIR")).isEmpty());
    // An administrator passes every right; demoted after the login, no longer.
    SessaoUsuario().IniciarSessao(9, QStringLiteral("Gerente"), QStringLiteral("gerente"), 1);
    EXPECT_TRUE(escrever(QStringLiteral("FrmCaixa"), QStringLiteral("EXCLUIR")).isEmpty());
    executar(QStringLiteral("UPDATE CAD_USUARIO SET NIVEL = 'USUARIO' WHERE CODIGO = 9"));
    EXPECT_FALSE(escrever(QStringLiteral("FrmCaixa"), QStringLiteral("EXCLUIR")).isEmpty());
    // The last active administrator blocked still writes (nobody else could lift the block).
    executar(QStringLiteral("UPDATE CAD_USUARIO SET NIVEL = 'ADMIN', BLOQUEADO = 'SIM' WHERE CODIGO = 9"));
    EXPECT_TRUE(escrever(QStringLiteral("FrmCaixa"), QStringLiteral("EXCLUIR")).isEmpty());
}

// The write under the guard: its own transaction committed or rolled back with the refusal; a
// running one (the caller's work) joined, left for the caller. The guard before a step that writes
// no rows (a file) reads in a transaction of its own.
TEST_F(GuardaUsuarioTest, TheWriteUnderTheGuardAndTheStepWithoutRows)
{
    using tolv::app::EscreverComGuarda;
    using tolv::app::ExigirUsuarioAntesDoPasso;
    SessaoUsuario().IniciarSessao(5, QStringLiteral("João"), QStringLiteral("joao"), 1);
    const auto inserir = [this](tolv::db::Transaction& t) {
        tolv::db::Query q(banco(), t, QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL) VALUES (78, 'Y')"));
        q.execute();
    };
    tolv::db::Transaction propria(banco());
    EscreverComGuarda(propria, QStringLiteral("FrmCaixa"), QStringLiteral("INCLUIR"), {}, QStringLiteral("Caixa"), inserir);
    EXPECT_FALSE(propria.isActive());
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CONFIG_EMPRESAS WHERE EMPRESA = 78")), "1");
    executar(QStringLiteral("DELETE FROM CONFIG_EMPRESAS WHERE EMPRESA = 78"));

    tolv::db::Transaction doChamador(banco());
    doChamador.start();
    EscreverComGuarda(doChamador, QStringLiteral("FrmCaixa"), QStringLiteral("INCLUIR"), {}, QStringLiteral("Caixa"), inserir);
    EXPECT_TRUE(doChamador.isActive());
    doChamador.rollback();
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CONFIG_EMPRESAS WHERE EMPRESA = 78")), "0");

    EXPECT_NO_THROW(ExigirUsuarioAntesDoPasso(banco(), QStringLiteral("FrmCaixa"), QStringLiteral("INCLUIR"),
                                              QStringLiteral("abrir o caixa"), QStringLiteral("Caixa")));
    executar(QStringLiteral("UPDATE CAD_USUARIO SET BLOQUEADO = 'SIM' WHERE CODIGO = 5"));
    EXPECT_THROW(EscreverComGuarda(propria, QStringLiteral("FrmCaixa"), QStringLiteral("INCLUIR"), {},
                                   QStringLiteral("Caixa"), inserir),
                 EUsuarioRecusado);
    EXPECT_FALSE(propria.isActive());
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CONFIG_EMPRESAS WHERE EMPRESA = 78")), "0");
    EXPECT_THROW(ExigirUsuarioAntesDoPasso(banco(), QStringLiteral("FrmCaixa"), QStringLiteral("INCLUIR"),
                                           QStringLiteral("abrir o caixa"), QStringLiteral("Caixa")),
                 EUsuarioRecusado);
}

} // namespace
