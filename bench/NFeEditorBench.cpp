// The NF-e editor on the embedded engine (a new database with the program's schema and 100,000
// products, a barcode for every product and a second one for every other):
//  - the product search, one query per keystroke, as the editor's grid runs it: opened with the
//    typed term and its first page read (the grid reads the others as it reaches its end);
//  - an item save on an NF-e of 200 items: the item filled from its product, totalled, taxed and
//    written, then the totals of the NF-e recomputed and written, in one transaction.
#include "AplicacaoTelas.h"
#include "BancoBench.h"

#include "app/banco/CriadorBanco.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/sessao/SessaoUsuario.h"
#include "invoices/nfe/EdicaoNFe.h"
#include "invoices/nfe/FrmCadNFe.h"
#include "platform/db/ConnectionParams.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DataSet.h"
#include "bench/Tamanho.h"

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>

#include <benchmark/benchmark.h>

namespace {

using namespace tolv;
using bench::executar;

const int Produtos = bench::tamanho(100000);
const int ItensNFe = bench::tamanho(200);

struct LojaNFe
{
    QTemporaryDir dir;
    app::TdmConexao modulo;
    std::unique_ptr<invoices::TEdicaoNFe> nfe;

    LojaNFe()
    {
        qputenv("TOLV_HOME", dir.path().toUtf8());
        db::ConnectionParams p;
        p.database = QDir(dir.path()).filePath(QStringLiteral("NFE.FDB"));
        auto banco = app::TCriadorBanco::CriarBanco(p);
        executar(*banco, QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL, REGIME_TRIB, END_UF, "
                                        "CONF_ESTOQUENEGATIVO, NFE_MODELO, NFE_SERIE) VALUES (1, 'Loja', 3, 'PR', 'SIM', 55, 1)"));
        executar(*banco, QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME, END_UF, CFOP) VALUES (1, 'CLIENTE', 'PR', 5102)"));
        executar(*banco, QStringLiteral("INSERT INTO CAD_NCM (ID, CODIGO, DESCRICAO) VALUES (1, '04069000', 'Queijos')"));
        // Descriptions made of three syllables of twenty: one letter matches most products, three
        // letters a few hundred.
        executar(*banco,
                 QStringLiteral(
                     "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE S VARCHAR(60) = "
                     "'CADEFIGOLUMANEPIROSUTAVEZOBACEDIFOGULAME'; BEGIN WHILE (I <= %1) DO BEGIN "
                     "INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, PRC_VENDA, ESTOQUESALDO, ATIVO, "
                     "ID_NCM, ALIQ_ICMS, ID_CST_ICMS, ID_CST_PIS, ID_CST_COFINS, ALIQ_PIS, ALIQ_COFINS, CFOP_DENTRO_ESTADO, "
                     "CFOP_FORA_ESTADO) VALUES (:I, 1, :I, "
                     "SUBSTRING(:S FROM MOD(:I, 20) * 2 + 1 FOR 2) || SUBSTRING(:S FROM MOD(:I / 20, 20) * 2 + 1 FOR 2) "
                     "|| SUBSTRING(:S FROM MOD(:I / 400, 20) * 2 + 1 FOR 2) || ' PRODUTO ' || :I, 9.9, MOD(:I, 3), 'SIM', "
                     "'04069000', 18, 0, 1, 1, 1.65, 7.6, 5102, 6102); "
                     "INSERT INTO CAD_PRODUTOS_CODBARRAS (ID, ID_PRODUTO, COD_BARRAS) VALUES (:I, :I, "
                     "'789' || LPAD(:I, 10, '0')); "
                     "IF (MOD(:I, 2) = 0) THEN INSERT INTO CAD_PRODUTOS_CODBARRAS (ID, ID_PRODUTO, COD_BARRAS) "
                     "VALUES (:I + %1, :I, '780' || LPAD(:I, 10, '0')); "
                     "I = I + 1; END END")
                     .arg(Produtos));
        db::Transaction s(*banco);
        s.start();
        for (const char* indice : {"UNQ_CAD_PRODUTOS_REFERENCIA", "IDX_CAD_PRODUTOS_DESCRICAO", "IDX_CAD_PRODUTOS_EMPRESA",
                                   "IDX_CAD_PROD_CODBARRAS_CODIGO", "IDX_CAD_PROD_CODBARRAS_BUSCA"})
            db::Query(*banco, s, QStringLiteral("SET STATISTICS INDEX %1").arg(QString::fromLatin1(indice))).execute();
        s.commit();
        modulo.AssumirConexao(std::move(banco));
        modulo.TornarAtual();
        app::SessaoEmpresa().DefinirEmpresaAtiva(1);
        app::SessaoUsuario().IniciarSessao(1, QStringLiteral("Usuário"), QStringLiteral("u"), 1);

        nfe = std::make_unique<invoices::TEdicaoNFe>(modulo.DBConexao());
        nfe->Venda().insert(QStringLiteral("ID_CLIENTE"), 1);
        nfe->GravarVenda();
        for (int i = 1; i <= ItensNFe; ++i)
            nfe->AdicionarProduto(QString::number(i * 7), i * 7, {});
    }
};

LojaNFe& loja()
{
    bench::garantirAplicacao();
    static LojaNFe l;
    return l;
}

// The editor's statement for the stock setting, opened as TEdicaoNFe::AbrirPesquisa opens it.
void pesquisar(benchmark::State& state, const QString& texto, bool estoqueNegativo)
{
    LojaNFe& l = loja();
    const QString termo = invoices::TEdicaoNFe::TermoPesquisa(texto);
    bool numerico = !termo.isEmpty();
    for (QChar c : termo)
        numerico = numerico && c.isDigit();
    ui::DataSet pesquisa;
    pesquisa.setTransaction(l.modulo.FDTransacao());
    pesquisa.setSql(invoices::TEdicaoNFe::SqlPesquisa(estoqueNegativo, numerico));
    pesquisa.setFetchBlock(invoices::TFrmCadNFe::PaginaPesquisa);
    int linhas = 0;
    for (auto _ : state) {
        pesquisa.close();
        pesquisa.setParam(QStringLiteral("EMP"), 1);
        pesquisa.setParam(QStringLiteral("TERMO"), termo);
        pesquisa.open();
        linhas = pesquisa.fetchedRowCount();
        benchmark::DoNotOptimize(pesquisa.value(QStringLiteral("REFERENCIA")));
    }
    state.counters["linhas"] = linhas;
}

void BM_NFePesquisaUmaLetra(benchmark::State& state) { pesquisar(state, QStringLiteral("C"), true); }
BENCHMARK(BM_NFePesquisaUmaLetra)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_NFePesquisaTexto(benchmark::State& state) { pesquisar(state, QStringLiteral("CADE"), true); }
BENCHMARK(BM_NFePesquisaTexto)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_NFePesquisaTextoSoComEstoque(benchmark::State& state) { pesquisar(state, QStringLiteral("CADEFI"), false); }
BENCHMARK(BM_NFePesquisaTextoSoComEstoque)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_NFePesquisaReferencia(benchmark::State& state) { pesquisar(state, QStringLiteral("1012"), true); }
BENCHMARK(BM_NFePesquisaReferencia)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_NFePesquisaCodigoBarras(benchmark::State& state) { pesquisar(state, QStringLiteral("78900000123"), true); }
BENCHMARK(BM_NFePesquisaCodigoBarras)->UseRealTime()->Unit(benchmark::kMillisecond);

// The save of item 100 with a new quantity, with its taxes and the totals of the 200 items.
void BM_NFeGravarItem200(benchmark::State& state)
{
    invoices::TEdicaoNFe& nfe = *loja().nfe;
    if (nfe.Itens().isEmpty()) {
        state.SkipWithError("the NF-e has no items");
        return;
    }
    // Item 100 of 200, the middle one on the small fixture too.
    db::Row item = nfe.Itens().at(std::max(0, int(nfe.Itens().size()) / 2 - 1));
    int quantidade = 1;
    for (auto _ : state) {
        item.insert(QStringLiteral("QUANTIDADE"), double(1 + (quantidade++ % 5)));
        nfe.GravarItem(item);
    }
    state.counters["itens"] = double(nfe.Itens().size());
}
BENCHMARK(BM_NFeGravarItem200)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
