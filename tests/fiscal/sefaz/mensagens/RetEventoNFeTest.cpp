// Reading event answers and stored events, one text per root the reader accepts.
#include "fiscal/sefaz/mensagens/RetEventoNFe.h"

#include <gtest/gtest.h>

#include <functional>

namespace tolv::fiscal::test {
namespace {

using evento::TRetInfEvento;

// Model 65, series 002 and number 000000456. The pending key further down is from the same issuer,
// with number 457.
const QString kChave = QStringLiteral("35250311222333000181650020000004561506070805");
// The complete attribute, since the templates insert it directly into the opening tag of the root.
const QString kNs = QStringLiteral("xmlns=\"http://www.portalfiscal.inf.br/nfe\"");

QString infEventoCancelamento()
{
    // The call to arg binds tighter than the plus signs, so it fills just the %1 of the last
    // literal; the key inside the Id is joined by hand. The fragment declares no namespace and
    // takes that of the root it is put in.
    return QStringLiteral("<infEvento Id=\"ID110111") + kChave + QStringLiteral("01\">") + QStringLiteral("<cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>11222333000181</CNPJ>"
                          "<chNFe>%1</chNFe><dhEvento>2025-03-11T10:00:00-03:00</dhEvento><tpEvento>110111</tpEvento>"
                          "<nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\">"
                          "<descEvento>Cancelamento</descEvento><nProt>135250000000017</nProt>"
                          "<xJust>Erro na digitacao dos dados</xJust></detEvento></infEvento>")
        .arg(kChave);
}

QString retEvento(int cStat, const QString& nProt, const QString& extra = {})
{
    // The protocol number goes in twice, as the Id and as nProt. The last arg call replaces %2, %3
    // and %4 in one pass, so text brought in by extra is not searched for markers. By default
    // extra is empty and leaves nothing behind.
    return QStringLiteral("<retEvento versao=\"1.00\"><infEvento Id=\"ID%2\"><tpAmb>2</tpAmb><verAplic>SP_EVENTOS</verAplic>"
                          "<cOrgao>35</cOrgao><cStat>%1</cStat><xMotivo>Evento registrado e vinculado a NF-e</xMotivo>"
                          "<chNFe>%3</chNFe><tpEvento>110111</tpEvento><xEvento>Cancelamento registrado</xEvento>"
                          "<nSeqEvento>1</nSeqEvento><CPFDest>12345678909</CPFDest>"
                          "<dhRegEvento>2025-03-11T10:00:05-03:00</dhRegEvento><nProt>%2</nProt>%4</infEvento></retEvento>")
        .arg(cStat)
        .arg(nProt, kChave, extra);
}

// Serves to show that the signature fields are picked up, not to be verified: its Reference points
// to #ID1, which is not the Id of the event that carries it.
const QString kSignature = QStringLiteral(
    "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo><Reference URI=\"#ID1\"><DigestValue>ZGlnZXN0"
    "</DigestValue></Reference></SignedInfo><SignatureValue>YXNzaW5hdHVyYQ==</SignatureValue><KeyInfo><X509Data>"
    "<X509Certificate>Y2VydA==</X509Certificate></X509Data></KeyInfo></Signature>");

// Joins the request and its answer under one root, the form in which a registered event is stored.
// It is used by itself and again inside NFeDFe.
QString procEvento()
{
    return QStringLiteral("<procEventoNFe versao=\"1.00\" %1><evento versao=\"1.00\">%2</evento>%3</procEventoNFe>")
        .arg(kNs, infEventoCancelamento(), retEvento(135, QStringLiteral("135250000000099")));
}

struct Caso
{
    const char* nome;
    QString xml;
    // Runs after a successful LerXml and checks what that kind of root must fill, and in some
    // cases what it must leave empty.
    std::function<void(const TRetEventoNFe&)> confere;
};

TEST(RetEventoNFe, LeCadaRaizAceita)
{
    const Caso casos[] = {
        {"procEventoNFe", procEvento(),
         [](const TRetEventoNFe& r) {
             EXPECT_EQ(r.versao, QStringLiteral("1.00"));
             EXPECT_EQ(r.InfEvento.id, QStringLiteral("ID110111") + kChave + QStringLiteral("01"));
             EXPECT_EQ(r.InfEvento.tpEvento, TFiscalTipoEvento::teCancelamento);
             EXPECT_EQ(r.InfEvento.CNPJ, QStringLiteral("11222333000181"));
             EXPECT_EQ(r.InfEvento.nSeqEvento, 1);
             EXPECT_EQ(r.InfEvento.tpAmb, TFiscalTipoAmbiente::taHomologacao);
             EXPECT_EQ(r.InfEvento.detEvento.nProt, QStringLiteral("135250000000017"));
             EXPECT_EQ(r.InfEvento.detEvento.xJust, QStringLiteral("Erro na digitacao dos dados"));
             // ASSERT returns from the enclosing function, here the lambda, so a missing answer
             // ends the checks of this case before index 0 is read, while the loop goes on with
             // the next one. This is why the lambdas return void.
             ASSERT_EQ(r.retEvento.Count(), 1);
             const TRetInfEvento& ret = r.retEvento[0].RetInfEvento;
             EXPECT_EQ(ret.cStat, 135);
             EXPECT_EQ(ret.tpEvento, TFiscalTipoEvento::teCancelamento);
             EXPECT_EQ(ret.nProt, QStringLiteral("135250000000099"));
             EXPECT_EQ(ret.chNFe, kChave);
             // The answer identifies the recipient by CPFDest, yet the value lands in CNPJDest,
             // which takes either document.
             EXPECT_EQ(ret.CNPJDest, QStringLiteral("12345678909"));
             EXPECT_EQ(ret.dhRegEvento.toString(Qt::ISODate), QStringLiteral("2025-03-11T10:00:05-03:00"));
             // The stored text starts at infEvento, without the retEvento element around it.
             EXPECT_TRUE(ret.XML.startsWith("<infEvento")) << ret.XML.toStdString();
             EXPECT_TRUE(ret.XML.contains("<nProt>135250000000099</nProt>"));
         }},
        {"retEnvEvento with two answers and a pending key",
         QStringLiteral("<retEnvEvento versao=\"1.00\" %1><idLote>42</idLote><tpAmb>2</tpAmb><verAplic>SP_EVENTOS</verAplic>"
                        "<cOrgao>35</cOrgao><cStat>128</cStat><xMotivo>Lote de Evento Processado</xMotivo>%2%3</retEnvEvento>")
             .arg(kNs, retEvento(135, QStringLiteral("135250000000101")),
                  retEvento(573, QStringLiteral("135250000000102"),
                            QStringLiteral("<chNFePend>35250311222333000181650020000004571506070801</chNFePend>"))),
         [](const TRetEventoNFe& r) {
             EXPECT_EQ(r.idLote, 42);
             EXPECT_EQ(r.versao, QStringLiteral("1.00"));
             // The status of the batch is separate from that of each event: 128 for the batch,
             // while the answers carry 135 and 573. A processed batch can therefore still hold a
             // refused event.
             EXPECT_EQ(r.cStat, 128);
             EXPECT_EQ(r.cOrgao, 35);
             EXPECT_EQ(r.xMotivo, QStringLiteral("Lote de Evento Processado"));
             ASSERT_EQ(r.retEvento.Count(), 2);
             EXPECT_EQ(r.retEvento[0].RetInfEvento.nProt, QStringLiteral("135250000000101"));
             // Pending keys belong to the answer that lists them; the second one's must not show
             // up in the first.
             EXPECT_TRUE(r.retEvento[0].RetInfEvento.chNFePend.isEmpty());
             EXPECT_EQ(r.retEvento[1].RetInfEvento.cStat, 573);
             ASSERT_EQ(r.retEvento[1].RetInfEvento.chNFePend.Count(), 1);
             EXPECT_EQ(r.retEvento[1].RetInfEvento.chNFePend[0].ChavePend,
                       QStringLiteral("35250311222333000181650020000004571506070801"));
             // This root brings answers but no request, so the request side of the result stays
             // empty.
             EXPECT_TRUE(r.InfEvento.chNFe.isEmpty());
         }},
        {"envEvento of a correction letter",
         QStringLiteral("<envEvento versao=\"1.00\" %1><idLote>7</idLote><evento versao=\"1.00\"><infEvento Id=\"ID110110%2"
                        "02\"><cOrgao>35</cOrgao><tpAmb>1</tpAmb><CNPJ>11222333000181</CNPJ><chNFe>%2</chNFe>"
                        "<dhEvento>2025-03-12T09:00:00-03:00</dhEvento><tpEvento>110110</tpEvento><nSeqEvento>2</nSeqEvento>"
                        "<verEvento>1.00</verEvento><detEvento versao=\"1.00\"><descEvento>Carta de Correcao</descEvento>"
                        "<xCorrecao>Endereco do destinatario corrigido</xCorrecao><xCondUso>Condicoes</xCondUso></detEvento>"
                        "</infEvento></evento></envEvento>")
             .arg(kNs, kChave),
         [](const TRetEventoNFe& r) {
             EXPECT_EQ(r.idLote, 7);
             EXPECT_EQ(r.InfEvento.tpEvento, TFiscalTipoEvento::teCCe);
             EXPECT_EQ(r.InfEvento.nSeqEvento, 2);
             EXPECT_EQ(r.InfEvento.tpAmb, TFiscalTipoAmbiente::taProducao);
             EXPECT_EQ(r.InfEvento.detEvento.xCorrecao, QStringLiteral("Endereco do destinatario corrigido"));
             // The text read from the document takes the place of the fixed condition of use, so a
             // stored letter shows what it really contained.
             EXPECT_EQ(r.InfEvento.detEvento.xCondUso(), QStringLiteral("Condicoes"));
             // The reverse of the previous case: a batch as sent has a request and no answers.
             EXPECT_EQ(r.retEvento.Count(), 0);
         }},
        {"evento of a tax-reform type, signed",
         QStringLiteral("<evento versao=\"1.00\" %1><infEvento Id=\"ID211120%201\"><cOrgao>92</cOrgao><tpAmb>2</tpAmb>"
                        "<CPF>12345678909</CPF><chNFe>%2</chNFe><dhEvento>2025-03-12T09:00:00-03:00</dhEvento>"
                        "<tpEvento>211120</tpEvento><nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento>"
                        "<detEvento versao=\"1.00\"><descEvento>Destinacao de item para consumo pessoal</descEvento>"
                        "<gConsumo nItem=\"7\"><vIBS>1.50</vIBS><vCBS>2.25</vCBS><gControleEstoque><qConsumo>3.0000"
                        "</qConsumo><uConsumo>UN</uConsumo></gControleEstoque><DFeReferenciado><chaveAcesso>%2"
                        "</chaveAcesso><nItem>4</nItem></DFeReferenciado></gConsumo><gConsumo nItem=\"9\"><vIBS>0.10"
                        "</vIBS><vCBS>0.20</vCBS></gConsumo></detEvento></infEvento>%3</evento>")
             .arg(kNs, kChave, kSignature),
         [](const TRetEventoNFe& r) {
             EXPECT_EQ(r.InfEvento.tpEvento, TFiscalTipoEvento::teDestItemConsPessoal);
             // As with the recipient above, the CPF element fills the CNPJ field.
             EXPECT_EQ(r.InfEvento.CNPJ, QStringLiteral("12345678909"));
             const auto& consumo = r.InfEvento.detEvento.gConsumo;
             ASSERT_EQ(consumo.Count(), 2);
             EXPECT_EQ(consumo[0].nItem, 1); // the position, not the attribute
             EXPECT_EQ(consumo[1].nItem, 2);
             EXPECT_DOUBLE_EQ(consumo[0].vCBS, 2.25);
             EXPECT_DOUBLE_EQ(consumo[0].gControleEstoque.qConsumo, 3.0);
             // Unlike the group's own nItem, this one comes from the element in the text, which
             // says 4.
             EXPECT_EQ(consumo[0].DFeReferenciado.nItem, 4);
             // The signature stands beside infEvento inside evento and is read into its own part
             // of the result.
             EXPECT_EQ(r.signature.DigestValue, QStringLiteral("ZGlnZXN0"));
             EXPECT_EQ(r.signature.X509Certificate, QStringLiteral("Y2VydA=="));
         }},
        {"NFeDFe", QStringLiteral("<NFeDFe><procNFe versao=\"4.00\"><NFe/></procNFe>%1</NFeDFe>").arg(procEvento()),
         [](const TRetEventoNFe& r) {
             // The invoice that comes first has version 4.00. Getting 1.00 shows that the reader
             // went past it and took the version from the event.
             EXPECT_EQ(r.versao, QStringLiteral("1.00"));
             EXPECT_EQ(r.InfEvento.chNFe, kChave);
             EXPECT_EQ(r.InfEvento.tpEvento, TFiscalTipoEvento::teCancelamento);
         }},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // A new reader for each text, so no value from an earlier case can satisfy a check.
        TRetEventoNFe leitor;
        leitor.XmlRetorno = caso.xml;
        // Without a successful reading the checks would compare initial values, so the test stops
        // here.
        ASSERT_TRUE(leitor.LerXml());
        caso.confere(leitor);
    }
}

TEST(RetEventoNFe, TextoVazioOuMalFormadoDaFalso)
{
    // A null string, blanks alone, and a text that starts well but ends inside cStat. In each case
    // the caller gets false, not an exception.
    for (const QString& texto : {QString(), QStringLiteral("   "), QStringLiteral("<retEnvEvento><cStat>128")}) {
        TRetEventoNFe leitor;
        leitor.XmlRetorno = texto;
        EXPECT_FALSE(leitor.LerXml());
    }
}

} // namespace
} // namespace tolv::fiscal::test
