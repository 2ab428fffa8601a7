// The static BR Code walked field by field (id, length, value): the values the PIX rules put in
// each field, the cuts of the name and of the additional information, the CRC recomputed, and the
// QR picture read back by zbarimg.
#include "platform/core/Errors.h"
#include "platform/pix/BRCode.h"
#include "platform/pix/FiscalPIX.h"
#include "platform/pix/QRCodePIX.h"
#include "support/ExportedFiles.h"

#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tolv::pix {
namespace {

using Campos = QMap<QString, QString>;

// The fields of an EMV text by id; fails the test when a length runs past the end.
Campos lerCampos(const QString& texto)
{
    // Also used on the values of fields 26 and 62, which hold fields of the same form. The map
    // sorts by id and keeps the last of any duplicates, so it says nothing about the order in the
    // text.
    Campos campos;
    int i = 0;
    while (i < texto.size()) {
        const QString id = texto.mid(i, 2);
        bool ok = false;
        const int tamanho = texto.mid(i + 2, 2).toInt(&ok);
        // A missing or non-numeric length is caught too, so a text that breaks off in mid-field
        // ends the loop.
        if (!ok || i + 4 + tamanho > texto.size()) {
            ADD_FAILURE() << "campo " << id.toStdString() << " mal formado em " << texto.toStdString();
            break;
        }
        campos.insert(id, texto.mid(i + 4, tamanho));
        // Two characters of id, two of length, then the value: "5303986" gives field 53 with 3
        // characters, "986", and moves on by 7.
        i += 4 + tamanho;
    }
    return campos;
}

// A complete, valid receiver. The accents and the hyphen in the postal code are there to be
// removed by the code under test.
TFiscalPIX componente(const QString& nome = QStringLiteral("LOJA DO ZÉ LTDA"))
{
    TFiscalPIX pix;
    pix.PSP.ChavePIX = QStringLiteral("+5511999990000");
    pix.Recebedor.Nome = nome;
    pix.Recebedor.Cidade = QStringLiteral("SÃO PAULO");
    pix.Recebedor.CEP = QStringLiteral("01001-000");
    pix.Recebedor.UF = QStringLiteral("SP");
    return pix;
}

TEST(PixBRCode, CrcOfTheCheckString)
{
    // 0x29B1 is the published check value of this CRC variant for "123456789". Empty input leaves
    // the starting value, FFFF.
    EXPECT_EQ(CRC16CCITTFalse("123456789"), 0x29B1);
    EXPECT_EQ(CRC16Hex(QStringLiteral("123456789")), QStringLiteral("29B1"));
    EXPECT_EQ(CRC16Hex(QString()), QStringLiteral("FFFF"));
}

TEST(PixBRCode, StaticCodeFieldByField)
{
    const QString codigo = componente().GerarQRCodeEstatico(core::Currency::parse(QStringLiteral("10,50")),
                                                             QString(), QStringLiteral("123"));
    const Campos campos = lerCampos(codigo);
    EXPECT_EQ(campos.keys(), QStringList({"00", "26", "52", "53", "54", "58", "59", "60", "61", "62", "63"}));
    EXPECT_EQ(campos["00"], QStringLiteral("01"));
    // The empty description leaves out subfield 02. The two that remain take 4 + 14 characters
    // each, so field 26 is 36 long.
    EXPECT_EQ(lerCampos(campos["26"]), Campos({{"00", "br.gov.bcb.pix"}, {"01", "+5511999990000"}}));
    EXPECT_EQ(campos["52"], QStringLiteral("0000"));
    EXPECT_EQ(campos["53"], QStringLiteral("986"));
    // The amount is parsed with a decimal comma but written with a point.
    EXPECT_EQ(campos["54"], QStringLiteral("10.50"));
    EXPECT_EQ(campos["58"], QStringLiteral("BR"));
    EXPECT_EQ(campos["59"], QStringLiteral("LOJA DO ZE LTDA"));
    EXPECT_EQ(campos["60"], QStringLiteral("SAO PAULO"));
    EXPECT_EQ(campos["61"], QStringLiteral("01001000"));
    EXPECT_EQ(lerCampos(campos["62"]), Campos({{"05", "123"}}));
    // the CRC covers everything up to and including "6304"
    ASSERT_TRUE(codigo.endsWith(QStringLiteral("6304") + campos["63"]));
    // Drops the four CRC digits and recomputes over the rest, which still ends in "6304".
    EXPECT_EQ(campos["63"], CRC16Hex(codigo.left(codigo.size() - 4)));
    EXPECT_EQ(campos["63"], campos["63"].toUpper());
}

TEST(PixBRCode, CutsAndCleansTheTexts)
{
    const QString nome40 = QStringLiteral("COMERCIO DE GENEROS ALIMENTICIOS BOM PRE");
    ASSERT_EQ(nome40.size(), 40);
    // Too long on purpose. Field 26 may hold 99 characters, the most a two-digit length can state;
    // the 00 and 01 subfields take 18 each and the header of 02 takes 4. That leaves 59, exactly
    // enough to reach the end of "NFCe: 123456".
    const QString longa = QStringLiteral("Mercado Bom Preço Comércio de Alimentos Ltda - NFCe: 123456 - ") +
                          QString(80, QLatin1Char('x'));
    TFiscalPIX pix = componente(nome40);
    pix.Recebedor.Cidade = QStringLiteral("São José dos Campos");
    const Campos campos =
        lerCampos(pix.GerarQRCodeEstatico(core::Currency(5), longa, QStringLiteral("VENDA-12/3")));
    EXPECT_EQ(campos["59"], nome40.left(25));
    // Accents go first and then the cut at 15 characters, which falls inside "CAMPOS".
    EXPECT_EQ(campos["60"], QStringLiteral("SAO JOSE DOS CA"));
    EXPECT_EQ(campos["26"].size(), 99);
    const Campos conta = lerCampos(campos["26"]);
    EXPECT_TRUE(conta["02"].startsWith(QStringLiteral("Mercado Bom Preco Comercio de Alimentos Ltda - NFCe: 123456")))
        << conta["02"].toStdString();
    // Only letters and digits survive in the transaction id.
    EXPECT_EQ(lerCampos(campos["62"])["05"], QStringLiteral("VENDA123"));

    // short information is kept whole; no amount and no postal code leave their fields out
    pix.Recebedor.CEP.clear();
    const Campos curto =
        lerCampos(pix.GerarQRCodeEstatico(core::Currency(0), QStringLiteral("Loja - NFCe: 9"), QString()));
    EXPECT_EQ(lerCampos(curto["26"])["02"], QStringLiteral("Loja - NFCe: 9"));
    EXPECT_FALSE(curto.contains(QStringLiteral("54")));
    EXPECT_FALSE(curto.contains(QStringLiteral("61")));
    // An empty transaction id is written as three asterisks; the field itself stays.
    EXPECT_EQ(lerCampos(curto["62"])["05"], QStringLiteral("***"));
}

TEST(PixBRCode, RefusesAMissingKeyNameOrCity)
{
    // Each case spoils one field of a valid receiver. A value made only of blanks counts as
    // missing. The 80-character key is refused because 18 + 4 + 80 = 102 exceeds the 99 that field
    // 26 can hold.
    const struct
    {
        const char* caso;
        void (*mudar)(TFiscalPIX&);
    } casos[] = {
        {"chave", [](TFiscalPIX& p) { p.PSP.ChavePIX = QStringLiteral("  "); }},
        {"nome", [](TFiscalPIX& p) { p.Recebedor.Nome.clear(); }},
        {"cidade", [](TFiscalPIX& p) { p.Recebedor.Cidade = QStringLiteral(" "); }},
        {"chave longa", [](TFiscalPIX& p) { p.PSP.ChavePIX = QString(80, QLatin1Char('a')); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // A new component for each case, so one change does not carry over to the next.
        TFiscalPIX pix = componente();
        c.mudar(pix);
        EXPECT_THROW(pix.GerarQRCodeEstatico(core::Currency(1), QString(), QStringLiteral("1")), core::ArgumentError);
    }
}

TEST(PixQRCode, PictureDecodesToTheCode)
{
    const QString codigo = componente().GerarQRCodeEstatico(core::Currency::parse(QStringLiteral("10,50")),
                                                             QStringLiteral("LOJA DO ZE LTDA - NFCe: 77"),
                                                             QStringLiteral("123"));
    // The 300 is an upper limit, not an exact size: the picture may come out smaller but must be
    // square.
    const QImage imagem = DesenharQRCode(codigo, 300);
    EXPECT_LE(imagem.width(), 300);
    EXPECT_EQ(imagem.width(), imagem.height());
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("pix.png"));
    ASSERT_TRUE(imagem.save(arquivo));
    // Needs the zbarimg program. With --raw it prints the text without the symbol type in front,
    // and the trim below removes the line end it adds.
    const QString lido = test::toolOutput(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), arquivo});
    EXPECT_EQ(lido.trimmed(), codigo);
    EXPECT_THROW(DesenharQRCode(QString()), core::ArgumentError);
}

} // namespace
} // namespace tolv::pix
