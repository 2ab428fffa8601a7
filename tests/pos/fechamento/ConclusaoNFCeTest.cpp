// The sale closing on a fiscal terminal against the fake SEFAZ on 127.0.0.1: the NFC-e number
// drawn once and kept across failed attempts, each failure shown and logged with what SEFAZ, the
// schema check or the connection said, the authorised sale booked in the shift, its order billed
// and the drawer opened; the store credit's instalment due today settled exactly when the sale's
// cash is booked, whatever SEFAZ answered or the terminal did; and the NF-e e-mails to the customer
// and to the accountant through the loopback mail sink.
#include "pos/nfce/NFCeFixture.h"
#include "support/SefazQueLembra.h"
#include "support/PdfTools.h"
#include "support/SmtpSink.h"
#include "support/TextoDeFalhaFiscal.h"

#include "app/configuracao/Criptografia.h"
#include "app/log/FrmStatus.h"
#include "app/log/LogComum.h"
#include "app/log/Retencao.h"
#include "app/principal/SinaisSistema.h"
#include "invoices/lista/FiltroListaNotas.h"
#include "invoices/nfce/ListaNFCe.h"
#include "invoices/nfce/TransmissaoNFCe.h"
#include "platform/ui/Presenter.h"
#include "finance/caixa/FechamentoCaixa.h"
#include "pos/fechamento/ConclusaoVenda.h"
#include "pos/fechamento/RelatorioCaixaPDV.h"
#include "support/ConferenciaLivros.h"
#include "pos/pagamento/FrmGeraParcelasPDV.h"
#include "pos/pagamento/FrmPgtoPDV.h"
#include "pos/pagamento/ParcelamentoPDV.h"
#include "pos/pagamento/RecuperacaoPDV.h"
#include "platform/core/PontoDeControle.h"
#include "pos/venda/VendaPDV.h"

#include <QLabel>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <cstring>

namespace tolv::test {
namespace {

using core::Currency;

class ConclusaoNFCeTest : public NFCeFixture
{
public:
    using NFCeFixture::avisos;
    using NFCeFixture::executar;

    void SetUp() override
    {
        NFCeFixture::SetUp();
        if (HasFatalFailure())
            return;
        executar(QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, NOME_TERMINAL, STATUS, DATA_ABRE_CAIXA) "
                                "VALUES (7, 1, 5, 'CAIXA01', 'ABERTO', CURRENT_DATE)"));
        executar(QStringLiteral("INSERT INTO PEDIDOS (CODIGO, EMPRESA, STATUS) VALUES (30, 1, 'ABERTO')"));
        executar(QStringLiteral("UPDATE VENDAS_ITENS SET VLR_BRUTO = 42.3, VLR_TOTAL = 42.3 WHERE CODIGO = 1"));
        executar(QStringLiteral("UPDATE VENDAS SET NUMERO_NOTAFISCAL = 0, NFE_CNF = NULL, ID_PEDIDO = 30, ID_CAIXA = 7, "
                                "CUPOM = 'SIM', OPERACAO = 'SAIDA' WHERE CODIGO = 1"));
        executar(QStringLiteral("UPDATE CONFIG_TERMINAIS SET ABRIRGAVETA = 'SIM' WHERE NOME = 'CAIXA01'"));
        recarregarSessao();
        servicosIni = lerArquivo(pdv->FiscalNFe1().Configuracoes().Arquivos().IniServicos());

        retomarVendaPendente(venda_);
    }

    void TearDown() override
    {
        venda_.reset();
        NFCeFixture::TearDown();
    }

    static QByteArray lerArquivo(const QString& caminho)
    {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The SEFAZ address pointed at a closed port, or back at the fake.
    void sefazRecusando(bool recusar)
    {
        fiscal::TFiscalNFe& nfe = pdv->FiscalNFe1();
        QByteArray ini = servicosIni;
        if (recusar) {
            QTcpServer fechado;
            fechado.listen(QHostAddress::LocalHost, 0);
            const quint16 porta = fechado.serverPort();
            fechado.close();
            // The same catalogue with the authorisation at a port nobody listens on.
            ini.replace(QRegularExpression(QStringLiteral("NFeAutorizacao_4.00=[^\n]*")).match(QString::fromUtf8(ini)).captured(0).toUtf8(),
                        "NFeAutorizacao_4.00=https://127.0.0.1:" + QByteArray::number(porta) + "/x");
        }
        gravarArquivo(nfe.Configuracoes().Arquivos().IniServicos(), ini);
        // The catalogue read before is read again from the file.
        nfe.Configuracoes().WebServices().Params.clear();
        nfe.LerParamsIni(false);
    }

    // The time SEFAZ is given to answer.
    void tempoLimite(int ms) { pdv->FiscalNFe1().Configuracoes().WebServices().setTimeOut(ms); }

    // F5 paid with 50,00 in cash, on the sale screen given.
    bool concluir(QWidget* tela = nullptr)
    {
        pos::TConclusaoVenda conclusao(*venda_, tela);
        conclusao.ExibirPagamento = [](pos::TFrmPgtoPDV& t) {
            t.Totais().FDinheiro = Currency(50);
            t.Totais().AtualizarTotais();
            return int(QDialog::Accepted);
        };
        return conclusao.ConcluirVenda();
    }

    void autorizar()
    {
        const int numero = venda(QStringLiteral("NUMERO_NOTAFISCAL")).toInt();
        const int cnf = venda(QStringLiteral("NFE_CNF")).toInt();
        responderAutorizacao(respostaAutorizacao(
            104, "Lote processado", protNFe(chave(numero, cnf), 100, "Autorizado o uso da NF-e", "135250000000099")));
    }

    // The sale holding number 701 and its key's code, as an earlier closing drew them.
    void numeroSorteado()
    {
        executar(QStringLiteral("UPDATE VENDAS SET NUMERO_NOTAFISCAL = 701, NFE_CNF = :P0 WHERE CODIGO = 1"), {kCNF});
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFCE_SEQUENCIA = 701 WHERE EMPRESA = 1"));
    }

    QStringList titulos() const
    {
        QStringList t;
        for (const QString& a : avisos())
            t << a.section(QLatin1Char('|'), 0, 0);
        return t;
    }

    std::unique_ptr<pos::TVendaPDV> venda_;
    QByteArray servicosIni;
};

TEST_F(ConclusaoNFCeTest, RefusedThenAuthorisedKeepsTheNumberBooksTheSaleBillsTheOrderAndOpensTheDrawer)
{
    sefazRecusando(true);
    EXPECT_FALSE(concluir());
    EXPECT_EQ(titulos(), QStringList{QStringLiteral("Erro NFC-e")}) << avisos().join('\n').toStdString();
    EXPECT_EQ(venda(QStringLiteral("STATUS")), QStringLiteral("ABERTO"));
    EXPECT_EQ(lerUm(QStringLiteral("SELECT NUMERO_NOTAFISCAL FROM VENDAS WHERE CODIGO = 1")), QStringLiteral("701"));
    EXPECT_EQ(lerUm(QStringLiteral("SELECT VALORRECEBIDO FROM VENDAS WHERE CODIGO = 1")), QStringLiteral("50"));
    EXPECT_EQ(lerUm(QStringLiteral("SELECT COUNT(*) FROM CAIXA_MOVIMENTO")), QStringLiteral("0"));
    EXPECT_EQ(lerUm(QStringLiteral("SELECT STATUS FROM PEDIDOS WHERE CODIGO = 30")), QStringLiteral("ABERTO"));
    EXPECT_TRUE(venda_->VendaIniciada());
    EXPECT_TRUE(venda_->PagamentoIniciado());
    EXPECT_EQ(venda_->NumeroNFCe(), 701);

    sefazRecusando(false);
    autorizar();
    QFile::remove(portaImpressora());
    presenter.clear();
    EXPECT_TRUE(concluir()) << avisos().join('\n').toStdString();

    EXPECT_EQ(lerUm(QStringLiteral("SELECT STATUS || '|' || NFE_TRANSMITIDO || '|' || NUMERO_NOTAFISCAL FROM VENDAS "
                                   "WHERE CODIGO = 1")),
              QStringLiteral("TRANSMITIDO|SIM|701"));
    EXPECT_EQ(lerUm(QStringLiteral("SELECT NFCE_SEQUENCIA FROM CONFIG_EMPRESAS WHERE EMPRESA = 1")), QStringLiteral("701"));
    EXPECT_EQ(linhas(QStringLiteral("SELECT ESPECIE, VLR_CREDITO FROM CAIXA_MOVIMENTO WHERE ID_VENDA = 1 AND ID_CAIXA = 7")),
              QStringList{QStringLiteral("DINHEIRO|42.3")});
    EXPECT_EQ(lerUm(QStringLiteral("SELECT STATUS FROM PEDIDOS WHERE CODIGO = 30")), QStringLiteral("FATURADO"));
    EXPECT_TRUE(lerArquivo(portaImpressora()).contains(QByteArray("\x1bp\x00", 3))) << "the drawer pulse";
    EXPECT_FALSE(venda_->VendaIniciada());
    EXPECT_FALSE(titulos().contains(QStringLiteral("Erro Crítico"))) << avisos().join('\n').toStdString();
}

// While SEFAZ takes its time to answer, the sale screen goes on processing its events (its clock
// ticks) with the wait window shown above it, owned by the screen, saying which document it waits
// for: the test's own timer, run only by those events, looks at it while the answer is held back,
// and only then lets SEFAZ answer. A stop request (SIGTERM) that arrives meanwhile and the boxes
// of the screen's timers wait until the closing has written SEFAZ's answer.
TEST_F(ConclusaoNFCeTest, WhileSefazTakesItsTimeTheWaitWindowIsSeenAboveTheSaleAndAStopWaitsForTheAnswer)
{
    numeroSorteado();
    presenter.setShowWindows(true);
    QWidget tela; // the sale screen
    tela.setGeometry(0, 0, 1024, 768);
    tela.show();
    std::atomic<bool> chegou{false};
    std::atomic<bool> liberado{false};
    const QByteArray corpo = respostaAutorizacao(
        104, "Lote processado", protNFe(chave(701), 100, "Autorizado o uso da NF-e", "135250000000099"));
    sefaz.responder("/NFCe_SP_H/NFeAutorizacao", [&](const net::test::SeenRequest&) {
        chegou = true;
        // Held until the screen has been seen waiting (at most the double's longest delay).
        for (int i = 0; i < FakeSefaz::kAtrasoMaximoMs / 20 && !liberado; ++i)
            QThread::msleep(20);
        return FakeSefaz::Resposta{200, corpo};
    });
    // The program's stop on a signal, as the main window's: what it finds of the sale then.
    QStringList encerramentos;
    app::TSinaisSistema sinais([&](int) { encerramentos << venda(QStringLiteral("STATUS || '|' || NFE_TRANSMITIDO")); });
    QStringList caixas;
    QString visto;
    bool visivel = false;
    bool daTela = false;
    bool acima = false;
    QTimer relogio;
    relogio.setInterval(10);
    QObject::connect(&relogio, &QTimer::timeout, [&] {
        if (!chegou || liberado)
            return;
        const app::TFrmStatus* espera = app::TFrmStatus::InstanciaExistente();
        visto = espera ? espera->lblStatus->text() : QString();
        visivel = espera && espera->isVisible();
        daTela = espera && espera->isWindow() && espera->parentWidget() == &tela;
        acima = espera && espera->windowFlags().testFlag(Qt::Tool);
        // A timer's box and the session's end, while the answer is awaited.
        app::TRetencao::QuandoLivre([&] { caixas << QStringLiteral("certificado"); });
        ::raise(SIGTERM);
        liberado = true;
    });
    relogio.start();
    EXPECT_TRUE(concluir(&tela)) << avisos().join('\n').toStdString();
    relogio.stop();
    liberado = true;
    EXPECT_EQ(visto, QStringLiteral("Enviando a NFC-e nº 701 à SEFAZ e aguardando a resposta..."));
    EXPECT_TRUE(visivel);
    EXPECT_TRUE(daTela) << "a window of the sale screen";
    EXPECT_TRUE(acima) << "a tool window, which the window manager keeps above its owner";
    EXPECT_TRUE(encerramentos.isEmpty()) << "nothing cuts the closing short";
    EXPECT_TRUE(caixas.isEmpty());
    QTest::qWait(50);
    EXPECT_EQ(encerramentos, QStringList{QStringLiteral("TRANSMITIDO|SIM")}) << "the stop once SEFAZ's answer is written";
    EXPECT_EQ(caixas, QStringList{QStringLiteral("certificado")});
    EXPECT_EQ(venda(QStringLiteral("STATUS || '|' || NUMERO_NOTAFISCAL")), QStringLiteral("TRANSMITIDO|701"));
    EXPECT_EQ(linhas(QStringLiteral("SELECT ESPECIE FROM CAIXA_MOVIMENTO WHERE ID_VENDA = 1")), QStringList{QStringLiteral("DINHEIRO")});
}

// SEFAZ took the lot and is still processing it: nothing failed, so the cashier is warned under a
// heading that says so, never under "Erro NFC-e", and the sale stays open for F5 to complete it.
TEST_F(ConclusaoNFCeTest, ALotSefazIsStillProcessingIsAWarningNotAFailure)
{
    numeroSorteado();
    test::SefazQueLembra lembra(sefaz, "/NFCe_SP_H");
    lembra.receberLotes(1, 1000);
    EXPECT_FALSE(concluir());
    ASSERT_EQ(avisos().size(), 1) << avisos().join('\n').toStdString();
    EXPECT_TRUE(avisos()[0].startsWith(QStringLiteral("NFC-e em processamento|"))) << avisos()[0].toStdString();
    EXPECT_TRUE(avisos()[0].contains(QStringLiteral("ainda está processando o lote"))) << avisos()[0].toStdString();
    EXPECT_FALSE(avisos()[0].contains(QStringLiteral("Falha"))) << avisos()[0].toStdString();
    EXPECT_EQ(venda(QStringLiteral("STATUS")), QStringLiteral("ABERTO"));
    EXPECT_EQ(lembra.envios(), 1);
}

// A failed document: the one message the cashier is shown, under "Erro NFC-e" (and the log
// keeps), at each of two closings, with the number and the key the sale drew at its first one:
// what failed, in SEFAZ's code and reason, the schema's item and field or the connection in words,
// and what the cashier can do.
struct CasoFalha
{
    const char* nome;
    std::function<void(ConclusaoNFCeTest&)> preparar;
    QStringList trechos; // parts of the "Erro NFC-e" text
    QStringList ausentes = {}; // parts it must not have
};

void PrintTo(const CasoFalha& caso, std::ostream* os) { *os << caso.nome; }

// The first eight groups of four of the key of NFC-e 701 (up to its number), in groups: its random
// code is the sale's own.
QString chaveSemCodigo() { return test::ChaveEmGrupos(NFCeFixture::chave(701)).left(39); }

class FalhaNFCeTest : public ConclusaoNFCeTest, public ::testing::WithParamInterface<CasoFalha>
{
public:
    QStringList errosNFCe() const
    {
        QStringList textos;
        for (const QString& a : avisos())
            if (a.startsWith(QStringLiteral("Erro NFC-e|")))
                textos << a.section(QLatin1Char('|'), 1);
        return textos;
    }
};

TEST_P(FalhaNFCeTest, TheCashierIsToldWhyAndTheSaleKeepsItsNumber)
{
    GetParam().preparar(*this);
    QString cnf;
    for (int tentativa = 1; tentativa <= 2; ++tentativa) {
        presenter.clear();
        EXPECT_FALSE(concluir());
        const QStringList erros = errosNFCe();
        ASSERT_EQ(avisos().size(), 1) << avisos().join('\n').toStdString();
        ASSERT_EQ(erros.size(), 1) << avisos().join('\n').toStdString();
        EXPECT_TRUE(erros.first().startsWith(QStringLiteral("Falha ao processar NFC-e: \n")));
        for (const QString& trecho : GetParam().trechos)
            EXPECT_TRUE(erros.join('\n').contains(trecho)) << trecho.toStdString() << " in " << erros.join('\n').toStdString();
        for (const QString& trecho : GetParam().ausentes)
            EXPECT_FALSE(erros.join('\n').contains(trecho)) << trecho.toStdString() << " in " << erros.join('\n').toStdString();
        EXPECT_FALSE(erros.first().contains(QLatin1String("HTTP 0"))) << erros.first().toStdString();
        EXPECT_TRUE(test::TextoDeFalhaFiscal(erros.first()));

        EXPECT_EQ(venda(QStringLiteral("STATUS || '|' || NUMERO_NOTAFISCAL")), QStringLiteral("ABERTO|701"));
        EXPECT_EQ(lerUm(QStringLiteral("SELECT NFCE_SEQUENCIA FROM CONFIG_EMPRESAS WHERE EMPRESA = 1")), QStringLiteral("701"));
        if (tentativa == 1)
            cnf = venda(QStringLiteral("NFE_CNF"));
        EXPECT_EQ(venda(QStringLiteral("NFE_CNF")), cnf) << "the same key at every attempt";
        EXPECT_EQ(venda_->NumeroNFCe(), 701);
    }
    const QStringList log = linhasDoArquivo(app::TLogComum::ArquivoLogDiario(*ambiente.agora));
    for (const QString& trecho : GetParam().trechos)
        EXPECT_GE(log.filter(trecho).size(), 2) << trecho.toStdString() << " logged at each attempt";
}

INSTANTIATE_TEST_SUITE_P(
    Tabela, FalhaNFCeTest,
    ::testing::Values(
        CasoFalha{"Rejeicao539",
                  [](ConclusaoNFCeTest& f) {
                      // The number and key drawn before, so that the answer names them.
                      f.numeroSorteado();
                      f.responderAutorizacao(respostaAutorizacao(
                          104, "Lote processado",
                          protNFe(NFCeFixture::chave(701), 539,
                                  "Rejeicao: Duplicidade de NF-e, com diferenca na Chave de Acesso [chNFe:"
                                  "35250311222333000181650010000007011234567890]",
                                  "")));
                  },
                  {QStringLiteral("A SEFAZ recusou a NFC-e nº 701: 539 - Rejeicao: Duplicidade de NF-e, com diferenca na "
                                  "Chave de Acesso [chNFe:3525 0311 2223 3300 0181 6500 1000 0007 0112 3456 7890]"),
                   QStringLiteral("Corrija o que a SEFAZ apontou e conclua a venda de novo (F5): ela continua aberta com "
                                  "a NFC-e nº 701.")}},
        CasoFalha{"Rejeicao704",
                  [](ConclusaoNFCeTest& f) {
                      f.numeroSorteado();
                      f.responderAutorizacao(respostaAutorizacao(
                          104, "Lote processado",
                          protNFe(NFCeFixture::chave(701), 704, "Rejeicao: NFC-e com Data-Hora de emissao atrasada", "")));
                  },
                  {QStringLiteral("A SEFAZ recusou a NFC-e nº 701: 704 - Rejeicao: NFC-e com Data-Hora de emissao atrasada")}},
        // A value the rule table lets through and the schema refuses.
        CasoFalha{"SchemaUnidade",
                  [](ConclusaoNFCeTest& f) {
                      f.executar(QStringLiteral("UPDATE VENDAS_ITENS SET UND = 'UNIDADE' WHERE CODIGO = 1 AND ITEM = 1"));
                  },
                  {QStringLiteral("A NFC-e nº 701 não passou na validação do schema: item 1, campo uCom"),
                   QStringLiteral("Corrija o cadastro indicado e conclua a venda de novo (F5)")}},
        CasoFalha{"ProtocoloDeOutraChave",
                  [](ConclusaoNFCeTest& f) {
                      // SEFAZ answers "authorised" with the protocol of another document.
                      f.numeroSorteado();
                      f.responderAutorizacao(respostaAutorizacao(
                          104, "Lote processado",
                          protNFe(NFCeFixture::chave(701, NFCeFixture::kCNF + 1), 100, "Autorizado o uso da NF-e",
                                  "135250000000099")));
                      // Asked before the retry, SEFAZ does not know the key sent.
                      f.responderConsulta(respostaConsulta(217, "Rejeicao: NF-e nao consta na base de dados da SEFAZ",
                                                           NFCeFixture::chave(701)));
                  },
                  {QStringLiteral("A NFC-e nº 701 não foi autorizada: "), QStringLiteral("Protocolo recebido para a chave "),
                   QStringLiteral(", que não é a de nenhum documento enviado.")}},
        CasoFalha{"ConexaoRecusada", [](ConclusaoNFCeTest& f) { f.sefazRecusando(true); },
                  {QStringLiteral("A NFC-e nº 701 não chegou à SEFAZ: A conexão com a SEFAZ foi recusada"),
                   QStringLiteral("Nada foi autorizado. Verifique a conexão com a internet e conclua a venda de novo (F5).")},
                  {QStringLiteral("pode ter sido")}},
        CasoFalha{"SemResposta",
                  [](ConclusaoNFCeTest& f) {
                      // The answer lost on its way (a gateway's error); SEFAZ never took the document,
                      // as its query says before the second closing.
                      f.sefaz.responder("/NFCe_SP_H/NFeAutorizacao", {502, "Bad Gateway"});
                      f.responderConsulta(respostaConsulta(217, "Rejeicao: NF-e nao consta na base de dados da SEFAZ",
                                                           NFCeFixture::chave(701)));
                  },
                  {QStringLiteral("A NFC-e nº 701 (chave %1 ").arg(chaveSemCodigo()),
                   QStringLiteral(") foi enviada, mas a resposta da SEFAZ não chegou: A SEFAZ respondeu com o erro HTTP 502."),
                   QStringLiteral("A NFC-e pode ter sido autorizada pela SEFAZ. Conclua a venda de novo (F5) para "
                                  "consultar a sua situação")}},
        CasoFalha{"TempoEsgotado",
                  [](ConclusaoNFCeTest& f) {
                      f.tempoLimite(1000);
                      f.sefaz.responder("/NFCe_SP_H/NFeAutorizacao", FakeSefaz::Resposta{200, {}, true});
                      f.responderConsulta(respostaConsulta(217, "Rejeicao: NF-e nao consta na base de dados da SEFAZ",
                                                           NFCeFixture::chave(701)));
                  },
                  {QStringLiteral("(chave %1 ").arg(chaveSemCodigo()),
                   QStringLiteral(") foi enviada, mas a resposta da SEFAZ não chegou: A SEFAZ não respondeu em 1 s."),
                   QStringLiteral("pode ter sido autorizada"), QStringLiteral("(F5)")}},
        CasoFalha{"SemRespostaEConsultaFalha",
                  [](ConclusaoNFCeTest& f) {
                      // The answer lost, and at the next closing SEFAZ's query fails as well: the
                      // document may be authorised, and nothing is sent again.
                      f.sefaz.responder("/NFCe_SP_H/NFeAutorizacao", {502, "Bad Gateway"});
                      f.sefaz.responder("/NFCe_SP_H/NfeConsultaProtocolo", {502, "Bad Gateway"});
                  },
                  {QStringLiteral("(chave %1 ").arg(chaveSemCodigo()),
                   QStringLiteral("A SEFAZ respondeu com o erro HTTP 502."),
                   QStringLiteral("A NFC-e pode ter sido autorizada pela SEFAZ."), QStringLiteral("(F5)")}}),
    [](const ::testing::TestParamInfo<CasoFalha>& i) { return std::string(i.param.nome); });

// A Simples Nacional shop's product saved without a CSOSN: the closing stops before anything is
// sent, telling the cashier which item and product and what to fill in; once the product has its
// CSOSN the same sale, with the same number, is authorised.
TEST_F(ConclusaoNFCeTest, ASimplesProductWithoutCsosnIsNamedAndOnceGivenTheSaleIsAuthorised)
{
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET REGIME_TRIB = 1 WHERE EMPRESA = 1"));
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ID_CSOSN_ICMS = NULL WHERE CODIGO = 10"));
    recarregarSessao();
    numeroSorteado();

    EXPECT_FALSE(concluir());
    EXPECT_TRUE(avisos().contains(QStringLiteral(
        "Atenção|[ Item 1 - CSOSN ] Código de Situação da Operação – Simples Nacional - Nenhum valor informado: o "
        "produto 10 - ARROZ TIPO 1 5KG não tem CSOSN. Informe o CSOSN no cadastro do produto antes de emitir a NFC-e.")))
        << avisos().join('\n').toStdString();
    EXPECT_EQ(pedidosEm("/NFCe_SP_H/NFeAutorizacao"), 0);
    EXPECT_EQ(venda(QStringLiteral("STATUS || '|' || NUMERO_NOTAFISCAL")), QStringLiteral("ABERTO|701"));
    EXPECT_TRUE(venda_->VendaIniciada());

    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ID_CSOSN_ICMS = 102 WHERE CODIGO = 10"));
    autorizar();
    presenter.clear();
    EXPECT_TRUE(concluir()) << avisos().join('\n').toStdString();
    EXPECT_EQ(venda(QStringLiteral("STATUS || '|' || NUMERO_NOTAFISCAL")), QStringLiteral("TRANSMITIDO|701"));
    QFile xml(venda(QStringLiteral("NFE_ARQUIVO")).trimmed());
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly)) << xml.fileName().toStdString();
    EXPECT_TRUE(xml.readAll().contains("<ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102>"));
}

// The same for a normal-regime shop's product saved without an ICMS CST: it would go out as CST 00.
TEST_F(ConclusaoNFCeTest, ANormalRegimeProductWithoutCstIsNamedAndNothingIsSent)
{
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET REGIME_TRIB = 3 WHERE EMPRESA = 1"));
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ID_CST_ICMS = NULL WHERE CODIGO = 10"));
    recarregarSessao();
    numeroSorteado();

    EXPECT_FALSE(concluir());
    EXPECT_TRUE(avisos().contains(QStringLiteral(
        "Atenção|[ Item 1 - CST ] Código de Situação Tributária do ICMS - Nenhum valor informado: o produto 10 - "
        "ARROZ TIPO 1 5KG não tem CST do ICMS. Informe o CST do ICMS no cadastro do produto antes de emitir a NFC-e.")))
        << avisos().join('\n').toStdString();
    EXPECT_EQ(pedidosEm("/NFCe_SP_H/NFeAutorizacao"), 0);
    EXPECT_EQ(venda(QStringLiteral("STATUS || '|' || NUMERO_NOTAFISCAL")), QStringLiteral("ABERTO|701"));
    EXPECT_TRUE(venda_->VendaIniciada());
}

// A terminal left on the receipt-printer DANFCe (the column's default) without a printer port, as a
// new terminal starts: authorised or issued offline, the sale concludes, its DANFCe is saved as a
// PDF and the cashier is told where.
void DANFCeSalvoSemPorta(ConclusaoNFCeTest& f, bool aOnline)
{
    // The drawer is left set to open: with no printer it has nowhere to open from, and no error follows.
    f.executar(QStringLiteral("UPDATE CONFIG_TERMINAIS SET NFCE_DANFE = 'ESCPOS', PORTAESCPOS = NULL, "
                              "ABRIRGAVETA = 'SIM' WHERE NOME = 'CAIXA01'"));
    f.recarregarSessao();
    f.numeroSorteado();
    if (aOnline)
        f.autorizar();
    else
        f.conectado(false);
    ASSERT_TRUE(f.concluir()) << f.avisos().join('\n').toStdString();
    EXPECT_EQ(f.venda(QStringLiteral("STATUS")), aOnline ? QStringLiteral("TRANSMITIDO") : QStringLiteral("CONTIGENCIA"));
    const QString prefixo = QStringLiteral("Impressão NFC-e|Este terminal não tem impressora de cupom (porta em branco nas "
                                           "configurações do terminal).\nO DANFCe da NFC-e nº 701 foi salvo em:\n");
    QString pdf;
    for (const QString& a : f.avisos())
        if (a.startsWith(prefixo))
            pdf = a.mid(prefixo.size());
    ASSERT_TRUE(pdf.endsWith(QStringLiteral(".pdf"))) << f.avisos().join('\n').toStdString();
    QFile arquivo(pdf);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly)) << pdf.toStdString();
    EXPECT_EQ(arquivo.read(4), QByteArray("%PDF"));
    EXPECT_FALSE(f.avisos().join('\n').contains(QStringLiteral("Erro Crítico"))) << f.avisos().join('\n').toStdString();
    // the roll's page is as long as the document, not a fixed 400 mm of paper mostly blank
    const QStringList tamanho = report::test::pdfInfo(pdf).value(QStringLiteral("Page size")).split(QLatin1Char(' '));
    ASSERT_GE(tamanho.size(), 3) << pdf.toStdString();
    EXPECT_LT(tamanho[2].toDouble(), 700.0) << "page height in points";
}

TEST_F(ConclusaoNFCeTest, WithoutAPrinterPortTheAuthorisedDANFCeIsSavedAndTheCashierToldWhere)
{
    DANFCeSalvoSemPorta(*this, true);
}

TEST_F(ConclusaoNFCeTest, WithoutAPrinterPortTheOfflineDANFCeIsSavedAndTheCashierToldWhere)
{
    DANFCeSalvoSemPorta(*this, false);
}

// SEFAZ denies the document (302): it is the sale's all the same (printed, as the service's tests
// show), its number kept and listed as denied, and the sale concludes.
TEST_F(ConclusaoNFCeTest, ADeniedNFCeIsPrintedKeptAsDeniedAndTheSaleConcludes)
{
    numeroSorteado();
    const QString chaveNegada = chave(701);
    responderAutorizacao(respostaAutorizacao(
        104, "Lote processado",
        protNFe(chaveNegada, 302, "Uso Denegado: Irregularidade fiscal do destinatario", "135250000000302")));

    EXPECT_TRUE(concluir()) << avisos().join('\n').toStdString();

    EXPECT_EQ(venda(QStringLiteral("STATUS || '|' || NFE_TRANSMITIDO || '|' || NFE_SITUACAOCODIGO || '|' || "
                                   "NUMERO_NOTAFISCAL || '|' || NFE_CHAVEACESSO || '|' || NFE_PROTOCOLOUSO || '|' || "
                                   "NFE_SITUACAOSEFAZ")),
              QStringLiteral("DENEGADO|NAO|302|701|%1|135250000000302|Uso Denegado: Irregularidade fiscal do destinatario")
                  .arg(chaveNegada));
    EXPECT_EQ(lerUm(QStringLiteral("SELECT NFCE_SEQUENCIA FROM CONFIG_EMPRESAS WHERE EMPRESA = 1")), QStringLiteral("701"));
    QFile xml(venda(QStringLiteral("NFE_ARQUIVO")).trimmed());
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly)) << xml.fileName().toStdString();
    EXPECT_TRUE(xml.readAll().contains("<nProt>135250000000302</nProt>"));
    EXPECT_FALSE(venda_->VendaIniciada());
    // The cashier is told of the denial, once, in SEFAZ's words; nothing says "autorizada".
    EXPECT_EQ(avisos(), QStringList{QStringLiteral("Erro NFC-e|A SEFAZ denegou a NFC-e nº 701: 302 - Uso Denegado: "
                                                   "Irregularidade fiscal do destinatario\nO número fica registrado "
                                                   "como denegado e a venda foi concluída.")});

    // Listed under "Denegado" of the NFC-e management.
    const invoices::TDefinicaoListaNotas lista = invoices::DefinicaoListaNFCe();
    QStringList codigos;
    for (const QString& c : lista.CodigosAbas.last())
        codigos << QLatin1Char('\'') + c + QLatin1Char('\'');
    QString sql = lista.SqlBase + QStringLiteral(" AND NFE.CODIGO = 1 AND NFE.NFE_SITUACAO_CODIGO IN (%1)")
                                      .arg(codigos.join(QLatin1Char(',')));
    sql.replace(QStringLiteral("NFE.*, PES.NOME, PES.EMAIL"), QStringLiteral("NFE.NOTAFISCAL"));
    EXPECT_EQ(lerUm(sql), QStringLiteral("701"));

    // Sold in no figure, its cash in the drawer: F7 and the closing of the shift agree on it, and
    // the books with them.
    db::Transaction t(banco());
    t.start();
    const pos::TDadosRelatorioCaixa f7 = pos::TRelatorioCaixaPDV::Ler(t, {1, 0, 7, QDate::currentDate()});
    t.commit();
    EXPECT_EQ(f7.QtdVendas, 0);
    EXPECT_EQ(f7.Dinheiro.formatBR(2), "42,30");
    finance::TContextoCaixa contexto;
    contexto.Empresa = 1;
    EXPECT_EQ(finance::TFechamentoCaixa(banco(), contexto).CarregarDados(7).Especies.Dinheiro.formatBR(2), "42,30");
    EXPECT_TRUE(LivrosEmOrdem(banco()));
}

// A sale closed again after a failed attempt keeps the payments it recorded, the change included,
// on its document and its receipt.
TEST_F(ConclusaoNFCeTest, ARetriedSaleKeepsItsCashAndChange)
{
    sefazRecusando(true);
    EXPECT_FALSE(concluir());
    EXPECT_EQ(venda(QStringLiteral("CAST(VALORDINHEIRO AS NUMERIC(15, 2)) || '|' || CAST(TROCO AS NUMERIC(15, 2))")),
              QStringLiteral("42.30|7.70"));

    sefazRecusando(false);
    autorizar();
    presenter.clear();
    // The payment screen shown again with what the sale recorded, confirmed as it is.
    pos::TConclusaoVenda conclusao(*venda_);
    conclusao.ExibirPagamento = [](pos::TFrmPgtoPDV& t) {
        t.Totais().AtualizarTotais();
        return int(QDialog::Accepted);
    };
    EXPECT_TRUE(conclusao.ConcluirVenda()) << avisos().join('\n').toStdString();

    EXPECT_EQ(venda(QStringLiteral("STATUS || '|' || CAST(VALORRECEBIDO AS NUMERIC(15, 2)) || '|' || "
                                   "CAST(VALORDINHEIRO AS NUMERIC(15, 2)) || '|' || CAST(TROCO AS NUMERIC(15, 2))")),
              QStringLiteral("TRANSMITIDO|50.00|42.30|7.70"));
    QFile xml(venda(QStringLiteral("NFE_ARQUIVO")).trimmed());
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly)) << xml.fileName().toStdString();
    const QByteArray texto = xml.readAll();
    EXPECT_TRUE(texto.contains("<tPag>01</tPag><vPag>50.00</vPag>")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("<vTroco>7.70</vTroco>")) << texto.toStdString();
    EXPECT_EQ(linhas(QStringLiteral("SELECT ESPECIE, VLR_CREDITO FROM CAIXA_MOVIMENTO WHERE ID_VENDA = 1")),
              QStringList{QStringLiteral("DINHEIRO|42.3")});
}

// F5 again on a sale whose NFC-e may be at SEFAZ (its answer lost): its payments are those of the
// document sent. The payment screen is not offered again, so what a cashier would change there
// (debit instead of cash, less received) is never written nor booked; the sale is concluded with
// the document SEFAZ holds and the shift books what its <pag> says.
TEST_F(ConclusaoNFCeTest, F5AgainOnASaleSefazMayHoldBooksItsDocumentsPayments)
{
    numeroSorteado();
    test::SefazQueLembra lembra(sefaz, "/NFCe_SP_H");
    lembra.perderRespostas(1);
    EXPECT_FALSE(concluir());
    ASSERT_EQ(lembra.autorizadosDoNumero(701), 1);
    EXPECT_EQ(venda(QStringLiteral("STATUS")), QStringLiteral("ABERTO"));

    struct CasoPagamento
    {
        const char* nome;
        std::function<void(pos::TTotaisPagamento&)> mudar;
    };
    for (const CasoPagamento& caso : {CasoPagamento{"debito", [](pos::TTotaisPagamento& t) {
                                                        t.FDinheiro = Currency();
                                                        t.FDebito = Currency::fromDouble(42.30);
                                                    }},
                                      CasoPagamento{"menos dinheiro", [](pos::TTotaisPagamento& t) {
                                                        t.FDinheiro = Currency(30);
                                                        t.FPIX = Currency::fromDouble(12.30);
                                                    }}}) {
        SCOPED_TRACE(caso.nome);
        int exibida = 0;
        presenter.clear();
        pos::TConclusaoVenda conclusao(*venda_);
        conclusao.ExibirPagamento = [&](pos::TFrmPgtoPDV& t) {
            ++exibida;
            caso.mudar(t.Totais());
            t.Totais().AtualizarTotais();
            return int(QDialog::Accepted);
        };
        if (std::string(caso.nome) == "debito") {
            // Still unconfirmed (no connection): nothing changes, the sale waits.
            conectado(false);
            EXPECT_FALSE(conclusao.ConcluirVenda());
            conectado(true);
        } else {
            EXPECT_TRUE(conclusao.ConcluirVenda()) << avisos().join('\n').toStdString();
        }
        EXPECT_EQ(exibida, 0) << "the payment screen was offered again";
    }

    EXPECT_EQ(lembra.envios(), 1);
    ASSERT_EQ(lembra.documentos().size(), 1);
    const QString pag = QString::fromUtf8(lembra.documentos().first().nfe);
    EXPECT_TRUE(pag.contains(QStringLiteral("<tPag>01</tPag><vPag>50.00</vPag>"))) << pag.toStdString();
    EXPECT_TRUE(pag.contains(QStringLiteral("<vTroco>7.70</vTroco>"))) << pag.toStdString();
    EXPECT_EQ(venda(QStringLiteral("STATUS || '|' || CAST(VALORRECEBIDO AS NUMERIC(15, 2)) || '|' || "
                                   "CAST(VALORDINHEIRO AS NUMERIC(15, 2)) || '|' || CAST(TROCO AS NUMERIC(15, 2)) || '|' || "
                                   "CAST(COALESCE(VALORCARTAODEBITO, 0) AS NUMERIC(15, 2)) || '|' || "
                                   "CAST(COALESCE(VLR_PIX, 0) AS NUMERIC(15, 2))")),
              QStringLiteral("TRANSMITIDO|50.00|42.30|7.70|0.00|0.00"));
    EXPECT_EQ(linhas(QStringLiteral("SELECT ESPECIE, VLR_CREDITO FROM CAIXA_MOVIMENTO WHERE ID_VENDA = 1")),
              QStringList{QStringLiteral("DINHEIRO|42.3")});
    EXPECT_TRUE(LivrosEmOrdem(banco()));
}

// A credit card form and a store-credit form with a 10 % surcharge over the NFC-e sale of 42,30:
// the surcharge is the sale's other charges (vOutro), the document's total and its <pag> are the
// rows' 46,53, with no change; the shift books the same. The item's ICMS is on what it charges:
// 46,53 x 18 % = 8,38 (not 42,30 and 7,61), in the document, the item's row and the sale's total.
// A form's 10 % discount the same way down: 38,07, vDesc 4,23, ICMS 6,85.
struct CasoAcrescimo
{
    const char* nome;
    const char* tipo;
    const char* pag;
    const char* especie;
    const char* colunaForma = "ACRESCIMO";
    const char* total = "46.53";
    const char* ajuste = "<vOutro>4.23</vOutro>";
    const char* icms = "<vBC>46.53</vBC><pICMS>18.0000</pICMS><vICMS>8.38</vICMS>";
    const char* linhaItem = "46.53|8.38|4.23|0.00";
};

class AcrescimoDaFormaTest : public ConclusaoNFCeTest, public ::testing::WithParamInterface<CasoAcrescimo>
{
};

TEST_P(AcrescimoDaFormaTest, IsTheDocumentsOtherChargesAndItsPagIsTheSale)
{
    {
        const CasoAcrescimo& c = GetParam();
        executar(QStringLiteral("DELETE FROM CAD_FORMAPAGTODIAS WHERE CODIGO = 21"));
        executar(QStringLiteral("DELETE FROM CAD_FORMAPAGTO WHERE CODIGO = 21"));
        executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTO (CODIGO, NOME, TIPO_PAGAMENTO, %1) VALUES (21, 'PRAZO', "
                                ":P0, 10)").arg(QLatin1String(c.colunaForma)),
                 {QLatin1String(c.tipo)});
        for (int dias : {30, 60, 90})
            executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTODIAS (CODIGO, DIAS) VALUES (21, :P0)"), {dias});
        // the item as the checkout enters it: the product's reference, its rate
        executar(QStringLiteral("UPDATE VENDAS_ITENS SET REFERENCIA_PRODUTO = 'ARROZ', ICMS = 18 WHERE CODIGO = 1"));
        // nothing paid yet: the card or the titles are the sale's only payment
        executar(QStringLiteral("UPDATE VENDAS SET ID_FORMAPAGTO = 21, ID_CLIENTE = 1, VALORRECEBIDO = 0, VALORDINHEIRO = 0, "
                                "TROCO = 0 WHERE CODIGO = 1"));
        test::SefazQueLembra lembra(sefaz, "/NFCe_SP_H");
        const pos::TGeracaoParcelas geracao =
            std::strncmp(c.nome, "cartao", 6) == 0
                ? pos::TParcelamentoPDV::GerarParcelasCartao(1, 21, Currency::parse(QStringLiteral("42,30")),
                                                             QStringLiteral("CREDITO"), QStringLiteral("654321"), 1)
                : pos::TParcelamentoPDV::GerarParcelasCrediario(1, Currency::parse(QStringLiteral("42,30")));
        ASSERT_EQ(geracao.Resultado, pos::TResultadoParcelas::rpGeradas) << geracao.Mensagem.toStdString();
        EXPECT_EQ(venda(QStringLiteral("TOTAL_NF")), QLatin1String(c.total));
        const QString itemComForma = QStringLiteral(
            "SELECT CAST(BASE_ICMS AS NUMERIC(15, 2)) || '|' || CAST(VLR_ICMS AS NUMERIC(15, 2)) || '|' || "
            "CAST(VLR_OUTROS_FORMA AS NUMERIC(15, 2)) || '|' || CAST(VLR_DESCONTO_FORMA AS NUMERIC(15, 2)) "
            "FROM VENDAS_ITENS WHERE CODIGO = 1");
        EXPECT_EQ(linhas(itemComForma), QStringList{QLatin1String(c.linhaItem)});
        QString mostrado;
        pos::TConclusaoVenda conclusao(*venda_);
        conclusao.ExibirPagamento = [&](pos::TFrmPgtoPDV& t) {
            t.AtualizarTotais();
            mostrado = t.Totais().FValorVenda.formatBR(2) + QLatin1Char('|') + t.Totais().FRecebido.formatBR(2)
                       + QLatin1Char('|') + t.Totais().FTroco.formatBR(2);
            return int(QDialog::Accepted);
        };
        EXPECT_TRUE(conclusao.ConcluirVenda()) << avisos().join('\n').toStdString();
        const QString totalBR = QString::fromLatin1(c.total).replace(QLatin1Char('.'), QLatin1Char(','));
        EXPECT_EQ(mostrado, totalBR + QLatin1Char('|') + totalBR + QStringLiteral("|0,00"));
        ASSERT_EQ(lembra.documentos().size(), 1);
        const QString nfe = QString::fromUtf8(lembra.documentos().first().nfe);
        QStringList pag;
        static const QRegularExpression detPag(QStringLiteral("<tPag>(\\d+)</tPag><vPag>([\\d.]+)</vPag>"));
        for (auto m = detPag.globalMatch(nfe); m.hasNext();) {
            const auto achado = m.next();
            pag << achado.captured(1) + QLatin1Char('|') + achado.captured(2);
        }
        EXPECT_EQ(pag, QStringList{QLatin1String(c.pag)}) << nfe.toStdString();
        EXPECT_FALSE(nfe.contains(QStringLiteral("<vTroco>")) && !nfe.contains(QStringLiteral("<vTroco>0.00</vTroco>")));
        EXPECT_TRUE(nfe.contains(QLatin1String(c.ajuste))) << nfe.toStdString();
        EXPECT_TRUE(nfe.contains(QStringLiteral("<vNF>%1</vNF>").arg(QLatin1String(c.total)))) << nfe.toStdString();
        EXPECT_TRUE(nfe.contains(QLatin1String(c.icms))) << nfe.toStdString();
        // the totals are the items' (vBC and vICMS of ICMSTot) and the rows keep what was sent
        const QString base = QString::fromLatin1(c.icms).section(QStringLiteral("<pICMS>"), 0, 0);
        const QString valorICMS = QStringLiteral("<vICMS>") + QString::fromLatin1(c.icms).section(QStringLiteral("<vICMS>"), 1);
        EXPECT_TRUE(nfe.contains(QStringLiteral("<ICMSTot>") + base + valorICMS)) << nfe.toStdString();
        EXPECT_EQ(linhas(itemComForma), QStringList{QLatin1String(c.linhaItem)});
        EXPECT_EQ(venda(QStringLiteral("CAST(ICMS_VALOR AS NUMERIC(15, 2))")), QString::fromLatin1(c.linhaItem).section(QLatin1Char('|'), 1, 1));
        EXPECT_EQ(venda(QStringLiteral("STATUS || '|' || CAST(VALORRECEBIDO AS NUMERIC(15, 2)) || '|' || "
                                       "CAST(VALORDINHEIRO AS NUMERIC(15, 2)) || '|' || CAST(TROCO AS NUMERIC(15, 2))")),
                  QStringLiteral("TRANSMITIDO|%1|0.00|0.00").arg(QLatin1String(c.total)));
        EXPECT_EQ(linhas(QStringLiteral("SELECT ESPECIE, VLR_CREDITO FROM CAIXA_MOVIMENTO WHERE ID_VENDA = 1")),
                  QStringList{QLatin1String(c.especie)});
        EXPECT_TRUE(LivrosEmOrdem(banco()));
    }
}

INSTANTIATE_TEST_SUITE_P(FormaComAcrescimo, AcrescimoDaFormaTest,
                         ::testing::Values(CasoAcrescimo{"cartao", "FPCARTAOCREDITO", "03|46.53", "C-CREDITO|46.53"},
                                           CasoAcrescimo{"crediario", "FPCREDITOLOJA", "05|46.53", "PRAZO|46.53"},
                                           CasoAcrescimo{"cartaoComDesconto", "FPCARTAOCREDITO", "03|38.07",
                                                         "C-CREDITO|38.07", "DESCONTO", "38.07", "<vDesc>4.23</vDesc>",
                                                         "<vBC>38.07</vBC><pICMS>18.0000</pICMS><vICMS>6.85</vICMS>",
                                                         "38.07|6.85|0.00|4.23"}),
                         [](const ::testing::TestParamInfo<CasoAcrescimo>& i) { return std::string(i.param.nome); });

// The form's surcharge is shared by the items in the proportion of their value (5,23 over 42,30 and
// 10,00: 4,23 and 1,00), each item's ICMS on its share; the card rows cleared, the shares leave
// and every figure is the sale's own again.
TEST_F(ConclusaoNFCeTest, FormSharesFollowTheCardRowsAndLeaveWithThem)
{
    executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTO (CODIGO, NOME, TIPO_PAGAMENTO, ACRESCIMO) VALUES (21, 'CREDITO 3X', "
                            "'FPCARTAOCREDITO', 10)"));
    for (int dias : {30, 60, 90})
        executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTODIAS (CODIGO, DIAS) VALUES (21, :P0)"), {dias});
    inserirItem(2, 10, 1, 10);
    executar(QStringLiteral("UPDATE VENDAS_ITENS SET REFERENCIA_PRODUTO = 'ARROZ', ICMS = 18, VLR_BRUTO = QUANTIDADE * VLR_UNIT, "
                            "VLR_TOTAL = QUANTIDADE * VLR_UNIT WHERE CODIGO = 1"));
    executar(QStringLiteral("UPDATE VENDAS SET ID_FORMAPAGTO = 21, VALORRECEBIDO = 0, VALORDINHEIRO = 0, TROCO = 0 "
                            "WHERE CODIGO = 1"));
    const QString itens = QStringLiteral(
        "SELECT ITEM, CAST(VLR_OUTROS_FORMA AS NUMERIC(15, 2)), CAST(BASE_ICMS AS NUMERIC(15, 2)), "
        "CAST(VLR_ICMS AS NUMERIC(15, 2)) FROM VENDAS_ITENS WHERE CODIGO = 1 ORDER BY ITEM");
    const QString totais = QStringLiteral("CAST(TOTAL_NF AS NUMERIC(15, 2)) || '|' || CAST(ICMS_VALOR AS NUMERIC(15, 2))");

    const pos::TGeracaoParcelas cartao = pos::TParcelamentoPDV::GerarParcelasCartao(
        1, 21, Currency::parse(QStringLiteral("52,30")), QStringLiteral("CREDITO"), QStringLiteral("654321"), 1);
    ASSERT_EQ(cartao.Resultado, pos::TResultadoParcelas::rpGeradas) << cartao.Mensagem.toStdString();
    EXPECT_EQ(linhas(itens), (QStringList{QStringLiteral("1|4.23|46.53|8.38"), QStringLiteral("2|1.00|11.00|1.98")}));
    EXPECT_EQ(venda(totais), QStringLiteral("57.53|10.36"));

    pos::TParcelamentoPDV::ExcluirCartoes(1);
    EXPECT_EQ(linhas(itens), (QStringList{QStringLiteral("1|0.00|42.30|7.61"), QStringLiteral("2|0.00|10.00|1.80")}));
    EXPECT_EQ(venda(totais), QStringLiteral("52.30|9.41"));
}

// A sale restored after the terminal stopped on its payment screen: what the card dialog wrote
// (its rows, the document's <pag>) is shown as received; cash lived only on the screen and is typed
// again. The document, the sale and the shift then carry exactly what was shown and added, and a
// card already covering the sale is not taken twice.
struct CasoRestaurada
{
    const char* nome;
    double cartao;       // debit written by the card dialog before the stop
    double dinheiro;     // cash typed on the restored screen
    QStringList pag;     // tPag|vPag of the document, sorted, and its vTroco
    const char* colunas; // VALORRECEBIDO|VALORDINHEIRO|TROCO|VALORCARTAODEBITO
    QStringList caixa;
};

class VendaRestauradaTest : public ConclusaoNFCeTest, public ::testing::WithParamInterface<CasoRestaurada>
{
};

TEST_P(VendaRestauradaTest, ShowsTheCardItKeptAndIsPaidAsShown)
{
    const CasoRestaurada& caso = GetParam();
    executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTO (CODIGO, NOME, TIPO_PAGAMENTO) VALUES (20, 'DEBITO', "
                            "'FPCARTAODEBITO')"));
    executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTODIAS (CODIGO, DIAS) VALUES (20, 1)"));
    numeroSorteado();
    // stopped before OK: the payment screen never wrote the sale's columns
    executar(QStringLiteral("UPDATE VENDAS SET VALORRECEBIDO = 0, VALORDINHEIRO = 0, TROCO = 0 WHERE CODIGO = 1"));
    test::SefazQueLembra lembra(sefaz, "/NFCe_SP_H");
    if (caso.cartao > 0) {
        const pos::TGeracaoParcelas cartao = pos::TParcelamentoPDV::GerarParcelasCartao(
            1, 20, Currency::fromDouble(caso.cartao), QStringLiteral("DEBITO"), QStringLiteral("123456"), 1);
        ASSERT_EQ(cartao.Resultado, pos::TResultadoParcelas::rpGeradas) << cartao.Mensagem.toStdString();
    }
    // the terminal stopped: the sale is restored by the next start
    venda_ = std::make_unique<pos::TVendaPDV>(*pdv);
    venda_->GetInformacoes();
    presenter.answer(true);
    ASSERT_EQ(venda_->IniciarVenda(false), pos::TInicioVenda::ivRestaurada);
    EXPECT_EQ(venda_->PagamentoIniciado(), caso.cartao > 0) << "items changeable under a card kept";
    presenter.clear();

    QString mostrado;
    pos::TConclusaoVenda conclusao(*venda_);
    conclusao.ExibirPagamento = [&](pos::TFrmPgtoPDV& t) {
        t.AtualizarTotais();
        mostrado = t.Totais().FDebito.formatBR(2) + QLatin1Char('|') + t.Totais().FRecebido.formatBR(2);
        if (caso.cartao >= 42.30) {
            t.ReceberCartaoDebito(); // nothing left for a second card
            EXPECT_EQ(t.Totais().FDebito.formatBR(2), QStringLiteral("42,30"));
        }
        t.Totais().FDinheiro = Currency::fromDouble(caso.dinheiro);
        t.AtualizarTotais();
        return int(QDialog::Accepted);
    };
    EXPECT_TRUE(conclusao.ConcluirVenda()) << avisos().join('\n').toStdString();
    const QString cartao = Currency::fromDouble(caso.cartao).formatBR(2);
    EXPECT_EQ(mostrado, cartao + QLatin1Char('|') + cartao);

    ASSERT_EQ(lembra.documentos().size(), 1);
    const QString nfe = QString::fromUtf8(lembra.documentos().first().nfe);
    QStringList pag;
    static const QRegularExpression detPag(QStringLiteral("<tPag>(\\d+)</tPag><vPag>([\\d.]+)</vPag>"));
    for (auto m = detPag.globalMatch(nfe); m.hasNext();) {
        const auto achado = m.next();
        pag << achado.captured(1) + QLatin1Char('|') + achado.captured(2);
    }
    pag.sort();
    const QRegularExpressionMatch troco = QRegularExpression(QStringLiteral("<vTroco>([\\d.]+)</vTroco>")).match(nfe);
    pag << QStringLiteral("troco ") + (troco.hasMatch() ? troco.captured(1) : QStringLiteral("0.00"));
    EXPECT_EQ(pag, caso.pag) << nfe.toStdString();
    EXPECT_EQ(venda(QStringLiteral("CAST(VALORRECEBIDO AS NUMERIC(15, 2)) || '|' || CAST(VALORDINHEIRO AS "
                                   "NUMERIC(15, 2)) || '|' || CAST(TROCO AS NUMERIC(15, 2)) || '|' || "
                                   "CAST(COALESCE(VALORCARTAODEBITO, 0) AS NUMERIC(15, 2))")),
              QLatin1String(caso.colunas));
    EXPECT_EQ(linhas(QStringLiteral("SELECT ESPECIE, VLR_CREDITO FROM CAIXA_MOVIMENTO WHERE ID_VENDA = 1 "
                                    "ORDER BY ESPECIE")),
              caso.caixa);
    EXPECT_TRUE(LivrosEmOrdem(banco()));
}

INSTANTIATE_TEST_SUITE_P(
    ParadaAntesDoOK, VendaRestauradaTest,
    ::testing::Values(CasoRestaurada{"cartao", 42.30, 0, {"04|42.30", "troco 0.00"}, "42.30|0.00|0.00|42.30",
                                     {"C-DEBITO|42.3"}},
                      CasoRestaurada{"dinheiro", 0, 50, {"01|50.00", "troco 7.70"}, "50.00|42.30|7.70|0.00",
                                     {"DINHEIRO|42.3"}},
                      CasoRestaurada{"ambos", 20, 30, {"01|30.00", "04|20.00", "troco 7.70"}, "50.00|22.30|7.70|20.00",
                                     {"C-DEBITO|20", "DINHEIRO|22.3"}}),
    [](const ::testing::TestParamInfo<CasoRestaurada>& i) { return std::string(i.param.nome); });

TEST_F(ConclusaoNFCeTest, AuthorisedSaleIsMailedToTheCustomerAndTheAccountant)
{
    QDir().mkpath(home.file(QStringLiteral("Certificados/CA")));
    net::test::SmtpSinkOptions opcoes;
    opcoes.startTls = TestPki::get().novoContextoServidor(TestPki::Servidor::Confiavel);
    net::test::SmtpSink sink(opcoes);
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET EMAIL_SMTPHOST = '127.0.0.1', EMAIL_SMTPPORTA = :P0, "
                            "EMAIL_USUARIO = 'loja@exemplo.com.br', EMAIL_SENHA = :P1, EMAIL_SSLTSL = 'NAO', "
                            "EMAIL_NFE_ENVIA = 'NAO', EMAIL_ENVIA_XML = 'SIM', "
                            "EMAIL_ENVIA_XML_EMAIL = 'contador@exemplo.com.br' WHERE EMPRESA = 1"),
             {sink.port(), app::TCriptografia::Criptografar(QStringLiteral("senha do e-mail"))});
    executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME, CPF_CNPJ, EMAIL) VALUES (40, 'Ana Souza', "
                            "'52998224725', 'ana@cliente.test')"));
    executar(QStringLiteral("UPDATE VENDAS SET ID_CLIENTE = 40, CLIENTE_CPFCNPJ = '52998224725' WHERE CODIGO = 1"));
    recarregarSessao();
    venda_->InformarCliente(QStringLiteral("52998224725"));
    // The sale already holds its number and key code: the first attempt is authorised.
    executar(QStringLiteral("UPDATE VENDAS SET NUMERO_NOTAFISCAL = :P0, NFE_CNF = :P1 WHERE CODIGO = 1"), {kNumero, kCNF});
    autorizar();
    presenter.clear();

    EXPECT_TRUE(concluir()) << avisos().join('\n').toStdString();
    const auto mails = sink.mails();
    ASSERT_EQ(mails.size(), 2) << avisos().join('\n').toStdString();
    EXPECT_EQ(mails[0].recipients, (QList<QByteArray>{"<ana@cliente.test>"}));
    EXPECT_EQ(mails[1].recipients, (QList<QByteArray>{"<contador@exemplo.com.br>"}));
    for (const auto& m : mails)
        EXPECT_TRUE(m.data.contains("-nfe.xml")) << "the XML goes attached";
    EXPECT_FALSE(titulos().contains(QStringLiteral("EMAIL"))) << avisos().join('\n').toStdString();
}


// The store credit over days 0 and 30 on the 42,30 sale: the payment screen tells the cashier to
// take the instalment due today (21,15) in cash with the sale, and that instalment is settled
// exactly when the sale's cash is booked in the drawer, in the same transaction: authorised and
// denied sales book it at once (a denied document is no sale, but the cash its closing took is in
// the drawer); a refused one, or one whose terminal stopped after the payment screen (the answer
// lost, or the booking cut short), leaves it owed with no cash line, until the opening's recovery
// concludes the sale and books its cash with the settlement. The books hold at every step.
namespace entrada {

enum class Sefaz { Autoriza, Denega, Recusa, PerdeAResposta, AutorizaEParaNoRegistro };

struct Caso
{
    const char* nome;
    Sefaz sefaz;
    bool concluida;      // F5 ends the sale
    const char* status;  // the sale after F5
    bool quitadaNoF5;    // the instalment settled (and its cash booked) by F5
    bool recuperar;      // the next opening's recovery concludes what was left
};

void PrintTo(const Caso& caso, std::ostream* os) { *os << caso.nome; }

// The booking of the payments cut short at its first line, as a terminal switched off there.
std::atomic<bool> pararNoRegistro{false};
void pararNaLinha(const char* aPonto)
{
    if (pararNoRegistro && std::strcmp(aPonto, "pagamento.caixa.linha") == 0)
        throw core::Error(QStringLiteral("terminal desligado durante o registro dos pagamentos"));
}

} // namespace entrada

class ParcelaDoDiaNoPDVTest : public ConclusaoNFCeTest, public ::testing::WithParamInterface<entrada::Caso>
{
protected:
    // The instalment of today and the sale's lines: settled with its cash, or owed without any.
    // aPendente: a concluded sale whose booking was cut short, which the drawer's rules see as
    // missing until the recovery books it; the day's instalment rules hold all the same.
    void conferir(bool quitada, const char* etapa, bool aPendente = false)
    {
        SCOPED_TRACE(etapa);
        EXPECT_EQ(linhas(QStringLiteral("SELECT R.VENCIMENTO - V.EMISSAO, R.VALOR, R.QUITADO, R.VALOR_PAGO, R.VALOR_SALDO FROM "
                                        "FIN_CTARECEBER R JOIN VENDAS V ON V.CODIGO = R.IDVENDA WHERE R.IDVENDA = 1 "
                                        "ORDER BY R.PARCELA")),
                  (QStringList{quitada ? QStringLiteral("0|21.15|SIM|21.15|0") : QStringLiteral("0|21.15|NAO|0|21.15"),
                               QStringLiteral("30|21.15|NAO|0|21.15")}));
        EXPECT_EQ(linhas(QStringLiteral("SELECT ESPECIE, VLR_CREDITO FROM CAIXA_MOVIMENTO WHERE ID_VENDA = 1 AND "
                                        "ID_CAIXA = 7 ORDER BY CODIGO")),
                  quitada ? (QStringList{QStringLiteral("DINHEIRO|21.15"), QStringLiteral("PRAZO|21.15")})
                          : QStringList());
        if (!aPendente) {
            EXPECT_TRUE(LivrosEmOrdem(banco()));
            return;
        }
        const QStringList quebras = ConferirLivros(banco());
        EXPECT_TRUE(quebras.filter(QRegularExpression(QStringLiteral("^(entrada|quitado|titulo):"))).isEmpty())
            << quebras.join('\n').toStdString();
    }
};

TEST_P(ParcelaDoDiaNoPDVTest, QuitadaExatamenteQuandoSeuDinheiroEstaNaGaveta)
{
    using entrada::Sefaz;
    const entrada::Caso& caso = GetParam();
    executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTO (CODIGO, NOME, TIPO_PAGAMENTO, ACRESCIMO, VENCIMENTO_DIA, "
                            "PARCELAMINIMA) VALUES (11, 'CREDIARIO 0/30', 'FPCREDITOLOJA', 0, 0, 0)"));
    for (int dias : {0, 30})
        executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTODIAS (CODIGO, DIAS) VALUES (11, :P0)"), {dias});
    executar(QStringLiteral("UPDATE VENDAS SET EMISSAO = CURRENT_DATE, ID_CLIENTE = 1, ID_FORMAPAGTO = 11, "
                            "VALORRECEBIDO = 0, VALORDINHEIRO = 0, TROCO = 0 WHERE CODIGO = 1"));
    numeroSorteado();

    std::unique_ptr<test::SefazQueLembra> lembra;
    switch (caso.sefaz) {
    case Sefaz::Denega:
        responderAutorizacao(respostaAutorizacao(
            104, "Lote processado",
            protNFe(chave(701), 302, "Uso Denegado: Irregularidade fiscal do destinatario", "135250000000302")));
        break;
    case Sefaz::Recusa:
        sefazRecusando(true);
        break;
    default:
        lembra = std::make_unique<test::SefazQueLembra>(sefaz, "/NFCe_SP_H");
        if (caso.sefaz == Sefaz::PerdeAResposta)
            lembra->perderRespostas(1);
        break;
    }

    // F5: the store credit through its dialog on the payment screen, then concluded.
    QString memo;
    pos::TConclusaoVenda conclusao(*venda_);
    conclusao.ExibirPagamento = [&](pos::TFrmPgtoPDV& t) {
        presenter.answerDialog([](QDialog& d) {
            auto& dialogo = dynamic_cast<pos::TFrmGeraParcelasPDV&>(d);
            QTest::keyClick(&dialogo, Qt::Key_F3);
            QTest::keyClick(&dialogo, Qt::Key_F5);
            return dialogo.result();
        });
        t.ReceberCrediario();
        EXPECT_EQ(t.Totais().FDinheiro.formatBR(2), "21,15");
        EXPECT_EQ(t.Totais().FParcelas.formatBR(2), "21,15");
        // the cashier is told to take it, and until the sale's cash is booked it is owed
        EXPECT_EQ(lerUm(QStringLiteral("SELECT LIST(QUITADO, ' ') FROM FIN_CTARECEBER WHERE IDVENDA = 1")),
                  QStringLiteral("NAO NAO"));
        return t.Totais().FRecebido >= t.Totais().FValorVenda ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    entrada::pararNoRegistro = caso.sefaz == Sefaz::AutorizaEParaNoRegistro;
    const core::ObservadorPontos anterior = core::DefinirObservadorPontos(&entrada::pararNaLinha);
    const bool concluida = conclusao.ConcluirVenda();
    core::DefinirObservadorPontos(anterior);
    entrada::pararNoRegistro = false;

    EXPECT_EQ(concluida, caso.concluida) << avisos().join('\n').toStdString();
    EXPECT_TRUE(avisos().contains(QStringLiteral("Gerar Parcelas|")
                                  + ui::displayText(QStringLiteral(
                                      "Parcela com vencimento hoje: receba agora R$ 21,15 em dinheiro."))))
        << avisos().join('\n').toStdString();
    EXPECT_EQ(venda(QStringLiteral("STATUS || '|' || CAST(VALORDINHEIRO AS NUMERIC(15, 2)) || '|' || "
                                   "CAST(VALORPRAZO AS NUMERIC(15, 2))")),
              QStringLiteral("%1|21.15|21.15").arg(QLatin1String(caso.status)));
    conferir(caso.quitadaNoF5, "F5", caso.sefaz == Sefaz::AutorizaEParaNoRegistro);

    if (caso.recuperar) {
        pos::TVendaPDV abertura(*pdv);
        abertura.GetInformacoes();
        const pos::TRecuperacaoPDV::TResultado r = pos::TRecuperacaoPDV::Executar(abertura);
        EXPECT_EQ(r.VendasRegistradas, 1);
        EXPECT_EQ(venda(QStringLiteral("STATUS")), QStringLiteral("TRANSMITIDO"));
        conferir(true, "recuperação");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Crediario030, ParcelaDoDiaNoPDVTest,
    ::testing::Values(entrada::Caso{"autorizada", entrada::Sefaz::Autoriza, true, "TRANSMITIDO", true, false},
                      entrada::Caso{"denegada", entrada::Sefaz::Denega, true, "DENEGADO", true, false},
                      entrada::Caso{"recusada", entrada::Sefaz::Recusa, false, "ABERTO", false, false},
                      entrada::Caso{"respostaPerdidaDepoisRecuperada", entrada::Sefaz::PerdeAResposta, false, "ABERTO",
                                    false, true},
                      entrada::Caso{"registroInterrompidoDepoisRecuperado", entrada::Sefaz::AutorizaEParaNoRegistro,
                                    true, "TRANSMITIDO", false, true}),
    [](const ::testing::TestParamInfo<entrada::Caso>& i) { return std::string(i.param.nome); });

// A sale whose answer was lost and which another road completed while this checkout still holds
// it (the NFC-e management's "OFF Line" F4 of another terminal, the opening's recovery): F6 never
// deletes it, F5 never shows the payment screen nor composes the number again, and the sale is
// concluded from its record, booked once as its <pag> says, its DANFCe printed.
struct CasoOutroCaminho
{
    const char* nome;
    bool gerencia;  // the NFC-e management (else the opening's recovery) completes it
    bool cancelar;  // F6 (and its "Sim") at the checkout before F5
};

void PrintTo(const CasoOutroCaminho& caso, std::ostream* os) { *os << caso.nome; }

class VendaConcluidaPorOutroCaminhoTest : public ConclusaoNFCeTest,
                                          public ::testing::WithParamInterface<CasoOutroCaminho>
{
};

TEST_P(VendaConcluidaPorOutroCaminhoTest, ASaleIsKeptAndBookedOnceAsItsDocumentSays)
{
    const CasoOutroCaminho& caso = GetParam();
    numeroSorteado();
    test::SefazQueLembra lembra(sefaz, "/NFCe_SP_H");
    lembra.perderRespostas(1);
    EXPECT_FALSE(concluir());
    ASSERT_EQ(venda(QStringLiteral("STATUS")), QStringLiteral("ABERTO"));

    if (caso.gerencia) {
        invoices::TTransmissaoNFCe outro(banco(), pdv->FiscalNFe1());
        outro.Recuperar(outro.LerLinha(kVenda));
    } else {
        pos::TNFCeService outro(*pdv);
        outro.SubstituirDANFCe(&impressora, &relatorio);
        ASSERT_TRUE(outro.RecuperarNFCe(kVenda));
    }
    ASSERT_EQ(venda(QStringLiteral("STATUS")), QStringLiteral("TRANSMITIDO")) << avisos().join('\n').toStdString();
    EXPECT_EQ(venda_->GuardaVenda(), app::TGuardaVenda::Concluida);
    presenter.clear();

    if (caso.cancelar) {
        presenter.answer(true);
        EXPECT_FALSE(venda_->CancelarVenda());
        EXPECT_EQ(titulos(), QStringList{QStringLiteral("Cancelar Venda")});
        EXPECT_TRUE(venda_->VendaIniciada());
        EXPECT_EQ(venda(QStringLiteral("COUNT(*)")), QStringLiteral("1"));
        presenter.clear();
    }

    QFile::remove(portaImpressora());
    int exibida = 0;
    pos::TConclusaoVenda conclusao(*venda_);
    conclusao.ExibirPagamento = [&](pos::TFrmPgtoPDV& t) {
        ++exibida;
        t.Totais().FDinheiro = Currency();
        t.Totais().FDebito = Currency::fromDouble(42.30);
        t.Totais().AtualizarTotais();
        return int(QDialog::Accepted);
    };
    EXPECT_TRUE(conclusao.ConcluirVenda()) << avisos().join('\n').toStdString();
    EXPECT_EQ(exibida, 0) << "the payment screen was offered again";
    EXPECT_FALSE(venda_->VendaIniciada());
    // The DANFCe read from the kept document, then the drawer's pulse, on the terminal's printer.
    const QByteArray impresso = lerArquivo(portaImpressora());
    EXPECT_GT(impresso.size(), 200) << "the DANFCe was not printed from the kept document";
    EXPECT_TRUE(impresso.contains(QByteArray("\x1bp\x00", 3))) << "the drawer pulse";
    EXPECT_TRUE(titulos().contains(QStringLiteral("Venda concluída"))) << avisos().join('\n').toStdString();
    EXPECT_FALSE(titulos().contains(QStringLiteral("Erro"))) << avisos().join('\n').toStdString();

    EXPECT_EQ(lembra.envios(), 1);
    EXPECT_EQ(lembra.autorizadosDoNumero(701), 1);
    EXPECT_EQ(venda(QStringLiteral("STATUS || '|' || CAST(VALORRECEBIDO AS NUMERIC(15, 2)) || '|' || "
                                   "CAST(VALORDINHEIRO AS NUMERIC(15, 2)) || '|' || CAST(TROCO AS NUMERIC(15, 2)) || '|' || "
                                   "CAST(COALESCE(VALORCARTAODEBITO, 0) AS NUMERIC(15, 2))")),
              QStringLiteral("TRANSMITIDO|50.00|42.30|7.70|0.00"));
    const QStringList umaVez{QStringLiteral("7|DINHEIRO|42.3")};
    EXPECT_EQ(linhas(QStringLiteral("SELECT ID_CAIXA, ESPECIE, VLR_CREDITO FROM CAIXA_MOVIMENTO WHERE ID_VENDA = 1")), umaVez);

    // The next opening finds nothing left to book.
    pos::TVendaPDV abertura(*pdv);
    abertura.GetInformacoes();
    EXPECT_EQ(pos::TRecuperacaoPDV::Executar(abertura).VendasRegistradas, 0);
    EXPECT_EQ(linhas(QStringLiteral("SELECT ID_CAIXA, ESPECIE, VLR_CREDITO FROM CAIXA_MOVIMENTO WHERE ID_VENDA = 1")), umaVez);
    EXPECT_TRUE(LivrosEmOrdem(banco()));
}

INSTANTIATE_TEST_SUITE_P(
    Caminhos, VendaConcluidaPorOutroCaminhoTest,
    ::testing::Values(CasoOutroCaminho{"GerenciaDepoisF5", true, false}, CasoOutroCaminho{"GerenciaDepoisF6EF5", true, true},
                      CasoOutroCaminho{"RecuperacaoDepoisF5", false, false},
                      CasoOutroCaminho{"RecuperacaoDepoisF6EF5", false, true}),
    [](const ::testing::TestParamInfo<CasoOutroCaminho>& i) { return std::string(i.param.nome); });

// A denied NFC-e's cash follows one rule, whichever road learns the denial: F5 itself, the
// opening's recovery after a lost answer, or the opening after F5's booking was cut short. The
// drawer holds what the books say.
struct CasoNegada
{
    const char* nome;
    bool respostaPerdida;  // the denial is learnt by the opening's recovery
    bool registroCortado;  // F5 learns it, its booking cut short at its first line
};

void PrintTo(const CasoNegada& caso, std::ostream* os) { *os << caso.nome; }

class NegadaEmTodoCaminhoTest : public ConclusaoNFCeTest, public ::testing::WithParamInterface<CasoNegada>
{
};

TEST_P(NegadaEmTodoCaminhoTest, TheSameCashLines)
{
    const CasoNegada& caso = GetParam();
    numeroSorteado();
    test::SefazQueLembra lembra(sefaz, "/NFCe_SP_H");
    lembra.decidir(302, "Uso Denegado: Irregularidade fiscal do destinatario");
    if (caso.respostaPerdida)
        lembra.perderRespostas(1);
    entrada::pararNoRegistro = caso.registroCortado;
    const core::ObservadorPontos anterior = core::DefinirObservadorPontos(&entrada::pararNaLinha);
    const bool concluida = concluir();
    core::DefinirObservadorPontos(anterior);
    entrada::pararNoRegistro = false;
    EXPECT_EQ(concluida, !caso.respostaPerdida) << avisos().join('\n').toStdString();

    if (caso.respostaPerdida || caso.registroCortado) {
        EXPECT_EQ(linhas(QStringLiteral("SELECT ESPECIE FROM CAIXA_MOVIMENTO WHERE ID_VENDA = 1")), QStringList());
        venda_.reset(); // the checkout died; the next opening
        pos::TVendaPDV abertura(*pdv);
        abertura.GetInformacoes();
        const pos::TRecuperacaoPDV::TResultado r = pos::TRecuperacaoPDV::Executar(abertura);
        EXPECT_EQ(r.VendasRegistradas, 1);
        EXPECT_EQ(r.NFCeAutorizadas, caso.respostaPerdida ? 1 : 0);
    }
    EXPECT_EQ(venda(QStringLiteral("STATUS || '|' || NFE_SITUACAOCODIGO")), QStringLiteral("DENEGADO|302"));
    EXPECT_EQ(linhas(QStringLiteral("SELECT ID_CAIXA, ESPECIE, VLR_CREDITO FROM CAIXA_MOVIMENTO WHERE ID_VENDA = 1")),
              QStringList{QStringLiteral("7|DINHEIRO|42.3")});
    EXPECT_EQ(lembra.envios(), 1);
    EXPECT_TRUE(LivrosEmOrdem(banco()));
}

INSTANTIATE_TEST_SUITE_P(Caminhos, NegadaEmTodoCaminhoTest,
                         ::testing::Values(CasoNegada{"NoF5", false, false}, CasoNegada{"NaRecuperacao", true, false},
                                           CasoNegada{"RegistroCortadoNoF5", false, true}),
                         [](const ::testing::TestParamInfo<CasoNegada>& i) { return std::string(i.param.nome); });

} // namespace
} // namespace tolv::test
