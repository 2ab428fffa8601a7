/*
 * Computes a document's totals from its items in two passes: first the ICMS block with vNF, then
 * the tax-reform block with vNFTot. Both passes add up in local Currency variables and assign the
 * results at the end, so running them again replaces the totals instead of adding to them. The
 * second pass reads the vNF left by the first, which fixes their order. GrupoIBSCBSDoCST and
 * IBSCBSEscrito decide which reform amounts count.
 */
#include "fiscal/model/TotaisNFe.h"

#include "fiscal/model/NFe.h"

namespace tolv::fiscal {

using core::Currency;

namespace {

// Rounds each amount before it is added, so the total equals the sum of the two-decimal item
// values. Two items of 1.004 give 2.00; rounding their sum, 2.008, would give 2.01.
Currency dois(Currency valor) { return valor.rounded(2); }
Currency dois(double valor) { return Currency::fromDouble(valor).rounded(2); }

void TotalizarICMS(TNFe& nfe)
{
    Currency vBC, vICMS, vICMSDeson, vFCP, vBCST, vST, vFCPST, vProd, vFrete, vSeg, vDesc, vII, vIPI, vIPIDevol,
        vPIS, vCOFINS, vOutro, vTotTrib, vFCPUFDest, vICMSUFDest, vICMSUFRemet;
    for (const TDetCollectionItem& item : nfe.Det) {
        const TProd& p = item.Prod;
        const TImposto& i = item.Imposto;
        // The goods value and the ICMS, ST and FCP amounts count only for items flagged as part of
        // the total.
        if (p.IndTot == TnfIndicadorTotal::itSomaTotalNFe) {
            vBC += dois(i.ICMS.vBC);
            vICMS += dois(i.ICMS.vICMS);
            vBCST += dois(i.ICMS.vBCST);
            vST += dois(i.ICMS.vICMSST);
            vFCP += dois(i.ICMS.vFCP);
            vFCPST += dois(i.ICMS.vFCPST);
            vProd += dois(p.vProd);
        }
        // From here on the flag no longer matters: an unflagged item with vProd 100 and vFrete 5
        // adds nothing to the goods but 5 to the freight, and so to vNF.
        vFrete += dois(p.vFrete);
        vSeg += dois(p.vSeg);
        vDesc += dois(p.vDesc);
        vOutro += dois(p.vOutro);
        vII += dois(i.II.vII);
        vIPI += dois(i.IPI.vIPI);
        vIPIDevol += dois(item.vIPIDevol);
        vPIS += dois(i.PIS.vPIS);
        vCOFINS += dois(i.COFINS.vCOFINS);
        vICMSDeson += dois(i.ICMS.vICMSDeson);
        vTotTrib += dois(i.vTotTrib);
        vFCPUFDest += dois(i.ICMSUFDest.vFCPUFDest);
        vICMSUFDest += dois(i.ICMSUFDest.vICMSUFDest);
        vICMSUFRemet += dois(i.ICMSUFDest.vICMSUFRemet);
    }
    // In vNF below, vFCPST and vIPIDevol are added too, while vICMS, vPIS and vCOFINS stay out.
    // Goods of 100, discount 10, ST 5, freight 8 and IPI 2 give 105.
    TICMSTot& t = nfe.Total.ICMSTot;
    t.vBC = vBC;
    t.vICMS = vICMS;
    t.vICMSDeson = vICMSDeson;
    t.vFCP = vFCP;
    t.vBCST = vBCST;
    t.vST = vST;
    t.vFCPST = vFCPST;
    t.vProd = vProd;
    t.vFrete = vFrete;
    t.vSeg = vSeg;
    t.vDesc = vDesc;
    t.vII = vII;
    t.vIPI = vIPI;
    t.vIPIDevol = vIPIDevol;
    t.vPIS = vPIS;
    t.vCOFINS = vCOFINS;
    t.vOutro = vOutro;
    t.vTotTrib = vTotTrib;
    t.vFCPUFDest = vFCPUFDest;
    t.vICMSUFDest = vICMSUFDest;
    t.vICMSUFRemet = vICMSUFRemet;
    // The layout's sum of goods: the products less the discounts and the relieved ICMS, plus the
    // substitution, freight, insurance, other charges, import duty and IPI.
    t.vNF = vProd - vDesc - vICMSDeson + vST + vFCPST + vFrete + vSeg + vOutro + vII + vIPI + vIPIDevol;
}

void TotalizarReforma(TNFe& nfe)
{
    Currency base, ibsUF, ibsMun, cbs, difUF, difMun, difCBS, devUF, devMun, devCBS, is;
    Currency monoIBS, monoCBS, retenIBS, retenCBS, retIBS, retCBS;
    // Becomes true with the first item whose IBSCBS group is written. Without one vNFTot is 0;
    // with one, a vNF of 105, ibsUF of 0.10 and cbs of 0.90 give 106.00.
    bool escrito = false;
    for (int n = 0; n < nfe.Det.Count(); ++n) {
        const TImposto& imposto = nfe.Det[n].Imposto;
        // Taken before the IBSCBS test, so an item with selective tax but no IBSCBS group still
        // counts in ISTot.
        if (imposto.ISel.vIS > 0)
            is += dois(imposto.ISel.vIS);
        if (!IBSCBSEscrito(nfe, n))
            continue;
        escrito = true;
        const TIBSCBS& grupo = imposto.IBSCBS;
        // The CST decides which group is read; amounts left in another group of the same item are
        // ignored.
        switch (GrupoIBSCBSDoCST(grupo.CST, nfe.Ide.modelo)) {
        case TGrupoIBSCBS::IBSCBS: {
            const TgIBSCBS& g = grupo.gIBSCBS;
            base += dois(g.vBC);
            ibsUF += dois(g.gIBSUF.vIBSUF);
            ibsMun += dois(g.gIBSMun.vIBSMun);
            cbs += dois(g.gCBS.vCBS);
            // Each subgroup counts where the writer writes it.
            if (g.gIBSUF.gDif.pDif > 0)
                difUF += dois(g.gIBSUF.gDif.vDif);
            if (g.gIBSMun.gDif.pDif > 0)
                difMun += dois(g.gIBSMun.gDif.vDif);
            if (g.gCBS.gDif.pDif > 0)
                difCBS += dois(g.gCBS.gDif.vDif);
            if (g.gIBSUF.gDevTrib.vDevTrib > 0)
                devUF += dois(g.gIBSUF.gDevTrib.vDevTrib);
            if (g.gIBSMun.gDevTrib.vDevTrib > 0)
                devMun += dois(g.gIBSMun.gDevTrib.vDevTrib);
            if (g.gCBS.gDevTrib.vDevTrib > 0)
                devCBS += dois(g.gCBS.gDevTrib.vDevTrib);
            break;
        }
        // Single-phase amounts go only to gMono. They enter neither the base nor vIBS, vCBS or
        // vNFTot.
        case TGrupoIBSCBS::IBSCBSMono: {
            const TgIBSCBSMono& m = grupo.gIBSCBSMono;
            monoIBS += dois(m.gMonoPadrao.vIBSMono);
            monoCBS += dois(m.gMonoPadrao.vCBSMono);
            retenIBS += dois(m.gMonoReten.vIBSMonoReten);
            retenCBS += dois(m.gMonoReten.vCBSMonoReten);
            retIBS += dois(m.gMonoRet.vIBSMonoRet);
            retCBS += dois(m.gMonoRet.vCBSMonoRet);
            break;
        }
        // The remaining groups add no amounts, yet escrito is already set, so vNFTot is still
        // filled.
        default: break;
        }
    }
    // Conversion to double waits until the sums are complete, so the additions themselves run in
    // Currency.
    nfe.Total.ISTot.vIS = is.toDouble();
    TIBSCBSTot& t = nfe.Total.IBSCBSTot;
    t.vBCIBSCBS = base.toDouble();
    t.gIBS.gIBSUFTot.vIBSUF = ibsUF.toDouble();
    t.gIBS.gIBSUFTot.vDif = difUF.toDouble();
    t.gIBS.gIBSUFTot.vDevTrib = devUF.toDouble();
    t.gIBS.gIBSMunTot.vIBSMun = ibsMun.toDouble();
    t.gIBS.gIBSMunTot.vDif = difMun.toDouble();
    t.gIBS.gIBSMunTot.vDevTrib = devMun.toDouble();
    t.gIBS.vIBS = (ibsUF + ibsMun).toDouble();
    t.gCBS.vCBS = cbs.toDouble();
    t.gCBS.vDif = difCBS.toDouble();
    t.gCBS.vDevTrib = devCBS.toDouble();
    t.gMono.vIBSMono = monoIBS.toDouble();
    t.gMono.vCBSMono = monoCBS.toDouble();
    t.gMono.vIBSMonoReten = retenIBS.toDouble();
    t.gMono.vCBSMonoReten = retenCBS.toDouble();
    t.gMono.vIBSMonoRet = retIBS.toDouble();
    t.gMono.vCBSMonoRet = retCBS.toDouble();
    // The document's total with the taxes outside vNF, each counted once; only beside the
    // reform's totals.
    nfe.Total.vNFTot = escrito ? (nfe.Total.ICMSTot.vNF + ibsUF + ibsMun + cbs + is).toDouble() : 0;
}

} // namespace

TGrupoIBSCBS GrupoIBSCBSDoCST(TCSTIBSCBS aCST, int aModelo)
{
    // Several CSTs have a group only in model 55: cst800 gives TransfCred there and Nenhum in
    // model 65.
    const bool nfe = aModelo == 55;
    switch (aCST) {
    case TCSTIBSCBS::cst000:
    case TCSTIBSCBS::cst200:
    case TCSTIBSCBS::cst220:
    case TCSTIBSCBS::cst510: return TGrupoIBSCBS::IBSCBS;
    case TCSTIBSCBS::cst515:
    case TCSTIBSCBS::cst550:
    case TCSTIBSCBS::cst830: return nfe ? TGrupoIBSCBS::IBSCBS : TGrupoIBSCBS::Nenhum;
    case TCSTIBSCBS::cst620: return TGrupoIBSCBS::IBSCBSMono;
    case TCSTIBSCBS::cst800: return nfe ? TGrupoIBSCBS::TransfCred : TGrupoIBSCBS::Nenhum;
    case TCSTIBSCBS::cst811: return nfe ? TGrupoIBSCBS::AjusteCompet : TGrupoIBSCBS::Nenhum;
    default: return TGrupoIBSCBS::Nenhum;
    }
}

bool IBSCBSEscrito(const TNFe& aNFe, int aIndiceItem)
{
    // The index must be an existing, zero-based position in Det; it is not checked here.
    const TIBSCBS& grupo = aNFe.Det[aIndiceItem].Imposto.IBSCBS;
    return grupo.CST != TCSTIBSCBS::cstNenhum && !grupo.cClassTrib.isEmpty();
}

void TotalizarNFe(TNFe& aNFe)
{
    // Must run first, since TotalizarReforma builds vNFTot on the vNF set here.
    TotalizarICMS(aNFe);
    TotalizarReforma(aNFe);
}

} // namespace tolv::fiscal
