#pragma once
// The benchmarks' data loading: a statement (an EXECUTE BLOCK that fills a table, usually) run and
// committed in a transaction of its own, and a file written with its folders.
#include "app/sessao/SessaoUsuario.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <benchmark/benchmark.h>

namespace tolv::bench {

inline void executar(db::Database& banco, const QString& sql)
{
    db::Transaction t(banco);
    t.start();
    banco.executeImmediate(sql, t);
    t.commit();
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
