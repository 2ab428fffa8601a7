#pragma once
// The national distribution of supplier documents (NFeDistribuicaoDFe) as a recipient meets it, on a
// FakeSefaz: it holds the documents addressed to the company in NSU order and hands them out as
// SEFAZ does. By last NSU, at most 50 documents after the NSU asked (the layout's window), with
// the answer's ultNSU the last one handed and maxNSU the last one held; none left, 137 with ultNSU
// at maxNSU. By access key, the note's complete document (procNFe) once the company's Ciência da
// Operação of that key is registered at the event service (EventosSefaz), else its summary
// (resNFe); 137 for a key it does not hold. Every query that reached it is counted by kind.
//
//   EventosSefaz eventos;
//   DistribuicaoSefaz distribuicao(eventos);
//   distribuicao.resumo(resNFe(chave), procNFe);            // NSU 1: the summary, complete after the Ciência
//   distribuicao.documento("resEvento_v1.01.xsd", evento);  // NSU 2
//   sefaz.responder("/.../NFeDistribuicaoDFe", distribuicao.servico());
#include "support/EventosSefaz.h"
#include "support/FakeSefaz.h"
#include "support/Gzip.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QString>

#include <memory>

namespace tolv::test {

// One document of an answer: packed and in base 64, under its NSU and schema.
inline QByteArray docZip(int nsu, const QByteArray& schema, const QByteArray& documento)
{
    return "<docZip NSU=\"" + QByteArray::number(nsu).rightJustified(15, '0') + "\" schema=\"" + schema + "\">"
           + gzip(documento).toBase64() + "</docZip>";
}

// The summary of a note of the supplier 11.222.333/0001-81: of a sale (tpNF 1) or a note of entry
// (0), authorised (cSitNFe 1), denied (2) or cancelled (3).
inline QByteArray resNFe(const QString& chave, char tpNF = '1', char cSitNFe = '1')
{
    return "<resNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><chNFe>" + chave.toUtf8()
           + "</chNFe><CNPJ>11222333000181</CNPJ><xNome>FORNECEDOR TESTE LTDA</xNome><IE>110042490114</IE>"
             "<dhEmi>2025-05-14T10:00:00-03:00</dhEmi><tpNF>" + QByteArray(1, tpNF) + "</tpNF><vNF>935.52</vNF>"
             "<digVal>ZGlnZXN0</digVal><dhRecbto>2025-05-14T10:00:05-03:00</dhRecbto><nProt>135250000000001</nProt>"
             "<cSitNFe>" + QByteArray(1, cSitNFe) + "</cSitNFe></resNFe>";
}

// The summary of an event of that type (110110, a correction letter) the supplier registered on a key.
inline QByteArray resEvento(const QString& chave, const QByteArray& tpEvento = "110110")
{
    return "<resEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><cOrgao>35</cOrgao>"
           "<CNPJ>11222333000181</CNPJ><chNFe>" + chave.toUtf8() + "</chNFe><dhEvento>2025-05-15T09:00:00-03:00"
           "</dhEvento><tpEvento>" + tpEvento + "</tpEvento><nSeqEvento>1</nSeqEvento><xEvento>Carta de Correcao"
           "</xEvento><dhRecbto>2025-05-15T09:00:02-03:00</dhRecbto><nProt>135250000000002</nProt></resEvento>";
}

// The distribution's answer (retDistDFeInt) in its SOAP envelope.
inline QByteArray respostaDistribuicao(int cStat, const QByteArray& xMotivo, const QByteArray& ultNSU, const QByteArray& maxNSU,
                                       const QByteArray& docs = {})
{
    QByteArray ret = "<retDistDFeInt xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><tpAmb>2</tpAmb>"
                     "<verAplic>1.7.6</verAplic><cStat>"
                     + QByteArray::number(cStat) + "</cStat><xMotivo>" + xMotivo
                     + "</xMotivo><dhResp>2025-05-20T10:00:00-03:00</dhResp><ultNSU>" + ultNSU + "</ultNSU><maxNSU>" + maxNSU
                     + "</maxNSU>";
    if (!docs.isEmpty())
        ret += "<loteDistDFeInt>" + docs + "</loteDistDFeInt>";
    ret += "</retDistDFeInt>";
    return envelopeResposta("<nfeDistDFeInteresseResponse xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/"
                            "NFeDistribuicaoDFe\"><nfeDistDFeInteresseResult>"
                            + ret + "</nfeDistDFeInteresseResult></nfeDistDFeInteresseResponse>");
}

class DistribuicaoSefaz
{
public:
    static constexpr int kJanela = 50;

    explicit DistribuicaoSefaz(const EventosSefaz& eventos) : eventos_(eventos) {}

    // Holds the summary of a note at the next NSU (its number), with the complete document the key
    // hands out once the Ciência is registered (none: the summary only, ever).
    int resumo(const QByteArray& resumo, const QByteArray& completo = {})
    {
        return guardar("resNFe_v1.01.xsd", resumo, completo);
    }
    // Holds any other document at the next NSU (its number).
    int documento(const QByteArray& schema, const QByteArray& xml) { return guardar(schema, xml, {}); }

    int consultasPorNSU() const
    {
        QMutexLocker guarda(&estado_->trava);
        return estado_->porNSU;
    }
    int consultasPorChave() const
    {
        QMutexLocker guarda(&estado_->trava);
        return estado_->porChave;
    }

    FakeSefaz::Respondedor servico() const
    {
        return [estado = estado_, eventos = eventos_](const net::test::SeenRequest& pedido) {
            const QString corpo = QString::fromUtf8(pedido.body);
            QMutexLocker guarda(&estado->trava);
            const QByteArray maximo = nsu(int(estado->documentos.size()));
            const QString chave = tag(corpo, QStringLiteral("chNFe"));
            if (!chave.isEmpty()) {
                ++estado->porChave;
                for (const Documento& d : std::as_const(estado->documentos)) {
                    if (!d.xml.contains("<chNFe>" + chave.toUtf8() + "</chNFe>") || !d.schema.startsWith("resNFe"))
                        continue;
                    const bool completo = !d.completo.isEmpty() && cienciaRegistrada(eventos, chave);
                    const QByteArray doc = completo ? docZip(d.nsu, "procNFe_v4.00.xsd", d.completo) : docZip(d.nsu, d.schema, d.xml);
                    return FakeSefaz::Resposta{200, respostaDistribuicao(138, "Documento localizado", nsu(d.nsu), maximo, doc)};
                }
                return FakeSefaz::Resposta{200, respostaDistribuicao(137, "Nenhum documento localizado", maximo, maximo)};
            }
            ++estado->porNSU;
            const int depois = tag(corpo, QStringLiteral("ultNSU")).toInt();
            QByteArray docs;
            int ultimo = depois, entregues = 0;
            for (const Documento& d : std::as_const(estado->documentos)) {
                if (d.nsu <= depois || entregues == kJanela)
                    continue;
                docs += docZip(d.nsu, d.schema, d.xml);
                ultimo = d.nsu;
                ++entregues;
            }
            if (entregues == 0)
                return FakeSefaz::Resposta{200, respostaDistribuicao(137, "Nenhum documento localizado", maximo, maximo)};
            return FakeSefaz::Resposta{200, respostaDistribuicao(138, "Documentos localizados", nsu(ultimo), maximo, docs)};
        };
    }

private:
    struct Documento
    {
        int nsu = 0;
        QByteArray schema;
        QByteArray xml;
        QByteArray completo;
    };
    struct Estado
    {
        QMutex trava;
        QList<Documento> documentos;
        int porNSU = 0;
        int porChave = 0;
    };

    int guardar(const QByteArray& schema, const QByteArray& xml, const QByteArray& completo)
    {
        QMutexLocker guarda(&estado_->trava);
        const int numero = int(estado_->documentos.size()) + 1;
        estado_->documentos.append({numero, schema, xml, completo});
        return numero;
    }

    static QByteArray nsu(int numero) { return QByteArray::number(numero).rightJustified(15, '0'); }

    static QString tag(const QString& xml, const QString& nome)
    {
        return QRegularExpression(QStringLiteral("<%1>([^<]*)</%1>").arg(nome)).match(xml).captured(1);
    }

    static bool cienciaRegistrada(const EventosSefaz& eventos, const QString& chave)
    {
        for (const EventosSefaz::Registro& r : eventos.registrados())
            if (r.chave == chave && r.tpEvento == QLatin1String("210210"))
                return true;
        return false;
    }

    EventosSefaz eventos_; // shares the event service's state
    std::shared_ptr<Estado> estado_ = std::make_shared<Estado>();
};

} // namespace tolv::test
