/*
 * Reads the answer to a receipt query with the text reader Leitor, first the batch fields and then
 * one item per protocol. Each rExtrai call moves the reader to a group and the field reads that
 * follow depend on it, so their order matters. The result tells whether the answer could be read,
 * not whether the documents were accepted; that is in the cStat values.
 */
#include "fiscal/sefaz/mensagens/RetConsReciDFe.h"

#include "fiscal/sefaz/mensagens/LeituraResposta.h"

#include <exception>

namespace tolv::fiscal {

namespace {

QString Texto(const TLeitor& leitor, const char* tag)
{
    return leitor.rCampo(TFiscalTipoCampo::tcStr, QString::fromLatin1(tag)).toString();
}

int Inteiro(const TLeitor& leitor, const char* tag)
{
    return leitor.rCampo(TFiscalTipoCampo::tcInt, QString::fromLatin1(tag)).toInt();
}

} // namespace

bool TRetConsReciDFe::LerXML()
{
    try {
        // Emptied before anything can fail, so a failed read leaves no protocols of an earlier
        // answer.
        ProtDFe.Clear();
        Leitor.Grupo = Leitor.Arquivo;
        const QString raiz = QStringLiteral("retConsReci") + FtagGrupoMsg;
        if (Leitor.rExtrai(1, raiz).isEmpty())
            return false;

        versao = Leitor.rAtributo(QStringLiteral("versao"), raiz);
        tpAmb = resposta::AmbienteLeniente(Texto(Leitor, "tpAmb"));
        verAplic = Texto(Leitor, "verAplic");
        nRec = Texto(Leitor, "nRec");
        cStat = Inteiro(Leitor, "cStat");
        xMotivo = Texto(Leitor, "xMotivo");
        cUF = Inteiro(Leitor, "cUF");
        cMsg = Inteiro(Leitor, "cMsg");
        xMsg = Texto(Leitor, "xMsg");

        // Protocols are read only under status 104; with another status the list stays empty and
        // the read still counts as good.
        if (cStat != 104)
            return true;

        const QString grupo = QStringLiteral("prot") + FtagGrupoMsg;
        // Occurrences are counted from 1, and the first empty extraction ends the list.
        for (int i = 1;; ++i) {
            const QString prot = Leitor.rExtrai(1, grupo, QString(), i);
            if (prot.isEmpty())
                break;
            TProtDFeCollectionItem& item = ProtDFe.New();
            item.XMLprotDFe = prot;
            // A protocol without infProt stays in the list with just its XML, its other fields
            // untouched.
            if (Leitor.rExtrai(2, QStringLiteral("infProt")).isEmpty())
                continue;
            item.Id = Leitor.rAtributo(QStringLiteral("Id"), QStringLiteral("infProt"));
            item.tpAmb = resposta::AmbienteLeniente(Texto(Leitor, "tpAmb"));
            item.verAplic = Texto(Leitor, "verAplic");
            item.chDFe = Leitor.rCampo(TFiscalTipoCampo::tcStr, QStringLiteral("ch") + FtagGrupoMsg).toString();
            item.dhRecbto = Leitor.rCampo(TFiscalTipoCampo::tcDatHor, QStringLiteral("dhRecbto")).toDateTime();
            item.nProt = Texto(Leitor, "nProt");
            item.digVal = Texto(Leitor, "digVal");
            item.cStat = Inteiro(Leitor, "cStat");
            item.xMotivo = Texto(Leitor, "xMotivo");
            item.cMSg = Inteiro(Leitor, "cMsg");
            item.xMsg = Texto(Leitor, "xMsg");
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace tolv::fiscal
