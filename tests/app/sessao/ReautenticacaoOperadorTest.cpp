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

// The right password of a user no longer in force is refused in words, as the login refuses it;
// a wrong one says only that it is wrong. The blocked last active administrator passes, as at the
// login (nobody else could lift the block).
TEST_F(ReautenticacaoOperadorTest, SenhaCertaDeUsuarioForaDeVigorRecusada)
{
    criarEmpresa(1, QStringLiteral("Loja"));
    criarUsuario(1, QStringLiteral("admin"), QStringLiteral("Chefe#1"), QStringLiteral("ADMIN"));
    criarUsuario(7, QStringLiteral("caixa"), QStringLiteral("Loja#2024"));

    const struct
    {
        const char* estado; // CAD_USUARIO of user 7 (and of the administrator)
        int usuario;
        const char* senha;
        const char* recusa; // empty: accepted
    } casos[] = {
        {"ATIVO = 'SIM', BLOQUEADO = 'NAO'", 7, "Loja#2024", ""},
        {"ATIVO = 'SIM', BLOQUEADO = NULL", 7, "Loja#2024", ""},
        {"ATIVO = 'SIM', BLOQUEADO = 'SIM'", 7, "Loja#2024", "Usuário bloqueado. Contate o administrador"},
        {"ATIVO = 'NAO', BLOQUEADO = 'NAO'", 7, "Loja#2024", "Usuário inativo. Contate o administrador"},
        {"ATIVO = NULL, BLOQUEADO = 'NAO'", 7, "Loja#2024", "Usuário inativo. Contate o administrador"},
        {"ATIVO = 'NAO', BLOQUEADO = 'SIM'", 7, "errada", "Senha incorreta."},
        {"ATIVO = 'SIM', BLOQUEADO = 'SIM'", 1, "Chefe#1", ""}, // the last active administrator
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QString::fromUtf8(c.estado)).arg(c.usuario).toStdString());
        executar(QStringLiteral("UPDATE CAD_USUARIO SET ATIVO = 'SIM', BLOQUEADO = 'NAO'"));
        executar(QStringLiteral("UPDATE CAD_USUARIO SET %1 WHERE CODIGO = :P0").arg(QString::fromUtf8(c.estado)),
                 {c.usuario});
        const std::optional<QString> recusa = TReautenticacaoOperador::Recusa(banco(), c.usuario, QString::fromUtf8(c.senha));
        EXPECT_EQ(recusa.value_or(QString()), QString::fromUtf8(c.recusa));
        EXPECT_EQ(TReautenticacaoOperador::Confere(banco(), c.usuario, QString::fromUtf8(c.senha)), !recusa);
    }
    // With a second administrator in force, the first one's block holds.
    criarUsuario(2, QStringLiteral("gerente"), QStringLiteral("x"), QStringLiteral("ADMIN"));
    EXPECT_EQ(TReautenticacaoOperador::Recusa(banco(), 1, QStringLiteral("Chefe#1")).value_or(QString()),
              QStringLiteral("Usuário bloqueado. Contate o administrador"));
}

} // namespace
} // namespace tolv::test
