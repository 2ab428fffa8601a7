#pragma once
// The benchmarks' data loading: a statement (an EXECUTE BLOCK that fills a table, usually) run and
// committed in a transaction of its own, and a file written with its folders.
#include "app/banco/CriadorBanco.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/sessao/SessaoUsuario.h"
#include "masterdata/MovimentadorEstoqueControlador.h"
#include "platform/db/ConnectionParams.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <benchmark/benchmark.h>

#include <memory>

namespace tolv::bench {

inline void executar(db::Database& banco, const QString& sql)
{
    db::Transaction t(banco);
    t.start();
    banco.executeImmediate(sql, t);
    t.commit();
}

// A new database of the program's schema, <pasta>/<arquivo>, with what a checkout needs: the
// company 1 (aUf its state, none when empty) selling below zero stock, its non-fiscal terminal
// CAIXA01 with the open shift 7 of user 5, the final consumer and the NCM 04069000.
inline std::unique_ptr<db::Database> bancoDoCaixa(const QString& pasta, const QString& arquivo, const QString& aUf = {})
{
    qputenv("TOLV_HOME", pasta.toUtf8());
    db::ConnectionParams p;
    p.database = QDir(pasta).filePath(arquivo);
    auto banco = app::TCriadorBanco::CriarBanco(p);
    executar(*banco, QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL, REGIME_TRIB, END_UF, "
                                    "CONF_ESTOQUENEGATIVO) VALUES (1, 'Loja', 3, %1, 'SIM')")
                         .arg(aUf.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("'%1'").arg(aUf)));
    executar(*banco, QStringLiteral("INSERT INTO CONFIG_TERMINAIS (NOME, EMPRESA, PDVTIPOFISCAL) "
                                    "VALUES ('CAIXA01', 1, 'NAOFISCAL')"));
    executar(*banco, QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, NOME_TERMINAL, STATUS, "
                                    "DATA_ABRE_CAIXA) VALUES (7, 1, 5, 'CAIXA01', 'ABERTO', CURRENT_DATE)"));
    executar(*banco, QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME) VALUES (1, 'CONSUMIDOR FINAL')"));
    executar(*banco, QStringLiteral("INSERT INTO CAD_NCM (ID, CODIGO, DESCRICAO) VALUES (1, '04069000', 'Queijos')"));
    return banco;
}

// The connection module takes the checkout's database (bancoDoCaixa) and the session is user
// aUsuario's (5, the shift's, unless told) on terminal CAIXA01 of company 1, the stock movements
// registered.
inline void entrarNoCaixa(app::TdmConexao& modulo, std::unique_ptr<db::Database> banco, int aUsuario = 5)
{
    // The user is in the register with the checkout's rights: every write of a sale asks them.
    {
        db::Transaction t(*banco);
        t.start();
        for (const char* sql :
             {"INSERT INTO CAD_USUARIO (CODIGO, NOME, USERNAME, SENHA, NIVEL, ATIVO) SELECT CAST(:U AS INTEGER), 'CAIXA', "
              "'CAIXA' || CAST(:U AS INTEGER), 'x', IIF(CAST(:U AS INTEGER) = 1, 'ADMIN', 'USUARIO'), 'SIM' FROM "
              "RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM CAD_USUARIO WHERE CODIGO = CAST(:U AS INTEGER))",
              "INSERT INTO PERMISSAO_USUARIO (IDUSUARIO, IDEMPRESA, IDFORMULARIO, PERMISSAO_VISUALIZAR, PERMISSAO_INCLUIR, "
              "PERMISSAO_EDITAR, PERMISSAO_EXCLUIR) SELECT CAST(:U AS INTEGER), 1, F.IDFORMULARIO, 'SIM', 'SIM', 'SIM', "
              "'SIM' FROM FORMULARIO F WHERE F.NOME_FORMULARIO = 'FrmPDV' AND NOT EXISTS (SELECT 1 FROM "
              "PERMISSAO_USUARIO P WHERE P.IDUSUARIO = CAST(:U AS INTEGER) AND P.IDEMPRESA = 1 AND "
              "P.IDFORMULARIO = F.IDFORMULARIO)"}) {
            db::Query q(*banco, t, QString::fromLatin1(sql));
            q.setInt(QStringLiteral("U"), aUsuario);
            q.execute();
        }
        t.commit();
    }
    modulo.AssumirConexao(std::move(banco));
    modulo.TornarAtual();
    app::SessaoEmpresa().DefinirEmpresaAtiva(1);
    app::SessaoEmpresa().DefinirTerminalAtivo(QStringLiteral("CAIXA01"));
    app::SessaoUsuario().IniciarSessao(aUsuario, QStringLiteral("Caixa"), QStringLiteral("caixa"), 1);
    masterdata::RegistrarMovimentadorEstoque();
}

// The administrator (user 1) recorded and logged in, for the screens that open only after a login
// and show the shop's money only to whoever may see it. The database is the connection module's.
inline void entrarComoAdministrador(db::Database& banco)
{
    executar(banco, QStringLiteral("UPDATE OR INSERT INTO CAD_USUARIO (CODIGO, NOME, USERNAME, SENHA, NIVEL, ATIVO) "
                                   "VALUES (1, 'ADMINISTRADOR', 'ADMIN', 'x', 'ADMIN', 'SIM') MATCHING (CODIGO)"));
    app::SessaoUsuario().IniciarSessao(1, QStringLiteral("Administrador"), QStringLiteral("admin"), 1);
}

inline void gravar(const QString& caminho, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(caminho).path());
    QFile f(caminho);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

// A product search measured as the screens run it: the statement prepared once, then opened with
// the company and the typed term and read to its last row on every iteration; "linhas" counts the
// rows of the last run.
inline void medirPesquisa(benchmark::State& state, db::Database& banco, const QString& sql, const QString& termo)
{
    db::Transaction t(banco);
    t.start();
    db::Query q(banco, t, sql);
    q.prepare();
    qint64 linhas = 0;
    for (auto _ : state) {
        q.setInt(QStringLiteral("EMP"), 1);
        q.setString(QStringLiteral("TERMO"), termo);
        linhas = 0;
        for (q.open(); !q.eof(); q.next())
            ++linhas;
        q.close();
    }
    state.counters["linhas"] = double(linhas);
    t.commit();
}

} // namespace tolv::bench
