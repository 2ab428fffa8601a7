// The item tax builders of the NF-e writer: ICMS (every group, the blocks, the forcing options
// for rejections 938 and 906), IPI, II, PIS, PISST, COFINS, COFINSST, ISSQN, ICMSUFDest,
// impostoDevol, gCred and obsItem.
//
// Each builder is called on its own (so the alert list holds its alerts alone) and its element
// compared whole; the cases that make a 4.00 group are also written inside a complete document
// that must validate against the published schema, with the same fragment. Two golden documents
// hold items with every group together.
#include "NFeTestSupport.h"

#include <functional>
#include <gtest/gtest.h>

using namespace tolv::fiscal;
using namespace tolv::fiscal::test;
using tolv::core::Currency;

namespace {

Currency M(const char* texto)
{
    return Currency::parse(QString::fromLatin1(texto));
}

// ---- documents ----------------------------------------------------------------------------------

// The totals, transport, payment and closing groups are built elsewhere; fixed stand-ins keep the
// documents of these tests complete and schema-valid whatever those builders write.
using EscritorDocumento = EscritorFechamentoFixo<>;

// Gives an item a code for both regimes, so a case may change the emitter's CRT later without
// leaving the item without a usable ICMS group. With the normal regime CST 41 is read and CSOSN
// 102 ignored; with Simples Nacional or MEI it is the other way round. Callers pass nItem counted
// from 1, in the order in which they add the items.
void PreencherItem(TDetCollectionItem& det, int nItem)
{
    // The base filler runs first so that the two codes below stand whatever it puts into the ICMS
    // fields.
    PreencherItemBase(det, nItem);
    // an ICMS group for either regime (a new item has no CST)
    det.Imposto.ICMS.CST = TCSTIcms::cst41;
    det.Imposto.ICMS.CSOSN = TCSOSNIcms::csosn102;
}

// A valid NF-e 55 at 4.00 of one item: normal-regime emitter in São Paulo, final consumer,
// production environment.
void PreencherNFe55(TNFe& nfe)
{
    // The header is filled before the CRT is set, so the normal regime stands whatever the header
    // filler chose. Cases built with CasoICMS replace the CRT once more.
    PreencherCabecalhoNFe55(nfe);
    nfe.Emit.CRT = TnfCRT::crtRegimeNormal;
    // After this call Det[0] exists. VerificarCaso and the tests index it directly, without asking
    // whether the list is empty.
    PreencherItem(nfe.Det.New(), 1);
}

// The same as an NFC-e 65 of a Simples Nacional emitter, in homologation, without a consumer.
void PreencherNFCe65(TNFe& nfe)
{
    // Starts from the complete NF-e and then changes it. The assignments below must follow both
    // calls, because PreencherNFe55 has already set the normal regime, which an NFC-e of these
    // tests replaces with Simples Nacional.
    PreencherNFe55(nfe);
    TornarNFCe65(nfe);
    // With this environment an option limited to production has no effect on the NFC-e. The NF-e
    // filler leaves production, so a case that wants homologation there sets it itself.
    nfe.Ide.tpAmb = TFiscalTipoAmbiente::taHomologacao;
    nfe.Emit.CRT = TnfCRT::crtSimplesNacional;
    nfe.Dest.EnderDest.cPais = 1058;
    PreencherQRCode(nfe, QString(44, QLatin1Char('3')));
}

// ---- helpers ------------------------------------------------------------------------------------

class NFeXmlWriterImpostosTest : public ::testing::Test
{
protected:
    // GoogleTest makes a new fixture object for each TEST_F, so this member is constructed before
    // a test body runs and destroyed after it ends.
    FusoFixo fuso;
};

// The element as the writer's document writes it ("" for none).
QString Texto(TNFeXmlWriter& w, TNoXml no)
{
    // A builder reports "no element" by returning an empty node. That becomes an empty string
    // here, which is what a case with QString() as its expected text compares with.
    if (!no)
        return QString();
    // The node is moved into the writer's own document, so the caller's node is spent after the
    // call. Going through that document, rather than a separate serializer, gives the same text
    // form as in a complete file. A later call puts another root there, as the gCred test does for
    // one element after another.
    w.Document()->SetRoot(std::move(no));
    // Whitespace around the element is cut off, so the expected strings need no trailing line
    // break.
    return w.Document()->Xml().trimmed();
}

using Construtor = TNoXml (TNFeXmlWriter::*)(int);

// One builder called on its own for the first item, as GerarXml would call it.
QString Construir(TNFeXmlWriter& w, Construtor construtor)
{
    // PrepararGeracao has to come before the builder, and the case must have finished changing the
    // model and the options before either runs. VerificarCaso keeps that order: first preparar,
    // then Construir, then the alert list.
    w.PrepararGeracao();
    // The argument is a zero-based index into Det, unlike nItem, which starts at 1: index 0 is the
    // item filled with nItem 1.
    return Texto(w, (w.*construtor)(0));
}

// Every det element of the document, in order.
QString Itens(const QString& xml)
{
    // The space after "<det" matters: without it the search could stop at another element whose
    // name starts with the same letters, such as detPag. It also relies on det carrying an
    // attribute, which nItem gives it.
    const qsizetype inicio = xml.indexOf(QLatin1String("<det "));
    const qsizetype fim = xml.lastIndexOf(QLatin1String("</det>"));
    // The 6 is the length of "</det>", which brings the last closing tag into the result. With the
    // first item at 100 and the last closing tag at 500, mid(100, 406) ends right after that tag.
    // If either mark is absent the result is empty, so a comparison with a golden text fails
    // instead of reading at a negative position.
    return inicio < 0 || fim < 0 ? QString() : xml.mid(inicio, fim + 6 - inicio);
}

// The group of a case: built on its own, then (for a 4.00 case the schema accepts) inside a whole
// signed document, which must validate and hold the same fragment.
struct CasoGrupo
{
    // Shown by SCOPED_TRACE with each failure. All cases of a table run through the same
    // expectations in VerificarCaso, so this name is what tells them apart in the output.
    const char* nome;
    // The layout for the isolated build. The whole-document pass does not apply it; it requires
    // 4.0 and leaves the version that the document filler set.
    double versao;
    int modelo;
    // Called once for the isolated build and, for a case that is validated, once more on a second,
    // new document with its own writer. It must therefore give the same result each time and keep
    // no state between calls. It runs after the document is filled, so what it assigns wins over
    // the defaults.
    std::function<void(TNFe&, TDetCollectionItem&, TNFeXmlWriterOptions&)> preparar;
    QString esperado; // the element, "" for none
    // The exact alerts, in the order in which the builder reports them. An empty list means that
    // the builder must report nothing, so an unexpected alert fails the case too.
    QStringList alertas;
    // Off unless a case asks for it. It may be switched on for layout 4.0 alone, since
    // VerificarCaso asserts that version before it makes the second document.
    bool validarNoDocumento = false;
};

// Runs a case in up to two passes. The first calls the builder alone and compares element and
// alerts. The second, for cases that ask for it, builds a new document, applies the same
// preparation, writes everything and checks that the fragment found under tag equals the same
// expected text and that the schema accepts the file. The alerts of the second pass are not
// compared.
void VerificarCaso(const CasoGrupo& c, Construtor construtor, const QString& tag)
{
    SCOPED_TRACE(c.nome);
    TNFe nfe;
    // Any model other than 65 gets the NF-e 55 document, so a new model would need its own branch
    // here and in the second pass.
    if (c.modelo == 65)
        PreencherNFCe65(nfe);
    else
        PreencherNFe55(nfe);
    // Set before the writer is made and before preparar, so a case could still replace it.
    nfe.infNFe.Versao = c.versao;
    // The writer is made before preparar changes nfe, and the changes still show in its output. It
    // works on this object rather than on a snapshot, so nfe must outlive w.
    EscritorDocumento w(nfe);
    c.preparar(nfe, nfe.Det[0], w.Opcoes());
    // This expectation has to come before the one on the alerts, because the alerts arise while
    // the element is being built.
    EXPECT_EQ(S(Construir(w, construtor)), S(c.esperado));
    EXPECT_EQ(S(w.ListaDeAlertas()), S(c.alertas));

    // Left without a document check are, among others, the older layouts and the cases whose
    // element is incomplete, such as one with an empty UFST.
    if (!c.validarNoDocumento)
        return;
    // A failed ASSERT leaves this helper but not the calling loop, so the remaining cases still
    // run. 4.0 is exact in binary, so comparing the doubles for equality is sound.
    ASSERT_EQ(c.versao, 4.0);
    TNFe documento;
    if (c.modelo == 65)
        PreencherNFCe65(documento);
    else
        PreencherNFe55(documento);
    // Signing comes before preparar here and after the filling in the golden test, so the tests
    // use the helper in both orders.
    Assinar(documento);
    EscritorDocumento wd(documento);
    // Applied to the second document and to the options of the second writer. Options set on w do
    // not reach wd, so leaving this out would write the item with its defaults.
    c.preparar(documento, documento.Det[0], wd.Opcoes());
    const QString xml = Gerar(wd);
    // The fragment in the complete file must equal the one built alone, which shows that the
    // groups written before it leave no trace in its format or content.
    EXPECT_EQ(S(Trecho(xml, tag)), S(c.esperado));
    EXPECT_EQ(S(ErrosEsquema(xml)), "");
}

} // namespace

// ---- ICMS ----------------------------------------------------------------------------------------------

namespace {

// The ICMS element around the expected group.
QString ICMS(const QString& grupo)
{
    // Adds the outer element that the ICMS builder writes around its group. For an item without
    // CST the group inside is itself called ICMS, so the expected text there is one ICMS element
    // directly inside another.
    return QStringLiteral("<ICMS>") + grupo + QStringLiteral("</ICMS>");
}

using PrepararICMS = std::function<void(TNFe&, TICMS&, TNFeXmlWriterOptions&)>;

// Makes a case for an NF-e 55 whose preparation sees the ICMS fields instead of the whole item.
// The regime is a parameter because it decides whether CST or CSOSN is read. The lambda captures
// crt and preparar by value, as the case is used after this function has returned.
CasoGrupo CasoICMS(const char* nome, double versao, TnfCRT crt, PrepararICMS preparar, const QString& grupo,
                   QStringList alertas = {}, bool valido = false)
{
    return {nome,
            versao,
            55,
            [crt, preparar](TNFe& n, TDetCollectionItem& d, TNFeXmlWriterOptions& o) {
                // The regime is set before the case's own preparation, which also receives the
                // document and can therefore adjust it further, as the cases that change the state
                // or the environment do.
                n.Emit.CRT = crt;
                preparar(n, d.Imposto.ICMS, o);
            },
            ICMS(grupo),
            std::move(alertas),
            valido};
}

constexpr TnfCRT kNormal = TnfCRT::crtRegimeNormal;
constexpr TnfCRT kSimples = TnfCRT::crtSimplesNacional;
// Gives the last argument of a case a readable name: present, the case is also checked inside a
// document; absent, the default false applies.
constexpr bool kValido = true;

// Sets the item's own operation: 18 percent of 100 is 18. Cases call this first and then replace
// single fields, for example vBC and vICMS for a reduced base. The order matters, since a later
// call would put 100 and 18 back.
void OperacaoPropria(TICMS& i)
{
    i.modBC = TnfDeterminacaoBaseIcms::dbiValorOperacao;
    i.vBC = 100;
    i.pICMS = 18;
    i.vICMS = 18;
}

// Sets the ST amounts as they follow from OperacaoPropria: 100 plus 40 percent is 140, 18 percent
// of that is 25.20, and less the own 18.00 it leaves 7.20. The margin pMVAST is not set, which is
// why kST lacks it; cases that set it to 40 write out their ST elements in full.
void SubstituicaoTributaria(TICMS& i)
{
    i.modBCST = TnfDeterminacaoBaseIcmsST::dbisMargemValorAgregado;
    i.vBCST = 140;
    i.pICMSST = 18;
    i.vICMSST = M("7.2");
}

// The text that OperacaoPropria leads to at layout 4.00: amounts with two decimals, rates with
// four. It must change together with that function. Cases at layout 3.00, or with an element
// between these four, cannot use it and spell out their own text.
const QString kOperacaoPropria = QStringLiteral(
    "<modBC>3</modBC><vBC>100.00</vBC><pICMS>18.0000</pICMS><vICMS>18.00</vICMS>");
// The counterpart of SubstituicaoTributaria at layout 4.00, without a margin. A group with pMVAST
// needs its own text, because that element stands between modBCST and vBCST.
const QString kST = QStringLiteral(
    "<modBCST>4</modBCST><vBCST>140.00</vBCST><pICMSST>18.0000</pICMSST><vICMSST>7.20</vICMSST>");
// What forcing for rejection 938 adds to an item without retained values. All four elements are
// written as zero, amounts with two decimals and the rate with four.
const QString kRetidoZeros = QStringLiteral(
    "<vBCSTRet>0.00</vBCSTRet><pST>0.0000</pST><vICMSSubstituto>0.00</vICMSSubstituto><vICMSSTRet>0.00</vICMSSTRet>");
// What forcing for rejection 906 adds. In the combined cases it follows the retained elements, and
// in the repass group it also follows the two elements of the destination.
const QString kEfetivoZeros = QStringLiteral(
    "<pRedBCEfet>0.0000</pRedBCEfet><vBCEfet>0.00</vBCEfet><pICMSEfet>0.0000</pICMSEfet><vICMSEfet>0.00</vICMSEfet>");
// The description in the alert for an empty UFST, shared by both partition cases (10 and 90). In
// both, the element is still written, empty.
const QString kDescUFST = QStringLiteral("UF para qual é devido o ICMS ST");

// Changes the writer's options and leaves the model alone, so zeros that appear in the output come
// from the option and not from the item.
void Forcar938(TNFeXmlWriterOptions& o, TForcarGeracaoTag v)
{
    o.ForcarGerarTagRejeicao938 = v;
}

// Same as Forcar938 for the effective values. This option also depends on the buyer: the cases
// expect no block when the document is not for a final consumer.
void Forcar906(TNFeXmlWriterOptions& o, TForcarGeracaoTag v)
{
    o.ForcarGerarTagRejeicao906 = v;
}

} // namespace

// Goes through the normal-regime groups from 00 to 90, some of them at several layouts. The
// expected texts fix which fields open a block, in which order the elements stand and how many
// decimals each has. They also show that the builder copies the given amounts and does not compute
// them, so some cases hold amounts that do not agree.
TEST_F(NFeXmlWriterImpostosTest, IcmsGroupsOfTheNormalRegimes)
{
    using enum TCSTIcms;
    const CasoGrupo casos[] = {
        CasoICMS("00 with the poverty fund (its base plays no part)", 4.0, kNormal,
                 [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
                     i.CST = cst00;
                     OperacaoPropria(i);
                     i.vBCFCP = 100;
                     // The fund's amount of 2.00 is 2 percent of the base of 100, but the group
                     // ICMS00 holds just the rate and the amount.
                     i.pFCP = 2;
                     i.vFCP = 2;
                 },
                 QStringLiteral("<ICMS00><orig>0</orig><CST>00</CST>") + kOperacaoPropria +
                     QStringLiteral("<pFCP>2.0000</pFCP><vFCP>2.00</vFCP></ICMS00>"),
                 {}, kValido),
        CasoICMS("00 without origin or base mode: empty elements and alerts", 4.0, kNormal,
                 [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
                     i.CST = cst00;
                     // The origin of a new item is written as 0, so the missing value has to be
                     // set explicitly. The element is then kept, empty, and reported; the alerts
                     // follow the order of the elements, origin first.
                     i.orig = TOrigemMercadoria::oeVazio;
                     i.modBC = TnfDeterminacaoBaseIcms::dbiNenhum;
                 },
                 QStringLiteral("<ICMS00><orig></orig><CST>00</CST><modBC></modBC><vBC>0.00</vBC>"
                                "<pICMS>0.0000</pICMS><vICMS>0.00</vICMS></ICMS00>"),
                 {Alerta("N11", "orig", QStringLiteral("Origem da mercadoria"), kNenhum),
                  Alerta("N13", "modBC", QStringLiteral("Modalidade de determinação da BC do ICMS"), kNenhum)}),
        CasoICMS("00 at layout 3.00: rates with two decimals and five digits", 3.0, kNormal,
                 [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
                     i.CST = cst00;
                     OperacaoPropria(i);
                     // A rate too large for its field. It is written in full as 1000.00 and
                     // reported with the given value in brackets. vICMS stays at 18.00, which
                     // shows that the amount is not recomputed from the rate.
                     i.pICMS = 1000;
                     i.pFCP = 2; // no poverty fund before 4.00
                 },
                 QStringLiteral("<ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>100.00</vBC>"
                                "<pICMS>1000.00</pICMS><vICMS>18.00</vICMS></ICMS00>"),
                 {Alerta("N16", "pICMS", QStringLiteral("Alíquota do imposto"), kMaior + QStringLiteral(" [1000]"))}),
        CasoICMS("10 with FCP, ST, FCP ST and ST relief", 4.0, kNormal,
                 [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
                     i.CST = cst10;
                     OperacaoPropria(i);
                     // Here the base of the fund is expected in the output, unlike in ICMS00: the
                     // same three assignments lead to three elements instead of two.
                     i.vBCFCP = 100;
                     i.pFCP = 2;
                     i.vFCP = 2;
                     SubstituicaoTributaria(i);
                     i.pMVAST = 40;
                     i.vBCFCPST = 140;
                     i.pFCPST = 2;
                     // 2 percent of the ST base of 140 is 2.80.
                     i.vFCPST = M("2.8");
                     // The ST relief closes the group, with its reason behind it. The reason
                     // "others" is written as 9.
                     i.vICMSSTDeson = 1;
                     i.motDesICMSST = TnfMotivoDesoneracaoICMS::mdiOutros;
                 },
                 QStringLiteral("<ICMS10><orig>0</orig><CST>10</CST>") + kOperacaoPropria +
                     QStringLiteral("<vBCFCP>100.00</vBCFCP><pFCP>2.0000</pFCP><vFCP>2.00</vFCP><modBCST>4</modBCST>"
                                    "<pMVAST>40.0000</pMVAST><vBCST>140.00</vBCST><pICMSST>18.0000</pICMSST>"
                                    "<vICMSST>7.20</vICMSST><vBCFCPST>140.00</vBCFCPST><pFCPST>2.0000</pFCPST>"
                                    "<vFCPST>2.80</vFCPST><vICMSSTDeson>1.00</vICMSSTDeson>"
                                    "<motDesICMSST>9</motDesICMSST></ICMS10>"),
                 {}, kValido),
        CasoICMS("10 with the UF of the ST: reduction and partition rows", 4.0, kNormal,
                 [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
                     i.CST = cst10;
                     OperacaoPropria(i);
                     i.pRedBC = 10;
                     i.modBCST = TnfDeterminacaoBaseIcmsST::dbisMargemValorAgregado;
                     // With UFST and pBCOp given, the group keeps the name ICMS10 but takes the
                     // rows of the partition. The reduction then follows vBC and has two decimals
                     // (10.00), whereas CST 20 and 70 write it before vBC, with four decimals at
                     // layout 4.00. The ST amounts that were not given appear as zeros.
                     i.UFST = QStringLiteral("SP");
                     i.pBCOp = 50;
                 },
                 QStringLiteral("<ICMS10><orig>0</orig><CST>10</CST><modBC>3</modBC><vBC>100.00</vBC>"
                                "<pRedBC>10.00</pRedBC><pICMS>18.0000</pICMS><vICMS>18.00</vICMS><modBCST>4</modBCST>"
                                "<vBCST>0.00</vBCST><pICMSST>0.0000</pICMSST><vICMSST>0.00</vICMSST>"
                                "<pBCOp>50.0000</pBCOp><UFST>SP</UFST></ICMS10>")),
        CasoICMS("partition 10 without UF or share still writes the partition", 4.0, kNormal,
                 [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
                     // This code selects the element ICMSPart, although the CST inside it is still
                     // written as 10. Neither pBCOp nor UFST is given: the share becomes 0.0000
                     // and the state an empty element with an alert.
                     i.CST = cstPart10;
                     OperacaoPropria(i);
                     SubstituicaoTributaria(i);
                 },
                 QStringLiteral("<ICMSPart><orig>0</orig><CST>10</CST>") + kOperacaoPropria + kST +
                     QStringLiteral("<pBCOp>0.0000</pBCOp><UFST></UFST></ICMSPart>"),
                 {Alerta("N24", "UFST", kDescUFST, kNenhum)}),
        CasoICMS("20 with relief deducted", 4.0, kNormal,
                 [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
                     i.CST = cst20;
                     OperacaoPropria(i);
                     // These values replace those of OperacaoPropria. 100 less 20 percent is 80,
                     // 18 percent of 80 is 14.40, and the relief is the remainder of the full tax,
                     // 18 - 14.40 = 3.60.
                     i.pRedBC = 20;
                     i.vBC = 80;
                     i.vICMS = M("14.4");
                     i.vICMSDeson = M("3.6");
                     i.motDesICMS = TnfMotivoDesoneracaoICMS::mdiOutros;
                     // Yes is written as 1. The cases for CST 41 and 50 cover the other two
                     // states: a field left unset gives no element, and no gives 0.
                     i.indDeduzDeson = TIndicadorEx::tieSim;
                 },
                 QStringLiteral("<ICMS20><orig>0</orig><CST>20</CST><modBC>3</modBC><pRedBC>20.0000</pRedBC>"
                                "<vBC>80.00</vBC><pICMS>18.0000</pICMS><vICMS>14.40</vICMS>"
                                "<vICMSDeson>3.60</vICMSDeson><motDesICMS>9</motDesICMS>"
                                "<indDeduzDeson>1</indDeduzDeson></ICMS20>"),
                 {}, kValido),
        CasoICMS("20 at layout 3.00 has no relief", 3.0, kNormal,
                 [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
                     i.CST = cst20;
                     OperacaoPropria(i);
                     // The base is left at 100 on purpose and comes out as 100.00: the reduction
                     // rate is written but not applied to it. The relief given below must not
                     // appear at this layout.
                     i.pRedBC = 20;
                     i.vICMSDeson = M("3.6");
                 },
                 QStringLiteral("<ICMS20><orig>0</orig><CST>20</CST><modBC>3</modBC><pRedBC>20.00</pRedBC>"
                                "<vBC>100.00</vBC><pICMS>18.00</pICMS><vICMS>18.00</vICMS></ICMS20>")),
        CasoICMS("30: ST only", 4.0, kNormal,
                 [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
                     i.CST = cst30;
                     // The own operation is not set here, and the expected group passes straight
                     // from the CST to the ST elements.
                     SubstituicaoTributaria(i);
                 },
                 QStringLiteral("<ICMS30><orig>0</orig><CST>30</CST>") + kST + QStringLiteral("</ICMS30>"), {},
                 kValido),
        CasoICMS("41 without relief", 4.0, kNormal,
                 [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) { i.CST = cst41; },
                 QStringLiteral("<ICMS40><orig>0</orig><CST>41</CST></ICMS40>"), {}, kValido),
        CasoICMS("41 with relief, no deduction indicator", 4.0, kNormal,
                 [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
                     i.CST = cst41;
                     // The relief amount opens the relief elements. In the case before it is
                     // missing, and the group ends after the CST. The deduction indicator stays
                     // unset and is therefore left out.
                     i.vICMSDeson = 10;
                     i.motDesICMS = TnfMotivoDesoneracaoICMS::mdiOutros;
                 },
                 QStringLiteral("<ICMS40><orig>0</orig><CST>41</CST><vICMSDeson>10.00</vICMSDeson>"
                                "<motDesICMS>9</motDesICMS></ICMS40>"),
                 {}, kValido),
        CasoICMS("50 with relief not deducted", 4.0, kNormal,
                 [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
                     i.CST = cst50;
                     i.orig = TOrigemMercadoria::oeEstrangeiraAdquiridaBrasil;
                     i.vICMSDeson = 10;
                     i.motDesICMS = TnfMotivoDesoneracaoICMS::mdiOutros;
                     // An explicit no differs from an unset indicator: it is written as 0.
                     i.indDeduzDeson = TIndicadorEx::tieNao;
                 },
                 QStringLiteral("<ICMS40><orig>2</orig><CST>50</CST><vICMSDeson>10.00</vICMSDeson>"
                                "<motDesICMS>9</motDesICMS><indDeduzDeson>0</indDeduzDeson></ICMS40>"),
                 {}, kValido),
        CasoICMS("41 at layout 3.10: relief without deduction indicator", 3.1, kNormal,
                 [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
                     i.CST = cst41;
                     i.vICMSDeson = 10;
                     i.motDesICMS = TnfMotivoDesoneracaoICMS::mdiOutros;
                     // Set to yes so that its absence from the result comes from layout 3.10 and
                     // not from a missing value.
                     i.indDeduzDeson = TIndicadorEx::tieSim;
                 },
                 QStringLiteral("<ICMS40><orig>0</orig><CST>41</CST><vICMSDeson>10.00</vICMSDeson>"
                                "<motDesICMS>9</motDesICMS></ICMS40>")),
        CasoICMS("41 at layout 3.00 without ICMS", 3.0, kNormal,
                 [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
                     i.CST = cst41;
                     // At layout 3.00 this amount has no effect. The relief elements depend on
                     // vICMS there, as the next case shows.
                     i.vICMSDeson = 10;
                 },
                 QStringLiteral("<ICMS40><orig>0</orig><CST>41</CST></ICMS40>")),
        CasoICMS("41 at layout 3.00 with ICMS: a one-character reason", 3.0, kNormal,
                 [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
                     i.CST = cst41;
                     // The tax amount is what brings in both elements at layout 3.00; vICMSDeson
                     // is not involved.
                     i.vICMS = 5;
                     // This reason is written as 90, two characters where the layout takes one.
                     // The text is not shortened; the alert carries it in brackets.
                     i.motDesICMS = TnfMotivoDesoneracaoICMS::mdiSolicitadoFisco;
                 },
                 QStringLiteral("<ICMS40><orig>0</orig><CST>41</CST><vICMS>5.00</vICMS>"
                                "<motDesICMS>90</motDesICMS></ICMS40>"),
                 {Alerta("N28", "motDesICMS", QStringLiteral("Motivo da desoneração do ICMS"),
                         kMaior + QStringLiteral(" [90]"))}),
        CasoICMS("51 in Rio de Janeiro: zeros are written", 4.0, kNormal,
                 [](TNFe& n, TICMS& i, TNFeXmlWriterOptions&) {
                     // The state decides how CST 51 treats zeros. With 33 the whole run of
                     // elements is expected although nothing but the CST was given; the São Paulo
                     // case, which also has fields at zero, leaves those out.
                     n.Ide.cUF = 33;
                     i.CST = cst51;
                 },
                 QStringLiteral("<ICMS51><orig>0</orig><CST>51</CST><modBC>0</modBC><pRedBC>0.0000</pRedBC>"
                                "<vBC>0.00</vBC><pICMS>0.0000</pICMS><vICMSOp>0.00</vICMSOp><pDif>0.0000</pDif>"
                                "<vICMSDif>0.00</vICMSDif><vICMS>0.00</vICMS></ICMS51>"),
                 {}, kValido),
        CasoICMS("51 in São Paulo: only what is given", 4.0, kNormal,
                 [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
                     i.CST = cst51;
                     OperacaoPropria(i);
                     // Replaces the 18 from OperacaoPropria: the tax of 18 is deferred by 100
                     // percent, so 18 goes to vICMSDif and 0 remains. In São Paulo that zero is
                     // left out, as is the reduction rate that was not given.
                     i.vICMS = 0;
                     i.vICMSOp = 18;
                     i.pDif = 100;
                     i.vICMSDif = 18;
                 },
                 QStringLiteral("<ICMS51><orig>0</orig><CST>51</CST><modBC>3</modBC><vBC>100.00</vBC>"
                                "<pICMS>18.0000</pICMS><vICMSOp>18.00</vICMSOp><pDif>100.0000</pDif>"
                                "<vICMSDif>18.00</vICMSDif></ICMS51>"),
                 {}, kValido),
        CasoICMS("51 in Paraná without base mode, deferred poverty fund", 4.0, kNormal,
                 [](TNFe& n, TICMS& i, TNFeXmlWriterOptions&) {
                     // The second state with zeros written. Since the base mode is none, modBC is
                     // missing entirely and no alert is expected, whereas CST 00 writes it empty
                     // and reports it.
                     n.Ide.cUF = 41;
                     i.CST = cst51;
                     i.modBC = TnfDeterminacaoBaseIcms::dbiNenhum;
                     // The benefit code has its place between the reduction rate and the base, so
                     // pRedBC is expected before it even at zero.
                     i.cBenefRBC = QStringLiteral("PR800001");
                     i.pFCPDif = 1;
                     i.vFCPDif = 1;
                 },
                 QStringLiteral("<ICMS51><orig>0</orig><CST>51</CST><pRedBC>0.0000</pRedBC>"
                                "<cBenefRBC>PR800001</cBenefRBC><vBC>0.00</vBC><pICMS>0.0000</pICMS>"
                                "<vICMSOp>0.00</vICMSOp><pDif>0.0000</pDif><vICMSDif>0.00</vICMSDif>"
                                "<vICMS>0.00</vICMS><pFCPDif>1.0000</pFCPDif><vFCPDif>1.00</vFCPDif></ICMS51>"),
                 {}, kValido),
        CasoICMS("70 with FCP, ST and relief", 4.0, kNormal,
                 [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
                     i.CST = cst70;
                     OperacaoPropria(i);
                     // The amounts follow one another: 100 less 10 percent is 90, 18 percent of 90
                     // is 16.20, 2 percent of 90 is 1.80 for the fund, and the relief is 18 -
                     // 16.20 = 1.80. They have to be assigned after OperacaoPropria, which sets
                     // the unreduced values.
                     i.pRedBC = 10;
                     i.vBC = 90;
                     i.vICMS = M("16.2");
                     i.vBCFCP = 90;
                     i.pFCP = 2;
                     i.vFCP = M("1.8");
                     SubstituicaoTributaria(i);
                     i.pMVAST = 40;
                     i.vICMSDeson = M("1.8");
                     i.motDesICMS = TnfMotivoDesoneracaoICMS::mdiOutros;
                 },
                 QStringLiteral("<ICMS70><orig>0</orig><CST>70</CST><modBC>3</modBC><pRedBC>10.0000</pRedBC>"
                                "<vBC>90.00</vBC><pICMS>18.0000</pICMS><vICMS>16.20</vICMS><vBCFCP>90.00</vBCFCP>"
                                "<pFCP>2.0000</pFCP><vFCP>1.80</vFCP><modBCST>4</modBCST><pMVAST>40.0000</pMVAST>"
                                "<vBCST>140.00</vBCST><pICMSST>18.0000</pICMSST><vICMSST>7.20</vICMSST>"
                                "<vICMSDeson>1.80</vICMSDeson><motDesICMS>9</motDesICMS></ICMS70>"),
                 {}, kValido),
        CasoICMS("70 at layout 3.00 already has its relief", 3.0, kNormal,
                 [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
                     i.CST = cst70;
                     OperacaoPropria(i);
                     i.pRedBC = 10;
                     SubstituicaoTributaria(i);
                     // The same field was ignored for CST 20 at this layout, but for CST 70 it is
                     // written. The deduction indicator, set to yes below, is left out.
                     i.vICMSDeson = M("1.8");
                     i.motDesICMS = TnfMotivoDesoneracaoICMS::mdiOutros;
                     i.indDeduzDeson = TIndicadorEx::tieSim;
                 },
                 QStringLiteral("<ICMS70><orig>0</orig><CST>70</CST><modBC>3</modBC><pRedBC>10.00</pRedBC>"
                                "<vBC>100.00</vBC><pICMS>18.00</pICMS><vICMS>18.00</vICMS><modBCST>4</modBCST>"
                                "<vBCST>140.00</vBCST><pICMSST>18.00</pICMSST><vICMSST>7.20</vICMSST>"
                                "<vICMSDeson>1.80</vICMSDeson><motDesICMS>9</motDesICMS></ICMS70>")),
        CasoICMS("80: the common rows", 4.0, kNormal, [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) { i.CST = cst80; },
                 QStringLiteral("<ICMS80><orig>0</orig><CST>80</CST></ICMS80>")),
        CasoICMS("90 with nothing given", 4.0, kNormal,
                 [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) { i.CST = cst90; },
                 QStringLiteral("<ICMS90><orig>0</orig><CST>90</CST></ICMS90>"), {}, kValido),
        CasoICMS("90 with its own operation and ST: margin with two decimals", 4.0, kNormal,
                 [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
                     i.CST = cst90;
                     OperacaoPropria(i);
                     SubstituicaoTributaria(i);
                     // In ICMS90 the margin comes out as 40.00, while ICMS10 and ICMS70 write the
                     // same value as 40.0000. Because of this element the expected text cannot use
                     // kST.
                     i.pMVAST = 40;
                 },
                 QStringLiteral("<ICMS90><orig>0</orig><CST>90</CST>") + kOperacaoPropria +
                     QStringLiteral("<modBCST>4</modBCST><pMVAST>40.00</pMVAST><vBCST>140.00</vBCST>"
                                    "<pICMSST>18.0000</pICMSST><vICMSST>7.20</vICMSST></ICMS90>"),
                 {}, kValido),
        CasoICMS("90: an ST rate alone opens ST, optional FCP elements", 4.0, kNormal,
                 [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
                     i.CST = cst90;
                     // Under CST 90 the ST rate alone is enough to open the whole ST block, with
                     // the missing values written as zeros. The own operation stays closed. CSOSN
                     // 900 behaves differently: there the same rate opens nothing.
                     i.pICMSST = 18;
                     // The fund's rate is written by itself; its base and amount are zero and left
                     // out.
                     i.pFCP = 2;
                 },
                 QStringLiteral("<ICMS90><orig>0</orig><CST>90</CST><pFCP>2.0000</pFCP><modBCST>0</modBCST>"
                                "<vBCST>0.00</vBCST><pICMSST>18.0000</pICMSST><vICMSST>0.00</vICMSST></ICMS90>")),
        CasoICMS("partition 90 with nothing given", 4.0, kNormal,
                 [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
                     i.CST = cstPart90;
                     i.pFCP = 2; // no FCP in the partition group
                 },
                 QStringLiteral("<ICMSPart><orig>0</orig><CST>90</CST><pBCOp>0.0000</pBCOp><UFST></UFST></ICMSPart>"),
                 {Alerta("N24", "UFST", kDescUFST, kNenhum)}),
        CasoICMS("no CST: a bare group with an empty CST", 4.0, kNormal,
                 [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) { i.CST = cstVazio; },
                 QStringLiteral("<ICMS><orig>0</orig><CST></CST></ICMS>"),
                 {Alerta("N12", "CST", QStringLiteral("Código da situação tributária"), kNenhum)}),
        CasoICMS("45 has no group of its own", 4.0, kNormal,
                 [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) { i.CST = cst45; },
                 QStringLiteral("<ICMS><orig>0</orig><CST>45</CST></ICMS>")),
        CasoICMS("the normal regime with excess revenue uses the CSTs", 4.0, TnfCRT::crtSimplesExcessoReceita,
                 [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
                     // Both codes are set, and the expected ICMS40 shows which one counts under
                     // this regime: the CST is read and the CSOSN ignored, as under the normal
                     // regime.
                     i.CST = cst41;
                     i.CSOSN = TCSOSNIcms::csosn102;
                 },
                 QStringLiteral("<ICMS40><orig>0</orig><CST>41</CST></ICMS40>"), {}, kValido),
    };
    for (const CasoGrupo& c : casos)
        VerificarCaso(c, &TNFeXmlWriter::GerarDetImpostoICMS, QStringLiteral("ICMS"));
}

// Covers the retained and the effective values for CST 60, its repass forms and CSOSN 500. A block
// appears either because a value was given or because an option forces it; forcing depends on the
// environment of the document and, for rejection 906, on a final consumer as well. The cases
// around one option therefore differ in a single condition at a time.
TEST_F(NFeXmlWriterImpostosTest, IcmsRetainedAndEffectiveElementsAndTheirForcing)
{
    using enum TCSTIcms;
    using enum TForcarGeracaoTag;
    // Replaces the production environment that PreencherNFe55 sets. The lambdas that call it
    // capture it by value, so it is still there when the case runs.
    const auto homologacao = [](TNFe& n) {
        n.Ide.tpAmb = TFiscalTipoAmbiente::taHomologacao;
    };
    // The common beginning of the ICMS60 cases, deliberately without the closing tag; the cases
    // append their blocks and close the group.
    const QString icms60 = QStringLiteral("<ICMS60><orig>0</orig><CST>60</CST>");
    const CasoGrupo casos[] = {
        CasoICMS("60 with nothing retained and no forcing", 4.0, kNormal,
                 [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) { i.CST = cst60; }, icms60 + QStringLiteral("</ICMS60>"),
                 {}, kValido),
        CasoICMS("60 forced by 938 always: retained block of zeros", 4.0, kNormal,
                 [](TNFe&, TICMS& i, TNFeXmlWriterOptions& o) {
                     i.CST = cst60;
                     // No value is given, so the four zeros can come from this option alone.
                     // Without it, the previous case expects a group that ends after the CST.
                     Forcar938(o, fgtSempre);
                 },
                 icms60 + kRetidoZeros + QStringLiteral("</ICMS60>"), {}, kValido),
        CasoICMS("60 forced by 938 in production, document in production", 4.0, kNormal,
                 [](TNFe&, TICMS& i, TNFeXmlWriterOptions& o) {
                     i.CST = cst60;
                     // The environment of the document is still the production set by the filler,
                     // so the condition holds. The next case changes the environment and expects
                     // the block to be gone.
                     Forcar938(o, fgtSomenteProducao);
                 },
                 icms60 + kRetidoZeros + QStringLiteral("</ICMS60>")),
        CasoICMS("60 forced by 938 in production, document in homologation", 4.0, kNormal,
                 [=](TNFe& n, TICMS& i, TNFeXmlWriterOptions& o) {
                     i.CST = cst60;
                     homologacao(n);
                     Forcar938(o, fgtSomenteProducao);
                 },
                 icms60 + QStringLiteral("</ICMS60>")),
        CasoICMS("60 forced by 906 in homologation for a final consumer: effective block of zeros", 4.0, kNormal,
                 [=](TNFe& n, TICMS& i, TNFeXmlWriterOptions& o) {
                     i.CST = cst60;
                     homologacao(n);
                     // Both conditions hold here: the document is in homologation and the filler
                     // made it one for a final consumer. The next two cases take away one of them
                     // each.
                     Forcar906(o, fgtSomenteHomologacao);
                 },
                 icms60 + kEfetivoZeros + QStringLiteral("</ICMS60>"), {}, kValido),
        CasoICMS("60 forced by 906, but not a final consumer", 4.0, kNormal,
                 [=](TNFe& n, TICMS& i, TNFeXmlWriterOptions& o) {
                     i.CST = cst60;
                     homologacao(n);
                     // Nothing but this line separates the case from the previous one, so the
                     // missing block is due to the kind of buyer.
                     n.Ide.indFinal = TnfConsumidorFinal::cfNao;
                     Forcar906(o, fgtSomenteHomologacao);
                 },
                 icms60 + QStringLiteral("</ICMS60>")),
        CasoICMS("60 forced by 906 in homologation, document in production", 4.0, kNormal,
                 [](TNFe&, TICMS& i, TNFeXmlWriterOptions& o) {
                     i.CST = cst60;
                     Forcar906(o, fgtSomenteHomologacao);
                 },
                 icms60 + QStringLiteral("</ICMS60>")),
        CasoICMS("60 with every retained and effective value", 4.0, kNormal,
                 [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
                     i.CST = cst60;
                     // All blocks open through their values, without any forcing. The retained tax
                     // adds up: 18 percent of 100 is 18, of which 10 is the substitute's own tax
                     // and 8 the ST. The reduction rate of the effective block was not given and
                     // is written as 0.0000 along with the rest.
                     i.vBCSTRet = 100;
                     i.pST = 18;
                     i.vICMSSubstituto = 10;
                     i.vICMSSTRet = 8;
                     i.vBCFCPSTRet = 100;
                     i.pFCPSTRet = 2;
                     i.vFCPSTRet = 2;
                     i.vBCEfet = 100;
                     i.pICMSEfet = 18;
                     i.vICMSEfet = 18;
                 },
                 icms60 + QStringLiteral("<vBCSTRet>100.00</vBCSTRet><pST>18.0000</pST>"
                                         "<vICMSSubstituto>10.00</vICMSSubstituto><vICMSSTRet>8.00</vICMSSTRet>"
                                         "<vBCFCPSTRet>100.00</vBCFCPSTRet><pFCPSTRet>2.0000</pFCPSTRet>"
                                         "<vFCPSTRet>2.00</vFCPSTRet><pRedBCEfet>0.0000</pRedBCEfet>"
                                         "<vBCEfet>100.00</vBCEfet><pICMSEfet>18.0000</pICMSEfet>"
                                         "<vICMSEfet>18.00</vICMSEfet></ICMS60>"),
                 {}, kValido),
        CasoICMS("60 at layout 3.10: retained base and value only", 3.1, kNormal,
                 [](TNFe&, TICMS& i, TNFeXmlWriterOptions& o) {
                     // The rate, the fund and the effective amount are all given, and rejection
                     // 906 is even forced, yet layout 3.10 writes none of them. The retained
                     // amount of 8 brings its base along, as 0.00.
                     i.CST = cst60;
                     i.pST = 18;
                     i.vICMSSTRet = 8;
                     i.vFCPSTRet = 2;
                     i.vICMSEfet = 18;
                     Forcar906(o, fgtSempre);
                 },
                 icms60 + QStringLiteral("<vBCSTRet>0.00</vBCSTRet><vICMSSTRet>8.00</vICMSSTRet></ICMS60>")),
        CasoICMS("60 at layout 1.10: the ST base and value", 1.1, kNormal,
                 [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
                     i.CST = cst60;
                     // At layout 1.10 the group reads the ordinary ST fields and not the retained
                     // ones, and writes them under their own names.
                     i.vBCST = 10;
                     i.vICMSST = 2;
                 },
                 icms60 + QStringLiteral("<vBCST>10.00</vBCST><vICMSST>2.00</vICMSST></ICMS60>")),
        CasoICMS("repass 60 is ICMSST at 4.00", 4.0, kNormal,
                 [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) { i.CST = cstRep60; },
                 QStringLiteral("<ICMSST><orig>0</orig><CST>60</CST><vBCSTRet>0.00</vBCSTRet>"
                                "<vICMSSTRet>0.00</vICMSSTRet><vBCSTDest>0.00</vBCSTDest>"
                                "<vICMSSTDest>0.00</vICMSSTDest></ICMSST>"),
                 {}, kValido),
        CasoICMS("repass 60 is ICMS60 with the ICMSST rows at 3.10", 3.1, kNormal,
                 [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) { i.CST = cstRep60; },
                 QStringLiteral("<ICMS60><orig>0</orig><CST>60</CST><vBCSTRet>0.00</vBCSTRet>"
                                "<vICMSSTRet>0.00</vICMSSTRet><vBCSTDest>0.00</vBCSTDest>"
                                "<vICMSSTDest>0.00</vICMSSTDest></ICMS60>")),
        CasoICMS("repass 41 is ICMSST at 3.10", 3.1, kNormal,
                 [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) { i.CST = cstRep41; },
                 QStringLiteral("<ICMSST><orig>0</orig><CST>41</CST><vBCSTRet>0.00</vBCSTRet>"
                                "<vICMSSTRet>0.00</vICMSSTRet><vBCSTDest>0.00</vBCSTDest>"
                                "<vICMSSTDest>0.00</vICMSSTDest></ICMSST>")),
        CasoICMS("repass 41 forced by 938 and 906", 4.0, kNormal,
                 [](TNFe&, TICMS& i, TNFeXmlWriterOptions& o) {
                     // Forcing for 938 places pST and vICMSSubstituto between the retained base
                     // and the retained amount, which this group writes even when nothing is
                     // forced. Forcing for 906 adds the effective block at the end, after the
                     // destination's two elements.
                     i.CST = cstRep41;
                     Forcar938(o, fgtSempre);
                     Forcar906(o, fgtSempre);
                 },
                 QStringLiteral("<ICMSST><orig>0</orig><CST>41</CST><vBCSTRet>0.00</vBCSTRet><pST>0.0000</pST>"
                                "<vICMSSubstituto>0.00</vICMSSubstituto><vICMSSTRet>0.00</vICMSSTRet>"
                                "<vBCSTDest>0.00</vBCSTDest><vICMSSTDest>0.00</vICMSSTDest>") +
                     kEfetivoZeros + QStringLiteral("</ICMSST>"),
                 {}, kValido),
        CasoICMS("repass: the retained poverty fund has optional elements", 4.0, kNormal,
                 [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
                     i.CST = cstRep41;
                     // The fund's rate is left at zero and drops out, while its base and amount
                     // are written. Each of these elements therefore depends on its own value.
                     i.vBCFCPSTRet = 100;
                     i.vFCPSTRet = 2;
                 },
                 QStringLiteral("<ICMSST><orig>0</orig><CST>41</CST><vBCSTRet>0.00</vBCSTRet>"
                                "<vICMSSTRet>0.00</vICMSSTRet><vBCFCPSTRet>100.00</vBCFCPSTRet>"
                                "<vFCPSTRet>2.00</vFCPSTRet><vBCSTDest>0.00</vBCSTDest>"
                                "<vICMSSTDest>0.00</vICMSSTDest></ICMSST>")),
        CasoICMS("Simples Nacional 500 with nothing retained", 4.0, kSimples,
                 [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) { i.CSOSN = TCSOSNIcms::csosn500; },
                 QStringLiteral("<ICMSSN500><orig>0</orig><CSOSN>500</CSOSN></ICMSSN500>"), {}, kValido),
        CasoICMS("Simples Nacional 500 forced by 938 and 906", 4.0, kSimples,
                 [](TNFe&, TICMS& i, TNFeXmlWriterOptions& o) {
                     i.CSOSN = TCSOSNIcms::csosn500;
                     // Both options together give the two blocks of zeros one after the other,
                     // retained before effective, in the same form as for CST 60.
                     Forcar938(o, fgtSempre);
                     Forcar906(o, fgtSempre);
                 },
                 QStringLiteral("<ICMSSN500><orig>0</orig><CSOSN>500</CSOSN>") + kRetidoZeros + kEfetivoZeros +
                     QStringLiteral("</ICMSSN500>"),
                 {}, kValido),
        CasoICMS("Simples Nacional 500 with the retained poverty fund", 4.0, kSimples,
                 [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
                     i.CSOSN = TCSOSNIcms::csosn500;
                     // The substitute's own tax is not given and is missing from the result,
                     // between pST and vICMSSTRet. Under forcing it would be there as 0.00, so the
                     // option and the values lead to different sets of elements.
                     i.vBCSTRet = 100;
                     i.pST = 18;
                     i.vICMSSTRet = 18;
                     i.vBCFCPSTRet = 100;
                     i.pFCPSTRet = 2;
                     i.vFCPSTRet = 2;
                 },
                 QStringLiteral("<ICMSSN500><orig>0</orig><CSOSN>500</CSOSN><vBCSTRet>100.00</vBCSTRet>"
                                "<pST>18.0000</pST><vICMSSTRet>18.00</vICMSSTRet><vBCFCPSTRet>100.00</vBCFCPSTRet>"
                                "<pFCPSTRet>2.0000</pFCPSTRet><vFCPSTRet>2.00</vFCPSTRet></ICMSSN500>"),
                 {}, kValido),
    };
    // The ICMS tables share one builder and one tag, so moving a case between them does not change
    // what is checked.
    for (const CasoGrupo& c : casos)
        VerificarCaso(c, &TNFeXmlWriter::GerarDetImpostoICMS, QStringLiteral("ICMS"));
}

// Covers the groups chosen by CSOSN, under Simples Nacional and MEI. Several codes share an
// element: 102 and 400 give ICMSSN102, 202 and 203 ICMSSN202, and the exact code is kept in the
// CSOSN element inside.
TEST_F(NFeXmlWriterImpostosTest, IcmsGroupsOfTheSimplesNacional)
{
    using enum TCSOSNIcms;
    const CasoGrupo casos[] = {
        CasoICMS("MEI 102", 4.0, TnfCRT::crtMEI,
                 [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
                     i.CSOSN = csosn102;
                     i.CST = TCSTIcms::cst00; // not read
                 },
                 QStringLiteral("<ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102>"), {}, kValido),
        CasoICMS("400 shares the group of 102, its origin optional", 4.0, kSimples,
                 [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
                     i.CSOSN = csosn400;
                     // For this group an empty origin is simply left out, without an alert. Where
                     // no CSOSN is given, the same empty origin leads to an empty element and an
                     // alert.
                     i.orig = TOrigemMercadoria::oeVazio;
                 },
                 QStringLiteral("<ICMSSN102><CSOSN>400</CSOSN></ICMSSN102>")),
        CasoICMS("101 with its credit", 4.0, kSimples,
                 [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
                     i.CSOSN = csosn101;
                     // The credit has a rate and an amount but no base, so the builder has nothing
                     // to check the amount against; both are written as given.
                     i.pCredSN = M("1.25");
                     i.vCredICMSSN = M("1.25");
                 },
                 QStringLiteral("<ICMSSN101><orig>0</orig><CSOSN>101</CSOSN><pCredSN>1.2500</pCredSN>"
                                "<vCredICMSSN>1.25</vCredICMSSN></ICMSSN101>"),
                 {}, kValido),
        CasoICMS("201: ST and credit", 4.0, kSimples,
                 [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
                     i.CSOSN = csosn201;
                     SubstituicaoTributaria(i);
                     // With the margin set, the ST elements are spelled out in the expected text.
                     // The credit follows them and closes the group.
                     i.pMVAST = 40;
                     i.pCredSN = M("1.25");
                     i.vCredICMSSN = M("1.25");
                 },
                 QStringLiteral("<ICMSSN201><orig>0</orig><CSOSN>201</CSOSN><modBCST>4</modBCST>"
                                "<pMVAST>40.0000</pMVAST><vBCST>140.00</vBCST><pICMSST>18.0000</pICMSST>"
                                "<vICMSST>7.20</vICMSST><pCredSN>1.2500</pCredSN><vCredICMSSN>1.25</vCredICMSSN>"
                                "</ICMSSN201>"),
                 {}, kValido),
        CasoICMS("203 shares the group of 202, with FCP ST", 4.0, kSimples,
                 [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
                     i.CSOSN = csosn203;
                     SubstituicaoTributaria(i);
                     // The fund's ST values come last: 2 percent of 140 is 2.80. No credit is
                     // given, and no credit element is expected.
                     i.vBCFCPST = 140;
                     i.pFCPST = 2;
                     i.vFCPST = M("2.8");
                 },
                 QStringLiteral("<ICMSSN202><orig>0</orig><CSOSN>203</CSOSN>") + kST +
                     QStringLiteral("<vBCFCPST>140.00</vBCFCPST><pFCPST>2.0000</pFCPST><vFCPST>2.80</vFCPST>"
                                    "</ICMSSN202>"),
                 {}, kValido),
        CasoICMS("900 with nothing given", 4.0, kSimples,
                 [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) { i.CSOSN = csosn900; },
                 QStringLiteral("<ICMSSN900><orig>0</orig><CSOSN>900</CSOSN></ICMSSN900>"), {}, kValido),
        CasoICMS("900 with its own operation, ST and credit", 4.0, kSimples,
                 [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
                     i.CSOSN = csosn900;
                     OperacaoPropria(i);
                     // The tax is 18 percent of the base reduced by 10 percent: 90 gives 16.20.
                     // vBC keeps its 100.00, and the reduction rate is expected after it here, not
                     // before it as in CST 20 and 70.
                     i.pRedBC = 10;
                     i.vICMS = M("16.2");
                     SubstituicaoTributaria(i);
                     i.pCredSN = M("1.25");
                     i.vCredICMSSN = M("1.25");
                 },
                 QStringLiteral("<ICMSSN900><orig>0</orig><CSOSN>900</CSOSN><modBC>3</modBC><vBC>100.00</vBC>"
                                "<pRedBC>10.0000</pRedBC><pICMS>18.0000</pICMS><vICMS>16.20</vICMS>") +
                     kST + QStringLiteral("<pCredSN>1.2500</pCredSN><vCredICMSSN>1.25</vCredICMSSN></ICMSSN900>"),
                 {}, kValido),
        CasoICMS("900: an ST rate alone does not open ST", 4.0, kSimples,
                 [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
                     i.CSOSN = csosn900;
                     // The opposite of CST 90, where this rate alone brings in the ST block with
                     // zeros. Sharing one condition between the two groups would break one of the
                     // cases.
                     i.pICMSST = 18;
                     i.vCredICMSSN = 1; // the credit opens by its rate only
                 },
                 QStringLiteral("<ICMSSN900><orig>0</orig><CSOSN>900</CSOSN></ICMSSN900>"), {}, kValido),
        CasoICMS("no CSOSN: a bare group with an empty CSOSN", 4.0, kSimples,
                 [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
                     // Without a code the group is called ICMSSN and holds two empty elements. The
                     // alerts come in the order of the elements, origin before CSOSN.
                     i.CSOSN = csosnVazio;
                     i.orig = TOrigemMercadoria::oeVazio;
                 },
                 QStringLiteral("<ICMSSN><orig></orig><CSOSN></CSOSN></ICMSSN>"),
                 {Alerta("N11", "orig", QStringLiteral("Origem da mercadoria"), kNenhum),
                  Alerta("N12a", "CSOSN", QStringLiteral("Código de Situação da Operação – Simples Nacional"),
                         kNenhum)}),
    };
    for (const CasoGrupo& c : casos)
        VerificarCaso(c, &TNFeXmlWriter::GerarDetImpostoICMS, QStringLiteral("ICMS"));
}

// CST 02, 15, 53 and 61 form groups of their own that the builder chooses before it looks at the
// regime: 02 gives the same text under both regimes, and 61 is built from its CST for a Simples
// Nacional emitter.
TEST_F(NFeXmlWriterImpostosTest, IcmsSinglePhaseFuelGroupsInAnyRegime)
{
    using enum TCSTIcms;
    // The operation's tax is the quantity times the rate per unit: 100 x 1.2 = 120. It goes into
    // vICMSMonoOp, the tax before the deferral; vICMSMono, what remains after it, is left to the
    // cases.
    const auto monofasico = [](TICMS& i) {
        i.qBCMono = 100;
        i.adRemICMS = M("1.2");
        i.vICMSMonoOp = 120;
    };
    // Ends before the deferral and without a closing tag, because the cases differ from there on.
    const QString icms53 = QStringLiteral("<ICMS53><orig>0</orig><CST>53</CST><qBCMono>100.0000</qBCMono>"
                                          "<adRemICMS>1.2000</adRemICMS><vICMSMonoOp>120.00</vICMSMonoOp>");
    // A complete group, used unchanged for both regimes; unlike icms53 it carries the tax in
    // vICMSMono.
    const QString icms02 = QStringLiteral("<ICMS02><orig>0</orig><CST>02</CST><qBCMono>100.0000</qBCMono>"
                                          "<adRemICMS>1.2000</adRemICMS><vICMSMono>120.00</vICMSMono></ICMS02>");
    const CasoGrupo casos[] = {
        CasoICMS("02 under the normal regime", 4.0, kNormal,
                 [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
                     i.CST = cst02;
                     i.qBCMono = 100;
                     i.adRemICMS = M("1.2");
                     i.vICMSMono = 120;
                 },
                 icms02, {}, kValido),
        CasoICMS("02 under the Simples Nacional", 4.0, kSimples,
                 [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
                     i.CST = cst02;
                     i.CSOSN = TCSOSNIcms::csosn102; // not read
                     i.qBCMono = 100;
                     i.adRemICMS = M("1.2");
                     i.vICMSMono = 120;
                 },
                 icms02, {}, kValido),
        CasoICMS("15 with a quantity: the reduction is written even when zero", 4.0, kNormal,
                 [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
                     i.CST = cst15;
                     // The amounts fit the quantities: 500 x 1.2 = 600 and, for the retained part,
                     // 500 x 0.5 = 250. The reduction is not set, yet a rate of 0.00 and the
                     // reason 1 are expected at the end.
                     i.qBCMono = 500;
                     i.adRemICMS = M("1.2");
                     i.vICMSMono = 600;
                     i.qBCMonoReten = 500;
                     i.adRemICMSReten = M("0.5");
                     i.vICMSMonoReten = 250;
                 },
                 QStringLiteral("<ICMS15><orig>0</orig><CST>15</CST><qBCMono>500.0000</qBCMono>"
                                "<adRemICMS>1.2000</adRemICMS><vICMSMono>600.00</vICMSMono>"
                                "<qBCMonoReten>500.0000</qBCMonoReten><adRemICMSReten>0.5000</adRemICMSReten>"
                                "<vICMSMonoReten>250.00</vICMSMonoReten><pRedAdRem>0.00</pRedAdRem>"
                                "<motRedAdRem>1</motRedAdRem></ICMS15>"),
                 {}, kValido),
        CasoICMS("15 without a quantity: no reduction, whatever its rate", 4.0, kNormal,
                 [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
                     i.CST = cst15;
                     // Given together with a reason but without any quantity, so neither of the
                     // two may appear. The quantities, rates and amounts themselves are written as
                     // zeros.
                     i.pRedAdRem = 10;
                     i.motRedAdRem = TmotRedAdRem::motOutros;
                 },
                 QStringLiteral("<ICMS15><orig>0</orig><CST>15</CST><qBCMono>0.0000</qBCMono>"
                                "<adRemICMS>0.0000</adRemICMS><vICMSMono>0.00</vICMSMono>"
                                "<qBCMonoReten>0.0000</qBCMonoReten><adRemICMSReten>0.0000</adRemICMSReten>"
                                "<vICMSMonoReten>0.00</vICMSMonoReten></ICMS15>"),
                 {}, kValido),
        CasoICMS("53 deferred by 100 percent: two decimals", 4.0, kNormal,
                 [=](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
                     i.CST = cst53;
                     monofasico(i);
                     // The deferral takes the whole tax, so all of the 120 is in vICMSMonoDif and
                     // the remaining amount, left at zero, is not written.
                     i.pDif = 100;
                     i.vICMSMonoDif = 120;
                 },
                 icms53 + QStringLiteral("<pDif>100.00</pDif><vICMSMonoDif>120.00</vICMSMonoDif></ICMS53>"), {},
                 kValido),
        CasoICMS("53 deferred by 5.5 percent: four decimals", 4.0, kNormal,
                 [=](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
                     i.CST = cst53;
                     monofasico(i);
                     // 5.5 percent of 120 is 6.60, and 120 - 6.60 = 113.40 remains. The change
                     // from two decimals to four depends on the rate: 100 gives 100.00 and 5.5
                     // gives 5.5000.
                     i.pDif = M("5.5");
                     i.vICMSMonoDif = M("6.6");
                     i.vICMSMono = M("113.4");
                 },
                 icms53 + QStringLiteral("<pDif>5.5000</pDif><vICMSMonoDif>6.60</vICMSMonoDif>"
                                         "<vICMSMono>113.40</vICMSMono></ICMS53>"),
                 {}, kValido),
        CasoICMS("53 deferred by 33.3333 percent: written with the size alert", 4.0, kNormal,
                 [=](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
                     i.CST = cst53;
                     monofasico(i);
                     // The value is written in full with four decimals and reported as too large.
                     // The alert shows 33.333300000000001, the double nearest to 33.3333 printed
                     // with 17 digits, so this expectation also fixes how the alert turns the
                     // number into text.
                     i.pDif = M("33.3333");
                 },
                 icms53 + QStringLiteral("<pDif>33.3333</pDif></ICMS53>"),
                 {Alerta("N15", "pDif", QStringLiteral("Percentual do diferimento"),
                         kMaior + QStringLiteral(" [33.333300000000001]"))}),
        CasoICMS("53 without deferral: no rate", 4.0, kNormal,
                 [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) { i.CST = cst53; },
                 QStringLiteral("<ICMS53><orig>0</orig><CST>53</CST><qBCMono>0.0000</qBCMono></ICMS53>"), {},
                 kValido),
        CasoICMS("61: retained before", 4.0, kSimples,
                 [](TNFe&, TICMS& i, TNFeXmlWriterOptions&) {
                     i.CST = cst61;
                     // This group reads the fields ending in Ret, separate from those of CST 02,
                     // so the same quantities of 100 and 1.2 must be assigned under other names.
                     i.qBCMonoRet = 100;
                     i.adRemICMSRet = M("1.2");
                     i.vICMSMonoRet = 120;
                 },
                 QStringLiteral("<ICMS61><orig>0</orig><CST>61</CST><qBCMonoRet>100.0000</qBCMonoRet>"
                                "<adRemICMSRet>1.2000</adRemICMSRet><vICMSMonoRet>120.00</vICMSMonoRet></ICMS61>"),
                 {}, kValido),
    };
    for (const CasoGrupo& c : casos)
        VerificarCaso(c, &TNFeXmlWriter::GerarDetImpostoICMS, QStringLiteral("ICMS"));
}

// Both items go through one writer in a single run. VerificarCaso could not show a carried-over
// format, since it uses a new writer for each pass and looks at one item.
TEST_F(NFeXmlWriterImpostosTest, DeferralRateFormatDoesNotLeakIntoTheNextItem)
{
    // The 100 percent rate of one item is written with two decimals; the next item's 5.5 percent
    // again with four.
    TNFe nfe;
    PreencherNFe55(nfe);
    nfe.Det[0].Imposto.ICMS.CST = TCSTIcms::cst53;
    nfe.Det[0].Imposto.ICMS.pDif = 100;
    // The reference is taken after the last change to the first item, so nothing depends on an
    // older reference staying valid while the list grows.
    TDetCollectionItem& segundo = nfe.Det.New();
    PreencherItem(segundo, 2);
    segundo.Imposto.ICMS.CST = TCSTIcms::cst53;
    segundo.Imposto.ICMS.pDif = M("5.5");
    EscritorDocumento w(nfe);
    // The document is not signed and not checked against the schema; the two rate texts are all
    // this test is about.
    const QString xml = Gerar(w);
    EXPECT_TRUE(xml.contains(QLatin1String("<pDif>100.00</pDif>")));
    // Were the format of the first item still in force, this rate would come out with two
    // decimals, as 5.50.
    EXPECT_TRUE(xml.contains(QLatin1String("<pDif>5.5000</pDif>")));
}

// ---- IPI, II, PIS, PISST, COFINS and COFINSST -------------------------------------------------------------

namespace {

using PrepararItem = std::function<void(TNFe&, TDetCollectionItem&, TNFeXmlWriterOptions&)>;

// The general form of a case, for builders that need more of the item than its ICMS fields, or
// another model. The layout comes last because 4.0 is usual; a case for an older layout has to
// give the alerts and the validity flag as well before it can name the version.
CasoGrupo Caso(const char* nome, int modelo, PrepararItem preparar, const QString& esperado, QStringList alertas = {},
               bool valido = false, double versao = 4.0)
{
    return {nome, versao, modelo, std::move(preparar), esperado, std::move(alertas), valido};
}

// The message for an item that gives both the rate form and the quantity form. PIS and PISST use
// the same wording; the code and group name in the alert tell them apart.
const QString kMisturaPIS = QStringLiteral(
    "As TAG <vBC> e <pPIS> não podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>");
// The same message with the COFINS rate, shared by COFINS and COFINSST.
const QString kMisturaCOFINS = QStringLiteral(
    "As TAG <vBC> e <pCOFINS> não podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>");

} // namespace

// Shows the three decisions of the IPI builder: whether there is a group at all (model, values,
// option), which of the two inner groups it holds (IPITrib or IPINT), and whether the taxed one
// uses the rate or the unit form.
TEST_F(NFeXmlWriterImpostosTest, IpiGroupByModelSituationAndForm)
{
    using enum TnfCstIpi;
    const CasoGrupo casos[] = {
        Caso("an NFC-e never carries IPI", 65,
             [](TNFe&, TDetCollectionItem& d, TNFeXmlWriterOptions&) {
                 // A complete and consistent IPI is given, so that its absence can come from the
                 // model alone.
                 d.Imposto.IPI.CST = ipi50;
                 d.Imposto.IPI.cEnq = QStringLiteral("999");
                 d.Imposto.IPI.vBC = 100;
                 d.Imposto.IPI.pIPI = 5;
                 d.Imposto.IPI.vIPI = 5;
             },
             QString()),
        Caso("00 without framework code or values", 55, [](TNFe&, TDetCollectionItem&, TNFeXmlWriterOptions&) {},
             QString()),
        Caso("00 with a rate only: framework code 999", 55,
             [](TNFe&, TDetCollectionItem& d, TNFeXmlWriterOptions&) { d.Imposto.IPI.pIPI = 10; },
             QStringLiteral("<IPI><cEnq>999</cEnq><IPITrib><CST>00</CST><vBC>0.00</vBC><pIPI>10.0000</pIPI>"
                            "<vIPI>0.00</vIPI></IPITrib></IPI>"),
             {}, kValido),
        Caso("53 not taxed", 55, [](TNFe&, TDetCollectionItem& d, TNFeXmlWriterOptions&) { d.Imposto.IPI.CST = ipi53; },
             QStringLiteral("<IPI><cEnq>999</cEnq><IPINT><CST>53</CST></IPINT></IPI>"), {}, kValido),
        Caso("53 not taxed, with the option off", 55,
             [](TNFe&, TDetCollectionItem& d, TNFeXmlWriterOptions& o) {
                 d.Imposto.IPI.CST = ipi53;
                 // With the option off, a non-taxed situation yields no IPI element at all. The
                 // next case shows that a taxed situation is not affected by it.
                 o.GerarTagIPIparaNaoTributado = false;
             },
             QString()),
        Caso("50 taxed, with the option off", 55,
             [](TNFe&, TDetCollectionItem& d, TNFeXmlWriterOptions& o) {
                 d.Imposto.IPI.CST = ipi50;
                 d.Imposto.IPI.cEnq = QStringLiteral("101");
                 // The rate form: 5 percent of 100 is 5. The given code 101 is kept; 999 stands in
                 // when the field is empty.
                 d.Imposto.IPI.vBC = 100;
                 d.Imposto.IPI.pIPI = 5;
                 d.Imposto.IPI.vIPI = 5;
                 o.GerarTagIPIparaNaoTributado = false;
             },
             QStringLiteral("<IPI><cEnq>101</cEnq><IPITrib><CST>50</CST><vBC>100.00</vBC><pIPI>5.0000</pIPI>"
                            "<vIPI>5.00</vIPI></IPITrib></IPI>"),
             {}, kValido),
        Caso("99 with both forms: the unit form and one alert", 55,
             [](TNFe&, TDetCollectionItem& d, TNFeXmlWriterOptions&) {
                 TIPI& ipi = d.Imposto.IPI;
                 ipi.CST = ipi99;
                 ipi.vBC = 100;
                 ipi.pIPI = 5;
                 // The unit form, 2 x 3 = 6, is what vIPI agrees with, and it takes precedence
                 // over the base and the rate set above. Those two are left out of the element,
                 // and a single alert reports that both forms were given.
                 ipi.qUnid = 2;
                 ipi.vUnid = 3;
                 ipi.vIPI = 6;
             },
             QStringLiteral("<IPI><cEnq>999</cEnq><IPITrib><CST>99</CST><qUnid>2.0000</qUnid><vUnid>3.0000</vUnid>"
                            "<vIPI>6.00</vIPI></IPITrib></IPI>"),
             {Alerta("O07", "IPITrib", QStringLiteral("IPI Tributável"),
                     QStringLiteral("As TAG <vBC> e <pIPI> não podem ser informadas em conjunto com as TAG <qUnid> "
                                    "e <vUnid>"))},
             kValido),
        Caso("layout 3.10: class, producer and seal", 55,
             [](TNFe&, TDetCollectionItem& d, TNFeXmlWriterOptions&) {
                 TIPI& ipi = d.Imposto.IPI;
                 ipi.CST = ipi52;
                 // Assigned first and also written first, but at layout 3.10 alone; the next case
                 // gives the same class at 4.00 and expects it to be missing without an alert.
                 ipi.clEnq = QStringLiteral("ABC");
                 ipi.CNPJProd = QStringLiteral("11222333000181");
                 ipi.cSelo = QStringLiteral("SELO1");
                 ipi.qSelo = 10;
                 ipi.cEnq = QStringLiteral("301");
             },
             QStringLiteral("<IPI><clEnq>ABC</clEnq><CNPJProd>11222333000181</CNPJProd><cSelo>SELO1</cSelo>"
                            "<qSelo>10</qSelo><cEnq>301</cEnq><IPINT><CST>52</CST></IPINT></IPI>"),
             {}, false, 3.1),
        Caso("layout 4.00 has no class; a short producer CNPJ is alerted", 55,
             [](TNFe&, TDetCollectionItem& d, TNFeXmlWriterOptions&) {
                 TIPI& ipi = d.Imposto.IPI;
                 ipi.CST = ipi52;
                 ipi.clEnq = QStringLiteral("ABC");
                 // Too short for a CNPJ. The text is written as given, and the alert names it in
                 // brackets, so an alert does not keep an element out of the file.
                 ipi.CNPJProd = QStringLiteral("123");
                 ipi.cEnq = QStringLiteral("301");
             },
             QStringLiteral("<IPI><CNPJProd>123</CNPJProd><cEnq>301</cEnq><IPINT><CST>52</CST></IPINT></IPI>"),
             {Alerta("O03", "CNPJProd", QStringLiteral("CNPJ do produtor da mercadoria, quando diferente do emitente"),
                     kMenor + QStringLiteral(" [123]"))}),
    };
    for (const CasoGrupo& c : casos)
        VerificarCaso(c, &TNFeXmlWriter::GerarDetImpostoIPI, QStringLiteral("IPI"));
}

// The builder has a side effect: when it falls back to the general code it stores it in the item,
// not just in the XML. Code that reads the model after writing sees 999 and no longer an empty
// field.
TEST_F(NFeXmlWriterImpostosTest, IpiWritesTheGeneralFrameworkCodeBackIntoTheModel)
{
    TNFe nfe;
    PreencherNFe55(nfe);
    // The rate alone opens the IPI group, while the framework code is still empty. Without a value
    // or a code the builder would return no element and have nothing to fill in.
    nfe.Det[0].Imposto.IPI.pIPI = 10;
    EscritorDocumento w(nfe);
    w.PrepararGeracao();
    // The node itself is not examined; the call is made for its effect, and the check confirms
    // that an element was really built.
    EXPECT_TRUE(w.GerarDetImpostoIPI(0));
    EXPECT_EQ(nfe.Det[0].Imposto.IPI.cEnq, QStringLiteral("999"));
}

// The II element depends on the CFOP or on the values. An import, CFOP 3102, gets it even with
// nothing given; another operation gets it once it has import values.
TEST_F(NFeXmlWriterImpostosTest, ImportTaxForImportsAndGivenValues)
{
    // The form for an import without values: four zeros and not an empty element.
    const QString zeros =
        QStringLiteral("<II><vBC>0.00</vBC><vDespAdu>0.00</vDespAdu><vII>0.00</vII><vIOF>0.00</vIOF></II>");
    const CasoGrupo casos[] = {
        Caso("an import without values gets zeros", 55,
             [](TNFe&, TDetCollectionItem& d, TNFeXmlWriterOptions&) { d.Prod.CFOP = QStringLiteral("3102"); }, zeros,
             {}, kValido),
        Caso("a sale without values gets nothing", 55, [](TNFe&, TDetCollectionItem&, TNFeXmlWriterOptions&) {},
             QString()),
        Caso("a sale with import values", 55,
             [](TNFe&, TDetCollectionItem& d, TNFeXmlWriterOptions&) {
                 // The model spells this field vBc, while the element is vBC. The CFOP is left as
                 // the item filler set it, so the element comes from the four values.
                 d.Imposto.II.vBc = 400;
                 d.Imposto.II.vDespAdu = 10;
                 d.Imposto.II.vII = 40;
                 d.Imposto.II.vIOF = 1;
             },
             QStringLiteral("<II><vBC>400.00</vBC><vDespAdu>10.00</vDespAdu><vII>40.00</vII><vIOF>1.00</vIOF></II>"),
             {}, kValido),
    };
    for (const CasoGrupo& c : casos)
        VerificarCaso(c, &TNFeXmlWriter::GerarDetImpostoII, QStringLiteral("II"));
}

// PIS and COFINS follow the same pattern, checked in two tables. An NFC-e without values gets no
// group for some codes, a non-taxed group for others and zeros in the "other operations" group for
// 49 or 99. An NF-e writes its group with zeros where the NFC-e leaves it out, as CST 01 shows.
TEST_F(NFeXmlWriterImpostosTest, PisAndCofinsGroupsByCstAndModel)
{
    // Returns a preparation for one PIS case. Arguments come in the order base, rate, tax, then
    // quantity and rate per unit, the last two zero unless given. The closure keeps the pointers
    // and not copies of the text, which is fine for string literals but would not be for temporary
    // strings.
    const auto pis = [](TCSTPis cst, const char* vBC, const char* p, const char* v, const char* q = "0",
                        const char* aliq = "0") {
        return [=](TNFe&, TDetCollectionItem& d, TNFeXmlWriterOptions&) {
            d.Imposto.PIS.CST = cst;
            d.Imposto.PIS.vBC = M(vBC);
            d.Imposto.PIS.pPIS = M(p);
            d.Imposto.PIS.vPIS = M(v);
            d.Imposto.PIS.qBCProd = M(q);
            d.Imposto.PIS.vAliqProd = M(aliq);
        };
    };
    // Same order of arguments as pis. The two lambdas fill different parts of the item, so each
    // table leaves the other tax at its defaults.
    const auto cofins = [](TCSTCofins cst, const char* vBC, const char* p, const char* v, const char* q = "0",
                           const char* aliq = "0") {
        return [=](TNFe&, TDetCollectionItem& d, TNFeXmlWriterOptions&) {
            d.Imposto.COFINS.CST = cst;
            d.Imposto.COFINS.vBC = M(vBC);
            d.Imposto.COFINS.pCOFINS = M(p);
            d.Imposto.COFINS.vCOFINS = M(v);
            d.Imposto.COFINS.qBCProd = M(q);
            d.Imposto.COFINS.vAliqProd = M(aliq);
        };
    };
    using enum TCSTPis;
    using enum TCSTCofins;
    // Amounts are given already rounded: 1.65 percent of 10 is 0.165, entered as 0.17. In the
    // quantity form 10 x 0.5 gives 5. Where both forms are given, the quantity form is written and
    // the base and rate are dropped with one alert, as for IPI.
    const CasoGrupo casosPIS[] = {
        Caso("NFC-e 49 without values: other operations with zeros", 65, pis(pis49, "0", "0", "0"),
             QStringLiteral("<PIS><PISOutr><CST>49</CST><vBC>0.00</vBC><pPIS>0.0000</pPIS><vPIS>0.00</vPIS>"
                            "</PISOutr></PIS>"),
             {}, kValido),
        Caso("NFC-e 01 without values: no group", 65, pis(pis01, "0", "0", "0"), QString()),
        Caso("NFC-e 50 without values: no group", 65, pis(pis50, "0", "0", "0"), QString()),
        Caso("NFC-e 07 without values: not taxed", 65, pis(pis07, "0", "0", "0"),
             QStringLiteral("<PIS><PISNT><CST>07</CST></PISNT></PIS>"), {}, kValido),
        Caso("NFC-e 01 with values", 65, pis(pis01, "10", "1.65", "0.17"),
             QStringLiteral("<PIS><PISAliq><CST>01</CST><vBC>10.00</vBC><pPIS>1.6500</pPIS><vPIS>0.17</vPIS>"
                            "</PISAliq></PIS>"),
             {}, kValido),
        Caso("NF-e 01 without values: zeros", 55, pis(pis01, "0", "0", "0"),
             QStringLiteral("<PIS><PISAliq><CST>01</CST><vBC>0.00</vBC><pPIS>0.0000</pPIS><vPIS>0.00</vPIS>"
                            "</PISAliq></PIS>"),
             {}, kValido),
        Caso("NF-e 03 by quantity", 55, pis(pis03, "0", "0", "5", "10", "0.5"),
             QStringLiteral("<PIS><PISQtde><CST>03</CST><qBCProd>10.0000</qBCProd><vAliqProd>0.5000</vAliqProd>"
                            "<vPIS>5.00</vPIS></PISQtde></PIS>"),
             {}, kValido),
        Caso("NF-e 99 with both forms: the quantity form and one alert", 55, pis(pis99, "100", "1.65", "5", "10", "0.5"),
             QStringLiteral("<PIS><PISOutr><CST>99</CST><qBCProd>10.0000</qBCProd><vAliqProd>0.5000</vAliqProd>"
                            "<vPIS>5.00</vPIS></PISOutr></PIS>"),
             {Alerta("Q05", "PISOutr", QStringLiteral("Grupo PIS outras operações"), kMisturaPIS)}, kValido),
        Caso("layout 3.00: the rate with two decimals", 55, pis(pis02, "10", "1.65", "0.17"),
             QStringLiteral("<PIS><PISAliq><CST>02</CST><vBC>10.00</vBC><pPIS>1.65</pPIS><vPIS>0.17</vPIS>"
                            "</PISAliq></PIS>"),
             {}, false, 3.0),
    };
    for (const CasoGrupo& c : casosPIS)
        VerificarCaso(c, &TNFeXmlWriter::GerarDetImpostoPIS, QStringLiteral("PIS"));

    // Mirrors the PIS table with its own names: 7.6 percent of 10 is 0.76. The alert for both
    // forms carries code S05 instead of Q05 and the message of kMisturaCOFINS.
    const CasoGrupo casosCOFINS[] = {
        Caso("NF-e 01 with values", 55, cofins(cof01, "10", "7.6", "0.76"),
             QStringLiteral("<COFINS><COFINSAliq><CST>01</CST><vBC>10.00</vBC><pCOFINS>7.6000</pCOFINS>"
                            "<vCOFINS>0.76</vCOFINS></COFINSAliq></COFINS>"),
             {}, kValido),
        Caso("NFC-e 99 without values: other operations with zeros", 65, cofins(cof99, "0", "0", "0"),
             QStringLiteral("<COFINS><COFINSOutr><CST>99</CST><vBC>0.00</vBC><pCOFINS>0.0000</pCOFINS>"
                            "<vCOFINS>0.00</vCOFINS></COFINSOutr></COFINS>"),
             {}, kValido),
        Caso("NFC-e 50 without values: no group", 65, cofins(cof50, "0", "0", "0"), QString()),
        Caso("NFC-e 04 without values: not taxed", 65, cofins(cof04, "0", "0", "0"),
             QStringLiteral("<COFINS><COFINSNT><CST>04</CST></COFINSNT></COFINS>"), {}, kValido),
        Caso("NF-e 03 by quantity", 55, cofins(cof03, "0", "0", "5", "10", "0.5"),
             QStringLiteral("<COFINS><COFINSQtde><CST>03</CST><qBCProd>10.0000</qBCProd>"
                            "<vAliqProd>0.5000</vAliqProd><vCOFINS>5.00</vCOFINS></COFINSQtde></COFINS>"),
             {}, kValido),
        Caso("NF-e 49 with both forms: the quantity form and one alert", 55,
             cofins(cof49, "100", "7.6", "5", "10", "0.5"),
             QStringLiteral("<COFINS><COFINSOutr><CST>49</CST><qBCProd>10.0000</qBCProd>"
                            "<vAliqProd>0.5000</vAliqProd><vCOFINS>5.00</vCOFINS></COFINSOutr></COFINS>"),
             {Alerta("S05", "COFINSOutr", QStringLiteral("Grupo COFINS outras operações"), kMisturaCOFINS)}, kValido),
    };
    for (const CasoGrupo& c : casosCOFINS)
        VerificarCaso(c, &TNFeXmlWriter::GerarDetImpostoCOFINS, QStringLiteral("COFINS"));
}

// The ST variants have no CST, so the values alone decide whether there is an element and in which
// form.
TEST_F(NFeXmlWriterImpostosTest, PisStAndCofinsStByTheirForms)
{
    // Mind the order of the arguments: the tax comes last here, after quantity and rate per unit,
    // while in pis and cofins it stands third. All are texts, so a mix-up would compile. Without
    // the last argument the sum indicator is "none" and no element is expected for it.
    const auto pisst = [](const char* vBC, const char* p, const char* q, const char* aliq, const char* v,
                          TIndSomaPISST soma = TIndSomaPISST::ispNenhum) {
        return [=](TNFe&, TDetCollectionItem& d, TNFeXmlWriterOptions&) {
            TPISST& st = d.Imposto.PISST;
            st.vBc = M(vBC);
            st.pPis = M(p);
            st.qBCProd = M(q);
            st.vAliqProd = M(aliq);
            st.vPIS = M(v);
            st.indSomaPISST = soma;
        };
    };
    // A tax amount without a base, rate or quantity does not open the group: 5 alone gives
    // nothing. The sum indicator is written as 1 or 0 at layout 4.00 and left out at 3.10 even
    // when it is given.
    const CasoGrupo casosPISST[] = {
        Caso("nothing given", 55, pisst("0", "0", "0", "0", "0"), QString()),
        Caso("only the tax value", 55, pisst("0", "0", "0", "0", "5"), QString()),
        Caso("by value, adding to the total", 55, pisst("100", "1.65", "0", "0", "1.65", TIndSomaPISST::ispPISSTCompoe),
             QStringLiteral("<PISST><vBC>100.00</vBC><pPIS>1.6500</pPIS><vPIS>1.65</vPIS>"
                            "<indSomaPISST>1</indSomaPISST></PISST>"),
             {}, kValido),
        Caso("by value at layout 3.10: no sum indicator", 55,
             pisst("100", "1.65", "0", "0", "1.65", TIndSomaPISST::ispPISSTCompoe),
             QStringLiteral("<PISST><vBC>100.00</vBC><pPIS>1.6500</pPIS><vPIS>1.65</vPIS></PISST>"), {}, false, 3.1),
        Caso("both forms: the quantity form and one alert", 55,
             pisst("100", "1.65", "10", "0.5", "5", TIndSomaPISST::ispPISSTNaoCompoe),
             QStringLiteral("<PISST><qBCProd>10.0000</qBCProd><vAliqProd>0.5000</vAliqProd><vPIS>5.00</vPIS>"
                            "<indSomaPISST>0</indSomaPISST></PISST>"),
             {Alerta("R01", "PISST", QStringLiteral("Grupo PIS outras operações"), kMisturaPIS)}, kValido),
        Caso("the model plays no part", 65, pisst("100", "1.65", "0", "0", "1.65"),
             QStringLiteral("<PISST><vBC>100.00</vBC><pPIS>1.6500</pPIS><vPIS>1.65</vPIS></PISST>")),
    };
    for (const CasoGrupo& c : casosPISST)
        VerificarCaso(c, &TNFeXmlWriter::GerarDetImpostoPISST, QStringLiteral("PISST"));

    const CasoGrupo casosCOFINSST[] = {
        Caso("both forms: the quantity form and one alert", 55,
             [](TNFe&, TDetCollectionItem& d, TNFeXmlWriterOptions&) {
                 TCOFINSST& st = d.Imposto.COFINSST;
                 // Both forms at once. 10 x 0.5 = 5 agrees with the tax given, and the quantity
                 // form is the one written; the base and the rate end up in the alert alone.
                 st.vBC = 100;
                 st.pCOFINS = M("7.6");
                 st.qBCProd = 10;
                 st.vAliqProd = M("0.5");
                 st.vCOFINS = 5;
                 st.indSomaCOFINSST = TIndSomaCOFINSST::iscCOFINSSTCompoe;
             },
             QStringLiteral("<COFINSST><qBCProd>10.0000</qBCProd><vAliqProd>0.5000</vAliqProd><vCOFINS>5.00</vCOFINS>"
                            "<indSomaCOFINSST>1</indSomaCOFINSST></COFINSST>"),
             {Alerta("T01", "COFINSST", QStringLiteral("Grupo de COFINS Substituição Tributária"), kMisturaCOFINS)},
             kValido),
        Caso("by value", 55,
             [](TNFe&, TDetCollectionItem& d, TNFeXmlWriterOptions&) {
                 TCOFINSST& st = d.Imposto.COFINSST;
                 // The rate form, 7.6 percent of 100. The sum indicator is not set and has no
                 // element in the expected text.
                 st.vBC = 100;
                 st.pCOFINS = M("7.6");
                 st.vCOFINS = M("7.6");
             },
             QStringLiteral("<COFINSST><vBC>100.00</vBC><pCOFINS>7.6000</pCOFINS><vCOFINS>7.60</vCOFINS></COFINSST>"),
             {}, kValido),
    };
    for (const CasoGrupo& c : casosCOFINSST)
        VerificarCaso(c, &TNFeXmlWriter::GerarDetImpostoCOFINSST, QStringLiteral("COFINSST"));
}

// ---- ISSQN, ICMSUFDest, impostoDevol, gCred and obsItem ----------------------------------------------------

namespace {

// A taxed service: 5 percent of 100 is 5. The parameters match PrepararItem, including the two
// unused ones, so the function can be given to a case directly or be called by ServicoCom.
void Servico(TNFe&, TDetCollectionItem& d, TNFeXmlWriterOptions&)
{
    TISSQN& iss = d.Imposto.ISSQN;
    // Marks the item as a normal service. Its letter N is expected at layout 2.00, while the texts
    // for 3.10 and 4.00 end with the incentive indicator instead.
    iss.cSitTrib = TnfISSQNcSitTrib::ISSQNcSitTribNORMAL;
    iss.cListServ = QStringLiteral("14.01");
    iss.vBC = 100;
    iss.vAliq = 5;
    iss.vISSQN = 5;
    iss.cMunFG = 3550308;
    iss.indISS = TnfindISS::iiExigivel;
    iss.indIncentivo = TindIncentivo::iiNao;
}

// Combines the standard service with a change. Servico runs first, so alterar can replace any of
// its values; in the other order the change would be overwritten. The returned lambda holds its
// own copy of alterar, which may therefore be a temporary.
PrepararItem ServicoCom(std::function<void(TISSQN&, TNFeXmlWriterOptions&)> alterar)
{
    return [=](TNFe& n, TDetCollectionItem& d, TNFeXmlWriterOptions& o) {
        Servico(n, d, o);
        alterar(d.Imposto.ISSQN, o);
    };
}

// The text of Servico at layout 4.00. Cases that change a single value make a copy with
// QString(kServico400) and replace the number in it, because replace alters the string on which it
// is called and this one is constant.
const QString kServico400 = QStringLiteral("<ISSQN><vBC>100.00</vBC><vAliq>5.0000</vAliq><vISSQN>5.00</vISSQN>"
                                           "<cMunFG>3550308</cMunFG><cListServ>14.01</cListServ><indISS>1</indISS>"
                                           "<indIncentivo>2</indIncentivo></ISSQN>");
const QString kDescListServ = QStringLiteral("Lista Prestação de Serviços");

} // namespace

// Covers the three layouts of the service group and the checks on its municipality and list item.
// A failed check adds an alert, but the value is still written. The list is consulted when the
// option asks for it; the last digit of the municipality is checked without any option, and
// 9999999 passes as a municipality abroad.
TEST_F(NFeXmlWriterImpostosTest, IssqnByLayoutWithItsMunicipalityAndServiceListChecks)
{
    const CasoGrupo casos[] = {
        Caso("a service at 4.00", 55, Servico, kServico400, {}, kValido),
        Caso("the same service at 2.00 ends with its situation", 55, Servico,
             QStringLiteral("<ISSQN><vBC>100.00</vBC><vAliq>5.00</vAliq><vISSQN>5.00</vISSQN><cMunFG>3550308</cMunFG>"
                            "<cListServ>14.01</cListServ><cSitTrib>N</cSitTrib></ISSQN>"),
             {Alerta("U06", "cListServ", kDescListServ, kMaior + QStringLiteral(" [14.01]"))}, false, 2.0),
        Caso("3.10 with deductions, retention and process", 55, ServicoCom([](TISSQN& i, TNFeXmlWriterOptions&) {
                 // The values 10, 1, 2, 3 and 4 all differ, so two elements in the wrong order or
                 // with swapped fields would show in the text. At layout 3.10 they stand between
                 // the list item and indISS.
                 i.vDeducao = 10;
                 i.vOutro = 1;
                 i.vDescIncond = 2;
                 i.vDescCond = 3;
                 i.vISSRet = 4;
                 i.cServico = QStringLiteral("1401");
                 i.cMun = 3550308;
                 i.cPais = 1058;
                 i.nProcesso = QStringLiteral("PROC-1");
                 // Replaces the value from Servico and is written as 7; the process number it goes
                 // with is set just above.
                 i.indISS = TnfindISS::iiExigSuspProcessoAdm;
                 i.indIncentivo = TindIncentivo::iiSim;
             }),
             QStringLiteral("<ISSQN><vBC>100.00</vBC><vAliq>5.0000</vAliq><vISSQN>5.00</vISSQN><cMunFG>3550308</cMunFG>"
                            "<cListServ>14.01</cListServ><vDeducao>10.00</vDeducao><vOutro>1.00</vOutro>"
                            "<vDescIncond>2.00</vDescIncond><vDescCond>3.00</vDescCond><vISSRet>4.00</vISSRet>"
                            "<indISS>7</indISS><cServico>1401</cServico><cMun>3550308</cMun><cPais>1058</cPais>"
                            "<nProcesso>PROC-1</nProcesso><indIncentivo>1</indIncentivo></ISSQN>"),
             {}, false, 3.1),
        Caso("municipality abroad", 55, ServicoCom([](TISSQN& i, TNFeXmlWriterOptions&) { i.cMunFG = 9999999; }),
             QString(kServico400).replace(QLatin1String("3550308"), QLatin1String("9999999")), {}, kValido),
        Caso("municipality with a wrong check digit is written and alerted", 55,
             ServicoCom([](TISSQN& i, TNFeXmlWriterOptions&) { i.cMunFG = 3550309; }),
             QString(kServico400).replace(QLatin1String("3550308"), QLatin1String("3550309")),
             {Alerta("U05", "cMunFG", QStringLiteral("Código do Município FG"), kInvalido)}),
        Caso("service list checked: an item of the list", 55,
             ServicoCom([](TISSQN&, TNFeXmlWriterOptions& o) { o.ValidarListaServicos = true; }), kServico400),
        Caso("service list checked: an item outside the list", 55,
             ServicoCom([](TISSQN& i, TNFeXmlWriterOptions& o) {
                 // An item that is well formed but not in the list. With the option set on the
                 // next line it is reported; a later case gives the same item without the option
                 // and expects no alert.
                 i.cListServ = QStringLiteral("99.99");
                 o.ValidarListaServicos = true;
             }),
             QString(kServico400).replace(QLatin1String("14.01"), QLatin1String("99.99")),
             {Alerta("U06", "cListServ", kDescListServ, kInvalido)}),
        Caso("service list checked: a text that is no number", 55,
             ServicoCom([](TISSQN& i, TNFeXmlWriterOptions& o) {
                 // A text that cannot be read as a number must end in the same alert as an unknown
                 // item, with the text still written as given.
                 i.cListServ = QStringLiteral("AB.CD");
                 o.ValidarListaServicos = true;
             }),
             QString(kServico400).replace(QLatin1String("14.01"), QLatin1String("AB.CD")),
             {Alerta("U06", "cListServ", kDescListServ, kInvalido)}),
        Caso("service list not checked by default", 55,
             ServicoCom([](TISSQN& i, TNFeXmlWriterOptions&) { i.cListServ = QStringLiteral("99.99"); }),
             QString(kServico400).replace(QLatin1String("14.01"), QLatin1String("99.99"))),
        Caso("a situation without values, municipality or list item: nothing", 55,
             [](TNFe&, TDetCollectionItem& d, TNFeXmlWriterOptions&) {
                 // The situation alone does not open the group: with no values, municipality or
                 // list item, nothing is written.
                 d.Imposto.ISSQN.cSitTrib = TnfISSQNcSitTrib::ISSQNcSitTribISENTA;
             },
             QString()),
    };
    for (const CasoGrupo& c : casos)
        VerificarCaso(c, &TNFeXmlWriter::GerarDetImpostoISSQN, QStringLiteral("ISSQN"));
}

TEST_F(NFeXmlWriterImpostosTest, DestinationStateSharingAndReturnedGoods)
{
    // Amounts for an interstate sale: the difference between 18 and 12 percent on 100 is 6, and
    // the fund takes 2 percent, or 2. The destination's share is 100 percent, so nothing is left
    // for the state of origin. The base of the fund is not given, which is the point in which the
    // two layouts differ.
    const auto partilha = [](TNFe& n, TDetCollectionItem& d, TNFeXmlWriterOptions&) {
        n.Ide.idDest = TnfDestinoOperacao::doInterestadual;
        TICMSUFDest& u = d.Imposto.ICMSUFDest;
        u.vBCUFDest = 100;
        u.pFCPUFDest = 2;
        u.pICMSUFDest = 18;
        // This rate is written with two decimals, 12.00, while the other three have four.
        u.pICMSInter = 12;
        u.pICMSInterPart = 100;
        u.vFCPUFDest = 2;
        u.vICMSUFDest = 6;
    };
    // The same preparation serves both cases, so the difference between the expected texts comes
    // from the layout alone: vBCFCPUFDest is written as 0.00 at 4.00 and is missing at 3.10.
    const CasoGrupo casosPartilha[] = {
        Caso("layout 4.00: the poverty-fund base even when zero", 55, partilha,
             QStringLiteral("<ICMSUFDest><vBCUFDest>100.00</vBCUFDest><vBCFCPUFDest>0.00</vBCFCPUFDest>"
                            "<pFCPUFDest>2.0000</pFCPUFDest><pICMSUFDest>18.0000</pICMSUFDest>"
                            "<pICMSInter>12.00</pICMSInter><pICMSInterPart>100.0000</pICMSInterPart>"
                            "<vFCPUFDest>2.00</vFCPUFDest><vICMSUFDest>6.00</vICMSUFDest>"
                            "<vICMSUFRemet>0.00</vICMSUFRemet></ICMSUFDest>"),
             {}, kValido),
        Caso("layout 3.10: no poverty-fund base", 55, partilha,
             QStringLiteral("<ICMSUFDest><vBCUFDest>100.00</vBCUFDest><pFCPUFDest>2.0000</pFCPUFDest>"
                            "<pICMSUFDest>18.0000</pICMSUFDest><pICMSInter>12.00</pICMSInter>"
                            "<pICMSInterPart>100.0000</pICMSInterPart><vFCPUFDest>2.00</vFCPUFDest>"
                            "<vICMSUFDest>6.00</vICMSUFDest><vICMSUFRemet>0.00</vICMSUFRemet></ICMSUFDest>"),
             {}, false, 3.1),
    };
    for (const CasoGrupo& c : casosPartilha)
        VerificarCaso(c, &TNFeXmlWriter::GerarDetImpostoICMSUFDest, QStringLiteral("ICMSUFDest"));

    const CasoGrupo casosDevolucao[] = {
        Caso("the whole of it returned, no IPI", 55,
             [](TNFe& n, TDetCollectionItem& d, TNFeXmlWriterOptions&) {
                 n.Ide.finNFe = TnfFinalidadeNFe::fnDevolucao;
                 // The percentage opens the element. The returned IPI was not given, but its inner
                 // IPI element is expected all the same, with 0.00.
                 d.pDevol = 100;
                 d.Imposto.IPI.vIPI = 9; // the returned IPI is the item's own field
             },
             QStringLiteral("<impostoDevol><pDevol>100.00</pDevol><IPI><vIPIDevol>0.00</vIPIDevol></IPI>"
                            "</impostoDevol>"),
             {}, kValido),
        Caso("part of it with IPI", 55,
             [](TNFe& n, TDetCollectionItem& d, TNFeXmlWriterOptions&) {
                 n.Ide.finNFe = TnfFinalidadeNFe::fnDevolucao;
                 // Two decimals are written for the percentage, so 33.5 becomes 33.50.
                 d.pDevol = M("33.5");
                 d.vIPIDevol = M("2.16");
             },
             QStringLiteral("<impostoDevol><pDevol>33.50</pDevol><IPI><vIPIDevol>2.16</vIPIDevol></IPI>"
                            "</impostoDevol>"),
             {}, kValido),
    };
    for (const CasoGrupo& c : casosDevolucao)
        VerificarCaso(c, &TNFeXmlWriter::GerarDetImpostoDevol, QStringLiteral("impostoDevol"));
}

// This builder returns a list of nodes and not a single one, so it does not fit VerificarCaso. The
// first part calls it directly for several counts; the second looks at the position of the
// elements inside a complete document.
TEST_F(NFeXmlWriterImpostosTest, PresumedCreditsAreAllWrittenWithOneAlertAboveFour)
{
    // The limit concerns the item as a whole, so one alert is expected for five credits, not one
    // for each credit beyond the fourth.
    const QString alertaOcorrencias =
        Alerta("I05g", "gCred", QStringLiteral("Quantidade de Documento Fiscal"),
               QStringLiteral("Número de ocorrências maior que o máximo permitido - Máximo 4"));
    // None, one, exactly the limit and one more than the limit. Five elements are still expected
    // for five credits.
    for (int quantos : {0, 1, 4, 5}) {
        SCOPED_TRACE(quantos);
        TNFe nfe;
        PreencherNFe55(nfe);
        for (int i = 0; i < quantos; ++i) {
            TCredPresumidoCollectionItem& c = nfe.Det[0].Prod.CredPresumido.New();
            // The index makes the codes differ, from SP000000 to SP000004 in the longest run, so
            // elements in the wrong order would be noticed.
            c.cCredPresumido = QStringLiteral("SP00000%1").arg(i);
            c.pCredPresumido = 2.5;
            // Halfway between two cents; the expected 0.08 fixes that the half goes up.
            c.vCredPresumido = 0.075;
        }
        EscritorDocumento w(nfe);
        w.PrepararGeracao();
        TListaNoXml lista = w.GerarDetProdgCred(0);
        // An ASSERT and not an EXPECT, because the loop below indexes the list up to quantos and
        // would read past its end if it were shorter. The case with zero credits is checked by
        // this line.
        ASSERT_EQ(int(lista.size()), quantos);
        for (int i = 0; i < quantos; ++i)
            EXPECT_EQ(S(Texto(w, std::move(lista[size_t(i)]))),
                      S(QStringLiteral("<gCred><cCredPresumido>SP00000%1</cCredPresumido><pCredPresumido>2.5000"
                                       "</pCredPresumido><vCredPresumido>0.08</vCredPresumido></gCred>")
                            .arg(i)));
        // The alerts stem from the one call to the builder above. Up to four credits the list has
        // to be empty.
        EXPECT_EQ(S(w.ListaDeAlertas()), S(quantos > 4 ? QStringList{alertaOcorrencias} : QStringList{}));
    }

    // inside the product, right after cBenef, and valid up to four
    TNFe nfe;
    // A new document, since the ones in the loop ended with their scope. It stays within the limit
    // of four because it has to pass the schema.
    PreencherNFe55(nfe);
    Assinar(nfe);
    nfe.Det[0].Prod.cBenef = QStringLiteral("SP000001");
    for (int i = 0; i < 2; ++i) {
        TCredPresumidoCollectionItem& c = nfe.Det[0].Prod.CredPresumido.New();
        // Both credits are identical, so the expected fragment is simply the same text twice.
        c.cCredPresumido = QStringLiteral("SP12345678");
        c.pCredPresumido = 1;
        c.vCredPresumido = 0.03;
    }
    EscritorDocumento w(nfe);
    const QString xml = Gerar(w);
    const QString gCred = QStringLiteral("<gCred><cCredPresumido>SP12345678</cCredPresumido><pCredPresumido>1.0000"
                                         "</pCredPresumido><vCredPresumido>0.03</vCredPresumido></gCred>");
    // Checks the neighbours as well: the credits must follow cBenef directly and be followed
    // directly by CFOP. The schema check below depends on this order too.
    EXPECT_TRUE(xml.contains(QStringLiteral("<cBenef>SP000001</cBenef>") + gCred + gCred + QStringLiteral("<CFOP>")));
    EXPECT_EQ(S(ErrosEsquema(xml)), "");
}

// An observation is written when it has a text; a field name alone gives nothing. The name is
// copied unchanged into the attribute, including its outer spaces, and alerts do not alter it.
TEST_F(NFeXmlWriterImpostosTest, ItemObservationsWithTheirFieldNames)
{
    const QString descCampo = QStringLiteral("Identificação do Campo");
    // Takes the taxpayer's name and text, then the authority's. All four are captured by value, so
    // temporary strings may be passed.
    const auto obs = [](const QString& campoCont, const QString& textoCont, const QString& campoFisco,
                        const QString& textoFisco) {
        return [=](TNFe&, TDetCollectionItem& d, TNFeXmlWriterOptions&) {
            d.obsCont.xCampo = campoCont;
            d.obsCont.xTexto = textoCont;
            d.obsFisco.xCampo = campoFisco;
            d.obsFisco.xTexto = textoFisco;
        };
    };
    // One letter of the alphabet short, which makes 25 characters, too many for the field. The
    // alert for it does not repeat the name.
    const QString longo = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY"); // 25 characters
    // Two spaces as a name count as empty for the check and are reported, but they still appear in
    // the attribute.
    const CasoGrupo casos[] = {
        Caso("no text: nothing", 55, obs(QStringLiteral("Campo"), QString(), QStringLiteral("Campo"), QString()),
             QString()),
        Caso("only the authority's text", 55,
             obs(QStringLiteral("Campo"), QString(), QStringLiteral("Lote"), QStringLiteral("Texto")),
             QStringLiteral("<obsItem><obsFisco xCampo=\"Lote\"><xTexto>Texto</xTexto></obsFisco></obsItem>"), {},
             kValido),
        Caso("both, the field names as given", 55,
             obs(QStringLiteral(" Vendedor "), QStringLiteral("14"), QStringLiteral("Processo"),
                 QStringLiteral("123")),
             QStringLiteral("<obsItem><obsCont xCampo=\" Vendedor \"><xTexto>14</xTexto></obsCont>"
                            "<obsFisco xCampo=\"Processo\"><xTexto>123</xTexto></obsFisco></obsItem>")),
        Caso("a field name of 25 characters is written whole", 55, obs(longo, QStringLiteral("x"), QString(), QString()),
             QStringLiteral("<obsItem><obsCont xCampo=\"%1\"><xTexto>x</xTexto></obsCont></obsItem>").arg(longo),
             {Alerta("VA03", "xCampo", descCampo, kMaior)}),
        Caso("an empty field name of the authority", 55,
             obs(QString(), QString(), QStringLiteral("  "), QStringLiteral("x")),
             QStringLiteral("<obsItem><obsFisco xCampo=\"  \"><xTexto>x</xTexto></obsFisco></obsItem>"),
             {Alerta("VA06", "xCampo", descCampo, kNenhum)}),
    };
    for (const CasoGrupo& c : casos)
        VerificarCaso(c, &TNFeXmlWriter::GerarDetObsItem, QStringLiteral("obsItem"));
}

// ---- golden documents with every group together --------------------------------------------------------------

namespace {

// NF-e 55 of a normal-regime emitter, with the forcing options on: goods with ICMS 10, taxed IPI,
// PIS and COFINS by rate and their ST, destination-state sharing, presumed credits and an
// observation; an import with II, non-taxed IPI and a return; a service with ISSQN; retained ST
// (forced) and a single-phase fuel deferred by 100 percent.
void PreencherDocumentoNFe(TNFe& nfe, TNFeXmlWriterOptions& o)
{
    // Sets the production environment and a final consumer. The two forcing options below rely on
    // this: the first acts in production alone, the second needs a final consumer.
    PreencherNFe55(nfe);
    nfe.Ide.idDest = TnfDestinoOperacao::doInterestadual;
    o.ForcarGerarTagRejeicao938 = TForcarGeracaoTag::fgtSomenteProducao;
    o.ForcarGerarTagRejeicao906 = TForcarGeracaoTag::fgtSempre;

    // The first item already exists, made by PreencherNFe55; the others are added with New(). Each
    // item is filled completely before the next one is added, so no reference is used after the
    // list has grown.
    TDetCollectionItem& mercadoria = nfe.Det[0];
    mercadoria.Prod.cBenef = QStringLiteral("SP000001");
    TCredPresumidoCollectionItem& credito = mercadoria.Prod.CredPresumido.New();
    credito.cCredPresumido = QStringLiteral("SP12345678");
    credito.pCredPresumido = 1;
    credito.vCredPresumido = 0.03;
    TImposto& i1 = mercadoria.Imposto;
    i1.vTotTrib = M("0.95");
    i1.ICMS.CST = TCSTIcms::cst10;
    // The ICMS amounts start from a base of 100, while the other taxes of this item use 3. That
    // does not matter here: the document is compared as text and checked against the schema, not
    // added up.
    OperacaoPropria(i1.ICMS);
    SubstituicaoTributaria(i1.ICMS);
    i1.ICMS.vBCFCPST = 140;
    i1.ICMS.pFCPST = 2;
    i1.ICMS.vFCPST = M("2.8");
    i1.IPI.CST = TnfCstIpi::ipi50;
    i1.IPI.cEnq = QStringLiteral("999");
    // Small amounts that follow from the base of 3: 5 percent is 0.15, 1.65 percent is 0.0495 or
    // 0.05, and 7.6 percent is 0.228 or 0.23.
    i1.IPI.vBC = 3;
    i1.IPI.pIPI = 5;
    i1.IPI.vIPI = M("0.15");
    i1.PIS.CST = TCSTPis::pis01;
    i1.PIS.vBC = 3;
    i1.PIS.pPIS = M("1.65");
    i1.PIS.vPIS = M("0.05");
    i1.PISST.vBc = 3;
    i1.PISST.pPis = M("1.65");
    i1.PISST.vPIS = M("0.05");
    // "Does not add" is written as 0, and COFINSST below uses "adds", so both values of the
    // indicator occur in the golden file.
    i1.PISST.indSomaPISST = TIndSomaPISST::ispPISSTNaoCompoe;
    i1.COFINS.CST = TCSTCofins::cof01;
    i1.COFINS.vBC = 3;
    i1.COFINS.pCOFINS = M("7.6");
    i1.COFINS.vCOFINS = M("0.23");
    // The quantity form, 2 x 0.1 = 0.20, while PISST uses the rate form. Neither group gives both,
    // which would raise an alert, and the golden test expects none.
    i1.COFINSST.qBCProd = 2;
    i1.COFINSST.vAliqProd = M("0.1");
    i1.COFINSST.vCOFINS = M("0.2");
    i1.COFINSST.indSomaCOFINSST = TIndSomaCOFINSST::iscCOFINSSTCompoe;
    // The difference of 6 percent on 3 is 0.18, and 2 percent for the fund is 0.06. Here the base
    // of the fund is given too, unlike in the separate cases.
    i1.ICMSUFDest.vBCUFDest = 3;
    i1.ICMSUFDest.vBCFCPUFDest = 3;
    i1.ICMSUFDest.pFCPUFDest = 2;
    i1.ICMSUFDest.pICMSUFDest = 18;
    i1.ICMSUFDest.pICMSInter = 12;
    i1.ICMSUFDest.pICMSInterPart = 100;
    i1.ICMSUFDest.vFCPUFDest = M("0.06");
    i1.ICMSUFDest.vICMSUFDest = M("0.18");
    mercadoria.obsCont.xCampo = QStringLiteral("Vendedor");
    mercadoria.obsCont.xTexto = QStringLiteral("14");

    TDetCollectionItem& importado = nfe.Det.New();
    PreencherItem(importado, 2);
    // An import CFOP, with two of the four II values given below; the other two are written as
    // zeros.
    importado.Prod.CFOP = QStringLiteral("3102");
    TImposto& i2 = importado.Imposto;
    i2.ICMS.CST = TCSTIcms::cst00;
    i2.ICMS.orig = TOrigemMercadoria::oeEstrangeiraImportacaoDireta;
    OperacaoPropria(i2.ICMS);
    // Not taxed, so the item gets the inner group IPINT. This requires the option for non-taxed
    // IPI to be on, which this function leaves as it is.
    i2.IPI.CST = TnfCstIpi::ipi53;
    i2.II.vBc = 400;
    i2.II.vII = 40;
    i2.PIS.CST = TCSTPis::pis07;
    i2.COFINS.CST = TCSTCofins::cof07;
    importado.pDevol = 100;
    importado.vIPIDevol = M("2.16");

    TDetCollectionItem& servico = nfe.Det.New();
    PreencherItem(servico, 3);
    TImposto& i3 = servico.Imposto;
    // The service: 5 percent of 3 is 0.15.
    i3.ISSQN.cSitTrib = TnfISSQNcSitTrib::ISSQNcSitTribNORMAL;
    i3.ISSQN.cListServ = QStringLiteral("14.01");
    i3.ISSQN.vBC = 3;
    i3.ISSQN.vAliq = 5;
    i3.ISSQN.vISSQN = M("0.15");
    i3.ISSQN.cMunFG = 3550308;
    i3.ISSQN.indISS = TnfindISS::iiExigivel;
    i3.ISSQN.indIncentivo = TindIncentivo::iiNao;
    i3.PIS.CST = TCSTPis::pis99;
    // PIS by quantity, 2 x 0.05 = 0.10, next to COFINS by rate, 3 percent of 3 = 0.09. Each tax
    // sticks to one form and so raises no alert.
    i3.PIS.qBCProd = 2;
    i3.PIS.vAliqProd = M("0.05");
    i3.PIS.vPIS = M("0.1");
    i3.COFINS.CST = TCSTCofins::cof49;
    i3.COFINS.vBC = 3;
    i3.COFINS.pCOFINS = 3;
    i3.COFINS.vCOFINS = M("0.09");

    TDetCollectionItem& retido = nfe.Det.New();
    PreencherItem(retido, 4);
    retido.Prod.CFOP = QStringLiteral("5405");
    // No retained or effective value is given, so the blocks in the golden file come from the two
    // options set at the start. Without them this group would end after the CST.
    retido.Imposto.ICMS.CST = TCSTIcms::cst60;

    TDetCollectionItem& combustivel = nfe.Det.New();
    PreencherItem(combustivel, 5);
    combustivel.Prod.CFOP = QStringLiteral("5656");
    TICMS& i5 = combustivel.Imposto.ICMS;
    i5.CST = TCSTIcms::cst53;
    // 2 x 1.2 = 2.40, all of it deferred, so the rate is expected as 100.00 with two decimals and
    // no remaining tax is written.
    i5.qBCMono = 2;
    i5.adRemICMS = M("1.2");
    i5.vICMSMonoOp = M("2.4");
    i5.pDif = 100;
    i5.vICMSMonoDif = M("2.4");
}

// NFC-e 65 of a Simples Nacional emitter: 102 with PIS of other operations at zero (and COFINS 01
// at zero, left out), 500 with retained values and non-taxed contributions, and a single-phase
// fuel with contributions by rate. IPI is never written.
void PreencherDocumentoNFCe(TNFe& nfe, TNFeXmlWriterOptions&)
{
    // Sets homologation and Simples Nacional. The options go unused; the parameter is there so
    // that the function has the same type as the one for the NF-e and fits into the table of the
    // golden test.
    PreencherNFCe65(nfe);
    TImposto& i1 = nfe.Det[0].Imposto;
    i1.ICMS.CSOSN = TCSOSNIcms::csosn102;
    i1.PIS.CST = TCSTPis::pis49;
    // A full set of IPI values, given so that the golden file shows them being left out for this
    // model.
    i1.IPI.CST = TnfCstIpi::ipi50;
    i1.IPI.vBC = 3;
    i1.IPI.pIPI = 5;
    i1.IPI.vIPI = M("0.15");

    TDetCollectionItem& st = nfe.Det.New();
    PreencherItem(st, 2);
    st.Prod.CFOP = QStringLiteral("5405");
    TImposto& i2 = st.Imposto;
    i2.ICMS.CSOSN = TCSOSNIcms::csosn500;
    // The retained amounts agree: 18 percent of 3 is 0.54, split into 0.30 for the substitute and
    // 0.24 for the ST.
    i2.ICMS.vBCSTRet = 3;
    i2.ICMS.pST = 18;
    i2.ICMS.vICMSSubstituto = M("0.3");
    i2.ICMS.vICMSSTRet = M("0.24");
    i2.PIS.CST = TCSTPis::pis04;
    i2.COFINS.CST = TCSTCofins::cof04;

    TDetCollectionItem& combustivel = nfe.Det.New();
    PreencherItem(combustivel, 3);
    combustivel.Prod.CFOP = QStringLiteral("5656");
    TImposto& i3 = combustivel.Imposto;
    // The item still has CSOSN 102 from PreencherItem, and the emitter is Simples Nacional. The
    // single-phase CST takes precedence, so the group is ICMS02 and the CSOSN is not read.
    i3.ICMS.CST = TCSTIcms::cst02;
    i3.ICMS.qBCMono = 2;
    i3.ICMS.adRemICMS = M("1.2");
    i3.ICMS.vICMSMono = M("2.4");
    i3.PIS.CST = TCSTPis::pis02;
    i3.PIS.vBC = 3;
    i3.PIS.pPIS = M("1.65");
    i3.PIS.vPIS = M("0.05");
    i3.COFINS.CST = TCSTCofins::cof02;
    i3.COFINS.vBC = 3;
    i3.COFINS.pCOFINS = M("7.6");
    i3.COFINS.vCOFINS = M("0.23");
}

} // namespace

// Writes two complete documents and compares all their items with stored files, which covers what
// the separate cases cannot: the order of the groups within an item and several items in one run.
TEST_F(NFeXmlWriterImpostosTest, GoldenItemsOfWholeDocumentsValidateAgainstTheSchema)
{
    // Inside this test the name hides the helper function Caso from above, so that helper cannot
    // be called here without qualifying it.
    struct Caso
    {
        const char* fixture;
        // A plain function pointer is enough, because both fillers are free functions without
        // captured state.
        void (*preencher)(TNFe&, TNFeXmlWriterOptions&);
    };
    const Caso casos[] = {
        {"escritor-impostos-nfe55.xml", PreencherDocumentoNFe},
        {"escritor-impostos-nfce65.xml", PreencherDocumentoNFCe},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.fixture);
        TNFe nfe;
        // The writer is made for a document that is still empty, because the filler needs its
        // options. This works since the writer reads nfe when the XML is generated.
        EscritorDocumento w(nfe);
        c.preencher(nfe, w.Opcoes());
        // Comes after the filler, which builds the document from the start.
        Assinar(nfe);
        const QString xml = Gerar(w);
        // the fixture has line breaks between elements for reading
        const QString golden =
            LerFixture(QString::fromLatin1(c.fixture)).trimmed().remove(QRegularExpression(QStringLiteral("\\n *")));
        // Just the items are compared, so a change in the header or the totals does not touch the
        // golden files. From the stored text each line feed is removed together with the spaces
        // after it; tabs would remain and make the comparison fail.
        EXPECT_EQ(S(Itens(xml)), S(golden));
        // Covers the alerts of the whole run and not those of a single builder, so the fillers
        // must give values that no builder reports.
        EXPECT_EQ(S(w.ListaDeAlertas()), "");
        EXPECT_EQ(S(ErrosEsquema(xml)), "");
    }
}
