// The NF-e list refreshed at every keystroke of its search box (embedded engine, a new database
// with the program's schema, 100,000 sale rows of which 20,000 NF-e over a year, 2,000
// customers): the statement the list's filter builds for the typed text, prepared, opened and read
// to its last row, as the screen does on each change. Tab "Transmitida", the period of the
// current month, by number, by customer name and by total.
#include "BancoBench.h"
#include "app/banco/CriadorBanco.h"
#include "invoices/lista/FiltroListaNotas.h"
#include "invoices/lista/ListaNFe.h"
#include "platform/db/ConnectionParams.h"
#include "bench/Tamanho.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

namespace {

using namespace tolv;

const int Vendas = bench::tamanho(100000);
const int Clientes = bench::tamanho(2000);

struct BancoNotas
{
    QTemporaryDir dir;
    std::unique_ptr<db::Database> banco;

    BancoNotas()
    {
        db::ConnectionParams p;
        p.database = QDir(dir.path()).filePath(QStringLiteral("NOTAS.FDB"));
        banco = app::TCriadorBanco::CriarBanco(p);
        bench::executar(*banco, QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Loja')"));
        bench::executar(*banco, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                               "INSERT INTO CAD_CLIENTES (CODIGO, NOME, CPF_CNPJ) VALUES (:I, 'CLIENTE ' || "
                                               "LPAD(:I, 5, '0'), LPAD(:I, 11, '0')); I = I + 1; END END")
                                    .arg(Clientes));
        // Every fifth row an NF-e (numbered in order), the others NFC-e; one day in 365 for each row.
        bench::executar(*banco,
                        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                       "INSERT INTO VENDAS (CODIGO, EMPRESA, TIPO_NF, ID_CLIENTE, NUMERO_NOTAFISCAL, EMISSAO, "
                                       "DATA_ENTRADASAIDA, NFE_SITUACAOCODIGO, NFE_CHAVEACESSO, NFE_PROTOCOLOUSO, TOTAL_NF, STATUS) "
                                       "VALUES (:I, 1, CASE WHEN MOD(:I, 5) = 0 THEN 'NFE' ELSE 'NFCE' END, MOD(:I, %2) + 1, "
                                       "CASE WHEN MOD(:I, 5) = 0 THEN :I / 5 ELSE :I END, DATEADD(-MOD(:I, 365) DAY TO CURRENT_DATE), "
                                       "DATEADD(-MOD(:I, 365) DAY TO CURRENT_DATE), CASE WHEN MOD(:I, 7) = 0 THEN '3' ELSE '100' END, "
                                       "'3526121122233300018155001' || LPAD(:I, 19, '0'), '13526' || LPAD(:I, 10, '0'), "
                                       "MOD(:I, 1000) + 0.5, 'FATURADO'); I = I + 1; END END")
                            .arg(Vendas)
                            .arg(Clientes));
        bench::executar(*banco, QStringLiteral("SET STATISTICS INDEX IDX_VENDAS_EMPRESA_EMISSAO"));
    }
};

BancoNotas& banco()
{
    static BancoNotas b;
    return b;
}

// The refreshes of a text typed one character at a time, each read to its last row.
void digitar(benchmark::State& state, invoices::TColunaNFe coluna, const QString& texto)
{
    db::Database& d = *banco().banco;
    invoices::TFiltroListaNotas filtro(invoices::DefinicaoListaNFe());
    filtro.Empresa = 1;
    const QDate hoje = QDate::currentDate();
    filtro.Inicio = QDate(hoje.year(), hoje.month(), 1);
    filtro.Fim = hoje;
    filtro.Aba = int(invoices::TAbaNFe::Transmitida);
    if (int(coluna) != filtro.Coluna())
        filtro.ClicarTitulo(int(coluna));
    qint64 linhas = 0;
    qint64 teclas = 0;
    QElapsedTimer relogio;
    relogio.start();
    for (auto _ : state) {
        for (qsizetype n = 1; n <= texto.size(); ++n) {
            filtro.Texto = texto.left(n);
            const auto consulta = filtro.Consulta();
            db::TransactionOptions opcoes;
            opcoes.readOnly = true;
            db::Transaction t(d, opcoes);
            t.start();
            db::Query q(d, t, consulta.Sql);
            for (const auto& [nome, valor] : consulta.Parametros)
                q.setParam(nome, valor);
            linhas = 0;
            for (q.open(); !q.eof(); q.next())
                ++linhas;
            q.close();
            t.commit();
            ++teclas;
        }
    }
    const double ms = double(relogio.nsecsElapsed()) / 1e6;
    state.counters["teclas"] = double(texto.size());
    state.counters["linhas"] = double(linhas);
    state.counters["ms_por_tecla"] = teclas > 0 ? ms / double(teclas) : 0.0; // wall time
}

void BM_ListaNFeDigitarNumero(benchmark::State& state) { digitar(state, invoices::TColunaNFe::Numero, QStringLiteral("7300")); }
BENCHMARK(BM_ListaNFeDigitarNumero)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ListaNFeDigitarCliente(benchmark::State& state) { digitar(state, invoices::TColunaNFe::Cliente, QStringLiteral("CLIENTE 01")); }
BENCHMARK(BM_ListaNFeDigitarCliente)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ListaNFeDigitarTotal(benchmark::State& state) { digitar(state, invoices::TColunaNFe::Total, QStringLiteral("500,5")); }
BENCHMARK(BM_ListaNFeDigitarTotal)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ListaNFeSemTexto(benchmark::State& state) { digitar(state, invoices::TColunaNFe::Numero, QStringLiteral(" ")); }
BENCHMARK(BM_ListaNFeSemTexto)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
