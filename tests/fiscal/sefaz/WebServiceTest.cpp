/*
 * Checks the web service client TDFeWebService by running a small subclass of it against a fake
 * SEFAZ server, a tunnelling proxy or a replacement transport handler. The fixture sets up
 * certificates, logging and canned answers. A test then changes the client's public fields or the
 * component's configuration, calls Executar, and inspects the result, the log, the files under
 * Docs and the requests the server received. Fields may change between two calls on the same
 * client, because the overrides read them again on each run. The last test needs no client and
 * checks ExtrairRetornoWS on plain strings.
 */
#include "FakeSefazFixture.h"

#include "fiscal/sefaz/componente/FiscalDFe.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "fiscal/sefaz/servicos/DFeWebService.h"
#include "fiscal/sefaz/ssl/DFeSSL.h"
#include "fiscal/model/FiscalXmlWriter.h"
#include "fiscal/model/Gerador.h"
#include "support/LoopbackServer.h"

#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QUrl>

#include <tuple>

namespace tolv::fiscal::test {
namespace {

using tolv::test::FakeSefaz;

// Ends up as the xmlns of nfeDadosMsg and, when there is a header, of nfeCabecMsg, so the expected
// envelopes are built from the same constant.
const QString kServico = QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4");

// A small client of the template: a status request whose answer is the nfeResultMsg element.
class ClienteTeste : public TDFeWebService
{
public:
    using TDFeWebService::TDFeWebService;
    // The name shows up in the log: the first line of a run is "Inicio " followed by this text.
    QString NomeClasse() const override { return QStringLiteral("TClienteTeste"); }

    QString url;
    // Reaches the server wrapped in double quotes in the SOAPAction header, but an OnTransmit
    // handler gets it without them.
    QString acao = QStringLiteral("urn:x");
    QString dados = QStringLiteral("<consStatServ versao=\"4.00\"><tpAmb>2</tpAmb></consStatServ>");
    bool comCabecalho = false;
    QString prefixo;
    bool erroAoTratar = false;
    // With a signed element: the body is `dados` signed there (docElement, infElement).
    QString docAssinado;
    // This field alone decides whether dados is signed: while it is empty, docAssinado is ignored.
    QString infAssinado;

    // Runs the building steps by hand, in the order service settings, message data, envelope, so
    // that a test can compare the exact text without calling Executar. The data must be set before
    // MontarEnvelopeSoap, since it becomes the content of the body.
    QString Envelope()
    {
        PrepararServico();
        DefinirDadosMsg();
        MontarEnvelopeSoap();
        return FPEnvelopeSoap;
    }

protected:
    void Clear() override
    {
        // The base is cleared first, so that its reset cannot wipe the two names set below. They
        // become the tail of the saved file names, for example fourteen digits followed by
        // "-ped-sta.xml" for the request and "-sta.xml" for the answer.
        TDFeWebService::Clear();
        FPArqEnv = QStringLiteral("ped-sta");
        FPArqResp = QStringLiteral("sta");
    }
    void DefinirURL() override
    {
        FPURL = url;
        FPVersaoServico = QStringLiteral("4.00");
    }
    void DefinirServicoEAction() override
    {
        FPServico = kServico;
        FPSoapAction = acao;
        // An empty element name makes the envelope go out with no soap12:Header at all, rather
        // than with an empty one.
        FPHeaderElement = comCabecalho ? QStringLiteral("nfeCabecMsg") : QString();
    }
    void DefinirDadosMsg() override
    {
        if (infAssinado.isEmpty())
            FPDadosMsg = dados;
        else
            AssinarDadosMsg(dados, docAssinado, infAssinado, QStringLiteral("Falha ao assinar o pedido"));
    }
    QString GerarVersaoDadosSoap() override { return QStringLiteral("<versaoDados>4.00</versaoDados>"); }
    bool TratarResposta() override
    {
        // Extraction comes before the deliberate throw, so FPRetWS is already filled when a test
        // exercises the failure path.
        FPRetWS = ExtrairRetornoWS({QStringLiteral("nfeResultMsg")}, FPRetornoWS);
        if (erroAoTratar)
            throw EFiscalDFeException(QStringLiteral("falhou ao tratar"));
        VerificarRetornoVazio();
        return true;
    }
    // Tests look for this exact text both in the log and in the on-screen notice, so changing it
    // means changing them too.
    QString MontarMsgLog() override { return QStringLiteral("Status do serviço lido"); }
    // An empty prefixo keeps the base's own prefix; a test sets the field only to see how an odd
    // prefix is treated.
    QString GerarPrefixoArquivo() override { return prefixo.isEmpty() ? TDFeWebService::GerarPrefixoArquivo() : prefixo; }
};

// RetWS is expected to hold only what lies inside nfeResultMsg, so this wrapper and its namespace
// must not appear in the expected result.
const QByteArray kResposta = tolv::test::envelopeResposta(
    "<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4\"><retConsStatServ>"
    "<cStat>107</cStat></retConsStatServ></nfeResultMsg>");

class WebServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gravar(home.file(QStringLiteral("Certificados/CA/ac-testes.pem")), pki().caPem());
        auto& c = dfe.Configuracoes();
        c.Geral().setSSLLib(TSSLLib::libOpenSSL);
        c.Certificados().setDadosPFX(pki().pfx(Titular::Empresa));
        c.Certificados().setSenha(TestPki::senhaA1());
        c.WebServices().setTimeOut(10000);
        // Records each line, then marks as handled only those starting with "ERRO: ", and only
        // while tratarErros is set. The flag is read when the line arrives, so a test can flip it
        // between two calls without installing a new handler.
        dfe.OnGerarLog = [this](const QString& linha, bool& tratado) {
            log << linha;
            tratado = tratarErros && linha.startsWith(QLatin1String("ERRO: "));
        };
        // Three routes cover the outcomes: a good answer, an HTTP 500 with a fault, and one that
        // keeps the client waiting until its time-out. The client starts on the good one, and
        // tests for the others only replace its url.
        sefaz.responder("/ws", {200, kResposta});
        sefaz.responder("/falha", {500, "<soap:Fault>falhou</soap:Fault>"});
        sefaz.responder("/mudo", {200, {}, true});
        cliente.url = sefaz.url("/ws");
    }
    // Lists plain files directly in Docs, sorted by name and without their path. If nothing was
    // saved and the folder does not exist, the list is empty.
    QStringList arquivosSalvos() const
    {
        return QDir(home.file(QStringLiteral("Docs"))).entryList(QDir::Files, QDir::Name);
    }

    // Declaration order matters here: cliente is constructed from dfe, so dfe has to come before
    // it, and it is destroyed only after cliente is gone.
    tolv::test::TempHome home;
    FakeSefaz sefaz;
    TFiscalDFe dfe;
    ClienteTeste cliente{dfe};
    QStringList log;
    bool tratarErros = false;
};

TEST_F(WebServiceTest, EnvelopeComESemCabecalho)
{
    // The comparison is on the whole string, so attribute order and the absence of whitespace
    // between elements are part of what is fixed here.
    const QString abertura = QStringLiteral(
        "<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
        "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">");
    const QString corpo = QStringLiteral("<soap12:Body><nfeDadosMsg xmlns=\"%1\"><consStatServ versao=\"4.00\"><tpAmb>2</tpAmb>"
                                         "</consStatServ></nfeDadosMsg></soap12:Body></soap12:Envelope>")
                              .arg(kServico);
    EXPECT_EQ(cliente.Envelope(), abertura + corpo);
    cliente.comCabecalho = true;
    // The state is turned into its numeric code in the header: RS gives cUF 43. The version
    // element after it comes from GerarVersaoDadosSoap.
    dfe.Configuracoes().WebServices().setUF(QStringLiteral("RS"));
    EXPECT_EQ(cliente.Envelope(), abertura
                                      + QStringLiteral("<soap12:Header><nfeCabecMsg xmlns=\"%1\"><cUF>43</cUF>"
                                                       "<versaoDados>4.00</versaoDados></nfeCabecMsg></soap12:Header>")
                                            .arg(kServico)
                                      + corpo);
}

TEST_F(WebServiceTest, ChamadaCompletaContraOFake)
{
    EXPECT_TRUE(cliente.Executar());
    EXPECT_EQ(cliente.RetWS(), QStringLiteral("<retConsStatServ><cStat>107</cStat></retConsStatServ>"));
    ASSERT_EQ(sefaz.pedidos().size(), 1);
    const auto pedido = sefaz.pedidos().first();
    // An unsigned body gets an XML declaration in front of the envelope; the signed request
    // further down must not have one.
    EXPECT_TRUE(pedido.body.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap12:Envelope "));
    EXPECT_EQ(pedido.header("SOAPAction"), QByteArray("\"urn:x\""));
    EXPECT_EQ(pedido.clientCertificate, QStringLiteral("LOJA TESTE LTDA:11222333000181"));
    EXPECT_EQ(log.first(), QStringLiteral("Inicio TClienteTeste"));
    EXPECT_TRUE(log.contains(QStringLiteral("Status do serviço lido")));

    // A signed body goes as built, and "*" means no SOAP action.
    cliente.dados = QStringLiteral("<envEvento><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"/></envEvento>");
    cliente.acao = QStringLiteral("*");
    EXPECT_TRUE(cliente.Executar());
    // Nothing is really signed here, since infAssinado is empty and the Signature element has no
    // content. Its mere presence in dados is enough for the envelope to go without the
    // declaration.
    const auto assinado = sefaz.pedidos().last();
    EXPECT_TRUE(assinado.body.startsWith("<soap12:Envelope "));
    EXPECT_TRUE(assinado.header("SOAPAction").isEmpty());
}

TEST_F(WebServiceTest, RetentarETratadoDoOnTransmitError)
{
    cliente.url = sefaz.url("/falha");
    int chamadas = 0;
    dfe.OnTransmitError = [&](int http, int, const QString&, const QString&, const QString&, bool& retentar, bool&) {
        EXPECT_EQ(http, 500);
        // The first call raises the counter to 1 and asks for a retry; the second raises it to 2
        // and does not. That gives exactly two requests, after which Executar throws.
        retentar = ++chamadas == 1;
    };
    EXPECT_THROW(cliente.Executar(), EFiscalDFeException);
    ASSERT_EQ(sefaz.pedidos().size(), 2);
    EXPECT_EQ(sefaz.pedidos()[0].body, sefaz.pedidos()[1].body);

    // Marking the transmission error as handled does not turn it into a quiet false result:
    // Executar still throws, and the error is still logged.
    dfe.OnTransmitError = [](int, int, const QString&, const QString&, const QString&, bool&, bool& tratado) {
        tratado = true;
    };
    EXPECT_EQ(erroDe([&] { cliente.Executar(); }), QStringLiteral("Erro ao obter resposta do webservice."));
    EXPECT_TRUE(log.contains(QStringLiteral("ERRO: Erro ao obter resposta do webservice.")));
}

TEST_F(WebServiceTest, SoOsArquivosSoapQuandoSoWebServicesSalva)
{
    dfe.Configuracoes().Geral().Salvar = false;
    dfe.Configuracoes().WebServices().Salvar = true;
    cliente.Executar();
    const QStringList arquivos = arquivosSalvos();
    // One file for the request and one for the answer. With Geral.Salvar off, the plain message
    // files without "-soap" must not appear.
    ASSERT_EQ(arquivos.size(), 2);
    for (const QString& nome : arquivos)
        EXPECT_TRUE(nome.endsWith(QLatin1String("-soap.xml"))) << nome.toStdString();
    // The pattern wants "-sta" right after the fourteen digits, which leaves out the request's
    // "-ped-sta-soap" file. The saved answer must match the server's bytes exactly, envelope
    // included.
    EXPECT_EQ(ler(home.file(QStringLiteral("Docs/")) + arquivos.filter(QRegularExpression(QStringLiteral("^\\d{14}-sta-soap"))).first()), kResposta);
}

TEST_F(WebServiceTest, ErroAoTratarAindaDeixaLogEArquivos)
{
    cliente.erroAoTratar = true;
    EXPECT_EQ(erroDe([&] { cliente.Executar(); }), QStringLiteral("falhou ao tratar"));
    EXPECT_TRUE(log.contains(QStringLiteral("Status do serviço lido")));
    EXPECT_TRUE(log.contains(QStringLiteral("ERRO: falhou ao tratar")));
    // Counted before the second run below, which may save files of its own. The anchored pattern
    // matches the answer file and not the request file.
    EXPECT_EQ(arquivosSalvos().filter(QRegularExpression(QStringLiteral("^\\d{14}-sta\\.xml$"))).size(), 1);

    tratarErros = true; // a log handler that takes the errors turns them into a false result
    EXPECT_FALSE(cliente.Executar());
}

TEST_F(WebServiceTest, CertificadoVencidoNaoEnviaNada)
{
    // Only the PFX is replaced; the password set in SetUp stays in force and has to open this one
    // too.
    dfe.Configuracoes().Certificados().setDadosPFX(pki().pfx(Titular::Vencido));
    const QString erro = erroDe([&] { cliente.Executar(); });
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Data de Validade do Certificado já expirou: ")));
    // The date as dd/MM/yyyy takes ten characters, so this length check proves that nothing
    // follows it in the message.
    EXPECT_EQ(erro.size(), QStringLiteral("Data de Validade do Certificado já expirou: ").size() + 10);
    EXPECT_EQ(erro.right(10), dfe.SSL().CertDataVenc().toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_TRUE(sefaz.pedidos().isEmpty());
}

TEST_F(WebServiceTest, PrefixoQueNaoEhSoLetrasEDigitosViraDataHora)
{
    // Used as it stands, this prefix would climb out of Docs and create x-ped-sta.xml directly in
    // the home folder, which is the path checked at the end.
    cliente.prefixo = QStringLiteral("../x");
    cliente.Executar();
    const QStringList arquivos = arquivosSalvos();
    ASSERT_EQ(arquivos.size(), 2); // the message files (Geral.Salvar is on by default)
    for (const QString& nome : arquivos)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{14}-(ped-sta|sta)\\.xml$")).match(nome).hasMatch())
            << nome.toStdString();
    EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("x-ped-sta.xml"))));
}

TEST_F(WebServiceTest, ServidorCaladoAlemDoTimeOut)
{
    // Far below the 10000 of SetUp, so the test does not have to wait long for the silent route.
    dfe.Configuracoes().WebServices().setTimeOut(300);
    cliente.url = sefaz.url("/mudo");
    try {
        cliente.Executar();
        // Reached only when Executar returns normally. An exception of another type is not caught
        // here and fails the test by itself.
        ADD_FAILURE() << "sem exceção";
    } catch (const EFiscalDFeExceptionTimeOut& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Connection Time Out"));
    }
}

TEST_F(FakeSefazTest, CatalogoDoTesteLevaAoFakeComOsSchemasInstalados)
{
    EXPECT_TRUE(QFileInfo::exists(home.file(QStringLiteral("Schemas/NFe/nfe_v4.00.xsd"))));
    // This test runs on the FakeSefazTest fixture, not on WebServiceTest, so it has to configure
    // its own component and client.
    TFiscalDFe dfe;
    auto& c = dfe.Configuracoes();
    c.Geral().setSSLLib(TSSLLib::libOpenSSL);
    c.Certificados().setDadosPFX(pki().pfx(Titular::Empresa));
    c.Certificados().setSenha(TestPki::senhaA1());
    apontarServicos(dfe, {QStringLiteral("NFe_SP_H")}, {QStringLiteral("NfeStatusServico_4.00")});
    double versao = 4.0;
    QString url;
    // Service, state and environment select the entry: NFe, SP and homologation lead to section
    // NFe_SP_H, and NfeStatusServico with version 4.0 to the key NfeStatusServico_4.00. The
    // address found comes back in url, whose path carries no version suffix.
    dfe.LerServicoDeParams(QStringLiteral("NFe"), QStringLiteral("SP"), TFiscalTipoAmbiente::taHomologacao,
                           QStringLiteral("NfeStatusServico"), versao, url);
    EXPECT_EQ(url, sefaz.url("/NFe_SP_H/NfeStatusServico"));
    sefaz.responder(caminho(QStringLiteral("NFe_SP_H"), QStringLiteral("NfeStatusServico_4.00")), {200, kResposta});
    ClienteTeste cliente{dfe};
    cliente.url = url;
    EXPECT_TRUE(cliente.Executar());
    ASSERT_EQ(sefaz.pedidos().size(), 1);
    EXPECT_EQ(sefaz.pedidos().first().target, QByteArray("/NFe_SP_H/NfeStatusServico"));
}

TEST_F(WebServiceTest, OnTransmitTomaOLugarDoTransporte)
{
    QString enviado;
    QString url;
    QString acao;
    // The handler stands in for the network: it fills in the answer, the HTTP status and the
    // internal code, where 0 means no transport error. From there the answer is processed as if a
    // server had sent it.
    dfe.OnTransmit = [&](const QString& envelope, const QString& destino, const QString& soapAction, const QString&,
                         QString& resposta, int& http, int& interno) {
        enviado = envelope;
        url = destino;
        acao = soapAction;
        resposta = QString::fromUtf8(kResposta);
        http = 200;
        interno = 0;
    };
    QList<QPair<QByteArray, int>> transmitidos;
    dfe.OnTransmitted = [&](const QByteArray& xml, int http) { transmitidos.append({xml, http}); };

    EXPECT_TRUE(cliente.Executar());
    EXPECT_TRUE(sefaz.pedidos().isEmpty());
    EXPECT_TRUE(enviado.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap12:Envelope ")));
    EXPECT_EQ(url, sefaz.url("/ws"));
    EXPECT_EQ(acao, QStringLiteral("urn:x"));
    EXPECT_EQ(cliente.RetWS(), QStringLiteral("<retConsStatServ><cStat>107</cStat></retConsStatServ>"));
    ASSERT_EQ(transmitidos.size(), 1);
    // OnTransmitted gets the envelope as UTF-8 bytes, while OnTransmit gets it as a string; both
    // must be the same text.
    EXPECT_EQ(transmitidos.first().first, enviado.toUtf8());

    // The replacement's own failure: an internal code is an error, the time-out codes a time-out.
    struct Caso
    {
        int interno;
        bool tempoEsgotado;
    };
    for (const Caso c : {Caso{5, false}, Caso{10060, true}, Caso{12002, true}}) {
        dfe.OnTransmit = [&](const QString&, const QString&, const QString&, const QString&, QString&, int& http,
                             int& interno) {
            // With no HTTP status to go by, the outcome depends on the internal code alone: 5 must
            // end as "Erro ao Transmitir", 10060 and 12002 as a time-out.
            http = 0;
            interno = c.interno;
        };
        // The catch block that is entered shows how the code was classified, and tempoEsgotado
        // says which one is right. For code 5, landing in the time-out block fails the test.
        try {
            cliente.Executar();
            ADD_FAILURE() << c.interno << " passed";
        } catch (const EFiscalDFeExceptionTimeOut& e) {
            EXPECT_TRUE(c.tempoEsgotado) << c.interno;
            EXPECT_EQ(e.message(), QStringLiteral("Connection Time Out"));
        } catch (const EFiscalDFeException& e) {
            EXPECT_FALSE(c.tempoEsgotado) << c.interno;
            EXPECT_EQ(e.message(), QStringLiteral("Erro ao Transmitir"));
        }
    }
    // Still the single entry from the successful call: none of the three failed transmissions was
    // reported.
    EXPECT_EQ(transmitidos.size(), 1);
    EXPECT_TRUE(sefaz.pedidos().isEmpty());
}

TEST_F(WebServiceTest, OnTransmittedRecebeOEnvelopeEnviadoEOCodigo)
{
    QList<QPair<QByteArray, int>> transmitidos;
    dfe.OnTransmitted = [&](const QByteArray& xml, int http) { transmitidos.append({xml, http}); };
    EXPECT_TRUE(cliente.Executar());
    ASSERT_EQ(transmitidos.size(), 1);
    // Compared with the bytes the server received, so the event must carry the envelope as it went
    // over the wire, declaration included.
    EXPECT_EQ(transmitidos.first().first, sefaz.pedidos().first().body);
    EXPECT_EQ(transmitidos.first().second, 200);

    // An answer the client cannot read is not reported as transmitted.
    cliente.erroAoTratar = true;
    EXPECT_THROW(cliente.Executar(), EFiscalDFeException);
    EXPECT_EQ(transmitidos.size(), 1);
}

TEST_F(WebServiceTest, PedidoAssinadoChegaAssinadoEVerificavel)
{
    cliente.dados = QStringLiteral("<evento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><infEvento "
                                   "Id=\"ID1101113525031122233300018155001000000123100000001301\"><cOrgao>35</cOrgao>"
                                   "<tpAmb>2</tpAmb></infEvento></evento>");
    cliente.docAssinado = QStringLiteral("evento");
    cliente.infAssinado = QStringLiteral("infEvento");
    EXPECT_TRUE(cliente.Executar());
    // The signature is placed right after the closing infEvento, as its sibling inside evento, and
    // not within the element it signs.
    EXPECT_TRUE(cliente.DadosMsg().contains(QStringLiteral("</infEvento><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">")));
    QString msg;
    EXPECT_TRUE(dfe.SSL().VerificarAssinatura(cliente.DadosMsg(), msg, QStringLiteral("infEvento"))) << msg.toStdString();
    // A signed body goes as it was signed: no declaration put before it, the signature intact.
    const QByteArray corpo = sefaz.pedidos().last().body;
    EXPECT_TRUE(corpo.startsWith("<soap12:Envelope "));
    // A byte-for-byte match matters, because altering the signed content while wrapping it in the
    // envelope could invalidate the signature.
    EXPECT_TRUE(corpo.contains(cliente.DadosMsg().toUtf8()));

    // Nothing to sign: the client's text, a line break and the signer's message; nothing sent.
    cliente.infAssinado = QStringLiteral("infInexistente");
    // Taken after the successful run, so the final comparison shows that the failed signing added
    // no request.
    const int antes = sefaz.pedidos().size();
    EXPECT_EQ(erroDe([&] { cliente.Executar(); }),
              QStringLiteral("Falha ao assinar o pedido\r\nErro: Falha ao localizar o nó de Assinatura"));
    EXPECT_EQ(sefaz.pedidos().size(), antes);
}

TEST_F(WebServiceTest, OpcoesDoGeradorEDoEscritorVemDasConfiguracoes)
{
    auto& geral = dfe.Configuracoes().Geral();
    geral.setFormatoAlerta(QStringLiteral("Campo:%DESCRICAO% - %MSG%"));
    geral.RetirarAcentos = false;
    geral.RetirarEspacos = false;
    geral.IdentarXML = true;
    dfe.Configuracoes().WebServices().QuebradeLinha = QStringLiteral("#");

    TGeradorOpcoes gerador;
    cliente.CopiarOpcoesGerador(gerador);
    TFiscalXmlWriterOptions escritor;
    cliente.CopiarOpcoesEscritor(escritor);
    // Both option structs are reduced to tuples of the same five types, which the braced list
    // needs in order to be iterated. One set of checks then covers the generator and the writer
    // alike.
    for (const auto& [formato, acentos, espacos, identar, quebra] :
         {std::tuple{gerador.FormatoAlerta, gerador.RetirarAcentos, gerador.RetirarEspacos, gerador.IdentarXML,
                     gerador.QuebraLinha},
          std::tuple{escritor.FormatoAlerta, escritor.RetirarAcentos, escritor.RetirarEspacos, escritor.IdentarXML,
                     escritor.QuebraLinha}}) {
        EXPECT_EQ(formato, QStringLiteral("Campo:%DESCRICAO% - %MSG%"));
        EXPECT_FALSE(acentos);
        EXPECT_FALSE(espacos);
        EXPECT_TRUE(identar);
        EXPECT_EQ(quebra, QStringLiteral("#"));
    }
}

TEST_F(WebServiceTest, AvisoSoComVisualizarEQuandoOLogNaoTratou)
{
    QStringList avisos;
    // The notice handler belongs to the class and not to one client, so it outlives this test
    // unless it is removed. It also refers to the local list avisos.
    TDFeWebService::DefinirAviso([&](const QString& texto) { avisos << texto; });
    struct Caso
    {
        bool visualizar;
        bool logTrata;
        bool avisa;
    };
    for (const Caso c : {Caso{false, false, false}, Caso{true, false, true}, Caso{true, true, false}}) {
        avisos.clear();
        dfe.Configuracoes().WebServices().Visualizar = c.visualizar;
        // Replaces the fixture's handler, so log stays empty in this test. Here the handled flag
        // applies to every line, not just to errors.
        dfe.OnGerarLog = [&](const QString&, bool& tratado) { tratado = c.logTrata; };
        EXPECT_TRUE(cliente.Executar());
        // The start line is only logged; the result is what the user may see.
        EXPECT_EQ(avisos, c.avisa ? QStringList{QStringLiteral("Status do serviço lido")} : QStringList{})
            << c.visualizar << c.logTrata;
    }
    // Must run before avisos goes out of scope; otherwise a later notice would write to a list
    // that no longer exists.
    TDFeWebService::DefinirAviso({});
}

// A proxy that tunnels (CONNECT) to the fake SEFAZ and keeps what it was asked.
class ProxyTunel
{
public:
    // The server's handler captures this, so the object has to stay at the same address for as
    // long as the server lives.
    explicit ProxyTunel(int portaDestino)
        : servidor_([this, portaDestino](tolv::net::test::Connection& c) { atender(c, portaDestino); })
    {
    }
    int porta() const { return servidor_.port(); }
    // Returns a copy made under the lock, so the test can read it while a connection is still
    // being served.
    QList<QByteArray> pedidos() const
    {
        const QMutexLocker guarda(&trava_);
        return pedidos_;
    }
    // Stays empty until a CONNECT with a login has been accepted; a refused attempt leaves it
    // unchanged.
    QByteArray autorizacao() const
    {
        const QMutexLocker guarda(&trava_);
        return autorizacao_;
    }

private:
    // Serves one connection: reads the request line and headers, answers 405 to anything but
    // CONNECT and 407 to a CONNECT without a login, and otherwise opens the tunnel. The login is
    // stored but not compared with anything; the test does that.
    void atender(tolv::net::test::Connection& c, int portaDestino)
    {
        QByteArray linha;
        if (!c.readLine(linha))
            return;
        {
            // The lock covers only the append. Holding it through the relay would block pedidos()
            // and autorizacao() until the tunnel closed.
            const QMutexLocker guarda(&trava_);
            pedidos_ << linha;
        }
        QByteArray cabecalho;
        QByteArray autorizacao;
        // Reads up to the blank line that ends the headers. The header name is matched in lower
        // case, but the value is cut from the original line, because Base64 is case-sensitive.
        while (c.readLine(cabecalho) && !cabecalho.isEmpty())
            if (cabecalho.toLower().startsWith("proxy-authorization:"))
                autorizacao = cabecalho.mid(cabecalho.indexOf(':') + 1).trimmed();
        if (!linha.startsWith("CONNECT ")) {
            c.write("HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n");
            return;
        }
        // As a shop's proxy: a login is asked for, and the tunnel opens only with it.
        if (autorizacao.isEmpty()) {
            // A client that answers this challenge comes back on a new connection, so pedidos_ may
            // then hold two CONNECT lines for a single request.
            c.write("HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"loja\"\r\n"
                    "Content-Length: 0\r\nConnection: close\r\n\r\n");
            return;
        }
        {
            const QMutexLocker guarda(&trava_);
            autorizacao_ = autorizacao;
        }
        // The blank line ends the proxy's own part of the conversation; whatever follows belongs
        // to the client and the target server and is passed through.
        c.write("HTTP/1.1 200 Connection established\r\n\r\n");
        c.relayTo(portaDestino, 10000);
    }

    mutable QMutex trava_;
    QList<QByteArray> pedidos_;
    QByteArray autorizacao_;
    // Declared last so that it is built after, and destroyed before, the mutex and the fields its
    // handler uses.
    tolv::net::test::LoopbackServer servidor_;
};

TEST_F(WebServiceTest, ProxyComUsuarioLevaOPedidoAoServidor)
{
    // The fake server's port is taken from its address, since both the tunnel and the expected
    // CONNECT line need it.
    const int portaSefaz = QUrl(sefaz.url("/ws")).port();
    ProxyTunel proxy(portaSefaz);
    auto& ws = dfe.Configuracoes().WebServices();
    ws.setProxyHost(QStringLiteral("127.0.0.1"));
    ws.setProxyPort(QString::number(proxy.porta()));
    ws.setProxyUser(QStringLiteral("loja"));
    ws.setProxyPass(QStringLiteral("s3nh@"));

    EXPECT_TRUE(cliente.Executar());
    EXPECT_EQ(cliente.RetWS(), QStringLiteral("<retConsStatServ><cStat>107</cStat></retConsStatServ>"));
    ASSERT_FALSE(proxy.pedidos().isEmpty());
    EXPECT_TRUE(proxy.pedidos().first().startsWith("CONNECT 127.0.0.1:" + QByteArray::number(portaSefaz) + " HTTP/1."))
        << proxy.pedidos().first().constData();
    // Basic authentication is the Base64 form of user, colon and password. The "@" in the password
    // would be a separator inside a proxy URL, so this also shows that it arrives unaltered.
    EXPECT_EQ(proxy.autorizacao(), "Basic " + QByteArray("loja:s3nh@").toBase64());
    // Through the tunnel the server still gets the client certificate.
    ASSERT_EQ(sefaz.pedidos().size(), 1);
    EXPECT_EQ(sefaz.pedidos().first().clientCertificate, QStringLiteral("LOJA TESTE LTDA:11222333000181"));
}

// The element is found with or without a prefix and in any letter case, and only its content is
// returned. A longer name that merely starts the same does not count, and no match gives an empty
// string. With several names, the order of the list decides and not that of the text: for a, b the
// result is 1, although b comes first in the XML.
TEST(ExtrairRetornoWS, TabelaDeRespostas)
{
    const struct
    {
        const char* nome;
        QString resposta;
        QString esperado;
    } casos[] = {
        {"simples", QStringLiteral("<soap:Body><nfeResultMsg xmlns=\"a\"><ret>1</ret></nfeResultMsg></soap:Body>"),
         QStringLiteral("<ret>1</ret>")},
        {"com prefixo", QStringLiteral("<s:Body><ns2:nfeResultMsg><ret>2</ret></ns2:nfeResultMsg></s:Body>"),
         QStringLiteral("<ret>2</ret>")},
        {"letra maiúscula", QStringLiteral("<NFERESULTMSG><ret>3</ret></NFERESULTMSG>"), QStringLiteral("<ret>3</ret>")},
        {"nome que só começa outro", QStringLiteral("<nfeResultMsgZip>x</nfeResultMsgZip><ns2:nfeResultMsgZip>y</ns2:nfeResultMsgZip>"),
         QString()},
        {"ausente", QStringLiteral("<soap:Body><outro/></soap:Body>"), QString()},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(ExtrairRetornoWS({QStringLiteral("nfeResultMsg")}, caso.resposta), caso.esperado) << caso.nome;
    // Names are tried in order.
    EXPECT_EQ(ExtrairRetornoWS({QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("<b>2</b><a>1</a>")), QStringLiteral("1"));
}

} // namespace
} // namespace tolv::fiscal::test
