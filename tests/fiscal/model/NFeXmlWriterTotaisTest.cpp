// The NF-e writer's totals, transport, billing, payment and closing groups, the tax-reform groups
// and the authorisation protocol: golden fragments per builder, the alerts they record, and the
// documents they sit in validated against the published schema.
//
// The item tax groups of the classic taxes (ICMS, PIS, COFINS ...) are stood in by fixed elements
// here, so that these tests follow only the builders under test; the full documents at the end use
// the writer as it is.
#include "NFeTestSupport.h"

#include <functional>
#include <gtest/gtest.h>

using namespace tolv::fiscal;
using namespace tolv::fiscal::test;
using tolv::core::Currency;

namespace {

// ---- documents ----------------------------------------------------------------------------------

Currency M(double valor)
{
    // Decimals meant for Currency fields pass through here, while whole numbers are assigned
    // directly, as in vProd = 3. The tax-reform amounts, such as vIBSUF = 0.1, are assigned as
    // doubles without it.
    return Currency::fromDouble(valor);
}

// The two barcode fields are set after the shared filler, so the literal given here wins over
// whatever that filler left in them. The caller supplies nItem: the base document uses 1, and the
// complete documents at the end add items 2 and 3.
void PreencherItem(TDetCollectionItem& det, int nItem)
{
    PreencherItemBase(det, nItem);
    det.Prod.cEAN = QStringLiteral("SEM GTIN");
    det.Prod.cEANTrib = QStringLiteral("SEM GTIN");
}

// A valid NF-e 55 of one item with its totals, no freight and one cash payment.
void PreencherNFe55(TNFe& nfe)
{
    PreencherCabecalhoNFe55(nfe);
    // The first New() on a fresh document makes this item Det[0]. The case tables below reach it
    // by that index without checking, so a base document has to keep at least one item.
    PreencherItem(nfe.Det.New(), 1);

    // Products, document total and payment agree on 3.00. Cases that expect zero totals must
    // therefore assign a fresh TTotal first, otherwise these two values would show up in their
    // fragments.
    nfe.Total.ICMSTot.vProd = 3;
    nfe.Total.ICMSTot.vNF = 3;
    nfe.Transp.modFrete = TnfModalidadeFrete::mfSemFrete;
    // This payment becomes pag[0], which the payment cases modify or copy. Its indPag is left
    // unset, and the fragments built on it accordingly contain no indPag element.
    TpagCollectionItem& pag = nfe.pag.New();
    pag.tPag = TnfFormaPagamento::fpDinheiro;
    pag.vPag = 3;
}

// The same sale as an NFC-e without an identified consumer.
void PreencherNFCe65(TNFe& nfe)
{
    // The NF-e is filled first and then converted, so the NFC-e shares its item, totals and
    // payment. A change to the NF-e base reaches both models.
    PreencherNFe55(nfe);
    TornarNFCe65(nfe);
}

// An item group of the tax reform with the full IBS/CBS rates.
void PreencherIBSCBS(TIBSCBS& b, TCSTIBSCBS cst = TCSTIBSCBS::cst000)
{
    // CST and cClassTrib are both needed before an item writes its reform group. A case below
    // clears the classification alone and expects no IBSCBS at all, even with the rates still
    // filled in.
    b.CST = cst;
    b.cClassTrib = QStringLiteral("000001");
    // The rates group is filled whatever CST is passed. Header-only cases such as 010, or 800 in
    // an NFC-e, therefore show that the CST and the model suppress gIBSCBS, and not an empty
    // structure.
    TgIBSCBS& g = b.gIBSCBS;
    // The amounts follow from the base: 0.1 % of 100 gives a state IBS of 0.10 and 0.9 % gives a
    // CBS of 0.90. The municipal share is left at its default, so vIBS equals the state part,
    // 0.10.
    g.vBC = 100;
    g.gIBSUF.pIBSUF = 0.1;
    g.gIBSUF.vIBSUF = 0.1;
    g.vIBS = 0.1;
    g.gCBS.pCBS = 0.9;
    g.gCBS.vCBS = 0.9;
}

// Output expected for the values set by PreencherIBSCBS, so the two must change together. Rates
// have four decimals and amounts two. The municipal subgroup is present as zeros although nothing
// filled it.
const QString kGrupoIBSCBS = QStringLiteral(
    "<gIBSCBS><vBC>100.00</vBC><gIBSUF><pIBSUF>0.1000</pIBSUF><vIBSUF>0.10</vIBSUF></gIBSUF>"
    "<gIBSMun><pIBSMun>0.0000</pIBSMun><vIBSMun>0.00</vIBSMun></gIBSMun><vIBS>0.10</vIBS>"
    "<gCBS><pCBS>0.9000</pCBS><vCBS>0.90</vCBS></gCBS></gIBSCBS>");

// ---- helpers ------------------------------------------------------------------------------------

class NFeXmlWriterTotaisTest : public ::testing::Test
{
protected:
    // As a fixture member it is constructed before each test body and destroyed after it, so every
    // test of the class runs with it in place. The protocol test depends on this: it expects the
    // local receipt time with the offset -03:00.
    FusoFixo fuso;
};

QString Ocorrencias(int maximo)
{
    // Alerts are compared as complete strings, so the accents, the hyphen and the capital letter
    // count. Ocorrencias(99) gives a text that ends in "Máximo 99".
    return QStringLiteral("Número de ocorrências maior que o máximo permitido - Máximo %1").arg(maximo);
}

// One case of a builder table: a change to the base document, the expected fragment of `tag`
// ("" for an absent group) and the expected alerts; `esquema` when the document must validate.
struct Caso
{
    // Just the pointer is stored. The tables pass string literals, which live for the whole
    // program.
    const char* nome;
    // Receives the writer besides the model because some cases set options or the security code on
    // it. It runs after the writer is built and before the XML is generated.
    std::function<void(TNFe&, TNFeXmlWriter&)> alterar;
    QString fragmento;
    // The full list in the order of recording. An empty list is a requirement too: the case then
    // fails on any alert at all.
    QStringList alertas;
    // Defaults to true, so a case that leaves it out must produce a document the schema accepts.
    // Cases with empty mandatory elements, unknown codes or old layout versions pass false.
    bool esquema = true;
};

// Each case gets a new model and a new writer, so neither values nor alerts pass from one case to
// the next. The base is a plain function pointer, which a lambda converts to just when it captures
// nothing; the lambdas given as base below are written that way.
void ConferirCasos(const char* tag, const std::vector<Caso>& casos, void (*base)(TNFe&) = PreencherNFe55)
{
    for (const Caso& c : casos) {
        // Adds the case name to any failure message. Without it a failed comparison would not tell
        // which row of the table it came from.
        SCOPED_TRACE(c.nome);
        TNFe nfe;
        base(nfe);
        // The NF-e schema requires a Signature element, so a document without one could not pass
        // the check at the end of the loop. The case alters the model after this call and nothing
        // here signs again: what is tested is the shape of the document, not a matching digest.
        Assinar(nfe);
        // Built before the case runs so that alterar can set options on it. The expected fragments
        // contain the values the case assigns, so the writer has to read the model while
        // generating and not when it is constructed.
        EscritorImpostosFixos w(nfe);
        c.alterar(nfe, w);
        // Generation has to come before the alerts are read, because the list is expected to hold
        // what this run recorded.
        const QString xml = Gerar(w);
        const QString trecho = Trecho(xml, QString::fromLatin1(tag));
        // A fragment that starts inside the group is the group's end.
        if (c.fragmento.isEmpty() || c.fragmento.startsWith(QLatin1Char('<') + QString::fromLatin1(tag))) {
            // Exact comparison of the whole element. An empty fragment also ends up here and then
            // demands that the element be absent, since the extracted text must be empty as well.
            EXPECT_EQ(S(trecho), S(c.fragmento));
        } else {
            // Used for long elements such as infNFe or ide, where a case fixes only how they end:
            // a fragment "</pag></infNFe>" says that nothing follows the payment. On failure the
            // message prints the fragment's length plus 200 characters from the end, enough to see
            // what came before.
            EXPECT_TRUE(trecho.endsWith(c.fragmento)) << S(trecho.right(c.fragmento.size() + 200));
        }
        EXPECT_EQ(S(w.ListaDeAlertas()), S(c.alertas));
        if (c.esquema) {
            // Comparing with an empty string instead of testing for emptiness makes a failure
            // print the schema messages themselves.
            EXPECT_EQ(S(ErrosEsquema(xml)), "");
        }
    }
}

} // namespace

// ---- total ----------------------------------------------------------------------------------------

const QString kICMSTotZero = QStringLiteral(
    "<ICMSTot><vBC>0.00</vBC><vICMS>0.00</vICMS><vICMSDeson>0.00</vICMSDeson><vFCP>0.00</vFCP>"
    "<vBCST>0.00</vBCST><vST>0.00</vST><vFCPST>0.00</vFCPST><vFCPSTRet>0.00</vFCPSTRet><vProd>0.00</vProd>"
    "<vFrete>0.00</vFrete><vSeg>0.00</vSeg><vDesc>0.00</vDesc><vII>0.00</vII><vIPI>0.00</vIPI>"
    "<vIPIDevol>0.00</vIPIDevol><vPIS>0.00</vPIS><vCOFINS>0.00</vCOFINS><vOutro>0.00</vOutro>"
    "<vNF>0.00</vNF></ICMSTot>");

TEST_F(NFeXmlWriterTotaisTest, TotalGroupByValuesAndLayoutVersion)
{
    // The description is part of the alert text, so it has to match the writer's wording to the
    // letter.
    const QString descCompet = QStringLiteral("Data da Prestação do Serviço");
    ConferirCasos(
        "total",
        {
            {"all totals zero: only the mandatory elements, as 0.00",
             [](TNFe& n, TNFeXmlWriter&) { n.Total = TTotal(); },
             QStringLiteral("<total>") + kICMSTotZero + QStringLiteral("</total>"),
             {}},
            {"every ICMSTot value in layout order, vNFTot last",
             [](TNFe& n, TNFeXmlWriter&) {
                 // The values rise by one cent in the order of the layout, from 1.01 for vBC to
                 // 1.29 for vTotTrib. Each amount occurs once, so two swapped elements, a missing
                 // one or one filled from the wrong field all change the fragment.
                 TICMSTot& t = n.Total.ICMSTot;
                 t.vBC = M(1.01), t.vICMS = M(1.02), t.vICMSDeson = M(1.03), t.vFCPUFDest = M(1.04);
                 t.vICMSUFDest = M(1.05), t.vICMSUFRemet = M(1.06), t.vFCP = M(1.07), t.vBCST = M(1.08);
                 t.vST = M(1.09), t.vFCPST = M(1.10), t.vFCPSTRet = M(1.11), t.qBCMono = M(1.12);
                 t.vICMSMono = M(1.13), t.qBCMonoReten = M(1.14), t.vICMSMonoReten = M(1.15);
                 t.qBCMonoRet = M(1.16), t.vICMSMonoRet = M(1.17), t.vProd = M(1.18), t.vFrete = M(1.19);
                 t.vSeg = M(1.20), t.vDesc = M(1.21), t.vII = M(1.22), t.vIPI = M(1.23), t.vIPIDevol = M(1.24);
                 t.vPIS = M(1.25), t.vCOFINS = M(1.26), t.vOutro = M(1.27), t.vNF = M(1.28), t.vTotTrib = M(1.29);
                 // The double nearest to 1.305 lies slightly below it, so rounding that binary
                 // value to two places would give 1.30, and rounding halves to the even digit
                 // would give 1.30 too. The expected 1.31 demands that the decimal value be
                 // rounded half up.
                 n.Total.vNFTot = 1.305;
             },
             QStringLiteral(
                 "<total><ICMSTot><vBC>1.01</vBC><vICMS>1.02</vICMS><vICMSDeson>1.03</vICMSDeson>"
                 "<vFCPUFDest>1.04</vFCPUFDest><vICMSUFDest>1.05</vICMSUFDest><vICMSUFRemet>1.06</vICMSUFRemet>"
                 "<vFCP>1.07</vFCP><vBCST>1.08</vBCST><vST>1.09</vST><vFCPST>1.10</vFCPST><vFCPSTRet>1.11</vFCPSTRet>"
                 "<qBCMono>1.12</qBCMono><vICMSMono>1.13</vICMSMono><qBCMonoReten>1.14</qBCMonoReten>"
                 "<vICMSMonoReten>1.15</vICMSMonoReten><qBCMonoRet>1.16</qBCMonoRet>"
                 "<vICMSMonoRet>1.17</vICMSMonoRet><vProd>1.18</vProd><vFrete>1.19</vFrete><vSeg>1.20</vSeg>"
                 "<vDesc>1.21</vDesc><vII>1.22</vII><vIPI>1.23</vIPI><vIPIDevol>1.24</vIPIDevol><vPIS>1.25</vPIS>"
                 "<vCOFINS>1.26</vCOFINS><vOutro>1.27</vOutro><vNF>1.28</vNF><vTotTrib>1.29</vTotTrib></ICMSTot>"
                 "<vNFTot>1.31</vNFTot></total>"),
             {}},
            {"layout 3.10: no FCP, monophase or returned-IPI totals",
             [](TNFe& n, TNFeXmlWriter&) {
                 // Of the six values set below, only vICMSUFDest may appear. The FCP, monophase
                 // and returned-IPI totals are non-zero on purpose: their absence then comes from
                 // the layout version and not from an empty field.
                 n.infNFe.Versao = 3.1;
                 // Drops the 3.00 that the base document put into vProd and vNF, so that the
                 // untouched mandatory elements are expected as 0.00.
                 n.Total = TTotal();
                 TICMSTot& t = n.Total.ICMSTot;
                 t.vICMSUFDest = 2, t.vFCP = 3, t.vFCPST = 4, t.qBCMono = 5, t.vICMSMono = 6, t.vIPIDevol = 7;
             },
             QStringLiteral("<total><ICMSTot><vBC>0.00</vBC><vICMS>0.00</vICMS><vICMSDeson>0.00</vICMSDeson>"
                            "<vICMSUFDest>2.00</vICMSUFDest><vBCST>0.00</vBCST><vST>0.00</vST><vProd>0.00</vProd>"
                            "<vFrete>0.00</vFrete><vSeg>0.00</vSeg><vDesc>0.00</vDesc><vII>0.00</vII>"
                            "<vIPI>0.00</vIPI><vPIS>0.00</vPIS><vCOFINS>0.00</vCOFINS><vOutro>0.00</vOutro>"
                            "<vNF>0.00</vNF></ICMSTot></total>"),
             {},
             false},
            {"layout 2.00: not even the relieved ICMS",
             [](TNFe& n, TNFeXmlWriter&) {
                 n.infNFe.Versao = 2.0;
                 n.Dest.IE = QStringLiteral("ISENTO"); // mandatory before 3.00
                 n.Total = TTotal();
                 // Both values are non-zero and both must be missing. In layout 4.00 vICMSDeson is
                 // written even when zero, so its absence from this fragment can come only from
                 // the version.
                 n.Total.ICMSTot.vICMSDeson = 1;
                 n.Total.ICMSTot.vFCPUFDest = 1;
             },
             QStringLiteral("<total><ICMSTot><vBC>0.00</vBC><vICMS>0.00</vICMS><vBCST>0.00</vBCST><vST>0.00</vST>"
                            "<vProd>0.00</vProd><vFrete>0.00</vFrete><vSeg>0.00</vSeg><vDesc>0.00</vDesc>"
                            "<vII>0.00</vII><vIPI>0.00</vIPI><vPIS>0.00</vPIS><vCOFINS>0.00</vCOFINS>"
                            "<vOutro>0.00</vOutro><vNF>0.00</vNF></ICMSTot></total>"),
             {},
             false},
            {"service totals need one of their five leading values",
             [](TNFe& n, TNFeXmlWriter&) {
                 n.Total = TTotal();
                 TISSQNtot& s = n.Total.ISSQNtot;
                 // Deduction, retained ISS, service date and regime are filled, yet the group
                 // stays away because none of them opens it. Later cases show that vISS alone or
                 // vCOFINS alone is enough.
                 s.vDeducao = 1, s.vISSRet = 2, s.dCompet = DataHora(2025, 3, 10);
                 s.cRegTrib = TRegTribISSQN::RTISSMEEPP;
             },
             QStringLiteral("<total>") + kICMSTotZero + QStringLiteral("</total>"),
             {}},
            {"service totals with the special regime",
             [](TNFe& n, TNFeXmlWriter&) {
                 n.Total = TTotal();
                 TISSQNtot& s = n.Total.ISSQNtot;
                 // The service date is written as a plain date, 2025-03-10, and stands between the
                 // values and the retained ISS. The regime closes the group, with RTISSMEEPP
                 // written as 6.
                 s.vServ = 100, s.vBC = 100, s.vISS = 5, s.dCompet = DataHora(2025, 3, 10), s.vISSRet = 5;
                 s.cRegTrib = TRegTribISSQN::RTISSMEEPP;
             },
             QStringLiteral("<total>") + kICMSTotZero +
                 QStringLiteral("<ISSQNtot><vServ>100.00</vServ><vBC>100.00</vBC><vISS>5.00</vISS>"
                                "<dCompet>2025-03-10</dCompet><vISSRet>5.00</vISSRet><cRegTrib>6</cRegTrib>"
                                "</ISSQNtot></total>"),
             {}},
            {"no special regime, no service date",
             [](TNFe& n, TNFeXmlWriter&) {
                 n.Total = TTotal();
                 // One leading value opens the group, and that makes the service date mandatory.
                 // As it was not filled, dCompet is written empty with the alert W22a, while
                 // RTISSNenhum leaves cRegTrib out without one.
                 n.Total.ISSQNtot.vCOFINS = 1;
                 n.Total.ISSQNtot.cRegTrib = TRegTribISSQN::RTISSNenhum;
             },
             QStringLiteral("<total>") + kICMSTotZero +
                 QStringLiteral("<ISSQNtot><vCOFINS>1.00</vCOFINS><dCompet></dCompet></ISSQNtot></total>"),
             {Alerta("W22a", "dCompet", descCompet, kNenhum)},
             false},
            {"service totals before layout 3.10 end after vCOFINS",
             [](TNFe& n, TNFeXmlWriter&) {
                 // At 3.00 neither the deduction nor the service date belongs to the group, so the
                 // missing date raises no alert here, unlike in the previous case. The relieved
                 // ICMS is absent as well, which is why the zero ICMSTot constant cannot be reused
                 // for this fragment.
                 n.infNFe.Versao = 3.0;
                 n.Total = TTotal();
                 n.Total.ISSQNtot.vISS = 1;
                 n.Total.ISSQNtot.vDeducao = 1;
             },
             QStringLiteral("<total><ICMSTot><vBC>0.00</vBC><vICMS>0.00</vICMS><vBCST>0.00</vBCST><vST>0.00</vST>"
                            "<vProd>0.00</vProd><vFrete>0.00</vFrete><vSeg>0.00</vSeg><vDesc>0.00</vDesc>"
                            "<vII>0.00</vII><vIPI>0.00</vIPI><vPIS>0.00</vPIS><vCOFINS>0.00</vCOFINS>"
                            "<vOutro>0.00</vOutro><vNF>0.00</vNF></ICMSTot><ISSQNtot><vISS>1.00</vISS></ISSQNtot>"
                            "</total>"),
             {},
             false},
            {"retained taxes: only the values present",
             [](TNFe& n, TNFeXmlWriter&) {
                 n.Total = TTotal();
                 // Unlike ICMSTot, this group is not filled up with zeros: a retained tax appears
                 // only with a value, and the group itself is missing from the cases that set
                 // none.
                 n.Total.retTrib.vRetPIS = M(1.5);
                 n.Total.retTrib.vRetPrev = 2;
             },
             QStringLiteral("<total>") + kICMSTotZero +
                 QStringLiteral("<retTrib><vRetPIS>1.50</vRetPIS><vRetPrev>2.00</vRetPrev></retTrib></total>"),
             {}},
        });
}

TEST_F(NFeXmlWriterTotaisTest, ReformTotalsOnlyWhenAnItemWroteItsGroup)
{
    // Gives the only item a complete reform group. This is the condition for IBSCBSTot to be
    // written, so each case that expects totals calls it first.
    auto comItem = [](TNFe& n) { PreencherIBSCBS(n.Det[0].Imposto.IBSCBS); };
    ConferirCasos(
        "IBSCBSTot",
        {
            {"no item with IBSCBS: none, whatever the model holds",
             [](TNFe& n, TNFeXmlWriter&) {
                 // The totals are filled but the item has no reform group. The expected empty
                 // result shows that values in the total alone do not produce the element.
                 n.Total.IBSCBSTot.vBCIBSCBS = 100;
                 n.Total.IBSCBSTot.gCBS.vCBS = 1;
             },
             QString(),
             {}},
            {"an item with CST but no classification writes no IBSCBS, so no totals",
             [](TNFe& n, TNFeXmlWriter&) {
                 // What counts is that an item group was really written, not that the model has a
                 // CST. Without cClassTrib the item writes nothing, and the base of 100 in the
                 // totals is ignored too.
                 n.Det[0].Imposto.IBSCBS.CST = TCSTIBSCBS::cst000;
                 n.Total.IBSCBSTot.vBCIBSCBS = 100;
             },
             QString(),
             {}},
            {"one item with IBSCBS: the base even when zero",
             [&](TNFe& n, TNFeXmlWriter&) { comItem(n); },
             QStringLiteral("<IBSCBSTot><vBCIBSCBS>0.00</vBCIBSCBS></IBSCBSTot>"),
             {}},
            {"gIBS for a returned municipal tax alone, with the state group as zeros",
             [&](TNFe& n, TNFeXmlWriter&) {
                 comItem(n);
                 n.Total.IBSCBSTot.vBCIBSCBS = 100;
                 // A single value deep inside gIBS has to open the whole group. The state subgroup
                 // and the closing sums then appear as zeros, because once the group is open its
                 // elements are written regardless of their value. gCBS, gMono and gEstornoCred
                 // have no value and stay out.
                 n.Total.IBSCBSTot.gIBS.gIBSMunTot.vDevTrib = 1.25;
             },
             QStringLiteral("<IBSCBSTot><vBCIBSCBS>100.00</vBCIBSCBS><gIBS><gIBSUF><vDif>0.00</vDif>"
                            "<vDevTrib>0.00</vDevTrib><vIBSUF>0.00</vIBSUF></gIBSUF><gIBSMun><vDif>0.00</vDif>"
                            "<vDevTrib>1.25</vDevTrib><vIBSMun>0.00</vIBSMun></gIBSMun><vIBS>0.00</vIBS>"
                            "<vCredPres>0.00</vCredPres><vCredPresCondSus>0.00</vCredPresCondSus></gIBS>"
                            "</IBSCBSTot>"),
             {}},
            {"gCBS, gMono and gEstornoCred each by one value",
             [&](TNFe& n, TNFeXmlWriter&) {
                 comItem(n);
                 TIBSCBSTot& t = n.Total.IBSCBSTot;
                 // One value per group, each the last element of its group, so an opening
                 // condition that looked only at the first fields would miss them. gIBS has no
                 // value and is expected to be absent.
                 t.gCBS.vCredPresCondSus = 2;
                 t.gMono.vCBSMonoRet = 3;
                 t.gEstornoCred.vCBSEstCred = 4;
             },
             QStringLiteral("<IBSCBSTot><vBCIBSCBS>0.00</vBCIBSCBS><gCBS><vDif>0.00</vDif><vDevTrib>0.00</vDevTrib>"
                            "<vCBS>0.00</vCBS><vCredPres>0.00</vCredPres><vCredPresCondSus>2.00</vCredPresCondSus>"
                            "</gCBS><gMono><vIBSMono>0.00</vIBSMono><vCBSMono>0.00</vCBSMono>"
                            "<vIBSMonoReten>0.00</vIBSMonoReten><vCBSMonoReten>0.00</vCBSMonoReten>"
                            "<vIBSMonoRet>0.00</vIBSMonoRet><vCBSMonoRet>3.00</vCBSMonoRet></gMono>"
                            "<gEstornoCred><vIBSEstCred>0.00</vIBSEstCred><vCBSEstCred>4.00</vCBSEstCred>"
                            "</gEstornoCred></IBSCBSTot>"),
             {}},
            {"an IBS reversal of 100000.00 is written with the size alert",
             [&](TNFe& n, TNFeXmlWriter&) {
                 comItem(n);
                 // The amount is written in full and the document still passes the schema; only
                 // the alert reports the size. The alert quotes the number in scientific notation,
                 // 1e+05, so a change in how numbers are put into alerts breaks this expectation.
                 n.Total.IBSCBSTot.gEstornoCred.vIBSEstCred = 100000;
             },
             QStringLiteral("<IBSCBSTot><vBCIBSCBS>0.00</vBCIBSCBS><gEstornoCred><vIBSEstCred>100000.00</vIBSEstCred>"
                            "<vCBSEstCred>0.00</vCBSEstCred></gEstornoCred></IBSCBSTot>"),
             {Alerta("#1", "vIBSEstCred", QStringLiteral("Valor do IBS a ser estornado"),
                     kMaior + QStringLiteral(" [1e+05]"))}},
        });
}

TEST_F(NFeXmlWriterTotaisTest, ReformTotalsFlagIsResetForEveryDocumentOfOneWriter)
{
    TNFe nfe;
    PreencherNFe55(nfe);
    PreencherIBSCBS(nfe.Det[0].Imposto.IBSCBS);
    // One writer serves both documents on purpose. If the mark that an item wrote its reform group
    // survived the first run, the second document would get an IBSCBSTot with no item behind it.
    EscritorImpostosFixos w(nfe);
    EXPECT_TRUE(Gerar(w).contains(QLatin1String("<IBSCBSTot>")));

    // Resets the item of the same model, which the writer reads again on the next run.
    nfe.Det[0].Imposto.IBSCBS = TIBSCBS();
    const QString segundo = Gerar(w);
    // The search text has no angle brackets, so it matches both the item's IBSCBS and the
    // IBSCBSTot of the totals, and one check rules out both.
    EXPECT_FALSE(segundo.contains(QLatin1String("IBSCBS")));
    // Guards against a trivial pass: the second run must still have produced a document with its
    // ordinary totals.
    EXPECT_TRUE(segundo.contains(QLatin1String("<total><ICMSTot>")));
}

// ---- IBSCBS of the items ------------------------------------------------------------------------------

TEST_F(NFeXmlWriterTotaisTest, ItemReformGroupByCstModelAndCredits)
{
    // Opening part shared by the fragments, with %1 standing for the three-digit CST. It leaves
    // IBSCBS open, so each case appends its content and the closing tag itself.
    const QString cabecalho = QStringLiteral("<IBSCBS><CST>%1</CST><cClassTrib>000001</cClassTrib>");
    // Builds the change function for one CST and model. Both parameters are captured by value
    // because the inner lambda outlives this call. Only Ide.modelo is switched, so the rest of the
    // document remains the NF-e base.
    auto cst = [](TCSTIBSCBS c, int modelo = 55) {
        return [c, modelo](TNFe& n, TNFeXmlWriter&) {
            n.Ide.modelo = modelo;
            PreencherIBSCBS(n.Det[0].Imposto.IBSCBS, c);
        };
    };
    // Runs the standard filling first and the extra step second, so a case can overwrite or clear
    // what PreencherIBSCBS has set. The capture is by copy because c and mais are parameters that
    // are gone by the time the case runs.
    auto com = [&](TCSTIBSCBS c, std::function<void(TNFe&)> mais) {
        return [=](TNFe& n, TNFeXmlWriter& w) {
            cst(c)(n, w);
            mais(n);
        };
    };
    // Reduction subgroup as it appears when nothing was filled in. The government purchase case
    // expects it three times, once for each rate group.
    const QString gRedZero = QStringLiteral("<gRed><pRedAliq>0.0000</pRedAliq><pAliqEfet>0.0000</pAliqEfet></gRed>");
    // The fragments begin with the IBSCBS tag itself, so ConferirCasos compares the complete
    // group. An unexpected extra subgroup fails just as a missing one does.
    ConferirCasos(
        "IBSCBS",
        {
            {"000: the rates group", cst(TCSTIBSCBS::cst000),
             cabecalho.arg(QLatin1String("000")) + kGrupoIBSCBS + QStringLiteral("</IBSCBS>"),
             {}},
            {"000 without classification: nothing",
             com(TCSTIBSCBS::cst000, [](TNFe& n) { n.Det[0].Imposto.IBSCBS.cClassTrib.clear(); }),
             QString(),
             {}},
            {"550 in an NF-e: the rates group", cst(TCSTIBSCBS::cst550),
             cabecalho.arg(QLatin1String("550")) + kGrupoIBSCBS + QStringLiteral("</IBSCBS>"),
             {}},
            {"550 in an NFC-e: the header only", cst(TCSTIBSCBS::cst550, 65),
             cabecalho.arg(QLatin1String("550")) + QStringLiteral("</IBSCBS>"),
             {}},
            {"010 in an NF-e: the header only", cst(TCSTIBSCBS::cst010),
             cabecalho.arg(QLatin1String("010")) + QStringLiteral("</IBSCBS>"),
             {}},
            {"010 in an NFC-e: the header only", cst(TCSTIBSCBS::cst010, 65),
             cabecalho.arg(QLatin1String("010")) + QStringLiteral("</IBSCBS>"),
             {}},
            {"620: monophase with its standard subgroup (no zero quantity) and the item totals",
             com(TCSTIBSCBS::cst620,
                 [](TNFe& n) {
                     TgIBSCBSMono& m = n.Det[0].Imposto.IBSCBS.gIBSCBSMono;
                     // The quantity is left at zero on purpose. It is the one element of the
                     // standard subgroup that is omitted when zero, while the zero CBS rate and
                     // amount are written.
                     m.gMonoPadrao.adRemIBS = 1.5;
                     m.gMonoPadrao.vIBSMono = 15;
                     // A single deferral percentage is enough to open gMonoDif, and its three
                     // other elements follow as zeros. The two retention subgroups have no value
                     // and are left out.
                     m.gMonoDif.pDifCBS = 10;
                     m.vTotIBSMonoItem = 15;
                 }),
             cabecalho.arg(QLatin1String("620")) +
                 QStringLiteral("<gIBSCBSMono><gMonoPadrao><adRemIBS>1.5000</adRemIBS><adRemCBS>0.0000</adRemCBS>"
                                "<vIBSMono>15.00</vIBSMono><vCBSMono>0.00</vCBSMono></gMonoPadrao><gMonoDif>"
                                "<pDifIBS>0.0000</pDifIBS><vIBSMonoDif>0.00</vIBSMonoDif><pDifCBS>10.0000</pDifCBS>"
                                "<vCBSMonoDif>0.00</vCBSMonoDif></gMonoDif><vTotIBSMonoItem>15.00</vTotIBSMonoItem>"
                                "<vTotCBSMonoItem>0.00</vTotCBSMonoItem></gIBSCBSMono></IBSCBS>"),
             {},
             false}, // the layout makes the quantity mandatory
            {"620: retention subgroups with their quantities",
             com(TCSTIBSCBS::cst620,
                 [](TNFe& n) {
                     TgIBSCBSMono& m = n.Det[0].Imposto.IBSCBS.gIBSCBSMono;
                     // With a quantity given, qBCMonoReten is written and the document validates.
                     // In the retention subgroups each rate is followed directly by its own
                     // amount, IBS first and then CBS, whereas the standard subgroup lists both
                     // rates before both amounts.
                     m.gMonoReten.qBCMonoReten = 2;
                     m.gMonoReten.vCBSMonoReten = 1;
                     m.gMonoRet.qBCMonoRet = 3;
                     m.gMonoRet.adRemIBSRet = 0.5;
                 }),
             cabecalho.arg(QLatin1String("620")) +
                 QStringLiteral("<gIBSCBSMono><gMonoReten><qBCMonoReten>2.0000</qBCMonoReten>"
                                "<adRemIBSReten>0.0000</adRemIBSReten><vIBSMonoReten>0.00</vIBSMonoReten>"
                                "<adRemCBSReten>0.0000</adRemCBSReten><vCBSMonoReten>1.00</vCBSMonoReten>"
                                "</gMonoReten><gMonoRet><qBCMonoRet>3.0000</qBCMonoRet><adRemIBSRet>0.5000"
                                "</adRemIBSRet><vIBSMonoRet>0.00</vIBSMonoRet><adRemCBSRet>0.0000</adRemCBSRet>"
                                "<vCBSMonoRet>0.00</vCBSMonoRet></gMonoRet><vTotIBSMonoItem>0.00</vTotIBSMonoItem>"
                                "<vTotCBSMonoItem>0.00</vTotCBSMonoItem></gIBSCBSMono></IBSCBS>"),
             {}},
            {"800 in an NF-e: credit transfer",
             com(TCSTIBSCBS::cst800, [](TNFe& n) { n.Det[0].Imposto.IBSCBS.gTransfCred.vIBS = 7; }),
             cabecalho.arg(QLatin1String("800")) +
                 QStringLiteral("<gTransfCred><vIBS>7.00</vIBS><vCBS>0.00</vCBS></gTransfCred></IBSCBS>"),
             {}},
            {"800 in an NFC-e: the header only", cst(TCSTIBSCBS::cst800, 65),
             cabecalho.arg(QLatin1String("800")) + QStringLiteral("</IBSCBS>"),
             {}},
            {"811 in an NF-e: adjustment of the period",
             com(TCSTIBSCBS::cst811,
                 [](TNFe& n) {
                     TgAjusteCompet& a = n.Det[0].Imposto.IBSCBS.gAjusteCompet;
                     // Only year and month are written, so 1 February 2025 becomes 2025-02. The
                     // IBS amount is not set and appears as 0.00 beside the CBS of 2.00.
                     a.competApur = DataHora(2025, 2, 1);
                     a.vCBS = 2;
                 }),
             cabecalho.arg(QLatin1String("811")) +
                 QStringLiteral("<gAjusteCompet><competApur>2025-02</competApur><vIBS>0.00</vIBS><vCBS>2.00</vCBS>"
                                "</gAjusteCompet></IBSCBS>"),
             {}},
            {"deferral, returned tax, reduction and the regular taxation",
             com(TCSTIBSCBS::cst200,
                 [](TNFe& n) {
                     TIBSCBS& b = n.Det[0].Imposto.IBSCBS;
                     // The donation mark goes between the classification and the rates group,
                     // although it is a field of the item's reform structure and not of gIBSCBS.
                     b.indDoacao = TIndicadorEx::tieSim;
                     // Each rate group gets a different subgroup: deferral in the state part,
                     // returned tax in the municipal part, reduction in the CBS. The fragment
                     // shows that a subgroup opens only where it has a value and stands between
                     // the rate and the amount of its group.
                     b.gIBSCBS.gIBSUF.gDif.pDif = 50;
                     b.gIBSCBS.gIBSUF.gDif.vDif = 0.05;
                     b.gIBSCBS.gIBSMun.gDevTrib.vDevTrib = 0.01;
                     // The effective rate alone opens gRed; the reduction percentage is then
                     // written as 0.0000. No government purchase is declared here, so the state
                     // and municipal groups get no gRed.
                     b.gIBSCBS.gCBS.gRed.pAliqEfet = 0.45;
                     // The regular taxation has its own CST and classification and closes gIBSCBS.
                     // Only the CBS amount is filled, so the other rates and amounts are expected
                     // as zeros.
                     TgTribRegular& r = b.gIBSCBS.gTribRegular;
                     r.CSTReg = TCSTIBSCBS::cst000;
                     r.cClassTribReg = QStringLiteral("000001");
                     r.vTribRegCBS = 0.9;
                 }),
             QStringLiteral("<IBSCBS><CST>200</CST><cClassTrib>000001</cClassTrib><indDoacao>1</indDoacao>"
                            "<gIBSCBS><vBC>100.00</vBC><gIBSUF><pIBSUF>0.1000</pIBSUF><gDif><pDif>50.0000</pDif>"
                            "<vDif>0.05</vDif></gDif><vIBSUF>0.10</vIBSUF></gIBSUF><gIBSMun><pIBSMun>0.0000"
                            "</pIBSMun><gDevTrib><vDevTrib>0.01</vDevTrib></gDevTrib><vIBSMun>0.00</vIBSMun>"
                            "</gIBSMun><vIBS>0.10</vIBS><gCBS><pCBS>0.9000</pCBS><gRed><pRedAliq>0.0000</pRedAliq>"
                            "<pAliqEfet>0.4500</pAliqEfet></gRed><vCBS>0.90</vCBS></gCBS><gTribRegular><CSTReg>000"
                            "</CSTReg><cClassTribReg>000001</cClassTribReg><pAliqEfetRegIBSUF>0.0000"
                            "</pAliqEfetRegIBSUF><vTribRegIBSUF>0.00</vTribRegIBSUF><pAliqEfetRegIBSMun>0.0000"
                            "</pAliqEfetRegIBSMun><vTribRegIBSMun>0.00</vTribRegIBSMun><pAliqEfetRegCBS>0.0000"
                            "</pAliqEfetRegCBS><vTribRegCBS>0.90</vTribRegCBS></gTribRegular></gIBSCBS></IBSCBS>"),
             {}},
            {"government purchase: every rate group reduced, then the purchase taxation",
             com(TCSTIBSCBS::cst000,
                 [](TNFe& n) {
                     // Body and kind of operation must both be set for this to count as a
                     // government purchase. That alone makes gRed appear in all three rate groups,
                     // as zeros, although the item declares no reduction.
                     n.Ide.gCompraGov.tpEnteGov = TtpEnteGov::tcgMunicipios;
                     n.Ide.gCompraGov.tpOperGov = TtpOperGov::togFornecimento;
                     n.Det[0].Imposto.IBSCBS.gIBSCBS.gTribCompraGov.vTribCBS = 0.5;
                 }),
             QStringLiteral("<IBSCBS><CST>000</CST><cClassTrib>000001</cClassTrib><gIBSCBS><vBC>100.00</vBC>"
                            "<gIBSUF><pIBSUF>0.1000</pIBSUF>") +
                 gRedZero + QStringLiteral("<vIBSUF>0.10</vIBSUF></gIBSUF><gIBSMun><pIBSMun>0.0000</pIBSMun>") +
                 gRedZero + QStringLiteral("<vIBSMun>0.00</vIBSMun></gIBSMun><vIBS>0.10</vIBS><gCBS><pCBS>0.9000</pCBS>") +
                 gRedZero +
                 QStringLiteral("<vCBS>0.90</vCBS></gCBS><gTribCompraGov><pAliqIBSUF>0.0000</pAliqIBSUF>"
                                "<vTribIBSUF>0.00</vTribIBSUF><pAliqIBSMun>0.0000</pAliqIBSMun><vTribIBSMun>0.00"
                                "</vTribIBSMun><pAliqCBS>0.0000</pAliqCBS><vTribCBS>0.50</vTribCBS></gTribCompraGov>"
                                "</gIBSCBS></IBSCBS>"),
             {}},
            {"a government body without the kind of operation is no government purchase",
             com(TCSTIBSCBS::cst000,
                 [](TNFe& n) { n.Ide.gCompraGov.tpEnteGov = TtpEnteGov::tcgUniao; }),
             cabecalho.arg(QLatin1String("000")) + kGrupoIBSCBS + QStringLiteral("</IBSCBS>"),
             {}},
            {"loss in stock: the credit reversal of every item with IBSCBS, as zeros",
             com(TCSTIBSCBS::cst010,
                 [](TNFe& n) {
                     // Purpose and debit note type together trigger the credit reversal. The item
                     // has no reversal values, so the group is written purely because of the
                     // document's type, with both amounts as 0.00.
                     n.Ide.finNFe = TnfFinalidadeNFe::fnDebito;
                     n.Ide.tpNFDebito = TtpNFDebito::tdPerdaEmEstoque;
                 }),
             cabecalho.arg(QLatin1String("010")) +
                 QStringLiteral("<gEstornoCred><vIBSEstCred>0.00</vIBSEstCred><vCBSEstCred>0.00</vCBSEstCred>"
                                "</gEstornoCred></IBSCBS>"),
             {},
             false}, // a debit note without its classic taxes is a matter of the item tax groups
            {"presumed credit with no rate in either subgroup",
             com(TCSTIBSCBS::cst010,
                 [](TNFe& n) {
                     TgCredPresOper& c = n.Det[0].Imposto.IBSCBS.gCredPresOper;
                     // The group needs no rate to be written: the base of 100 and the code, cp03
                     // written as 03, appear by themselves. The IBS subgroup depends on its rate,
                     // so the 9 set below is dropped.
                     c.vBCCredPres = 100;
                     c.cCredPres = TcCredPres::cp03;
                     c.gIBSCredPres.vCredPres = 9; // no rate: not written
                 }),
             cabecalho.arg(QLatin1String("010")) +
                 QStringLiteral("<gCredPresOper><vBCCredPres>100.00</vBCCredPres><cCredPres>03</cCredPres>"
                                "</gCredPresOper></IBSCBS>"),
             {}},
            {"suspended presumed credit replaces the plain one; the ZFM credit gives way",
             com(TCSTIBSCBS::cst010,
                 [](TNFe& n) {
                     TIBSCBS& b = n.Det[0].Imposto.IBSCBS;
                     // In this document it is the value that opens the reversal group. The loss in
                     // stock case above reaches the same group with no value at all.
                     b.gEstornoCred.vIBSEstCred = 1;
                     TgCredPresOper& c = b.gCredPresOper;
                     c.vBCCredPres = 100;
                     c.cCredPres = TcCredPres::cp13;
                     // The slots after the leading {} are rate, plain credit and suspended credit.
                     // The IBS part has 5 and 10, and only the suspended 10.00 is written. The CBS
                     // part has 2 and 0, so there the plain 2.00 appears.
                     c.gIBSCredPres = {{}, 1, 5, 10};
                     c.gCBSCredPres = {{}, 2, 2, 0};
                     // Filled in to show precedence: with gCredPresOper present, the ZFM credit is
                     // not written, and no alert reports it.
                     b.gCredPresIBSZFM.tpCredPresIBSZFM = TTpCredPresIBSZFM::tcpBensCapital;
                 }),
             cabecalho.arg(QLatin1String("010")) +
                 QStringLiteral("<gEstornoCred><vIBSEstCred>1.00</vIBSEstCred><vCBSEstCred>0.00</vCBSEstCred>"
                                "</gEstornoCred><gCredPresOper><vBCCredPres>100.00</vBCCredPres><cCredPres>13"
                                "</cCredPres><gIBSCredPres><pCredPres>1.0000</pCredPres><vCredPresCondSus>10.00"
                                "</vCredPresCondSus></gIBSCredPres><gCBSCredPres><pCredPres>2.0000</pCredPres>"
                                "<vCredPres>2.00</vCredPres></gCBSCredPres></gCredPresOper></IBSCBS>"),
             {}},
            {"ZFM presumed credit",
             com(TCSTIBSCBS::cst010,
                 [](TNFe& n) {
                     TCredPresIBSZFM& z = n.Det[0].Imposto.IBSCBS.gCredPresIBSZFM;
                     // A time one minute before the end of the year has to stay in 2025-12. Any
                     // conversion to another offset on the way could move the period into January.
                     z.competApur = DataHora(2025, 12, 31, 23, 59);
                     // The value meaning no credit is still written, as 0, and does not suppress
                     // the group.
                     z.tpCredPresIBSZFM = TTpCredPresIBSZFM::tcpSemCredito;
                     z.vCredPresIBSZFM = 3.5;
                 }),
             cabecalho.arg(QLatin1String("010")) +
                 QStringLiteral("<gCredPresIBSZFM><competApur>2025-12</competApur><tpCredPresIBSZFM>0"
                                "</tpCredPresIBSZFM><vCredPresIBSZFM>3.50</vCredPresIBSZFM></gCredPresIBSZFM>"
                                "</IBSCBS>"),
             {}},
            {"an adjustment without its period is written empty with the alert",
             com(TCSTIBSCBS::cst811, [](TNFe&) {}),
             cabecalho.arg(QLatin1String("811")) +
                 QStringLiteral("<gAjusteCompet><competApur></competApur><vIBS>0.00</vIBS><vCBS>0.00</vCBS>"
                                "</gAjusteCompet></IBSCBS>"),
             {Alerta("UB112", "competApur", QString(), kNenhum)},
             false},
        });
}

TEST_F(NFeXmlWriterTotaisTest, ItemReformGroupIsTheLastOfImpostoInBothModels)
{
    // The two models fill their headers differently, so the position of the reform group within
    // imposto is checked for both.
    for (const int modelo : {55, 65}) {
        SCOPED_TRACE(modelo);
        TNFe nfe;
        modelo == 55 ? PreencherNFe55(nfe) : PreencherNFCe65(nfe);
        PreencherIBSCBS(nfe.Det[0].Imposto.IBSCBS);
        EscritorImpostosFixos w(nfe);
        const QString imposto = Trecho(Gerar(w), QStringLiteral("imposto"));
        // Starting the expected end at the closing COFINS tag proves two things at once: nothing
        // stands between the classic taxes and the reform group, and nothing follows it inside
        // imposto.
        EXPECT_TRUE(imposto.endsWith(QStringLiteral("</COFINS><IBSCBS><CST>000</CST><cClassTrib>000001</cClassTrib>") +
                                     kGrupoIBSCBS + QStringLiteral("</IBSCBS></imposto>")))
            << S(imposto);
    }
}

// ---- ide and det groups of the reform ---------------------------------------------------------------

TEST_F(NFeXmlWriterTotaisTest, GovernmentPurchaseAdvancePaymentsAndReferencedDocument)
{
    // A key with a correct check digit, so it raises no alert. With the weights 2 to 9 from the
    // right, the first 43 digits add up to 362; 362 mod 11 is 10, and 11 - 10 gives the final 1.
    // The case with a wrong check digit replaces that 1 with 9.
    const QString chave = QStringLiteral("35250311222333000181550010000001001102030401");
    const QString descRef = QStringLiteral("Chave de acesso das NF-e referenciadas");
    const QString descDFe = QStringLiteral("Chave de acesso do DF-e referenciado");
    // Differs from Caso in that the tag belongs to each row, because the groups tested here lie in
    // different parents. It has no switch for the schema: every row has to validate.
    struct CasoIde
    {
        const char* nome;
        std::function<void(TNFe&)> alterar;
        const char* tag;
        QString fragmento;
        QStringList alertas;
    };
    const std::vector<CasoIde> casos = {
        {"government purchase at the end of ide",
         [](TNFe& n) {
             // The enumerations are written by their codes, here 2 for the states and 2 for the
             // second kind of operation, and the reduction with four decimals as 12.5000. The
             // group follows verProc as the last element of ide.
             n.Ide.gCompraGov = {{}, TtpEnteGov::tcgEstados, 12.5, TtpOperGov::togRecebimentoPag};
         },
         "ide",
         QStringLiteral("<verProc>Tolv 1.0</verProc><gCompraGov><tpEnteGov>2</tpEnteGov><pRedutor>12.5000</pRedutor>"
                        "<tpOperGov>2</tpOperGov></gCompraGov></ide>"),
         {}},
        {"no operation kind: no government purchase",
         [](TNFe& n) { n.Ide.gCompraGov.tpEnteGov = TtpEnteGov::tcgUniao; }, "gCompraGov", QString(), {}},
        {"advance payments after the government purchase",
         [&](TNFe& n) {
             n.Ide.gCompraGov = {{}, TtpEnteGov::tcgUniao, 0, TtpOperGov::togFornecimento};
             // Two entries in the collection give one gPagAntecipado with two refNFe elements, not
             // two groups.
             n.Ide.gPagAntecipado.New().refNFe = chave;
             n.Ide.gPagAntecipado.New().refNFe = kChave55;
         },
         "ide",
         QStringLiteral("</gCompraGov><gPagAntecipado><refNFe>") + chave + QStringLiteral("</refNFe><refNFe>") +
             kChave55 + QStringLiteral("</refNFe></gPagAntecipado></ide>"),
         {}},
        {"referenced document of an item, after vItem",
         [&](TNFe& n) {
             // A value for the item puts vItem directly before the referenced document, which
             // fixes the order of the two at the end of det.
             n.Det[0].vItem = 3;
             n.Det[0].DFeReferenciado.chaveAcesso = chave;
             n.Det[0].DFeReferenciado.nItem = 2;
         },
         "det",
         QStringLiteral("<vItem>3.00</vItem><DFeReferenciado><chaveAcesso>") + chave +
             QStringLiteral("</chaveAcesso><nItem>2</nItem></DFeReferenciado></det>"),
         {}},
        {"a key with a wrong check digit is written with the alert; item 0 is left out",
         [&](TNFe& n) { n.Det[0].DFeReferenciado.chaveAcesso = chave.left(43) + QLatin1Char('9'); },
         "det",
         QStringLiteral("<DFeReferenciado><chaveAcesso>") + chave.left(43) +
             QStringLiteral("9</chaveAcesso></DFeReferenciado></det>"),
         {Alerta("VB02", "chaveAcesso", descDFe, kInvalido)}},
        {"a blank key: no group", [](TNFe& n) { n.Det[0].DFeReferenciado.chaveAcesso = QStringLiteral("  "); },
         "DFeReferenciado", QString(), {}},
    };
    for (const CasoIde& c : casos) {
        SCOPED_TRACE(c.nome);
        TNFe nfe;
        PreencherNFe55(nfe);
        Assinar(nfe);
        // The change follows the signing and precedes the writer. No case here needs the writer,
        // so alterar takes the model alone.
        c.alterar(nfe);
        EscritorImpostosFixos w(nfe);
        const QString xml = Gerar(w);
        const QString trecho = Trecho(xml, QString::fromLatin1(c.tag));
        if (c.fragmento.isEmpty()) {
            EXPECT_EQ(S(trecho), "");
        } else {
            // Only the end of the element is compared, because the start of ide and det depends on
            // the shared base document.
            EXPECT_TRUE(trecho.endsWith(c.fragmento)) << S(trecho);
        }
        EXPECT_EQ(S(w.ListaDeAlertas()), S(c.alertas));
        // Unconditional, so even the key with the wrong check digit has to satisfy the schema.
        // That mistake is reported by the alert alone.
        EXPECT_EQ(S(ErrosEsquema(xml)), "");
    }

    // 100 references: all written, one alert with the limit 99
    TNFe nfe;
    PreencherNFe55(nfe);
    // One more than the limit of 99. The writer is expected to write all 100 and record a single
    // alert for the list, not one per surplus entry. The keys are valid, so no other alert can
    // hide in the comparison.
    for (int i = 0; i < 100; ++i)
        nfe.Ide.gPagAntecipado.New().refNFe = chave;
    EscritorImpostosFixos w(nfe);
    EXPECT_EQ(Trecho(Gerar(w), QStringLiteral("gPagAntecipado")).count(QLatin1String("<refNFe>")), 100);
    EXPECT_EQ(S(w.ListaDeAlertas()), S(QStringList{Alerta("BB02", "refNFe", descRef, Ocorrencias(99))}));
}

// ---- transp ---------------------------------------------------------------------------------------

TEST_F(NFeXmlWriterTotaisTest, TransportGroupByWhatIsFilled)
{
    const QString descIE = QStringLiteral("Inscrição Estadual");
    const QString descUF = QStringLiteral("Sigla da UF");
    // Returns a case change for a carrier with the given state registration. The captured pointer
    // refers to a string literal of the table and so stays valid until the case runs.
    auto carrier = [](const char* ie) {
        return [ie](TNFe& n, TNFeXmlWriter&) {
            TTransporta& t = n.Transp.Transporta;
            // Given with punctuation and expected as bare digits, 11222333000181. Fourteen digits
            // select the CNPJ element; the CPF case below has eleven.
            t.CNPJCPF = QStringLiteral("11.222.333/0001-81");
            t.xNome = QStringLiteral("TRANSPORTES RAPIDOS");
            t.IE = QString::fromLatin1(ie);
            t.xEnder = QStringLiteral("RUA A, 1");
            t.xMun = QStringLiteral("SAO PAULO");
            t.UF = QStringLiteral("SP");
            n.Transp.modFrete = TnfModalidadeFrete::mfContaTerceiros;
        };
    };
    // The expected text is split around the state registration, so each carrier case supplies just
    // its IE element between the two halves.
    const QString transportaAntes = QStringLiteral(
        "<transp><modFrete>2</modFrete><transporta><CNPJ>11222333000181</CNPJ><xNome>TRANSPORTES RAPIDOS</xNome>");
    const QString transportaDepois =
        QStringLiteral("<xEnder>RUA A, 1</xEnder><xMun>SAO PAULO</xMun><UF>SP</UF></transporta></transp>");
    ConferirCasos(
        "transp",
        {
            {"nothing filled: only the freight mode", [](TNFe&, TNFeXmlWriter&) {},
             QStringLiteral("<transp><modFrete>9</modFrete></transp>"),
             {}},
            {"carrier exempt from state registration", carrier("ISENTO"),
             transportaAntes + QStringLiteral("<IE>ISENTO</IE>") + transportaDepois,
             {}},
            {"exempt in any letter case", carrier(" isento "),
             transportaAntes + QStringLiteral("<IE>ISENTO</IE>") + transportaDepois,
             {}},
            {"registration with dots written as digits", carrier("110.042.490.114"),
             transportaAntes + QStringLiteral("<IE>110042490114</IE>") + transportaDepois,
             {}},
            {"a wrong registration checked when asked",
             [&](TNFe& n, TNFeXmlWriter& w) {
                 carrier("110.042.490.115")(n, w);
                 // Checking registrations is an option of the writer, switched on for this case.
                 // The last digit was changed from 4 to 5, and the registration is written in
                 // spite of the alert X07.
                 w.Opcoes().ValidarInscricoes = true;
             },
             transportaAntes + QStringLiteral("<IE>110042490115</IE>") + transportaDepois,
             {Alerta("X07", "IE", descIE, kInvalido)}},
            {"a carrier with a CPF and an unknown UF",
             [](TNFe& n, TNFeXmlWriter&) {
                 // Eleven digits select the CPF element. Name, registration, address and city are
                 // empty and simply left out, so the unknown UF is the only thing reported.
                 n.Transp.Transporta.CNPJCPF = QStringLiteral("123.456.789-09");
                 n.Transp.Transporta.UF = QStringLiteral("XX");
             },
             QStringLiteral("<transp><modFrete>9</modFrete><transporta><CPF>12345678909</CPF><UF>XX</UF></transporta>"
                            "</transp>"),
             {Alerta("X10", "UF", descUF, kInvalido)},
             false},
            {"retention with only the municipality: zeros and an empty CFOP",
             [](TNFe& n, TNFeXmlWriter&) { n.Transp.retTransp.cMunFG = 3550308; },
             QStringLiteral("<transp><modFrete>9</modFrete><retTransp><vServ>0.00</vServ><vBCRet>0.00</vBCRet>"
                            "<pICMSRet>0.00</pICMSRet><vICMSRet>0.00</vICMSRet><CFOP></CFOP><cMunFG>3550308</cMunFG>"
                            "</retTransp></transp>"),
             {Alerta("X16", "CFOP", QStringLiteral("CFOP"), kInvalido),
              Alerta("X16", "CFOP", QStringLiteral("CFOP"), kNenhum)},
             false},
            {"retention in full; a wrong municipality code is still written",
             [](TNFe& n, TNFeXmlWriter&) {
                 TretTransp& r = n.Transp.retTransp;
                 // All amounts agree: 12 % of 100 is 12. With the CFOP filled in there is no alert
                 // for it, whereas the previous case leaves it empty and expects two alerts for
                 // that one element.
                 r.vServ = 100, r.vBCRet = 100, r.pICMSRet = 12, r.vICMSRet = 12;
                 r.CFOP = QStringLiteral("5.353");
                 // The last digit differs from the 3550308 used elsewhere. The code still has the
                 // right form, so the schema accepts it and only the alert X17 reports it.
                 r.cMunFG = 3550309;
             },
             QStringLiteral("<transp><modFrete>9</modFrete><retTransp><vServ>100.00</vServ><vBCRet>100.00</vBCRet>"
                            "<pICMSRet>12.00</pICMSRet><vICMSRet>12.00</vICMSRet><CFOP>5353</CFOP>"
                            "<cMunFG>3550309</cMunFG></retTransp></transp>"),
             {Alerta("X17", "cMunFG", QStringLiteral("Código do Município FG"), kInvalido)}},
            {"vehicle and seven trailers, all written, one alert",
             [](TNFe& n, TNFeXmlWriter&) {
                 // Seven trailers exceed the limit of five, and their UF of ZZ is invalid as well.
                 // This tells the two kinds of alert apart: one for the list and one for each
                 // trailer.
                 n.Transp.veicTransp = {{}, QStringLiteral("ABC1D23"), QStringLiteral("SP"), QStringLiteral("123")};
                 for (int i = 0; i < 7; ++i)
                     n.Transp.Reboque.New() = {{}, QStringLiteral("REB%1A00").arg(i), QStringLiteral("ZZ"), {}};
             },
             QStringLiteral("<transp><modFrete>9</modFrete><veicTransp><placa>ABC1D23</placa><UF>SP</UF>"
                            "<RNTC>123</RNTC></veicTransp>") +
                 [] {
                     // The expected trailers are produced by a lambda called on the spot, with
                     // plates from REB0A00 to REB6A00, numbered by the same counter values as in
                     // the change above.
                     QString r;
                     for (int i = 0; i < 7; ++i)
                         r += QStringLiteral("<reboque><placa>REB%1A00</placa><UF>ZZ</UF></reboque>").arg(i);
                     return r;
                 }() + QStringLiteral("</transp>"),
             [&] {
                 // Eight alerts in total: the one for the list comes first, since the number is
                 // checked before the entries are written, followed by seven for the UF.
                 QStringList a{Alerta("X22", "reboque", QStringLiteral("Reboque"), Ocorrencias(5))};
                 for (int i = 0; i < 7; ++i)
                     a << Alerta("X24", "UF", descUF, kInvalido);
                 return a;
             }(),
             false},
            {"wagon, ferry and volumes with their seals",
             [](TNFe& n, TNFeXmlWriter&) {
                 n.Transp.vagao = QStringLiteral("VG-1");
                 TVolCollectionItem& v = n.Transp.Vol.New();
                 // Weights are written with three decimals, 10.500 and 11.000, and each seal gets
                 // a lacres element of its own instead of sharing one.
                 v.qVol = 2;
                 v.esp = QStringLiteral("CAIXA");
                 v.pesoL = M(10.5);
                 v.pesoB = 11;
                 v.Lacres.New().nLacre = QStringLiteral("L1");
                 v.Lacres.New().nLacre = QStringLiteral("L2");
                 // A volume with nothing but its number still writes its quantity, as 0. The other
                 // empty fields are left out.
                 n.Transp.Vol.New().nVol = QStringLiteral("9");
             },
             QStringLiteral("<transp><modFrete>9</modFrete><vagao>VG-1</vagao><vol><qVol>2</qVol><esp>CAIXA</esp>"
                            "<pesoL>10.500</pesoL><pesoB>11.000</pesoB><lacres><nLacre>L1</nLacre></lacres>"
                            "<lacres><nLacre>L2</nLacre></lacres></vol><vol><qVol>0</qVol><nVol>9</nVol></vol>"
                            "</transp>"),
             {}},
        });
}

// ---- cobr -----------------------------------------------------------------------------------------

TEST_F(NFeXmlWriterTotaisTest, BillingGroupByInvoiceDuplicatesAndOption)
{
    // Appends the given number of duplicates, numbered with three digits and leading zeros from
    // 001, all due on the same day and worth 1.00. The count is captured by value because the
    // returned lambda outlives the call.
    auto duplicatas = [](int quantas) {
        return [quantas](TNFe& n, TNFeXmlWriter&) {
            for (int i = 1; i <= quantas; ++i)
                n.Cobr.Dup.New() = {{}, QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')),
                                    DataHora(2025, 4, 10), 1};
        };
    };
    QString tresDups;
    // The prefix "00" in the literal fits because the numbers run from 1 to 3. From 10 onwards it
    // would no longer agree with the three-digit padding used by duplicatas.
    for (int i = 1; i <= 3; ++i)
        tresDups += QStringLiteral("<dup><nDup>00%1</nDup><dVenc>2025-04-10</dVenc><vDup>1.00</vDup></dup>").arg(i);
    ConferirCasos(
        "cobr",
        {
            {"nothing to bill: no group", [](TNFe&, TNFeXmlWriter&) {}, QString(), {}},
            {"three duplicates and no invoice", duplicatas(3), QStringLiteral("<cobr>") + tresDups +
                                                                   QStringLiteral("</cobr>"),
             {}},
            {"invoice number only, fields optional",
             [](TNFe& n, TNFeXmlWriter& w) {
                 n.Cobr.Fat.nFat = QStringLiteral("123");
                 // The option is reached through TNFeXmlWriterOptions, hence the cast of the
                 // reference that Opcoes() returns. A static_cast does no check at run time, so
                 // this needs the writer's options object to be of that type.
                 static_cast<TNFeXmlWriterOptions&>(w.Opcoes()).CamposFatObrigatorios = false;
             },
             QStringLiteral("<cobr><fat><nFat>123</nFat></fat></cobr>"),
             {}},
            {"invoice number only, fields mandatory at 4.00",
             [](TNFe& n, TNFeXmlWriter&) { n.Cobr.Fat.nFat = QStringLiteral("123"); },
             QStringLiteral("<cobr><fat><nFat>123</nFat><vOrig>0.00</vOrig><vDesc>0.00</vDesc><vLiq>0.00</vLiq>"
                            "</fat></cobr>"),
             {}},
            {"invoice values only, number mandatory and empty",
             [](TNFe& n, TNFeXmlWriter&) { n.Cobr.Fat.vLiq = 3; },
             QStringLiteral("<cobr><fat><nFat></nFat><vOrig>0.00</vOrig><vDesc>0.00</vDesc><vLiq>3.00</vLiq>"
                            "</fat></cobr>"),
             {Alerta("Y03", "nFat", QStringLiteral("Número da fatura"), kNenhum)},
             false},
            {"before 4.00 the invoice and duplicate fields are optional",
             [&](TNFe& n, TNFeXmlWriter& w) {
                 n.infNFe.Versao = 3.1;
                 n.Cobr.Fat.vOrig = 3;
                 // One duplicate is added by the helper and then stripped of number and due date.
                 // At 3.10 both are optional, so only vDup remains and no alert is expected; the
                 // invoice likewise shows nothing but its original value.
                 duplicatas(1)(n, w);
                 n.Cobr.Dup[0].nDup.clear();
                 n.Cobr.Dup[0].dVenc = QDateTime();
             },
             QStringLiteral("<cobr><fat><vOrig>3.00</vOrig></fat><dup><vDup>1.00</vDup></dup></cobr>"),
             {},
             false},
        });

    TNFe nfe;
    PreencherNFe55(nfe);
    EscritorImpostosFixos w(nfe);
    // Called directly with model and writer, in the same order as in ConferirCasos. One duplicate
    // above the limit of 120 gives one alert, and all 121 are written.
    duplicatas(121)(nfe, w);
    EXPECT_EQ(Trecho(Gerar(w), QStringLiteral("cobr")).count(QLatin1String("<dup>")), 121);
    EXPECT_EQ(S(w.ListaDeAlertas()),
              S(QStringList{Alerta("Y07", "dup", QStringLiteral("Numero do item"), Ocorrencias(120))}));
}

// ---- pag ------------------------------------------------------------------------------------------

TEST_F(NFeXmlWriterTotaisTest, PaymentGroupShapeByVersionModelAndCard)
{
    // The fragments are endings of infNFe that begin at the closing transp tag. They fix what the
    // payment group contains and also that it follows transport directly and that nothing comes
    // after it.
    ConferirCasos(
        "infNFe",
        {
            {"cash 50,00 on 42,30: one detPag and the change",
             [](TNFe& n, TNFeXmlWriter&) {
                 // The change is the difference 50.00 - 42.30 = 7.70. It is stated in the model
                 // and written as given, inside pag but after the last detPag. ipVista is written
                 // as 0.
                 n.pag[0].indPag = TnfIndicadorPagamento::ipVista;
                 n.pag[0].vPag = 50;
                 n.pag.vTroco = M(7.70);
             },
             QStringLiteral("</transp><pag><detPag><indPag>0</indPag><tPag>01</tPag><vPag>50.00</vPag></detPag>"
                            "<vTroco>7.70</vTroco></pag></infNFe>"),
             {}},
            {"two payments, a card one with its data, no change",
             [](TNFe& n, TNFeXmlWriter&) {
                 n.pag[0].vPag = 1;
                 TpagCollectionItem& c = n.pag.New();
                 c.tPag = TnfFormaPagamento::fpCartaoCredito;
                 c.vPag = 2;
                 // The integration type is what opens the card group; the next case has a card
                 // brand and an authorisation code without it and gets none. The cash payment
                 // beside it shows that card data belongs to a single detPag.
                 c.tpIntegra = TtpIntegra::tiPagNaoIntegrado;
                 c.CNPJ = QStringLiteral("11222333000181");
                 c.tBand = TnfBandeiraCartao::bcVisa;
                 c.cAut = QStringLiteral("AUT123");
                 c.idTermPag = QStringLiteral("T1");
             },
             QStringLiteral("</transp><pag><detPag><tPag>01</tPag><vPag>1.00</vPag></detPag><detPag><tPag>03</tPag>"
                            "<vPag>2.00</vPag><card><tpIntegra>2</tpIntegra><CNPJ>11222333000181</CNPJ>"
                            "<tBand>01</tBand><cAut>AUT123</cAut><idTermPag>T1</idTermPag></card></detPag></pag>"
                            "</infNFe>"),
             {}},
            {"card data without integration type: no card",
             [](TNFe& n, TNFeXmlWriter&) {
                 // Brand and authorisation code are dropped without an alert because no
                 // integration type is set. Description and payment date are fields of detPag
                 // itself, so they are written all the same, one before the amount and one after
                 // it.
                 n.pag[0].tBand = TnfBandeiraCartao::bcElo;
                 n.pag[0].cAut = QStringLiteral("AUT123");
                 n.pag[0].dPag = DataHora(2025, 3, 10);
                 n.pag[0].xPag = QStringLiteral("ESPECIE");
             },
             QStringLiteral("</transp><pag><detPag><tPag>01</tPag><xPag>ESPECIE</xPag><vPag>3.00</vPag>"
                            "<dPag>2025-03-10</dPag></detPag></pag></infNFe>"),
             {}},
            {"only the UF of the transaction: the CNPJ is written empty",
             [](TNFe& n, TNFeXmlWriter&) { n.pag[0].UFPag = QStringLiteral("SP"); },
             QStringLiteral("</transp><pag><detPag><tPag>01</tPag><vPag>3.00</vPag><CNPJPag></CNPJPag><UFPag>SP</UFPag>"
                            "</detPag></pag></infNFe>"),
             {Alerta("YA03c", "CNPJPag", QStringLiteral("CNPJ Transacional do Pagamento"), kNenhum)},
             false},
            {"no payment at all: pag holds only the change", [](TNFe& n, TNFeXmlWriter&) { n.pag.Clear(); },
             QStringLiteral("</transp><pag></pag></infNFe>"),
             {},
             false},
            {"layout 3.10 NF-e: no payment group",
             [](TNFe& n, TNFeXmlWriter&) {
                 n.infNFe.Versao = 3.1;
                 // Two payments are present, so the missing group is due to model and version and
                 // not to an empty list. The NFC-e of the same version, further down, does write
                 // its payments.
                 n.pag.New() = n.pag[0];
             },
             QStringLiteral("</transp></infNFe>"),
             {},
             false},
        },
        [](TNFe& n) {
            PreencherNFe55(n);
            // With the totals cleared, the payments in these cases match no document total. The
            // expected output shows that the amounts are written from the payment list as they
            // stand.
            n.Total.ICMSTot = TICMSTot();
        });

    // layout 3.10 NFC-e: one pag per payment, without indPag, detPag or the change
    TNFe nfce;
    PreencherNFCe65(nfce);
    nfce.infNFe.Versao = 3.1;
    // Set before the payment is copied, so both payments have an indPag. Neither may show it, and
    // the change of 1 must be missing too: at 3.10 the pag element holds the payment itself,
    // repeated once per payment.
    nfce.pag[0].indPag = TnfIndicadorPagamento::ipPrazo;
    nfce.pag.New() = nfce.pag[0];
    nfce.pag[1].tPag = TnfFormaPagamento::fpCartaoDebito;
    nfce.pag.vTroco = 1;
    EscritorImpostosFixos w(nfce);
    EXPECT_TRUE(Gerar(w).contains(QStringLiteral("</transp><pag><tPag>01</tPag><vPag>3.00</vPag></pag>"
                                                  "<pag><tPag>04</tPag><vPag>3.00</vPag></pag></infNFe>")));

    // 101 payments: all written, one alert without a description
    TNFe nfe;
    PreencherNFe55(nfe);
    // Together with the base document's payment the 100 copies make 101, one above the limit. The
    // alert has an empty description, which the comparison expects as well.
    for (int i = 0; i < 100; ++i)
        nfe.pag.New() = nfe.pag[0];
    EscritorImpostosFixos w2(nfe);
    EXPECT_EQ(Gerar(w2).count(QLatin1String("<detPag>")), 101);
    EXPECT_EQ(S(w2.ListaDeAlertas()), S(QStringList{Alerta("YA01", "pag", QString(), Ocorrencias(100))}));
}

// ---- infIntermed, infAdic, exporta, compra, cana -----------------------------------------------------

TEST_F(NFeXmlWriterTotaisTest, ClosingGroupsInTheirOrder)
{
    // Fragments that begin at the closing pag tag and run to the end of infNFe fix the order of
    // the closing groups and the absence of anything between or after them.
    ConferirCasos(
        "infNFe",
        {
            {"nothing to close with", [](TNFe&, TNFeXmlWriter&) {}, QStringLiteral("</pag></infNFe>"), {}},
            {"each closing group once",
             [](TNFe& n, TNFeXmlWriter&) {
                 n.infIntermed = {{}, QStringLiteral("11222333000181"), QStringLiteral("LOJA-1")};
                 // The ampersand must come out escaped as an entity, since the raw character would
                 // break the XML.
                 n.InfAdic.infCpl = QStringLiteral("OBRIGADO & VOLTE SEMPRE");
                 n.InfAdic.obsCont.New() = {{}, QStringLiteral("Pedido"), QStringLiteral("A-1")};
                 n.InfAdic.obsFisco.New() = {{}, QStringLiteral("Regime"), QStringLiteral("B")};
                 // One process without an act and one with it: taNenhum leaves tpAto out, while
                 // taTermoAcordo is written as 08.
                 n.InfAdic.procRef.New() = {{}, QStringLiteral("P1"), TnfIndicadorProcesso::ipSEFAZ, TtpAto::taNenhum};
                 n.InfAdic.procRef.New() = {{}, QStringLiteral("P2"), TnfIndicadorProcesso::ipOutros,
                                            TtpAto::taTermoAcordo};
                 // The two empty slots are the boarding UF and place of the older layouts. They
                 // are filled in the 3.00 case below, where they are the ones written.
                 n.exporta = {{}, {}, {}, QStringLiteral("SP"), QStringLiteral("SANTOS"), QStringLiteral("PORTO")};
                 n.compra = {{}, {}, QStringLiteral("PED-9"), {}};
                 n.cana.safra = QStringLiteral("2024/2025");
                 n.cana.ref = QStringLiteral("03/2025");
                 n.cana.fordia.New() = {{}, 1, 10};
                 // Only the month's quantity is set. The previous and general quantities are still
                 // written, as zeros with ten decimals, so the writer does not derive them from
                 // the daily supply.
                 n.cana.qTotMes = 10;
                 n.cana.deduc.New() = {{}, QStringLiteral("TAXA"), 1};
                 n.cana.vFor = 100;
                 n.cana.vTotDed = 1;
                 n.cana.vLiqFor = 99;
             },
             QStringLiteral(
                 "</pag><infIntermed><CNPJ>11222333000181</CNPJ><idCadIntTran>LOJA-1</idCadIntTran></infIntermed>"
                 "<infAdic><infCpl>OBRIGADO &amp; VOLTE SEMPRE</infCpl><obsCont xCampo=\"Pedido\"><xTexto>A-1</xTexto>"
                 "</obsCont><obsFisco xCampo=\"Regime\"><xTexto>B</xTexto></obsFisco><procRef><nProc>P1</nProc>"
                 "<indProc>0</indProc></procRef><procRef><nProc>P2</nProc><indProc>9</indProc><tpAto>08</tpAto>"
                 "</procRef></infAdic><exporta><UFSaidaPais>SP</UFSaidaPais><xLocExporta>SANTOS</xLocExporta>"
                 "<xLocDespacho>PORTO</xLocDespacho></exporta><compra><xPed>PED-9</xPed></compra><cana>"
                 "<safra>2024/2025</safra><ref>03/2025</ref><forDia dia=\"1\"><qtde>10.0000000000</qtde></forDia>"
                 "<qTotMes>10.0000000000</qTotMes><qTotAnt>0.0000000000</qTotAnt><qTotGer>0.0000000000</qTotGer>"
                 "<deduc><xDed>TAXA</xDed><vDed>1.00</vDed></deduc><vFor>100.00</vFor><vTotDed>1.00</vTotDed>"
                 "<vLiqFor>99.00</vLiqFor></cana></infNFe>"),
             {}},
            {"layout 3.00 NF-e: no payment, no intermediary, export by the old tags",
             [](TNFe& n, TNFeXmlWriter&) {
                 n.infNFe.Versao = 3.0;
                 n.infIntermed.CNPJ = QStringLiteral("11222333000181");
                 // Both generations of export fields are filled. At 3.00 only UFEmbarq and
                 // xLocEmbarq may appear, so the version selects the fields and not which of them
                 // have a value.
                 n.exporta = {{}, QStringLiteral("RJ"), QStringLiteral("RIO"), QStringLiteral("SP"),
                              QStringLiteral("SANTOS"), QStringLiteral("PORTO")};
             },
             QStringLiteral("</transp><exporta><UFEmbarq>RJ</UFEmbarq><xLocEmbarq>RIO</xLocEmbarq></exporta></infNFe>"),
             {},
             false},
            {"export from an unknown UF without its place",
             [](TNFe& n, TNFeXmlWriter&) { n.exporta.UFSaidaPais = QStringLiteral("XX"); },
             QStringLiteral("</pag><exporta><UFSaidaPais>XX</UFSaidaPais><xLocExporta></xLocExporta></exporta>"
                            "</infNFe>"),
             {Alerta("ZA02", "UFSaidaPais", QStringLiteral("Sigla da UF onde ocorrerá o embarque dos produtos"),
                     kInvalido),
              Alerta("ZA03", "xLocExporta", QStringLiteral("Local onde ocorrerá o embarque dos produtos"), kNenhum)},
             false},
            {"observation field names: too long, empty",
             [](TNFe& n, TNFeXmlWriter&) {
                 // This name has 25 letters and is expected in full: a name that is too long is
                 // reported but not cut.
                 n.InfAdic.obsCont.New() = {{}, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY"), QStringLiteral("T")};
                 // A name of one space counts as empty for the alert, yet the attribute keeps the
                 // space as it was given.
                 n.InfAdic.obsFisco.New() = {{}, QStringLiteral(" "), QStringLiteral("U")};
             },
             QStringLiteral("</pag><infAdic><obsCont xCampo=\"ABCDEFGHIJKLMNOPQRSTUVWXY\"><xTexto>T</xTexto>"
                            "</obsCont><obsFisco xCampo=\" \"><xTexto>U</xTexto></obsFisco></infAdic></infNFe>"),
             {Alerta("ZO5", "xCampo", QStringLiteral("Identificação do Campo"), kMaior),
              Alerta("ZO8", "xCampo", QStringLiteral("Identificação do Campo"), kNenhum)},
             false},
        });
}

TEST_F(NFeXmlWriterTotaisTest, ListLimitsOfTheClosingGroups)
{
    // The limits are tested as a table of their own because each list is filled twice, with
    // different numbers of entries, which Caso has no place for.
    struct CasoLimite
    {
        const char* nome;
        std::function<void(TNFe&, int)> encher;
        int limite;
        // Text that occurs once per entry. It ends in a space for elements with an attribute, such
        // as obsCont and forDia, and in a bracket for the others; closing tags do not match in
        // either form.
        const char* elemento;
        QString alerta;
    };
    const std::vector<CasoLimite> casos = {
        {"obsCont", [](TNFe& n, int q) {
             for (int i = 0; i < q; ++i)
                 n.InfAdic.obsCont.New() = {{}, QStringLiteral("C"), QStringLiteral("T")};
         },
         10, "<obsCont ",
         Alerta("Z04", "obsCont", QStringLiteral("Observações de interesse do Contribuite"), Ocorrencias(10))},
        {"obsFisco", [](TNFe& n, int q) {
             for (int i = 0; i < q; ++i)
                 n.InfAdic.obsFisco.New() = {{}, QStringLiteral("C"), QStringLiteral("T")};
         },
         10, "<obsFisco ",
         Alerta("Z07", "obsFisco", QStringLiteral("Observações de interesse do Fisco"), Ocorrencias(10))},
        {"procRef", [](TNFe& n, int q) {
             for (int i = 0; i < q; ++i)
                 n.InfAdic.procRef.New().nProc = QStringLiteral("P");
         },
         100, "<procRef>", Alerta("Z10", "procRef", QStringLiteral("Processo referenciado"), Ocorrencias(100))},
        {"forDia", [](TNFe& n, int q) {
             // Days are numbered from 1, so the run above the limit reaches day 32. The limit
             // alert is still the only one expected, which means that the day number itself is not
             // reported.
             for (int i = 0; i < q; ++i)
                 n.cana.fordia.New() = {{}, i + 1, 1};
         },
         31, "<forDia ",
         Alerta("ZC04", "forDia", QStringLiteral("Grupo de Fornecimento diário de cana"), Ocorrencias(31))},
        {"deduc", [](TNFe& n, int q) {
             for (int i = 0; i < q; ++i)
                 n.cana.deduc.New() = {{}, QStringLiteral("TAXA"), 1};
         },
         10, "<deduc>",
         Alerta("ZC10", "deduc", QStringLiteral("Grupo de Deduções – Taxas e Contribuições"), Ocorrencias(10))},
    };
    for (const CasoLimite& c : casos) {
        // Tests both sides of the boundary. With a limit of 10, ten entries must give no alert and
        // eleven exactly one.
        for (const int quantos : {c.limite, c.limite + 1}) {
            SCOPED_TRACE(std::string(c.nome) + " " + std::to_string(quantos));
            TNFe nfe;
            PreencherNFe55(nfe);
            c.encher(nfe, quantos);
            EscritorImpostosFixos w(nfe);
            // The count is the same on both sides of the limit: surplus entries are written too,
            // never cut off.
            EXPECT_EQ(Gerar(w).count(QLatin1String(c.elemento)), quantos);
            EXPECT_EQ(S(w.ListaDeAlertas()), quantos > c.limite ? S(QStringList{c.alerta}) : "");
        }
    }
}

// ---- infRespTec -----------------------------------------------------------------------------------

TEST_F(NFeXmlWriterTotaisTest, TechnicalContactWithTheHashOfItsSecurityCode)
{
    const QString csrt = QStringLiteral("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO");
    // printf '%s%s' "$CSRT" "$KEY" | openssl sha1 -binary | base64
    const QString hash = QStringLiteral("iZMO5V/FBbGvDEiuP76S0nTBmnk=");
    // Ends before the closing tag, so that cases with a code can append idCSRT and hashCSRT and
    // the others just close the group.
    const QString contato = QStringLiteral("<infRespTec><CNPJ>11222333000181</CNPJ><xContato>SUPORTE TOLV</xContato>"
                                           "<email>suporte@example.com</email><fone>1133334444</fone>");
    ConferirCasos(
        "infRespTec",
        {
            {"no CNPJ: no group",
             [](TNFe& n, TNFeXmlWriter&) { n.infRespTec.CNPJ.clear(); }, QString(), {}},
            {"contact without a security code", [](TNFe&, TNFeXmlWriter&) {},
             contato + QStringLiteral("</infRespTec>"),
             {}},
            {"code id 3 and the code: id as two digits and the hash of code and key",
             [&](TNFe&, TNFeXmlWriter& w) {
                 // The id opens both elements and is padded to two digits, 3 becoming 03. The
                 // expected hash holds for the key of the base document, so it changes with any
                 // field that enters the access key.
                 w.IdCSRT = 3;
                 w.CSRT = csrt;
             },
             contato + QStringLiteral("<idCSRT>03</idCSRT><hashCSRT>") + hash +
                 QStringLiteral("</hashCSRT></infRespTec>"),
             {}},
            {"code id 0: neither element even with a code",
             [&](TNFe&, TNFeXmlWriter& w) { w.CSRT = csrt; }, contato + QStringLiteral("</infRespTec>"),
             {}},
            {"the model's own id and hash are not read",
             [](TNFe& n, TNFeXmlWriter&) {
                 // Id and hash come from the writer's own properties. Filling the model's fields
                 // must have no effect, otherwise a stale hash could end up in a document with a
                 // different key.
                 n.infRespTec.idCSRT = 5;
                 n.infRespTec.hashCSRT = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAA=");
             },
             contato + QStringLiteral("</infRespTec>"),
             {}},
            {"a CNPJ with a wrong check digit and no contact data: still written",
             [](TNFe& n, TNFeXmlWriter&) { n.infRespTec = {{}, QStringLiteral("11222333000182"), {}, {}, {}, 0, {}}; },
             QStringLiteral("<infRespTec><CNPJ>11222333000182</CNPJ><xContato></xContato><email></email><fone></fone>"
                            "</infRespTec>"),
             {Alerta("#82", "CNPJ", QStringLiteral("CNPJ(MF)"), kInvalido),
              Alerta("#083", "xContato", QStringLiteral("Nome da pessoa a ser contatada"), kNenhum),
              Alerta("#084", "email", QStringLiteral("Endereço de E-mail"), kNenhum),
              Alerta("#085", "fone", QStringLiteral("Telefone"), kNenhum)},
             false},
            {"layout 3.10: none", [](TNFe& n, TNFeXmlWriter&) { n.infNFe.Versao = 3.1; }, QString(), {}, false},
        },
        [](TNFe& n) {
            PreencherNFe55(n);
            // Sets the contact that the cases share. Id and hash stay empty, as the writer
            // supplies them.
            n.infRespTec = {{}, QStringLiteral("11222333000181"), QStringLiteral("SUPORTE TOLV"),
                            QStringLiteral("suporte@example.com"), QStringLiteral("1133334444"), 0, {}};
        });

    TNFe nfe;
    PreencherNFe55(nfe);
    nfe.infRespTec.CNPJ = QStringLiteral("11222333000181");
    EscritorImpostosFixos w(nfe);
    w.IdCSRT = 3;
    w.CSRT = csrt;
    const QString xml = Gerar(w);
    // The hash expected above was computed with this key. If the base document changed its key,
    // this check would fail too and point to the cause.
    EXPECT_EQ(w.ChaveNFe(), kChave55);
    // Only the hash may leave the writer. The code itself must appear neither in the XML nor, as
    // checked next, in an alert text.
    EXPECT_FALSE(xml.contains(csrt));
    // Joining the alerts into one string lets a single search cover all of them, however many
    // there are.
    EXPECT_FALSE(w.ListaDeAlertas().join(QString()).contains(csrt));
}

// ---- protNFe --------------------------------------------------------------------------------------

TEST_F(NFeXmlWriterTotaisTest, ProtocolGoesAfterTheSignedDocumentInsideNfeProc)
{
    TNFe nfe;
    PreencherNFe55(nfe);
    Assinar(nfe);
    // The model holds the authority's answer beside the invoice. The fields set here reappear one
    // by one in the expected infProt.
    TProcNFe& p = nfe.procNFe;
    p.tpAmb = TFiscalTipoAmbiente::taHomologacao;
    p.verAplic = QStringLiteral("SP_NFE_PL009_V4");
    p.chNFe = kChave55;
    p.dhRecbto = DataHora(2025, 3, 10, 14, 31, 5);
    // The protocol number decides whether the protocol is written at all: the last part of this
    // test clears it and leaves the other fields as they are.
    p.nProt = QStringLiteral("135250000000001");
    p.digVal = QStringLiteral("q83UQkfR9F6B4bsWx8TfzEQfuO0=");
    p.cStat = 100;
    p.xMotivo = QStringLiteral("Autorizado o uso da NF-e");
    EscritorImpostosFixos w(nfe);
    // Trimmed because the checks below look at the very first and the very last characters.
    const QString xml = Gerar(w).trimmed();

    const QString protocolo = QStringLiteral(
        "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><chNFe>") +
        kChave55 +
        QStringLiteral("</chNFe><dhRecbto>2025-03-10T14:31:05-03:00</dhRecbto><nProt>135250000000001</nProt>"
                       "<digVal>q83UQkfR9F6B4bsWx8TfzEQfuO0=</digVal><cStat>100</cStat>"
                       "<xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe>");
    // Attribute order has no meaning in XML, so both orders of xmlns and versao on the root are
    // accepted.
    EXPECT_TRUE(xml.startsWith(QLatin1String("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                                             "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">")) ||
                xml.startsWith(QLatin1String("<nfeProc versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">")))
        << S(xml.left(200));
    // The protocol must come after the closing NFe tag and thus outside the signed document, where
    // adding it leaves the signed content unchanged.
    EXPECT_TRUE(xml.endsWith(QStringLiteral("</Signature></NFe>") + protocolo + QStringLiteral("</nfeProc>")))
        << S(xml.right(600));
    EXPECT_EQ(S(w.ListaDeAlertas()), "");
    // The root is nfeProc here and not NFe, so the schema of the processed document is named
    // explicitly.
    EXPECT_EQ(S(ErrosEsquema(xml, "procNFe_v4.00.xsd")), "");

    // before 3.10 the receipt time has no offset
    nfe.infNFe.Versao = 3.0;
    EXPECT_TRUE(Gerar(w).contains(QLatin1String("<protNFe versao=\"3.00\"><infProt><tpAmb>2</tpAmb>")));
    // Reads the document left by the run just before instead of generating it again. The time is
    // the same as above, 14:31:05, but without the -03:00.
    EXPECT_TRUE(Trecho(w.Document()->Xml(), QStringLiteral("protNFe"))
                    .contains(QLatin1String("<dhRecbto>2025-03-10T14:31:05</dhRecbto>")));

    // without a protocol number: no protNFe and NFe is the root
    nfe.infNFe.Versao = 4.0;
    nfe.procNFe.nProt.clear();
    const QString semProtocolo = Gerar(w);
    EXPECT_TRUE(semProtocolo.startsWith(QLatin1String("<NFe ")));
    EXPECT_FALSE(semProtocolo.contains(QLatin1String("protNFe")));
}

// ---- whole documents --------------------------------------------------------------------------------

namespace {

// Used for references to other documents. Its check digit is correct, which matters because the
// complete documents must not raise any alert.
const QString kChaveReferenciada = QStringLiteral("35250311222333000181550010000001001102030401");

// Goods of the normal regime: ICMS 00, IPI 50, PIS and COFINS 01, IBS/CBS 000.
void ImpostosMercadoria(TImposto& i)
{
    // Half of the 1.90 that the complete NF-e gives as its total, since two of its items are
    // filled by this function.
    i.vTotTrib = M(0.95);
    i.ICMS.CST = TCSTIcms::cst00;
    i.ICMS.modBC = TnfDeterminacaoBaseIcms::dbiValorOperacao;
    // The amounts match base and rate: 18 % of 3 is 0.54 of ICMS and 5 % is 0.15 of IPI. For PIS,
    // 1.65 % gives 0.0495, rounded to 0.05, and for COFINS 7.6 % gives 0.228, rounded to 0.23.
    i.ICMS.vBC = 3;
    i.ICMS.pICMS = 18;
    i.ICMS.vICMS = M(0.54);
    i.IPI.CST = TnfCstIpi::ipi50;
    i.IPI.cEnq = QStringLiteral("999");
    i.IPI.vBC = 3;
    i.IPI.pIPI = 5;
    i.IPI.vIPI = M(0.15);
    i.PIS.CST = TCSTPis::pis01;
    i.PIS.vBC = 3;
    i.PIS.pPIS = M(1.65);
    i.PIS.vPIS = M(0.05);
    i.COFINS.CST = TCSTCofins::cof01;
    i.COFINS.vBC = 3;
    i.COFINS.pCOFINS = M(7.6);
    i.COFINS.vCOFINS = M(0.23);
    PreencherIBSCBS(i.IBSCBS);
}

// An NF-e with a group of every builder family: header with references, government purchase
// and advance payments, every party, goods, a service and a fuel item, all totals, carrier with
// retention, vehicle, trailer and sealed volumes, billing, card payment with change, intermediary,
// additional data, export, purchase, sugar cane, technical contact and agricultural data.
void PreencherNFeCompleta(TNFe& nfe)
{
    PreencherNFe55(nfe);
    // The goods items use a CST for ICMS, which belongs to the normal regime. The NFC-e below uses
    // a CSOSN instead.
    nfe.Emit.CRT = TnfCRT::crtRegimeNormal;
    nfe.Emit.xFant = QStringLiteral("LOJA EXEMPLO");
    nfe.Ide.dSaiEnt = DataHora(2025, 3, 10, 15, 0, 0);
    nfe.Ide.indIntermed = TindIntermed::iiOperacaoComIntermediador;
    nfe.Ide.NFref.New().refNFe = kChaveReferenciada;
    // Body and operation are both set, so this one line adds gCompraGov to ide and also makes the
    // items with a rates group write the zero reductions and gTribCompraGov.
    nfe.Ide.gCompraGov = {{}, TtpEnteGov::tcgMunicipios, 10, TtpOperGov::togFornecimento};
    nfe.Ide.gPagAntecipado.New().refNFe = kChaveReferenciada;
    nfe.Dest.Email = QStringLiteral("cliente@example.com");

    TRetirada& r = nfe.Retirada;
    r.CNPJCPF = QStringLiteral("11222333000181");
    r.xNome = QStringLiteral("DEPOSITO");
    r.xLgr = QStringLiteral("RUA B"), r.nro = QStringLiteral("2"), r.xBairro = QStringLiteral("BRAS");
    r.cMun = 3550308, r.xMun = QStringLiteral("SAO PAULO"), r.UF = QStringLiteral("SP");
    TEntrega& en = nfe.Entrega;
    en.CNPJCPF = QStringLiteral("12345678909");
    en.xNome = QStringLiteral("CONSUMIDOR DE TESTE");
    en.xLgr = QStringLiteral("RUA C"), en.nro = QStringLiteral("3"), en.xBairro = QStringLiteral("MOOCA");
    en.cMun = 3550308, en.xMun = QStringLiteral("SAO PAULO"), en.UF = QStringLiteral("SP");
    nfe.autXML.New().CNPJCPF = QStringLiteral("11222333000181");

    // This reference is used before the next New() on the list. The service and fuel items below
    // are each filled completely in the same way before another is added.
    TDetCollectionItem& mercadoria = nfe.Det[0];
    TRastroCollectionItem& lote = mercadoria.Prod.rastro.New();
    lote.nLote = QStringLiteral("L1"), lote.qLote = 2, lote.dFab = DataHora(2025, 1, 1), lote.dVal = DataHora(2026, 1, 1);
    TMedCollectionItem& med = mercadoria.Prod.med.New();
    med.cProdANVISA = QStringLiteral("1234567890123"), med.vPMC = 10;
    ImpostosMercadoria(mercadoria.Imposto);
    mercadoria.infAdProd = QStringLiteral("LOTE L1");
    mercadoria.obsCont = {{}, QStringLiteral("Vendedor"), QStringLiteral("14")};
    mercadoria.vItem = 3;
    mercadoria.DFeReferenciado = {{}, kChaveReferenciada, 1};

    TDetCollectionItem& servico = nfe.Det.New();
    PreencherItem(servico, 2);
    TImposto& s = servico.Imposto;
    // The service item has ISSQN where the goods have ICMS and IPI, so both branches occur in one
    // document. The tax is 5 % of 3, that is 0.15.
    s.ISSQN.cSitTrib = TnfISSQNcSitTrib::ISSQNcSitTribNORMAL;
    s.ISSQN.cListServ = QStringLiteral("14.01");
    s.ISSQN.vBC = 3, s.ISSQN.vAliq = 5, s.ISSQN.vISSQN = M(0.15), s.ISSQN.cMunFG = 3550308;
    s.ISSQN.indISS = TnfindISS::iiExigivel;
    s.ISSQN.indIncentivo = TindIncentivo::iiNao;
    s.PIS.CST = TCSTPis::pis07;
    s.COFINS.CST = TCSTCofins::cof07;
    PreencherIBSCBS(s.IBSCBS, TCSTIBSCBS::cst200);
    // Base 3, rate 1 % and plain credit 0.03, with the suspended credit at zero and the CBS part
    // empty. The same 0.03 returns in the totals as vCredPres.
    s.IBSCBS.gCredPresOper = {{}, 3, TcCredPres::cp01, {{}, 1, M(0.03).toDouble(), 0}, {}};

    TDetCollectionItem& combustivel = nfe.Det.New();
    PreencherItem(combustivel, 3);
    combustivel.Prod.NCM = QStringLiteral("27111910");
    combustivel.Prod.comb.cProdANP = 210203001;
    combustivel.Prod.comb.descANP = QStringLiteral("GLP");
    combustivel.Prod.comb.pGLP = 100;
    combustivel.Prod.comb.UFcons = QStringLiteral("SP");
    ImpostosMercadoria(combustivel.Imposto);
    TIBSCBS& mono = combustivel.Imposto.IBSCBS;
    // Replaces the CST that ImpostosMercadoria has just set and keeps its classification, without
    // which nothing would be written. The rates group filled there remains in the model; with 620
    // the monophase group is written in its place.
    mono.CST = TCSTIBSCBS::cst620;
    // Quantity 2 with unit rates 1.5 and 0.5 gives 3 of IBS and 1 of CBS. The item totals below
    // and gMono in the document totals repeat these two amounts.
    mono.gIBSCBSMono.gMonoPadrao = {{}, 2, 1.5, 0.5, 3, 1};
    mono.gIBSCBSMono.vTotIBSMonoItem = 3;
    mono.gIBSCBSMono.vTotCBSMonoItem = 1;
    // A full return: 100 % of this item's IPI of 0.15, which is also the vIPIDevol of the totals.
    combustivel.pDevol = 100;
    combustivel.vIPIDevol = M(0.15);

    TTotal& t = nfe.Total;
    // Sums over the items: two goods items with a base of 3 give 6, their ICMS 1.08, IPI 0.30, PIS
    // 0.10 and COFINS 0.46, and three items of 3 give vProd 9. The document total is 9.00 + 0.30 +
    // 0.15 of returned IPI = 9.45.
    t.ICMSTot.vBC = 6, t.ICMSTot.vICMS = M(1.08), t.ICMSTot.vProd = 9, t.ICMSTot.vIPI = M(0.30);
    t.ICMSTot.vIPIDevol = M(0.15), t.ICMSTot.vPIS = M(0.10), t.ICMSTot.vCOFINS = M(0.46);
    t.ICMSTot.vNF = M(9.45), t.ICMSTot.vTotTrib = M(1.90);
    t.ISSQNtot.vServ = 3, t.ISSQNtot.vBC = 3, t.ISSQNtot.vISS = M(0.15), t.ISSQNtot.dCompet = DataHora(2025, 3, 10);
    t.ISSQNtot.cRegTrib = TRegTribISSQN::RTISSNenhum;
    t.retTrib.vRetPIS = M(0.02);
    // Two items, the first goods item and the service, have a rates group with a base of 100,
    // hence 200, 0.2 of state IBS and 1.8 of CBS. The fuel item counts only in gMono, with 3 and
    // 1.
    t.IBSCBSTot.vBCIBSCBS = 200;
    t.IBSCBSTot.gIBS.gIBSUFTot.vIBSUF = 0.2;
    t.IBSCBSTot.gIBS.vIBS = 0.2;
    t.IBSCBSTot.gIBS.vCredPres = 0.03;
    t.IBSCBSTot.gCBS.vCBS = 1.8;
    t.IBSCBSTot.gMono.vIBSMono = 3;
    t.IBSCBSTot.gMono.vCBSMono = 1;
    t.vNFTot = 12.45;

    TTransp& tr = nfe.Transp;
    tr.modFrete = TnfModalidadeFrete::mfContaEmitente;
    // The registration is given in lower case and must come out as ISENTO, which the list of
    // expected groups checks.
    tr.Transporta = {{}, QStringLiteral("11222333000181"), QStringLiteral("TRANSPORTES RAPIDOS"),
                     QStringLiteral("isento"), QStringLiteral("RUA A, 1"), QStringLiteral("SAO PAULO"),
                     QStringLiteral("SP")};
    // The retained ICMS is 12 % of the base of 10, that is 1.20.
    tr.retTransp = {{}, 10, 10, 12, M(1.2), QStringLiteral("5353"), 3550308};
    tr.veicTransp = {{}, QStringLiteral("ABC1D23"), QStringLiteral("SP"), QStringLiteral("12345678")};
    tr.Reboque.New() = {{}, QStringLiteral("XYZ9W87"), QStringLiteral("SP"), {}};
    TVolCollectionItem& vol = tr.Vol.New();
    vol.qVol = 1, vol.esp = QStringLiteral("CAIXA"), vol.pesoL = M(1.5), vol.pesoB = 2;
    vol.Lacres.New().nLacre = QStringLiteral("L-1");

    // Invoice and single duplicate both repeat the document total of 9.45.
    nfe.Cobr.Fat = {{}, QStringLiteral("123"), M(9.45), 0, M(9.45)};
    nfe.Cobr.Dup.New() = {{}, QStringLiteral("001"), DataHora(2025, 4, 10), M(9.45)};

    // Turns the base document's cash payment into a card payment instead of adding a second one.
    // The 10.00 paid less the total of 9.45 leaves the change of 0.55 set below.
    TpagCollectionItem& pag = nfe.pag[0];
    pag.indPag = TnfIndicadorPagamento::ipPrazo;
    pag.tPag = TnfFormaPagamento::fpCartaoCredito;
    pag.vPag = 10;
    pag.tpIntegra = TtpIntegra::tiPagIntegrado;
    pag.CNPJ = QStringLiteral("11222333000181");
    pag.tBand = TnfBandeiraCartao::bcMasterCard;
    pag.cAut = QStringLiteral("AUT-1");
    nfe.pag.vTroco = M(0.55);

    nfe.infIntermed = {{}, QStringLiteral("11222333000181"), QStringLiteral("LOJA-1")};
    nfe.InfAdic.infAdFisco = QStringLiteral("REGIME ESPECIAL");
    nfe.InfAdic.infCpl = QStringLiteral("OBRIGADO");
    nfe.InfAdic.obsCont.New() = {{}, QStringLiteral("Pedido"), QStringLiteral("A-1")};
    nfe.InfAdic.obsFisco.New() = {{}, QStringLiteral("Regime"), QStringLiteral("B")};
    nfe.InfAdic.procRef.New() = {{}, QStringLiteral("P1"), TnfIndicadorProcesso::ipSEFAZ, TtpAto::taTermoAcordo};
    nfe.exporta = {{}, {}, {}, QStringLiteral("SP"), QStringLiteral("SANTOS"), QStringLiteral("PORTO")};
    nfe.compra = {{}, QStringLiteral("EMP-1"), QStringLiteral("PED-9"), QStringLiteral("CT-2")};
    nfe.cana.safra = QStringLiteral("2024/2025");
    nfe.cana.ref = QStringLiteral("03/2025");
    nfe.cana.fordia.New() = {{}, 1, 10};
    // The quantities add up, 10 + 5 = 15, and so do the values below: 100 less the deduction of 1
    // leaves 99.
    nfe.cana.qTotMes = 10, nfe.cana.qTotAnt = 5, nfe.cana.qTotGer = 15;
    nfe.cana.deduc.New() = {{}, QStringLiteral("TAXA"), 1};
    nfe.cana.vFor = 100, nfe.cana.vTotDed = 1, nfe.cana.vLiqFor = 99;
    // Id and hash are left empty here. They appear in the document because the test sets the id
    // and code on the writer.
    nfe.infRespTec = {{}, QStringLiteral("11222333000181"), QStringLiteral("SUPORTE TOLV"),
                      QStringLiteral("suporte@example.com"), QStringLiteral("1133334444"), 0, {}};
    nfe.agropecuario.defensivo.New() = {{}, QStringLiteral("R-1"), QStringLiteral("12345678909")};
    // Signing comes last, after every group has been filled.
    Assinar(nfe);
}

// An NFC-e of the simplified regime with two items (one with IBS/CBS of an NF-e-only CST), cash
// with change, additional data, technical contact, its QR code and signature.
void PreencherNFCeCompleta(TNFe& nfe)
{
    PreencherNFCe65(nfe);
    nfe.Ide.tpAmb = TFiscalTipoAmbiente::taHomologacao;
    // The list is evaluated from left to right: the address of the first item is taken and then
    // New() appends the second. The loop therefore needs the first item to stay at its address
    // when the list grows.
    for (TDetCollectionItem* d : {&nfe.Det[0], &nfe.Det.New()}) {
        // A freshly appended item still has number 0, so only the second one is filled here. The
        // first keeps the data and the number 1 that it got from the base document.
        if (d->Prod.nItem == 0)
            PreencherItem(*d, 2);
        d->Imposto.ICMS.CSOSN = TCSOSNIcms::csosn102;
        d->Imposto.PIS.CST = TCSTPis::pis07;
        d->Imposto.COFINS.CST = TCSTCofins::cof07;
    }
    PreencherIBSCBS(nfe.Det[0].Imposto.IBSCBS);
    // In an NFC-e this CST yields the header without a rates group. The totals below therefore
    // count only the first item: a base of 100 and a CBS of 0.9.
    PreencherIBSCBS(nfe.Det[1].Imposto.IBSCBS, TCSTIBSCBS::cst550);
    // Two items of 3. The payment of 10 below leaves the change of 4.
    nfe.Total.ICMSTot.vProd = 6;
    nfe.Total.ICMSTot.vNF = 6;
    nfe.Total.IBSCBSTot.vBCIBSCBS = 100;
    nfe.Total.IBSCBSTot.gCBS.vCBS = 0.9;
    nfe.pag[0].vPag = 10;
    nfe.pag.vTroco = 4;
    nfe.InfAdic.infCpl = QStringLiteral("VOLTE SEMPRE");
    nfe.infRespTec = {{}, QStringLiteral("11222333000181"), QStringLiteral("SUPORTE TOLV"),
                      QStringLiteral("suporte@example.com"), QStringLiteral("1133334444"), 0, {}};
    // The QR code supplement is filled before the document is signed, and the test expects both in
    // the finished XML.
    PreencherQRCode(nfe);
    Assinar(nfe);
}

} // namespace

TEST_F(NFeXmlWriterTotaisTest, WholeDocumentsWithEveryGroupValidateAgainstTheSchema)
{
    struct CasoDocumento
    {
        const char* nome;
        void (*preencher)(TNFe&);
        // Texts that must occur somewhere in the XML. Some are opening tags and others contain
        // values, such as the header-only IBSCBS with CST 550.
        QStringList grupos;
    };
    const CasoDocumento casos[] = {
        {"NF-e", PreencherNFeCompleta,
         {"<NFref>", "<gCompraGov>", "<gPagAntecipado>", "<retirada>", "<entrega>", "<autXML>", "<rastro>", "<med>",
          "<comb>", "<ICMS00>", "<IPITrib>", "<PISAliq>", "<COFINSAliq>", "<ISSQN>", "<impostoDevol>", "<obsItem>",
          "<gIBSCBS>", "<gRed>", "<gTribCompraGov>", "<gCredPresOper>", "<gIBSCBSMono>", "<DFeReferenciado>",
          "<ISSQNtot>", "<retTrib>", "<IBSCBSTot>", "<gMono>", "<vNFTot>", "<transporta>", "<IE>ISENTO</IE>",
          "<retTransp>", "<veicTransp>", "<reboque>", "<lacres>", "<fat>", "<dup>", "<card>", "<vTroco>",
          "<infIntermed>", "<obsCont ", "<obsFisco ", "<procRef>", "<exporta>", "<compra>", "<cana>",
          "<idCSRT>03</idCSRT>", "<hashCSRT>", "<agropecuario>", "<Signature "}},
        {"NFC-e", PreencherNFCeCompleta,
         {"<ICMSSN102>", "<CST>550</CST><cClassTrib>000001</cClassTrib></IBSCBS>", "<IBSCBSTot>", "<vTroco>4.00",
          "<infAdic>", "<infRespTec>", "<infNFeSupl>", "<Signature "}},
    };
    for (const CasoDocumento& c : casos) {
        SCOPED_TRACE(c.nome);
        TNFe nfe;
        c.preencher(nfe);
        // The writer itself, without the fixed tax elements of the other tests, so the ICMS, IPI,
        // PIS, COFINS and ISSQN of the items come from its own builders.
        TNFeXmlWriter w(nfe);
        w.IdCSRT = 3;
        w.CSRT = QStringLiteral("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO");
        const QString xml = Gerar(w);
        EXPECT_EQ(S(ErrosEsquema(xml)), "");
        // With no alerts allowed, the keys, registrations, codes and mandatory fields in the two
        // filler functions must all be acceptable to the writer as well as to the schema.
        EXPECT_EQ(S(w.ListaDeAlertas()), "");
        // The schema would also accept a document in which an optional group is missing. This list
        // makes sure that the groups were really written and validated.
        for (const QString& grupo : c.grupos)
            EXPECT_TRUE(xml.contains(grupo)) << S(grupo);
    }
}
