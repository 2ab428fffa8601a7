// The purchase entry from a supplier's NF-e file (embedded engine, a new database with the
// program's schema): a document of 500 items, each with its row, its CFOP mapping and its product
// lookup, two duplicates and the freight title, written in one transaction. Each round removes the
// purchase of the round before, outside the measured time.
#include "app/banco/CriadorBanco.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "invoices/entrada/ImportacaoCompraXML.h"
#include "platform/db/ConnectionParams.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace tolv;

void executar(db::Database& banco, const QString& sql)
{
    db::Transaction t(banco);
    t.start();
    db::Query q(banco, t, sql);
    q.execute();
    t.commit();
}

// The freight fixture with its first item repeated to 500 items.
QByteArray notaGrande()
{
    QFile arquivo(QStringLiteral(TOLV_FIXTURES_DIR "/invoices/nfe-fornecedor-frete.xml"));
    arquivo.open(QIODevice::ReadOnly);
    QByteArray texto = arquivo.readAll();
    const int inicio = texto.indexOf("<det nItem=\"1\">");
    const int fim = texto.indexOf("<total>");
    const QByteArray item = texto.mid(inicio, texto.indexOf("</det>", inicio) + 6 - inicio);
    QByteArray itens;
    for (int i = 1; i <= 500; ++i) {
        QByteArray copia = item;
        copia.replace("nItem=\"1\"", "nItem=\"" + QByteArray::number(i) + "\"");
        copia.replace("<cProd>BZ-01</cProd>", "<cProd>BZ-" + QByteArray::number(i) + "</cProd>");
        itens += copia + "\n    ";
    }
    return texto.left(inicio) + itens + texto.mid(fim);
}

void BM_ImportarCompraXML500Itens(benchmark::State& state)
{
    QTemporaryDir dir;
    qputenv("TOLV_HOME", dir.path().toUtf8());
    db::ConnectionParams p;
    p.database = QDir(dir.path()).filePath(QStringLiteral("COMPRA.FDB"));
    app::TdmConexao modulo;
    modulo.AssumirConexao(app::TCriadorBanco::CriarBanco(p));
    modulo.TornarAtual();
    db::Database& banco = modulo.DBConexao();
    executar(banco, QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL, CNPJ) VALUES (1, 'LOJA', "
                                   "'09.876.543/0001-41')"));
    executar(banco, QStringLiteral("INSERT INTO CAD_FORNECEDOR (CODIGO, NOME, CPF_CNPJ) VALUES (4, 'AGRO', "
                                   "'22.333.444/0001-72')"));
    executar(banco, QStringLiteral("INSERT INTO CAD_TRANSPORTADORA (CODIGO, NOME, CPF_CNPJ) VALUES (8, 'TRANSP', "
                                   "'33.120.000/0001-84')"));
    app::SessaoEmpresa().DefinirEmpresaAtiva(1);

    const QString arquivo = QDir(dir.path()).filePath(QStringLiteral("nota.xml"));
    QFile saida(arquivo);
    saida.open(QIODevice::WriteOnly);
    saida.write(notaGrande());
    saida.close();

    fiscal::TFiscalNFe nfe;
    invoices::TImportacaoCompraXML importacao(banco, nfe);
    int compra = 0;
    for (auto _ : state) {
        compra = importacao.ImportarXMLArquivo(arquivo);
        state.PauseTiming();
        if (compra == 0) {
            state.SkipWithError("the import wrote no purchase");
            break;
        }
        executar(banco, QStringLiteral("DELETE FROM FIN_CTAPAGAR"));
        executar(banco, QStringLiteral("DELETE FROM COMPRAS"));
        state.ResumeTiming();
    }
    state.counters["itens"] = 500;
}
BENCHMARK(BM_ImportarCompraXML500Itens)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
