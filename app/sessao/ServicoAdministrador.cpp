/*
 * Sets up the first user of a database whose CAD_USUARIO is empty, as an active administrator.
 * Validar shows the operator what is wrong and returns the field at fault, while
 * CriarAdministrador checks none of the typed texts itself, so validation has to come first. The
 * insertion looks for users again in its own transaction instead of relying on an earlier
 * ExisteUsuario.
 */
#include "app/sessao/ServicoAdministrador.h"

#include "app/log/GerenciadorLog.h"
#include "app/banco/TransacaoPropria.h"
#include "platform/core/Errors.h"
#include "platform/crypto/PasswordHash.h"
#include "platform/db/Query.h"
#include "platform/ui/Presenter.h"

namespace tolv::app {

namespace {

void Mostrar(const QString& ATexto)
{
    ui::presenter().message(ui::MessageIcon::Warning, QStringLiteral("Administrador do Sistema"), ATexto);
}

} // namespace

bool TServicoAdministrador::ExisteUsuario() const
{
    // One row settles the answer, and any user counts, whatever its level or state.
    return EmLeituraPropria(FBanco, [](db::Transaction& t) {
        db::Query q(t.database(), t, QStringLiteral("SELECT FIRST 1 CODIGO FROM CAD_USUARIO"));
        q.open();
        return !q.eof();
    });
}

TServicoAdministrador::TCampo TServicoAdministrador::Validar(const QString& AUsuario, const QString& ASenha,
                                                            const QString& AConfirmacao) const
{
    // Measured without outer blanks, as CriarAdministrador stores it: "  ab  " counts as 2
    // characters.
    const QString usuario = AUsuario.trimmed();
    if (usuario.isEmpty()) {
        Mostrar(QStringLiteral("Informe o nome de usuário do administrador."));
        return TCampo::Usuario;
    }
    if (usuario.size() < TamanhoMinimoUsuario) {
        Mostrar(QStringLiteral("O usuário deve ter pelo menos %1 caracteres").arg(TamanhoMinimoUsuario));
        return TCampo::Usuario;
    }
    if (ASenha.trimmed().isEmpty()) {
        Mostrar(QStringLiteral("Informe a senha do administrador."));
        return TCampo::Senha;
    }
    if (ASenha.size() < TamanhoMinimoSenha) {
        Mostrar(QStringLiteral("A senha deve ter pelo menos %1 caracteres.").arg(TamanhoMinimoSenha));
        return TCampo::Senha;
    }
    if (ASenha != AConfirmacao) {
        Mostrar(QStringLiteral("As senhas digitadas não conferem."));
        return TCampo::Confirmacao;
    }
    return TCampo::Nenhum;
}

void TServicoAdministrador::CriarAdministrador(const QString& AUsuario, const QString& ASenha)
{
    const QString usuario = AUsuario.trimmed();
    const QString hash = crypto::hashPassword(ASenha);
    EmTransacaoPropria(FBanco, [&](db::Transaction& t) {
        db::Query existe(t.database(), t, QStringLiteral("SELECT FIRST 1 CODIGO FROM CAD_USUARIO"));
        existe.open();
        // A user added since the screen's own check ends the work here, before the insert.
        if (!existe.eof())
            throw core::InvalidOperation(QStringLiteral("Já existe usuário cadastrado."));
        // The fixed CODIGO 1 relies on the table having just been found empty. With no row in
        // CONFIG_EMPRESAS, MIN gives NULL and FK_EMPRESA is written as NULL.
        db::Query q(t.database(), t,
                    QStringLiteral("INSERT INTO CAD_USUARIO (CODIGO, NOME, USERNAME, SENHA, NIVEL, FK_EMPRESA, ATIVO, "
                                   "BLOQUEADO, TENTATIVAS_LOGIN) "
                                   "VALUES (1, :NOME, :USERNAME, :SENHA, 'ADMIN', "
                                   "(SELECT MIN(EMPRESA) FROM CONFIG_EMPRESAS), 'SIM', 'NAO', 0)"));
        q.setString(QStringLiteral("NOME"), usuario);
        q.setString(QStringLiteral("USERNAME"), usuario);
        q.setString(QStringLiteral("SENHA"), hash);
        q.execute();
    });
    // Logged after the transaction call, under the same code 1 that the insert gave the new user.
    TGerenciadorLog::LogarSeguranca(1, QStringLiteral("CRIAR_ADMINISTRADOR"),
                                    QStringLiteral("Administrador criado: ") + usuario, false);
}

} // namespace tolv::app
