// The NF-e reader: supplier documents, payments and NFC-e read from files written by others, the
// version-dependent and remapped readings, and the messages for broken or unknown input.
#include "fiscal/model/NFeXmlReader.h"

#include "fiscal/model/FiscalException.h"
#include "fiscal/model/NFe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <optional>
#include <utility>

using namespace tolv::fiscal;
using tolv::core::Currency;

namespace {

// Loads a fixture as text. A missing file is reported with ADD_FAILURE, which does not stop the
// test: reading from the unopened QFile gives no bytes, so the caller receives an empty string and
// the reader then raises its own error for empty text. When both messages appear, the one about
// the fixture is the cause.
QString Fixture(const QString& nome)
{
    // TOLV_FIXTURES_DIR has to expand to a plain string literal, because it is joined with the
    // literal beside it at compile time. A macro that expands to a variable or a function call
    // would not build here.
    QFile arquivo(QStringLiteral(TOLV_FIXTURES_DIR "/fiscal/") + nome);
    if (!arquivo.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "fixture ausente: " << nome.toStdString();
    // The bytes are decoded as UTF-8 whatever the XML declaration of the fixture says, so a new
    // fixture must be saved in UTF-8 or its accented texts will not match the expected ones.
    return QString::fromUtf8(arquivo.readAll());
}

// Builds an expected amount from decimal text, so no binary fraction enters the comparison.
// Amounts are compared by value and not by their writing: a document with 1.50 matches
// Moeda("1.5").
Currency Moeda(const char* texto)
{
    return Currency::parse(QString::fromLatin1(texto));
}

// Expected value for dates and times written without an offset: the result is in local time, and a
// plain date such as 2025-12-02 stands for midnight of that day.
QDateTime Quando(int ano, int mes, int dia, int h = 0, int m = 0, int s = 0)
{
    return QDateTime(QDate(ano, mes, dia), QTime(h, m, s));
}

// A date-time of a document written with the offset of Brasília.
QDateTime QuandoBR(int ano, int mes, int dia, int h, int m, int s)
{
    // The offset is given in seconds, here -10800. QDateTime equality compares instants, so
    // 09:31:44 at -03:00 also equals 12:31:44 in UTC; whether the written offset itself survives
    // is checked only in DateTimesKeepTheClockTimeAndTheOffsetWritten.
    return QDateTime(QDate(ano, mes, dia), QTime(h, m, s), QTimeZone(-3 * 3600));
}

// Reads a text that is expected to be good. The helper returns void because ASSERT_TRUE needs
// that, and a failure there leaves only this helper: the calling test goes on with whatever nfe
// then holds. An exception is not caught here and fails the whole test. The reader is gone when
// the helper returns, so the checks that follow use only what was stored in nfe.
void Ler(TNFe& nfe, const QString& xml)
{
    TNFeXmlReader leitor(&nfe);
    leitor.SetArquivo(xml);
    ASSERT_TRUE(leitor.LerXml());
}

// The message of the error raised while reading, or "" when the reading succeeds.
QString ErroAoLer(const QString& xml)
{
    // The target is declared before the reader, so it outlives the pointer that the reader holds.
    // Its contents are thrown away, as only the message matters here.
    TNFe nfe;
    TNFeXmlReader leitor(&nfe);
    leitor.SetArquivo(xml);
    try {
        // The boolean result is not looked at; only an exception produces a message. Exceptions
        // outside tolv::core::Error pass through the helper and fail the test that called it.
        leitor.LerXml();
    } catch (const tolv::core::Error& e) {
        return e.message();
    }
    return QString();
}

// A small document of the given version: ide, items and whatever else follows them in infNFe.
QString Documento(const QString& ide, const QString& itens, const QString& depois = QString(),
                  const QString& versao = QStringLiteral("4.00"))
{
    // The four texts go into one arg call, which replaces all markers in a single pass. A percent
    // sign followed by a digit inside an inserted fragment is therefore left alone, which chained
    // arg calls would not guarantee. The Id and the issuer are fixed, and an empty ide still gives
    // an ide element, so a test that fails can point only to the fragment it passed in.
    return QStringLiteral("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                          "<infNFe Id=\"NFe35250511222333000181550010000000011000000019\" versao=\"%1\">"
                          "<ide>%2</ide><emit><CNPJ>11222333000181</CNPJ><xNome>EMITENTE</xNome></emit>"
                          "%3%4</infNFe></NFe>")
        .arg(versao, ide, itens, depois);
}

QString Item(const QString& imposto, const QString& prod = QString(), const QString& nItem = QStringLiteral("1"))
{
    // The extra product XML goes after cProd and xProd, inside prod. Groups that belong after
    // imposto do not fit this helper, which is why ItemTrailingGroups writes its det by hand. With
    // empty arguments the item still has an empty imposto element.
    return QStringLiteral("<det nItem=\"%1\"><prod><cProd>1</cProd><xProd>ITEM</xProd>%2</prod>"
                          "<imposto>%3</imposto></det>")
        .arg(nItem, prod, imposto);
}

} // namespace

// Reads a complete authorised document and follows it from protocol to signature. The expected
// values repeat the contents of the fixture, so the two have to be changed together. The amounts
// agree with one another, which helps to tell a misread field from a wrong expectation; the reader
// is not asked here to calculate them.
TEST(NFeXmlReader, SupplierDocumentWithIcmsSt)
{
    TNFe nfe;
    Ler(nfe, Fixture(QStringLiteral("nfe-fornecedor-icms-st.xml")));

    // The Id keeps its NFe prefix, while chNFe in the protocol holds only the 44 digits. Code that
    // compares the two has to drop the first three characters.
    EXPECT_EQ(nfe.infNFe.ID, QStringLiteral("NFe35250511222333000181550010000458711384756124"));
    EXPECT_DOUBLE_EQ(nfe.infNFe.Versao, 4.0);

    // protocol
    EXPECT_EQ(nfe.procNFe.nProt, QStringLiteral("135251234567890"));
    EXPECT_EQ(nfe.procNFe.cStat, 100);
    EXPECT_EQ(nfe.procNFe.xMotivo, QStringLiteral("Autorizado o uso da NF-e"));
    EXPECT_EQ(nfe.procNFe.chNFe, QStringLiteral("35250511222333000181550010000458711384756124"));
    EXPECT_EQ(nfe.procNFe.dhRecbto, QuandoBR(2025, 5, 14, 9, 31, 44));
    EXPECT_EQ(nfe.procNFe.tpAmb, TFiscalTipoAmbiente::taProducao);

    // header
    EXPECT_EQ(nfe.Ide.cNF, 38475612);
    // Both numbers can be found again in the access key checked above: after the series come
    // 000045871 for nNF, one digit 1, and 38475612 for cNF. As integers they carry no leading
    // zeros, so building a key from them means padding to nine and eight digits.
    EXPECT_EQ(nfe.Ide.nNF, 45871);
    EXPECT_EQ(nfe.Ide.modelo, 55);
    EXPECT_EQ(nfe.Ide.dEmi, QuandoBR(2025, 5, 14, 9, 31, 7));
    EXPECT_EQ(nfe.Ide.dSaiEnt, QuandoBR(2025, 5, 14, 10, 0, 0));
    EXPECT_EQ(nfe.Ide.tpNF, TTipoNFe::tnSaida);
    // The header indicator stays at none although the payment near the end of this test has
    // ipPrazo. The two fields are filled separately, and the payment does not flow back into the
    // header.
    EXPECT_EQ(nfe.Ide.indPag, TnfIndicadorPagamento::ipNenhum);
    EXPECT_EQ(nfe.Ide.indPres, TnfPresencaComprador::pcOutros);
    EXPECT_EQ(nfe.Ide.indIntermed, TindIntermed::iiOperacaoSemIntermediador);
    // List sizes are checked with ASSERT before an element is used, because an EXPECT would let
    // the test go on and index past the end of a short list.
    ASSERT_EQ(nfe.Ide.NFref.Count(), 1);
    EXPECT_EQ(nfe.Ide.NFref[0].refNFe, QStringLiteral("35250411222333000181550010000451201100000018"));

    EXPECT_EQ(nfe.Emit.CNPJCPF, QStringLiteral("11222333000181"));
    EXPECT_EQ(nfe.Emit.IEST, QStringLiteral("110042490115"));
    EXPECT_EQ(nfe.Emit.CRT, TnfCRT::crtRegimeNormal);
    // The postal code is a number in the model, so the leading zero of its eight digits is lost:
    // 01516000 becomes 1516000. Whoever prints or writes it has to pad it again.
    EXPECT_EQ(nfe.Emit.EnderEmit.CEP, 1516000);
    EXPECT_EQ(nfe.Emit.EnderEmit.xCpl, QStringLiteral("GALPAO 3"));
    // Taxpayer numbers are text, unlike the postal code, so the leading zero of this one is kept.
    // The same field takes a CNPJ of 14 digits or a CPF of 11.
    EXPECT_EQ(nfe.Dest.CNPJCPF, QStringLiteral("09876543000141"));
    EXPECT_EQ(nfe.Dest.indIEDest, TindIEDest::inContribuinte);
    EXPECT_EQ(nfe.Dest.EnderDest.cMun, 3509502);
    EXPECT_EQ(nfe.Dest.Email, QStringLiteral("compras@boavista.com.br"));
    EXPECT_EQ(nfe.Entrega.xLgr, QStringLiteral("RUA DOS IPES"));
    EXPECT_EQ(nfe.Entrega.CNPJCPF, QStringLiteral("09876543000141"));
    // Delivery and pickup are separate groups. This document fills only the delivery address, so
    // an empty pickup shows that one is not copied into the other.
    EXPECT_TRUE(nfe.Retirada.xLgr.isEmpty());
    ASSERT_EQ(nfe.autXML.Count(), 1);
    EXPECT_EQ(nfe.autXML[0].CNPJCPF, QStringLiteral("52998224725"));

    ASSERT_EQ(nfe.Det.Count(), 4);

    // item 1: ST charged by the supplier, with FCP-ST, IPI and IBS/CBS
    const TDetCollectionItem& i1 = nfe.Det[0];
    EXPECT_EQ(i1.Prod.nItem, 1);
    EXPECT_EQ(i1.Prod.cEAN, QStringLiteral("7891000315507"));
    EXPECT_EQ(i1.Prod.CEST, QStringLiteral("0300700"));
    EXPECT_EQ(i1.Prod.indEscala, TnfIndEscala::ieRelevante);
    EXPECT_EQ(i1.Prod.CFOP, QStringLiteral("5403"));
    EXPECT_EQ(i1.Prod.qCom, Moeda("10"));
    // Unit prices are doubles and are compared with the small tolerance of EXPECT_DOUBLE_EQ.
    // Quantities and amounts such as qCom and vFrete are Currency and must match exactly. The
    // macro has to follow the type of the field in the model.
    EXPECT_DOUBLE_EQ(i1.Prod.vUnCom, 54.9);
    EXPECT_DOUBLE_EQ(i1.Prod.vUnTrib, 9.15);
    // Commercial and taxable units describe the same goods: 10 at 54.90 and 60 at 9.15 both come
    // to 549.00. Swapping the two pairs in the reader would keep that total, so the quantities and
    // prices are checked one by one.
    EXPECT_EQ(i1.Prod.qTrib, Moeda("60"));
    EXPECT_EQ(i1.Prod.vFrete, Moeda("12.50"));
    EXPECT_EQ(i1.Prod.IndTot, TnfIndicadorTotal::itSomaTotalNFe);
    EXPECT_EQ(i1.Prod.xPed, QStringLiteral("PC-7781"));
    const TICMS& icms10 = i1.Imposto.ICMS;
    EXPECT_EQ(icms10.CST, TCSTIcms::cst10);
    // An item carries a CST or a CSOSN, and the one that is not in the document must stay at its
    // empty value. The document with several payment forms checks the opposite case.
    EXPECT_EQ(icms10.CSOSN, TCSOSNIcms::csosnVazio);
    EXPECT_EQ(icms10.orig, TOrigemMercadoria::oeNacional);
    EXPECT_EQ(icms10.modBC, TnfDeterminacaoBaseIcms::dbiValorOperacao);
    EXPECT_EQ(icms10.modBCST, TnfDeterminacaoBaseIcmsST::dbisMargemValorAgregado);
    // The base includes the freight of the item: 549.00 plus 12.50 gives 561.50.
    EXPECT_EQ(icms10.vBC, Moeda("561.50"));
    EXPECT_EQ(icms10.pMVAST, Moeda("40"));
    // The ST base is the ordinary base raised by the 40 percent margin in pMVAST: 561.50 times
    // 1.40 gives 786.10. The FCP-ST below is 2 percent of it, 15.722, written as 15.72.
    EXPECT_EQ(icms10.vBCST, Moeda("786.10"));
    EXPECT_EQ(icms10.vICMSST, Moeda("40.43"));
    EXPECT_EQ(icms10.pFCPST, Moeda("2"));
    EXPECT_EQ(icms10.vFCPST, Moeda("15.72"));
    // A reason that is not in the document has its own value and must not fall back to a real
    // reason. Item 4 covers the case where the element is there.
    EXPECT_EQ(icms10.motDesICMSST, mdiNaoInformado);
    EXPECT_EQ(i1.Imposto.IPI.CST, TnfCstIpi::ipi50);
    EXPECT_EQ(i1.Imposto.IPI.cEnq, QStringLiteral("999"));
    EXPECT_EQ(i1.Imposto.IPI.vIPI, Moeda("21.96"));
    EXPECT_EQ(i1.Imposto.PIS.CST, TCSTPis::pis01);
    EXPECT_EQ(i1.Imposto.PIS.vPIS, Moeda("9.06"));
    EXPECT_EQ(i1.Imposto.COFINS.CST, TCSTCofins::cof01);
    EXPECT_EQ(i1.Imposto.COFINS.vCOFINS, Moeda("41.72"));
    EXPECT_EQ(i1.Imposto.IBSCBS.CST, TCSTIBSCBS::cst000);
    EXPECT_EQ(i1.Imposto.IBSCBS.cClassTrib, QStringLiteral("000001"));
    // The rate is a percentage and not a fraction: 0.1 percent of the base of 549.00 is 0.549,
    // written as 0.55. Dividing by 100 while reading would make every later calculation too small.
    EXPECT_DOUBLE_EQ(i1.Imposto.IBSCBS.gIBSCBS.gIBSUF.pIBSUF, 0.1);
    EXPECT_DOUBLE_EQ(i1.Imposto.IBSCBS.gIBSCBS.gCBS.vCBS, 4.94);
    EXPECT_DOUBLE_EQ(i1.Imposto.IBSCBS.gIBSCBS.vIBS, 0.55);

    // item 2: ST retained earlier, with a batch
    const TDetCollectionItem& i2 = nfe.Det[1];
    EXPECT_EQ(i2.Imposto.ICMS.CST, TCSTIcms::cst60);
    EXPECT_EQ(i2.Imposto.ICMS.vBCSTRet, Moeda("221.14"));
    EXPECT_EQ(i2.Imposto.ICMS.pST, Moeda("20"));
    EXPECT_EQ(i2.Imposto.ICMS.vICMSSubstituto, Moeda("26.80"));
    EXPECT_EQ(i2.Imposto.ICMS.vICMSSTRet, Moeda("17.43"));
    EXPECT_EQ(i2.Imposto.ICMS.vICMSEfet, Moeda("28.80"));
    EXPECT_EQ(i2.Imposto.PIS.CST, TCSTPis::pis04);
    EXPECT_EQ(i2.Imposto.COFINS.CST, TCSTCofins::cof04);
    EXPECT_EQ(i2.Prod.vDesc, Moeda("7.52"));
    ASSERT_EQ(i2.Prod.rastro.Count(), 1);
    EXPECT_EQ(i2.Prod.rastro[0].nLote, QStringLiteral("L2405A"));
    EXPECT_EQ(i2.Prod.rastro[0].qLote, Moeda("48"));
    // A date without a time becomes midnight in local time, which is what Quando gives by default.
    EXPECT_EQ(i2.Prod.rastro[0].dVal, Quando(2025, 12, 2));

    // item 3: the repass group keeps its own CST; item observations
    const TDetCollectionItem& i3 = nfe.Det[2];
    // The text of the CST alone does not settle the value. As IcmsGroupsAndTheirRemappedCsts
    // shows, 41 means cst41 inside ICMS40 but cstRep41 inside ICMSST, so the name of the group has
    // to reach the mapping.
    EXPECT_EQ(i3.Imposto.ICMS.CST, TCSTIcms::cstRep41);
    EXPECT_EQ(i3.Imposto.ICMS.vBCSTDest, Moeda("90"));
    EXPECT_EQ(i3.Imposto.ICMS.vICMSSTDest, Moeda("4.02"));
    EXPECT_EQ(i3.Imposto.IPI.CST, TnfCstIpi::ipi52);
    EXPECT_EQ(i3.Imposto.PIS.CST, TCSTPis::pis99);
    // PIS is charged here by quantity, 6 units at 0.12, while COFINS in the same item has a
    // percentage. Each tax is read in its own form, and neither may assume that the other uses the
    // same one.
    EXPECT_EQ(i3.Imposto.PIS.qBCProd, Moeda("6"));
    EXPECT_EQ(i3.Imposto.PIS.vAliqProd, Moeda("0.12"));
    EXPECT_EQ(i3.Imposto.COFINS.pCOFINS, Moeda("3"));
    // A product without a barcode has words in this field, so cEAN must stay text and cannot be
    // turned into a number.
    EXPECT_EQ(i3.Prod.cEAN, QStringLiteral("SEM GTIN"));
    EXPECT_EQ(i3.Prod.CNPJFab, QStringLiteral("16370295000128"));
    EXPECT_EQ(i3.Prod.indEscala, TnfIndEscala::ieNaoRelevante);
    EXPECT_EQ(i3.infAdProd, QStringLiteral("VASILHAME EM COMODATO"));
    // At item level obsCont is a single object. The element of the same name under the additional
    // data is a list, checked further down.
    EXPECT_EQ(i3.obsCont.xCampo, QStringLiteral("Comodato"));
    EXPECT_EQ(i3.obsCont.xTexto, QStringLiteral("Contrato 2025/118"));

    // item 4: reduced base with ST and an ST relief
    const TICMS& icms70 = nfe.Det[3].Imposto.ICMS;
    EXPECT_EQ(icms70.CST, TCSTIcms::cst70);
    EXPECT_EQ(icms70.orig, TOrigemMercadoria::oeEstrangeiraAdquiridaBrasil);
    EXPECT_EQ(icms70.pRedBC, Moeda("33.33"));
    EXPECT_EQ(icms70.vICMSSTDeson, Moeda("1.25"));
    // The ST relief and the ordinary relief each have their own reason. This item has only the
    // first, and motDesICMS below must stay uninformed, which catches a reader that stores one in
    // the other.
    EXPECT_EQ(icms70.motDesICMSST, TnfMotivoDesoneracaoICMS::mdiOrgaoFomento);
    EXPECT_EQ(icms70.motDesICMS, mdiNaoInformado);

    // totals
    EXPECT_EQ(nfe.Total.ICMSTot.vBCST, Moeda("931.11"));
    EXPECT_EQ(nfe.Total.ICMSTot.vST, Moeda("48.53"));
    EXPECT_EQ(nfe.Total.ICMSTot.vFCPST, Moeda("15.72"));
    EXPECT_EQ(nfe.Total.ICMSTot.vNF, Moeda("1026.71"));
    EXPECT_EQ(nfe.Total.ICMSTot.vTotTrib, Moeda("223.68"));
    EXPECT_DOUBLE_EQ(nfe.Total.IBSCBSTot.vBCIBSCBS, 549.0);
    EXPECT_DOUBLE_EQ(nfe.Total.IBSCBSTot.gIBS.gIBSUFTot.vIBSUF, 0.55);
    EXPECT_DOUBLE_EQ(nfe.Total.IBSCBSTot.gCBS.vCBS, 4.94);
    // This total lies above vNF by the new taxes: 1026.71 plus 0.55 of IBS and 4.94 of CBS gives
    // 1032.20. The older total vNF leaves them out, so the two fields cannot replace each other.
    EXPECT_DOUBLE_EQ(nfe.Total.vNFTot, 1032.20);

    // transport, billing, payment, additional data
    EXPECT_EQ(nfe.Transp.modFrete, TnfModalidadeFrete::mfContaEmitente);
    EXPECT_EQ(nfe.Transp.Transporta.CNPJCPF, QStringLiteral("33120000000184"));
    EXPECT_EQ(nfe.Transp.veicTransp.placa, QStringLiteral("FQX4B21"));
    ASSERT_EQ(nfe.Transp.Vol.Count(), 1);
    EXPECT_EQ(nfe.Transp.Vol[0].qVol, 44);
    EXPECT_EQ(nfe.Transp.Vol[0].pesoB, Moeda("430.9"));
    ASSERT_EQ(nfe.Transp.Vol[0].Lacres.Count(), 2);
    // Seals belong to a volume, not to the transport group as a whole. Checking the second of the
    // two shows that the list is read to its end and in document order.
    EXPECT_EQ(nfe.Transp.Vol[0].Lacres[1].nLacre, QStringLiteral("LC-000982"));
    EXPECT_EQ(nfe.Cobr.Fat.vLiq, Moeda("1026.71"));
    ASSERT_EQ(nfe.Cobr.Dup.Count(), 3);
    // The instalment number is text and keeps its zeros. The last of the three is the one
    // compared, so a list that is cut short or reordered is noticed.
    EXPECT_EQ(nfe.Cobr.Dup[2].nDup, QStringLiteral("003"));
    EXPECT_EQ(nfe.Cobr.Dup[2].dVenc, Quando(2025, 8, 13));
    EXPECT_EQ(nfe.Cobr.Dup[2].vDup, Moeda("342.23"));
    ASSERT_EQ(nfe.pag.Count(), 1);
    EXPECT_EQ(nfe.pag[0].tPag, TnfFormaPagamento::fpBoletoBancario);
    EXPECT_EQ(nfe.pag[0].indPag, TnfIndicadorPagamento::ipPrazo);
    EXPECT_EQ(nfe.InfAdic.infAdFisco, QStringLiteral("ICMS-ST RECOLHIDO CONFORME RICMS/SP ART. 313-O"));
    ASSERT_EQ(nfe.InfAdic.obsCont.Count(), 1);
    EXPECT_EQ(nfe.InfAdic.obsCont[0].xCampo, QStringLiteral("Vendedor"));
    EXPECT_EQ(nfe.InfAdic.obsCont[0].xTexto, QStringLiteral("14 - MARCIA"));
    EXPECT_EQ(nfe.infRespTec.xContato, QStringLiteral("SUPORTE DISTRIBERP"));

    // The signature refers to the signed element by its Id with a hash sign in front, so this text
    // is the ID checked at the start of the test plus that sign.
    EXPECT_EQ(nfe.signature.URI, QStringLiteral("#NFe35250511222333000181550010000458711384756124"));
    EXPECT_EQ(nfe.signature.DigestValue, QStringLiteral("q2mH1dF3YqjT8o8J0g5Tq7k2c9A="));
    // Signature and certificate are checked only for being present here. NfceWithQrCode compares a
    // signature value in full.
    EXPECT_FALSE(nfe.signature.SignatureValue.isEmpty());
    EXPECT_FALSE(nfe.signature.X509Certificate.isEmpty());
}

// Covers six ways to pay in one document, each with a different set of optional fields, and a
// test-environment document without the nfeProc envelope. What matters as much as the values read
// is what a payment leaves unset.
TEST(NFeXmlReader, DocumentWithSeveralPaymentForms)
{
    TNFe nfe;
    Ler(nfe, Fixture(QStringLiteral("nfe-varias-formas-pagamento.xml")));

    // A bare NFe has no protocol.
    EXPECT_TRUE(nfe.procNFe.nProt.isEmpty());
    // Zero is what the status holds when there is no protocol, so it can be told from any answer
    // of the tax authority, such as the 100 of the supplier document.
    EXPECT_EQ(nfe.procNFe.cStat, 0);
    EXPECT_EQ(nfe.Ide.tpAmb, TFiscalTipoAmbiente::taHomologacao);
    EXPECT_EQ(nfe.Emit.CRT, TnfCRT::crtSimplesNacional);
    // enderEmit without country: Brazil
    EXPECT_EQ(nfe.Emit.EnderEmit.cPais, 1058);
    EXPECT_EQ(nfe.Emit.EnderEmit.xPais, QStringLiteral("BRASIL"));
    EXPECT_EQ(nfe.Dest.CNPJCPF, QStringLiteral("12345678909"));
    EXPECT_EQ(nfe.Dest.indIEDest, TindIEDest::inNaoContribuinte);

    ASSERT_EQ(nfe.Det.Count(), 3);
    EXPECT_EQ(nfe.Det[0].Imposto.ICMS.CSOSN, TCSOSNIcms::csosn102);
    // Items taxed under the simplified regime carry a CSOSN, and the CST must then stay empty.
    // Code that takes the tax situation has to look at both fields.
    EXPECT_EQ(nfe.Det[0].Imposto.ICMS.CST, TCSTIcms::cstVazio);
    EXPECT_EQ(nfe.Det[0].Imposto.PIS.CST, TCSTPis::pis49);
    EXPECT_EQ(nfe.Det[1].Imposto.ICMS.CSOSN, TCSOSNIcms::csosn500);
    EXPECT_EQ(nfe.Det[1].Imposto.ICMS.vICMSSTRet, Moeda("7.13"));
    EXPECT_EQ(nfe.Det[1].Prod.qCom, Moeda("1.235"));
    EXPECT_EQ(nfe.Det[2].Imposto.ICMS.CSOSN, TCSOSNIcms::csosn101);
    EXPECT_EQ(nfe.Det[2].Imposto.ICMS.pCredSN, Moeda("1.25"));
    EXPECT_EQ(nfe.Det[2].Prod.vOutro, Moeda("4.90"));

    EXPECT_EQ(nfe.Transp.modFrete, TnfModalidadeFrete::mfSemFrete);
    ASSERT_EQ(nfe.pag.Count(), 6);
    // The change is kept on the payment collection itself and not on one of its entries, since it
    // belongs to the payments as a group.
    EXPECT_EQ(nfe.pag.vTroco, Moeda("15"));

    const TpagCollectionItem& dinheiro = nfe.pag[0];
    EXPECT_EQ(dinheiro.tPag, TnfFormaPagamento::fpDinheiro);
    EXPECT_EQ(dinheiro.indPag, TnfIndicadorPagamento::ipVista);
    EXPECT_EQ(dinheiro.vPag, Moeda("100"));
    // Cash has no card group, so the brand must stay at uninformed. The instant payment further
    // down shows the other way to the same result, a card group that names no brand.
    EXPECT_EQ(dinheiro.tBand, bcNaoInformado);

    const TpagCollectionItem& credito = nfe.pag[1];
    EXPECT_EQ(credito.tPag, TnfFormaPagamento::fpCartaoCredito);
    EXPECT_EQ(credito.tpIntegra, TtpIntegra::tiPagIntegrado);
    EXPECT_EQ(credito.CNPJ, QStringLiteral("01027058000191"));
    EXPECT_EQ(credito.tBand, TnfBandeiraCartao::bcMasterCard);
    EXPECT_EQ(credito.cAut, QStringLiteral("A1B2C3"));
    // Two company numbers live in one card payment: CNPJ from the card group and CNPJReceb for the
    // receiving side. They differ in this fixture, so a mix-up between them fails the test.
    EXPECT_EQ(credito.CNPJReceb, QStringLiteral("45821744000105"));
    EXPECT_EQ(credito.idTermPag, QStringLiteral("POS00017"));

    const TpagCollectionItem& debito = nfe.pag[2];
    EXPECT_EQ(debito.tPag, TnfFormaPagamento::fpCartaoDebito);
    // A payment without indPag keeps the value for none and is not taken as paid at once, which
    // would be ipVista. The distinction is needed to write the document again without adding an
    // element.
    EXPECT_EQ(debito.indPag, TnfIndicadorPagamento::ipNenhum);
    EXPECT_EQ(debito.tpIntegra, TtpIntegra::tiPagNaoIntegrado);
    EXPECT_EQ(debito.tBand, TnfBandeiraCartao::bcVisa);

    const TpagCollectionItem& pix = nfe.pag[3];
    EXPECT_EQ(pix.tPag, TnfFormaPagamento::fpPagamentoInstantaneo);
    EXPECT_EQ(pix.tBand, bcNaoInformado); // a card group without a brand

    const TpagCollectionItem& crediario = nfe.pag[4];
    EXPECT_EQ(crediario.tPag, TnfFormaPagamento::fpCreditoLoja);
    EXPECT_EQ(crediario.indPag, TnfIndicadorPagamento::ipPrazo);
    EXPECT_EQ(crediario.dPag, Quando(2025, 7, 10));
    EXPECT_EQ(crediario.CNPJPag, QStringLiteral("45821744000105"));
    EXPECT_EQ(crediario.UFPag, QStringLiteral("PR"));

    const TpagCollectionItem& outro = nfe.pag[5];
    EXPECT_EQ(outro.tPag, TnfFormaPagamento::fpOutro);
    EXPECT_EQ(outro.xPag, QStringLiteral("CASHBACK FIDELIDADE"));
    EXPECT_EQ(outro.vPag, Moeda("5"));
}

TEST(NFeXmlReader, NfceWithQrCode)
{
    TNFe nfe;
    Ler(nfe, Fixture(QStringLiteral("nfce-qrcode.xml")));

    EXPECT_EQ(nfe.Ide.modelo, 65);
    EXPECT_EQ(nfe.Ide.tpImp, TFiscalTipoImpressao::tiNFCe);
    EXPECT_EQ(nfe.Ide.indFinal, TnfConsumidorFinal::cfConsumidorFinal);
    EXPECT_EQ(nfe.Ide.indPres, TnfPresencaComprador::pcPresencial);
    // Without dest the consumer is no contributor.
    EXPECT_TRUE(nfe.Dest.CNPJCPF.isEmpty());
    EXPECT_EQ(nfe.Dest.indIEDest, TindIEDest::inNaoContribuinte);
    // The text has to arrive whole, with its query part and every pipe sign, because a changed
    // character would give a different address from the one printed on the receipt.
    EXPECT_EQ(nfe.infNFeSupl.qrCode,
              QStringLiteral("http://www.fazenda.pr.gov.br/nfce/qrcode?p=41250645821744000105650010000000881202506110"
                             "|2|1|1|3F1A9C0B7E2D4A6F8B1C3E5D7A9F0B2C4D6E8F01"));
    EXPECT_EQ(nfe.infNFeSupl.urlChave, QStringLiteral("http://www.fazenda.pr.gov.br/nfce/consulta"));
    ASSERT_EQ(nfe.Det.Count(), 2);
    EXPECT_DOUBLE_EQ(nfe.Det[1].Prod.vUnCom, 16.9);
    // A weight with three decimals fits exactly, since Currency keeps four.
    EXPECT_EQ(nfe.Det[1].Prod.qCom, Moeda("0.455"));
    EXPECT_EQ(nfe.pag.vTroco, Moeda("4.33"));
    EXPECT_EQ(nfe.procNFe.nProt, QStringLiteral("141250009876543"));
    EXPECT_EQ(nfe.signature.SignatureValue, QStringLiteral("bmZjZS1zaWduYXR1cmUtdmFsdWU="));
}

TEST(NFeXmlReader, QrCodeMarkersInsideTheTextAreRemoved)
{
    // Some emitters escape the CDATA markers instead of writing a CDATA section.
    TNFe nfe;
    // Documento has no parameter for content after infNFe, so the supplementary group is put in by
    // replacing the closing tag, which occurs once in this text. Inside qrCode the markers are
    // written as escaped characters: for the XML parser they are ordinary text and it delivers
    // them with the address, which leaves their removal to the reader.
    const QString xml = Documento(QStringLiteral("<mod>65</mod>"), QString())
                            .replace(QStringLiteral("</infNFe>"),
                                     QStringLiteral("</infNFe><infNFeSupl><qrCode>&lt;![CDATA[http://x/qr?p=1|2]]&gt;"
                                                    "</qrCode><urlChave>http://x/consulta</urlChave></infNFeSupl>"));
    Ler(nfe, xml);
    EXPECT_EQ(nfe.infNFeSupl.qrCode, QStringLiteral("http://x/qr?p=1|2"));
}

// Fixes the exact wording of the messages, as callers pass them on to the user. Each text breaks
// one thing, so that the expected message can come only from that point.
TEST(NFeXmlReader, FailuresHaveClearMessages)
{
    struct Caso { const char* nome; QString xml; QString mensagem; };
    const QString semInfNFe = QStringLiteral("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><outro/></NFe>");
    // The first entries test the structure. A batch in enviNFe is refused although it contains an
    // NFe, and an nfeProc is refused when it holds only a protocol. The others hold a code that
    // its enumeration does not know: the listed types raise an error with the type name and the
    // text found, for example TtpGuia and 9, instead of falling back to a default. Money is more
    // lenient, as MoneyValuesFollowTheDecimalRules shows.
    const Caso casos[] = {
        {"texto vazio", QString(), QStringLiteral("Arquivo xml da Nfe não carregado.")},
        {"sem infNFe", semInfNFe, QStringLiteral("Arquivo xml incorreto.")},
        {"sem Id", QStringLiteral("<NFe><infNFe versao=\"4.00\"><ide/></infNFe></NFe>"),
         QStringLiteral("Não encontrei o atributo: Id")},
        {"sem versao", QStringLiteral("<NFe><infNFe Id=\"NFe1\"><ide/></infNFe></NFe>"),
         QStringLiteral("Não encontrei o atributo: versao")},
        {"lote enviNFe", QStringLiteral("<enviNFe versao=\"4.00\"><idLote>1</idLote><indSinc>1</indSinc>"
                                        "<NFe><infNFe Id=\"NFe1\" versao=\"4.00\"/></NFe></enviNFe>"),
         QStringLiteral("Arquivo xml incorreto.")},
        {"nfeProc sem NFe", QStringLiteral("<nfeProc versao=\"4.00\"><protNFe><infProt><nProt>1</nProt>"
                                           "</infProt></protNFe></nfeProc>"),
         QStringLiteral("Arquivo xml incorreto.")},
        {"CST IBS/CBS desconhecido",
         Documento(QString(), Item(QStringLiteral("<IBSCBS><CST>999</CST><cClassTrib>000001</cClassTrib></IBSCBS>"))),
         QStringLiteral("Valor string inválido para TCSTIBSCBS: 999")},
        {"CST do IS desconhecido",
         Documento(QString(), Item(QStringLiteral("<IS><CSTIS>001</CSTIS></IS>"))),
         QStringLiteral("Valor string inválido para TCSTIS: 001")},
        {"indicador de pagamento desconhecido", Documento(QStringLiteral("<indPag>7</indPag>"), QString()),
         QStringLiteral("Valor string inválido para TnfIndicadorPagamento: 7")},
        {"tpNFDebito desconhecido", Documento(QStringLiteral("<tpNFDebito>99</tpNFDebito>"), QString()),
         QStringLiteral("Valor string inválido para TtpNFDebito: 99")},
        {"cCredPres desconhecido",
         Documento(QString(), Item(QStringLiteral("<IBSCBS><CST>000</CST><gCredPresOper><vBCCredPres>1</vBCCredPres>"
                                                  "<cCredPres>77</cCredPres></gCredPresOper></IBSCBS>"))),
         QStringLiteral("Valor string inválido para TcCredPres: 77")},
        {"guia desconhecida",
         Documento(QString(), QString(), QStringLiteral("<agropecuario><guiaTransito><tpGuia>9</tpGuia>"
                                                        "</guiaTransito></agropecuario>")),
         QStringLiteral("Valor string inválido para TtpGuia: 9")},
    };
    // The name of the case is added to the output, as most of these texts are long and several of
    // them share the same expected message.
    for (const Caso& caso : casos)
        EXPECT_EQ(ErroAoLer(caso.xml), caso.mensagem) << caso.nome;

    // Without an owner.
    TNFeXmlReader semDono(nullptr);
    // This text has no infNFe and would give the message about an incorrect file with a valid
    // target. Expecting the message about the target therefore also fixes the order: the owner is
    // checked before the structure.
    semDono.SetArquivo(semInfNFe);
    try {
        semDono.LerXml();
        // Reached only when LerXml returns without an exception. Without this line the test would
        // pass in that case, since the check in the catch block would never run.
        ADD_FAILURE() << "leu sem destino";
    } catch (const tolv::core::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Destino não informado, informe a classe [TNFe] de destino."));
    }
}

// Checks that text outside the accepted form ends in an error of the library and not in a partly
// filled document that looks complete. The last check is about range: 22 digits with four decimals
// of scale do not fit in the 64-bit value behind Currency, and the message must name the element
// so that the user can find it.
TEST(NFeXmlReader, BrokenOrHostileTextIsRefused)
{
    // The first two texts are not well-formed XML: one is plain words, the other stops inside ide.
    // The last two are well-formed but start with a document type declaration, once with an entity
    // defined inside and once with a reference to an outside file; both must be refused.
    const QString casos[] = {
        QStringLiteral("isto não é xml"),
        QStringLiteral("<NFe><infNFe Id=\"NFe1\" versao=\"4.00\"><ide>"),
        QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE NFe [<!ENTITY x \"y\">]>"
                       "<NFe><infNFe Id=\"NFe1\" versao=\"4.00\"><ide><natOp>&x;</natOp></ide></infNFe></NFe>"),
        QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE NFe SYSTEM \"file:///etc/passwd\">"
                       "<NFe><infNFe Id=\"NFe1\" versao=\"4.00\"/></NFe>"),
    };
    // Only the presence of a message is required, so its wording may change without breaking this
    // loop. An error with an empty text would count as a failure too.
    for (const QString& xml : casos)
        EXPECT_FALSE(ErroAoLer(xml).isEmpty()) << xml.toStdString();

    // A number too large for money names its element instead of overflowing.
    EXPECT_EQ(ErroAoLer(Documento(QString(), QString(),
                                  QStringLiteral("<total><ICMSTot><vNF>9999999999999999999999</vNF></ICMSTot></total>"))),
              QStringLiteral("Valor fora dos limites em <vNF>: 9999999999999999999999"));
}

// Uses one reader and one target for three readings in a row. Each reading has to start from an
// empty document, because the lists grow by adding entries and the optional fields are written
// only when their element is there.
TEST(NFeXmlReader, ReadingAgainReplacesTheDocument)
{
    TNFe nfe;
    TNFeXmlReader leitor(&nfe);
    leitor.SetArquivo(Fixture(QStringLiteral("nfe-fornecedor-icms-st.xml")));
    ASSERT_TRUE(leitor.LerXml());
    // Reads again without another SetArquivo, so the text must still be held after the first
    // reading. If the lists were not emptied, there would now be 8 items instead of 4, and the
    // numbering would have run on as well.
    ASSERT_TRUE(leitor.LerXml());
    EXPECT_EQ(nfe.Det.Count(), 4);
    EXPECT_EQ(nfe.Ide.NFref.Count(), 1);
    EXPECT_EQ(nfe.autXML.Count(), 1);
    EXPECT_EQ(nfe.Det[3].Prod.nItem, 4);

    // A different document leaves nothing of the first behind.
    leitor.SetArquivo(Fixture(QStringLiteral("nfe-varias-formas-pagamento.xml")));
    ASSERT_TRUE(leitor.LerXml());
    EXPECT_EQ(nfe.Det.Count(), 3);
    // The second document has no references and no authorised readers. A reader that replaced only
    // what it finds would leave one entry of each from the first document; the protocol number and
    // the delivery address below test the same for single fields.
    EXPECT_EQ(nfe.Ide.NFref.Count(), 0);
    EXPECT_EQ(nfe.autXML.Count(), 0);
    EXPECT_TRUE(nfe.procNFe.nProt.isEmpty());
    EXPECT_TRUE(nfe.Entrega.xLgr.isEmpty());
}

TEST(NFeXmlReader, ItemsAreNumberedByPosition)
{
    TNFe nfe;
    // The numbers written in the file are 5 and 2, neither starting at 1 nor rising. The model
    // must hold 1 and 2 in document order, so repeated, missing or shuffled numbers in a supplier
    // file cannot lead to two items with the same number.
    Ler(nfe, Documento(QString(), Item(QString(), QString(), QStringLiteral("5")) +
                                      Item(QString(), QString(), QStringLiteral("2"))));
    ASSERT_EQ(nfe.Det.Count(), 2);
    EXPECT_EQ(nfe.Det[0].Prod.nItem, 1);
    EXPECT_EQ(nfe.Det[1].Prod.nItem, 2);
}

TEST(NFeXmlReader, IcmsGroupsAndTheirRemappedCsts)
{
    struct Caso { QString grupo; QString cst; TCSTIcms esperado; };
    // The codes 41, 60 and 90 each appear twice, once in an ordinary group and once in ICMSST or
    // ICMSPart, with a different result. These pairs show that the choice depends on group and
    // code together; a mapping by code alone would pass only half of each pair.
    const Caso casos[] = {
        {QStringLiteral("ICMSST"), QStringLiteral("41"), TCSTIcms::cstRep41},
        {QStringLiteral("ICMSST"), QStringLiteral("60"), TCSTIcms::cstRep60},
        {QStringLiteral("ICMS40"), QStringLiteral("41"), TCSTIcms::cst41},
        {QStringLiteral("ICMS60"), QStringLiteral("60"), TCSTIcms::cst60},
        {QStringLiteral("ICMSPart"), QStringLiteral("10"), TCSTIcms::cstPart10},
        {QStringLiteral("ICMSPart"), QStringLiteral("90"), TCSTIcms::cstPart90},
        {QStringLiteral("ICMS90"), QStringLiteral("90"), TCSTIcms::cst90},
        {QStringLiteral("ICMS02"), QStringLiteral("02"), TCSTIcms::cst02},
        {QStringLiteral("ICMS61"), QStringLiteral("61"), TCSTIcms::cst61},
    };
    for (const Caso& caso : casos) {
        TNFe nfe;
        // Marker %1 occurs twice and is replaced in both places, so the opening and closing tags
        // of the group get the same name. For the first case this gives ICMSST around a CST of 41.
        // Every run has a new TNFe, so no result is carried over from the one before.
        Ler(nfe, Documento(QString(), Item(QStringLiteral("<ICMS><%1><orig>1</orig><CST>%2</CST></%1></ICMS>")
                                               .arg(caso.grupo, caso.cst))));
        ASSERT_EQ(nfe.Det.Count(), 1);
        EXPECT_EQ(nfe.Det[0].Imposto.ICMS.CST, caso.esperado) << caso.grupo.toStdString() << " " << caso.cst.toStdString();
        // The origin is 1 in every case, so a group whose orig element is not read and stays at a
        // zero default would be noticed.
        EXPECT_EQ(nfe.Det[0].Imposto.ICMS.orig, TOrigemMercadoria::oeEstrangeiraImportacaoDireta);
    }
}

TEST(NFeXmlReader, IcmsFieldsOfTheNewerGroups)
{
    TNFe nfe;
    Ler(nfe, Documento(QString(), Item(QStringLiteral(
                                      "<ICMS><ICMS15><orig>0</orig><CST>15</CST><qBCMono>100.5</qBCMono>"
                                      "<adRemICMS>1.2345</adRemICMS><vICMSMono>124.07</vICMSMono>"
                                      "<qBCMonoReten>10</qBCMonoReten><adRemICMSReten>0.5</adRemICMSReten>"
                                      "<vICMSMonoReten>5.00</vICMSMonoReten><pRedAdRem>10.00</pRedAdRem>"
                                      "<motRedAdRem>1</motRedAdRem></ICMS15></ICMS>")) +
                                  Item(QStringLiteral(
                                      "<ICMS><ICMS20><orig>0</orig><CST>20</CST><modBC>3</modBC><pRedBC>10</pRedBC>"
                                      "<vBC>90</vBC><pICMS>18</pICMS><vICMS>16.2</vICMS><vICMSDeson>1.8</vICMSDeson>"
                                      "<motDesICMS>9</motDesICMS><indDeduzDeson>1</indDeduzDeson></ICMS20></ICMS>")) +
                                  Item(QStringLiteral(
                                      "<ICMS><ICMS51><orig>0</orig><CST>51</CST><cBenefRBC>PR800001</cBenefRBC>"
                                      "<pDif>33.3333</pDif><vICMSDif>6</vICMSDif><pFCPDif>1.5</pFCPDif>"
                                      "</ICMS51></ICMS>"))));
    ASSERT_EQ(nfe.Det.Count(), 3);
    const TICMS& mono = nfe.Det[0].Imposto.ICMS;
    EXPECT_EQ(mono.CST, TCSTIcms::cst15);
    EXPECT_EQ(mono.qBCMono, Moeda("100.5"));
    // The rate of the single-phase tax is an amount per unit and needs all four decimals: 100.5
    // times 1.2345 is 124.067, which the document writes as 124.07.
    EXPECT_EQ(mono.adRemICMS, Moeda("1.2345"));
    EXPECT_EQ(mono.adRemICMSReten, Moeda("0.5"));
    EXPECT_EQ(mono.pRedAdRem, Moeda("10"));
    EXPECT_EQ(mono.motRedAdRem, TmotRedAdRem::motTranspColetivo);
    const TICMS& deson = nfe.Det[1].Imposto.ICMS;
    EXPECT_EQ(deson.motDesICMS, TnfMotivoDesoneracaoICMS::mdiOutros);
    EXPECT_EQ(deson.indDeduzDeson, TIndicadorEx::tieSim);
    // The relief is the tax on the part taken out of the base: a base of 100 reduced by 10 percent
    // leaves 90, which gives 16.2 at 18 percent, and the missing 10 give 1.8.
    EXPECT_EQ(deson.vICMSDeson, Moeda("1.8"));
    // The indicator has a third state besides yes and no. The first item has no such element and
    // must show none, so that absence is not read as an answer.
    EXPECT_EQ(nfe.Det[0].Imposto.ICMS.indDeduzDeson, TIndicadorEx::tieNenhum);
    const TICMS& dif = nfe.Det[2].Imposto.ICMS;
    EXPECT_EQ(dif.cBenefRBC, QStringLiteral("PR800001"));
    // Uses every decimal that Currency has. A conversion that rounds percentages to two places
    // would give 33.33 and fail here.
    EXPECT_EQ(dif.pDif, Moeda("33.3333"));
    EXPECT_EQ(dif.pFCPDif, Moeda("1.5"));
}

TEST(NFeXmlReader, IpiCstFollowsTheDirectionWhenOnlyTheFrameIsThere)
{
    // The two runs differ only in tpNF, while the IPI group is the same and has no CST of its own.
    // Both pairs need the same type, or the braced list in the loop could not be deduced.
    for (const auto& [tpNF, esperado] : {std::pair{QStringLiteral("1"), TnfCstIpi::ipi03},
                                         std::pair{QStringLiteral("0"), TnfCstIpi::ipi53}}) {
        TNFe nfe;
        Ler(nfe, Documento(QStringLiteral("<tpNF>%1</tpNF>").arg(tpNF),
                           Item(QStringLiteral("<IPI><CNPJProd>11222333000181</CNPJProd><qSelo>3</qSelo>"
                                               "<cEnq>999</cEnq></IPI>"))));
        ASSERT_EQ(nfe.Det.Count(), 1);
        EXPECT_EQ(nfe.Det[0].Imposto.IPI.CST, esperado) << tpNF.toStdString();
        // The general fields of the group are read even though no tax details follow them; the
        // classification code stays text while the count of seals is a number.
        EXPECT_EQ(nfe.Det[0].Imposto.IPI.cEnq, QStringLiteral("999"));
        EXPECT_EQ(nfe.Det[0].Imposto.IPI.qSelo, 3);
        EXPECT_EQ(nfe.Det[0].Imposto.IPI.CNPJProd, QStringLiteral("11222333000181"));
    }
}

// Reads one item for each shape that the IBSCBS group can take here: the regular calculation, the
// single-phase one, a period adjustment and a credit transfer. The fragments are kept apart
// because each belongs to a different item.
TEST(NFeXmlReader, TaxReformGroups)
{
    const QString ide = QStringLiteral(
        "<tpNF>1</tpNF><finNFe>6</finNFe><tpNFDebito>04</tpNFDebito><cMunFGIBS>3550308</cMunFGIBS>"
        "<gCompraGov><tpEnteGov>3</tpEnteGov><pRedutor>12.5</pRedutor><tpOperGov>2</tpOperGov></gCompraGov>"
        "<gPagAntecipado><refNFe>35250511222333000181550010000000011000000019</refNFe>"
        "<refNFe>35250511222333000181550010000000021000000024</refNFe></gPagAntecipado>");
    // The figures show how the nested groups fit together: the state rate of 0.1 reduced by 60
    // percent leaves 0.04 as effective rate, and the CBS rate of 0.9 leaves 0.36. On a base of
    // 100.00 these are also the tax amounts. The same element names, such as gRed and pRedAliq,
    // return under several parents, so each must be read relative to its own.
    const QString imposto = QStringLiteral(
        "<IS><CSTIS>000</CSTIS><cClassTribIS>000001</cClassTribIS><vBCIS>100.00</vBCIS><pIS>2.5</pIS>"
        "<pISEspec>0.75</pISEspec><uTrib>LT</uTrib><qTrib>12.3456</qTrib><vIS>2.50</vIS></IS>"
        "<IBSCBS><CST>200</CST><cClassTrib>123456</cClassTrib><indDoacao>1</indDoacao>"
        "<gIBSCBS><vBC>100.00</vBC>"
        "<gIBSUF><pIBSUF>0.1</pIBSUF><gDif><pDif>50</pDif><vDif>0.05</vDif></gDif>"
        "<gDevTrib><vDevTrib>0.01</vDevTrib></gDevTrib><gRed><pRedAliq>60</pRedAliq><pAliqEfet>0.04</pAliqEfet></gRed>"
        "<vIBSUF>0.04</vIBSUF></gIBSUF>"
        "<gIBSMun><pIBSMun>0.02</pIBSMun><vIBSMun>0.02</vIBSMun></gIBSMun><vIBS>0.06</vIBS>"
        "<gCBS><pCBS>0.9</pCBS><gRed><pRedAliq>60</pRedAliq><pAliqEfet>0.36</pAliqEfet></gRed><vCBS>0.36</vCBS></gCBS>"
        "<gTribRegular><CSTReg>000</CSTReg><cClassTribReg>000001</cClassTribReg><pAliqEfetRegIBSUF>0.1</pAliqEfetRegIBSUF>"
        "<vTribRegIBSUF>0.10</vTribRegIBSUF><pAliqEfetRegIBSMun>0</pAliqEfetRegIBSMun><vTribRegIBSMun>0</vTribRegIBSMun>"
        "<pAliqEfetRegCBS>0.9</pAliqEfetRegCBS><vTribRegCBS>0.90</vTribRegCBS></gTribRegular>"
        "<gTribCompraGov><pAliqIBSUF>0.05</pAliqIBSUF><vTribIBSUF>0.05</vTribIBSUF><pAliqIBSMun>0</pAliqIBSMun>"
        "<vTribIBSMun>0</vTribIBSMun><pAliqCBS>0.4</pAliqCBS><vTribCBS>0.40</vTribCBS></gTribCompraGov>"
        "</gIBSCBS>"
        "<gEstornoCred><vIBSEstCred>1.10</vIBSEstCred><vCBSEstCred>2.20</vCBSEstCred></gEstornoCred>"
        "<gCredPresOper><vBCCredPres>100</vBCCredPres><cCredPres>03</cCredPres>"
        "<gIBSCredPres><pCredPres>1.5</pCredPres><vCredPres>1.50</vCredPres></gIBSCredPres>"
        "<gCBSCredPres><pCredPres>2</pCredPres><vCredPresCondSus>2.00</vCredPresCondSus></gCBSCredPres>"
        "</gCredPresOper></IBSCBS>");
    // A single-phase item multiplies a quantity by a rate per unit: 1000 times 0.1234 is 123.40.
    // Deferring 10 percent takes off 12.34 and leaves the 111.06 of the item total; for CBS,
    // 567.80 less 20 percent gives 454.24.
    const QString monofasico = QStringLiteral(
        "<IBSCBS><CST>620</CST><cClassTrib>620001</cClassTrib><gIBSCBSMono>"
        "<gMonoPadrao><qBCMono>1000</qBCMono><adRemIBS>0.1234</adRemIBS><adRemCBS>0.5678</adRemCBS>"
        "<vIBSMono>123.40</vIBSMono><vCBSMono>567.80</vCBSMono></gMonoPadrao>"
        "<gMonoReten><qBCMonoReten>10</qBCMonoReten><adRemIBSReten>0.1</adRemIBSReten><vIBSMonoReten>1</vIBSMonoReten>"
        "<adRemCBSReten>0.2</adRemCBSReten><vCBSMonoReten>2</vCBSMonoReten></gMonoReten>"
        "<gMonoDif><pDifIBS>10</pDifIBS><vIBSMonoDif>12.34</vIBSMonoDif><pDifCBS>20</pDifCBS>"
        "<vCBSMonoDif>113.56</vCBSMonoDif></gMonoDif>"
        "<vTotIBSMonoItem>111.06</vTotIBSMonoItem><vTotCBSMonoItem>454.24</vTotCBSMonoItem></gIBSCBSMono>"
        "<gCredPresIBSZFM><competApur>2026-01</competApur><tpCredPresIBSZFM>2</tpCredPresIBSZFM>"
        "<vCredPresIBSZFM>9.99</vCredPresIBSZFM></gCredPresIBSZFM></IBSCBS>");
    const QString ajuste = QStringLiteral(
        "<IBSCBS><CST>811</CST><cClassTrib>999999</cClassTrib><gAjusteCompet><competApur>2026-11</competApur>"
        "<vIBS>3.00</vIBS><vCBS>4.00</vCBS></gAjusteCompet></IBSCBS>");
    const QString transf = QStringLiteral(
        "<IBSCBS><CST>800</CST><cClassTrib>800001</cClassTrib><gTransfCred><vIBS>5.55</vIBS><vCBS>6.66</vCBS>"
        "</gTransfCred></IBSCBS>");
    const QString total = QStringLiteral(
        "<total><ISTot><vIS>2.50</vIS></ISTot><IBSCBSTot><vBCIBSCBS>100</vBCIBSCBS>"
        "<gIBS><gIBSUF><vDif>0.05</vDif><vDevTrib>0.01</vDevTrib><vIBSUF>0.04</vIBSUF></gIBSUF>"
        "<gIBSMun><vDif>0</vDif><vDevTrib>0</vDevTrib><vIBSMun>0.02</vIBSMun></gIBSMun><vIBS>0.06</vIBS>"
        "<vCredPres>1.5</vCredPres><vCredPresCondSus>0</vCredPresCondSus></gIBS>"
        "<gCBS><vDif>0</vDif><vDevTrib>0</vDevTrib><vCBS>0.36</vCBS><vCredPres>0</vCredPres>"
        "<vCredPresCondSus>2</vCredPresCondSus></gCBS>"
        "<gMono><vIBSMono>123.4</vIBSMono><vCBSMono>567.8</vCBSMono><vIBSMonoReten>1</vIBSMonoReten>"
        "<vCBSMonoReten>2</vCBSMonoReten><vIBSMonoRet>0</vIBSMonoRet><vCBSMonoRet>0</vCBSMonoRet></gMono>"
        "<gEstornoCred><vIBSEstCred>1.1</vIBSEstCred><vCBSEstCred>2.2</vCBSEstCred></gEstornoCred>"
        "</IBSCBSTot><vNFTot>102.50</vNFTot></total>");

    TNFe nfe;
    // Item 1 also has tpCredPresIBSZFM inside prod with the value 1, while item 2 has the same
    // element inside its IBSCBS group with the value 2. Different values keep the two places apart
    // in the checks below.
    Ler(nfe, Documento(ide,
                       Item(imposto, QStringLiteral("<tpCredPresIBSZFM>1</tpCredPresIBSZFM>")) + Item(monofasico) +
                           Item(ajuste) + Item(transf),
                       total));

    EXPECT_EQ(nfe.Ide.finNFe, TnfFinalidadeNFe::fnDebito);
    EXPECT_EQ(nfe.Ide.tpNFDebito, TtpNFDebito::tdMultaJuros);
    // A debit note sets only tpNFDebito; the credit type must remain at none, as both describe the
    // purpose of the document and only one was written.
    EXPECT_EQ(nfe.Ide.tpNFCredito, TtpNFCredito::tcNenhum);
    EXPECT_EQ(nfe.Ide.cMunFGIBS, 3550308);
    EXPECT_EQ(nfe.Ide.gCompraGov.tpEnteGov, TtpEnteGov::tcgDistritoFederal);
    EXPECT_DOUBLE_EQ(nfe.Ide.gCompraGov.pRedutor, 12.5);
    EXPECT_EQ(nfe.Ide.gCompraGov.tpOperGov, TtpOperGov::togRecebimentoPag);
    ASSERT_EQ(nfe.Ide.gPagAntecipado.Count(), 2);
    // Repeated refNFe elements inside one gPagAntecipado become separate entries, in the order of
    // the file.
    EXPECT_EQ(nfe.Ide.gPagAntecipado[1].refNFe, QStringLiteral("35250511222333000181550010000000021000000024"));

    ASSERT_EQ(nfe.Det.Count(), 4);
    const TImposto& i1 = nfe.Det[0].Imposto;
    EXPECT_EQ(nfe.Det[0].Prod.tpCredPresIBSZFM, TTpCredPresIBSZFM::tcpBensConsumoFinal);
    EXPECT_EQ(i1.ISel.CSTIS, TCSTIS::cstis000);
    EXPECT_EQ(i1.ISel.cClassTribIS, QStringLiteral("000001"));
    EXPECT_DOUBLE_EQ(i1.ISel.pISEspec, 0.75);
    EXPECT_EQ(i1.ISel.uTrib, QStringLiteral("LT"));
    EXPECT_DOUBLE_EQ(i1.ISel.qTrib, 12.3456);
    EXPECT_DOUBLE_EQ(i1.ISel.vIS, 2.5);

    const TIBSCBS& b = i1.IBSCBS;
    EXPECT_EQ(b.CST, TCSTIBSCBS::cst200);
    EXPECT_EQ(b.indDoacao, TIndicadorEx::tieSim);
    EXPECT_DOUBLE_EQ(b.gIBSCBS.vBC, 100.0);
    EXPECT_DOUBLE_EQ(b.gIBSCBS.gIBSUF.gDif.pDif, 50.0);
    EXPECT_DOUBLE_EQ(b.gIBSCBS.gIBSUF.gDif.vDif, 0.05);
    EXPECT_DOUBLE_EQ(b.gIBSCBS.gIBSUF.gDevTrib.vDevTrib, 0.01);
    EXPECT_DOUBLE_EQ(b.gIBSCBS.gIBSUF.gRed.pAliqEfet, 0.04);
    EXPECT_DOUBLE_EQ(b.gIBSCBS.gIBSMun.vIBSMun, 0.02);
    EXPECT_DOUBLE_EQ(b.gIBSCBS.gCBS.gRed.pRedAliq, 60.0);
    // The group for regular taxation has its own CST, 000, beside the 200 of the item. Reading it
    // into the outer field would overwrite the situation that applies to the item.
    EXPECT_EQ(b.gIBSCBS.gTribRegular.CSTReg, TCSTIBSCBS::cst000);
    EXPECT_DOUBLE_EQ(b.gIBSCBS.gTribRegular.vTribRegCBS, 0.9);
    EXPECT_DOUBLE_EQ(b.gIBSCBS.gTribCompraGov.pAliqCBS, 0.4);
    EXPECT_DOUBLE_EQ(b.gEstornoCred.vCBSEstCred, 2.2);
    EXPECT_EQ(b.gCredPresOper.cCredPres, TcCredPres::cp03);
    EXPECT_DOUBLE_EQ(b.gCredPresOper.gIBSCredPres.vCredPres, 1.5);
    // The two credits use different elements: IBS has vCredPres, and CBS has vCredPresCondSus for
    // a credit that depends on a condition. They go to separate fields and are not merged into one
    // amount.
    EXPECT_DOUBLE_EQ(b.gCredPresOper.gCBSCredPres.vCredPresCondSus, 2.0);

    const TIBSCBS& mono = nfe.Det[1].Imposto.IBSCBS;
    EXPECT_EQ(mono.CST, TCSTIBSCBS::cst620);
    EXPECT_EQ(mono.indDoacao, TIndicadorEx::tieNenhum);
    EXPECT_DOUBLE_EQ(mono.gIBSCBSMono.gMonoPadrao.adRemCBS, 0.5678);
    EXPECT_DOUBLE_EQ(mono.gIBSCBSMono.gMonoReten.vCBSMonoReten, 2.0);
    EXPECT_DOUBLE_EQ(mono.gIBSCBSMono.gMonoDif.vCBSMonoDif, 113.56);
    EXPECT_DOUBLE_EQ(mono.gIBSCBSMono.vTotCBSMonoItem, 454.24);
    // The period is written as year and month only. It is stored as the first day of that month,
    // so 2026-01 becomes 2026-01-01; the day in this field says nothing and should not be shown.
    EXPECT_EQ(mono.gCredPresIBSZFM.competApur, Quando(2026, 1, 1));
    EXPECT_EQ(mono.gCredPresIBSZFM.tpCredPresIBSZFM, TTpCredPresIBSZFM::tcpBensCapital);
    EXPECT_DOUBLE_EQ(mono.gCredPresIBSZFM.vCredPresIBSZFM, 9.99);

    // Any classification code is kept as it stands.
    EXPECT_EQ(nfe.Det[2].Imposto.IBSCBS.cClassTrib, QStringLiteral("999999"));
    EXPECT_EQ(nfe.Det[2].Imposto.IBSCBS.gAjusteCompet.competApur, Quando(2026, 11, 1));
    EXPECT_DOUBLE_EQ(nfe.Det[2].Imposto.IBSCBS.gAjusteCompet.vCBS, 4.0);
    EXPECT_DOUBLE_EQ(nfe.Det[3].Imposto.IBSCBS.gTransfCred.vCBS, 6.66);

    EXPECT_DOUBLE_EQ(nfe.Total.ISTot.vIS, 2.5);
    EXPECT_DOUBLE_EQ(nfe.Total.IBSCBSTot.gIBS.vCredPres, 1.5);
    // The model calls this part gIBSUFTot, while the element inside gIBS of the totals is gIBSUF,
    // the same name that the items use. The path decides which object is filled.
    EXPECT_DOUBLE_EQ(nfe.Total.IBSCBSTot.gIBS.gIBSUFTot.vDif, 0.05);
    EXPECT_DOUBLE_EQ(nfe.Total.IBSCBSTot.gCBS.vCredPresCondSus, 2.0);
    EXPECT_DOUBLE_EQ(nfe.Total.IBSCBSTot.gMono.vCBSMono, 567.8);
    EXPECT_DOUBLE_EQ(nfe.Total.IBSCBSTot.gEstornoCred.vIBSEstCred, 1.1);
    EXPECT_DOUBLE_EQ(nfe.Total.vNFTot, 102.5);
}

// A numeric code of zero and a missing one give the same marker. Later code can recognise it, as
// -2 cannot come from a field of eight digits.
TEST(NFeXmlReader, AccessKeyCodeZeroIsKeptAsMarker)
{
    for (const QString& ide : {QStringLiteral("<cNF>00000000</cNF>"), QString()}) {
        TNFe nfe;
        Ler(nfe, Documento(ide, QString()));
        // The key in the Id of this document has 00000001 in the place of the code, yet the result
        // is not 1. The reader does not fill the gap from the key.
        EXPECT_EQ(nfe.Ide.cNF, -2) << ide.toStdString();
    }
}

// Puts every special product group into one item, which a real product would not have, to check
// that each group lands in its own object and does not disturb the next.
TEST(NFeXmlReader, ProductSpecialGroups)
{
    const QString prod = QStringLiteral(
        "<NVE>AA0001</NVE><NVE>BB0002</NVE><cBenef>SP000001</cBenef>"
        "<gCred><cCredPresumido>PR000001</cCredPresumido><pCredPresumido>2.5</pCredPresumido>"
        "<vCredPresumido>10.00</vCredPresumido></gCred><EXTIPI>01</EXTIPI><indBemMovelUsado>1</indBemMovelUsado>"
        "<DI><nDI>2412345678</nDI><dDI>2025-03-01</dDI><xLocDesemb>SANTOS</xLocDesemb><UFDesemb>SP</UFDesemb>"
        "<dDesemb>2025-03-05</dDesemb><tpViaTransp>1</tpViaTransp><vAFRMM>25.00</vAFRMM><tpIntermedio>2</tpIntermedio>"
        "<CPF>52998224725</CPF><UFTerceiro>RJ</UFTerceiro><cExportador>EXP-77</cExportador>"
        "<adi><nAdicao>1</nAdicao><nSeqAdic>1</nSeqAdic><cFabricante>FAB-1</cFabricante><vDescDI>1.50</vDescDI>"
        "<nDraw>20250000001</nDraw></adi><adi><nSeqAdic>2</nSeqAdic><cFabricante>FAB-2</cFabricante></adi></DI>"
        "<detExport><nDraw>20250000002</nDraw><exportInd><nRE>123456789012</nRE>"
        "<chNFe>35250511222333000181550010000000011000000019</chNFe><qExport>5.5</qExport></exportInd></detExport>"
        "<veicProd><tpOp>1</tpOp><chassi>9BWZZZ377VT004251</chassi><cCor>0001</cCor><xCor>PRATA</xCor>"
        "<pot>120</pot><cilin>1600</cilin><pesoL>1100</pesoL><pesoB>1250</pesoB><nSerie>123</nSerie>"
        "<tpComb>16</tpComb><nMotor>MTR123</nMotor><CMT>1500</CMT><dist>2600</dist><anoMod>2025</anoMod>"
        "<anoFab>2024</anoFab><tpPint>M</tpPint><tpVeic>6</tpVeic><espVeic>1</espVeic><VIN>N</VIN>"
        "<condVeic>1</condVeic><cMod>123456</cMod><cCorDENATRAN>10</cCorDENATRAN><lota>5</lota><tpRest>0</tpRest>"
        "</veicProd>"
        "<med><cProdANVISA>1234567890123</cProdANVISA><xMotivoIsencao>ISENTO</xMotivoIsencao><vPMC>45.90</vPMC></med>"
        "<arma><tpArma>1</tpArma><nSerie>AR-1</nSerie><nCano>CN-1</nCano><descr>CARABINA</descr></arma>");
    TNFe nfe;
    Ler(nfe, Documento(QString(), Item(QString(), prod)));
    ASSERT_EQ(nfe.Det.Count(), 1);
    const TProd& p = nfe.Det[0].Prod;
    ASSERT_EQ(p.NVE.Count(), 2);
    EXPECT_EQ(p.NVE[1].NVE, QStringLiteral("BB0002"));
    EXPECT_EQ(p.cBenef, QStringLiteral("SP000001"));
    ASSERT_EQ(p.CredPresumido.Count(), 1);
    EXPECT_DOUBLE_EQ(p.CredPresumido[0].pCredPresumido, 2.5);
    EXPECT_EQ(p.EXTIPI, QStringLiteral("01"));
    EXPECT_EQ(p.indBemMovelUsado, TIndicadorEx::tieSim);
    EXPECT_EQ(p.indEscala, TnfIndEscala::ieNenhum);

    ASSERT_EQ(p.DI.Count(), 1);
    const TDICollectionItem& di = p.DI[0];
    EXPECT_EQ(di.nDi, QStringLiteral("2412345678"));
    EXPECT_EQ(di.dDesemb, Quando(2025, 3, 5));
    EXPECT_EQ(di.tpViaTransp, TnfTipoViaTransp::tvMaritima);
    EXPECT_EQ(di.tpIntermedio, TnfTipoIntermedio::tiContaOrdem);
    // The third party in this import declaration has a CPF and no CNPJ. The model has one field
    // for both, so its length, 11 or 14, is what tells a person from a company.
    EXPECT_EQ(di.CNPJ, QStringLiteral("52998224725"));
    ASSERT_EQ(di.adi.Count(), 2);
    EXPECT_EQ(di.adi[0].vDescDI, Moeda("1.5"));
    EXPECT_EQ(di.adi[1].nSeqAdi, 2);
    // The second addition has no nAdicao and gets 0. It does not take over the 1 of the addition
    // before it, so every entry starts from fresh defaults.
    EXPECT_EQ(di.adi[1].nAdicao, 0);

    ASSERT_EQ(p.detExport.Count(), 1);
    // The data of exportInd are one level deeper in the XML than in the model, where they are
    // fields of the export entry itself.
    EXPECT_EQ(p.detExport[0].nRE, QStringLiteral("123456789012"));
    EXPECT_EQ(p.detExport[0].qExport, Moeda("5.5"));

    EXPECT_EQ(p.veicProd.chassi, QStringLiteral("9BWZZZ377VT004251"));
    EXPECT_EQ(p.veicProd.tpOP, TnfTipoOperacao::toVendaConcessionaria);
    EXPECT_EQ(p.veicProd.condVeic, TnfCondicaoVeiculo::cvAcabado);
    // Engine size and towing capacity are kept as text, while model year and vehicle type are
    // numbers. A value with letters or leading zeros survives only in the first kind.
    EXPECT_EQ(p.veicProd.Cilin, QStringLiteral("1600"));
    EXPECT_EQ(p.veicProd.CMT, QStringLiteral("1500"));
    EXPECT_EQ(p.veicProd.anoMod, 2025);
    EXPECT_EQ(p.veicProd.tpVeic, 6);
    // This text is not in the document: the file holds only the code 16, and the method puts the
    // code and its description together. The check therefore depends on the table of fuels in the
    // model as well as on the reader.
    EXPECT_EQ(p.veicProd.CombDescricao(), QStringLiteral("16 - ALCOOL/GASOLINA"));

    ASSERT_EQ(p.med.Count(), 1);
    EXPECT_EQ(p.med[0].cProdANVISA, QStringLiteral("1234567890123"));
    EXPECT_EQ(p.med[0].vPMC, Moeda("45.90"));
    ASSERT_EQ(p.arma.Count(), 1);
    EXPECT_EQ(p.arma[0].tpArma, TnfTipoArma::taUsoRestrito);
    EXPECT_EQ(p.arma[0].descr, QStringLiteral("CARABINA"));
}

TEST(NFeXmlReader, FuelGroup)
{
    const QString comb = QStringLiteral(
        "<comb><cProdANP>210203001</cProdANP><descANP>GLP</descANP><pMixGN>12.3456</pMixGN><pGLP>60.5</pGLP>"
        "<pGNn>30</pGNn><pGNi>9.5</pGNi><vPart>3.21</vPart><CODIF>123456789</CODIF><qTemp>1.5</qTemp>"
        "<UFCons>SP</UFCons><UFcons>MG</UFcons>"
        "<CIDE><qBCProd>100</qBCProd><vAliqProd>0.05</vAliqProd><vCIDE>5.00</vCIDE></CIDE>"
        "<encerrante><nBico>3</nBico><nBomba>1</nBomba><nTanque>2</nTanque><vEncIni>1000.123</vEncIni>"
        "<vEncFin>1100.456</vEncFin></encerrante><pBio>15</pBio>"
        "<origComb><indImport>1</indImport><cUFOrig>35</cUFOrig><pOrig>40</pOrig></origComb>"
        "<origComb><indImport>0</indImport><cUFOrig>41</cUFOrig><pOrig>60</pOrig></origComb></comb>");
    TNFe nfe;
    Ler(nfe, Documento(QString(), Item(QString(), comb)));
    ASSERT_EQ(nfe.Det.Count(), 1);
    const TComb& c = nfe.Det[0].Prod.comb;
    EXPECT_EQ(c.cProdANP, 210203001);
    EXPECT_EQ(c.pMixGN, Moeda("12.3456"));
    EXPECT_EQ(c.pGLP, Moeda("60.5"));
    EXPECT_EQ(c.descANP, QStringLiteral("GLP"));
    // Two elements differ only in the case of one letter: UFCons fills this field, and UFcons
    // fills the one in ICMSCons. The lookup of names must stay case-sensitive, or both fields
    // would get the same state.
    EXPECT_EQ(c.UFcons, QStringLiteral("SP"));
    EXPECT_EQ(c.ICMSCons.UFcons, QStringLiteral("MG"));
    EXPECT_EQ(c.CIDE.vCIDE, Moeda("5"));
    EXPECT_EQ(c.encerrante.nTanque, 2);
    EXPECT_EQ(c.encerrante.vEncFin, Moeda("1100.456"));
    EXPECT_EQ(c.pBio, Moeda("15"));
    // The sources of a mixed fuel repeat origComb directly inside comb, without a list element
    // around them. Their shares of 40 and 60 percent add up to the whole.
    ASSERT_EQ(c.origComb.Count(), 2);
    EXPECT_EQ(c.origComb[0].indImport, TindImport::iiImportado);
    EXPECT_EQ(c.origComb[1].cUFOrig, 41);
    EXPECT_EQ(c.origComb[1].pOrig, Moeda("60"));
}

TEST(NFeXmlReader, OlderLayouts)
{
    // Layout 2.00: separate date and time of departure, no payment list, no idDest.
    TNFe v2;
    // Elements that layout 2.00 does not have are put into the text on purpose: idDest, a dhEmi in
    // 2030, idEstrangeiro and a payment. The version alone must decide what is read, so these have
    // to be ignored even though they are there.
    Ler(v2, Documento(QStringLiteral("<indPag>1</indPag><dEmi>2012-03-04</dEmi><dSaiEnt>2012-03-05</dSaiEnt>"
                                     "<hSaiEnt>08:15:00</hSaiEnt><idDest>2</idDest><dhEmi>2030-01-01T00:00:00</dhEmi>"),
                      QString(),
                      QStringLiteral("<dest><CNPJ>09876543000141</CNPJ><indIEDest>1</indIEDest>"
                                     "<idEstrangeiro>X1</idEstrangeiro></dest>"
                                     "<pag><tPag>01</tPag><vPag>10.00</vPag></pag>"),
                      QStringLiteral("2.00")));
    EXPECT_DOUBLE_EQ(v2.infNFe.Versao, 2.0);
    EXPECT_EQ(v2.Ide.indPag, TnfIndicadorPagamento::ipPrazo);
    // Taken from dEmi and not from dhEmi. If the reader tried the newer element first, the year
    // would be 2030.
    EXPECT_EQ(v2.Ide.dEmi, Quando(2012, 3, 4));
    EXPECT_EQ(v2.Ide.dSaiEnt, Quando(2012, 3, 5));
    // The hour of departure sits in a date-time field of its own, so only its time part is
    // compared; dSaiEnt above has the date.
    EXPECT_EQ(v2.Ide.hSaiEnt.time(), QTime(8, 15, 0));
    // The text says 2, but the field keeps its default because the layout is too old for it. The
    // same value in layout 3.10 below is read as interstate.
    EXPECT_EQ(v2.Ide.idDest, TnfDestinoOperacao::doInterna);
    EXPECT_EQ(v2.Dest.indIEDest, TindIEDest::inContribuinte); // not read before 3.00: the model's default
    EXPECT_TRUE(v2.Dest.idEstrangeiro.isEmpty());
    EXPECT_EQ(v2.pag.Count(), 0);

    // Layout 3.10 (with a decimal comma in versao): every pag of infNFe is one payment.
    TNFe v3;
    // The version is given as 3,10 and must still be understood as 3.1, or the version checks
    // would choose the wrong rules for the date, the destination and the payments.
    Ler(v3, Documento(QStringLiteral("<dhEmi>2016-07-08T09:10:11-03:00</dhEmi><idDest>2</idDest>"
                                     "<indFinal>1</indFinal><indPres>4</indPres>"),
                      QString(),
                      QStringLiteral("<pag><tPag>01</tPag><vPag>10.00</vPag></pag>"
                                     "<pag><tPag>03</tPag><vPag>20.00</vPag><card><CNPJ>01027058000191</CNPJ>"
                                     "<tBand>01</tBand><cAut>X</cAut></card></pag>"),
                      QStringLiteral("3,10")));
    EXPECT_DOUBLE_EQ(v3.infNFe.Versao, 3.1);
    EXPECT_EQ(v3.Ide.dEmi, QuandoBR(2016, 7, 8, 9, 10, 11));
    EXPECT_EQ(v3.Ide.idDest, TnfDestinoOperacao::doInterestadual);
    EXPECT_EQ(v3.Ide.indPres, TnfPresencaComprador::pcEntregaDomicilio);
    // Two pag elements stand side by side under infNFe, each with its own tPag. Reading only the
    // first would lose the card payment of 20.00.
    ASSERT_EQ(v3.pag.Count(), 2);
    EXPECT_EQ(v3.pag[1].tPag, TnfFormaPagamento::fpCartaoCredito);
    EXPECT_EQ(v3.pag[1].vPag, Moeda("20"));
    EXPECT_EQ(v3.pag[1].tBand, TnfBandeiraCartao::bcVisa);
}

TEST(NFeXmlReader, RemainingDocumentGroups)
{
    // References come in several kinds, and each NFref holds one of them, so the position in the
    // list stays the same as in the file. The second has letters where a model number belongs,
    // which tests the fallback.
    const QString ide = QStringLiteral(
        "<NFref><refNF><cUF>35</cUF><AAMM>2401</AAMM><CNPJ>11222333000181</CNPJ><mod>01</mod><serie>1</serie>"
        "<nNF>77</nNF></refNF></NFref>"
        "<NFref><refNF><cUF>35</cUF><mod>XX</mod><nNF>78</nNF></refNF></NFref>"
        "<NFref><refNFP><cUF>41</cUF><AAMM>2402</AAMM><CPF>52998224725</CPF><IE>ISENTO</IE><mod>04</mod>"
        "<serie>0</serie><nNF>12</nNF></refNFP></NFref>"
        "<NFref><refCTe>35250511222333000181570010000000011000000010</refCTe></NFref>"
        "<NFref><refECF><mod>2D</mod><nECF>001</nECF><nCOO>000123</nCOO></refECF></NFref>"
        "<dhCont>2025-05-01T10:00:00-03:00</dhCont><xJust>FALHA DE COMUNICACAO COM A SEFAZ</xJust>");
    const QString depois = QStringLiteral(
        "<avulsa><CNPJ>00394460005887</CNPJ><xOrgao>SEFAZ</xOrgao><matr>123</matr><xAgente>AGENTE</xAgente>"
        "<UF>SP</UF><nDAR>999</nDAR><dEmi>2025-01-02</dEmi><vDAR>12.34</vDAR><repEmi>REP</repEmi>"
        "<dPag>2025-01-03</dPag></avulsa>"
        "<retirada><CPF>52998224725</CPF><xNome>RETIRA</xNome><xLgr>RUA A</xLgr><nro>1</nro><xBairro>B</xBairro>"
        "<cMun>3550308</cMun><xMun>SAO PAULO</xMun><UF>SP</UF><IE>123</IE></retirada>"
        "<total><ISSQNtot><vServ>100</vServ><vISS>5</vISS><dCompet>2025-05-31</dCompet><vISSRet>1</vISSRet>"
        "</ISSQNtot><retTrib><vRetPIS>1.1</vRetPIS><vIRRF>2.2</vIRRF><vRetPrev>3.3</vRetPrev></retTrib></total>"
        "<transp><modFrete>1</modFrete><retTransp><vServ>50</vServ><vBCRet>50</vBCRet><pICMSRet>12</pICMSRet>"
        "<vICMSRet>6</vICMSRet><CFOP>5353</CFOP><cMunFG>3550308</cMunFG></retTransp>"
        "<reboque><placa>ABC1234</placa><UF>SP</UF></reboque><reboque><placa>DEF5678</placa></reboque></transp>"
        "<infIntermed><CNPJ>16370295000128</CNPJ><idCadIntTran>LOJA-1</idCadIntTran></infIntermed>"
        "<infAdic><obsFisco xCampo=\"Processo\"><xTexto>P1</xTexto></obsFisco>"
        "<obsCont><xTexto>SEM CAMPO</xTexto></obsCont>"
        "<procRef><nProc>0001</nProc><indProc>1</indProc><tpAto>08</tpAto></procRef></infAdic>"
        "<exporta><UFSaidaPais>SP</UFSaidaPais><xLocExporta>PORTO DE SANTOS</xLocExporta></exporta>"
        "<compra><xNEmp>NE1</xNEmp><xPed>P1</xPed><xCont>C1</xCont></compra>"
        "<cana><safra>2024/2025</safra><ref>05/2025</ref><forDia dia=\"1\"><qtde>10.1234567891</qtde></forDia>"
        "<forDia dia=\"2\"><qtde>20</qtde></forDia><qTotMes>30.1234567891</qTotMes><qTotAnt>1</qTotAnt>"
        "<qTotGer>31.1234567891</qTotGer><deduc><xDed>TAXA</xDed><vDed>1.50</vDed></deduc>"
        "<vFor>100</vFor><vTotDed>1.50</vTotDed><vLiqFor>98.50</vLiqFor></cana>"
        "<infRespTec><CNPJ>16370295000128</CNPJ><xContato>C</xContato><email>e@x.com</email><fone>1</fone>"
        "<idCSRT>1</idCSRT><hashCSRT>aGFzaA==</hashCSRT></infRespTec>"
        "<agropecuario><defensivo><nReceituario>R1</nReceituario><CPFRespTec>52998224725</CPFRespTec></defensivo>"
        "<guiaTransito><tpGuia>2</tpGuia><UFGuia>MT</UFGuia><serieGuia>A</serieGuia><nGuia>0042</nGuia>"
        "</guiaTransito></agropecuario>");
    TNFe nfe;
    Ler(nfe, Documento(ide, QString(), depois));

    ASSERT_EQ(nfe.Ide.NFref.Count(), 5);
    EXPECT_EQ(nfe.Ide.NFref[0].RefNF.modelo, 1);
    EXPECT_EQ(nfe.Ide.NFref[0].RefNF.AAMM, QStringLiteral("2401"));
    EXPECT_EQ(nfe.Ide.NFref[1].RefNF.modelo, 55); // not a number
    EXPECT_EQ(nfe.Ide.NFref[2].RefNFP.CNPJCPF, QStringLiteral("52998224725"));
    // The model of a rural producer note is text and keeps 04, whereas the same element in refNF
    // becomes the number 1 from 01.
    EXPECT_EQ(nfe.Ide.NFref[2].RefNFP.modelo, QStringLiteral("04"));
    EXPECT_EQ(nfe.Ide.NFref[3].refCTe, QStringLiteral("35250511222333000181570010000000011000000010"));
    EXPECT_EQ(nfe.Ide.NFref[4].RefECF.modelo, TnfECFModRef::ECFModRef2D);
    EXPECT_EQ(nfe.Ide.NFref[4].RefECF.nCOO, QStringLiteral("000123"));
    EXPECT_EQ(nfe.Ide.dhCont, QuandoBR(2025, 5, 1, 10, 0, 0));
    EXPECT_EQ(nfe.Ide.xJust, QStringLiteral("FALHA DE COMUNICACAO COM A SEFAZ"));

    EXPECT_EQ(nfe.Avulsa.xOrgao, QStringLiteral("SEFAZ"));
    EXPECT_EQ(nfe.Avulsa.vDAR, Moeda("12.34"));
    EXPECT_EQ(nfe.Avulsa.dPag, Quando(2025, 1, 3));
    EXPECT_EQ(nfe.Retirada.CNPJCPF, QStringLiteral("52998224725"));
    EXPECT_EQ(nfe.Retirada.cPais, 0); // no default outside the parties' own addresses

    EXPECT_EQ(nfe.Total.ISSQNtot.vServ, Moeda("100"));
    EXPECT_EQ(nfe.Total.ISSQNtot.dCompet, Quando(2025, 5, 31));
    EXPECT_EQ(nfe.Total.ISSQNtot.cRegTrib, TRegTribISSQN::RTISSNenhum);
    EXPECT_EQ(nfe.Total.retTrib.vRetPrev, Moeda("3.3"));

    EXPECT_EQ(nfe.Transp.modFrete, TnfModalidadeFrete::mfContaDestinatario);
    EXPECT_EQ(nfe.Transp.retTransp.CFOP, QStringLiteral("5353"));
    EXPECT_EQ(nfe.Transp.retTransp.pICMSRet, Moeda("12"));
    ASSERT_EQ(nfe.Transp.Reboque.Count(), 2);
    // The second trailer has no state. It must be added all the same, since an entry exists
    // because of its element and not because all its fields are filled.
    EXPECT_EQ(nfe.Transp.Reboque[1].placa, QStringLiteral("DEF5678"));

    EXPECT_EQ(nfe.infIntermed.idCadIntTran, QStringLiteral("LOJA-1"));
    ASSERT_EQ(nfe.InfAdic.obsFisco.Count(), 1);
    EXPECT_EQ(nfe.InfAdic.obsFisco[0].xCampo, QStringLiteral("Processo"));
    ASSERT_EQ(nfe.InfAdic.obsCont.Count(), 1);
    // The attribute with the field name is optional: the observation is kept with an empty name.
    // Id and versao of infNFe are different, as their absence ends the reading with an error.
    EXPECT_TRUE(nfe.InfAdic.obsCont[0].xCampo.isEmpty());
    ASSERT_EQ(nfe.InfAdic.procRef.Count(), 1);
    EXPECT_EQ(nfe.InfAdic.procRef[0].indProc, TnfIndicadorProcesso::ipJusticaFederal);
    EXPECT_EQ(nfe.exporta.xLocExporta, QStringLiteral("PORTO DE SANTOS"));
    EXPECT_EQ(nfe.compra.xCont, QStringLiteral("C1"));

    EXPECT_EQ(nfe.cana.safra, QStringLiteral("2024/2025"));
    ASSERT_EQ(nfe.cana.fordia.Count(), 2);
    EXPECT_EQ(nfe.cana.fordia[1].dia, 2);
    // Currency keeps four decimals, so 10.1234567891 is rounded to 10.1235. The monthly total
    // below is a double and keeps all ten decimals, so adding up the daily values may not give
    // exactly that total.
    EXPECT_EQ(nfe.cana.fordia[0].qtde, Moeda("10.1235"));
    EXPECT_DOUBLE_EQ(nfe.cana.qTotMes, 30.1234567891);
    ASSERT_EQ(nfe.cana.deduc.Count(), 1);
    EXPECT_EQ(nfe.cana.vLiqFor, Moeda("98.5"));

    EXPECT_EQ(nfe.infRespTec.idCSRT, 1);
    EXPECT_EQ(nfe.infRespTec.hashCSRT, QStringLiteral("aGFzaA=="));
    ASSERT_EQ(nfe.agropecuario.defensivo.Count(), 1);
    EXPECT_EQ(nfe.agropecuario.guiaTransito.tpGuia, TtpGuia::tpgTTA);
    // The number is text in the model, yet 0042 arrives as 42. Code that compares it with the
    // original paper form has to allow for the lost zeros.
    EXPECT_EQ(nfe.agropecuario.guiaTransito.nGuia, QStringLiteral("42"));
}

TEST(NFeXmlReader, ItemTrailingGroups)
{
    // Written out in full because most of these groups follow imposto or stand beside it in det.
    // The text takes the place of the items in Documento.
    const QString det = QStringLiteral(
        "<det nItem=\"1\"><prod><cProd>1</cProd></prod>"
        "<imposto><ICMSUFDest><vBCUFDest>100</vBCUFDest><pICMSInterPart>100</pICMSInterPart>"
        "<vICMSUFDest>8</vICMSUFDest></ICMSUFDest>"
        "<II><vBC>500</vBC><vDespAdu>10</vDespAdu><vII>50</vII><vIOF>1</vIOF></II>"
        "<PISST><vBC>10</vBC><pPIS>1.65</pPIS><vPIS>0.17</vPIS><indSomaPISST>1</indSomaPISST></PISST>"
        "<COFINSST><qBCProd>3</qBCProd><vAliqProd>0.5</vAliqProd><vCOFINS>1.5</vCOFINS>"
        "<indSomaCOFINSST>0</indSomaCOFINSST></COFINSST>"
        "<ISSQN><vBC>100</vBC><vAliq>5</vAliq><vISSQN>5</vISSQN><cMunFG>3550308</cMunFG><cListServ>14.01</cListServ>"
        "<indISS>2</indISS><cPais>1058</cPais><indIncentivo>2</indIncentivo></ISSQN></imposto>"
        "<impostoDevol><pDevol>50.00</pDevol><IPI><vIPIDevol>4.50</vIPIDevol></IPI></impostoDevol>"
        "<obsItem><obsFisco xCampo=\"F\"><xTexto>T</xTexto></obsFisco></obsItem>"
        "<vItem>123.45</vItem>"
        "<DFeReferenciado><chaveAcesso>35250511222333000181550010000000011000000019</chaveAcesso>"
        "<nItem>7</nItem></DFeReferenciado></det>");
    TNFe nfe;
    Ler(nfe, Documento(QString(), det));
    ASSERT_EQ(nfe.Det.Count(), 1);
    const TDetCollectionItem& d = nfe.Det[0];
    EXPECT_EQ(d.Imposto.ICMSUFDest.pICMSInterPart, Moeda("100"));
    EXPECT_EQ(d.Imposto.II.vBc, Moeda("500"));
    EXPECT_EQ(d.Imposto.II.vIOF, Moeda("1"));
    EXPECT_EQ(d.Imposto.PISST.pPis, Moeda("1.65"));
    EXPECT_EQ(d.Imposto.PISST.indSomaPISST, TIndSomaPISST::ispPISSTCompoe);
    // Here the contribution is charged by quantity, 3 units at 0.5 giving 1.5, while PISST above
    // uses a percentage of a base.
    EXPECT_EQ(d.Imposto.COFINSST.qBCProd, Moeda("3"));
    // An explicit 0 means that the amount is not part of the total. It is a real answer and has
    // its own value in the enumeration.
    EXPECT_EQ(d.Imposto.COFINSST.indSomaCOFINSST, TIndSomaCOFINSST::iscCOFINSSTNaoCompoe);
    EXPECT_EQ(d.Imposto.ISSQN.cListServ, QStringLiteral("14.01"));
    EXPECT_EQ(d.Imposto.ISSQN.indISS, TnfindISS::iiNaoIncidencia);
    EXPECT_EQ(d.Imposto.ISSQN.indIncentivo, TindIncentivo::iiNao);
    EXPECT_EQ(d.Imposto.ISSQN.cPais, 1058);
    EXPECT_EQ(d.pDevol, Moeda("50"));
    // In the XML this amount lies two levels down, in impostoDevol and then IPI. The model keeps
    // it on the item, apart from the ordinary IPI of the taxes.
    EXPECT_EQ(d.vIPIDevol, Moeda("4.5"));
    EXPECT_EQ(d.obsFisco.xCampo, QStringLiteral("F"));
    EXPECT_EQ(d.obsFisco.xTexto, QStringLiteral("T"));
    EXPECT_EQ(d.vItem, Moeda("123.45"));
    // This number points to an item of the other document and is kept as written. The numbering by
    // position applies only to the items of the document being read.
    EXPECT_EQ(d.DFeReferenciado.nItem, 7);
}

TEST(NFeXmlReader, MoneyValuesFollowTheDecimalRules)
{
    // The expected value is the raw integer behind Currency, counted in ten-thousandths: 549.00 is
    // 5490000. Comparing integers keeps Currency::parse out of the expectation, so the check does
    // not use one parser to confirm another.
    struct Caso { QString texto; qint64 bruto; };
    // Text without usable digits gives zero and raises no error, and blanks around a number are
    // ignored. In the rounding case 12.34565 is 123456.5 ten-thousandths and goes up to 123457.
    // The last value, with 18 digits in raw form, is a large amount that still has to be read
    // without loss; a detour through a double would change its last digits.
    const Caso casos[] = {
        {QStringLiteral("549.00"), 5490000},
        {QStringLiteral("0.0015"), 15},
        {QStringLiteral("-12.5"), -125000},
        {QStringLiteral(" 7 "), 70000},
        {QStringLiteral("00012"), 120000},
        {QStringLiteral("1,5"), 15000},                 // decimal comma
        {QStringLiteral("1.234,56"), 12345600},         // only the last separator counts
        {QStringLiteral("12.34565"), 123457},           // more than four decimals: rounded half away
        {QStringLiteral("abc"), 0},
        {QStringLiteral("."), 0},
        {QStringLiteral("-"), 0},
        {QStringLiteral("99999999999999.9999"), 999999999999999999},
    };
    for (const Caso& caso : casos) {
        TNFe nfe;
        Ler(nfe, Documento(QString(), Item(QString(), QStringLiteral("<vProd>%1</vProd>").arg(caso.texto))));
        ASSERT_EQ(nfe.Det.Count(), 1);
        EXPECT_EQ(nfe.Det[0].Prod.vProd.raw(), caso.bruto) << caso.texto.toStdString();
    }
}

TEST(NFeXmlReader, DateTimesKeepTheClockTimeAndTheOffsetWritten)
{
    // The offset is optional because its absence has a meaning of its own: a time written with Z
    // has the offset 0, while a time with no offset is local time. A plain integer could not tell
    // these apart.
    struct Caso { QString texto; QTime hora; std::optional<int> offset; };
    // An offset may be written with or without a colon; +0130 is one and a half hours, 5400
    // seconds. Fractions of a second are dropped, since the expected time for .250 has no
    // milliseconds. A date alone counts as midnight.
    const Caso casos[] = {
        {QStringLiteral("2025-05-14T09:31:07-03:00"), QTime(9, 31, 7), -3 * 3600},
        {QStringLiteral("2025-05-14T09:31:07-04:00"), QTime(9, 31, 7), -4 * 3600},
        {QStringLiteral("2025-05-14T09:31:07+0130"), QTime(9, 31, 7), 5400},
        {QStringLiteral("2025-05-14T12:00:00Z"), QTime(12, 0, 0), 0},
        {QStringLiteral("2025-05-14T09:31:07.250-02:00"), QTime(9, 31, 7), -2 * 3600},
        {QStringLiteral("2025-05-14T09:31:07"), QTime(9, 31, 7), std::nullopt},
        {QStringLiteral("2025-05-14"), QTime(0, 0, 0), std::nullopt},
    };
    for (const Caso& caso : casos) {
        TNFe nfe;
        Ler(nfe, Documento(QStringLiteral("<dhEmi>%1</dhEmi>").arg(caso.texto), QString()));
        const QDateTime& dEmi = nfe.Ide.dEmi;
        // Date and time are read in the zone of the value itself, so they must be the digits in
        // the file. Converting to UTC or to local time while reading would keep the instant but
        // could change the hour, and near midnight the day, shown to the user.
        EXPECT_EQ(dEmi.date(), QDate(2025, 5, 14)) << caso.texto.toStdString();
        EXPECT_EQ(dEmi.time(), caso.hora) << caso.texto.toStdString();
        // With an offset, its exact value is compared. Without one, the offset depends on the
        // machine that runs the test, so only the kind of time is checked.
        if (caso.offset)
            EXPECT_EQ(dEmi.offsetFromUtc(), *caso.offset) << caso.texto.toStdString();
        else
            EXPECT_EQ(dEmi.timeSpec(), Qt::LocalTime) << caso.texto.toStdString();
    }
}
