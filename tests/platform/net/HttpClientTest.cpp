/*
 * Exercises HttpClient against loopback servers: which certificates it presents and accepts, when
 * it gives up, how it recovers after a lost answer, how it uses a proxy and which requests it will
 * not send. The fixture's home holds the test CA, so servers with the trusted context are accepted
 * unless a test changes that folder. A typical test starts a server with its own handler, sends
 * through a client, then checks the result or error kind together with the requests the server
 * recorded. For refusals that record matters as much as the error, since nothing may have been
 * delivered.
 */
#include "support/LoopbackServer.h"
#include "NetTestSupport.h"

#include "platform/net/HttpClient.h"

#include <QByteArrayList>
#include <QMutex>
#include <QMutexLocker>

#include <openssl/ssl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace tolv::net::test {
namespace {

using Servidor = TestPki::Servidor;

FakeResponse ok(const QByteArray& body = "{}")
{
    FakeResponse r;
    r.body = body;
    return r;
}

class HttpClientTest : public TrustingHomeTest
{
};

TEST_F(HttpClientTest, ServerDemandingAClientCertificateSeesTheOneFromThePkcs12)
{
    FakeHttpServer server(
        [](const SeenRequest&) {
            FakeResponse r = ok("<retorno>ok</retorno>");
            r.contentType = "application/soap+xml";
            r.headers = {{"X-Lote", "42"}};
            return r;
        },
        TestPki::get().novoContextoServidor(Servidor::Confiavel, /*exigirCliente*/ true));

    HttpSettings settings;
    settings.clientCertificate = {TestPki::get().clienteP12(), TestPki::clienteSenha()};
    const HttpClient client(settings);
    const HttpResponse response = client.post(server.baseUrl() + QStringLiteral("/ws/autorizacao"), "<envio>ção</envio>",
                                              "application/soap+xml; charset=utf-8", {{"SOAPAction", "nfeAutorizacao"}});

    EXPECT_EQ(response.status, 200);
    EXPECT_TRUE(response.isSuccess());
    EXPECT_EQ(response.body, QByteArray("<retorno>ok</retorno>"));
    // Sent as X-Lote and read as x-lote: looking up a header does not depend on case.
    EXPECT_EQ(response.header("x-lote"), QByteArray("42"));
    ASSERT_EQ(server.requests().size(), 1);
    const SeenRequest seen = server.requests().first();
    EXPECT_EQ(seen.clientCertificate, TestPki::clienteNome());
    EXPECT_EQ(seen.method, QByteArray("POST"));
    EXPECT_EQ(seen.target, QByteArray("/ws/autorizacao"));
    EXPECT_EQ(seen.body, QByteArray("<envio>ção</envio>"));
    EXPECT_EQ(seen.header("Content-Type"), QByteArray("application/soap+xml; charset=utf-8"));
    EXPECT_EQ(seen.header("SOAPAction"), QByteArray("nfeAutorizacao"));
}

// A1 certificates written the old way (certificates under RC2, the key under 3DES) still open.
TEST_F(HttpClientTest, ClientCertificateWithLegacyEncryption)
{
    FakeHttpServer server([](const SeenRequest&) { return ok(); },
                          TestPki::get().novoContextoServidor(Servidor::Confiavel, /*exigirCliente*/ true));
    HttpSettings settings;
    settings.clientCertificate = {TestPki::get().pfxLegado(TestPki::Titular::Empresa),
                                  QString::fromLatin1(TestPki::senhaA1())};
    EXPECT_EQ(HttpClient(settings).get(server.baseUrl()).status, 200);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().clientCertificate, QStringLiteral("LOJA TESTE LTDA:11222333000181"));
}

TEST_F(HttpClientTest, ClientCertificateProblemsAreReported)
{
    FakeHttpServer server([](const SeenRequest&) { return ok(); },
                          TestPki::get().novoContextoServidor(Servidor::Confiavel, /*exigirCliente*/ true));

    // Wrong password: the certificate cannot even be loaded.
    HttpSettings wrongPassword;
    wrongPassword.clientCertificate = {TestPki::get().clienteP12(), QStringLiteral("outra senha")};
    QString message;
    // The kind tells trouble with the client's own certificate apart from trouble with the
    // server's. The message must not contain the password that was tried, nor the right one.
    EXPECT_EQ(kindOfFailure([&] { HttpClient(wrongPassword).get(server.baseUrl()); }, &message),
              NetErrorKind::ClientCertificate);
    EXPECT_FALSE(message.contains(QStringLiteral("outra senha")));
    EXPECT_FALSE(message.contains(TestPki::clienteSenha()));

    // No certificate at all: the server refuses the connection, which must not pass as an answer.
    EXPECT_THROW(HttpClient().get(server.baseUrl()), NetError);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(HttpClientTest, ServerThatCannotBeTrustedIsRefused)
{
    // The rows separate two checks: in the first the issuer is not in the CA folder, in the second
    // the certificate names a host other than the one in the URL. Passing one check must not
    // excuse the other.
    struct Case
    {
        const char* name;
        Servidor servidor;
        const char* host;
    } cases[] = {
        {"issued by an unknown CA", Servidor::NaoConfiavel, "127.0.0.1"},
        {"issued for another host", Servidor::OutroHost, "127.0.0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHttpServer server([](const SeenRequest&) { return ok(); }, TestPki::get().novoContextoServidor(c.servidor));
        const QString url = QStringLiteral("https://%1:%2/").arg(QLatin1String(c.host)).arg(server.port());
        EXPECT_EQ(kindOfFailure([&] { HttpClient().get(url); }), NetErrorKind::ServerCertificate);
        // The client must break off during the handshake; a request sent first and judged later
        // would already have given its content away.
        EXPECT_TRUE(server.requests().isEmpty());
    }
}

TEST_F(HttpClientTest, CaFolderAcceptsPemDerAndBundles)
{
    // The root that matters comes second, so a reader that stops after the first certificate in a
    // file would fail the cadeia.crt row.
    const QByteArray bundle = TestPki::get().outraCaPem() + "\n" + TestPki::get().caPem();
    // leiame.txt holds a good certificate, so only its name can keep it out. quebrado.pem has an
    // accepted name but an incomplete certificate, and must end as an untrusted server, not as
    // another kind of error.
    struct Case
    {
        const char* file;
        QByteArray bytes;
        bool trusted;
    } cases[] = {
        {"raiz.pem", TestPki::get().caPem(), true},
        {"RAIZ.CER", TestPki::get().caDer(), true},          // DER, name in upper case as Windows writes it
        {"cadeia.crt", bundle, true},                         // several roots in one file
        {"leiame.txt", TestPki::get().caPem(), false},        // not a certificate file name
        {"quebrado.pem", QByteArray("-----BEGIN CERTIFICATE-----\nAAAA\n"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Takes the place of the fixture's home, whose CA folder already holds the test root and
        // would make the untrusted rows succeed.
        tolv::test::TempHome fresh; // an empty CA folder each time
        putIntoCaFolder(fresh, QString::fromLatin1(c.file), c.bytes);
        FakeHttpServer server([](const SeenRequest&) { return ok(); }, TestPki::get().novoContextoServidor(Servidor::Confiavel));
        if (c.trusted)
            EXPECT_EQ(HttpClient().get(server.baseUrl()).status, 200);
        else
            EXPECT_EQ(kindOfFailure([&] { HttpClient().get(server.baseUrl()); }), NetErrorKind::ServerCertificate);
    }
}

// The trust store and the decoded client certificate are kept between connections: a change of
// the CA folder or of the certificate (bytes or password) counts from the next request on.
TEST_F(HttpClientTest, KeptTlsSetUpFollowsChangesOfCaFolderAndCertificate)
{
    FakeHttpServer server([](const SeenRequest&) { return ok(); },
                          TestPki::get().novoContextoServidor(Servidor::Confiavel, /*exigirCliente*/ true));
    HttpSettings cliente;
    cliente.clientCertificate = {TestPki::get().clienteP12(), TestPki::clienteSenha()};
    HttpSettings empresa;
    empresa.clientCertificate = {TestPki::get().pfx(TestPki::Titular::Empresa), QString::fromLatin1(TestPki::senhaA1())};

    // The order cliente, empresa, cliente shows that what is kept for one certificate is not
    // presented for the other, and that switching back works too.
    EXPECT_EQ(HttpClient(cliente).get(server.baseUrl()).status, 200);
    EXPECT_EQ(HttpClient(empresa).get(server.baseUrl()).status, 200);
    EXPECT_EQ(HttpClient(cliente).get(server.baseUrl()).status, 200);
    ASSERT_EQ(server.requests().size(), 3);
    EXPECT_EQ(server.requests()[0].clientCertificate, TestPki::clienteNome());
    EXPECT_EQ(server.requests()[1].clientCertificate, QStringLiteral("LOJA TESTE LTDA:11222333000181"));
    EXPECT_EQ(server.requests()[2].clientCertificate, TestPki::clienteNome());

    // The same file under a wrong password is not taken from what was kept.
    HttpSettings senhaErrada = empresa;
    // Only the password differs from settings that have just worked, so recognising a kept
    // certificate by its bytes alone would let this request through.
    senhaErrada.clientCertificate.password = QStringLiteral("outra senha");
    EXPECT_EQ(kindOfFailure([&] { HttpClient(senhaErrada).get(server.baseUrl()); }), NetErrorKind::ClientCertificate);

    // The CA's file removed: the server is no longer trusted; put back (as DER): trusted again.
    ASSERT_TRUE(QFile::remove(home.file(QStringLiteral("Certificados/CA/ac-testes.pem"))));
    // The client certificate is still good here, so this kind can only come from the trust store
    // having been read again without the root.
    EXPECT_EQ(kindOfFailure([&] { HttpClient(empresa).get(server.baseUrl()); }), NetErrorKind::ServerCertificate);
    putIntoCaFolder(home, QStringLiteral("ac-testes.cer"), TestPki::get().caDer());
    EXPECT_EQ(HttpClient(empresa).get(server.baseUrl()).status, 200);
}

TEST_F(HttpClientTest, SilentServerEndsInATimeOut)
{
    LoopbackServer silent([](Connection& c) { c.stayQuiet(); });
    HttpSettings settings;
    settings.connectTimeoutMs = 2000;
    // Shorter than the connect limit of 2000 ms, so the total limit is the one that ends the wait.
    // The port accepts connections but nothing is said on them, so the TLS handshake never
    // finishes.
    settings.totalTimeoutMs = 300;
    QString message;
    EXPECT_EQ(kindOfFailure([&] { HttpClient(settings).get(QStringLiteral("https://127.0.0.1:%1/").arg(silent.port())); },
                            &message),
              NetErrorKind::TimedOut);
    EXPECT_TRUE(message.contains(QStringLiteral("Tempo esgotado"))) << message.toStdString();
}

// After an answer dropped on the way (the connection closed or reset without an answer, or left
// silent past the time-out), the next request opens a new connection and reaches the server, also
// when the server still resets that new connection once before anything of the request was sent.
// The dropped request is never sent again.
TEST_F(HttpClientTest, AfterADroppedAnswerTheNextRequestReachesTheServer)
{
    enum class Queda { Fechada, Resetada, Silenciosa };
    const struct
    {
        const char* caso;
        Queda queda;                 // what became of the first answer
        bool proximaResetadaAntes;   // the next connection is reset before its TLS handshake
    } casos[] = {
        {"fechada sem resposta", Queda::Fechada, false},
        {"resetada sem resposta", Queda::Resetada, false},
        {"silenciosa até o tempo esgotar", Queda::Silenciosa, false},
        {"fechada, a seguinte resetada antes do pedido", Queda::Fechada, true},
        {"resetada, a seguinte resetada antes do pedido", Queda::Resetada, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Declared before servidor, like the counter, lock and list below, because the handler
        // refers to them all and locals are destroyed in reverse order.
        std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> tls(TestPki::get().novoContextoServidor(Servidor::Confiavel),
                                                             &SSL_CTX_free);
        std::atomic<int> conexao{0};
        QMutex trava;
        QByteArrayList corpos; // the requests that reached the server
        LoopbackServer servidor([&](Connection& con) {
            // Connections are numbered from 0. Number 0 has its request read and its answer
            // dropped; later ones are answered, except number 1 when proximaResetadaAntes is set.
            // The second post then needs two connections, 1 and 2.
            const int n = conexao++;
            if (n == 1 && c.proximaResetadaAntes) {
                // The reset comes before TLS starts, so no byte of the request has left the client
                // and trying again cannot deliver it twice.
                con.resetOnClose();
                return;
            }
            if (!con.startTls(tls.get()))
                return;
            QByteArray linha;
            qsizetype tamanho = 0;
            // Runs through the request line and headers up to the empty line; a lost connection
            // also ends it. The prefix "content-length:" has 15 characters, so for the body
            // "primeiro" mid(15) leaves the length 8 to be trimmed and converted.
            while (con.readLine(linha) && !linha.isEmpty())
                if (linha.toLower().startsWith("content-length:"))
                    tamanho = linha.mid(15).trimmed().toLongLong();
            QByteArray corpo;
            if (!con.readBytes(tamanho, corpo))
                return;
            {
                // Recorded before the answer is dropped, so the first request counts as delivered
                // and a repeat of it would show as an extra entry.
                QMutexLocker guarda(&trava);
                corpos << corpo;
            }
            if (n == 0) {
                if (c.queda == Queda::Silenciosa)
                    con.stayQuiet();
                else if (c.queda == Queda::Resetada)
                    con.resetOnClose();
                return;
            }
            con.write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 8\r\n\r\nrecebido");
        });
        HttpSettings settings;
        settings.totalTimeoutMs = 1000;
        // One client makes both posts, so anything it keeps of the dropped connection is still
        // there when the second begins.
        const HttpClient client(settings);
        const QString url = QStringLiteral("https://127.0.0.1:%1/ws").arg(servidor.port());

        EXPECT_ANY_THROW(client.post(url, "primeiro", "text/plain"));
        const HttpResponse resposta = client.post(url, "segundo", "text/plain");
        EXPECT_EQ(resposta.status, 200);
        EXPECT_EQ(resposta.body, QByteArray("recebido"));
        // Declared after servidor, so the lock is released before the server is destroyed and no
        // handler is left waiting for it.
        QMutexLocker guarda(&trava);
        EXPECT_EQ(corpos, (QByteArrayList{"primeiro", "segundo"}));
    }
}

TEST_F(HttpClientTest, NobodyListeningIsAConnectionRefused)
{
    const QString url = QStringLiteral("https://127.0.0.1:%1/").arg(LoopbackServer::closedPort());
    EXPECT_EQ(kindOfFailure([&] { HttpClient().get(url); }), NetErrorKind::ConnectionRefused);
}

TEST_F(HttpClientTest, AnswerLargerThanTheLimitIsRefused)
{
    const QByteArray big(64 * 1024, 'x');
    // With a length the excess can be seen in the headers; without one it shows only as the body
    // arrives.
    for (bool sendLength : {true, false}) {
        SCOPED_TRACE(sendLength ? "length announced" : "length unknown until the end");
        FakeHttpServer server(
            [&](const SeenRequest&) {
                FakeResponse r = ok(big);
                r.sendLength = sendLength;
                return r;
            },
            TestPki::get().novoContextoServidor(Servidor::Confiavel));
        HttpSettings settings;
        settings.maxResponseBytes = 1024;
        EXPECT_EQ(kindOfFailure([&] { HttpClient(settings).get(server.baseUrl()); }), NetErrorKind::ResponseTooLarge);
        // The limit is inclusive: 65536 bytes pass when 65536 are allowed.
        settings.maxResponseBytes = big.size();
        EXPECT_EQ(HttpClient(settings).get(server.baseUrl()).body.size(), big.size());
    }
}

TEST_F(HttpClientTest, ErrorStatusComesBackInTheResponse)
{
    FakeHttpServer server(
        [](const SeenRequest&) {
            FakeResponse r = ok("<soap:Fault/>");
            r.status = 500;
            return r;
        },
        TestPki::get().novoContextoServidor(Servidor::Confiavel));
    // An HTTP error is not thrown by get(), because the body may hold the fault that explains it.
    // Raising is left to requireSuccess(), for callers that want an exception.
    const HttpResponse response = HttpClient().get(server.baseUrl());
    EXPECT_EQ(response.status, 500);
    EXPECT_FALSE(response.isSuccess());
    EXPECT_EQ(response.body, QByteArray("<soap:Fault/>"));
    try {
        response.requireSuccess();
        ADD_FAILURE() << "requireSuccess should raise";
    } catch (const NetError& e) {
        EXPECT_EQ(e.kind(), NetErrorKind::HttpStatus);
        EXPECT_EQ(e.httpStatus(), 500);
    }
}

TEST_F(HttpClientTest, ProxySettingsAreUsedWithTheirLogin)
{
    // A plain-HTTP request through the proxy: the proxy first asks for a login, then answers.
    FakeHttpServer proxy([](const SeenRequest& request) {
        FakeResponse r = ok("via proxy");
        // Without a login the reply is 407 with a Basic challenge, so a client that waits to be
        // asked and one that sends the login at once both pass.
        if (request.header("Proxy-Authorization").isEmpty()) {
            r.status = 407;
            r.headers = {{"Proxy-Authenticate", "Basic realm=\"loja\""}};
        }
        return r;
    });
    HttpSettings settings;
    // The password contains @ and a colon, which would be taken for separators if the login were
    // pasted unescaped into a proxy address.
    settings.proxy = {QStringLiteral("127.0.0.1"), proxy.port(), QStringLiteral("caixa"), QStringLiteral("p@ss:1")};
    // Names under .invalid are reserved and do not resolve, so the answer can only have come
    // through the proxy, which gets the full address as its target instead of a path.
    const HttpResponse response = HttpClient(settings).get(QStringLiteral("http://servico.invalid/consulta?x=1"));

    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, QByteArray("via proxy"));
    const QList<SeenRequest> seen = proxy.requests();
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.last().target, QByteArray("http://servico.invalid/consulta?x=1"));
    EXPECT_EQ(seen.last().header("Proxy-Authorization"), "Basic " + QByteArray("caixa:p@ss:1").toBase64());
}

TEST_F(HttpClientTest, MalformedRequestsAreRefusedBeforeSending)
{
    FakeHttpServer server([](const SeenRequest&) { return ok(); });
    const QString base = server.baseUrl();
    // Three bad addresses, then three headers that would change the request: a line break in a
    // value would add a header, one in a name would split it, and the name "X-A: B" would be read
    // as X-A with the value "B: 1".
    const HttpRequest cases[] = {
        {HttpMethod::Get, QStringLiteral("ftp://127.0.0.1/x"), {}, {}},
        {HttpMethod::Get, QStringLiteral("file:///etc/passwd"), {}, {}},
        {HttpMethod::Get, QStringLiteral("não é endereço"), {}, {}},
        {HttpMethod::Get, base, {{"X-A", "1\r\nX-Injetado: 2"}}, {}},
        {HttpMethod::Get, base, {{"X-A\nB", "1"}}, {}},
        {HttpMethod::Get, base, {{"X-A: B", "1"}}, {}},
    };
    for (const HttpRequest& request : cases) {
        SCOPED_TRACE(request.url.toStdString());
        EXPECT_THROW(HttpClient().send(request), core::ArgumentError);
    }
    // The header rows use this server's real address, so a request let through would show up here.
    EXPECT_TRUE(server.requests().isEmpty());
}

} // namespace
} // namespace tolv::net::test
