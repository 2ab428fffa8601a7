// The label queue's and the layouts' writes ask the user in force themselves: blocked on another
// terminal after the screen checked him, the user queues, clears and configures nothing; and an
// inactive product never enters the queue, in words.
#include "support/RecusaDoUsuario.h"
#include "operations/OperacoesFixture.h"

#include "app/telas/GuardaUsuario.h"
#include "operations/etiquetas/ConfigEtiqueta.h"
#include "operations/etiquetas/FilaEtiquetas.h"
#include "platform/ui/DataSet.h"

#include <functional>
#include <gtest/gtest.h>

using namespace tolv;
using operations::TConfigEtiqueta;
using operations::TFilaEtiquetas;

namespace {

// Checks that the label queue and the label layouts refuse writes on their own, against a real
// database state set up for each test. SetUp logs in a user holding the four label permissions and
// creates two active products, so a later refusal comes from what the test itself changes. Each
// test then alters a row by SQL behind the objects' backs, calls the write, and compares the
// tables before and after.
class GuardaEtiquetasTest : public test::OperacoesFixture
{
protected:
    void SetUp() override
    {
        OperacoesFixture::SetUp();
        criarUsuario(5, QStringLiteral("joao"), QStringLiteral("x"));
        permitir(QStringLiteral("FrmEtiquetas"), {QStringLiteral("PERMISSAO_VISUALIZAR"), QStringLiteral("PERMISSAO_INCLUIR"),
                                                  QStringLiteral("PERMISSAO_EDITAR"), QStringLiteral("PERMISSAO_EXCLUIR")});
        app::SessaoUsuario().IniciarSessao(5, QStringLiteral("João"), QStringLiteral("joao"), 1);
        // A fatal failure here leaves SetUp early with fila still null; gtest then skips the test
        // body but still runs TearDown.
        ASSERT_TRUE(app::SessaoUsuario().EstaLogado());
        criarProduto(10, QStringLiteral("BAT"), QStringLiteral("BATATA"), 10);
        criarProduto(11, QStringLiteral("CEB"), QStringLiteral("CEBOLA"), 5);
        fila = std::make_unique<TFilaEtiquetas>(modulo.FDTransacao());
    }

    void TearDown() override
    {
        // The queue was built on the fixture's transaction, so it goes before the base class tears
        // down.
        fila.reset();
        OperacoesFixture::TearDown();
    }

    QStringList livros()
    {
        // The literal tag and the ordering by tag and code give a stable list, so two snapshots
        // can be compared whole. LARGURA is included, so a saved change of width would show.
        return linhas(QStringLiteral("SELECT 'FILA', CODIGO, FK_PRODUTO, QTD FROM ETIQUETA_IMPRESSAO UNION ALL "
                                     "SELECT 'ETQ', CODIGO, LARGURA, COLUNAS FROM ETIQUETAS UNION ALL "
                                     "SELECT 'CAMPO', CODIGO, LINHA, COLUNA FROM ETIQUETA_CAMPOS ORDER BY 1, 2"));
    }

    std::unique_ptr<TFilaEtiquetas> fila;
};

TEST_F(GuardaEtiquetasTest, AnInactiveProductIsRefusedInWordsAndNothingIsQueued)
{
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ATIVO = 'NAO' WHERE CODIGO = 11"));
    try {
        // Product 10 is active and 11 is not: the count of 0 below shows that one inactive product
        // keeps the whole batch out.
        fila->Adicionar(1, {10, 11}, QStringLiteral("2"));
        ADD_FAILURE() << "produto inativo na fila";
    } catch (const core::UserMessageError& recusa) {
        EXPECT_TRUE(recusa.message().contains(QStringLiteral("CEBOLA"))) << recusa.message().toStdString();
        EXPECT_TRUE(recusa.message().contains(QStringLiteral("inativo"))) << recusa.message().toStdString();
    }
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM ETIQUETA_IMPRESSAO")), QStringLiteral("0"));
    EXPECT_EQ(fila->Adicionar(1, {10}, QStringLiteral("2")), TFilaEtiquetas::TResultado::Ok);
    // Quantity 2 of one product makes two rows, and the earlier refusal left the queue usable.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM ETIQUETA_IMPRESSAO")), QStringLiteral("2"));
}

TEST_F(GuardaEtiquetasTest, AUserBlockedAfterTheScreenOpenedQueuesClearsAndConfiguresNothing)
{
    // In force: a queued label and a layout with two fields.
    ASSERT_EQ(fila->Adicionar(1, {10}, QStringLiteral("1")), TFilaEtiquetas::TResultado::Ok);
    TConfigEtiqueta config(modulo.FDTransacao());
    config.Abrir();
    config.Novo();
    ASSERT_EQ(config.AdicionarCampo(QStringLiteral("DESCRIÇÃO"), 2, 2, QStringLiteral("3")), TConfigEtiqueta::TResultado::Ok);
    ASSERT_EQ(config.AdicionarCampo(QStringLiteral("PREÇO"), 4, 2, QStringLiteral("3")), TConfigEtiqueta::TResultado::Ok);
    ASSERT_EQ(config.Gravar(), TConfigEtiqueta::TResultado::Ok);
    // A code that really is in the queue, so a Limpar that went through would change the snapshot.
    const QList<int> listados = {valor(QStringLiteral("SELECT MAX(CODIGO) FROM ETIQUETA_IMPRESSAO")).toInt()};

    // Only the database row changes; the session stays logged in, so the refusal depends on the
    // write looking the user up again.
    executar(QStringLiteral("UPDATE CAD_USUARIO SET BLOQUEADO = 'SIM' WHERE CODIGO = 5"));
    const QStringList antes = livros();
    const struct
    {
        const char* escrita;
        std::function<void()> escrever;
    } escritas[] = {
        {"enfileirar", [&] { fila->Adicionar(1, {10}, QStringLiteral("3")); }},
        {"limpar", [&] { fila->Limpar(1, listados); }},
        {"gravar a etiqueta", [&] {
             // Alterar still answers Ok for the blocked user; the refusal is expected after it.
             ASSERT_EQ(config.Alterar(), TConfigEtiqueta::TResultado::Ok);
             config.QryEtiquetas().setValue(QStringLiteral("LARGURA"), 45);
             config.Gravar();
         }},
        {"novo campo", [&] { config.AdicionarCampo(QStringLiteral("UNIDADE"), 6, 2, QStringLiteral("2")); }},
        {"excluir campo", [&] {
             // The entries share config and run in order, so the edit begun by "gravar a etiqueta"
             // is dropped before a field is deleted.
             config.Cancelar();
             config.ExcluirCampo();
         }},
    };
    for (const auto& escrita : escritas) {
        SCOPED_TRACE(escrita.escrita);
        test::EsperarRecusaDoUsuario(escrita.escrever);
        EXPECT_EQ(livros(), antes);
    }
}

} // namespace
