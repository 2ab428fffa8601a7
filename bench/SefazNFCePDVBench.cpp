// The point of sale's NFC-e on the embedded engine: the document of a sale of 100 items built from
// the database, signed and validated against the schemas (MontarNFCe, Assinar, Validar), and the
// whole issuing (NFCeEnviar: document, signature, validation, the synchronous send to a fake SEFAZ on
// 127.0.0.1 over TLS answering at once with an authorisation, the XML saved, the sale row written),
// with a printout that prints nothing. The same issuing through the sale screen's wait (the closing
// as the cashier waits for it: the exchange on a worker, the screen painted with the wait window
// above it) counts the signatures and the writes of the document's file before and after the send:
// one signature, at most one write before and one after. And the closing retried after a lost answer (the kept
// document found and asked about by its key, found authorised, the sale row written) with 0 and
// 100,000 documents kept in the NFC-e folder: finding the kept document must not grow with them
// (the two figures' ratio stays near 1). And the bytes a sale of 4 and of 100 items keeps of its
// authorised NFC-e beside it, against the two whole texts it kept before. And the fiscal settings'
// reload before a document, with nothing changed and with the CSC id changed on another terminal;
// and the cashier's wait over a plain send of the same document (built, signed, checked, sent),
// the two interleaved in one process.
#include "bench/AplicacaoTelas.h"
#include "bench/BancoBench.h"
#include "bench/DocumentosGuardados.h"

#include "app/banco/CriadorBanco.h"
#include "app/banco/TransacaoPropria.h"
#include "app/log/EsperaSefaz.h"
#include "app/documentos/PastasNFCe.h"
#include "app/configuracao/InfFile.h"
#include "app/sessao/DmConexao.h"
#include "app/sessao/SessaoEmpresa.h"
#include "app/sessao/SessaoUsuario.h"
#include "app/documentos/TextoGuardado.h"
#include "app/utilitarios/Utilitarios.h"
#include "fiscal/printing/textos/FiscalNFeDANFCEClass.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/NotaFiscal.h"
#include "fiscal/sefaz/nfe/NotasFiscais.h"
#include "fiscal/sefaz/schemas/InstaladorSchemas.h"
#include "fiscal/sefaz/ssl/DFeSSL.h"
#include "fiscal/sefaz/webservices/NFeRecepcao.h"
#include "fiscal/sefaz/webservices/NFeRetRecepcao.h"
#include "fiscal/sefaz/webservices/WebServices.h"
#include "platform/db/ConnectionParams.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/AutoPresenter.h"
#include "pos/modulo/ModuloPDV.h"
#include "pos/nfce/NFCeService.h"
#include "pos/nfce/TerminalNFCe.h"
#include "support/FakeSefaz.h"
#include "support/RespostasSefaz.h"
#include "support/SefazQueLembra.h"
#include "support/SegredosTeste.h"
#include "support/TestPki.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>

namespace {

using namespace tolv;
using bench::executar;
using bench::gravar;

constexpr int Itens = 100;
constexpr int Numero = 900;
constexpr int CNF = 12345678;

class DANFCeMudo : public fiscal::TFiscalNFeDANFCEClass
{
public:
    void ImprimirDANFE(const fiscal::TNFe*) override {}
};

struct LojaNFCe
{
    QTemporaryDir dir;
    app::TdmConexao modulo;
    ui::AutoPresenter presenter;
    ui::ScopedPresenter presenterAtivo{presenter};
    test::FakeSefaz sefaz;
    QTcpServer internet;
    std::unique_ptr<pos::TModuloPDV> pdv;
    std::unique_ptr<pos::TNFCeService> servico;
    DANFCeMudo danfce;

    LojaNFCe()
    {
        qputenv("TOLV_HOME", dir.path().toUtf8());
        db::ConnectionParams p;
        p.database = QDir(dir.path()).filePath(QStringLiteral("NFCE.FDB"));
        auto banco = app::TCriadorBanco::CriarBanco(p);
        executar(*banco, QStringLiteral(
                             "INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL, CNPJ, INSC_ESTADUAL, REGIME_TRIB, END_UF, "
                             "END_IDUF, END_IDCIDADE, END_CIDADE, END_ENDERECO, END_NUMERO, END_BAIRRO, END_CEP, "
                             "NFCE_SERIE, NFCE_SEQUENCIA, NFE_AMBIENTE, NFCE_IDCSC, NFE_SSL_TIPO) VALUES (1, 'LOJA BENCH LTDA', "
                             "'11222333000181', '110042490114', 3, 'SP', 35, 3550308, 'SAO PAULO', 'RUA DAS FLORES', '100', "
                             "'CENTRO', '01001-000', '1', 700, '1', '000001', 'OPENSSL')"));
        executar(*banco, QStringLiteral("INSERT INTO CONFIG_TERMINAIS (NOME, EMPRESA, PDVTIPOFISCAL, NFCE_DANFE, NFCE_QRCODE) "
                                        "VALUES ('CAIXA01', 1, 'FISCAL', 'PDV', 2)"));
        executar(*banco, QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME) VALUES (1, 'CONSUMIDOR FINAL')"));
        executar(*banco, QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, ID_USUARIO, NOME_TERMINAL, STATUS, TIPO_NF, "
                                        "CFOP, NUMERO_NOTAFISCAL, NFE_CNF, VALORDINHEIRO, TOTAL_NF) VALUES (1, 1, 5, "
                                        "'CAIXA01', 'ABERTO', 'NFCE', 5102, %1, %2, %3, %3)")
                             .arg(Numero)
                             .arg(CNF)
                             .arg(Itens * 5));
        executar(*banco,
                 QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                "INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, PRC_VENDA, ID_CST_ICMS, "
                                "ID_CST_PIS, ID_CST_COFINS, CODIGO_BARRA) VALUES (:I, 1, 'R' || :I, 'PRODUTO ' || :I, 2.5, "
                                "0, 7, 7, '7891000100103'); "
                                "INSERT INTO VENDAS_ITENS (CODIGO, ITEM, EMPRESA, STATUS, ID_PRODUTO, DESCRICAO, NCM, CFOP, "
                                "UND, QUANTIDADE, VLR_UNIT, VLR_DESCONTO, ICMS, BASE_ICMS, VLR_ICMS) VALUES (1, :I, 1, 'A', :I, "
                                "'PRODUTO ' || :I, '10063021', 5102, 'UN', 2, 2.5, 0, 18, 5, 0.9); I = I + 1; END END")
                     .arg(Itens));
        modulo.AssumirConexao(std::move(banco));
        modulo.TornarAtual();
        app::SessaoEmpresa().DefinirEmpresaAtiva(1);
        app::SessaoEmpresa().DefinirTerminalAtivo(QStringLiteral("CAIXA01"));
        app::SessaoUsuario().IniciarSessao(5, QStringLiteral("Caixa"), QStringLiteral("caixa"), 1);

        gravar(QDir(dir.path()).filePath(QStringLiteral("Certificados/CA/ac-testes.pem")), test::TestPki::get().caPem());
        pdv = std::make_unique<pos::TModuloPDV>();
        pdv->SetCertificado();
        fiscal::TFiscalNFe& nfe = pdv->FiscalNFe1();
        fiscal::TConfiguracoesNFe& cfg = nfe.Configuracoes();
        cfg.Certificados().setDadosPFX(test::TestPki::get().pfx(test::TestPki::Titular::Empresa));
        test::GuardarSegredosEmpresa(modulo.DBConexao(), QString::fromLatin1(test::TestPki::senhaA1()));
        pdv->AtualizarSegredos();
        app::CriarPastasNFCe(nfe);
        fiscal::InstalarSchemasNFe(cfg.Arquivos().PathSchemas());
        gravar(cfg.Arquivos().IniServicos(),
               "[NFCe_SP_H]\nNFeAutorizacao_4.00=" + sefaz.url("/NFCe_SP_H/NFeAutorizacao").toUtf8() +
                   "\nNfeConsultaProtocolo_4.00=" + sefaz.url("/NFCe_SP_H/NfeConsultaProtocolo").toUtf8() +
                   "\nURL-QRCode=https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode\n"
                   "URL-ConsultaNFCe=https://www.homologacao.nfce.fazenda.sp.gov.br/NFCeConsultaPublica\n");
        nfe.LerParamsIni(false);
        nfe.WebServices().Aguardar = [](unsigned) {};

        internet.listen(QHostAddress::LocalHost, 0);
        app::TInfFile config(app::TInfFile::CaminhoConfigIni());
        config.GarantirConfigPadrao();
        config.GravarItemINI("INTERNET", "Host", QStringLiteral("127.0.0.1"));
        config.GravarItemINI("INTERNET", "Porta", int(internet.serverPort()));

        sefaz.responder("/NFCe_SP_H/NFeAutorizacao", test::autorizarOEnviado("135250000000017"));

        servico = std::make_unique<pos::TNFCeService>(*pdv);
        servico->SubstituirDANFCe(&danfce, &danfce);
        servico->OnNFCeError = [](pos::TNFCeService&, const QString& erro) { qWarning("%s", qPrintable(erro)); };
    }

    // The sale open again with a number of its own, as the next sale of the day: a number once
    // sent is never composed again.
    void reabrirComNovoNumero()
    {
        ++numeroAtual;
        executar(app::dmConexao().DBConexao(),
                 QStringLiteral("UPDATE VENDAS SET STATUS = 'ABERTO', NUMERO_NOTAFISCAL = %1, NFE_CNF = NULL, "
                                "NFE_CHAVEACESSO = NULL, NFE_TRANSMITIDO = 'NAO', NFE_SITUACAOCODIGO = 'A' WHERE CODIGO = 1")
                     .arg(numeroAtual));
    }
    int numeroAtual = Numero + 1000;

    pos::TVendaFiscalInfo info() const
    {
        pos::TVendaFiscalInfo i;
        i.IDVenda = 1;
        i.NumeroNotaFiscal = numeroAtual;
        i.TipoVendaFiscal = true;
        i.NaturezaFiscal = QStringLiteral("NFCE");
        return i;
    }
};

LojaNFCe& loja()
{
    bench::garantirAplicacao();
    static LojaNFCe l;
    return l;
}

void BM_MontarAssinarValidarNFCe100Itens(benchmark::State& state)
{
    LojaNFCe& l = loja();
    l.servico->PrepararVenda(l.info());
    try {
        for (auto _ : state) {
            l.servico->MontarNFCe(Numero, false);
            fiscal::NotaFiscal& nota = l.pdv->FiscalNFe1().NotasFiscais().Items(0);
            nota.Assinar();
            nota.Validar();
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
    state.counters["itens"] = Itens;
}
BENCHMARK(BM_MontarAssinarValidarNFCe100Itens)->UseRealTime()->Unit(benchmark::kMillisecond);

// The assembly alone of the same cash sale (no card, no store credit): the document built from the
// sale, its items and their products, written once.
void BM_MontarNFCeDinheiro100Itens(benchmark::State& state)
{
    LojaNFCe& l = loja();
    l.servico->PrepararVenda(l.info());
    try {
        for (auto _ : state)
            l.servico->MontarNFCe(Numero, false);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
    state.counters["itens"] = Itens;
}
BENCHMARK(BM_MontarNFCeDinheiro100Itens)->UseRealTime()->Unit(benchmark::kMillisecond);

// One iteration's issue: the sale opened again under a new number (untimed), the NFC-e issued
// (timed), then the internet check's connections taken off the listener's queue, or a full queue
// would turn later issues into contingency ones. Ends with the timing paused; false (the state
// skipped with the reason, the timing running again for the loop to end) when SEFAZ did not
// authorise it.
bool emitirUma(LojaNFCe& l, benchmark::State& state)
{
    state.PauseTiming();
    l.reabrirComNovoNumero();
    state.ResumeTiming();
    const bool autorizada = l.servico->NFCeEnviar(l.info());
    state.PauseTiming();
    while (l.internet.waitForNewConnection(0))
        delete l.internet.nextPendingConnection();
    if (!autorizada) {
        state.SkipWithError("not authorised");
        state.ResumeTiming();
    }
    return autorizada;
}

void BM_NFCeEnviarFakeSefaz100Itens(benchmark::State& state)
{
    LojaNFCe& l = loja();
    try {
        for (auto _ : state) {
            if (!emitirUma(l, state))
                break;
            state.ResumeTiming();
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
    state.counters["itens"] = Itens;
}
BENCHMARK(BM_NFCeEnviarFakeSefaz100Itens)->UseRealTime()->Unit(benchmark::kMillisecond);

// The documents' files written in one folder, counted as they happen. A file of record is written
// whole (QSaveFile): the first time its name appears by a create (the temporary file linked into
// place), afterwards by a rename over the old one; a file created or rewritten in place counts once
// when it is closed. The temporary files have names of their own and are not counted.
class GravacoesDocumento
{
public:
    explicit GravacoesDocumento(const QString& pasta)
        : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        inotify_add_watch(fd_, QFile::encodeName(pasta).constData(), IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE);
    }
    ~GravacoesDocumento() { ::close(fd_); }
    // The documents ("-nfe.xml") written since the last call.
    int novas()
    {
        int n = 0;
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t lidos = ::read(fd_, buffer, sizeof buffer);
            if (lidos <= 0)
                return n;
            for (ssize_t i = 0; i < lidos;) {
                const auto* evento = reinterpret_cast<const inotify_event*>(buffer + i);
                i += ssize_t(sizeof(inotify_event) + evento->len);
                const QByteArray nome = evento->len > 0 ? QByteArray(evento->name) : QByteArray();
                if (!nome.endsWith("-nfe.xml"))
                    continue;
                if (evento->mask & IN_CREATE) {
                    ++n;
                    criados_.insert(nome); // its close, when it was written in place, is the same write
                } else if (evento->mask & IN_MOVED_TO) {
                    ++n;
                    criados_.remove(nome);
                } else if ((evento->mask & IN_CLOSE_WRITE) && !criados_.remove(nome)) {
                    ++n; // an existing file written again in place
                }
            }
        }
    }

private:
    int fd_;
    QSet<QByteArray> criados_;
};

void BM_NFCeFechamentoPelaEsperaDaTela100Itens(benchmark::State& state)
{
    LojaNFCe& l = loja();
    fiscal::TFiscalNFe& nfe = l.pdv->FiscalNFe1();
    // The sale screen the cashier looks at, the wait window shown above it.
    QWidget tela;
    tela.resize(1024, 768);
    tela.show();
    QApplication::processEvents();
    l.presenter.setShowWindows(true);

    // One closing first, so the document's folder exists to be watched.
    l.reabrirComNovoNumero();
    if (!l.servico->NFCeEnviar(l.info())) {
        state.SkipWithError("not authorised");
        return;
    }
    GravacoesDocumento gravacoes(QFileInfo(nfe.NotasFiscais().Items(0).NomeArq()).path());
    std::atomic<int> antesDoEnvio{0};
    int acumuladoAntes = 0;
    l.sefaz.responder("/NFCe_SP_H/NFeAutorizacao", [&](const net::test::SeenRequest& pedido) {
        antesDoEnvio = gravacoes.novas(); // what was written before the request arrived
        return test::autorizarOEnviado("135250000000017")(pedido);
    });
    int assinaturas = 0;
    nfe.SSL().setAntesDeAssinar([&](QString&, const QString&, const QString&, const QString&, const QString&,
                                    const QString&) { ++assinaturas; });
    int fechamentos = 0;
    int gravadasDepois = 0;
    try {
        for (auto _ : state) {
            state.PauseTiming();
            l.reabrirComNovoNumero();
            gravacoes.novas();
            state.ResumeTiming();
            {
                const app::TEsperaSefaz aguardar(nfe, &tela, QStringLiteral("Enviando NFC-e"));
                if (!l.servico->NFCeEnviar(l.info())) {
                    state.SkipWithError("not authorised");
                    break;
                }
            }
            state.PauseTiming();
            ++fechamentos;
            acumuladoAntes += antesDoEnvio;
            gravadasDepois += gravacoes.novas();
            while (l.internet.waitForNewConnection(0))
                delete l.internet.nextPendingConnection();
            state.ResumeTiming();
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
    nfe.SSL().setAntesDeAssinar({});
    l.presenter.setShowWindows(false);
    l.sefaz.responder("/NFCe_SP_H/NFeAutorizacao", test::autorizarOEnviado("135250000000017"));
    const double n = std::max(1, fechamentos);
    state.counters["itens"] = Itens;
    state.counters["assinaturas"] = assinaturas / n;
    state.counters["gravacoes_antes"] = acumuladoAntes / n;
    state.counters["gravacoes_depois"] = gravadasDepois / n;
}
BENCHMARK(BM_NFCeFechamentoPelaEsperaDaTela100Itens)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_NFCeFechamentoRetentadoComDocumentosGuardados(benchmark::State& state)
{
    LojaNFCe& l = loja();
    const int guardados = bench::tamanho(int(state.range(0)));
    bench::guardarDocumentos(l.pdv->FiscalNFe1().Configuracoes().Arquivos().PathNFe, guardados);
    // A SEFAZ that remembers what it authorised, so the retry finds its document by the key.
    test::SefazQueLembra lembra(l.sefaz, "/NFCe_SP_H");
    const auto avisar = l.servico->OnNFCeError;
    l.servico->OnNFCeError = nullptr; // the lost answers are expected
    const auto descartarConexoes = [&] {
        while (l.internet.waitForNewConnection(0))
            delete l.internet.nextPendingConnection();
    };
    try {
        for (auto _ : state) {
            state.PauseTiming();
            // A closing whose answer is lost: SEFAZ authorised the document, the terminal saw an error.
            l.reabrirComNovoNumero();
            lembra.perderRespostas(1);
            l.servico->NFCeEnviar(l.info());
            descartarConexoes();
            state.ResumeTiming();
            if (!l.servico->NFCeEnviar(l.info())) {
                state.SkipWithError("not authorised");
                break;
            }
            state.PauseTiming();
            descartarConexoes();
            state.ResumeTiming();
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
    // Nothing answers through this benchmark's SEFAZ any more.
    l.servico->OnNFCeError = avisar;
    l.sefaz.responder("/NFCe_SP_H/NFeAutorizacao", test::autorizarOEnviado("135250000000017"));
    for (const char* servico : {"/NFCe_SP_H/NfeConsultaProtocolo", "/NFCe_SP_H/NFeRetAutorizacao"})
        l.sefaz.responder(servico, test::FakeSefaz::Resposta{404, {}});
    bench::guardarDocumentos(l.pdv->FiscalNFe1().Configuracoes().Arquivos().PathNFe, 0);
    state.counters["guardados"] = guardados;
}
BENCHMARK(BM_NFCeFechamentoRetentadoComDocumentosGuardados)
    ->Arg(0)
    ->Arg(100000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The fixture's sale cut down to its first items while a benchmark runs: the items past them wait
// in another sale (an open one of its own), and come back at the end.
struct VendaDeItens
{
    db::Database& banco;
    VendaDeItens(db::Database& aBanco, int aItens) : banco(aBanco)
    {
        executar(banco, QStringLiteral("UPDATE OR INSERT INTO VENDAS (CODIGO, EMPRESA, STATUS) VALUES (2, 1, 'ABERTO') "
                                       "MATCHING (CODIGO)"));
        executar(banco, QStringLiteral("UPDATE VENDAS_ITENS SET CODIGO = 2 WHERE CODIGO = 1 AND ITEM > %1").arg(aItens));
        executar(banco, QStringLiteral("UPDATE VENDAS SET VALORDINHEIRO = %1, TOTAL_NF = %1 WHERE CODIGO = 1").arg(aItens * 5));
    }
    ~VendaDeItens()
    {
        executar(banco, QStringLiteral("UPDATE VENDAS_ITENS SET CODIGO = 1 WHERE CODIGO = 2"));
        executar(banco, QStringLiteral("DELETE FROM VENDAS WHERE CODIGO = 2"));
        executar(banco, QStringLiteral("UPDATE VENDAS SET VALORDINHEIRO = %1, TOTAL_NF = %1 WHERE CODIGO = 1").arg(Itens * 5));
    }
};

// What a sale keeps of its authorised NFC-e beside it (VENDAS_DOCUMENTO_REGISTRO), in bytes per sale,
// for a sale of 4 and of 100 items: "guardados" what the row holds; "textos_inteiros" the signed and
// the authorised documents as their files hold them, which is what the row held when it kept each
// of them whole and plain. The time measured is the whole issuing of the NFC-e.
void BM_NFCeBytesGuardadosPorVenda(benchmark::State& state)
{
    LojaNFCe& l = loja();
    const int itens = int(state.range(0));
    db::Database& banco = app::dmConexao().DBConexao();
    const VendaDeItens venda(banco, itens);
    double guardados = 0;
    double inteiros = 0;
    int vendas = 0;
    try {
        for (auto _ : state) {
            if (!emitirUma(l, state))
                break;
            app::EmLeituraPropria(banco, [&](db::Transaction& t) {
                db::Query q(banco, t,
                            QStringLiteral("SELECT DOCUMENTO, PROCESSADO FROM VENDAS_DOCUMENTO_REGISTRO WHERE VENDA = 1"));
                q.open();
                if (q.eof())
                    return;
                const QByteArray documento = q.field(0).isNull() ? QByteArray() : q.field(0).asBytes();
                const QByteArray processado = q.field(1).isNull() ? QByteArray() : q.field(1).asBytes();
                guardados += double(documento.size() + processado.size());
                const QByteArray autorizado = app::TTextoGuardado::Expandir(processado);
                inteiros += double(app::TTextoGuardado::ExpandirAssinado(documento, autorizado).size() + autorizado.size());
            });
            ++vendas;
            state.ResumeTiming();
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
    state.counters["itens"] = itens;
    state.counters["guardados"] = vendas > 0 ? guardados / vendas : 0;
    state.counters["textos_inteiros"] = vendas > 0 ? inteiros / vendas : 0;
}
BENCHMARK(BM_NFCeBytesGuardadosPorVenda)->Arg(4)->Arg(100)->UseRealTime()->Unit(benchmark::kMillisecond);

// Before each NFC-e the company's and the terminals' fiscal settings are made what the database
// holds now (a CSC id saved on another terminal holds at the next document): the reload measured
// with nothing changed since the last one (0), with the company's CSC id changed before each (1,
// untimed, the new id checked to be the one the component uses), and with an NFC-e number drawn
// before each (2, untimed), as the checkout reads them after every sale.
void BM_NFCeRecarregarConfiguracao(benchmark::State& state)
{
    LojaNFCe& l = loja();
    const bool mudarCSC = state.range(0) == 1;
    const bool sortear = state.range(0) == 2;
    db::Database& banco = app::dmConexao().DBConexao();
    fiscal::TConfiguracoesNFe& cfg = l.pdv->FiscalNFe1().Configuracoes();
    int volta = 0;
    try {
        l.pdv->AtualizarConfiguracaoFiscal();
        for (auto _ : state) {
            QString esperado = QStringLiteral("000001");
            if (mudarCSC) {
                state.PauseTiming();
                esperado = QStringLiteral("%1").arg(2 + (++volta % 2), 6, 10, QLatin1Char('0'));
                executar(banco, QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFCE_IDCSC = '%1' WHERE EMPRESA = 1").arg(esperado));
                state.ResumeTiming();
            } else if (sortear) {
                state.PauseTiming();
                app::EmTransacaoPropria(banco, [](db::Transaction& t) { app::TUtilitarios::GetNumeroNFCe(t, 1); });
                state.ResumeTiming();
            }
            l.pdv->AtualizarConfiguracaoFiscal();
            if (cfg.Geral().IdCSC() != esperado) {
                state.SkipWithError("the CSC id saved is not the one used");
                break;
            }
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
    executar(banco, QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFCE_IDCSC = '000001' WHERE EMPRESA = 1"));
    l.pdv->AtualizarConfiguracaoFiscal();
    state.counters["csc_mudado"] = mudarCSC ? 1 : 0;
    state.counters["numero_sorteado"] = sortear ? 1 : 0;
}
BENCHMARK(BM_NFCeRecarregarConfiguracao)->Arg(0)->Arg(1)->Arg(2)->Iterations(200)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The plain send of the sale's document: built from the database, signed, checked against the
// schemas and sent to SEFAZ, nothing more (no settings read, no rule table, no record kept).
__attribute__((noinline)) bool enviarSimples(LojaNFCe& l)
{
    l.servico->PrepararVenda(l.info());
    l.servico->MontarNFCe(l.numeroAtual, false);
    fiscal::TFiscalNFe& nfe = l.pdv->FiscalNFe1();
    nfe.NotasFiscais().Assinar();
    nfe.NotasFiscais().Validar();
    nfe.WebServices().Enviar().Clear();
    nfe.WebServices().Retorno().Clear();
    return nfe.WebServices().Envia(QStringLiteral("1"), true, false);
}

// What the cashier waits for beyond SEFAZ: the whole issuing (NFCeEnviar) and the plain send of
// the same sale, interleaved in each round so both meet the same machine, for a sale of 4 and of
// 100 items: "envio_ms" and "simples_ms" their times, "espera_ms" the difference, "razao" the
// issuing over the plain send.
void BM_NFCeEsperaSobreEnvioSimples(benchmark::State& state)
{
    LojaNFCe& l = loja();
    const int itens = int(state.range(0));
    db::Database& banco = app::dmConexao().DBConexao();
    const VendaDeItens venda(banco, itens);
    const auto descartarConexoes = [&] {
        while (l.internet.waitForNewConnection(0))
            delete l.internet.nextPendingConnection();
    };
    qint64 envio = 0;
    qint64 simples = 0;
    int voltas = 0;
    try {
        for (auto _ : state) {
            state.PauseTiming();
            l.reabrirComNovoNumero();
            state.ResumeTiming();
            QElapsedTimer relogio;
            relogio.start();
            if (!enviarSimples(l)) {
                state.SkipWithError("plain send not authorised");
                break;
            }
            simples += relogio.nsecsElapsed();
            state.PauseTiming();
            descartarConexoes();
            l.reabrirComNovoNumero();
            state.ResumeTiming();
            relogio.restart();
            if (!l.servico->NFCeEnviar(l.info())) {
                state.SkipWithError("not authorised");
                break;
            }
            envio += relogio.nsecsElapsed();
            state.PauseTiming();
            descartarConexoes();
            ++voltas;
            state.ResumeTiming();
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
    const double n = std::max(1, voltas);
    state.counters["itens"] = itens;
    state.counters["envio_ms"] = envio / n / 1e6;
    state.counters["simples_ms"] = simples / n / 1e6;
    state.counters["espera_ms"] = (envio - simples) / n / 1e6;
    state.counters["razao"] = simples > 0 ? double(envio) / double(simples) : 0;
}
BENCHMARK(BM_NFCeEsperaSobreEnvioSimples)->Arg(4)->Arg(100)->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
