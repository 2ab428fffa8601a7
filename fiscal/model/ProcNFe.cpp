/*
 * Builds the nfeProc text that joins one signed NF-e with its protNFe, and records an alert
 * instead whenever a piece is missing. GerarXML first obtains the two texts: they are either
 * already in XML_NFe and XML_prot, or read from PathNFe and from a receipt answer, a situation
 * answer or the object's own values. The alert list is the shared state that steers it: later
 * checks and the final assembly run only while it is empty. Elements are found by plain text
 * search rather than by a parser, so the signed NF-e is carried over character for character.
 */
#include "fiscal/model/ProcNFe.h"

#include "fiscal/model/CampoXml.h"
#include "fiscal/model/Leitor.h"
#include "platform/core/Errors.h"
#include "platform/toolkit/FusoHorario.h"
#include "platform/toolkit/TabelasReferencia.h"

#include <QFileInfo>

namespace tolv::fiscal {

using namespace campo;

namespace {

const QString kArquivoNaoEncontrado = QStringLiteral("Arquivo não encontrado");
const QString kNenhumValor = QStringLiteral("Nenhum valor informado");
const QString kNamespaceNFe = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
// The xmlns attribute must come first in the NFe start tag for this marker to match. The search is
// case-sensitive, so an enclosing "<nfeProc" is not mistaken for it.
const QString kInicioNFe = QStringLiteral("<NFe xmlns");
const QString kFimNFe = QStringLiteral("</NFe>");

bool ArquivoExiste(const QString& caminho)
{
    return !caminho.isEmpty() && QFileInfo(caminho).isFile();
}

// The access key: what follows the first Id attribute whose value begins with "NFe", up to its
// closing quote.
QString ChaveDoDocumento(const QString& xml)
{
    // Double quotes are tried before single ones, wherever each occurs in the text. For
    // Id="NFe3524..." the result is "3524...", without the NFe prefix.
    for (QChar aspa : {QLatin1Char('"'), QLatin1Char('\'')}) {
        const QString marca = QStringLiteral("Id=") + aspa + QStringLiteral("NFe");
        const qsizetype p = xml.indexOf(marca);
        if (p < 0)
            continue;
        const qsizetype inicio = p + marca.size();
        const qsizetype fim = xml.indexOf(aspa, inicio);
        return fim < 0 ? QString() : xml.mid(inicio, fim - inicio);
    }
    return QString();
}

// The text between "<tag>" and "</tag>" (first occurrence), null when the element is absent.
QString EntreTags(const QString& texto, const QString& tag)
{
    const QString abre = QLatin1Char('<') + tag + QLatin1Char('>');
    const QString fecha = QStringLiteral("</") + tag + QLatin1Char('>');
    const qsizetype inicio = texto.indexOf(abre);
    if (inicio < 0)
        return QString();
    const qsizetype fim = texto.indexOf(fecha, inicio + abre.size());
    if (fim < 0)
        return QString();
    const QString conteudo = texto.mid(inicio + abre.size(), fim - inicio - abre.size());
    // Callers tell an absent element (null) from one that is present but empty, so an empty match
    // must come back non-null.
    return conteudo.isNull() ? QStringLiteral("") : conteudo;
}

// From the first `inicio` through the first `fim` after it; empty when absent.
QString Trecho(const QString& texto, const QString& inicio, const QString& fim)
{
    const qsizetype a = texto.indexOf(inicio);
    if (a < 0)
        return QString();
    const qsizetype b = texto.indexOf(fim, a);
    return b < 0 ? QString() : texto.mid(a, b + fim.size() - a);
}

// The protNFe group with an Id on its infProt start tag ("ID" + the protocol number) when it has none.
QString ComIdNoInfProt(const QString& grupo)
{
    qsizetype p = -1;
    // The character after the name keeps a longer element name from matching. The earlier of the
    // two hits wins, so it is the first infProt tag whether or not it has attributes.
    for (QChar depois : {QLatin1Char(' '), QLatin1Char('>')}) {
        const qsizetype q = grupo.indexOf(QStringLiteral("<infProt") + depois);
        if (q >= 0 && (p < 0 || q < p))
            p = q;
    }
    if (p < 0)
        return grupo;
    const qsizetype fimTag = grupo.indexOf(QLatin1Char('>'), p);
    // Only the start tag is searched for an Id, not the rest of the group.
    if (fimTag < 0 || grupo.mid(p, fimTag - p).contains(QStringLiteral("Id=")))
        return grupo;
    QString r = grupo;
    // "<infProt" has 8 characters, so the attribute lands directly after the name: with nProt 135,
    // <infProt> becomes <infProt Id="ID135">.
    r.insert(p + 8, QStringLiteral(" Id=\"ID") + EntreTags(grupo, QStringLiteral("nProt")) + QLatin1Char('"'));
    return r;
}

// Writes the content as given. Callers escape plain values first, while text cut out of existing
// XML is passed unchanged.
QString Elemento(const QString& tag, const QString& conteudo)
{
    return QLatin1Char('<') + tag + QLatin1Char('>') + conteudo + QStringLiteral("</") + tag + QLatin1Char('>');
}

} // namespace

void TProcNFe::Assign(const TProcNFe& Source)
{
    // FGerador is left out of the copy on purpose: the target keeps its own alerts, options and
    // generated text.
    if (&Source == this)
        return;
    PathNFe = Source.PathNFe;
    PathRetConsReciNFe = Source.PathRetConsReciNFe;
    PathRetConsSitNFe = Source.PathRetConsSitNFe;
    tpAmb = Source.tpAmb;
    verAplic = Source.verAplic;
    chNFe = Source.chNFe;
    dhRecbto = Source.dhRecbto;
    nProt = Source.nProt;
    digVal = Source.digVal;
    cStat = Source.cStat;
    xMotivo = Source.xMotivo;
    Versao = Source.Versao;
    cMsg = Source.cMsg;
    xMsg = Source.xMsg;
    XML_NFe = Source.XML_NFe;
    XML_prot = Source.XML_prot;
}

// The UTC offset of the receipt time: the state is the first two letters of verAplic, or the
// state of the access key for the virtual authorizers ("SV...") and for any prefix that names no
// state; without a state, the computer's own offset.
QString TProcNFe::OffsetRecebimento() const
{
    // uf ends up as either letters or digits: "SP..." gives "SP", whereas "SVRS..." falls back to
    // the first two characters of the key, such as "35". Both forms are handed to OffsetUTCDFe.
    QString uf = Aparar(verAplic).left(2).toUpper();
    if (uf == QLatin1String("SV") || !tolv::toolkit::BuscarUFPorSigla(uf))
        uf = chNFe.left(2);
    try {
        return tolv::toolkit::OffsetUTCDFe(dhRecbto, uf);
    } catch (const tolv::core::Error&) {
        // An Error from the lookup must not stop the protocol from being written, so the offset
        // this computer had at the receipt time is used.
        return tolv::toolkit::FormatarOffsetUTC(dhRecbto.toLocalTime().offsetFromUtc());
    }
}

// The protNFe element from the object's own values. Texts are escaped, so an answer text such as
// "A & B" keeps the document well formed. The optional cMsg/xMsg pair is written only when there
// is a message (an empty xMsg breaks the layout).
QString TProcNFe::ProtocoloDosValores() const
{
    // An nProt that already carries "ID" is not prefixed again: 135 gives ID135, and ID135 stays
    // as it is.
    const QString id = nProt.contains(QStringLiteral("ID")) ? nProt : QStringLiteral("ID") + nProt;
    QString recebimento;
    // An invalid time leaves the dhRecbto element empty. For a valid one the offset depends on a
    // text comparison of Versao: "4.00" gets one appended, "2.00" does not.
    if (dhRecbto.isValid()) {
        recebimento = dhRecbto.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
        // A receipt time read with its offset is written as SEFAZ gave it; a local one takes the
        // offset of the authorizer's state.
        if (QString::compare(Versao, QStringLiteral("3.10")) >= 0)
            recebimento += dhRecbto.timeSpec() == Qt::LocalTime ? OffsetRecebimento()
                                                                 : tolv::toolkit::FormatarOffsetUTC(dhRecbto.offsetFromUtc());
    }
    QString prot = QStringLiteral("<protNFe versao=\"") + EscaparXml(Versao) + QStringLiteral("\">") +
                   QStringLiteral("<infProt Id=\"") + EscaparXml(id) + QStringLiteral("\">") +
                   Elemento(QStringLiteral("tpAmb"), TipoAmbienteToStr(tpAmb)) +
                   Elemento(QStringLiteral("verAplic"), EscaparXml(verAplic)) +
                   Elemento(QStringLiteral("chNFe"), EscaparXml(chNFe)) +
                   Elemento(QStringLiteral("dhRecbto"), recebimento) +
                   Elemento(QStringLiteral("nProt"), EscaparXml(nProt)) +
                   Elemento(QStringLiteral("digVal"), EscaparXml(digVal)) +
                   Elemento(QStringLiteral("cStat"), QString::number(cStat)) +
                   Elemento(QStringLiteral("xMotivo"), EscaparXml(xMotivo));
    // A blank xMsg suppresses cMsg too, whatever number it holds.
    if (!Aparar(xMsg).isEmpty())
        prot += Elemento(QStringLiteral("cMsg"), QString::number(cMsg)) + Elemento(QStringLiteral("xMsg"), EscaparXml(xMsg));
    return prot + QStringLiteral("</infProt></protNFe>");
}

// Works in three stages: obtain the two texts, check that both are usable, then assemble. The
// texts obtained stay in XML_NFe and XML_prot, so a later call reuses them without reading files
// unless both are emptied first.
bool TProcNFe::GerarXML()
{
    // Success is judged by an empty list, so alerts left from an earlier call would make this one
    // fail.
    FGerador.ListaDeAlertas.clear();

    if (XML_NFe.isEmpty() && XML_prot.isEmpty()) {
        QString textoNFe;
        if (ArquivoExiste(PathNFe))
            textoNFe = LerArquivoEmLinhas(PathNFe);
        else
            FGerador.wAlerta(QStringLiteral("XR04"), QStringLiteral("NFE"), QStringLiteral("NFE"), kArquivoNaoEncontrado);

        // Replaces whatever key the caller had set, even with an empty one when the document has
        // no Id. The receipt search below matches against this value.
        chNFe = ChaveDoDocumento(textoNFe);
        if (Aparar(chNFe).isEmpty())
            FGerador.wAlerta(QStringLiteral("XR01"), QStringLiteral("ID/NFE"), QStringLiteral("Numero da chave da NFe"),
                             kNenhumValor);

        // What counts is that a path was given; whether its file exists is checked inside the
        // branch. With both paths given no branch runs, XML_prot stays empty and the check after
        // this block reports it.
        const bool comRecibo = !PathRetConsReciNFe.isEmpty();
        const bool comSituacao = !PathRetConsSitNFe.isEmpty();
        if (!comRecibo && !comSituacao) {
            if (!chNFe.isEmpty() || !nProt.isEmpty())
                XML_prot = ProtocoloDosValores();
            else
                FGerador.wAlerta(QStringLiteral("XR06"), QStringLiteral("RECIBO/SITUAÇÃO"),
                                 QStringLiteral("RECIBO/SITUAÇÃO"), kArquivoNaoEncontrado);
        } else if (comRecibo && !comSituacao) {
            if (!ArquivoExiste(PathRetConsReciNFe)) {
                FGerador.wAlerta(QStringLiteral("XR06"), QStringLiteral("PROTOCOLO"), QStringLiteral("PROTOCOLO"),
                                 kArquivoNaoEncontrado);
            } else {
                TLeitor leitor;
                leitor.CarregarArquivo(PathRetConsReciNFe);
                // One answer can hold the protocols of several NF-e. Items are numbered from 1 and
                // the first empty group ends the search; if no key matched, XML_prot is still
                // empty and is reported below.
                for (int item = 1;; ++item) {
                    const QString grupo = leitor.rExtrai(1, QStringLiteral("protNFe"), QString(), item);
                    if (grupo.isEmpty())
                        break;
                    if (leitor.rCampo(TFiscalTipoCampo::tcStr, QStringLiteral("chNFe")).toString() != chNFe)
                        continue;
                    const QString numero = leitor.rCampo(TFiscalTipoCampo::tcStr, QStringLiteral("nProt")).toString();
                    if (Aparar(numero).isEmpty()) {
                        FGerador.wAlerta(QStringLiteral("XR01"), QStringLiteral("PROTOCOLO/NFe"),
                                         QStringLiteral("Numero do protocolo"), kNenhumValor);
                        // The alert stands only if no later group with the same key has a number.
                        continue;
                    }
                    nProt = numero;
                    XML_prot = ComIdNoInfProt(grupo);
                    // Drops the alerts of skipped groups. A missing NF-e file is not lost by this,
                    // because the check for the NFe markers below raises XR04 again.
                    FGerador.ListaDeAlertas.clear();
                    break;
                }
            }
        } else if (comSituacao && !comRecibo) {
            if (!ArquivoExiste(PathRetConsSitNFe)) {
                FGerador.wAlerta(QStringLiteral("XR06"), QStringLiteral("SITUAÇÃO"), QStringLiteral("SITUAÇÃO"),
                                 kArquivoNaoEncontrado);
            } else {
                TLeitor leitor;
                leitor.CarregarArquivo(PathRetConsSitNFe);
                const QString resposta = leitor.Arquivo;
                // The whole answer is made the current group so that cStat is looked up in it, not
                // in an extracted element.
                leitor.Grupo = resposta;
                const int status = leitor.rCampo(TFiscalTipoCampo::tcInt, QStringLiteral("cStat")).toInt();
                const bool cancelamento = status == 101 || status == 151 || status == 155;
                // A cancellation takes its protocol number and receipt time from infCanc, other
                // statuses from infProt: 101 selects the former, 100 the latter.
                const QString parte = cancelamento
                                          ? Trecho(resposta, QStringLiteral("<infCanc"), QStringLiteral("</infCanc>"))
                                          : Trecho(resposta, QStringLiteral("<infProt"), QStringLiteral("</infProt>"));
                QString prot = QStringLiteral("<protNFe versao=\"") + EscaparXml(Versao) + QStringLiteral("\">") +
                               QStringLiteral("<infProt Id=\"ID") + EntreTags(parte, QStringLiteral("nProt")) +
                               QStringLiteral("\">");
                // Each element as found between its tags; one the answer lacks is left out.
                const struct { const char* tag; bool daParte; } elementos[] = {
                    {"tpAmb", false},   {"verAplic", false}, {"chNFe", false}, {"dhRecbto", true},
                    {"nProt", true},    {"digVal", false},   {"cStat", false}, {"xMotivo", false},
                    {"cMsg", false},    {"xMsg", false},
                };
                // Only nProt and dhRecbto come from the chosen part; the others are the first
                // occurrence in the whole answer. Contents are already XML text, so escaping them
                // again would turn "&amp;" into "&amp;amp;".
                for (const auto& e : elementos) {
                    const QString tag = QString::fromLatin1(e.tag);
                    const QString conteudo = EntreTags(e.daParte ? parte : resposta, tag);
                    if (!conteudo.isNull())
                        prot += Elemento(tag, conteudo);
                }
                XML_prot = prot + QStringLiteral("</infProt></protNFe>");
            }
        }
        XML_NFe = textoNFe;
    }

    // A missing text is a failure too, never a silent success.
    if (FGerador.ListaDeAlertas.isEmpty() && Aparar(XML_prot).isEmpty())
        FGerador.wAlerta(QStringLiteral("XR01"), QStringLiteral("PROTOCOLO/NFe"), QStringLiteral("Numero do protocolo"),
                         kNenhumValor);
    const qsizetype inicio = XML_NFe.indexOf(kInicioNFe);
    const qsizetype fim = XML_NFe.indexOf(kFimNFe);
    // The second test also covers a missing end tag: with inicio at 0 and fim at -1, -1 < 0 raises
    // the alert.
    if (FGerador.ListaDeAlertas.isEmpty() && (inicio < 0 || fim < inicio))
        FGerador.wAlerta(QStringLiteral("XR04"), QStringLiteral("NFE"), QStringLiteral("NFE"), kNenhumValor);

    if (FGerador.ListaDeAlertas.isEmpty()) {
        const QString quebra = FGerador.Opcoes.IdentarXML ? QStringLiteral("\r\n") : QString();
        // Whatever surrounds the NFe element, such as its own XML declaration, is dropped. With
        // inicio 38 and fim 500 the middle part is 452 characters from position 48, since the
        // opening marker has 10. Line breaks go only between the parts, because a change inside
        // the signed element could invalidate its signature.
        FGerador.ArquivoFormatoXML =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + quebra +
            QStringLiteral("<nfeProc versao=\"") + EscaparXml(Versao) + QStringLiteral("\" xmlns=\"") + kNamespaceNFe +
            QStringLiteral("\">") + quebra + kInicioNFe +
            XML_NFe.mid(inicio + kInicioNFe.size(), fim - inicio - kInicioNFe.size()) + kFimNFe + quebra + XML_prot +
            quebra + QStringLiteral("</nfeProc>");
    }
    return FGerador.ListaDeAlertas.isEmpty();
}

} // namespace tolv::fiscal
