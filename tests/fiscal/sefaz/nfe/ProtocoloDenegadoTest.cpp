// A denial's protocol joined to the document it belongs to, and only to it.
#include "NFeComponenteSupport.h"

#include "fiscal/sefaz/nfe/ProtocoloDenegado.h"
#include "support/RespostasSefaz.h"

namespace tolv::fiscal::test {
namespace {

const QString kChave = QStringLiteral("41250645821744000105650010000000881202506110");
// Differs from kChave only in the document number, 89 instead of 88, and in the check digit, so a
// loose comparison of keys would confuse the two.
const QString kOutra = QStringLiteral("41250645821744000105650010000000891202506117");

class ProtocoloDenegadoTest : public NFeComponenteTest
{
protected:
    // The fixture NFC-e as signed, before any protocol.
    NotaFiscal& assinada(TFiscalNFe& nfe)
    {
        preparar(nfe, TnfModeloDF::moNFCe);
        NotaFiscal& nota = carregar(nfe, "nfce-qrcode.xml");
        const QString xml = nota.XMLOriginal();
        // Cuts the NFe out of its processed envelope. The 6 is the length of the closing tag,
        // which has to stay in the text, while the protocol after it falls away.
        const qsizetype inicio = xml.indexOf(QStringLiteral("<NFe"));
        const qsizetype fim = xml.indexOf(QStringLiteral("</NFe>")) + 6;
        nota.setXMLOriginal(xml.mid(inicio, fim - inicio));
        // The values read from the old protocol must go as well, otherwise the later check for
        // cStat 0 would see them.
        nota.NFe().procNFe = TProcNFe();
        return nota;
    }
};

TEST_F(ProtocoloDenegadoTest, OnlyTheProtocolOfTheDocumentsKeyIsJoined)
{
    const QString outro = QString::fromLatin1(tolv::test::protNFe(kOutra, 302, "Uso Denegado: outra venda", "141250000000001"));
    const QString deste = QString::fromLatin1(tolv::test::protNFe(kChave, 302, "Uso Denegado: Irregularidade fiscal do destinatario",
                                                                  "141250000000002"));
    // The first case puts the wrong protocol in front, so taking the first one found would fail.
    // An empty protocolo means that nothing may be joined.
    const struct
    {
        const char* caso;
        QString respostas;
        QString protocolo;
    } casos[] = {
        {"another sale's protocol first, then this one's", outro + deste, QStringLiteral("141250000000002")},
        {"only another sale's protocol", outro, QString()},
        {"no protocol at all", QStringLiteral("<retConsSitNFe><cStat>302</cStat></retConsSitNFe>"), QString()},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // A new component for each case keeps a protocol joined in one from showing up in the
        // next.
        TFiscalNFe nfe;
        NotaFiscal& nota = assinada(nfe);
        ASSERT_EQ(nota.NumID(), kChave);
        // The result is the number of the joined protocol, or an empty string when none matches
        // the key.
        EXPECT_EQ(IncluirProtocoloDenegado(nota, c.respostas), c.protocolo);
        const QString xml = nota.XMLOriginal();
        if (c.protocolo.isEmpty()) {
            EXPECT_FALSE(xml.contains(QStringLiteral("<protNFe"))) << xml.toStdString();
            EXPECT_EQ(nota.NFe().procNFe.cStat, 0);
            continue;
        }
        EXPECT_TRUE(xml.contains(QStringLiteral("<nfeProc"))) << xml.toStdString();
        // The protocol must be carried over character for character, not rebuilt from its values.
        EXPECT_TRUE(xml.contains(deste));
        EXPECT_FALSE(xml.contains(kOutra));
        // The document's protocol values read the denial, so its printouts say so.
        const TProcNFe& proc = nota.NFe().procNFe;
        EXPECT_EQ(proc.cStat, 302);
        EXPECT_EQ(proc.nProt, QStringLiteral("141250000000002"));
        EXPECT_EQ(proc.chNFe, kChave);
        EXPECT_EQ(proc.xMotivo, QStringLiteral("Uso Denegado: Irregularidade fiscal do destinatario"));
        // The expected offset is -10800 seconds: the time keeps the protocol's own offset and is
        // not converted to UTC.
        EXPECT_EQ(proc.dhRecbto.offsetFromUtc(), -3 * 3600);
    }
}

} // namespace
} // namespace tolv::fiscal::test
