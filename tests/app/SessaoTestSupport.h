#pragma once
// Fixture of the connection, session and login tests: a copy of the program's database under the
// test's own base folder, held by a connection module (dmConexao()), fresh sessions, the log state
// of LogTestSupport and an automatic presenter that records every message.
#include "LogTestSupport.h"
#include "support/TextoCampo.h"

#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/sessao/SessaoUsuario.h"
#include "app/sessao/SenhaUsuario.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/AutoPresenter.h"
#include "support/AppDatabase.h"

#include <QStringList>
#include <QVariant>
#include <gtest/gtest.h>
#include <initializer_list>
#include <utility>

namespace tolv::test {

class SessaoFixture : public TempHomeTest
{
protected:
    void SetUp() override
    {
        app::RedefinirSessaoUsuario();
        app::RedefinirSessaoEmpresa();
        modulo.AssumirConexao(abrirBanco());
    }

    // The database the connection module holds: a copy of the template under the base folder.
    virtual std::unique_ptr<db::Database> abrirBanco()
    {
        return openAppDatabaseCopy(home.file(QStringLiteral("DB/TOLV.FDB")));
    }

    void TearDown() override
    {
        app::RedefinirSessaoUsuario();
        app::RedefinirSessaoEmpresa();
    }

    db::Database& banco() { return modulo.DBConexao(); }

    // Runs a statement with parameters (":P0", ":P1", ...) and commits it.
    void executar(const QString& sql, std::initializer_list<QVariant> valores = {})
    {
        db::Transaction t(banco());
        t.start();
        db::Query q(banco(), t, sql);
        int i = 0;
        for (const QVariant& valor : valores)
            q.setParam(QStringLiteral("P%1").arg(i++), valor);
        q.execute();
        t.commit();
    }

    // The first column of the first row as text ("<null>" for NULL, "<nenhuma>" without a row).
    QString valor(const QString& sql, std::initializer_list<QVariant> valores = {})
    {
        const QStringList todas = linhas(sql, valores);
        return todas.isEmpty() ? QStringLiteral("<nenhuma>") : todas.first().section(QLatin1Char('|'), 0, 0);
    }

    // Every row, its columns' texts joined with "|".
    QStringList linhas(const QString& sql, std::initializer_list<QVariant> valores = {})
    {
        db::Transaction t(banco());
        t.start();
        db::Query q(banco(), t, sql);
        int i = 0;
        for (const QVariant& v : valores)
            q.setParam(QStringLiteral("P%1").arg(i++), v);
        QStringList resultado;
        for (q.open(); !q.eof(); q.next()) {
            QStringList colunas;
            for (int c = 0; c < q.fieldCount(); ++c)
                colunas << (q.field(c).isNull() ? QStringLiteral("<null>") : tolv::test::TextoDoCampo(q.field(c)));
            resultado << colunas.join(QLatin1Char('|'));
        }
        t.commit();
        return resultado;
    }

    void criarEmpresa(int id, const QString& razao, const QString& cidade = QStringLiteral("Curitiba"))
    {
        executar(QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL, END_CIDADE) VALUES (:P0, :P1, :P2)"),
                 {id, razao, cidade});
    }

    // A user whose password is stored as the program stores it (a salted hash; few rounds, for speed).
    void criarUsuario(int codigo, const QString& login, const QString& senha, const QString& nivel = QStringLiteral("USUARIO"),
                      int empresa = 1, const QString& ativo = QStringLiteral("SIM"))
    {
        executar(QStringLiteral("INSERT INTO CAD_USUARIO (CODIGO, NOME, USERNAME, SENHA, NIVEL, FK_EMPRESA, ATIVO) "
                                "VALUES (:P0, :P1, :P2, :P3, :P4, :P5, :P6)"),
                 {codigo, QStringLiteral("Nome de ") + login, login, app::TSenhaUsuario::Resumo(senha, 1000), nivel, empresa,
                  ativo});
    }

    // Every screen of the rights editor with its four rights for the user in the company, as
    // "Cadastrar Permissões" grants them (a user who works every screen without being an
    // administrator). Rights are read at login: call it before.
    void liberarTudo(int usuario, int empresa)
    {
        executar(QStringLiteral("INSERT INTO PERMISSAO_USUARIO (IDUSUARIO, IDEMPRESA, IDFORMULARIO, "
                                "PERMISSAO_VISUALIZAR, PERMISSAO_INCLUIR, PERMISSAO_EDITAR, PERMISSAO_EXCLUIR) SELECT "
                                "CAST(:P0 AS INTEGER), CAST(:P1 AS INTEGER), IDFORMULARIO, 'SIM', 'SIM', 'SIM', 'SIM' "
                                "FROM FORMULARIO"),
                 {usuario, empresa});
    }

    // The cashier the rights editor leaves after "Cadastrar Permissões", "Bloquear Tudo" and a tick
    // on the checkout's "Visualizar": a row for every screen, every right 'NAO' but that one.
    void soOPDV(int usuario, int empresa)
    {
        liberarTudo(usuario, empresa);
        executar(QStringLiteral("UPDATE PERMISSAO_USUARIO SET PERMISSAO_VISUALIZAR = IIF(IDFORMULARIO = (SELECT "
                                "IDFORMULARIO FROM FORMULARIO WHERE NOME_FORMULARIO = 'FrmPDV'), 'SIM', 'NAO'), "
                                "PERMISSAO_INCLUIR = 'NAO', PERMISSAO_EDITAR = 'NAO', PERMISSAO_EXCLUIR = 'NAO' "
                                "WHERE IDUSUARIO = :P0 AND IDEMPRESA = :P1"),
                 {usuario, empresa});
    }

    // A screen code of FORMULARIO with rights of user 5 in company 1 (PERMISSAO_VISUALIZAR, ...).
    void permitir(const QString& formulario, const QStringList& colunas)
    {
        if (valor(QStringLiteral("SELECT COUNT(*) FROM FORMULARIO WHERE NOME_FORMULARIO = :P0"), {formulario}) == "0")
            executar(QStringLiteral("INSERT INTO FORMULARIO (NOME_FORMULARIO, TITULO_FORMULARIO) VALUES (:P0, :P0)"),
                     {formulario});
        QString atribuicoes, valores;
        for (const QString& coluna : colunas) {
            atribuicoes += QStringLiteral(", ") + coluna;
            valores += QStringLiteral(", 'SIM'");
        }
        executar(QStringLiteral("INSERT INTO PERMISSAO_USUARIO (IDUSUARIO, IDEMPRESA, IDFORMULARIO%1) VALUES (5, 1, "
                                "(SELECT IDFORMULARIO FROM FORMULARIO WHERE NOME_FORMULARIO = :P0)%2)")
                     .arg(atribuicoes, valores),
                 {formulario});
    }

    QStringList mensagens() const
    {
        QStringList textos;
        for (const auto& m : presenter.shown(ui::AutoPresenter::Kind::Message))
            textos << m.text;
        return textos;
    }

    LogAmbiente ambiente;
    ui::AutoPresenter presenter;
    ui::ScopedPresenter presenterAtivo{presenter};
    app::TdmConexao modulo;
};

// The administrator (user 1) recorded in a database of the program's schema and logged in, for
// screen tests whose fixture logs nobody in: a screen of the menu always opens after a login.
inline void EntrarComoAdministrador(db::Database& ABanco)
{
    db::Transaction t(ABanco);
    t.start();
    db::Query q(ABanco, t,
                QStringLiteral("INSERT INTO CAD_USUARIO (CODIGO, NOME, USERNAME, SENHA, NIVEL, FK_EMPRESA, ATIVO) "
                               "VALUES (1, 'Administrador', 'admin', 'x', 'ADMIN', NULL, 'SIM')"));
    q.execute();
    t.commit();
    app::SessaoUsuario().IniciarSessao(1, QStringLiteral("Administrador"), QStringLiteral("admin"), 1);
    app::TSistemaMensagens::DefinirProvedorNomeUsuario({}); // the messages stay as they were
}

// The same for a test without a database: a copy of the program's database held by a connection
// module of its own. The session ends with it.
class AdministradorLogado
{
public:
    explicit AdministradorLogado(const QString& AArquivo)
    {
        app::RedefinirSessaoUsuario();
        modulo.AssumirConexao(openAppDatabaseCopy(AArquivo));
        EntrarComoAdministrador(modulo.DBConexao());
    }
    ~AdministradorLogado() { app::RedefinirSessaoUsuario(); }

    app::TdmConexao modulo;
};

} // namespace tolv::test

