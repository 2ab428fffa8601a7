// Tolv ERP Fiscal: program entry.
#include "app/AtualizacaoBanco.h"
#include "app/CriadorBanco.h"
#include "app/InfFile.h"
#include "app/ParametrosConexao.h"
#include "platform/core/BasePath.h"
#include "platform/core/Errors.h"
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

using namespace tolv;

namespace {

// Opens the database config.ini names and brings its schema up to date; the embedded default is
// created with the full schema when missing.
std::unique_ptr<db::Database> abrirBanco(const app::TDadosBancoDados& dados)
{
    const db::ConnectionParams params = app::ParametrosConexao(dados);
    if (params.isEmbedded() && !QFileInfo::exists(params.database))
        return app::TCriadorBanco::CriarBanco(params);
    auto banco = db::Database::attach(params);
    app::TAtualizacaoBanco(*banco).ExecutarAtualizacoes();
    return banco;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    try {
        core::ensureFolder(core::basePath());
        app::TInfFile config(app::TInfFile::CaminhoConfigIni());
        config.GarantirConfigPadrao();
        const app::TDadosBancoDados dados = config.CarregarConfigBancoDados();
        auto banco = abrirBanco(dados);
        std::printf("Tolv ERP Fiscal\nPasta base: %s\nBanco de dados: %s\n",
                    qPrintable(core::basePath()), qPrintable(banco->params().connectionString()));
        return 0;
    } catch (const core::Error& e) {
        std::fprintf(stderr, "Erro ao iniciar o sistema: %s\n", qPrintable(e.message()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Erro ao iniciar o sistema: %s\n", e.what());
    }
    return 1;
}
