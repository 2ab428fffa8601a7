// The stock count's writes ask the user in force themselves: blocked on another terminal after the
// count screen checked her (while its question stood open), Maria opens, counts, closes, reverses
// or deletes nothing.
#include "support/RecusaDoUsuario.h"
#include "masterdata/balanco/BalancoFixture.h"

#include "app/telas/GuardaUsuario.h"
#include "masterdata/EstoqueController.h"

#include <functional>
#include <gtest/gtest.h>

namespace tolv::test {
namespace {

using masterdata::TEstoqueController;
using R = TBalancoEstoque::TResultado;

class GuardaBalancoTest : public BalancoFixture
{
protected:
    QStringList livros()
    {
        return linhas(QStringLiteral("SELECT 'B', CODIGO, STATUS, 0 FROM BALANCO_ESTOQUE UNION ALL SELECT 'I', FK_BALANCO, "
                                     "FK_PRODUTO, QTD_NOVO FROM BALANCO_ESTOQUE_ITENS UNION ALL SELECT 'P', CODIGO, "
                                     "'', ESTOQUESALDO FROM CAD_PRODUTOS UNION ALL SELECT 'M', COUNT(*), '', 0 FROM "
                                     "MOV_ESTOQUE ORDER BY 1, 2, 3"));
    }
    void bloquear() { executar(QStringLiteral("UPDATE CAD_USUARIO SET BLOQUEADO = 'SIM' WHERE CODIGO = 7")); }
    void liberar() { executar(QStringLiteral("UPDATE CAD_USUARIO SET BLOQUEADO = 'NAO' WHERE CODIGO = 7")); }

    // The write refused in the user's words, and the books as they were.
    void recusada(const char* escrita, const std::function<void()>& escrever)
    {
        SCOPED_TRACE(escrita);
        const QStringList antes = livros();
        test::EsperarRecusaDoUsuario(escrever);
        EXPECT_EQ(livros(), antes);
    }
};

TEST_F(GuardaBalancoTest, AUserBlockedBeforeTheWriteChangesNoCount)
{
    produto(1, QStringLiteral("Arroz"), QStringLiteral("A1"), 0);
    TEstoqueController(banco(), true, true).AjustarEstoque(1, 10, QStringLiteral("saldo inicial"), 7);
    TBalancoEstoque balanco(banco());

    bloquear();
    recusada("abrir", [&] { balanco.NovoBalanco(QStringLiteral("BASICO")); });

    liberar();
    abrir(balanco);
    bloquear();
    recusada("contar", [&] { balanco.LancarContagem(1, 7); });
    recusada("excluir", [&] { balanco.ExcluirBalanco(); });
    liberar();
    ASSERT_EQ(balanco.LancarContagem(1, 7), R::Ok);
    bloquear();
    recusada("finalizar", [&] { balanco.FinalizarBalanco(); });

    liberar();
    ASSERT_EQ(balanco.FinalizarBalanco(), R::Ok);
    bloquear();
    recusada("estornar", [&] { balanco.EstornarBalanco(); });
}

} // namespace
} // namespace tolv::test
