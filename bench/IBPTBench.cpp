// The IBPT table import and the NCM register filled from it (embedded engine, a new database with
// the program's schema), over a generated file of the published table's size: 15,000 lines, of
// which 10,500 NCM codes (one in ten with a second, EX row), 2,500 NBS codes and 2,000 service
// codes. The import reads the file and replaces CAD_IBPT in one transaction; the update then adds
// the 9,545 NCM codes (10,500 IBPT rows read) to an empty register.
#include "app/banco/CriadorBanco.h"
#include "invoices/ibpt/ImportacaoIBPT.h"
#include "invoices/ncm/AtualizacaoNCM.h"
#include "platform/db/ConnectionParams.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/toolkit/FiscalIBPTax.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace tolv;

QByteArray tabelaGerada()
{
    QByteArray texto = "codigo;ex;tipo;descricao;nacionalfederal;importadosfederal;estadual;municipal;vigenciainicio;"
                       "vigenciafim;chave;versao;fonte\n";
    const QByteArray fim = ";01/01/2026;31/03/2026;A1B2C3;26.1.A;IBPTax\n";
    int linhas = 0;
    for (int i = 0; linhas < 10500; ++i) {
        const QByteArray codigo = QByteArray::number(1010000 + i * 97).rightJustified(8, '0');
        texto += codigo + ";;0;\"Mercadoria de código " + codigo + "; descrição longa como a publicada\";13.45;20.10;18.00;0.00" + fim;
        ++linhas;
        if (i % 10 == 0 && linhas < 10500) {
            texto += codigo + ";01;0;Ex-tarifário " + codigo + ";4.20;6.30;18.00;0.00" + fim;
            ++linhas;
        }
    }
    for (int i = 0; i < 2500; ++i)
        texto += "1." + QByteArray::number(1000 + i) + ".11.00;;1;Serviço NBS " + QByteArray::number(i) + ";13.45;0;0;2.00" + fim;
    for (int i = 0; i < 2000; ++i)
        texto += QByteArray::number(100 + i).rightJustified(4, '0') + ";;2;Serviço da lista;13.45;0;0;5.00" + fim;
    return texto;
}

std::unique_ptr<db::Database> bancoNovo(const QTemporaryDir& dir)
{
    db::ConnectionParams p;
    p.database = QDir(dir.path()).filePath(QStringLiteral("IBPT.FDB"));
    return app::TCriadorBanco::CriarBanco(p);
}

int importar(db::Database& banco, const QString& arquivo)
{
    toolkit::TFiscalIBPTax tabela;
    tabela.AbrirTabela(arquivo);
    return invoices::TImportacaoIBPT::Gravar(banco, tabela);
}

void BM_ImportarIBPT(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString arquivo = QDir(dir.path()).filePath(QStringLiteral("tabela.csv"));
    QFile saida(arquivo);
    saida.open(QIODevice::WriteOnly);
    saida.write(tabelaGerada());
    saida.close();
    auto banco = bancoNovo(dir);
    int gravados = 0;
    for (auto _ : state)
        gravados = importar(*banco, arquivo);
    state.counters["linhas_gravadas"] = gravados;
    banco->disconnect();
}
BENCHMARK(BM_ImportarIBPT)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_AtualizarNCM(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString arquivo = QDir(dir.path()).filePath(QStringLiteral("tabela.csv"));
    QFile saida(arquivo);
    saida.open(QIODevice::WriteOnly);
    saida.write(tabelaGerada());
    saida.close();
    auto banco = bancoNovo(dir);
    importar(*banco, arquivo);
    int lidos = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            db::Transaction t(*banco);
            t.start();
            db::Query(*banco, t, QStringLiteral("DELETE FROM CAD_NCM")).execute();
            t.commit();
        }
        state.ResumeTiming();
        lidos = invoices::TAtualizacaoNCM::AtualizarNCM(*banco);
    }
    state.counters["linhas_lidas"] = lidos;
    banco->disconnect();
}
BENCHMARK(BM_AtualizarNCM)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
