/*
 * Turns the text in XmlRetorno into the status of one NF-e, its protocol, its cancellation and its
 * events. LerXml hands a callback to LerRaiz, and the callback copies the header values first,
 * because cStat then decides which of the other groups are read. The protocol and the cancellation
 * depend on that code, while the events are collected whatever it is. Each event is passed on as
 * text to its own TRetEventoNFe, which parses it again. The caller has to fill XmlRetorno before
 * calling LerXml.
 */
#include "fiscal/sefaz/mensagens/RetConsSitNFe.h"

#include "fiscal/model/NFeXmlWriter.h"
#include "fiscal/sefaz/mensagens/LeituraResposta.h"
#include "platform/xml/FiscalXmlDocument.h"
#include "platform/xml/FiscalXmlNode.h"

#include <exception>

namespace tolv::fiscal {

using namespace resposta;

TRetConsSitNFe::TRetConsSitNFe(const QString& AVersao)
    : protNFe(AVersao, QStringLiteral("NFe"), QStringLiteral("nfeProc"),
              QStringLiteral("xmlns=\"") + kNamespaceNFe + QLatin1Char('"'))
{
}

bool TRetConsSitNFe::LerXml()
{
    return resposta::LerRaiz(XmlRetorno, [&](const TFiscalXmlNode& no) {
        const TFiscalXmlNode* raiz = &no;

        versao = Atributo(raiz, QStringLiteral("versao"));
        verAplic = Texto(raiz, QStringLiteral("verAplic"));
        tpAmb = AmbienteLeniente(Texto(raiz, QStringLiteral("tpAmb")));
        cUF = Inteiro(raiz, QStringLiteral("cUF"));
        nRec = Texto(raiz, QStringLiteral("nRec"));
        cStat = Inteiro(raiz, QStringLiteral("cStat"));
        xMotivo = Texto(raiz, QStringLiteral("xMotivo"));
        dhRecbto = DataHora(raiz, QStringLiteral("dhRecbto"));
        chNfe = Texto(raiz, QStringLiteral("chNFe"));

        const auto& filhos = raiz->Childrens();
        // The protocol is taken only for these codes. With any other cStat a protNFe in the answer
        // is ignored, and protNFe and XMLprotNFe are not touched by this reading.
        switch (cStat) {
        case 100: case 101: case 104: case 150: case 151: case 155:
            if (const TFiscalXmlNode* prot = filhos.FindAnyNs(QStringLiteral("protNFe"))) {
                // The group's text is kept before infProt is looked for, so XMLprotNFe is filled
                // even when the protocol has no infProt to read.
                XMLprotNFe = prot->OuterXml();
                if (const TFiscalXmlNode* inf = prot->Childrens().FindAnyNs(QStringLiteral("infProt"))) {
                    protNFe.Id = Atributo(inf, QStringLiteral("Id"));
                    protNFe.tpAmb = AmbienteLeniente(Texto(inf, QStringLiteral("tpAmb")));
                    protNFe.verAplic = Texto(inf, QStringLiteral("verAplic"));
                    protNFe.chDFe = Texto(inf, QStringLiteral("chNFe"));
                    protNFe.dhRecbto = DataHora(inf, QStringLiteral("dhRecbto"));
                    protNFe.nProt = Texto(inf, QStringLiteral("nProt"));
                    protNFe.digVal = Texto(inf, QStringLiteral("digVal"));
                    protNFe.cStat = Inteiro(inf, QStringLiteral("cStat"));
                    protNFe.xMotivo = Texto(inf, QStringLiteral("xMotivo"));
                    protNFe.cMsg = Inteiro(inf, QStringLiteral("cMsg"));
                    protNFe.xMsg = Texto(inf, QStringLiteral("xMsg"));
                }
            }
            break;
        default: break;
        }

        // Zero marks that no cancellation was read. It is set before the test so that a code from
        // an earlier reading by the same object cannot pass for one of this answer.
        retCancNFe.cStat = 0;
        if (cStat == 101 || cStat == 151 || cStat == 155) {
            const TFiscalXmlNode* canc = filhos.FindAnyNs(QStringLiteral("retCancNFe"));
            // A missing retCancNFe gives a null canc, and the conditional turns that into a null
            // inf, so both absences skip the block in the same way.
            if (const TFiscalXmlNode* inf = canc ? canc->Childrens().FindAnyNs(QStringLiteral("infCanc")) : nullptr) {
                retCancNFe.versao = Atributo(canc, QStringLiteral("versao"));
                retCancNFe.tpAmb = AmbienteLeniente(Texto(inf, QStringLiteral("tpAmb")));
                retCancNFe.verAplic = Texto(inf, QStringLiteral("verAplic"));
                retCancNFe.cStat = Inteiro(inf, QStringLiteral("cStat"));
                retCancNFe.xMotivo = Texto(inf, QStringLiteral("xMotivo"));
                retCancNFe.cUF = Inteiro(inf, QStringLiteral("cUF"));
                retCancNFe.chNFE = Texto(inf, QStringLiteral("chNFe"));
                retCancNFe.dhRecbto = DataHora(inf, QStringLiteral("dhRecbto"));
                retCancNFe.nProt = Texto(inf, QStringLiteral("nProt"));
            }
        }

        // A fresh collection replaces the old one, otherwise a second LerXml on this object would
        // append its events to those of the first.
        procEventoNFe = TRetEventoNFeCollection();
        for (const TFiscalXmlNode* proc : filhos.FindAllAnyNs(QStringLiteral("procEventoNFe"))) {
            TRetEventoNFe& evento = procEventoNFe.New().RetEventoNFe;
            // XmlRetorno is the input of the event's own LerXml and must be set before that call.
            // The call's result is not used, so an event that does not read stays in the list and
            // this reader still returns true.
            evento.XmlRetorno = proc->OuterXml();
            evento.XML = evento.XmlRetorno.toUtf8();
            evento.LerXml();
        }
        return true;
    });
}

} // namespace tolv::fiscal
