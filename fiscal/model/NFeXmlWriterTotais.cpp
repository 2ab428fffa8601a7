// The totals group of the NF-e writer: ICMSTot, ISSQNtot, retTrib, the tax-reform totals IBSCBSTot
// and vNFTot. The writer computes no total: every value is the model's, as the caller filled it.
#include "fiscal/model/NFe.h"
#include "fiscal/model/NFeXmlWriter.h"
#include "fiscal/model/NFeXmlWriterCampos.h"

namespace tolv::fiscal {

using namespace construcao;
using T = TFiscalTipoCampo;

namespace {

// A money value with two decimals.
void Valor2(TNFeXmlWriter& w, TFiscalXmlNode& pai, const char* id, const char* tag, qint16 ocorrencias,
            Currency valor, const char* descricao)
{
    // Currency goes through Valor() before it reaches Campo, while Total2 below hands over a plain
    // double. The size range is 1 to 15 for each amount; ocorrencias is the caller's choice, 1 for
    // a mandatory tag and 0 for an optional one.
    Campo(w, pai, T::tcDe2, id, tag, 1, 15, ocorrencias, Valor(valor), descricao);
}

// A tax-reform total: a real with two decimals, always written inside its group.
void Total2(TNFeXmlWriter& w, TFiscalXmlNode& pai, const char* id, const char* tag, double valor,
            const char* descricao, qint16 maximo = 15)
{
    // Occurrence is fixed at 1, so a zero is still written. Whether a tax-reform amount appears
    // therefore depends on whether its group is created, which GerarIBSCBSTot decides. maximo
    // comes last so that most calls can leave it at 15.
    Campo(w, pai, T::tcDe2, id, tag, 1, maximo, 1, valor, descricao);
}

// Builds the one subgroup of the total that has no "nothing to write" case: it returns a node even
// when each amount is zero. The calls run in the order of the tags, and the NF-e schema fixes that
// sequence, so a new field must go in at its own position and not at the end.
TNoXml GerarICMSTot(TNFeXmlWriter& w, const TICMSTot& t)
{
    const double versao = w.Versao();
    // The two flags are cumulative. Version 2.0 sets neither, 3.1 sets only v310, and 4.0 sets
    // both, so a 4.0 document also gets the fields added in 3.1.
    const bool v310 = versao >= 3.1;
    const bool v400 = versao >= 4.0;
    TNoXml no = w.CreateElement(QStringLiteral("ICMSTot"));
    TFiscalXmlNode& e = *no;
    Valor2(w, e, "W03", "vBC", 1, t.vBC, "Valor da BC do ICMS");
    Valor2(w, e, "W04", "vICMS", 1, t.vICMS, "Valor do ICMS");
    // vICMSDeson is mandatory from 3.1 on, while the three UF-destination amounts after it are
    // optional.
    if (v310) {
        Valor2(w, e, "W04a", "vICMSDeson", 1, t.vICMSDeson, "Valor do ICMS Desoneração");
        Valor2(w, e, "W04c", "vFCPUFDest", 0, t.vFCPUFDest, "Valor do ICMS");
        Valor2(w, e, "W04e", "vICMSUFDest", 0, t.vICMSUFDest, "Valor do ICMS");
        Valor2(w, e, "W04g", "vICMSUFRemet", 0, t.vICMSUFRemet, "Valor do ICMS");
    }
    // Tested apart from the 3.1 block because vFCP sits between vICMSUFRemet and vBCST; merging it
    // with the 4.0 block below would move the tag out of sequence.
    if (v400)
        Valor2(w, e, "W04h", "vFCP", 1, t.vFCP, "Valor do ICMS relativo ao Fundo de Combate à Pobreza (FCP)");
    Valor2(w, e, "W05", "vBCST", 1, t.vBCST, "Valor da BC do ICMS ST");
    Valor2(w, e, "W06", "vST", 1, t.vST, "Valor TOTAL Icms substituição Tributária");
    // The two FCP amounts are mandatory in 4.0, and the single-phase (Mono) pairs of quantity and
    // value are optional. The quantities also pass through Valor2, so they get two decimals like
    // the money.
    if (v400) {
        Valor2(w, e, "W06a", "vFCPST", 1, t.vFCPST, "Valor do FCP retido por Substituição Tributária");
        Valor2(w, e, "W06b", "vFCPSTRet", 1, t.vFCPSTRet, "Valor do FCP retido por Substituição Tributária");
        Valor2(w, e, "W06b1", "qBCMono", 0, t.qBCMono, "Quantidade tributada");
        Valor2(w, e, "W06c", "vICMSMono", 0, t.vICMSMono, "Valor do ICMS próprio");
        Valor2(w, e, "W06c1", "qBCMonoReten", 0, t.qBCMonoReten, "Quantidade tributada sujeita a retenção");
        Valor2(w, e, "W06d", "vICMSMonoReten", 0, t.vICMSMonoReten, "Valor do ICMS com retenção");
        Valor2(w, e, "W06d1", "qBCMonoRet", 0, t.qBCMonoRet, "Quantidade tributada retida anteriormente");
        Valor2(w, e, "W06e", "vICMSMonoRet", 0, t.vICMSMonoRet, "Valor do ICMS retido anteriormente");
    }
    Valor2(w, e, "W07", "vProd", 1, t.vProd, "Valor Total Bruto dos Produtos ou Serviços");
    Valor2(w, e, "W08", "vFrete", 1, t.vFrete, "Valor Total do Frete");
    Valor2(w, e, "W09", "vSeg", 1, t.vSeg, "Valor Total do Seguro");
    Valor2(w, e, "W10", "vDesc", 1, t.vDesc, "Valor do desconto");
    Valor2(w, e, "W11", "vII", 1, t.vII, "Valor do Imposto de Importação");
    Valor2(w, e, "W12", "vIPI", 1, t.vIPI, "Valor do Imposto sobre Produtos Industrializados");
    // A third 4.0 test, again for position: vIPIDevol belongs between vIPI and vPIS.
    if (v400)
        Valor2(w, e, "W12a", "vIPIDevol", 1, t.vIPIDevol, "Valor do IPI Devolvido");
    Valor2(w, e, "W13", "vPIS", 1, t.vPIS, "Valor do PIS");
    Valor2(w, e, "W14", "vCOFINS", 1, t.vCOFINS, "Valor do COFINS");
    Valor2(w, e, "W15", "vOutro", 1, t.vOutro, "Outras Despesas Acessórias");
    Valor2(w, e, "W16", "vNF", 1, t.vNF, "Valor Total do DF-e");
    Valor2(w, e, "W16a", "vTotTrib", 0, t.vTotTrib, "Valor Aproximado Total de Tributos");
    return no;
}

TNoXml GerarISSQNtot(TNFeXmlWriter& w, const TISSQNtot& t)
{
    // Any one of these five amounts above zero opens the group. With vServ 100 and the rest zero
    // the node is built; with all five at zero the result is null and GerarTotal gets no ISSQNtot.
    if (!(t.vServ > 0 || t.vBC > 0 || t.vISS > 0 || t.vPIS > 0 || t.vCOFINS > 0))
        return nullptr;
    TNoXml no = w.CreateElement(QStringLiteral("ISSQNtot"));
    TFiscalXmlNode& e = *no;
    Valor2(w, e, "W18", "vServ", 0, t.vServ,
           "Valor total dos Serviços sob não incidência ou não Tributados pelo ICMS  / Valor do Serviço");
    Valor2(w, e, "W19", "vBC", 0, t.vBC, "Valor da BC do ICMS");
    Valor2(w, e, "W20", "vISS", 0, t.vISS, "Valor do Imposto sobre Serviço");
    Valor2(w, e, "W21", "vPIS", 0, t.vPIS, "Valor do PIS");
    Valor2(w, e, "W22", "vCOFINS", 0, t.vCOFINS, "Valor do COFINS");
    // Before 3.1 the group ends with the five amounts above, so the node is returned as it is.
    // Fields placed after this point exist only from 3.1 on.
    if (w.Versao() < 3.1)
        return no;
    // Mandatory once the group is open in 3.1 or later, with a fixed length: minimum and maximum
    // are both 10.
    Campo(w, e, T::tcDat, "W22a", "dCompet", 10, 10, 1, t.dCompet, "Data da Prestação do Serviço");
    Valor2(w, e, "W22b", "vDeducao", 0, t.vDeducao, "Valor da Dedução");
    Valor2(w, e, "W22c", "vOutro", 0, t.vOutro, "Valor Outras Deduções");
    Valor2(w, e, "W22d", "vDescIncond", 0, t.vDescIncond, "Valor Desconto Incondicionado");
    Valor2(w, e, "W22e", "vDescCond", 0, t.vDescCond, "Valor Desconto Condicionado");
    Valor2(w, e, "W22f", "vISSRet", 0, t.vISSRet, "Valor Retenção ISS");
    // RTISSNenhum means no special regime, so the tag is left out and the value never reaches
    // RegTribISSQNToStr.
    if (t.cRegTrib != TRegTribISSQN::RTISSNenhum)
        Campo(w, e, T::tcStr, "W22g", "cRegTrib", 1, 1, 0, RegTribISSQNToStr(t.cRegTrib),
              "Código do Regime Especial de Tributação");
    return no;
}

TNoXml GerarRetTrib(TNFeXmlWriter& w, const TretTrib& t)
{
    // The bases count as well as the withheld amounts: a vBCIRRF of 500 with vIRRF at zero still
    // creates the group. With all seven at zero the result is null.
    if (!(t.vRetPIS > 0 || t.vRetCOFINS > 0 || t.vRetCSLL > 0 || t.vBCIRRF > 0 || t.vIRRF > 0 ||
          t.vBCRetPrev > 0 || t.vRetPrev > 0))
        return nullptr;
    TNoXml no = w.CreateElement(QStringLiteral("retTrib"));
    TFiscalXmlNode& e = *no;
    Valor2(w, e, "W24", "vRetPIS", 0, t.vRetPIS, "Valor Retido do PIS");
    Valor2(w, e, "W25", "vRetCOFINS", 0, t.vRetCOFINS, "Valor Retido do COFINS");
    Valor2(w, e, "W26", "vRetCSLL", 0, t.vRetCSLL, "Valor Retido da CONTRIBUIÇÃO SOCIAL SOBRE O LUCRO LÍQUIDO");
    Valor2(w, e, "W27", "vBCIRRF", 0, t.vBCIRRF, "Base de Cálculo do IRRF");
    Valor2(w, e, "W28", "vIRRF", 0, t.vIRRF, "Valor do Imposto de Renda Retido na Fonte");
    Valor2(w, e, "W29", "vBCRetPrev", 0, t.vBCRetPrev, "Base de Cálculo da Retenção da Previdência Social");
    Valor2(w, e, "W30", "vRetPrev", 0, t.vRetPrev, "Valor da Retenção da Previdência Social");
    return no;
}

// ---- IBSCBSTot ------------------------------------------------------------------------------------

TNoXml GerargIBSTot(TNFeXmlWriter& w, const TgIBSTot& g)
{
    TNoXml no = w.CreateElement(QStringLiteral("gIBS"));
    TFiscalXmlNode& e = *no;
    // Both subgroups are created without a test of their own, so an open gIBS contains gIBSUF and
    // gIBSMun even if one holds only zeros. They must precede vIBS, which is added to the parent
    // node after them.
    TFiscalXmlNode& uf = *e.AddChild(QStringLiteral("gIBSUF"));
    Total2(w, uf, "W38", "vDif", g.gIBSUFTot.vDif, "Valor do Diferimento");
    Total2(w, uf, "W39", "vDevTrib", g.gIBSUFTot.vDevTrib, "Valor do tributo devolvido");
    Total2(w, uf, "W41", "vIBSUF", g.gIBSUFTot.vIBSUF, "Valor do IBS de competência da UF");
    TFiscalXmlNode& mun = *e.AddChild(QStringLiteral("gIBSMun"));
    Total2(w, mun, "W43", "vDif", g.gIBSMunTot.vDif, "Valor do Diferimento");
    Total2(w, mun, "W44", "vDevTrib", g.gIBSMunTot.vDevTrib, "Valor do tributo devolvido");
    Total2(w, mun, "W46", "vIBSMun", g.gIBSMunTot.vIBSMun, "Valor do IBS de competência do Município");
    Total2(w, e, "W48", "vIBS", g.vIBS, "Valor da IBS");
    Total2(w, e, "W48", "vCredPres", g.vCredPres, "Valor do Crédito Presumido");
    Total2(w, e, "W49", "vCredPresCondSus", g.vCredPresCondSus, "Valor do Crédito Presumido em condição suspensiva.");
    return no;
}

TNoXml GerargCBSTot(TNFeXmlWriter& w, const TgCBSTot& g)
{
    TNoXml no = w.CreateElement(QStringLiteral("gCBS"));
    TFiscalXmlNode& e = *no;
    Total2(w, e, "W53", "vDif", g.vDif, "Valor do Diferimento");
    Total2(w, e, "W54", "vDevTrib", g.vDevTrib, "Valor do tributo devolvido");
    Total2(w, e, "W56", "vCBS", g.vCBS, "Valor da CBS");
    Total2(w, e, "W56a", "vCredPres", g.vCredPres, "Valor total do crédito presumido");
    Total2(w, e, "W56b", "vCredPresCondSus", g.vCredPresCondSus, "Valor do Crédito Presumido em condição suspensiva.");
    return no;
}

TNoXml GerargMono(TNFeXmlWriter& w, const TgMono& g)
{
    // All six amounts are written together. If only vIBSMono is 10, the other five appear as zero.
    TNoXml no = w.CreateElement(QStringLiteral("gMono"));
    TFiscalXmlNode& e = *no;
    Total2(w, e, "W58", "vIBSMono", g.vIBSMono, "Valor do IBS monofásico");
    Total2(w, e, "W59", "vCBSMono", g.vCBSMono, "Valor da CBS monofásica");
    Total2(w, e, "W58", "vIBSMonoReten", g.vIBSMonoReten, "Valor do IBS monofásico sujeito a retenção");
    Total2(w, e, "W59", "vCBSMonoReten", g.vCBSMonoReten, "Valor total da CBS monofásica sujeita a retenção");
    Total2(w, e, "W58", "vIBSMonoRet", g.vIBSMonoRet, "Valor do IBS monofásico retido anteriormente");
    Total2(w, e, "W59", "vCBSMonoRet", g.vCBSMonoRet, "Valor da CBS monofásica retida anteriormente");
    return no;
}

TNoXml GerargEstornoCredTot(TNFeXmlWriter& w, const TgEstornoCred& g)
{
    TNoXml no = w.CreateElement(QStringLiteral("gEstornoCred"));
    Total2(w, *no, "#1", "vIBSEstCred", g.vIBSEstCred, "Valor do IBS a ser estornado", 7);
    Total2(w, *no, "#1", "vCBSEstCred", g.vCBSEstCred, "Valor do CBS a ser estornado");
    return no;
}

// Always returns a node with at least vBCIBSCBS. The subgroups are optional, and their conditions
// live here: the builders above do not test their input and never return null, which is why their
// results go straight to AppendChild.
TNoXml GerarIBSCBSTot(TNFeXmlWriter& w, const TIBSCBSTot& t)
{
    TNoXml no = w.CreateElement(QStringLiteral("IBSCBSTot"));
    TFiscalXmlNode& e = *no;
    Total2(w, e, "W35", "vBCIBSCBS", t.vBCIBSCBS, "Valor total da BC do IBS e da CBS");

    const TgIBSTot& ibs = t.gIBS;
    // One positive amount is enough. With vIBS at 0 and a state vDif of 5, the whole gIBS is
    // written, the municipal part included.
    if (ibs.vIBS > 0 || ibs.gIBSUFTot.vDif > 0 || ibs.gIBSMunTot.vDif > 0 || ibs.gIBSUFTot.vDevTrib > 0 ||
        ibs.gIBSMunTot.vDevTrib > 0 || ibs.vCredPres > 0 || ibs.vCredPresCondSus > 0)
        e.AppendChild(GerargIBSTot(w, ibs));

    const TgCBSTot& cbs = t.gCBS;
    if (cbs.vCBS > 0 || cbs.vDif > 0 || cbs.vDevTrib > 0 || cbs.vCredPres > 0 || cbs.vCredPresCondSus > 0)
        e.AppendChild(GerargCBSTot(w, cbs));

    const TgMono& mono = t.gMono;
    if (mono.vIBSMono > 0 || mono.vCBSMono > 0 || mono.vIBSMonoReten > 0 || mono.vCBSMonoReten > 0 ||
        mono.vIBSMonoRet > 0 || mono.vCBSMonoRet > 0)
        e.AppendChild(GerargMono(w, mono));

    if (t.gEstornoCred.vIBSEstCred > 0 || t.gEstornoCred.vCBSEstCred > 0)
        e.AppendChild(GerargEstornoCredTot(w, t.gEstornoCred));
    return no;
}

} // namespace

TNoXml TNFeXmlWriter::GerarTotal()
{
    // Read by reference from the writer's document; nothing here changes the model.
    const TTotal& total = FNFe.Total;
    TNoXml no = CreateElement(QStringLiteral("total"));
    TFiscalXmlNode& e = *no;
    e.AppendChild(GerarICMSTot(*this, total.ICMSTot));
    // This builder and GerarRetTrib may return null, so their results go through AnexarNo, unlike
    // the ICMSTot node above, which always exists.
    AnexarNo(e, GerarISSQNtot(*this, total.ISSQNtot));
    AnexarNo(e, GerarRetTrib(*this, total.retTrib));
    // Only when an item of this document wrote its IBSCBS group (the flag is reset per document).
    if (FpGerarGrupoIBSCBSTot)
        e.AppendChild(GerarIBSCBSTot(*this, total.IBSCBSTot));
    // Last child of total and optional. It stands outside the IBSCBSTot condition, so it is passed
    // on whether or not that group was written.
    Add(e, T::tcDe2, QStringLiteral("W60"), QStringLiteral("vNFTot"), 1, 15, 0, total.vNFTot,
        QStringLiteral("Valor Total da NF considerando os impostos por fora IBS, CBS e IS"));
    return no;
}

} // namespace tolv::fiscal
