// The texts a sale keeps beside it, as stored and as read back: every reader gets the bytes that
// were kept, the signed document is kept once (inside the processed one that holds it), and rows
// written as plain texts by earlier versions read as they are.
#include "app/documentos/TextoGuardado.h"

#include "platform/core/Errors.h"

#include <gtest/gtest.h>

namespace tolv::test {
namespace {

using app::TTextoGuardado;

// A signed NFC-e as the signer leaves it, with n items, and its processed form as SEFAZ's answer
// is joined to it (the NFe element byte for byte inside nfeProc).
QByteArray Assinado(int aItens, const QByteArray& aCabeca = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>")
{
    QByteArray det;
    for (int i = 1; i <= aItens; ++i)
        det += "<det nItem=\"" + QByteArray::number(i) + "\"><prod><cProd>" + QByteArray::number(i)
               + "</cProd><xProd>PRODUTO " + QByteArray::number(i)
               + " ÇÃO</xProd><NCM>10063021</NCM><CFOP>5102</CFOP><vProd>5.00</vProd></prod></det>";
    return aCabeca + "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe35250311222333000181650010000004561123456780\">"
           + det + "</infNFe><Signature><SignatureValue>q1w2e3r4t5y6u7i8o9p0==</SignatureValue></Signature></NFe>";
}

QByteArray Processado(const QByteArray& aAssinado)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
           + TTextoGuardado::ElementoNFe(aAssinado)
           + "<protNFe versao=\"4.00\"><infProt><cStat>100</cStat><nProt>135250000000017</nProt></infProt></protNFe>"
             "</nfeProc>";
}

TEST(TextoGuardadoTest, EveryTextReadsBackByteForByte)
{
    const QByteArray assinado = Assinado(4);
    const QByteArray processado = Processado(assinado);
    const struct
    {
        const char* caso;
        QByteArray texto;
    } casos[] = {
        {"signed", assinado},
        {"processed", processado},
        {"event", "<procEventoNFe versao=\"1.00\"><evento/><retEvento/></procEventoNFe>"},
        {"one byte", "<"},
        {"line breaks and accents", "<a>\r\nmanutenção\r\n</a>\n"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const QByteArray guardado = TTextoGuardado::Compactar(c.texto);
        EXPECT_NE(guardado.front(), '<') << "never taken for a plain text";
        EXPECT_EQ(TTextoGuardado::Expandir(guardado), c.texto);
        // A text stored by an earlier version, plain, reads as it is.
        EXPECT_EQ(TTextoGuardado::Expandir(c.texto), c.texto);
    }
    EXPECT_TRUE(TTextoGuardado::Compactar({}).isEmpty());
    EXPECT_TRUE(TTextoGuardado::Expandir({}).isEmpty());
}

TEST(TextoGuardadoTest, TheSignedDocumentIsKeptOnceBesideTheProcessedOne)
{
    const struct
    {
        const char* caso;
        QByteArray assinado;
    } casos[] = {
        {"4 items", Assinado(4)},
        {"100 items", Assinado(100)},
        {"no XML declaration", Assinado(4, "")},
        {"text after the element", Assinado(4) + "\n"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const QByteArray processado = Processado(c.assinado);
        const QByteArray guardado = TTextoGuardado::CompactarAssinado(c.assinado, processado);
        EXPECT_TRUE(TTextoGuardado::DependeDoProcessado(guardado));
        // What surrounds the element only: far less than the element it leaves to the processed one.
        EXPECT_LT(guardado.size(), 120) << guardado.size();
        EXPECT_EQ(TTextoGuardado::ExpandirAssinado(guardado, processado), c.assinado);
        // Without the processed document it cannot be read: said, never a wrong document.
        EXPECT_THROW(TTextoGuardado::ExpandirAssinado(guardado, {}), core::Error);
        EXPECT_THROW(TTextoGuardado::Expandir(guardado), core::Error);
    }
}

TEST(TextoGuardadoTest, ASignedDocumentTheProcessedOneDoesNotHoldIsKeptWhole)
{
    const QByteArray assinado = Assinado(4);
    QByteArray outro = Assinado(4);
    outro.replace("PRODUTO 3", "PRODUTO X");
    const struct
    {
        const char* caso;
        QByteArray processado;
    } casos[] = {
        {"another document's element", Processado(outro)},
        {"no processed document", {}},
        {"a processed text without NFe", "<retConsSitNFe/>"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const QByteArray guardado = TTextoGuardado::CompactarAssinado(assinado, c.processado);
        EXPECT_FALSE(TTextoGuardado::DependeDoProcessado(guardado));
        EXPECT_EQ(TTextoGuardado::ExpandirAssinado(guardado, c.processado), assinado);
        EXPECT_EQ(TTextoGuardado::ExpandirAssinado(guardado, {}), assinado);
    }
    // A plain signed text of an earlier version, whatever the processed one is.
    EXPECT_EQ(TTextoGuardado::ExpandirAssinado(assinado, Processado(assinado)), assinado);
}

TEST(TextoGuardadoTest, ADamagedStoredValueIsToldNotReadAsAnotherText)
{
    QByteArray guardado = TTextoGuardado::Compactar(Assinado(4));
    guardado.truncate(guardado.size() / 2);
    EXPECT_THROW(TTextoGuardado::Expandir(guardado), core::Error);
}

} // namespace
} // namespace tolv::test
