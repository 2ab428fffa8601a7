// The tax-reform groups of the NF-e writer: IBSCBS of each item with its subgroups, gCompraGov and
// gPagAntecipado of ide, and DFeReferenciado of each det. None of them looks at the layout version.
#include "fiscal/model/NFe.h"
#include "fiscal/model/NFeXmlWriter.h"
#include "fiscal/model/NFeXmlWriterCampos.h"
#include "fiscal/model/TotaisNFe.h"
#include "platform/toolkit/ChaveAcesso.h"

namespace tolv::fiscal {

using namespace construcao;
using T = TFiscalTipoCampo;

namespace {

// A government purchase is present only with both its kind of body and its kind of operation.
bool CompraGovernamental(const TNFe& nfe)
{
    // One field alone does not count: tpEnteGov set with tpOperGov still togNenhum gives false.
    // The answer decides both gCompraGov in ide and the government parts of each item, so the two
    // places cannot disagree.
    const TgCompraGov& g = nfe.Ide.gCompraGov;
    return g.tpEnteGov != TtpEnteGov::tcgNenhum && g.tpOperGov != TtpOperGov::togNenhum;
}

// Gives the year and month of a date, so 15 March 2026 becomes 2026-03. That is seven characters,
// matching the minimum and maximum length of 7 its callers pass for competApur. An invalid date
// gives an empty string instead of a made-up month.
QString Competencia(const QDateTime& data)
{
    return data.isValid() ? data.toString(QStringLiteral("yyyy-MM")) : QString();
}

// ---- gIBSCBS ------------------------------------------------------------------------------------

TNoXml GerargDif(TNFeXmlWriter& w, const TgDif& g)
{
    // Nothing is tested here: GerarGrupoAliquota calls this only when pDif is above zero. The node
    // comes back detached and the caller appends it, as with the other builders in this namespace.
    TNoXml no = w.CreateElement(QStringLiteral("gDif"));
    Campo(w, *no, T::tcDe4, "UB22", "pDif", 1, 7, 1, g.pDif, "Percentual do diferimento");
    Campo(w, *no, T::tcDe2, "UB23", "vDif", 1, 15, 1, g.vDif, "Valor do Diferimento");
    return no;
}

TNoXml GerargDevTrib(TNFeXmlWriter& w, const TgDevTrib& g)
{
    TNoXml no = w.CreateElement(QStringLiteral("gDevTrib"));
    Campo(w, *no, T::tcDe2, "UB25", "vDevTrib", 1, 15, 1, g.vDevTrib, "Valor do tributo devolvido");
    return no;
}

// Can be reached with both percentages at zero, because a government purchase asks for the group
// whatever the rates are. Do not assume a real reduction here.
TNoXml GerargRed(TNFeXmlWriter& w, const TgRed& g)
{
    TNoXml no = w.CreateElement(QStringLiteral("gRed"));
    Campo(w, *no, T::tcDe4, "UB27", "pRedAliq", 1, 7, 1, g.pRedAliq, "Percentual da redução de alíquota");
    Campo(w, *no, T::tcDe4, "UB28", "pAliqEfet", 1, 7, 1, g.pAliqEfet,
          "Aliquota Efetiva do IBS de competência das UF que será aplicada a Base de Cálculo");
    return no;
}

// Holds the texts that differ between the three rate groups, so that one template can write them
// all. Each is filled by position and every member is a const char*, so a swapped pair still
// compiles. The tag comes before the id here, while Campo takes the id first.
struct DescricaoAliquota
{
    const char* grupo;
    const char* tagAliquota;
    const char* idAliquota;
    const char* descAliquota;
    const char* tagValor;
    const char* idValor;
    const char* descValor;
};

// gIBSUF, gIBSMun and gCBS: the rate, the deferral, returned tax and reduction subgroups when they
// apply, then the value.
template <class TGrupo>
TNoXml GerarGrupoAliquota(TNFeXmlWriter& w, const DescricaoAliquota& d, const TGrupo& g, double aliquota, double valor,
                          bool compraGov)
{
    // The rate and the value come as separate arguments because their member names differ in each
    // group type (pIBSUF, pIBSMun, pCBS). TGrupo itself only needs gDif, gDevTrib and gRed. The
    // group name passes through fromLatin1, so it has to stay within Latin-1.
    TNoXml no = w.CreateElement(QString::fromLatin1(d.grupo));
    TFiscalXmlNode& e = *no;
    Campo(w, e, T::tcDe4, d.idAliquota, d.tagAliquota, 1, 7, 1, aliquota, d.descAliquota);
    // The percentage alone decides: a vDif filled in while pDif is 0 does not bring the group into
    // the XML.
    if (g.gDif.pDif > 0)
        e.AppendChild(GerargDif(w, g.gDif));
    if (g.gDevTrib.vDevTrib > 0)
        e.AppendChild(GerargDevTrib(w, g.gDevTrib));
    // Either percentage is enough, so a pAliqEfet of 0 still goes out beside a pRedAliq of 60.
    // With compraGov true the group is written even when both are 0.
    if (g.gRed.pRedAliq > 0 || g.gRed.pAliqEfet > 0 || compraGov)
        e.AppendChild(GerargRed(w, g.gRed));
    // The value has to follow the optional subgroups, since the order of these calls is the order
    // of the children and the NF-e schema prescribes a sequence.
    Campo(w, e, T::tcDe2, d.idValor, d.tagValor, 1, 15, 1, valor, d.descValor);
    return no;
}

// Called only when CSTReg is set. From there the rate and value pairs for state, municipality and
// CBS all go to Campo with no test on zero.
TNoXml GerargTribRegular(TNFeXmlWriter& w, const TgTribRegular& g)
{
    TNoXml no = w.CreateElement(QStringLiteral("gTribRegular"));
    TFiscalXmlNode& e = *no;
    Campo(w, e, T::tcStr, "#56", "CSTReg", 3, 3, 1, CSTIBSCBSToStr(g.CSTReg), "Código da situação tributária ");
    Campo(w, e, T::tcStr, "#57", "cClassTribReg", 6, 6, 1, g.cClassTribReg,
          "Código de Classificação Tributária do IBS e CBS");
    Campo(w, e, T::tcDe4, "#58", "pAliqEfetRegIBSUF", 1, 7, 1, g.pAliqEfetRegIBSUF, "Valor da alíquota");
    Campo(w, e, T::tcDe2, "#59", "vTribRegIBSUF", 1, 15, 1, g.vTribRegIBSUF, "Valor do Tributo");
    Campo(w, e, T::tcDe4, "#60", "pAliqEfetRegIBSMun", 1, 7, 1, g.pAliqEfetRegIBSMun, "Valor da alíquota");
    Campo(w, e, T::tcDe2, "#61", "vTribRegIBSMun", 1, 15, 1, g.vTribRegIBSMun, "Valor do Tributo");
    Campo(w, e, T::tcDe4, "#62", "pAliqEfetRegCBS", 1, 7, 1, g.pAliqEfetRegCBS, "Valor da alíquota");
    Campo(w, e, T::tcDe2, "#63", "vTribRegCBS", 1, 15, 1, g.vTribRegCBS, "Valor do Tributo");
    return no;
}

// Depends on the purchase being a government one, not on its own contents: amounts left at zero do
// not suppress the group.
TNoXml GerargTribCompraGov(TNFeXmlWriter& w, const TgTribCompraGov& g)
{
    TNoXml no = w.CreateElement(QStringLiteral("gTribCompraGov"));
    TFiscalXmlNode& e = *no;
    Campo(w, e, T::tcDe4, "#1", "pAliqIBSUF", 1, 7, 1, g.pAliqIBSUF, "Aliquota do IBS UF");
    Campo(w, e, T::tcDe2, "#1", "vTribIBSUF", 1, 15, 1, g.vTribIBSUF, "Valor da Tributação do IBS UF");
    Campo(w, e, T::tcDe4, "#1", "pAliqIBSMun", 1, 7, 1, g.pAliqIBSMun, "Aliquota do IBS Municipal");
    Campo(w, e, T::tcDe2, "#1", "vTribIBSMun", 1, 15, 1, g.vTribIBSMun, "Valor da Tributação do IBS Municipal");
    Campo(w, e, T::tcDe4, "#1", "pAliqCBS", 1, 7, 1, g.pAliqCBS, "Aliquota do CBS");
    Campo(w, e, T::tcDe2, "#1", "vTribCBS", 1, 15, 1, g.vTribCBS, "Valor da Tributação do CBS");
    return no;
}

TNoXml GerargIBSCBS(TNFeXmlWriter& w, const TgIBSCBS& g, bool compraGov)
{
    // The three descriptions are static because they never change and hold only pointers to string
    // literals, so items share them without building them again.
    static const DescricaoAliquota kUF{"gIBSUF",
                                       "pIBSUF",
                                       "UB18",
                                       "Alíquota do IBS de competência das UF",
                                       "vIBSUF",
                                       "UB35",
                                       "Valor do IBS de competência da UF"};
    static const DescricaoAliquota kMun{"gIBSMun",
                                        "pIBSMun",
                                        "UB18",
                                        "Alíquota do IBS de competência do Município",
                                        "vIBSMun",
                                        "UB35",
                                        "Valor do IBS de competência do Município"};
    static const DescricaoAliquota kCBS{"gCBS", "pCBS", "UB61", "Alíquota da CBS", "vCBS", "UB83", "Valor da CBS"};

    TNoXml no = w.CreateElement(QStringLiteral("gIBSCBS"));
    TFiscalXmlNode& e = *no;
    // From here on the order of calls fixes the layout: base, gIBSUF, gIBSMun, vIBS, gCBS, then
    // the two optional groups. The three rate groups are always appended, even with a rate of 0.
    Campo(w, e, T::tcDe2, "UB16", "vBC", 1, 15, 1, g.vBC, "Valor da BC do ICMS");
    e.AppendChild(GerarGrupoAliquota(w, kUF, g.gIBSUF, g.gIBSUF.pIBSUF, g.gIBSUF.vIBSUF, compraGov));
    e.AppendChild(GerarGrupoAliquota(w, kMun, g.gIBSMun, g.gIBSMun.pIBSMun, g.gIBSMun.vIBSMun, compraGov));
    // vIBS is taken from the model as it stands. It is not added up here from vIBSUF and vIBSMun,
    // so whoever fills the item must keep the three consistent.
    Campo(w, e, T::tcDe2, "UB35", "vIBS", 1, 15, 1, g.vIBS, "Valor da IBS");
    e.AppendChild(GerarGrupoAliquota(w, kCBS, g.gCBS, g.gCBS.pCBS, g.gCBS.vCBS, compraGov));
    // CSTReg acts as the presence mark for the regular taxation group; its rates and values are
    // not consulted.
    if (g.gTribRegular.CSTReg != TCSTIBSCBS::cstNenhum)
        e.AppendChild(GerargTribRegular(w, g.gTribRegular));
    if (compraGov)
        e.AppendChild(GerargTribCompraGov(w, g.gTribCompraGov));
    return no;
}

// ---- gIBSCBSMono --------------------------------------------------------------------------------

TNoXml GerargIBSCBSMono(TNFeXmlWriter& w, const TgIBSCBSMono& g)
{
    // Each of the four subgroups is decided on its own, so an item may carry none, one or several
    // of them. They hang directly on this node through AddChild, unlike the subgroups that
    // separate builders return detached.
    TNoXml no = w.CreateElement(QStringLiteral("gIBSCBSMono"));
    TFiscalXmlNode& e = *no;

    const TgMonoPadrao& padrao = g.gMonoPadrao;
    // The quantity is left out of the test: a qBCMono of 100 with both rates and both values at 0
    // writes no gMonoPadrao. One rate or value above zero brings in the whole group. The retention
    // groups below follow the same rule.
    if (padrao.adRemIBS > 0 || padrao.adRemCBS > 0 || padrao.vIBSMono > 0 || padrao.vCBSMono > 0) {
        TFiscalXmlNode& s = *e.AddChild(QStringLiteral("gMonoPadrao"));
        Campo(w, s, T::tcDe4, "UB85", "qBCMono", 1, 15, 0, padrao.qBCMono, "Quantidade tributada");
        Campo(w, s, T::tcDe4, "UB86", "adRemIBS", 1, 7, 1, padrao.adRemIBS, "Alíquota ad rem do IBS");
        Campo(w, s, T::tcDe4, "UB87", "adRemCBS", 1, 7, 1, padrao.adRemCBS, "Alíqutoa ad rem da CBS");
        Campo(w, s, T::tcDe2, "UB88", "vIBSMono", 1, 15, 1, padrao.vIBSMono, "Valor do IBS monofásico");
        Campo(w, s, T::tcDe2, "UB89", "vCBSMono", 1, 15, 1, padrao.vCBSMono, "Valor da CBS monofásica");
    }

    const TgMonoReten& reten = g.gMonoReten;
    if (reten.adRemIBSReten > 0 || reten.vIBSMonoReten > 0 || reten.adRemCBSReten > 0 || reten.vCBSMonoReten > 0) {
        TFiscalXmlNode& s = *e.AddChild(QStringLiteral("gMonoReten"));
        Campo(w, s, T::tcDe4, "UB91", "qBCMonoReten", 1, 15, 0, reten.qBCMonoReten,
              "Quantidade tributada sujeita a retenção");
        Campo(w, s, T::tcDe4, "UB92", "adRemIBSReten", 1, 7, 1, reten.adRemIBSReten,
              "Alíquota ad rem do imposto sujeito a retenção");
        Campo(w, s, T::tcDe2, "UB93", "vIBSMonoReten", 1, 15, 1, reten.vIBSMonoReten,
              "Valor do IBS monofásico sujeito a retenção");
        Campo(w, s, T::tcDe4, "UB92", "adRemCBSReten", 1, 7, 1, reten.adRemCBSReten,
              "Alíquota ad rem do imposto sujeito a retenção");
        Campo(w, s, T::tcDe2, "UB93", "vCBSMonoReten", 1, 15, 1, reten.vCBSMonoReten,
              "Valor da CBS monofásica sujeita a retenção");
    }

    const TgMonoRet& ret = g.gMonoRet;
    if (ret.adRemIBSRet > 0 || ret.vIBSMonoRet > 0 || ret.adRemCBSRet > 0 || ret.vCBSMonoRet > 0) {
        TFiscalXmlNode& s = *e.AddChild(QStringLiteral("gMonoRet"));
        Campo(w, s, T::tcDe4, "UB91", "qBCMonoRet", 1, 15, 0, ret.qBCMonoRet,
              "Quantidade tributada retida anteriormente");
        Campo(w, s, T::tcDe4, "UB92", "adRemIBSRet", 1, 7, 1, ret.adRemIBSRet,
              "Alíquota ad rem do imposto retido anteriormente");
        Campo(w, s, T::tcDe2, "UB93", "vIBSMonoRet", 1, 15, 1, ret.vIBSMonoRet,
              "Valor do IBS monofásico retido anteriormente");
        Campo(w, s, T::tcDe4, "UB92", "adRemCBSRet", 1, 7, 1, ret.adRemCBSRet,
              "Alíquota ad rem do imposto retido anteriormente");
        Campo(w, s, T::tcDe2, "UB93", "vCBSMonoRet", 1, 15, 1, ret.vCBSMonoRet,
              "Valor da CBS monofásica retida anteriormente");
    }

    const TgMonoDif& dif = g.gMonoDif;
    // This group has no quantity, so the four fields tested are exactly the four written.
    if (dif.pDifIBS > 0 || dif.vIBSMonoDif > 0 || dif.pDifCBS > 0 || dif.vCBSMonoDif > 0) {
        TFiscalXmlNode& s = *e.AddChild(QStringLiteral("gMonoDif"));
        Campo(w, s, T::tcDe4, "UB100", "pDifIBS", 1, 7, 1, dif.pDifIBS,
              "Percentual do diferimento do imposto monofásico");
        Campo(w, s, T::tcDe2, "UB101", "vIBSMonoDif", 1, 15, 1, dif.vIBSMonoDif, "Valor do IBS mono diferido.");
        Campo(w, s, T::tcDe4, "UB102", "pDifCBS", 1, 7, 1, dif.pDifCBS,
              "Percentual do diferimento do imposto monofásico");
        Campo(w, s, T::tcDe2, "UB103", "vCBSMonoDif", 1, 15, 1, dif.vCBSMonoDif, "Valor do CBS Mono diferido.");
    }

    // The item totals stand outside the conditions, so they are handed to Campo even when none of
    // the four subgroups was created. They come from the model and are not summed from the
    // subgroups.
    Campo(w, e, T::tcDe2, "UB104", "vTotIBSMonoItem", 1, 15, 1, g.vTotIBSMonoItem, "Total de IBS Monofásico.");
    Campo(w, e, T::tcDe2, "UB105", "vTotCBSMonoItem", 1, 15, 1, g.vTotCBSMonoItem, "Total da CBS Monofásica");
    return no;
}

// ---- the other subgroups --------------------------------------------------------------------------

TNoXml GerargTransfCred(TNFeXmlWriter& w, const TgTransfCred& g)
{
    TNoXml no = w.CreateElement(QStringLiteral("gTransfCred"));
    Campo(w, *no, T::tcDe2, "UB85", "vIBS", 1, 15, 1, g.vIBS, "Valor da IBS");
    Campo(w, *no, T::tcDe2, "UB86", "vCBS", 1, 15, 1, g.vCBS, "Valor da CBS");
    return no;
}

TNoXml GerargAjusteCompet(TNFeXmlWriter& w, const TgAjusteCompet& g)
{
    TNoXml no = w.CreateElement(QStringLiteral("gAjusteCompet"));
    // An invalid competApur arrives as an empty string, and the field is still passed to Campo
    // instead of being skipped here.
    Campo(w, *no, T::tcStr, "UB112", "competApur", 7, 7, 1, Competencia(g.competApur));
    Campo(w, *no, T::tcDe2, "UB113", "vIBS", 1, 15, 1, g.vIBS, "Valor da IBS");
    Campo(w, *no, T::tcDe2, "UB114", "vCBS", 1, 15, 1, g.vCBS, "Valor da CBS");
    return no;
}

// May be called with both amounts at zero, as one kind of debit note requires the group regardless
// of its values.
TNoXml GerargEstornoCred(TNFeXmlWriter& w, const TgEstornoCred& g)
{
    TNoXml no = w.CreateElement(QStringLiteral("gEstornoCred"));
    Campo(w, *no, T::tcDe2, "#1", "vIBSEstCred", 1, 7, 1, g.vIBSEstCred, "Valor do IBS a ser estornado");
    Campo(w, *no, T::tcDe2, "#1", "vCBSEstCred", 1, 15, 1, g.vCBSEstCred, "Valor do CBS a ser estornado");
    return no;
}

// gIBSCredPres and gCBSCredPres: the suspended credit replaces the plain one, never both.
TNoXml GerarCredPres(TNFeXmlWriter& w, const QString& tag, const TgIBSCBSCredPres& g)
{
    TNoXml no = w.CreateElement(tag);
    Campo(w, *no, T::tcDe4, "UB57", "pCredPres", 1, 7, 1, g.pCredPres, "Percentual do Crédito Presumido");
    // With vCredPresCondSus at 10 and vCredPres at 25, only the 10 is written. When both are 0 the
    // else branch runs, so vCredPres is the field handed to Campo.
    if (g.vCredPresCondSus > 0)
        Campo(w, *no, T::tcDe2, "UB59", "vCredPresCondSus", 1, 15, 1, g.vCredPresCondSus,
              "Valor do Crédito Presumido em condição suspensiva.");
    else
        Campo(w, *no, T::tcDe2, "UB58", "vCredPres", 1, 15, 1, g.vCredPres, "Valor do Crédito Presumido");
    return no;
}

TNoXml GerargCredPresOper(TNFeXmlWriter& w, const TgCredPresOper& g)
{
    TNoXml no = w.CreateElement(QStringLiteral("gCredPresOper"));
    TFiscalXmlNode& e = *no;
    Campo(w, e, T::tcDe2, "#1", "vBCCredPres", 1, 15, 1, g.vBCCredPres,
          "Valor da Base de Cálculo do Crédito Presumido da Operação ");
    Campo(w, e, T::tcStr, "#1", "cCredPres", 2, 2, 1, cCredPresToStr(g.cCredPres),
          "Código de Classificação do Crédito Presumido");
    // Each tax is decided by its own percentage, so the operation may carry a credit for IBS, for
    // CBS, for both or for neither. A credit value without a percentage does not create the group.
    if (g.gIBSCredPres.pCredPres > 0)
        e.AppendChild(GerarCredPres(w, QStringLiteral("gIBSCredPres"), g.gIBSCredPres));
    if (g.gCBSCredPres.pCredPres > 0)
        e.AppendChild(GerarCredPres(w, QStringLiteral("gCBSCredPres"), g.gCBSCredPres));
    return no;
}

TNoXml GerargCredPresIBSZFM(TNFeXmlWriter& w, const TCredPresIBSZFM& g)
{
    TNoXml no = w.CreateElement(QStringLiteral("gCredPresIBSZFM"));
    TFiscalXmlNode& e = *no;
    Campo(w, e, T::tcStr, "UB132", "competApur", 7, 7, 1, Competencia(g.competApur));
    Campo(w, e, T::tcStr, "UB133", "tpCredPresIBSZFM", 1, 15, 1, TpCredPresIBSZFMToStr(g.tpCredPresIBSZFM),
          "Classificação de acordo com o art. 450, § 1º, da LC 214/25 para o cálculo do crédito presumido na ZFM");
    Campo(w, e, T::tcDe2, "UB134", "vCredPresIBSZFM", 1, 15, 1, g.vCredPresIBSZFM,
          "Valor do crédito presumido calculado sobre o saldo devedor apurado");
    return no;
}

} // namespace

// ---- builders called by the frame -------------------------------------------------------------------

TNoXml TNFeXmlWriter::GerarDetImpostoIBSCBS(int Idx)
{
    // Idx is used as an index into Det without a range check here, so the caller must pass the
    // position of an existing item.
    const TIBSCBS& ibscbs = FNFe.Det[Idx].Imposto.IBSCBS;
    // A null result means the item has no IBSCBS element, and the caller has to allow for it.
    if (!IBSCBSEscrito(FNFe, Idx))
        return nullptr;
    // Set only after the test above, so skipped items leave it untouched. Nothing here sets it
    // back to false: one written item is enough to keep it on for the rest of the note.
    FpGerarGrupoIBSCBSTot = true;

    TNFeXmlWriter& w = *this;
    const int modelo = FNFe.Ide.modelo;
    TNoXml no = CreateElement(QStringLiteral("IBSCBS"));
    TFiscalXmlNode& e = *no;
    Campo(w, e, T::tcStr, "UB12", "CST", 3, 3, 1, CSTIBSCBSToStr(ibscbs.CST), "Código da situação tributária ");
    Campo(w, e, T::tcStr, "UB13", "cClassTrib", 6, 6, 1, ibscbs.cClassTrib,
          "Código de Classificação Tributária do IBS e CBS");
    if (ibscbs.indDoacao == TIndicadorEx::tieSim)
        Campo(w, e, T::tcStr, "#3", "indDoacao", 1, 1, 0, QStringLiteral("1"), "Informar quando doação");

    // CST and model together choose at most one main group. Data filled in for the other groups is
    // ignored: with a CST that maps to TransfCred, a filled gIBSCBS does not reach the XML. Nenhum
    // leaves the item with its classification fields and whatever the tests below add.
    switch (GrupoIBSCBSDoCST(ibscbs.CST, modelo)) {
    case TGrupoIBSCBS::IBSCBS: e.AppendChild(GerargIBSCBS(w, ibscbs.gIBSCBS, CompraGovernamental(FNFe))); break;
    case TGrupoIBSCBS::IBSCBSMono: e.AppendChild(GerargIBSCBSMono(w, ibscbs.gIBSCBSMono)); break;
    case TGrupoIBSCBS::TransfCred: e.AppendChild(GerargTransfCred(w, ibscbs.gTransfCred)); break;
    case TGrupoIBSCBS::AjusteCompet: e.AppendChild(GerargAjusteCompet(w, ibscbs.gAjusteCompet)); break;
    case TGrupoIBSCBS::Nenhum: break;
    }

    const TgEstornoCred& estorno = ibscbs.gEstornoCred;
    // Two separate reasons lead to this group: an amount to reverse, or a model 55 note of type
    // tdPerdaEmEstoque. In the second case it is written even with both amounts at 0.
    if (estorno.vIBSEstCred > 0 || estorno.vCBSEstCred > 0 ||
        (modelo == 55 && FNFe.Ide.tpNFDebito == TtpNFDebito::tdPerdaEmEstoque))
        e.AppendChild(GerargEstornoCred(w, estorno));

    // The two presumed credits exclude each other and the operation one wins. If cCredPres and
    // tpCredPresIBSZFM are both set, gCredPresIBSZFM is left out.
    if (ibscbs.gCredPresOper.cCredPres != TcCredPres::cpNenhum)
        e.AppendChild(GerargCredPresOper(w, ibscbs.gCredPresOper));
    else if (ibscbs.gCredPresIBSZFM.tpCredPresIBSZFM != TTpCredPresIBSZFM::tcpNenhum)
        e.AppendChild(GerargCredPresIBSZFM(w, ibscbs.gCredPresIBSZFM));
    return no;
}

TNoXml TNFeXmlWriter::GerarIdegCompraGov()
{
    // Uses the same test as the items, which keeps gCompraGov in ide in step with the gRed and
    // gTribCompraGov groups it forces in gIBSCBS. Null tells the caller there is nothing to
    // append.
    if (!CompraGovernamental(FNFe))
        return nullptr;
    const TgCompraGov& g = FNFe.Ide.gCompraGov;
    TNFeXmlWriter& w = *this;
    TNoXml no = CreateElement(QStringLiteral("gCompraGov"));
    TFiscalXmlNode& e = *no;
    Campo(w, e, T::tcStr, "B32", "tpEnteGov", 1, 1, 1, tpEnteGovToStr(g.tpEnteGov), "Tipo de Ente governamental");
    Campo(w, e, T::tcDe4, "B33", "pRedutor", 1, 7, 1, g.pRedutor,
          "Percentual de redução de aliquota em compra governamental");
    Campo(w, e, T::tcStr, "B34", "tpOperGov", 1, 1, 1, tpOperGovToStr(g.tpOperGov),
          "Tipo de Operação com o ente governamental");
    return no;
}

TNoXml TNFeXmlWriter::GerarIdegPagAntecipado()
{
    const TgPagAntecipadoCollection& lista = FNFe.Ide.gPagAntecipado;
    const QString desc = QStringLiteral("Chave de acesso das NF-e referenciadas");
    // Raises an occurrence alert from the hundredth reference on, passing 99 as the limit. It does
    // not cut the list: with 120 references the alert is raised and the loop below still goes
    // through all 120.
    if (lista.Count() >= 100)
        wAlertaOcorrencias(QStringLiteral("BB02"), QStringLiteral("refNFe"), desc, 99);
    // An empty list yields no element at all, so an empty gPagAntecipado is never produced.
    if (lista.Count() == 0)
        return nullptr;
    TNoXml no = CreateElement(QStringLiteral("gPagAntecipado"));
    for (const TgPagAntecipadoCollectionItem& ref : lista)
        Add(*no, T::tcStr, QStringLiteral("BB02"), QStringLiteral("refNFe"), 44, 44, 1, ref.refNFe, desc);
    return no;
}

TNoXml TNFeXmlWriter::GerarDetDFeReferenciado(int Idx)
{
    const TDFeReferenciado& ref = FNFe.Det[Idx].DFeReferenciado;
    // The key decides whether the group exists. A key made only of blanks counts as absent, and an
    // nItem filled in without a key is dropped with it.
    if (ref.chaveAcesso.trimmed().isEmpty())
        return nullptr;
    const QString desc = QStringLiteral("Chave de acesso do DF-e referenciado");
    TNoXml no = CreateElement(QStringLiteral("DFeReferenciado"));
    Add(*no, T::tcStr, QStringLiteral("VB02"), QStringLiteral("chaveAcesso"), 44, 44, 1, ref.chaveAcesso, desc);
    // The key is checked without its surrounding blanks, while Add above receives the text as
    // stored. A key that fails only adds an alert: the element is kept and returned, so the
    // problem shows up among the alerts and not as a missing group.
    if (!tolv::toolkit::ValidarChaveAcesso(ref.chaveAcesso.trimmed()))
        wAlerta(QStringLiteral("VB02"), QStringLiteral("chaveAcesso"), desc, kConteudoInvalido);
    Add(*no, T::tcInt, QStringLiteral("VB03"), QStringLiteral("nItem"), 1, 3, 0, ref.nItem,
        QStringLiteral("Numero do item"));
    return no;
}

} // namespace tolv::fiscal
