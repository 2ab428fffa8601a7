/*
 * Drives TDFeSSL over TLS against a FakeSefaz on the local machine, checking what request reaches
 * the server, how statuses and failed connections come back as exception texts, and how
 * TMensagemSefaz words them for the operator. The fixture prepares one facade with certificate,
 * password and timeout; a test scripts the server with responder, sends, and then reads pedidos.
 * The facade keeps its settings and last codes between requests of the same test, so a case that
 * changes them must set them again. The MensagemSefazTest cases use neither network nor fixture:
 * they feed texts straight to the wording functions.
 */
#include "SefazTestSupport.h"
#include "support/FakeSefaz.h"

#include "fiscal/sefaz/nfe/MensagemSefaz.h"
#include "fiscal/sefaz/ssl/DFeHttpOpenSSL.h"

namespace tolv::fiscal::test {
namespace {

using tolv::test::FakeSefaz;

// A facade with the real transport and the company's A1; the base folder trusts the test CA.
class TransporteTest : public ::testing::Test
{
protected:
    // googletest builds a new fixture for each test, so the settings made here start afresh and
    // nothing a test changes in ssl reaches the next one.
    void SetUp() override
    {
        // The server's certificate is checked against this folder under the temporary base, so
        // without the file the https requests below would end like the 12045 case.
        gravar(home.file(QStringLiteral("Certificados/CA/ac-testes.pem")), pki().caPem());
        ssl.setSSLCryptLib(TSSLCryptLib::cryOpenSSL);
        ssl.setSSLHttpLib(TSSLHttpLib::httpOpenSSL);
        ssl.setDadosPFX(pki().pfx(Titular::Empresa));
        ssl.setSenha(TestPki::senhaA1());
        // In milliseconds. Long enough that only the case that sets 300 is meant to run out of
        // time.
        ssl.setTimeOut(10000);
    }
    // Takes the text by value, so literals can be passed and the caller's string stays as it was.
    // With validar true a status that is not accepted raises; with false the body comes back
    // whatever the status is.
    QString enviar(QString texto, const QString& url, bool validar = true)
    {
        return ssl.Enviar(texto, url, QStringLiteral("urn:x"), {}, {}, validar);
    }

    // Declared before ssl so that the base folder exists when the facade is built and is removed
    // only after the facade is gone, as members are destroyed in reverse order.
    tolv::test::TempHome home;
    TDFeSSL ssl;
};

TEST_F(TransporteTest, OTransporteDeCadaAjusteEhOReal)
{
    for (TSSLHttpLib lib : {TSSLHttpLib::httpOpenSSL, TSSLHttpLib::httpWinHttp, TSSLHttpLib::httpWinINet}) {
        // Passing through httpNone makes each choice a real change: httpOpenSSL is already set by
        // SetUp, and a transport left from the previous lap could otherwise satisfy the check.
        ssl.setSSLHttpLib(TSSLHttpLib::httpNone);
        ssl.setSSLHttpLib(lib);
        // The pointer form of dynamic_cast gives null for another type, so a wrong transport fails
        // the expectation instead of throwing. The two Windows settings must give this same class.
        EXPECT_NE(dynamic_cast<TDFeHttpOpenSSL*>(&ssl.SSLHttpClass()), nullptr);
    }
}

TEST_F(TransporteTest, PedidoChegaComCertificadoCorpoECabecalhos)
{
    FakeSefaz sefaz;
    sefaz.responder("/ws/servico.asmx", {200, "<retorno>ação</retorno>"});
    // Accents, an entity and quotes are there to show any change of encoding or escaping: "ação"
    // is four letters but six bytes in UTF-8, and "&amp;" must arrive still escaped.
    const QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeDadosMsg>ação &amp; \"aspas\"</nfeDadosMsg>");
    EXPECT_EQ(enviar(xml, sefaz.url("/ws/servico.asmx")), QStringLiteral("<retorno>ação</retorno>"));
    EXPECT_EQ(ssl.HTTPResultCode(), 200);
    // ASSERT and not EXPECT, because first() on an empty list is not allowed; the test has to stop
    // here if nothing arrived.
    ASSERT_EQ(sefaz.pedidos().size(), 1);
    const auto pedido = sefaz.pedidos().first();
    EXPECT_EQ(pedido.method, QByteArray("POST"));
    // This is what the server saw in the handshake, so it proves the certificate was presented and
    // not merely loaded in the facade.
    EXPECT_EQ(pedido.clientCertificate, QStringLiteral("LOJA TESTE LTDA:11222333000181"));
    EXPECT_EQ(pedido.body, xml.toUtf8());
    // header() gives a single value, so a default Content-Type sent beside the right one would go
    // unnoticed there. The names are compared without case, as HTTP requires.
    int contentTypes = 0;
    for (const auto& [nome, valor] : pedido.headers)
        if (nome.compare("Content-Type", Qt::CaseInsensitive) == 0)
            ++contentTypes;
    EXPECT_EQ(contentTypes, 1);
    EXPECT_EQ(pedido.header("Content-Type"), QByteArray("application/soap+xml; charset=utf-8"));
    EXPECT_EQ(pedido.header("SOAPAction"), QByteArray("\"urn:x\""));
    EXPECT_TRUE(ssl.SSLHttpClass().HeaderResp().GetHeaderValue(QStringLiteral("Content-Type")).startsWith(QStringLiteral("application/soap+xml")));

    // An empty text is a GET without a body; inner quotes of the action are doubled.
    QString vazio;
    // Called directly because enviar fixes the action and passes no authorization; the last
    // argument must arrive unchanged as the Authorization header.
    ssl.Enviar(vazio, sefaz.url("/ws/servico.asmx"), QStringLiteral("urn:\"a\""), {}, QStringLiteral("Bearer abc"));
    ASSERT_EQ(sefaz.pedidos().size(), 2);
    const auto get = sefaz.pedidos().last();
    EXPECT_EQ(get.method, QByteArray("GET"));
    EXPECT_TRUE(get.body.isEmpty());
    // Traced: urn:"a" has each inner quote doubled, giving urn:""a"", and the whole is then
    // wrapped in one more pair, hence the three quotes at the end.
    EXPECT_EQ(get.header("SOAPAction"), QByteArray("\"urn:\"\"a\"\"\""));
    EXPECT_EQ(get.header("Authorization"), QByteArray("Bearer abc"));
}

TEST_F(TransporteTest, CertificadoLegadoTambemEhApresentado)
{
    // Replaces the bytes from SetUp before anything is sent. Senha is left as it was, so this PFX
    // has to open with the same password.
    ssl.setDadosPFX(pki().pfxLegado(Titular::Empresa));
    FakeSefaz sefaz;
    sefaz.responder("/ws", {200, "ok"});
    EXPECT_EQ(enviar(QStringLiteral("<a/>"), sefaz.url("/ws")), QStringLiteral("ok"));
    ASSERT_EQ(sefaz.pedidos().size(), 1);
    EXPECT_EQ(sefaz.pedidos().first().clientCertificate, QStringLiteral("LOJA TESTE LTDA:11222333000181"));
}

TEST_F(TransporteTest, StatusComEDemValidacao)
{
    FakeSefaz sefaz;
    // 203 and 204 are refused although they are 2xx, so success is not the whole range 200 to 299.
    // Each body that is not empty carries text of its own, so a reply from the wrong case would
    // show.
    const struct
    {
        int status;
        QByteArray corpo;
        bool sucesso;
    } casos[] = {{200, "<r>200</r>", true}, {202, "<r>202</r>", true}, {203, "<r>203</r>", false},
                 {204, "", false},          {500, "<soap:Fault>falhou</soap:Fault>", false}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.status);
        // One path for each status, such as /s203, keeps the scripted replies apart on the single
        // server.
        const QByteArray caminho = "/s" + QByteArray::number(caso.status);
        sefaz.responder(caminho, {caso.status, caso.corpo});
        // Without validation even the 500 gives its body and raises nothing.
        EXPECT_EQ(enviar(QStringLiteral("<a/>"), sefaz.url(caminho), false), QString::fromUtf8(caso.corpo));
        if (caso.sucesso) {
            EXPECT_EQ(enviar(QStringLiteral("<a/>"), sefaz.url(caminho)), QString::fromUtf8(caso.corpo));
            continue;
        }
        // The same address, now validated, must raise.
        const QString erro = erroDe([&] { enviar(QStringLiteral("<a/>"), sefaz.url(caminho)); });
        // The internal code is 0 because the exchange itself was completed; only the HTTP code
        // tells the failure. The comparison stops at the colon because the port is the server's
        // own and varies.
        EXPECT_TRUE(erro.startsWith(QStringLiteral("Erro Interno: 0\r\nErro HTTP: %1\r\nURL: https://127.0.0.1:").arg(caso.status)))
            << erro.toStdString();
        // The body closes the message so that a fault sent by the server is not lost. For 204 it
        // is empty and the message simply ends in the line break.
        EXPECT_TRUE(erro.endsWith(QStringLiteral("\r\n") + QString::fromUtf8(caso.corpo))) << erro.toStdString();
        // The status stays readable on the facade after the exception.
        EXPECT_EQ(ssl.HTTPResultCode(), caso.status);
    }
}

TEST_F(TransporteTest, FalhasDoTransporteComSeusCodigos)
{
    // Both servers run at once: the second shows a certificate that the CA file written by SetUp
    // does not vouch for, so only the server differs in the first case.
    FakeSefaz confiavel;
    FakeSefaz naoConfiavel(TestPki::Servidor::NaoConfiavel);
    // The last field keeps the server silent after taking the request, which lets the client's own
    // time limit expire.
    confiavel.responder("/mudo", {200, {}, true});
    confiavel.responder("/ws", {200, "ok"});
    // Each case departs from a working request in one respect: the server, the port, the client's
    // certificate or the time limit. That way the code expected can only come from that cause.
    const struct
    {
        const char* nome;
        QString url;
        QByteArray pfx;
        QByteArray senha;
        // Milliseconds, used for the request and again for the wording. 300 is told as "1 s", so a
        // part of a second is never shown as 0.
        int timeOut;
        int codigo;
        QString descricao;
        QString palavras; // what the operator reads of it
    } casos[] = {
        {"servidor não confiável", naoConfiavel.url("/ws"), pki().pfx(Titular::Empresa), TestPki::senhaA1(), 10000, 12045,
         QStringLiteral("Erro: 12045 - Certificado raiz não é confiável pelo provedor de confiança"),
         QStringLiteral("O certificado do servidor da SEFAZ não foi reconhecido como confiável: verifique as cadeias de "
                        "certificados instaladas (pasta Certificados/CA).")},
        {"porta fechada", QStringLiteral("https://127.0.0.1:%1/ws").arg(tolv::net::test::LoopbackServer::closedPort()),
         pki().pfx(Titular::Empresa), TestPki::senhaA1(), 10000, 12029, QStringLiteral("Erro: 12029 - Conexão com o Servidor falhou"),
         QStringLiteral("A conexão com a SEFAZ foi recusada: o serviço está fora do ar ou a rede bloqueia o acesso.")},
        {"certificado de uma AC que o servidor não aceita", confiavel.url("/ws"), pki().clienteDesconhecidoP12(),
         TestPki::clienteSenha().toUtf8(), 10000, 12157, QStringLiteral("Erro: 12157 - Erro relacionado ao Canal Seguro"),
         QStringLiteral("A conexão segura com a SEFAZ não pôde ser estabelecida.")},
        {"servidor calado além do TimeOut", confiavel.url("/mudo"), pki().pfx(Titular::Empresa), TestPki::senhaA1(), 300,
         12002, QStringLiteral("Erro: 12002 - TimeOut de Requisição"), QStringLiteral("A SEFAZ não respondeu em 1 s.")},
    };
    // Each failure the same whether the caller just waits or keeps a screen painted meanwhile.
    for (const bool aguardando : {false, true}) {
        // Counts over the four cases of this lap, so it shows that the callback runs during waits,
        // not that each failure calls it.
        int esperas = 0;
        ssl.AoAguardar = aguardando ? std::function<void()>([&] { ++esperas; }) : std::function<void()>();
        for (const auto& caso : casos) {
            SCOPED_TRACE(caso.nome);
            SCOPED_TRACE(aguardando);
            // The facade carries over from the case before, so the certificate, password and limit
            // are all set each time; otherwise the 12157 case's certificate would go on into the
            // next one.
            ssl.setDadosPFX(caso.pfx);
            ssl.setSenha(caso.senha);
            ssl.setTimeOut(caso.timeOut);
            const QString erro = erroDe([&] { enviar(QStringLiteral("<a/>"), caso.url); });
            EXPECT_EQ(ssl.InternalErrorCode(), caso.codigo);
            EXPECT_EQ(ssl.SSLHttpClass().LastErrorDesc(), caso.descricao);
            // HTTP is 0 because no response came. The address and description go into one arg
            // call, so a percent sign inside the address cannot be taken for a place marker.
            EXPECT_TRUE(erro.startsWith(QStringLiteral("Erro Interno: %1\r\nErro HTTP: 0\r\nURL: %2\r\n%3")
                                            .arg(caso.codigo)
                                            .arg(caso.url, caso.descricao)))
                << erro.toStdString();
            // The message is shown to the operator and may be logged or copied, so the password
            // must not appear in it.
            EXPECT_FALSE(erro.contains(QString::fromUtf8(caso.senha)));
            // The wording is found from the exception's text alone, so changing the layout of that
            // text can break Falha too.
            EXPECT_EQ(TMensagemSefaz::Falha(erro, caso.timeOut), caso.palavras);
        }
        // Without a callback the counter must stay at 0; with one it must have moved at least
        // once.
        EXPECT_EQ(esperas > 0, aguardando);
    }
    // The last callback refers to esperas, which ended with the loop, while ssl lives on and sends
    // again below; it has to be cleared first.
    ssl.AoAguardar = nullptr;
    // Only https: a plain address goes nowhere.
    ssl.setDadosPFX(pki().pfx(Titular::Empresa));
    ssl.setSenha(TestPki::senhaA1());
    // Both codes are 0: the address is turned down before connecting, where an attempt on a closed
    // port would give 12029 as above.
    EXPECT_TRUE(erroDe([&] { enviar(QStringLiteral("<a/>"), QStringLiteral("http://127.0.0.1:1/ws")); })
                    .startsWith(QStringLiteral("Erro Interno: 0\r\nErro HTTP: 0\r\n")));
}

// The transport's report as any road passes it on (a send thread's, a peer that hung up) becomes
// words; any other text keeps its words with its keys in groups of four.
TEST(MensagemSefazTest, AFalhaEmPalavrasEAsChavesEmGrupos)
{
    // The first text has words ahead of the report, so the report must be found anywhere in it,
    // not just at the start. Two texts are timeouts without any code, and the dropped connection
    // has both codes at 0, so these are told by their words. The last one's 44 digits become
    // eleven groups of four.
    const struct
    {
        QString texto;
        // Milliseconds, as in the facade: 5000 is told as 5 s. It is 0 where the answer does not
        // speak of time.
        int timeOut;
        QString palavras;
    } casos[] = {
        {QStringLiteral("Erro na thread de envio: Erro Interno: 0\r\nErro HTTP: 500\r\nURL: https://127.0.0.1:1/ws\r\n"
                        "\r\n<soap:Fault/>"),
         0, QStringLiteral("A SEFAZ respondeu com o erro HTTP 500.")},
        {QStringLiteral("Timeout - Não foi possível obter a resposta do servidor"), 5000,
         QStringLiteral("A SEFAZ não respondeu em 5 s.")},
        {QStringLiteral("Connection Time Out"), 3000, QStringLiteral("A SEFAZ não respondeu em 3 s.")},
        {QStringLiteral("Erro Interno: 0\r\nErro HTTP: 0\r\nURL: https://127.0.0.1:1/ws\r\nFalha na comunicação com "
                        "127.0.0.1: Failure when receiving data from the peer (Recv failure: Connection reset by peer)"),
         5000, QStringLiteral("A conexão com a SEFAZ caiu antes da resposta.")},
        {QStringLiteral("DigestValue do documento 35250311222333000181650010000007011234567890 difere"), 0,
         QStringLiteral("DigestValue do documento 3525 0311 2223 3300 0181 6500 1000 0007 0112 3456 7890 difere")},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.texto.toStdString());
        EXPECT_EQ(TMensagemSefaz::Falha(caso.texto, caso.timeOut), caso.palavras);
    }
}

// Every event failure is told with the event's own article and agreement, its key in groups, and
// the key that completes it; a cancellation and a correction letter side by side.
TEST(MensagemSefazTest, EveryEventFailureInWordsWithItsGender)
{
    using E = TMensagemSefaz::TEvento;
    const QString chave = QStringLiteral("35250311222333000181550010000001231102030406");
    // Grouped by the code itself, so these cases check only where the key stands; the grouping is
    // pinned by the literal in the test above.
    const QString grupos = TMensagemSefaz::ChaveAgrupada(chave);
    const QString falha = QStringLiteral("A SEFAZ não respondeu em 3 s.");
    // The wordings must not be swapped: a lost reply says the event may have been registered,
    // while one that never arrived or was refused says nothing was. The advice is passed in lower
    // case and gets a capital only when it opens a sentence. Keep the cancellation without reply
    // first, as casos[0] is used again after the loop.
    const struct
    {
        QString texto;
        QString esperado;
    } casos[] = {
        {TMensagemSefaz::EventoSemResposta(E::Cancelamento, QStringLiteral("NF-e"), 5, chave, falha,
                                           QStringLiteral("cancele de novo (F4)")),
         QStringLiteral("O cancelamento da NF-e nº 5 (chave %1) foi enviado, mas a resposta da SEFAZ não chegou: %2\rO "
                        "cancelamento pode ter sido registrado pela SEFAZ. Cancele de novo (F4).")
             .arg(grupos, falha)},
        {TMensagemSefaz::EventoSemResposta(E::CartaCorrecao, QStringLiteral("NF-e"), 5, chave, falha,
                                           QStringLiteral("envie a carta de correção de novo (F8)")),
         QStringLiteral("A carta de correção da NF-e nº 5 (chave %1) foi enviada, mas a resposta da SEFAZ não chegou: "
                        "%2\rA carta de correção pode ter sido registrada pela SEFAZ. Envie a carta de correção de novo "
                        "(F8).")
             .arg(grupos, falha)},
        {TMensagemSefaz::EventoNaoConfirmado(E::CartaCorrecao, QStringLiteral("NF-e"), 5, chave, falha,
                                             QStringLiteral("envie a carta de correção de novo (F8)")),
         QStringLiteral("A SEFAZ respondeu que já tem a carta de correção da NF-e nº 5 (chave %1), enviada antes, mas não "
                        "foi possível confirmar o seu registro: %2\rA carta de correção pode ter sido registrada pela "
                        "SEFAZ, mas ainda não consta como registrada neste sistema. Quando a SEFAZ voltar a responder, "
                        "envie a carta de correção de novo (F8).")
             .arg(grupos, falha)},
        {TMensagemSefaz::EventoRecusado(E::Cancelamento, QStringLiteral("NFC-e"), 7, chave, 501,
                                        QStringLiteral("Rejeicao: Prazo de Cancelamento superior ao previsto")),
         QStringLiteral("O cancelamento da NFC-e nº 7 (chave %1) foi recusado pela SEFAZ: 501 - Rejeicao: Prazo de "
                        "Cancelamento superior ao previsto\rNada foi registrado.")
             .arg(grupos)},
        {TMensagemSefaz::EventoNaoChegou(E::CartaCorrecao, QStringLiteral("NF-e"), 5, falha,
                                         QStringLiteral("envie a carta de correção de novo (F8)")),
         QStringLiteral("A carta de correção da NF-e nº 5 não chegou à SEFAZ: %1\rNada foi registrado. Verifique a "
                        "conexão com a internet e envie a carta de correção de novo (F8).")
             .arg(falha)},
        {TMensagemSefaz::ConsultaDoEventoFalhou(E::Cancelamento, QStringLiteral("NFC-e"), 7, chave, falha,
                                                QStringLiteral("cancele de novo (F2)")),
         QStringLiteral("Não foi possível consultar na SEFAZ a situação da NFC-e nº 7 (chave %1) antes de registrar o "
                        "cancelamento: %2\rNada foi enviado. Quando a SEFAZ voltar a responder, cancele de novo (F2).")
             .arg(grupos, falha)},
    };
    for (const auto& caso : casos) {
        // The event functions run while the table is built, so the trace can only name the case by
        // its expected text.
        SCOPED_TRACE(caso.esperado.toStdString());
        EXPECT_EQ(caso.texto, caso.esperado);
    }
    // The phrasing of the masculine event kept by the text overloads.
    EXPECT_EQ(TMensagemSefaz::EventoSemResposta(QStringLiteral("cancelamento"), QStringLiteral("NF-e"), 5, chave, falha,
                                                QStringLiteral("cancele de novo (F4)")),
              casos[0].esperado);
}

} // namespace
} // namespace tolv::fiscal::test
