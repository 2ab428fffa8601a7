// Start-up of the program up to the login window, on a base folder whose database already exists
// (company and user registered), offscreen, without network: the splash's nine steps (config.ini,
// the data modules and the connection, the schema check, the company check, timers, dashboard,
// status bar), the splash closing and the administrator check, until the login dialog is shown.
// Argument: the pause of each splash step in milliseconds (0: the program's own work alone; 300:
// what the user waits). Each run is a new main window in this process; the first run also loads
// the database engine. Median of the repetitions.
#include "Tamanho.h"
#include "app/banco/CriadorBanco.h"
#include "app/configuracao/InfFile.h"
#include "app/inicio/InicioSistema.h"
#include "app/principal/FrmPrincipal.h"
#include "app/inicio/FrmSplash.h"
#include "app/sessao/FrmLogin.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/sessao/SessaoUsuario.h"
#include "platform/crypto/PasswordHash.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/AutoPresenter.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace tolv;

void executar(db::Database& banco, const QString& sql, const QVariant& valor = {})
{
    db::Transaction t(banco);
    t.start();
    db::Query q(banco, t, sql);
    if (valor.isValid())
        q.setParam(QStringLiteral("P0"), valor);
    q.execute();
    t.commit();
}

struct BaseExistente
{
    QTemporaryDir pasta;

    BaseExistente()
    {
        qputenv("TOLV_HOME", pasta.path().toUtf8());
        app::TInfFile ini(app::TInfFile::CaminhoConfigIni());
        ini.GarantirConfigPadrao();
        ini.GravarItemINI(QStringLiteral("ATUALIZACAO"), QStringLiteral("URLVersao"),
                          QStringLiteral("http://127.0.0.1:1/versao.txt"));
        db::ConnectionParams p;
        p.database = ini.CarregarConfigBancoDados().BancoDados;
        p.password = QStringLiteral("masterkey");
        auto banco = app::TCriadorBanco::CriarBanco(p);
        executar(*banco, QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL, END_CIDADE, CNPJ) "
                                        "VALUES (1, 'Loja Um', 'Curitiba', '11.222.333/0001-81')"));
        executar(*banco,
                 QStringLiteral("INSERT INTO CAD_USUARIO (CODIGO, NOME, USERNAME, SENHA, NIVEL, FK_EMPRESA) "
                                "VALUES (1, 'Ana Souza', 'ana', :P0, 'ADMIN', 1)"),
                 crypto::hashPassword(QStringLiteral("segredo"), 1000));
        banco->disconnect();
    }
};

// The windows need a QApplication (offscreen); one for the whole benchmark process.
void aplicacao()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char nome[] = "tolv_bench";
    static char* argv[] = {nome, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
}

void BM_InicioAteLogin(benchmark::State& state)
{
    aplicacao();
    static BaseExistente base;
    app::TFrmSplash::DefinirEsperaEtapaMs(int(state.range(0)));
    for (auto _ : state) {
        app::RedefinirSessaoUsuario();
        app::RedefinirSessaoEmpresa();
        ui::AutoPresenter presenter;
        ui::ScopedPresenter ativo(presenter);
        QElapsedTimer relogio;
        qint64 ateLogin = -1;
        presenter.answerDialog([&](QDialog& dialogo) {
            if (dynamic_cast<app::TfrmLogin*>(&dialogo))
                ateLogin = relogio.nsecsElapsed();
            return int(QDialog::Rejected);
        });
        relogio.start();
        auto* splash = new app::TFrmSplash();
        splash->show();
        {
            app::TfrmPrincipal janela;
            app::TInicioSistema(janela).Executar();
        }
        delete app::TFrmSplash::Instancia();
        if (ateLogin < 0) {
            state.SkipWithError("the login window was not reached");
            break;
        }
        state.SetIterationTime(double(ateLogin) / 1e9);
    }
}
BENCHMARK(BM_InicioAteLogin)
    ->Arg(0)
    ->Arg(300)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(tolv::bench::fixturasPequenas() ? 1 : 5)
    ->Unit(benchmark::kMillisecond);

} // namespace
