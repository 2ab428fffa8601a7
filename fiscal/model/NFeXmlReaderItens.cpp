// The item readers of the NF-e reader: one item per det element, with its product, the
// special-product groups and every tax group.
#include "fiscal/model/LeituraGrupo.h"
#include "fiscal/model/NFe.h"
#include "fiscal/model/NFeXmlReader.h"

#include <array>

namespace tolv::fiscal {

using namespace Qt::StringLiterals;
using leitura::Codigo;
using leitura::Grupo;
using T = TFiscalTipoCampo;

namespace {

// The ICMS groups, in the order they are looked up; every one found is read into the same record.
constexpr std::array<QLatin1StringView, 21> kGruposICMS = {
    "ICMS00"_L1,    "ICMS02"_L1,    "ICMS10"_L1,    "ICMS15"_L1,    "ICMS20"_L1,    "ICMS30"_L1,
    "ICMS40"_L1,    "ICMS51"_L1,    "ICMS53"_L1,    "ICMS60"_L1,    "ICMS61"_L1,    "ICMS70"_L1,
    "ICMS90"_L1,    "ICMSSN101"_L1, "ICMSSN102"_L1, "ICMSSN201"_L1, "ICMSSN202"_L1, "ICMSSN500"_L1,
    "ICMSSN900"_L1, "ICMSPart"_L1,  "ICMSST"_L1,
};

// "1" yes, "0" no, anything else not informed.
TIndicadorEx Indicador(const QString& texto)
{
    // The comparison is exact, so a missing element, which arrives as empty text, ends as
    // tieNenhum. That keeps "not stated" apart from an explicit "0", a difference a plain bool
    // would lose.
    if (texto == "1"_L1)
        return TIndicadorEx::tieSim;
    if (texto == "0"_L1)
        return TIndicadorEx::tieNao;
    return TIndicadorEx::tieNenhum;
}

// One reader serves all the groups of kGruposICMS: it asks for the union of their fields and lets
// the ones a group lacks come back empty. Apart from motRedAdRem, each assignment is
// unconditional, so a second call on the same record replaces what the first one stored, including
// with empty values.
void LerCamposICMS(const Grupo& g, TICMS& i)
{
    i.orig = Codigo(StrToOrig, g.Texto("orig"_L1));
    // A group normally carries either CST or CSOSN, yet both are converted. After ICMSSN101, for
    // example, i.CST holds whatever its table gives for an empty text, so its value alone does not
    // prove that the document had a CST.
    i.CST = Codigo(StrToCST, g.Texto("CST"_L1));
    i.CSOSN = Codigo(StrToCSOSN, g.Texto("CSOSN"_L1));
    i.modBC = Codigo(StrTomodBC, g.Texto("modBC"_L1));
    i.modBCST = Codigo(StrTomodBCST, g.Texto("modBCST"_L1));
    i.motDesICMS = Codigo(StrTomotDesICMS, g.Texto("motDesICMS"_L1));
    // The reason for the ST relief shares the code table of motDesICMS; a code added to that table
    // becomes valid for both fields.
    i.motDesICMSST = Codigo(StrTomotDesICMS, g.Texto("motDesICMSST"_L1));

    // These fields ask for four decimals explicitly, while the block from pRedBC down relies on
    // the default type of Moeda. Changing that default would alter the second block and leave this
    // one as it is.
    i.pST = g.Moeda("pST"_L1, T::tcDe4);
    i.pFCPDif = g.Moeda("pFCPDif"_L1, T::tcDe4);
    i.pDif = g.Moeda("pDif"_L1, T::tcDe4);
    i.adRemICMS = g.Moeda("adRemICMS"_L1, T::tcDe4);
    i.adRemICMSReten = g.Moeda("adRemICMSReten"_L1, T::tcDe4);
    i.adRemICMSRet = g.Moeda("adRemICMSRet"_L1, T::tcDe4);
    i.UFST = g.Texto("UFST"_L1);
    i.cBenefRBC = g.Texto("cBenefRBC"_L1);
    i.indDeduzDeson = Indicador(g.Texto("indDeduzDeson"_L1));

    i.pRedBC = g.Moeda("pRedBC"_L1);
    i.vBC = g.Moeda("vBC"_L1);
    i.pICMS = g.Moeda("pICMS"_L1);
    i.vICMSOp = g.Moeda("vICMSOp"_L1);
    i.vICMSDif = g.Moeda("vICMSDif"_L1);
    i.vICMS = g.Moeda("vICMS"_L1);
    i.vBCFCP = g.Moeda("vBCFCP"_L1);
    i.pFCP = g.Moeda("pFCP"_L1);
    i.vFCP = g.Moeda("vFCP"_L1);
    i.pMVAST = g.Moeda("pMVAST"_L1);
    i.pRedBCST = g.Moeda("pRedBCST"_L1);
    i.vBCST = g.Moeda("vBCST"_L1);
    i.pICMSST = g.Moeda("pICMSST"_L1);
    i.vICMSST = g.Moeda("vICMSST"_L1);
    i.vBCFCPST = g.Moeda("vBCFCPST"_L1);
    i.pFCPST = g.Moeda("pFCPST"_L1);
    i.vFCPST = g.Moeda("vFCPST"_L1);
    i.pBCOp = g.Moeda("pBCOp"_L1);
    i.vBCSTRet = g.Moeda("vBCSTRet"_L1);
    i.vICMSSTRet = g.Moeda("vICMSSTRet"_L1);
    i.vICMSDeson = g.Moeda("vICMSDeson"_L1);
    i.vBCFCPSTRet = g.Moeda("vBCFCPSTRet"_L1);
    i.pFCPSTRet = g.Moeda("pFCPSTRet"_L1);
    i.vFCPSTRet = g.Moeda("vFCPSTRet"_L1);
    i.pCredSN = g.Moeda("pCredSN"_L1);
    i.vCredICMSSN = g.Moeda("vCredICMSSN"_L1);
    i.vBCSTDest = g.Moeda("vBCSTDest"_L1);
    i.vICMSSTDest = g.Moeda("vICMSSTDest"_L1);
    i.pRedBCEfet = g.Moeda("pRedBCEfet"_L1);
    i.vBCEfet = g.Moeda("vBCEfet"_L1);
    i.pICMSEfet = g.Moeda("pICMSEfet"_L1);
    i.vICMSEfet = g.Moeda("vICMSEfet"_L1);
    i.vICMSSubstituto = g.Moeda("vICMSSubstituto"_L1);
    i.vICMSSTDeson = g.Moeda("vICMSSTDeson"_L1);
    i.vFCPDif = g.Moeda("vFCPDif"_L1);
    i.vFCPEfet = g.Moeda("vFCPEfet"_L1);
    i.vICMSMono = g.Moeda("vICMSMono"_L1);
    i.vICMSMonoReten = g.Moeda("vICMSMonoReten"_L1);
    i.vICMSMonoDif = g.Moeda("vICMSMonoDif"_L1);
    i.vICMSMonoRet = g.Moeda("vICMSMonoRet"_L1);
    i.qBCMono = g.Moeda("qBCMono"_L1);
    i.qBCMonoReten = g.Moeda("qBCMonoReten"_L1);
    i.pRedAdRem = g.Moeda("pRedAdRem"_L1);
    i.qBCMonoRet = g.Moeda("qBCMonoRet"_L1);
    i.vICMSMonoOp = g.Moeda("vICMSMonoOp"_L1);
    // The test uses the value stored a few lines above, so pRedAdRem has to be read first. With a
    // reduction of 10 the reason is converted; with 0 or no element, motRedAdRem keeps the value
    // it had instead of taking a table member that would look like a stated reason.
    if (!i.pRedAdRem.isZero())
        i.motRedAdRem = Codigo(StrTomotRedAdRem, g.Texto("motRedAdRem"_L1));
}

// A template because the state IBS, the municipal IBS and the CBS groups have different types that
// share the members gDif, gDevTrib and gRed. A type lacking one of them fails to compile here, and
// a field added here reaches all three taxes.
template <class Grupos>
void LerDif(const Grupo& g, Grupos& destino)
{
    // A Grupo tests true when the element was found. An absent subgroup therefore leaves its part
    // of the destination untouched, which is the pattern used for optional groups throughout these
    // readers.
    if (const Grupo dif = g.Sub("gDif"_L1)) {
        destino.gDif.pDif = dif.Decimal("pDif"_L1, T::tcDe4);
        destino.gDif.vDif = dif.Decimal("vDif"_L1);
    }
    if (const Grupo dev = g.Sub("gDevTrib"_L1))
        destino.gDevTrib.vDevTrib = dev.Decimal("vDevTrib"_L1);
    if (const Grupo red = g.Sub("gRed"_L1)) {
        destino.gRed.pRedAliq = red.Decimal("pRedAliq"_L1, T::tcDe4);
        destino.gRed.pAliqEfet = red.Decimal("pAliqEfet"_L1, T::tcDe4);
    }
}

// IBS and CBS credits have the same three fields, so LerIBSCBS calls this once for each. The plain
// value and the one under a suspensive condition are read independently, with no check that just
// one of them was sent.
void LerCredPres(const Grupo& g, TgIBSCBSCredPres& c)
{
    c.pCredPres = g.Decimal("pCredPres"_L1, T::tcDe4);
    c.vCredPres = g.Decimal("vCredPres"_L1);
    c.vCredPresCondSus = g.Decimal("vCredPresCondSus"_L1);
}

} // namespace

// The prod and imposto groups are handed on without testing that they exist, relying on an empty
// Grupo to answer each lookup with empty values. The groups after them are tested first, so their
// fields in the item change just when the element is present.
void TNFeXmlReader::LerDet(const Grupo& det, TDetCollectionItem& item)
{
    item.infAdProd = det.Texto("infAdProd"_L1);
    LerProd(det.Sub("prod"_L1), item.Prod);
    LerImposto(det.Sub("imposto"_L1), item.Imposto);

    if (const Grupo devol = det.Sub("impostoDevol"_L1)) {
        item.pDevol = devol.Moeda("pDevol"_L1);
        // The value sits one level deeper than the percentage, inside an IPI element. The chained
        // lookup again relies on an empty Grupo when impostoDevol has no IPI. This IPI is not the
        // one LerImposto reads.
        item.vIPIDevol = devol.Sub("IPI"_L1).Moeda("vIPIDevol"_L1);
    }
    if (const Grupo obs = det.Sub("obsItem"_L1)) {
        if (const Grupo g = obs.Sub("obsCont"_L1)) {
            // The field name is an XML attribute and the text is a child element, hence the two
            // kinds of lookup. Reading xCampo with Texto would find nothing.
            item.obsCont.xCampo = g.Atributo("xCampo"_L1);
            item.obsCont.xTexto = g.Texto("xTexto"_L1);
        }
        if (const Grupo g = obs.Sub("obsFisco"_L1)) {
            item.obsFisco.xCampo = g.Atributo("xCampo"_L1);
            item.obsFisco.xTexto = g.Texto("xTexto"_L1);
        }
    }
    item.vItem = det.Moeda("vItem"_L1);
    if (const Grupo ref = det.Sub("DFeReferenciado"_L1)) {
        item.DFeReferenciado.chaveAcesso = ref.Texto("chaveAcesso"_L1);
        item.DFeReferenciado.nItem = ref.Inteiro("nItem"_L1);
    }
}

// Fills the fields that sit directly under prod, then passes the same group to LerProdEspecificos.
// Amounts are stored as declared: vProd is not recomputed from quantity and price, so a difference
// in the document survives the reading.
void TNFeXmlReader::LerProd(const Grupo& prod, TProd& p)
{
    p.cProd = prod.Texto("cProd"_L1);
    p.cEAN = prod.Texto("cEAN"_L1);
    p.cBarra = prod.Texto("cBarra"_L1);
    p.xProd = prod.Texto("xProd"_L1);
    p.NCM = prod.Texto("NCM"_L1);
    p.CEST = prod.Texto("CEST"_L1);
    // The layout version decides whether these elements are looked at: 4.00 passes, since 4.0 has
    // an exact double value, and 3.10 does not. For an older document the fields keep what the
    // owner already held, so Versao() must give the right answer before the items are read.
    if (Versao() >= 4.0) {
        p.indEscala = Codigo(StrToIndEscala, prod.Texto("indEscala"_L1));
        p.CNPJFab = prod.Texto("CNPJFab"_L1);
        p.cBenef = prod.Texto("cBenef"_L1);
        // Entries are appended without clearing the list, unlike the lists in LerProdEspecificos.
        // The product must therefore come from an owner that was just cleared, as LerXml does;
        // reading twice into one TProd would double them.
        for (const Grupo& g : prod.Subs("gCred"_L1)) {
            TCredPresumidoCollectionItem& c = p.CredPresumido.New();
            c.cCredPresumido = g.Texto("cCredPresumido"_L1);
            c.pCredPresumido = g.Decimal("pCredPresumido"_L1, T::tcDe4);
            c.vCredPresumido = g.Decimal("vCredPresumido"_L1);
        }
    }
    // This converter is called directly, not through Codigo, and receives the text even when it is
    // empty. No reader here catches exceptions, so if a code is rejected the reading stops with
    // the earlier fields of the item already stored.
    p.tpCredPresIBSZFM = StrToTpCredPresIBSZFM(prod.Texto("tpCredPresIBSZFM"_L1));
    p.EXTIPI = prod.Texto("EXTIPI"_L1);
    p.CFOP = prod.Texto("CFOP"_L1);
    p.uCom = prod.Texto("uCom"_L1);
    p.qCom = prod.Moeda("qCom"_L1, T::tcDe4);
    // Unit prices may have ten decimals, so they go through Decimal with tcDe10. At four places
    // 0.0012345678 would become 0.0012, and for a quantity of 1000000 the product would be 1200.00
    // instead of 1234.57. vUnTrib follows the same rule.
    p.vUnCom = prod.Decimal("vUnCom"_L1, T::tcDe10);
    p.vProd = prod.Moeda("vProd"_L1);
    p.cEANTrib = prod.Texto("cEANTrib"_L1);
    p.cBarraTrib = prod.Texto("cBarraTrib"_L1);
    p.uTrib = prod.Texto("uTrib"_L1);
    p.qTrib = prod.Moeda("qTrib"_L1, T::tcDe4);
    p.vUnTrib = prod.Decimal("vUnTrib"_L1, T::tcDe10);
    p.vFrete = prod.Moeda("vFrete"_L1);
    p.vSeg = prod.Moeda("vSeg"_L1);
    p.vDesc = prod.Moeda("vDesc"_L1);
    p.vOutro = prod.Moeda("vOutro"_L1);
    p.IndTot = Codigo(StrToindTot, prod.Texto("indTot"_L1));
    p.xPed = prod.Texto("xPed"_L1);
    p.nItemPed = prod.Texto("nItemPed"_L1);
    p.nRECOPI = prod.Texto("nRECOPI"_L1);
    p.nFCI = prod.Texto("nFCI"_L1);
    p.indBemMovelUsado = Indicador(prod.Texto("indBemMovelUsado"_L1));
    // NVE is a repeated element whose own text is the code, so each one is read with TextoProprio
    // and not by looking up a child. These entries are appended too, with no clearing first.
    for (const Grupo& g : prod.Subs("NVE"_L1))
        p.NVE.New().NVE = g.TextoProprio();
    LerProdEspecificos(prod, p);
}

// Import and export declarations, batches, vehicle, medicines, weapons and fuel.
void TNFeXmlReader::LerProdEspecificos(const Grupo& prod, TProd& p)
{
    // The lists of this method are cleared before filling, so each ends up with exactly the
    // elements of this prod, or empty when there are none.
    p.DI.Clear();
    for (const Grupo& g : prod.Subs("DI"_L1)) {
        TDICollectionItem& di = p.DI.New();
        di.nDi = g.Texto("nDI"_L1);
        di.dDi = g.Data("dDI"_L1);
        di.xLocDesemb = g.Texto("xLocDesemb"_L1);
        di.UFDesemb = g.Texto("UFDesemb"_L1);
        di.dDesemb = g.Data("dDesemb"_L1);
        di.tpViaTransp = Codigo(StrToTipoViaTransp, g.Texto("tpViaTransp"_L1));
        di.vAFRMM = g.Moeda("vAFRMM"_L1);
        di.tpIntermedio = Codigo(StrToTipoIntermedio, g.Texto("tpIntermedio"_L1));
        di.CNPJ = g.CNPJCPF();
        di.UFTerceiro = g.Texto("UFTerceiro"_L1);
        di.cExportador = g.Texto("cExportador"_L1);
        // Additions are nested inside their declaration and are looked up in g, not in prod, so
        // that each one stays with the DI it belongs to.
        di.adi.Clear();
        for (const Grupo& a : g.Subs("adi"_L1)) {
            TAdiCollectionItem& adi = di.adi.New();
            adi.nAdicao = a.Inteiro("nAdicao"_L1);
            // The element is nSeqAdic although the field is nSeqAdi. The text in the lookup must
            // follow the layout, not the C++ name, or the number would silently come back empty.
            adi.nSeqAdi = a.Inteiro("nSeqAdic"_L1);
            adi.cFabricante = a.Texto("cFabricante"_L1);
            adi.vDescDI = a.Moeda("vDescDI"_L1);
            adi.nDraw = a.Texto("nDraw"_L1);
        }
    }

    p.detExport.Clear();
    for (const Grupo& g : prod.Subs("detExport"_L1)) {
        TdetExportCollectionItem& e = p.detExport.New();
        e.nDraw = g.Texto("nDraw"_L1);
        // Indirect export data is optional. Without exportInd the entry is still created and keeps
        // its nDraw, while the other three fields stay as New() left them.
        if (const Grupo ind = g.Sub("exportInd"_L1)) {
            e.nRE = ind.Texto("nRE"_L1);
            e.chNFe = ind.Texto("chNFe"_L1);
            e.qExport = ind.Moeda("qExport"_L1, T::tcDe4);
        }
    }

    p.rastro.Clear();
    for (const Grupo& g : prod.Subs("rastro"_L1)) {
        TRastroCollectionItem& r = p.rastro.New();
        r.nLote = g.Texto("nLote"_L1);
        r.qLote = g.Moeda("qLote"_L1, T::tcDe3);
        r.dFab = g.Data("dFab"_L1);
        r.dVal = g.Data("dVal"_L1);
        r.cAgreg = g.Texto("cAgreg"_L1);
    }

    // A product describes at most one vehicle, so the data goes into a single record filled in
    // place and nothing is cleared when the group is absent.
    if (const Grupo g = prod.Sub("veicProd"_L1)) {
        TveicProd& v = p.veicProd;
        // XML names are case-sensitive: the element is tpOp and the field tpOP, just as cilin
        // fills Cilin. Aligning the lookup text with the field name would break the reading.
        v.tpOP = Codigo(StrTotpOP, g.Texto("tpOp"_L1));
        v.condVeic = Codigo(StrTocondVeic, g.Texto("condVeic"_L1));
        v.chassi = g.Texto("chassi"_L1);
        v.cCor = g.Texto("cCor"_L1);
        v.xCor = g.Texto("xCor"_L1);
        v.pot = g.Texto("pot"_L1);
        v.Cilin = g.Texto("cilin"_L1);
        // Weights, like power and displacement, are kept as text, so the digits come back as they
        // were written, with no rounding or change of format.
        v.pesoL = g.Texto("pesoL"_L1);
        v.pesoB = g.Texto("pesoB"_L1);
        v.nSerie = g.Texto("nSerie"_L1);
        v.tpComb = g.Texto("tpComb"_L1);
        v.nMotor = g.Texto("nMotor"_L1);
        v.CMT = g.Texto("CMT"_L1);
        v.dist = g.Texto("dist"_L1);
        v.tpPint = g.Texto("tpPint"_L1);
        v.VIN = g.Texto("VIN"_L1);
        v.cMod = g.Texto("cMod"_L1);
        v.cCorDENATRAN = g.Texto("cCorDENATRAN"_L1);
        v.anoMod = g.Inteiro("anoMod"_L1);
        v.anoFab = g.Inteiro("anoFab"_L1);
        // These codes are held as integers, so a leading zero is not kept: "06" is stored as 6.
        // Whoever writes the document again has to restore the width the layout asks for.
        v.tpVeic = g.Inteiro("tpVeic"_L1);
        v.espVeic = g.Inteiro("espVeic"_L1);
        v.lota = g.Inteiro("lota"_L1);
        v.tpRest = g.Inteiro("tpRest"_L1);
    }

    p.med.Clear();
    // Batch, quantity and dates belong to med in the layouts before 4.00, which moved them to
    // rastro. Both places are read with no version test, and the one the document does not use
    // stays empty.
    for (const Grupo& g : prod.Subs("med"_L1)) {
        TMedCollectionItem& m = p.med.New();
        m.cProdANVISA = g.Texto("cProdANVISA"_L1);
        m.xMotivoIsencao = g.Texto("xMotivoIsencao"_L1);
        m.nLote = g.Texto("nLote"_L1);
        m.qLote = g.Moeda("qLote"_L1, T::tcDe3);
        m.dFab = g.Data("dFab"_L1);
        m.dVal = g.Data("dVal"_L1);
        m.vPMC = g.Moeda("vPMC"_L1);
    }

    p.arma.Clear();
    for (const Grupo& g : prod.Subs("arma"_L1)) {
        TArmaCollectionItem& a = p.arma.New();
        a.tpArma = Codigo(StrTotpArma, g.Texto("tpArma"_L1));
        a.nSerie = g.Texto("nSerie"_L1);
        a.nCano = g.Texto("nCano"_L1);
        a.descr = g.Texto("descr"_L1);
    }

    if (const Grupo comb = prod.Sub("comb"_L1))
        LerComb(comb, p.comb);
}

// Called just for products with a comb group. Fields of old and new layouts are read side by side
// with no version test. The origin list is appended to without clearing, so c must start out
// empty.
void TNFeXmlReader::LerComb(const Grupo& comb, TComb& c)
{
    c.cProdANP = comb.Inteiro("cProdANP"_L1);
    c.pMixGN = comb.Moeda("pMixGN"_L1, T::tcDe4);
    c.pGLP = comb.Moeda("pGLP"_L1, T::tcDe4);
    c.pGNn = comb.Moeda("pGNn"_L1, T::tcDe4);
    c.pGNi = comb.Moeda("pGNi"_L1, T::tcDe4);
    c.vPart = comb.Moeda("vPart"_L1);
    c.descANP = comb.Texto("descANP"_L1);
    c.CODIF = comb.Texto("CODIF"_L1);
    c.qTemp = comb.Moeda("qTemp"_L1, T::tcDe4);
    // UFCons and the UFcons read below differ in case and are therefore two distinct elements with
    // separate destinations.
    c.UFcons = comb.Texto("UFCons"_L1);
    // The consumption UF of the fuel ICMS group of the oldest layouts stood directly under comb.
    c.ICMSCons.UFcons = comb.Texto("UFcons"_L1);

    if (const Grupo g = comb.Sub("CIDE"_L1)) {
        c.CIDE.qBCProd = g.Moeda("qBCProd"_L1, T::tcDe4);
        c.CIDE.vAliqProd = g.Moeda("vAliqProd"_L1, T::tcDe4);
        c.CIDE.vCIDE = g.Moeda("vCIDE"_L1);
    }
    if (const Grupo g = comb.Sub("encerrante"_L1)) {
        c.encerrante.nBico = g.Inteiro("nBico"_L1);
        c.encerrante.nBomba = g.Inteiro("nBomba"_L1);
        c.encerrante.nTanque = g.Inteiro("nTanque"_L1);
        c.encerrante.vEncIni = g.Moeda("vEncIni"_L1, T::tcDe3);
        c.encerrante.vEncFin = g.Moeda("vEncFin"_L1, T::tcDe3);
    }
    c.pBio = comb.Moeda("pBio"_L1, T::tcDe4);
    for (const Grupo& g : comb.Subs("origComb"_L1)) {
        TorigCombCollectionItem& o = c.origComb.New();
        o.indImport = Codigo(StrToindImport, g.Texto("indImport"_L1));
        o.cUFOrig = g.Inteiro("cUFOrig"_L1);
        o.pOrig = g.Moeda("pOrig"_L1, T::tcDe4);
    }
    // The three groups from here on belong to older layouts. The element ICMSComb fills the member
    // named ICMS, which is separate from the item's own TICMS.
    if (const Grupo g = comb.Sub("ICMSComb"_L1)) {
        c.ICMS.vBCICMS = g.Moeda("vBCICMS"_L1);
        c.ICMS.vICMS = g.Moeda("vICMS"_L1);
        c.ICMS.vBCICMSST = g.Moeda("vBCICMSST"_L1);
        c.ICMS.vICMSST = g.Moeda("vICMSST"_L1);
    }
    if (const Grupo g = comb.Sub("ICMSInter"_L1)) {
        c.ICMSInter.vBCICMSSTDest = g.Moeda("vBCICMSSTDest"_L1);
        c.ICMSInter.vICMSSTDest = g.Moeda("vICMSSTDest"_L1);
    }
    if (const Grupo g = comb.Sub("ICMSCons"_L1)) {
        c.ICMSCons.vBCICMSSTCons = g.Moeda("vBCICMSSTCons"_L1);
        c.ICMSCons.vICMSSTCons = g.Moeda("vICMSSTCons"_L1);
        // Replaces the value taken earlier from UFcons directly under comb. The group has to be
        // read after that line, otherwise the empty result of the direct lookup would erase the UF
        // given here.
        c.ICMSCons.UFcons = g.Texto("UFCons"_L1);
    }
}

// Each tax is looked up on its own and read if present; nothing enforces that groups such as ICMS
// and ISSQN exclude each other. Bases, rates and amounts are copied from the document without
// recalculation.
void TNFeXmlReader::LerImposto(const Grupo& imposto, TImposto& i)
{
    i.vTotTrib = imposto.Moeda("vTotTrib"_L1);

    if (const Grupo icms = imposto.Sub("ICMS"_L1))
        LerICMS(icms, i.ICMS);

    if (const Grupo g = imposto.Sub("ICMSUFDest"_L1)) {
        TICMSUFDest& u = i.ICMSUFDest;
        u.vBCUFDest = g.Moeda("vBCUFDest"_L1);
        u.vBCFCPUFDest = g.Moeda("vBCFCPUFDest"_L1);
        u.pFCPUFDest = g.Moeda("pFCPUFDest"_L1);
        u.pICMSUFDest = g.Moeda("pICMSUFDest"_L1);
        u.pICMSInter = g.Moeda("pICMSInter"_L1);
        u.pICMSInterPart = g.Moeda("pICMSInterPart"_L1);
        u.vFCPUFDest = g.Moeda("vFCPUFDest"_L1);
        u.vICMSUFDest = g.Moeda("vICMSUFDest"_L1);
        u.vICMSUFRemet = g.Moeda("vICMSUFRemet"_L1);
    }

    // The default CST below depends on FNFe->Ide.tpNF, so the ide group must be read before the
    // items. Otherwise the direction would be the one left by clearing the owner.
    if (const Grupo g = imposto.Sub("IPI"_L1)) {
        TIPI& ipi = i.IPI;
        ipi.clEnq = g.Texto("clEnq"_L1);
        ipi.CNPJProd = g.Texto("CNPJProd"_L1);
        ipi.cSelo = g.Texto("cSelo"_L1);
        ipi.qSelo = g.Inteiro("qSelo"_L1);
        ipi.cEnq = g.Texto("cEnq"_L1);
        // A group without IPITrib or IPINT takes the CST that suits the direction of the document.
        ipi.CST = FNFe->Ide.tpNF == TTipoNFe::tnEntrada ? TnfCstIpi::ipi53 : TnfCstIpi::ipi03;
        // The default has to be set before these two tests, since either group replaces it. An
        // outgoing document whose IPI has just cEnq keeps ipi03, an incoming one ipi53, and one
        // with IPITrib takes the CST written there.
        if (const Grupo trib = g.Sub("IPITrib"_L1)) {
            ipi.CST = Codigo(StrToCstIpi, trib.Texto("CST"_L1));
            ipi.vBC = trib.Moeda("vBC"_L1);
            ipi.qUnid = trib.Moeda("qUnid"_L1, T::tcDe4);
            ipi.vUnid = trib.Moeda("vUnid"_L1, T::tcDe4);
            ipi.pIPI = trib.Moeda("pIPI"_L1);
            ipi.vIPI = trib.Moeda("vIPI"_L1);
        }
        if (const Grupo nt = g.Sub("IPINT"_L1))
            ipi.CST = Codigo(StrToCstIpi, nt.Texto("CST"_L1));
    }

    if (const Grupo g = imposto.Sub("II"_L1)) {
        i.II.vBc = g.Moeda("vBC"_L1);
        i.II.vDespAdu = g.Moeda("vDespAdu"_L1);
        i.II.vII = g.Moeda("vII"_L1);
        i.II.vIOF = g.Moeda("vIOF"_L1);
    }

    // The four variants share one TPIS record, and each brings its own CST. A variant writes just
    // its own fields: after PISNT, for example, the bases and amounts are still those of the
    // cleared record.
    if (const Grupo pis = imposto.Sub("PIS"_L1)) {
        TPIS& p = i.PIS;
        if (const Grupo g = pis.Sub("PISAliq"_L1)) {
            p.CST = Codigo(StrToCSTPIS, g.Texto("CST"_L1));
            p.vBC = g.Moeda("vBC"_L1);
            p.pPIS = g.Moeda("pPIS"_L1);
            p.vPIS = g.Moeda("vPIS"_L1);
        }
        if (const Grupo g = pis.Sub("PISQtde"_L1)) {
            p.CST = Codigo(StrToCSTPIS, g.Texto("CST"_L1));
            p.qBCProd = g.Moeda("qBCProd"_L1, T::tcDe4);
            p.vAliqProd = g.Moeda("vAliqProd"_L1, T::tcDe4);
            p.vPIS = g.Moeda("vPIS"_L1);
        }
        if (const Grupo g = pis.Sub("PISNT"_L1))
            p.CST = Codigo(StrToCSTPIS, g.Texto("CST"_L1));
        // This variant may be charged by percentage or by quantity, so both pairs are read. With
        // vBC 100.00 and pPIS 1.65 the quantity pair comes back as zero, and vPIS is the declared
        // 1.65, not a product worked out here.
        if (const Grupo g = pis.Sub("PISOutr"_L1)) {
            p.CST = Codigo(StrToCSTPIS, g.Texto("CST"_L1));
            p.vBC = g.Moeda("vBC"_L1);
            p.pPIS = g.Moeda("pPIS"_L1);
            p.qBCProd = g.Moeda("qBCProd"_L1, T::tcDe4);
            p.vAliqProd = g.Moeda("vAliqProd"_L1, T::tcDe4);
            p.vPIS = g.Moeda("vPIS"_L1);
        }
    }
    // PISST is a sibling of PIS under imposto, not one of its variants, so it has its own record
    // and can be present together with PIS.
    if (const Grupo g = imposto.Sub("PISST"_L1)) {
        TPISST& p = i.PISST;
        p.vBc = g.Moeda("vBC"_L1);
        p.pPis = g.Moeda("pPIS"_L1);
        p.qBCProd = g.Moeda("qBCProd"_L1, T::tcDe4);
        p.vAliqProd = g.Moeda("vAliqProd"_L1, T::tcDe4);
        p.vPIS = g.Moeda("vPIS"_L1);
        p.indSomaPISST = Codigo(StrToindSomaPISST, g.Texto("indSomaPISST"_L1));
    }

    // Mirrors the PIS block variant by variant, with its own CST table. A change to how one of the
    // two taxes is read normally has to be made in the other as well.
    if (const Grupo cofins = imposto.Sub("COFINS"_L1)) {
        TCOFINS& c = i.COFINS;
        if (const Grupo g = cofins.Sub("COFINSAliq"_L1)) {
            c.CST = Codigo(StrToCSTCOFINS, g.Texto("CST"_L1));
            c.vBC = g.Moeda("vBC"_L1);
            c.pCOFINS = g.Moeda("pCOFINS"_L1);
            c.vCOFINS = g.Moeda("vCOFINS"_L1);
        }
        if (const Grupo g = cofins.Sub("COFINSQtde"_L1)) {
            c.CST = Codigo(StrToCSTCOFINS, g.Texto("CST"_L1));
            c.qBCProd = g.Moeda("qBCProd"_L1, T::tcDe4);
            c.vAliqProd = g.Moeda("vAliqProd"_L1, T::tcDe4);
            c.vCOFINS = g.Moeda("vCOFINS"_L1);
        }
        if (const Grupo g = cofins.Sub("COFINSNT"_L1))
            c.CST = Codigo(StrToCSTCOFINS, g.Texto("CST"_L1));
        if (const Grupo g = cofins.Sub("COFINSOutr"_L1)) {
            c.CST = Codigo(StrToCSTCOFINS, g.Texto("CST"_L1));
            c.vBC = g.Moeda("vBC"_L1);
            c.pCOFINS = g.Moeda("pCOFINS"_L1);
            c.qBCProd = g.Moeda("qBCProd"_L1, T::tcDe4);
            c.vAliqProd = g.Moeda("vAliqProd"_L1, T::tcDe4);
            c.vCOFINS = g.Moeda("vCOFINS"_L1);
        }
    }
    if (const Grupo g = imposto.Sub("COFINSST"_L1)) {
        TCOFINSST& c = i.COFINSST;
        c.vBC = g.Moeda("vBC"_L1);
        c.pCOFINS = g.Moeda("pCOFINS"_L1);
        c.qBCProd = g.Moeda("qBCProd"_L1, T::tcDe4);
        c.vAliqProd = g.Moeda("vAliqProd"_L1, T::tcDe4);
        c.vCOFINS = g.Moeda("vCOFINS"_L1);
        c.indSomaCOFINSST = Codigo(StrToindSomaCOFINSST, g.Texto("indSomaCOFINSST"_L1));
    }

    if (const Grupo g = imposto.Sub("ISSQN"_L1)) {
        TISSQN& s = i.ISSQN;
        s.vBC = g.Moeda("vBC"_L1);
        s.vAliq = g.Moeda("vAliq"_L1);
        s.vISSQN = g.Moeda("vISSQN"_L1);
        s.cMunFG = g.Inteiro("cMunFG"_L1);
        s.cListServ = g.Texto("cListServ"_L1);
        s.cSitTrib = Codigo(StrToISSQNcSitTrib, g.Texto("cSitTrib"_L1));
        s.vDeducao = g.Moeda("vDeducao"_L1);
        s.vOutro = g.Moeda("vOutro"_L1);
        s.vDescIncond = g.Moeda("vDescIncond"_L1);
        s.vDescCond = g.Moeda("vDescCond"_L1);
        s.vISSRet = g.Moeda("vISSRet"_L1);
        s.indISS = Codigo(StrToindISS, g.Texto("indISS"_L1));
        s.cServico = g.Texto("cServico"_L1);
        s.cMun = g.Inteiro("cMun"_L1);
        s.cPais = g.Inteiro("cPais"_L1);
        s.nProcesso = g.Texto("nProcesso"_L1);
        s.indIncentivo = Codigo(StrToindIncentivo, g.Texto("indIncentivo"_L1));
    }

    // The element IS is stored in the member ISel. Its CST goes straight to the converter, as
    // tpCredPresIBSZFM does, and its amounts use Decimal where the older taxes above use Moeda.
    if (const Grupo g = imposto.Sub("IS"_L1)) {
        TgIS& s = i.ISel;
        s.CSTIS = StrToCSTIS(g.Texto("CSTIS"_L1));
        s.cClassTribIS = g.Texto("cClassTribIS"_L1);
        s.vBCIS = g.Decimal("vBCIS"_L1);
        s.pIS = g.Decimal("pIS"_L1, T::tcDe4);
        s.pISEspec = g.Decimal("pISEspec"_L1, T::tcDe4);
        s.uTrib = g.Texto("uTrib"_L1);
        s.qTrib = g.Decimal("qTrib"_L1, T::tcDe4);
        s.vIS = g.Decimal("vIS"_L1);
    }

    if (const Grupo g = imposto.Sub("IBSCBS"_L1))
        LerIBSCBS(g, i.IBSCBS);
}

// Works in two steps: the loop fills the record from the groups found, then the CST is adjusted by
// group name. The adjustment must come last because LerCamposICMS assigns i.CST on each call and
// would undo it.
void TNFeXmlReader::LerICMS(const Grupo& icms, TICMS& i)
{
    for (QLatin1StringView nome : kGruposICMS)
        if (const Grupo g = icms.Sub(nome))
            LerCamposICMS(g, i);

    // The partition and repass groups carry the plain CST; the model tells them apart.
    if (icms.Tem("ICMSPart"_L1)) {
        // CST 10 inside ICMSPart becomes cstPart10, while CST 10 inside ICMS10 stays cst10.
        // Without this the record would no longer show which group it came from. A CST other than
        // 10 or 90 is kept as read.
        if (i.CST == TCSTIcms::cst10)
            i.CST = TCSTIcms::cstPart10;
        else if (i.CST == TCSTIcms::cst90)
            i.CST = TCSTIcms::cstPart90;
    } else if (icms.Tem("ICMSST"_L1)) {
        // The same for the repass group: 41 becomes cstRep41 and 60 becomes cstRep60. This branch
        // is reached just when there is no ICMSPart, so that group prevails if both are present.
        if (i.CST == TCSTIcms::cst41)
            i.CST = TCSTIcms::cstRep41;
        else if (i.CST == TCSTIcms::cst60)
            i.CST = TCSTIcms::cstRep60;
    }
}

// Reads the CST and classification common to the whole group, then whichever subgroups are
// present. It does not check that they suit the CST or each other; that is left to whoever uses
// the record.
void TNFeXmlReader::LerIBSCBS(const Grupo& ibscbs, TIBSCBS& b)
{
    b.CST = StrToCSTIBSCBS(ibscbs.Texto("CST"_L1));
    b.cClassTrib = ibscbs.Texto("cClassTrib"_L1);
    // Uses the general StrToIndicadorEx table and not the local Indicador function, so the outcome
    // for an unexpected text is decided by that table.
    b.indDoacao = Codigo(StrToIndicadorEx, ibscbs.Texto("indDoacao"_L1));

    if (const Grupo g = ibscbs.Sub("gIBSCBS"_L1)) {
        TgIBSCBS& t = b.gIBSCBS;
        t.vBC = g.Decimal("vBC"_L1);
        if (const Grupo uf = g.Sub("gIBSUF"_L1)) {
            t.gIBSUF.pIBSUF = uf.Decimal("pIBSUF"_L1, T::tcDe4);
            // Adds deferral, refund and reduction to the same record as the rate and the amount.
            // Lookups go by name, so the position of this call between the two does not affect the
            // result.
            LerDif(uf, t.gIBSUF);
            t.gIBSUF.vIBSUF = uf.Decimal("vIBSUF"_L1);
        }
        if (const Grupo mun = g.Sub("gIBSMun"_L1)) {
            t.gIBSMun.pIBSMun = mun.Decimal("pIBSMun"_L1, T::tcDe4);
            LerDif(mun, t.gIBSMun);
            t.gIBSMun.vIBSMun = mun.Decimal("vIBSMun"_L1);
        }
        // The IBS total is taken from the document, not summed: with vIBSUF 1.00, vIBSMun 0.50 and
        // a declared vIBS of 1.60, the model holds 1.60.
        t.vIBS = g.Decimal("vIBS"_L1);
        if (const Grupo cbs = g.Sub("gCBS"_L1)) {
            t.gCBS.pCBS = cbs.Decimal("pCBS"_L1, T::tcDe4);
            LerDif(cbs, t.gCBS);
            t.gCBS.vCBS = cbs.Decimal("vCBS"_L1);
        }
        if (const Grupo reg = g.Sub("gTribRegular"_L1)) {
            TgTribRegular& r = t.gTribRegular;
            // The regular taxation has a CST of its own, converted by the same table as the CST of
            // the whole group, so both fields accept the same codes.
            r.CSTReg = StrToCSTIBSCBS(reg.Texto("CSTReg"_L1));
            r.cClassTribReg = reg.Texto("cClassTribReg"_L1);
            r.pAliqEfetRegIBSUF = reg.Decimal("pAliqEfetRegIBSUF"_L1, T::tcDe4);
            r.vTribRegIBSUF = reg.Decimal("vTribRegIBSUF"_L1);
            r.pAliqEfetRegIBSMun = reg.Decimal("pAliqEfetRegIBSMun"_L1, T::tcDe4);
            r.vTribRegIBSMun = reg.Decimal("vTribRegIBSMun"_L1);
            r.pAliqEfetRegCBS = reg.Decimal("pAliqEfetRegCBS"_L1, T::tcDe4);
            r.vTribRegCBS = reg.Decimal("vTribRegCBS"_L1);
        }
        if (const Grupo gov = g.Sub("gTribCompraGov"_L1)) {
            TgTribCompraGov& c = t.gTribCompraGov;
            c.pAliqIBSUF = gov.Decimal("pAliqIBSUF"_L1, T::tcDe4);
            c.vTribIBSUF = gov.Decimal("vTribIBSUF"_L1);
            c.pAliqIBSMun = gov.Decimal("pAliqIBSMun"_L1, T::tcDe4);
            c.vTribIBSMun = gov.Decimal("vTribIBSMun"_L1);
            c.pAliqCBS = gov.Decimal("pAliqCBS"_L1, T::tcDe4);
            c.vTribCBS = gov.Decimal("vTribCBS"_L1);
        }
    }

    // Single-phase taxation charges a fixed amount per unit, so its subgroups carry quantities and
    // ad rem rates instead of a percentage on a value. With qBCMono 1000 and adRemIBS 0.1000 the
    // tax would be 100.00, but vIBSMono is stored as declared.
    if (const Grupo g = ibscbs.Sub("gIBSCBSMono"_L1)) {
        TgIBSCBSMono& m = b.gIBSCBSMono;
        if (const Grupo p = g.Sub("gMonoPadrao"_L1)) {
            m.gMonoPadrao.qBCMono = p.Decimal("qBCMono"_L1, T::tcDe4);
            m.gMonoPadrao.adRemIBS = p.Decimal("adRemIBS"_L1, T::tcDe4);
            m.gMonoPadrao.adRemCBS = p.Decimal("adRemCBS"_L1, T::tcDe4);
            m.gMonoPadrao.vIBSMono = p.Decimal("vIBSMono"_L1);
            m.gMonoPadrao.vCBSMono = p.Decimal("vCBSMono"_L1);
        }
        if (const Grupo r = g.Sub("gMonoReten"_L1)) {
            m.gMonoReten.qBCMonoReten = r.Decimal("qBCMonoReten"_L1, T::tcDe4);
            m.gMonoReten.adRemIBSReten = r.Decimal("adRemIBSReten"_L1, T::tcDe4);
            m.gMonoReten.vIBSMonoReten = r.Decimal("vIBSMonoReten"_L1);
            m.gMonoReten.adRemCBSReten = r.Decimal("adRemCBSReten"_L1, T::tcDe4);
            m.gMonoReten.vCBSMonoReten = r.Decimal("vCBSMonoReten"_L1);
        }
        // gMonoRet and the gMonoReten above are different subgroups with nearly identical names,
        // and the suffix is repeated in each of their fields. Mixing up one lookup text would give
        // an empty value and no error.
        if (const Grupo r = g.Sub("gMonoRet"_L1)) {
            m.gMonoRet.qBCMonoRet = r.Decimal("qBCMonoRet"_L1, T::tcDe4);
            m.gMonoRet.adRemIBSRet = r.Decimal("adRemIBSRet"_L1, T::tcDe4);
            m.gMonoRet.vIBSMonoRet = r.Decimal("vIBSMonoRet"_L1);
            m.gMonoRet.adRemCBSRet = r.Decimal("adRemCBSRet"_L1, T::tcDe4);
            m.gMonoRet.vCBSMonoRet = r.Decimal("vCBSMonoRet"_L1);
        }
        if (const Grupo d = g.Sub("gMonoDif"_L1)) {
            m.gMonoDif.pDifIBS = d.Decimal("pDifIBS"_L1, T::tcDe4);
            m.gMonoDif.vIBSMonoDif = d.Decimal("vIBSMonoDif"_L1);
            m.gMonoDif.pDifCBS = d.Decimal("pDifCBS"_L1, T::tcDe4);
            m.gMonoDif.vCBSMonoDif = d.Decimal("vCBSMonoDif"_L1);
        }
        // The item totals stand directly under gIBSCBSMono, so they are looked up in g after the
        // subgroups and are not derived from them.
        m.vTotIBSMonoItem = g.Decimal("vTotIBSMonoItem"_L1);
        m.vTotCBSMonoItem = g.Decimal("vTotCBSMonoItem"_L1);
    }

    if (const Grupo g = ibscbs.Sub("gTransfCred"_L1)) {
        b.gTransfCred.vIBS = g.Decimal("vIBS"_L1);
        b.gTransfCred.vCBS = g.Decimal("vCBS"_L1);
    }
    if (const Grupo g = ibscbs.Sub("gAjusteCompet"_L1)) {
        // The assessment period is a year and month with no day, so it goes through Competencia
        // and not through the date lookup used for fields such as dFab.
        b.gAjusteCompet.competApur = leitura::Competencia(g.Texto("competApur"_L1));
        b.gAjusteCompet.vIBS = g.Decimal("vIBS"_L1);
        b.gAjusteCompet.vCBS = g.Decimal("vCBS"_L1);
    }
    if (const Grupo g = ibscbs.Sub("gEstornoCred"_L1)) {
        b.gEstornoCred.vIBSEstCred = g.Decimal("vIBSEstCred"_L1);
        b.gEstornoCred.vCBSEstCred = g.Decimal("vCBSEstCred"_L1);
    }
    if (const Grupo g = ibscbs.Sub("gCredPresOper"_L1)) {
        TgCredPresOper& c = b.gCredPresOper;
        c.vBCCredPres = g.Decimal("vBCCredPres"_L1);
        // Converted directly, without Codigo, and just when gCredPresOper exists, so an item
        // without this group never reaches that table.
        c.cCredPres = StrTocCredPres(g.Texto("cCredPres"_L1));
        if (const Grupo ibs = g.Sub("gIBSCredPres"_L1))
            LerCredPres(ibs, c.gIBSCredPres);
        if (const Grupo cbs = g.Sub("gCBSCredPres"_L1))
            LerCredPres(cbs, c.gCBSCredPres);
    }
    if (const Grupo g = ibscbs.Sub("gCredPresIBSZFM"_L1)) {
        b.gCredPresIBSZFM.competApur = leitura::Competencia(g.Texto("competApur"_L1));
        // Shares the table of the tpCredPresIBSZFM read under prod, but it is a separate field.
        // The two are stored independently and are not compared.
        b.gCredPresIBSZFM.tpCredPresIBSZFM = StrToTpCredPresIBSZFM(g.Texto("tpCredPresIBSZFM"_L1));
        b.gCredPresIBSZFM.vCredPresIBSZFM = g.Decimal("vCredPresIBSZFM"_L1);
    }
}

} // namespace tolv::fiscal
