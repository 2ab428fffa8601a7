#include "app/SessaoTestSupport.h"

#include "app/sessao/ReautenticacaoOperador.h"

namespace tolv::test {
namespace {

using app::TReautenticacaoOperador;

class ReautenticacaoOperadorTest : public SessaoFixture
{};

TEST_F(ReautenticacaoOperadorTest, SenhaDoUsuarioPelaRegraUnica)
{
    criarEmpresa(1, QStringLiteral("Loja"));
    criarUsuario(7, QStringLiteral("caixa"), QStringLiteral("Loja#2024"));
    executar(QStringLiteral("INSERT INTO CAD_USUARIO (CODIGO, NOME, USERNAME, SENHA) VALUES (8, 'SEM SENHA', 'vazio', '')"));

    const struct
    {
        int usuario;
        const char* senha;
        bool aceita;
    } casos[] = {
        {7, " loja#2024 ", true}, // trimmed and upper-cased as the login does
        {7, "LOJA#2024", true},
        {7, "Loja#2025", false},
        {7, "", false},
        {8, "", false},           // an empty stored password never matches
        {99, "Loja#2024", false}, // no user row
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 '%2'").arg(c.usuario).arg(c.senha).toStdString());
        EXPECT_EQ(TReautenticacaoOperador::Confere(banco(), c.usuario, QString::fromUtf8(c.senha)), c.aceita);
    }
}

} // namespace
} // namespace tolv::test
