/*
 * Holds data only: callers fill the groups, and nothing here computes or checks a value. Smaller
 * groups sit by value inside larger ones, as TICMSTot does in TTotal, and groups that may repeat
 * go into a TFiscalObjectList. Amounts are Currency, except in the IS, IBS and CBS totals, vNFTot
 * and the sugar cane quantities qTotMes, qTotAnt and qTotGer, which are doubles and so carry
 * binary rounding. Plain numbers start at zero and enums at their zero value or at a named value
 * for nothing informed.
 */
#pragma once
// The groups of an NF-e that follow the items: totals (with the tax-reform totals), transport,
// billing, payments, additional information, export, purchase, sugar cane, the supplementary
// NFC-e data, the technical contact and the agricultural group.
#include "fiscal/model/CodigosDFe.h"
#include "fiscal/model/CodigosNFe.h"
#include "fiscal/model/FiscalObjectList.h"
#include "fiscal/model/NFeImpostos.h"
#include "platform/core/Currency.h"

#include <QDateTime>
#include <QString>

namespace tolv::fiscal {

using tolv::core::Currency;

// ---- total -------------------------------------------------------------------------------------

struct TICMSTot : TFiscalGrupo<TICMSTot>
{
    // Several of these are compared with the sums of the items. vProd is held against a sum that
    // leaves out service items, except in an adjustment document, and vNF may have vICMSDeson
    // subtracted or not.
    Currency vBC, vICMS, vICMSDeson, vFCPUFDest, vICMSUFDest, vICMSUFRemet, vFCP, vBCST, vST, vFCPST,
        vFCPSTRet, vProd, vFrete, vSeg, vDesc, vII, vIPI, vIPIDevol, vPIS, vCOFINS, vOutro, vNF, vTotTrib,
        vICMSMono, vICMSMonoReten, vICMSMonoRet, qBCMono, qBCMonoReten, qBCMonoRet;
};

// vPIS and vCOFINS here cover the service items; those of the other items are in TICMSTot, so the
// PIS of an item counts in one of the two groups and not in both.
struct TISSQNtot : TFiscalGrupo<TISSQNtot>
{
    Currency vServ, vBC, vISS, vPIS, vCOFINS;
    QDateTime dCompet;
    Currency vDeducao, vOutro, vDescIncond, vDescCond, vISSRet;
    TRegTribISSQN cRegTrib{};
};

struct TretTrib : TFiscalGrupo<TretTrib>
{
    Currency vRetPIS, vRetCOFINS, vRetCSLL, vBCIRRF, vIRRF, vBCRetPrev, vRetPrev;
};

struct TISTot : TFiscalGrupo<TISTot>
{
    double vIS = 0;
};

// The names vDif and vDevTrib occur again in TgIBSMunTot and TgCBSTot as separate values, so an
// assignment has to name the group it means.
struct TgIBSUFTot : TFiscalGrupo<TgIBSUFTot>
{
    double vDif = 0, vDevTrib = 0, vIBSUF = 0;
};

struct TgIBSMunTot : TFiscalGrupo<TgIBSMunTot>
{
    double vDif = 0, vDevTrib = 0, vIBSMun = 0;
};

// Nothing here adds gIBSUFTot.vIBSUF and gIBSMunTot.vIBSMun into vIBS; whoever fills the group
// sets all three.
struct TgIBSTot : TFiscalGrupo<TgIBSTot>
{
    TgIBSUFTot gIBSUFTot;
    TgIBSMunTot gIBSMunTot;
    double vIBS = 0, vCredPres = 0, vCredPresCondSus = 0;
};

struct TgCBSTot : TFiscalGrupo<TgCBSTot>
{
    double vDif = 0, vDevTrib = 0, vCBS = 0, vCredPres = 0, vCredPresCondSus = 0;
};

struct TgMono : TFiscalGrupo<TgMono>
{
    double vIBSMono = 0, vCBSMono = 0, vIBSMonoReten = 0, vCBSMonoReten = 0, vIBSMonoRet = 0, vCBSMonoRet = 0;
};

struct TIBSCBSTot : TFiscalGrupo<TIBSCBSTot>
{
    double vBCIBSCBS = 0;
    TgIBSTot gIBS;
    TgCBSTot gCBS;
    TgMono gMono;
    TgEstornoCred gEstornoCred;
};

struct TTotal : TFiscalGrupo<TTotal>
{
    TICMSTot ICMSTot;
    TISSQNtot ISSQNtot;
    TretTrib retTrib;
    TISTot ISTot;
    TIBSCBSTot IBSCBSTot;
    // A double beside the Currency vNF of ICMSTot. The rule on the document total reads
    // ICMSTot.vNF, not this field.
    double vNFTot = 0;
};

// ---- transp ------------------------------------------------------------------------------------

struct TTransporta : TFiscalGrupo<TTransporta>
{
    QString CNPJCPF, xNome, IE, xEnder, xMun, UF;
};

// A model 65 document is refused when one of these is filled: an amount above 0.001, a non-blank
// CFOP or a cMunFG above zero.
struct TretTransp : TFiscalGrupo<TretTransp>
{
    Currency vServ, vBCRet, pICMSRet, vICMSRet;
    QString CFOP;
    int cMunFG = 0;
};

struct TveicTransp : TFiscalGrupo<TveicTransp>
{
    QString placa, UF, RNTC;
};

struct TReboqueCollectionItem : TFiscalGrupo<TReboqueCollectionItem>
{
    QString placa, UF, RNTC;
};
using TReboqueCollection = TFiscalObjectList<TReboqueCollectionItem>;

struct TLacresCollectionItem : TFiscalGrupo<TLacresCollectionItem>
{
    QString nLacre;
};
using TLacresCollection = TFiscalObjectList<TLacresCollectionItem>;

// Each volume entry holds its own list of seals, so a seal is added to its volume and not to
// TTransp.
struct TVolCollectionItem : TFiscalGrupo<TVolCollectionItem>
{
    int qVol = 0;
    QString esp, marca, nVol;
    Currency pesoL, pesoB;
    TLacresCollection Lacres;
};
using TVolCollection = TFiscalObjectList<TVolCollectionItem>;

struct TTransp : TFiscalGrupo<TTransp>
{
    // Set this explicitly: a model 65 document without home delivery passes only with mfSemFrete,
    // and the initial value here is merely the enum's zero.
    TnfModalidadeFrete modFrete{};
    TTransporta Transporta;
    TretTransp retTransp;
    TveicTransp veicTransp;
    TVolCollection Vol;
    TReboqueCollection Reboque;
    QString vagao, balsa;
};

// ---- cobr --------------------------------------------------------------------------------------

struct TFat : TFiscalGrupo<TFat>
{
    QString nFat;
    // vLiq is stored, not computed. Where the billing rules apply it must equal vOrig less vDesc
    // within 0.001: 100.00 less 5.00 needs 95.00.
    Currency vOrig, vDesc, vLiq;
};

// The order in the list matters: the rules compare a due date with that of the entry before it, so
// entries are added by due date. Equal dates are accepted.
struct TDupCollectionItem : TFiscalGrupo<TDupCollectionItem>
{
    QString nDup;
    QDateTime dVenc;
    Currency vDup;
};
using TDupCollection = TFiscalObjectList<TDupCollectionItem>;

struct TCobr : TFiscalGrupo<TCobr>
{
    TFat Fat;
    TDupCollection Dup;
};

// ---- pag ---------------------------------------------------------------------------------------

// detPag: one payment.
struct TpagCollectionItem : TFiscalGrupo<TpagCollectionItem>
{
    // Starts at the value for none, while tPag below starts at the enum's zero value and has to be
    // set.
    TnfIndicadorPagamento indPag = TnfIndicadorPagamento::ipNenhum;
    TnfFormaPagamento tPag{};
    QString xPag;
    Currency vPag;
    TtpIntegra tpIntegra{};
    QString CNPJ;
    TnfBandeiraCartao tBand = bcNaoInformado; // no card brand informed
    QString cAut;
    QDateTime dPag;
    QString CNPJPag, UFPag, CNPJReceb, idTermPag;
};

// pag: the payments and the change given back (vTroco). Assign and copies carry vTroco as well
// as the items.
class TpagCollection : public TFiscalObjectList<TpagCollectionItem>
{
public:
    // The sum of the entries' vPag is gross; the net payment is that sum less this value. Payments
    // of 120.00 on a total of 100.00 need 20.00 here.
    Currency vTroco;

    // Goes through this class's own copy assignment; assigning only the base part would leave the
    // old vTroco in place.
    void Assign(const TpagCollection& source) { *this = source; }
};

// ---- infAdic and the closing groups ------------------------------------------------------------

struct TobsContCollectionItem : TFiscalGrupo<TobsContCollectionItem>
{
    QString xCampo, xTexto;
};
using TobsContCollection = TFiscalObjectList<TobsContCollectionItem>;

struct TobsFiscoCollectionItem : TFiscalGrupo<TobsFiscoCollectionItem>
{
    QString xCampo, xTexto;
};
using TobsFiscoCollection = TFiscalObjectList<TobsFiscoCollectionItem>;

struct TprocRefCollectionItem : TFiscalGrupo<TprocRefCollectionItem>
{
    QString nProc;
    TnfIndicadorProcesso indProc{};
    TtpAto tpAto{};
};
using TprocRefCollection = TFiscalObjectList<TprocRefCollectionItem>;

struct TInfAdic : TFiscalGrupo<TInfAdic>
{
    QString infAdFisco, infCpl;
    TobsContCollection obsCont;
    TobsFiscoCollection obsFisco;
    TprocRefCollection procRef;
};

struct TExporta : TFiscalGrupo<TExporta>
{
    QString UFembarq, xLocEmbarq, UFSaidaPais, xLocExporta, xLocDespacho;
};

// One non-blank text in this group is enough for rule 762 to refuse a model 65 document.
struct TCompra : TFiscalGrupo<TCompra>
{
    QString xNEmp, xPed, xCont;
};

struct TForDiaCollectionItem : TFiscalGrupo<TForDiaCollectionItem>
{
    int dia = 0;
    Currency qtde;
};
using TForDiaCollection = TFiscalObjectList<TForDiaCollectionItem>;

struct TDeducCollectionItem : TFiscalGrupo<TDeducCollectionItem>
{
    QString xDed;
    Currency vDed;
};
using TDeducCollection = TFiscalObjectList<TDeducCollectionItem>;

// cana: sugar cane supply.
struct Tcana : TFiscalGrupo<Tcana>
{
    QString safra, ref;
    TForDiaCollection fordia;
    // Not derived from the fordia quantities; they are filled separately.
    double qTotMes = 0, qTotAnt = 0, qTotGer = 0;
    TDeducCollection deduc;
    // vTotDed is not added up from the deduc entries, nor vLiqFor worked out from the other two,
    // so a change to one of them has to be carried over by the caller.
    Currency vFor, vTotDed, vLiqFor;
};

// infNFeSupl: the NFC-e QR-code text and consultation address, filled when the NFC-e is signed.
struct TinfNFeSupl : TFiscalGrupo<TinfNFeSupl>
{
    QString qrCode, urlChave;
};

struct TinfRespTec : TFiscalGrupo<TinfRespTec>
{
    QString CNPJ, xContato, email, fone;
    int idCSRT = 0;
    QString hashCSRT;
};

struct TdefensivoCollectionItem : TFiscalGrupo<TdefensivoCollectionItem>
{
    QString nReceituario, CPFRespTec;
};
using TdefensivoCollection = TFiscalObjectList<TdefensivoCollectionItem>;

struct TguiaTransito : TFiscalGrupo<TguiaTransito>
{
    QString UFGuia;
    // Starts at the named value for none, so a group left unfilled can be told from one with a
    // type.
    TtpGuia tpGuia = TtpGuia::tpgNenhum;
    QString serieGuia, nGuia;
};

struct Tagropecuario : TFiscalGrupo<Tagropecuario>
{
    TdefensivoCollection defensivo;
    TguiaTransito guiaTransito;
};

} // namespace tolv::fiscal
