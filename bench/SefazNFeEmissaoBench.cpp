// The NF-e issue of a 100-item sale on the embedded engine, from "Transmitir" to the closed sale:
// the checks, the composition by the NF-e data module, signing, schema validation, the local rules,
// the synchronous send to a fake SEFAZ on 127.0.0.1 over TLS answering at once with an
// authorisation, the XML stored and the result written, and the closing (the cash line, one stock
// exit per item, SPNFE_PROCESSAR). Each iteration issues a new sale; the counters give the average
// milliseconds of each step (compose, sign, validate, rules, send, store, close). The same issue
// with 0 and 100,000 documents kept in the NF-e folder: finding a number's kept document must not
// grow with them (the two figures' ratio stays near 1).
#include "bench/AplicacaoTelas.h"
#include "bench/BancoBench.h"
#include "bench/DocumentosGuardados.h"

#include "app/banco/CriadorBanco.h"
#include "app/configuracao/Criptografia.h"
#include "app/configuracao/InfFile.h"
#include "app/sessao/DmConexao.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/schemas/InstaladorSchemas.h"
#include "fiscal/sefaz/webservices/WebServices.h"
#include "invoices/emissao/EmissaoNFe.h"
#include "invoices/modulo/dmNFe.h"
#include "platform/db/ConnectionParams.h"
#include "platform/db/Database.h"
#include "platform/ui/AutoPresenter.h"
#include "support/FakeSefaz.h"
#include "support/RespostasSefaz.h"
#include "support/TestPki.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace tolv;
using bench::executar;
using bench::gravar;

// Builds a shop in a temporary folder once and times the issue of one sale after another in it,
// with two benchmarks sharing that single shop. The constructor prepares the files, database, data
// module and local servers. After that, each iteration adds a sale with the clock paused,
// transmits it with the clock running and adds its step times to a running sum. Sale numbers,
// stock and stored data carry over from one benchmark run to the next, since nothing rebuilds the
// shop between them.
constexpr int Itens = 100;
// The same for every sale; the note number, taken from the sale counter, is what differs between
// them.
constexpr int CNF = 48213957;

// Member order matters, as destruction runs in reverse: the folder is declared first and so
// removed last, after the database connection and servers that were set up with it. The data
// module is held by pointer because it can be made only in the constructor body, once the login is
// done.
struct LojaNFe
{
    QTemporaryDir dir;
    app::TdmConexao modulo;
    ui::AutoPresenter presenter;
    ui::ScopedPresenter presenterAtivo{presenter};
    test::FakeSefaz sefaz;
    QTcpServer internet;
    std::unique_ptr<invoices::TdmNFe> dm;
    // Number of the last sale made, used both as its code and as its note number. It only goes up,
    // so a number is not used twice in this database.
    int venda = 0;

    LojaNFe()
    {
        qputenv("TOLV_HOME", dir.path().toUtf8());
        const QString pfx = QDir(dir.path()).filePath(QStringLiteral("Certificados/loja.pfx"));
        gravar(pfx, test::TestPki::get().pfx(test::TestPki::Titular::Empresa));
        gravar(QDir(dir.path()).filePath(QStringLiteral("Certificados/CA/ac-testes.pem")), test::TestPki::get().caPem());
        app::TInfFile config(app::TInfFile::CaminhoConfigIni());
        config.GarantirConfigPadrao();

        db::ConnectionParams p;
        p.database = QDir(dir.path()).filePath(QStringLiteral("NFE.FDB"));
        auto banco = app::TCriadorBanco::CriarBanco(p);
        // The two-argument arg() fills both places in one pass, so a percent sign in the path or
        // in the encrypted password is not taken for a place marker.
        executar(*banco,
                 QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL, NOME_FANTASIA, CNPJ, INSC_ESTADUAL, "
                                "REGIME_TRIB, END_UF, END_IDUF, END_IDCIDADE, END_CIDADE, END_ENDERECO, END_NUMERO, END_BAIRRO, "
                                "END_CEP, END_IDPAIS, END_NOMEPAIS, TELEFONE, NFE_MODELO, NFE_SERIE, NFE_AMBIENTE, "
                                "NFE_SEQUENCIA, NFE_SSL_TIPO, NFE_CERTIFICADO_LOCAL, NFE_CERTIFICADO_SENHA, "
                                "CONF_ESTOQUENEGATIVO, EMAIL_NFE_ENVIA, EMAIL_ENVIA_XML, PLA_CONTAS_VENDASPADRAO) VALUES (1, "
                                "'LOJA BENCH LTDA', 'LOJA BENCH', '11222333000181', '1234567850', 3, 'PR', 41, 4106902, 'CURITIBA', "
                                "'RUA XV DE NOVEMBRO', '100', 'CENTRO', '80010-000', 1058, 'BRASIL', '4133334444', 55, 1, '1', 0, "
                                "'OPENSSL', '%1', '%2', 'SIM', 'NAO', 'NAO', 11)")
                     .arg(pfx, app::TCriptografia::Criptografar(QString::fromLatin1(test::TestPki::senhaA1()))));
        executar(*banco, QStringLiteral("INSERT INTO CONFIG_TERMINAIS (NOME, EMPRESA) VALUES ('CAIXA01', 1)"));
        // Client 1, payment form 1 and cash register 1 below are the codes each sale refers to, so
        // they must exist before the first one.
        executar(*banco, QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME, CPF_CNPJ, CONTRIBUINTE_ICMS, END_CEP, "
                                        "END_ENDERECO, END_NUMERO, END_BAIRRO, END_IDCIDADE, END_CIDADE, END_UF) VALUES (1, "
                                        "'CLIENTE BENCH', '11444777000161', '9', '80010-000', 'RUA A', '1', 'CENTRO', 4106902, "
                                        "'CURITIBA', 'PR')"));
        executar(*banco, QStringLiteral("INSERT INTO CAD_FORMAPAGTO (CODIGO, NOME, TIPO_PAGAMENTO) VALUES (1, 'DINHEIRO', 'FPDINHEIRO')"));
        executar(*banco, QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, NOME_TERMINAL, DATA_ABRE_CAIXA, STATUS) "
                                        "VALUES (1, 1, 1, 'CAIXA01', CURRENT_DATE, 'ABERTO')"));
        // Product codes run from 1 to Itens, matching the ID_PRODUTO of the sale's items. With 2
        // units sold per sale, a stock of 1,000,000 covers 500,000 sales.
        executar(*banco,
                 QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                "INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, ID_CST_ORIGEM, ID_CST_ICMS, "
                                "ID_CSOSN_ICMS, ID_CST_IPI, CODIGO_BARRA, ATIVO, ESTOQUESALDO) VALUES (:I, 1, 'R' || :I, "
                                "'PRODUTO ' || :I, 0, 0, 102, 99, '7891000315507', 'SIM', 1000000); I = I + 1; END END")
                     .arg(Itens));
        // Ownership of the connection passes on here: banco is empty afterwards, and later
        // statements go through modulo.DBConexao().
        bench::entrarNoCaixa(modulo, std::move(banco), 1);

        dm = std::make_unique<invoices::TdmNFe>();
        fiscal::InstalarSchemasNFe(invoices::TdmNFe::PastaSchemas());
        dm->SetCertificados();
        fiscal::TFiscalNFe& nfe = dm->FiscalNFe1();
        // Points the authorisation service at the local server. The path must be the one
        // novaVenda() registers its answer under, and the file has to be written before
        // LerParamsIni() reads it.
        gravar(nfe.Configuracoes().Arquivos().IniServicos(),
               "[NFe_PR_H]\nNFeAutorizacao_4.00=" + sefaz.url("/NFe_PR_H/NFeAutorizacao").toUtf8() + '\n');
        nfe.LerParamsIni(false);
        // Waits requested through this hook return at once, so they add nothing to the measured
        // time.
        nfe.WebServices().Aguardar = [](unsigned) {};

        // Port 0 lets the system choose a free port, which is known only after listen(); that is
        // why the configuration is written afterwards.
        internet.listen(QHostAddress::LocalHost, 0);
        config.GravarItemINI("INTERNET", "Host", QStringLiteral("127.0.0.1"));
        config.GravarItemINI("INTERNET", "Porta", int(internet.serverPort()));
    }

    // A new numbered sale of 100 items (2 units at 5.00 each, ICMS 18 %) and SEFAZ's answer to it.
    void novaVenda()
    {
        ++venda;
        db::Database& banco = modulo.DBConexao();
        // Totals follow from the items: 2 x 5.00 = 10.00 each and 18 % of that is 1.80, so 100
        // items give 1000 for the total and the ICMS base, and 180 for the ICMS. Changing an
        // item's values below means changing these factors too.
        executar(banco, QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, TIPO_NF, NUMERO_NOTAFISCAL, NFE_CNF, CFOP, EMISSAO, "
                                       "DATA_ENTRADASAIDA, FINALIDADE, OPERACAO, STATUS, ID_CLIENTE, ID_FORMAPAGTO, ID_CAIXA, "
                                       "FRETE, TOTAL_NF, ICMS_BASECALCULO, ICMS_VALOR, NFE_SITUACAOCODIGO, NFE_VALIDADO) VALUES "
                                       "(%1, 1, 'NFE', %1, %2, 5102, CURRENT_DATE, CURRENT_DATE, '0', 'SAIDA', 'ABERTO', 1, 1, "
                                       "1, '9', %3, %3, %4, '1', 'SIM')")
                            .arg(venda)
                            .arg(CNF)
                            .arg(Itens * 10)
                            .arg(Itens * 1.8));
        // Here %1 is the item count and %2 the sale, unlike the statement above. Running the loop
        // inside the engine inserts all items with one statement.
        executar(banco, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                       "INSERT INTO VENDAS_ITENS (CODIGO, ITEM, EMPRESA, ID_PRODUTO, DESCRICAO, NCM, CFOP, UND, "
                                       "QUANTIDADE, VLR_UNIT, VLR_TOTAL, ICMS, BASE_ICMS, VLR_ICMS, IDCSTPIS, IDCSTCOFINS) VALUES "
                                       "(%2, :I, 1, :I, 'PRODUTO ' || :I, '22011000', 5102, 'UN', 2, 5, 10, 18, 10, 1.8, 7, 7); "
                                       "I = I + 1; END END")
                            .arg(Itens)
                            .arg(venda));
        sefaz.responder("/NFe_PR_H/NFeAutorizacao", test::autorizarOEnviado("141250000000017"));
    }
};

LojaNFe& loja()
{
    bench::garantirAplicacao();
    // Built on the first call only, and after the application object exists, which the Qt members
    // need. Later calls return the same shop, so its setup is not repeated when the library reruns
    // a benchmark with more iterations.
    static LojaNFe l;
    return l;
}

// One timed issue of a new sale; false (the benchmark stopped) when it was not authorised.
bool emitirNovaVenda(benchmark::State& state, LojaNFe& l, invoices::TEmissaoNFe::TTempos& soma)
{
    // Creating the sale and emptying the listener's queue stay off the clock.
    state.PauseTiming();
    l.novaVenda();
    // The internet check's connections are taken off the listener's queue, or a full queue would
    // turn later issues into contingency ones.
    while (l.internet.waitForNewConnection(0))
        delete l.internet.nextPendingConnection();
    state.ResumeTiming();

    // A new object for each issue, built inside the timed part along with the transmission.
    invoices::TEmissaoNFe emissao(l.modulo.DBConexao(), *l.dm);
    emissao.ImprimirDANFE = false;
    // Any other result ends the run before its times are added, so the sums hold authorised issues
    // only.
    if (emissao.Transmitir(l.venda) != invoices::TEmissaoNFe::TResultado::Autorizada) {
        state.SkipWithError("not authorised");
        return false;
    }
    const auto& t = emissao.Tempos();
    soma.Composicao += t.Composicao;
    soma.Assinatura += t.Assinatura;
    soma.Validacao += t.Validacao;
    soma.Regras += t.Regras;
    soma.Envio += t.Envio;
    soma.Gravacao += t.Gravacao;
    soma.Fechamento += t.Fechamento;
    return true;
}

void BM_EmissaoNFeFakeSefaz100Itens(benchmark::State& state)
{
    LojaNFe& l = loja();
    invoices::TEmissaoNFe::TTempos soma;
    // Counts authorised issues rather than iterations, to match what was summed if the loop stops
    // early.
    qint64 emissoes = 0;
    try {
        for (auto _ : state) {
            if (!emitirNovaVenda(state, l, soma))
                break;
            ++emissoes;
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
    // Dividing by 1 when nothing was issued avoids a division by zero. Otherwise it is a plain
    // mean: 36 ms of sending over 3 issues gives 12.
    const double n = emissoes > 0 ? double(emissoes) : 1;
    state.counters["itens"] = Itens;
    state.counters["compor_ms"] = double(soma.Composicao) / n;
    state.counters["assinar_ms"] = double(soma.Assinatura) / n;
    state.counters["validar_ms"] = double(soma.Validacao) / n;
    state.counters["regras_ms"] = double(soma.Regras) / n;
    state.counters["enviar_ms"] = double(soma.Envio) / n;
    state.counters["gravar_ms"] = double(soma.Gravacao) / n;
    state.counters["fechar_ms"] = double(soma.Fechamento) / n;
}
// Wall-clock time is used because waiting for the server's answer would not show up in the CPU
// time of this thread.
BENCHMARK(BM_EmissaoNFeFakeSefaz100Itens)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_EmissaoNFeComDocumentosGuardados(benchmark::State& state)
{
    LojaNFe& l = loja();
    const int guardados = bench::tamanho(int(state.range(0)));
    const QString pasta = l.dm->FiscalNFe1().Configuracoes().Arquivos().PathNFe;
    // Done before the loop, so preparing the kept documents is not timed.
    bench::guardarDocumentos(pasta, guardados);
    // Needed by emitirNovaVenda() but not reported here; this benchmark compares whole issue
    // times.
    invoices::TEmissaoNFe::TTempos soma;
    try {
        for (auto _ : state)
            if (!emitirNovaVenda(state, l, soma))
                break;
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
    // Placed after the try block so that it also runs when the loop failed or threw; the folder
    // belongs to the shared shop, and the next run would otherwise start with this run's
    // documents.
    bench::guardarDocumentos(pasta, 0);
    state.counters["guardados"] = guardados;
}
BENCHMARK(BM_EmissaoNFeComDocumentosGuardados)->Arg(0)->Arg(100000)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
