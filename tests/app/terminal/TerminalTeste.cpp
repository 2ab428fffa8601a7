// A terminal of the several-terminals tests: one program process attached to the Firebird server
// the tests started, doing one kind of work, each step in a transaction of its own, and writing
// one line per result on its standard output.
//
//   tolv_terminal_teste numeros <database> <company> <count>
//       draws <count> NFC-e numbers of the company, one per transaction, one number per line
//   tolv_terminal_teste vender <database> <product> <count>
//       sells one unit of the product <count> times through the stock service (negative stock
//       refused): "OK" or "RECUSADO <message>" per attempt
//   tolv_terminal_teste esperar <database>
//       stays attached, writing "PRONTO", until its standard input is closed
//   tolv_terminal_teste entrar <user> <company>
//       starts as the program does: config.ini of TOLV_HOME, the connection module, the login and
//       the terminal's registration; "OK <terminal>" or the messages shown
//
// The server is TOLV_TESTE_SERVIDOR; <database> the file as the server sees it. Passwords come from
// the environment (TOLV_TESTE_SERVIDOR_SENHA for SYSDBA,
// TOLV_TESTE_USUARIO_SENHA for the program's user), never the command line.
#include "app/configuracao/InfFile.h"
#include "app/configuracao/ParametrosConexao.h"
#include "app/log/GerenciadorLog.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/ServicoLogin.h"
#include "app/utilitarios/Utilitarios.h"
#include "masterdata/EstoqueController.h"
#include "platform/core/Errors.h"
#include "platform/db/ConnectionParams.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "platform/ui/AutoPresenter.h"
#include "support/AppDatabase.h"

#include <QApplication>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <map>

using namespace tolv;

namespace {

void linha(const QString& texto)
{
    std::printf("%s\n", texto.toUtf8().constData());
    std::fflush(stdout);
}

int numeros(const QStringList& args)
{
    auto banco = db::Database::attach(test::parametrosNoServidorDeTeste(args[0]));
    const int empresa = args[1].toInt();
    for (int i = 0, n = args[2].toInt(); i < n; ++i) {
        db::Transaction t(*banco);
        t.start();
        const int numero = app::TUtilitarios::GetNumeroNFCe(t, empresa);
        t.commit();
        linha(QString::number(numero));
    }
    banco->disconnect();
    return 0;
}

int vender(const QStringList& args)
{
    auto banco = db::Database::attach(test::parametrosNoServidorDeTeste(args[0]));
    masterdata::TEstoqueController estoque(*banco, false, true);
    masterdata::TMovimentacaoEstoque saida;
    saida.ProdutoID = args[1].toInt();
    saida.Quantidade = 1;
    saida.TipoMovimento = masterdata::TTipoMovimento::tmSaida;
    saida.SubtipoMovimento = masterdata::TSubtipoMovimento::stVenda;
    saida.OrigemMovimento = masterdata::TOrigemMovimento::omVenda;
    saida.Documento = QStringLiteral("VENDA");
    for (int i = 0, n = args[2].toInt(); i < n; ++i) {
        try {
            estoque.MovimentarEstoque(saida);
            linha(QStringLiteral("OK"));
        } catch (const core::Error& e) {
            linha(QStringLiteral("RECUSADO ") + e.message());
        }
    }
    banco->disconnect();
    return 0;
}

int esperar(const QStringList& args)
{
    auto banco = db::Database::attach(test::parametrosNoServidorDeTeste(args[0]));
    linha(QStringLiteral("PRONTO"));
    char c;
    while (std::fread(&c, 1, 1, stdin) == 1) {
    }
    banco->disconnect();
    return 0;
}

int entrar(const QStringList& args)
{
    ui::AutoPresenter presenter;
    ui::ScopedPresenter ativo(presenter);
    app::TdmConexao modulo;
    const app::TDadosBancoDados dados = app::TInfFile(app::TInfFile::CaminhoConfigIni()).CarregarConfigBancoDados();
    modulo.Conectar(app::ParametrosConexao(dados));
    app::TGerenciadorLog::DefinirBanco(&modulo.DBConexao());
    int resultado = 1;
    try {
        app::TServicoLogin login;
        if (login.Entrar(args[0], qEnvironmentVariable("TOLV_TESTE_USUARIO_SENHA"), args[1].toInt())) {
            modulo.InicializarTerminal();
            linha(QStringLiteral("OK ") + modulo.NomeTerminal());
            resultado = 0;
        }
    } catch (const std::exception& e) {
        linha(QStringLiteral("ERRO ") + core::messageOf(e));
    }
    for (const auto& m : presenter.shown(ui::AutoPresenter::Kind::Message))
        linha(QStringLiteral("MENSAGEM ") + m.text);
    app::TGerenciadorLog::DefinirBanco(nullptr);
    modulo.Desconectar();
    return resultado;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication aplicacao(argc, argv);
    const QStringList args = aplicacao.arguments().mid(1);
    const std::map<QString, std::pair<int, std::function<int(const QStringList&)>>> modos{
        {QStringLiteral("numeros"), {3, numeros}},
        {QStringLiteral("vender"), {3, vender}},
        {QStringLiteral("esperar"), {1, esperar}},
        {QStringLiteral("entrar"), {2, entrar}},
    };
    const auto modo = args.isEmpty() ? modos.end() : modos.find(args.first());
    if (modo == modos.end() || args.size() - 1 != modo->second.first) {
        std::fprintf(stderr, "uso: tolv_terminal_teste numeros|vender <banco> <empresa|produto> <quantidade>\n"
                             "     tolv_terminal_teste esperar <banco>\n"
                             "     tolv_terminal_teste entrar <usuario> <empresa>\n");
        return 2;
    }
    try {
        return modo->second.second(args.mid(1));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", core::messageOf(e).toUtf8().constData());
        return 1;
    }
}
