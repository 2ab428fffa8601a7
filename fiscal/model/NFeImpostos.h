/*
 * Holds the tax data of one item as nested plain records that TImposto joins by value. Nothing is
 * computed or checked here: bases, rates, amounts and totals are independent fields, and whoever
 * fills them must keep them in step. The groups are members and not pointers, so they exist even
 * when a tax does not apply, and that has to be judged from their values.
 */
#pragma once
// The taxes of one NF-e item (imposto): ICMS, IPI, II, PIS, COFINS, ISSQN, the destination-state
// sharing, the selective tax IS and the IBS/CBS groups of the tax reform.
//
// Amounts and rates of the older taxes are money (four decimals); those of the tax-reform groups
// (IS, IBS, CBS) are reals, as the layout's technical notes give them.
#include "fiscal/model/CodigosDFe.h"
#include "fiscal/model/CodigosNFe.h"
#include "fiscal/model/FiscalObjectList.h"
#include "platform/core/Currency.h"

#include <QDateTime>
#include <QString>

namespace tolv::fiscal {

using tolv::core::Currency;

// One record for every ICMS situation; the writer picks the fields the CST or CSOSN requires.
struct TICMS : TFiscalGrupo<TICMS>
{
    // An enum with {} starts at the value 0, so an unset code looks the same as the member with
    // that value chosen on purpose.
    TOrigemMercadoria orig{};
    TCSTIcms CST{};
    TCSOSNIcms CSOSN{};
    TnfDeterminacaoBaseIcms modBC{};
    Currency pRedBC, vBC, pICMS, vICMS;
    TnfDeterminacaoBaseIcmsST modBCST{};
    Currency pMVAST, pRedBCST, vBCST, pICMSST, vICMSST;
    QString UFST;
    Currency pBCOp, vBCSTRet, vICMSSTRet;
    TnfMotivoDesoneracaoICMS motDesICMS{};
    // Three FCP sets stand side by side: without suffix, with ST and with STRet. They share the
    // Currency type, so a value put in the wrong set still compiles.
    Currency pCredSN, vCredICMSSN, vBCSTDest, vICMSSTDest, vICMSDeson, vICMSOp, pDif, vICMSDif, vBCFCP,
        pFCP, vFCP, vBCFCPST, pFCPST, vFCPST, vBCFCPSTRet, pFCPSTRet, vFCPSTRet, pST, pRedBCEfet, vBCEfet,
        pICMSEfet, vICMSEfet, vICMSSubstituto, vICMSSTDeson;
    TnfMotivoDesoneracaoICMS motDesICMSST{};
    Currency pFCPDif, vFCPDif, vFCPEfet, adRemICMS, vICMSMono, qBCMono, adRemICMSReten, vICMSMonoReten,
        qBCMonoReten, pRedAdRem;
    TmotRedAdRem motRedAdRem{};
    Currency vICMSMonoOp, vICMSMonoDif, adRemICMSRet, vICMSMonoRet, qBCMonoRet;
    // The start value is named, so it does not rest on which member has the value 0, as the enums
    // with {} do.
    TIndicadorEx indDeduzDeson = TIndicadorEx::tieNenhum;
    QString cBenefRBC;
};

struct TIPI : TFiscalGrupo<TIPI>
{
    QString clEnq, CNPJProd, cSelo;
    int qSelo = 0;
    QString cEnq;
    TnfCstIpi CST{};
    // Base with rate and quantity with unit value both have fields here; the record itself does
    // not tell which pair gave vIPI.
    Currency vBC, qUnid, vUnid, pIPI, vIPI;
};

struct TII : TFiscalGrupo<TII>
{
    Currency vBc, vDespAdu, vII, vIOF;
};

struct TPIS : TFiscalGrupo<TPIS>
{
    TCSTPis CST{};
    Currency vBC, pPIS, vPIS, qBCProd, vAliqProd;
};

struct TPISST : TFiscalGrupo<TPISST>
{
    // Spelled vBc and pPis here but vBC and pPIS in TPIS, so code templated on these names does
    // not fit both.
    Currency vBc, pPis, qBCProd, vAliqProd, vPIS;
    TIndSomaPISST indSomaPISST{};
};

struct TCOFINS : TFiscalGrupo<TCOFINS>
{
    TCSTCofins CST{};
    Currency vBC, pCOFINS, vCOFINS, vBCProd, vAliqProd, qBCProd;
};

struct TCOFINSST : TFiscalGrupo<TCOFINSST>
{
    Currency vBC, pCOFINS, qBCProd, vAliqProd, vCOFINS;
    TIndSomaCOFINSST indSomaCOFINSST{};
};

struct TISSQN : TFiscalGrupo<TISSQN>
{
    Currency vBC, vAliq, vISSQN;
    int cMunFG = 0;
    QString cListServ;
    TnfISSQNcSitTrib cSitTrib{};
    Currency vDeducao, vOutro, vDescIncond, vDescCond;
    TnfindISSRet indISSRet{};
    Currency vISSRet;
    TnfindISS indISS{};
    QString cServico;
    int cMun = 0;
    // Starts at 0, unlike the emitter's and recipient's addresses, which TNFe sets to 1058.
    int cPais = 0;
    QString nProcesso;
    TindIncentivo indIncentivo{};
};

struct TICMSUFDest : TFiscalGrupo<TICMSUFDest>
{
    Currency vBCUFDest, vBCFCPUFDest, pFCPUFDest, pICMSUFDest, pICMSInter, pICMSInterPart, vFCPUFDest,
        vICMSUFDest, vICMSUFRemet;
};

// The selective tax (IS).
struct TgIS : TFiscalGrupo<TgIS>
{
    TCSTIS CSTIS{};
    QString cClassTribIS;
    // A bare double member would start indeterminate, hence the = 0 on each one from here on.
    double vBCIS = 0, pIS = 0, pISEspec = 0;
    QString uTrib;
    double qTrib = 0, vIS = 0;
};

// ---- IBS and CBS -------------------------------------------------------------------------------

struct TgDif : TFiscalGrupo<TgDif>
{
    // Like TgDevTrib and TgRed, shared by TgIBSUF, TgIBSMun and TgCBS, so a field added for one of
    // them appears in the three.
    double pDif = 0, vDif = 0;
};

struct TgDevTrib : TFiscalGrupo<TgDevTrib>
{
    double vDevTrib = 0;
};

struct TgRed : TFiscalGrupo<TgRed>
{
    double pRedAliq = 0, pAliqEfet = 0;
};

struct TgIBSUF : TFiscalGrupo<TgIBSUF>
{
    double pIBSUF = 0;
    TgDif gDif;
    TgDevTrib gDevTrib;
    TgRed gRed;
    double vIBSUF = 0;
};

struct TgIBSMun : TFiscalGrupo<TgIBSMun>
{
    // Same shape as TgIBSUF, but the rate and the amount have other names, so shared code has to
    // be given those two separately.
    double pIBSMun = 0;
    TgDif gDif;
    TgDevTrib gDevTrib;
    TgRed gRed;
    double vIBSMun = 0;
};

struct TgCBS : TFiscalGrupo<TgCBS>
{
    double pCBS = 0;
    TgDif gDif;
    TgDevTrib gDevTrib;
    TgRed gRed;
    double vCBS = 0;
};

struct TgTribRegular : TFiscalGrupo<TgTribRegular>
{
    TCSTIBSCBS CSTReg{};
    QString cClassTribReg;
    double pAliqEfetRegIBSUF = 0, vTribRegIBSUF = 0, pAliqEfetRegIBSMun = 0, vTribRegIBSMun = 0,
           pAliqEfetRegCBS = 0, vTribRegCBS = 0;
};

struct TgTribCompraGov : TFiscalGrupo<TgTribCompraGov>
{
    double pAliqIBSUF = 0, vTribIBSUF = 0, pAliqIBSMun = 0, vTribIBSMun = 0, pAliqCBS = 0, vTribCBS = 0;
};

struct TgIBSCBS : TFiscalGrupo<TgIBSCBS>
{
    // vIBS does not follow the groups below: with gIBSUF.vIBSUF set to 10 and gIBSMun.vIBSMun to 2
    // it is still 0 until it is set itself.
    double vBC = 0, vIBS = 0;
    TgIBSUF gIBSUF;
    TgIBSMun gIBSMun;
    TgCBS gCBS;
    TgTribRegular gTribRegular;
    TgTribCompraGov gTribCompraGov;
};

struct TgMonoPadrao : TFiscalGrupo<TgMonoPadrao>
{
    double qBCMono = 0, adRemIBS = 0, adRemCBS = 0, vIBSMono = 0, vCBSMono = 0;
};

struct TgMonoReten : TFiscalGrupo<TgMonoReten>
{
    double qBCMonoReten = 0, adRemIBSReten = 0, vIBSMonoReten = 0, adRemCBSReten = 0, vCBSMonoReten = 0;
};

struct TgMonoRet : TFiscalGrupo<TgMonoRet>
{
    double qBCMonoRet = 0, adRemIBSRet = 0, vIBSMonoRet = 0, adRemCBSRet = 0, vCBSMonoRet = 0;
};

struct TgMonoDif : TFiscalGrupo<TgMonoDif>
{
    double pDifIBS = 0, vIBSMonoDif = 0, pDifCBS = 0, vCBSMonoDif = 0;
};

struct TgIBSCBSMono : TFiscalGrupo<TgIBSCBSMono>
{
    TgMonoPadrao gMonoPadrao;
    TgMonoReten gMonoReten;
    TgMonoRet gMonoRet;
    TgMonoDif gMonoDif;
    // Kept apart from the amounts in the four groups above; changing one of those leaves these
    // totals as they were.
    double vTotIBSMonoItem = 0, vTotCBSMonoItem = 0;
};

struct TgTransfCred : TFiscalGrupo<TgTransfCred>
{
    double vIBS = 0, vCBS = 0;
};

struct TgAjusteCompet : TFiscalGrupo<TgAjusteCompet>
{
    // A null date shows that the period is unset, which a 0 in the amounts beside it cannot do.
    QDateTime competApur;
    double vIBS = 0, vCBS = 0;
};

// Also the credit-reversal totals of IBSCBSTot.
struct TgEstornoCred : TFiscalGrupo<TgEstornoCred>
{
    double vIBSEstCred = 0, vCBSEstCred = 0;
};

struct TgIBSCBSCredPres : TFiscalGrupo<TgIBSCBSCredPres>
{
    double pCredPres = 0, vCredPres = 0, vCredPresCondSus = 0;
};

struct TgCredPresOper : TFiscalGrupo<TgCredPresOper>
{
    double vBCCredPres = 0;
    TcCredPres cCredPres{};
    // Both taxes use one type, so just the member name tells IBS from CBS, while vBCCredPres is a
    // single base beside the two.
    TgIBSCBSCredPres gIBSCredPres;
    TgIBSCBSCredPres gCBSCredPres;
};

// gCredPresIBSZFM
struct TCredPresIBSZFM : TFiscalGrupo<TCredPresIBSZFM>
{
    QDateTime competApur;
    TTpCredPresIBSZFM tpCredPresIBSZFM{};
    double vCredPresIBSZFM = 0;
};

struct TIBSCBS : TFiscalGrupo<TIBSCBS>
{
    TCSTIBSCBS CST{};
    QString cClassTrib;
    TIndicadorEx indDoacao{};
    // Nothing makes these groups exclusive in memory: gIBSCBS and gIBSCBSMono can hold values
    // together, so the one no longer wanted has to be cleared when an item changes.
    TgIBSCBS gIBSCBS;
    TgIBSCBSMono gIBSCBSMono;
    TgTransfCred gTransfCred;
    TgAjusteCompet gAjusteCompet;
    TgEstornoCred gEstornoCred;
    TgCredPresOper gCredPresOper;
    TCredPresIBSZFM gCredPresIBSZFM;
};

// ---- imposto ------------------------------------------------------------------------------------

struct TImposto : TFiscalGrupo<TImposto>
{
    Currency vTotTrib;
    TICMS ICMS;
    TIPI IPI;
    TII II;
    TPIS PIS;
    TPISST PISST;
    TCOFINS COFINS;
    TCOFINSST COFINSST;
    TISSQN ISSQN;
    TICMSUFDest ICMSUFDest;
    TgIS ISel; // the IS group
    TIBSCBS IBSCBS;
};

} // namespace tolv::fiscal
