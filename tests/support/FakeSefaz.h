#pragma once
// A SEFAZ on 127.0.0.1 for the tests: answers SOAP 1.2 over TLS with the test PKI's server
// certificate, demands a client certificate issued by a test CA, routes by path and keeps every
// request it saw.
#include "support/LoopbackServer.h"
#include "support/TestPki.h"

#include <QHash>
#include <QMutex>

#include <functional>
#include <memory>

namespace tolv::test {

class FakeSefaz
{
public:
    struct Resposta
    {
        int status = 200;
        QByteArray corpo;
        bool silencio = false; // answers nothing, holding the connection open
        int atrasoMs = 0;      // a slow SEFAZ: answers after this wait (at most kAtrasoMaximoMs)
    };
    static constexpr int kAtrasoMaximoMs = 10000;
    // It serves for as long as a test of several closings, lock waits or crash rounds may take.
    static constexpr int kVidaMs = 600000;

    explicit FakeSefaz(TestPki::Servidor servidor = TestPki::Servidor::Confiavel);
    // On a port of its own (0: a free one), serving for vidaMs.
    FakeSefaz(int porta, int vidaMs);

    // What a path ("/ws/NFeAutorizacao4.asmx") answers; a path without an answer gets 404.
    void responder(const QByteArray& caminho, const Resposta& resposta);
    // An answer made from each request of the path (for one that must name what was sent).
    using Respondedor = std::function<Resposta(const net::test::SeenRequest&)>;
    void responder(const QByteArray& caminho, Respondedor respondedor);
    // "https://127.0.0.1:<port>" + the path.
    QString url(const QByteArray& caminho) const;
    QList<net::test::SeenRequest> pedidos() const { return servidor_->requests(); }
    int falhasDeHandshake() const { return servidor_->failedHandshakes(); }

private:
    FakeSefaz(TestPki::Servidor servidor, int porta, int vidaMs);

    mutable QMutex trava_;
    QHash<QByteArray, Respondedor> rotas_;
    std::unique_ptr<net::test::FakeHttpServer> servidor_;
};

// A SOAP 1.2 answer envelope around the body content.
QByteArray envelopeResposta(const QByteArray& conteudo);

} // namespace tolv::test
