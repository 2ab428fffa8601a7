#pragma once
// The event services of SEFAZ for the fake SEFAZ, answering as SEFAZ does: it remembers every
// event it registered, by key, type and sequence; the same event sent again is a duplicate (573)
// and keeps its first registration; the protocol query of a key lists the key's registered events
// (procEventoNFe: the event as received and SEFAZ's registration). A test may lose the answer of
// a registration (the event is registered, the answer never arrives), may ask for queries that
// do not list the events yet (served before the registration reached them), and for one
// that says the document is cancelled (101) without listing its events. Like the Ambiente
// Nacional, it receives the recipient's manifestations (210200, 210210, 210220, 210240) only with
// cOrgao 91, refusing any other with 250 and registering nothing; a manifestation of a note its
// supplier cancelled (cancelarNota) is refused 650 and registered neither, and so is one a test
// has refused beforehand (recusarManifestacoes).
//
//   EventosSefaz eventos;
//   sefaz.responder("/.../RecepcaoEvento", eventos.recepcao());
//   sefaz.responder("/.../NfeConsultaProtocolo", eventos.consulta());
#include "support/FakeSefaz.h"
#include "support/NFeAutorizada.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <utility>

#include <memory>

namespace tolv::test {

class EventosSefaz
{
public:
    struct Registro
    {
        QString chave;
        QString tpEvento;
        int nSeqEvento = 0;
        int cOrgao = 0;     // as the event was sent
        int cStat = 0;
        QByteArray nProt;
        QByteArray evento; // the signed <evento> as received
        QByteArray dhRegEvento = "2025-03-12T10:00:05-03:00"; // when SEFAZ registered or answered it
    };

    // The events dated at the time SEFAZ registers them (São Paulo's), as SEFAZ dates them; by
    // default the tests' fixed date, 12/03/2025.
    void datarAgora()
    {
        QMutexLocker guarda(&estado_->trava);
        estado_->datarAgora = true;
    }

    // How the next new event is registered: 135, or 155 for a cancellation out of time.
    void registrarCom(int cStat)
    {
        QMutexLocker guarda(&estado_->trava);
        estado_->cStatRegistro = cStat;
    }
    // The answers of the next `quantas` registrations are lost: the event is registered and the
    // connection stays silent until the client gives up.
    void perderRespostas(int quantas)
    {
        QMutexLocker guarda(&estado_->trava);
        estado_->respostasPerdidas = quantas;
    }
    // While set, the query lists no event.
    void consultaDesatualizada(bool desatualizada)
    {
        QMutexLocker guarda(&estado_->trava);
        estado_->consultaDesatualizada = desatualizada;
    }
    // The next `quantas` queries list no event (served before the registrations reached them).
    void desatualizarConsultas(int quantas)
    {
        QMutexLocker guarda(&estado_->trava);
        estado_->consultasDesatualizadas = quantas;
    }
    // While set, the query gives the document's situation (101 once a cancellation is registered)
    // but lists no event.
    void consultaSemEventos(bool semEventos)
    {
        QMutexLocker guarda(&estado_->trava);
        estado_->consultaSemEventos = semEventos;
    }
    // The next `quantas` protocol queries fail on the way (the server answers HTTP 503): the
    // issuer cannot learn what SEFAZ holds.
    void recusarConsultas(int quantas)
    {
        QMutexLocker guarda(&estado_->trava);
        estado_->consultasRecusadas = quantas;
    }
    // The document's authorisation protocol (protNFe) the query gives besides the events.
    void protocoloDoDocumento(const QByteArray& protNFe)
    {
        QMutexLocker guarda(&estado_->trava);
        estado_->protNFe = protNFe;
    }

    // The next manifestations are refused, one code each in order, whatever their key (291 the
    // signing certificate expired, 297 the signature does not match...): nothing is registered.
    void recusarManifestacoes(const QList<int>& codigos)
    {
        QMutexLocker guarda(&estado_->trava);
        estado_->recusasManifestacao = codigos;
    }

    // The note of that key is cancelled at SEFAZ by its supplier.
    void cancelarNota(const QString& chave)
    {
        QMutexLocker guarda(&estado_->trava);
        estado_->canceladas << chave;
    }

    QList<Registro> registrados() const
    {
        QMutexLocker guarda(&estado_->trava);
        return estado_->registros;
    }
    // How many event batches reached SEFAZ, duplicates included.
    int recebidos() const
    {
        QMutexLocker guarda(&estado_->trava);
        return estado_->recebidos;
    }

    FakeSefaz::Respondedor recepcao() const
    {
        return [estado = estado_](const net::test::SeenRequest& pedido) {
            const QString corpo = QString::fromUtf8(pedido.body);
            Registro novo;
            novo.chave = texto(corpo, QStringLiteral("chNFe"));
            novo.tpEvento = texto(corpo, QStringLiteral("tpEvento"));
            novo.nSeqEvento = texto(corpo, QStringLiteral("nSeqEvento")).toInt();
            novo.cOrgao = texto(corpo, QStringLiteral("cOrgao")).toInt();
            novo.evento = QRegularExpression(QStringLiteral("<evento[ >].*</evento>"),
                                             QRegularExpression::DotMatchesEverythingOption)
                              .match(corpo)
                              .captured(0)
                              .toUtf8();
            QMutexLocker guarda(&estado->trava);
            ++estado->recebidos;
            if (estado->datarAgora)
                novo.dhRegEvento = QDateTime::currentDateTime().toOffsetFromUtc(-3 * 3600).toString(Qt::ISODate).toLatin1();
            if (manifestacao(novo.tpEvento) && novo.cOrgao != kAmbienteNacional)
                return FakeSefaz::Resposta{200, respostaLote(retEvento(novo, 250, "Rejeicao: UF diverge da UF autorizadora",
                                                                       {}), orgao(novo))};
            if (manifestacao(novo.tpEvento) && !estado->recusasManifestacao.isEmpty()) {
                const int codigo = estado->recusasManifestacao.takeFirst();
                return FakeSefaz::Resposta{200, respostaLote(retEvento(novo, codigo, motivo(codigo), {}), orgao(novo))};
            }
            if (manifestacao(novo.tpEvento) && estado->canceladas.contains(novo.chave))
                return FakeSefaz::Resposta{200, respostaLote(retEvento(novo, 650, "Rejeicao: Evento de Ciencia da Operacao "
                                                                                  "para NF-e Cancelada ou Denegada", {}),
                                                             orgao(novo))};
            for (const Registro& r : std::as_const(estado->registros))
                if (r.chave == novo.chave && r.tpEvento == novo.tpEvento && r.nSeqEvento == novo.nSeqEvento)
                    return FakeSefaz::Resposta{200, respostaLote(retEvento(novo, 573, "Rejeicao: Duplicidade de evento", {}), orgao(novo))};
            novo.cStat = estado->cStatRegistro;
            novo.nProt = QByteArray::number(135250000000900LL + estado->registros.size());
            estado->registros.append(novo);
            if (estado->respostasPerdidas > 0) {
                --estado->respostasPerdidas;
                FakeSefaz::Resposta perdida;
                perdida.silencio = true;
                return perdida;
            }
            return FakeSefaz::Resposta{200, respostaLote(retEvento(novo, novo.cStat, motivo(novo.cStat), novo.nProt), orgao(novo))};
        };
    }

    FakeSefaz::Respondedor consulta() const
    {
        return [estado = estado_](const net::test::SeenRequest& pedido) {
            const QString chave = texto(QString::fromUtf8(pedido.body), QStringLiteral("chNFe"));
            QMutexLocker guarda(&estado->trava);
            if (estado->consultasRecusadas > 0) {
                --estado->consultasRecusadas;
                return FakeSefaz::Resposta{503, "Service Unavailable"};
            }
            QByteArray conteudo = estado->protNFe;
            bool cancelada = false;
            const bool desatualizada = estado->consultaDesatualizada || estado->consultasDesatualizadas > 0;
            if (estado->consultasDesatualizadas > 0)
                --estado->consultasDesatualizadas;
            if (!desatualizada) {
                const auto [eventos, cancelou] = listar(*estado, chave);
                cancelada = cancelou;
                if (!estado->consultaSemEventos)
                    conteudo += eventos;
            }
            const QByteArray situacao = cancelada ? "<cStat>101</cStat><xMotivo>Cancelamento de NF-e homologado</xMotivo>"
                                                  : "<cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo>";
            return FakeSefaz::Resposta{
                200, envelopeResposta("<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeConsultaProtocolo4\">"
                                      "<retConsSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2"
                                      "</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic>" + situacao +
                                      "<cUF>35</cUF><dhRecbto>2025-03-12T10:30:00-03:00</dhRecbto><chNFe>" + chave.toLatin1() +
                                      "</chNFe>" + conteudo + "</retConsSitNFe></nfeResultMsg>")};
        };
    }

    // The events registered for a key as the query lists them (procEventoNFe), and whether one is
    // its cancellation: what a query that also knows the authorisations (SefazQueLembra) adds.
    std::pair<QByteArray, bool> eventosDa(const QString& chave) const
    {
        QMutexLocker guarda(&estado_->trava);
        return listar(*estado_, chave);
    }

private:
    struct Estado;
    static std::pair<QByteArray, bool> listar(const Estado& estado, const QString& chave)
    {
        QByteArray eventos;
        bool cancelada = false;
        for (const Registro& r : estado.registros) {
            if (r.chave != chave)
                continue;
            cancelada = cancelada || r.tpEvento == QLatin1String("110111");
            eventos += "<procEventoNFe versao=\"1.00\">" + r.evento + "<retEvento versao=\"1.00\">" +
                       retEvento(r, r.cStat, motivo(r.cStat), r.nProt) + "</retEvento></procEventoNFe>";
        }
        return {eventos, cancelada};
    }

    struct Estado
    {
        QMutex trava;
        QList<Registro> registros;
        QStringList canceladas;
        QList<int> recusasManifestacao;
        int cStatRegistro = 135;
        bool datarAgora = false;
        int respostasPerdidas = 0;
        bool consultaDesatualizada = false;
        bool consultaSemEventos = false;
        int consultasRecusadas = 0;
        int consultasDesatualizadas = 0;
        int recebidos = 0;
        QByteArray protNFe;
    };

    static constexpr int kAmbienteNacional = 91;

    static bool manifestacao(const QString& tpEvento)
    {
        return tpEvento == QLatin1String("210200") || tpEvento == QLatin1String("210210")
               || tpEvento == QLatin1String("210220") || tpEvento == QLatin1String("210240");
    }

    // The body SEFAZ answers for: a manifestation's is the Ambiente Nacional.
    static QByteArray orgao(const Registro& r)
    {
        return manifestacao(r.tpEvento) ? QByteArray::number(kAmbienteNacional) : QByteArray("35");
    }

    static QString texto(const QString& xml, const QString& tag)
    {
        return QRegularExpression(QStringLiteral("<%1>([^<]*)</%1>").arg(tag)).match(xml).captured(1);
    }

    static QByteArray motivo(int cStat)
    {
        switch (cStat) {
        case 135: return "Evento registrado e vinculado a NF-e";
        case 136: return "Evento registrado, mas nao vinculado a NF-e";
        case 155: return "Cancelamento homologado fora de prazo";
        case 291: return "Rejeicao: Certificado Assinatura Data Validade";
        case 297: return "Rejeicao: Assinatura difere do calculado";
        default: return "Rejeicao";
        }
    }

    // SEFAZ's answer to an event: a registration (with its protocol) signed as SEFAZ signs it.
    static QByteArray retEvento(const Registro& r, int cStat, const QByteArray& xMotivo, const QByteArray& nProt)
    {
        const QByteArray infEvento = retEventoSemAssinatura(r, cStat, xMotivo, nProt);
        return nProt.isEmpty() ? infEvento : RegistroAssinadoPelaSefaz(infEvento);
    }

    static QByteArray retEventoSemAssinatura(const Registro& r, int cStat, const QByteArray& xMotivo, const QByteArray& nProt)
    {
        return "<infEvento><tpAmb>2</tpAmb><verAplic>SP_EVENTOS_PL_100</verAplic><cOrgao>" + orgao(r) + "</cOrgao><cStat>" +
               QByteArray::number(cStat) + "</cStat><xMotivo>" + xMotivo + "</xMotivo><chNFe>" + r.chave.toLatin1() +
               "</chNFe><tpEvento>" + r.tpEvento.toLatin1() + "</tpEvento><xEvento>" +
               (r.tpEvento == QLatin1String("110110") ? QByteArray("Carta de Correcao") : QByteArray("Cancelamento")) +
               "</xEvento><nSeqEvento>" +
               QByteArray::number(r.nSeqEvento) + "</nSeqEvento><dhRegEvento>" + r.dhRegEvento + "</dhRegEvento>" +
               (nProt.isEmpty() ? QByteArray() : "<nProt>" + nProt + "</nProt>") + "</infEvento>";
    }

    static QByteArray respostaLote(const QByteArray& infEvento, const QByteArray& cOrgao)
    {
        return envelopeResposta(
            "<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeRecepcaoEvento4\"><retEnvEvento "
            "xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><idLote>1</idLote><tpAmb>2</tpAmb><verAplic>"
            "SP_EVENTOS_PL_100</verAplic><cOrgao>" + cOrgao + "</cOrgao><cStat>128</cStat><xMotivo>Lote de evento processado</xMotivo>"
            "<retEvento versao=\"1.00\">" + infEvento + "</retEvento></retEnvEvento></nfeResultMsg>");
    }

    std::shared_ptr<Estado> estado_ = std::make_shared<Estado>();
};

// Whether the event file `arquivo` is there and holds SEFAZ's registration `r` (its protocol and code).
inline ::testing::AssertionResult GuardaORegistro(const QString& arquivo, const EventosSefaz::Registro& r)
{
    QFile f(arquivo);
    if (arquivo.isEmpty() || !f.open(QIODevice::ReadOnly))
        return ::testing::AssertionFailure() << "no event file \"" << arquivo.toStdString() << '"';
    const QByteArray conteudo = f.readAll();
    if (!conteudo.contains("<nProt>" + r.nProt + "</nProt>") || !conteudo.contains("<cStat>" + QByteArray::number(r.cStat) + "</cStat>"))
        return ::testing::AssertionFailure() << "the event file lacks the registration: " << conteudo.toStdString();
    return ::testing::AssertionSuccess();
}

// What may become of a cancellation's first answer, for the tables of the cancellation tests.
struct DestinoDoCancelamento
{
    const char* caso;
    int registro;          // how SEFAZ registers the event
    bool respostaPerdida;  // the first send's answer never arrives
    bool consultaAtrasada; // the first retry's query does not list the event yet
    bool semEventos = false; // the retry's query says the document is cancelled (101) without the event

    // The event batches SEFAZ receives until the cancellation is recorded.
    int envios() const { return 1 + (respostaPerdida ? 1 : 0) + (consultaAtrasada ? 1 : 0); }
    // The code the cancellation is recorded with: the event's registration, or the query's 101.
    int codigoGravado() const { return semEventos ? 101 : registro; }
    // The protocol it is recorded with: the registration's (r), none when the query listed no event.
    QByteArray protocoloGravado(const EventosSefaz::Registro& r) const { return semEventos ? QByteArray() : r.nProt; }
    // Whether the event's file is written: only from an answer that carries the event.
    bool arquivoDoEvento() const { return !semEventos; }
    void preparar(EventosSefaz& eventos) const
    {
        eventos.registrarCom(registro);
        eventos.perderRespostas(respostaPerdida ? 1 : 0);
        eventos.consultaDesatualizada(consultaAtrasada);
        eventos.consultaSemEventos(semEventos);
    }
};

// Answered 135; answered 155 (out of time); answer lost, then the retry's 573 confirmed by the
// query; answer lost, then a query that does not list the event yet, then a later retry confirmed;
// answer lost, then the retry's 573 and a query that says 101 without listing the event.
inline constexpr DestinoDoCancelamento kDestinosDoCancelamento[] = {
    {"respondido 135", 135, false, false},
    {"respondido 155, fora de prazo", 155, false, false},
    {"resposta perdida, 573 e a consulta mostra o evento", 135, true, false},
    {"resposta perdida, 573 e a consulta ainda sem o evento", 135, true, true},
    {"resposta perdida, 573 e a consulta diz 101 sem o evento", 135, true, false, true},
};

// A cancellation SEFAZ registered while the shop could not learn it at once, for the tables of the
// cancellation roads: each attempt but the last fails with one message in words (its key in
// groups, "pode ter sido registrado"), and the last records the cancellation once.
struct CancelamentoIncompleto
{
    const char* caso;
    bool gavetaEsvaziada;   // after the lost answer the drawer's cash was withdrawn
    bool consultaFalha;     // the retry meets 573 while the query fails
    bool semEventos;        // the query says 101 without listing the event

    void preparar(EventosSefaz& eventos) const
    {
        eventos.perderRespostas(1);
        eventos.consultaSemEventos(semEventos);
    }
    // Before the second attempt.
    void antesDoRetorno(EventosSefaz& eventos) const { eventos.recusarConsultas(consultaFalha ? 1 : 0); }
    // The attempts until the cancellation is recorded.
    int tentativas() const { return consultaFalha ? 3 : 2; }
    // The code it is recorded with.
    int codigoGravado() const { return semEventos ? 101 : 135; }
    // What the second attempt's message says when it fails (the query's failure in words).
    const char* falhaDoRetorno() const { return consultaFalha ? "A SEFAZ respondeu com o erro HTTP 503." : ""; }
};

inline constexpr CancelamentoIncompleto kCancelamentosIncompletos[] = {
    {"resposta perdida, depois a gaveta esvaziada", true, false, false},
    {"resposta perdida, 573 com a consulta falhando", false, true, false},
    {"resposta perdida, 101 sem o evento listado", false, false, true},
};

} // namespace tolv::test
