#pragma once
// What the tests of the program's start-up share: the state they begin from, config.ini with its
// defaults, and the rows of the program's database read back.
#include "app/configuracao/InfFile.h"
#include "support/TextoCampo.h"
#include "app/log/SistemaMensagens.h"
#include "app/inicio/FrmSplash.h"
#include "app/principal/RegistroTelas.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/sessao/SessaoUsuario.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QEventLoop>
#include <QStringList>
#include <QTimer>

namespace tolv::test {

// No session, messages without the user's name in front, no wait between the splash's steps and
// no screen registered.
inline void PrepararInicioPrograma()
{
    app::RedefinirSessaoUsuario();
    app::RedefinirSessaoEmpresa();
    app::TConfigMensagem mensagens;
    mensagens.ExibirNomeUsuario = false;
    app::TSistemaMensagens::DefinirConfig(mensagens);
    app::TFrmSplash::DefinirEsperaEtapaMs(0);
    app::RegistroTelas().Limpar();
}

// config.ini with its defaults, the update check pointed at a closed port of this machine.
inline void EscreverConfigPadrao()
{
    app::TInfFile ini(app::TInfFile::CaminhoConfigIni());
    ini.GarantirConfigPadrao();
    ini.GravarItemINI(QStringLiteral("ATUALIZACAO"), QStringLiteral("URLVersao"),
                      QStringLiteral("http://127.0.0.1:1/versao.txt"));
}

// Every row of a query, read in a transaction of its own, its columns' texts trimmed and joined
// with "|" ("<null>" for NULL).
inline QStringList LinhasDoBanco(db::Database& banco, const QString& sql)
{
    db::Transaction t(banco);
    t.start();
    db::Query q(banco, t, sql);
    QStringList linhas;
    for (q.open(); !q.eof(); q.next()) {
        QStringList colunas;
        for (int c = 0; c < q.fieldCount(); ++c)
            colunas << (q.field(c).isNull() ? QStringLiteral("<null>") : tolv::test::TextoDoCampo(q.field(c)).trimmed());
        linhas << colunas.join(QLatin1Char('|'));
    }
    t.commit();
    return linhas;
}

// The code an event loop started now returns with: 7 when nothing of an earlier ending stayed
// behind (a mark that would end every later loop at once: a screen's wait for its worker, a dialog).
inline int CodigoDeUmLacoNovo()
{
    QEventLoop laco;
    QTimer::singleShot(0, &laco, [&laco] { laco.exit(7); });
    return laco.exec();
}

} // namespace tolv::test
