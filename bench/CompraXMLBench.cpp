// The purchase entry from a supplier's NF-e file (embedded engine, a new database with the
// program's schema): a document of 500 items, each with its row, its CFOP mapping and its product
// lookup, two duplicates and the freight title, written in one transaction. The document is signed
// and authorised as a supplier hands it over, so the entry's checks accept it; a refusal is
// answered by the test presenter and ends the benchmark with its message. Each round removes the
// purchase of the round before, outside the measured time.
#include "bench/Tamanho.h"
#include "app/banco/CriadorBanco.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "invoices/entrada/ImportacaoCompraXML.h"
#include "platform/db/ConnectionParams.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/AutoPresenter.h"
#include "support/NFeAutorizada.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <utility>

#include <benchmark/benchmark.h>

namespace {

using namespace tolv;

const int Itens = bench::tamanho(500);

void executar(db::Database& banco, const QString& sql)
{
    db::Transaction t(banco);
    t.start();
    db::Query q(banco, t, sql);
    q.execute();
    t.commit();
}

// The freight fixture with its first item (10 x 12.00, ICMS 14.40, freight 12.00) repeated to
// `itens` items, its totals, duplicates and payment made to match.
QByteArray notaGrande(int itens)
{
    QFile arquivo(QStringLiteral(TOLV_FIXTURES_DIR "/invoices/nfe-fornecedor-frete.xml"));
    arquivo.open(QIODevice::ReadOnly);
    QByteArray texto = arquivo.readAll();
    texto = texto.mid(texto.indexOf("?>") + 2).trimmed();
    const int inicio = texto.indexOf("<det nItem=\"1\">");
    const int fim = texto.indexOf("<total>");
    const QByteArray item = texto.mid(inicio, texto.indexOf("</det>", inicio) + 6 - inicio);
    QByteArray linhas;
    for (int i = 1; i <= itens; ++i) {
        QByteArray copia = item;
        copia.replace("nItem=\"1\"", "nItem=\"" + QByteArray::number(i) + "\"");
        copia.replace("<cProd>BZ-01</cProd>", "<cProd>BZ-" + QByteArray::number(i) + "</cProd>");
        linhas += copia + "\n    ";
    }
    const auto valor = [itens](double unitario) { return QByteArray::number(unitario * itens, 'f', 2); };
    QByteArray resto = texto.mid(fim);
    for (const auto& [de, para] : {std::pair<QByteArray, QByteArray>{"<vBC>300.00</vBC>", "<vBC>" + valor(120) + "</vBC>"},
                                   {"<vICMS>36.00</vICMS>", "<vICMS>" + valor(14.40) + "</vICMS>"},
                                   {"<vProd>300.00</vProd>", "<vProd>" + valor(120) + "</vProd>"},
                                   {"<vFrete>30.00</vFrete>", "<vFrete>" + valor(12) + "</vFrete>"},
                                   {"<vNF>330.00</vNF>", "<vNF>" + valor(132) + "</vNF>"},
                                   {"<vDup>165.00</vDup>", "<vDup>" + valor(66) + "</vDup>"},
                                   {"<vPag>330.00</vPag>", "<vPag>" + valor(132) + "</vPag>"}})
        resto.replace(de, para);
    return texto.left(inicio) + linhas + resto;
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
                                   "'22.333.444/0001-81')"));
    executar(banco, QStringLiteral("INSERT INTO CAD_TRANSPORTADORA (CODIGO, NOME, CPF_CNPJ) VALUES (8, 'TRANSP', "
                                   "'33.120.000/0001-84')"));
    app::SessaoEmpresa().DefinirEmpresaAtiva(1);

    const QString arquivo = QDir(dir.path()).filePath(QStringLiteral("nota.xml"));
    QFile saida(arquivo);
    saida.open(QIODevice::WriteOnly);
    saida.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + test::NFeAutorizada(notaGrande(Itens)));
    saida.close();

    ui::AutoPresenter presenter;
    ui::ScopedPresenter presenterAtivo{presenter};
    invoices::TImportacaoCompraXML importacao(banco);
    int compra = 0;
    for (auto _ : state) {
        compra = importacao.ImportarXMLArquivo(arquivo);
        state.PauseTiming();
        if (compra == 0) {
            const auto mensagens = presenter.shown(ui::AutoPresenter::Kind::Message);
            const QString motivo = mensagens.isEmpty() ? QStringLiteral("no message") : mensagens.last().text;
            const std::string erro = ("the import wrote no purchase: " + motivo).toStdString();
            state.SkipWithError(erro.c_str());
            break;
        }
        executar(banco, QStringLiteral("DELETE FROM FIN_CTAPAGAR"));
        executar(banco, QStringLiteral("DELETE FROM COMPRAS"));
        state.ResumeTiming();
    }
    state.counters["itens"] = Itens;
}
BENCHMARK(BM_ImportarCompraXML500Itens)->Iterations(bench::voltas(5))->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
