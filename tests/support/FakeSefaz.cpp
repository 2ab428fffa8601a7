/*
 * Serves canned SOAP answers over a local TLS server, choosing the responder by request path.
 * Tests register responders through responder, and the server's handler looks them up in the same
 * map under the mutex. A path with no responder gets a 404.
 */
#include "support/FakeSefaz.h"

#include <QMutexLocker>
#include <QThread>

#include <algorithm>

namespace tolv::test {

FakeSefaz::FakeSefaz(TestPki::Servidor servidor) : FakeSefaz(servidor, 0, kVidaMs)
{
}

FakeSefaz::FakeSefaz(int porta, int vidaMs) : FakeSefaz(TestPki::Servidor::Confiavel, porta, vidaMs)
{
}

FakeSefaz::FakeSefaz(TestPki::Servidor servidor, int porta, int vidaMs)
{
    servidor_ = std::make_unique<net::test::FakeHttpServer>(
        [this](const net::test::SeenRequest& pedido) {
            Respondedor respondedor;
            {
                // The lock covers only the lookup, which copies the responder out: it then runs,
                // and any delay is slept, without blocking new registrations.
                const QMutexLocker guarda(&trava_);
                // The query string is cut off before the lookup, so "/a/B?wsdl" finds the
                // responder of "/a/B".
                const QByteArray caminho = pedido.target.left(pedido.target.indexOf('?') < 0 ? pedido.target.size()
                                                                                              : pedido.target.indexOf('?'));
                respondedor = rotas_.value(caminho);
            }
            const Resposta resposta = respondedor ? respondedor(pedido)
                                                  : Resposta{404, envelopeResposta("<erro>caminho desconhecido</erro>")};
            // The requested delay is capped at kAtrasoMaximoMs.
            if (resposta.atrasoMs > 0)
                QThread::msleep(static_cast<unsigned long>(std::min(resposta.atrasoMs, kAtrasoMaximoMs)));
            net::test::FakeResponse r;
            r.status = resposta.status;
            r.body = resposta.corpo;
            r.contentType = "application/soap+xml; charset=utf-8";
            r.stayQuiet = resposta.silencio;
            return r;
        },
        TestPki::get().novoContextoServidor(servidor, true), vidaMs, porta);
}

void FakeSefaz::responder(const QByteArray& caminho, const Resposta& resposta)
{
    // A fixed answer becomes a responder that ignores the request, so the map holds a single kind
    // of entry.
    responder(caminho, Respondedor([resposta](const net::test::SeenRequest&) { return resposta; }));
}

void FakeSefaz::responder(const QByteArray& caminho, Respondedor respondedor)
{
    const QMutexLocker guarda(&trava_);
    // Registering a path again replaces its earlier responder.
    rotas_.insert(caminho, std::move(respondedor));
}

QString FakeSefaz::url(const QByteArray& caminho) const
{
    return QStringLiteral("https://127.0.0.1:%1").arg(servidor_->port()) + QString::fromLatin1(caminho);
}

QByteArray envelopeResposta(const QByteArray& conteudo)
{
    // The content goes in unescaped, so callers must pass well-formed XML.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\">"
           "<soap:Body>" + conteudo + "</soap:Body></soap:Envelope>";
}

} // namespace tolv::test
