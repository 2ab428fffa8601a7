#pragma once
// The items of an NF-e (det): the product (prod) with its special-product groups, the taxes
// (imposto), the returned-goods values, the item observations and the referenced document.
//
// Quantities and amounts of the product are money; the unit prices vUnCom and vUnTrib are reals
// (the layout allows up to ten decimals).
#include "fiscal/model/CodigosDFe.h"
#include "fiscal/model/CodigosNFe.h"
#include "fiscal/model/DFeReferenciado.h"
#include "fiscal/model/FiscalObjectList.h"
#include "fiscal/model/NFeImpostos.h"
#include "platform/core/Currency.h"

#include <QDateTime>
#include <QString>

namespace tolv::fiscal {

using tolv::core::Currency;

struct TNVECollectionItem : TFiscalGrupo<TNVECollectionItem>
{
    QString NVE;
};
using TNVECollection = TFiscalObjectList<TNVECollectionItem>;

// adi: one addition of an import declaration.
struct TAdiCollectionItem : TFiscalGrupo<TAdiCollectionItem>
{
    int nAdicao = 0;
    int nSeqAdi = 0;
    QString cFabricante;
    Currency vDescDI;
    QString nDraw;
};
using TAdiCollection = TFiscalObjectList<TAdiCollectionItem>;

// DI: an import declaration.
struct TDICollectionItem : TFiscalGrupo<TDICollectionItem>
{
    QString nDi;
    QDateTime dDi;
    QString xLocDesemb, UFDesemb;
    QDateTime dDesemb;
    TnfTipoViaTransp tpViaTransp{};
    Currency vAFRMM;
    TnfTipoIntermedio tpIntermedio{};
    QString CNPJ, UFTerceiro, cExportador;
    TAdiCollection adi;
};
using TDICollection = TFiscalObjectList<TDICollectionItem>;

struct TdetExportCollectionItem : TFiscalGrupo<TdetExportCollectionItem>
{
    QString nDraw, nRE, chNFe;
    Currency qExport;
};
using TdetExportCollection = TFiscalObjectList<TdetExportCollectionItem>;

struct TRastroCollectionItem : TFiscalGrupo<TRastroCollectionItem>
{
    QString nLote;
    Currency qLote;
    QDateTime dFab, dVal;
    QString cAgreg;
};
using TRastroCollection = TFiscalObjectList<TRastroCollectionItem>;

// veicProd: a new vehicle.
struct TveicProd : TFiscalGrupo<TveicProd>
{
    TnfTipoOperacao tpOP{};
    QString chassi, cCor, xCor, pot, Cilin, pesoL, pesoB, nSerie, tpComb;
    QString nMotor, CMT, dist;
    int anoMod = 0;
    int anoFab = 0;
    QString tpPint;
    int tpVeic = 0;
    int espVeic = 0;
    QString VIN;
    TnfCondicaoVeiculo condVeic{};
    QString cMod, cCorDENATRAN;
    int lota = 0;
    int tpRest = 0;

    // The printed description of the fuel type tpComb ("03" gives "03 - DIESEL"); a code outside
    // the table gives tpComb itself.
    QString CombDescricao() const;
};

struct TMedCollectionItem : TFiscalGrupo<TMedCollectionItem>
{
    QString cProdANVISA, xMotivoIsencao, nLote;
    Currency qLote;
    QDateTime dFab, dVal;
    Currency vPMC;
};
using TMedCollection = TFiscalObjectList<TMedCollectionItem>;

struct TArmaCollectionItem : TFiscalGrupo<TArmaCollectionItem>
{
    TnfTipoArma tpArma{};
    QString nSerie, nCano, descr;
};
using TArmaCollection = TFiscalObjectList<TArmaCollectionItem>;

struct TCIDE : TFiscalGrupo<TCIDE>
{
    Currency qBCProd, vAliqProd, vCIDE;
};

struct TICMSComb : TFiscalGrupo<TICMSComb>
{
    Currency vBCICMS, vICMS, vBCICMSST, vICMSST;
};

struct TICMSInter : TFiscalGrupo<TICMSInter>
{
    Currency vBCICMSSTDest, vICMSSTDest;
};

struct TICMSCons : TFiscalGrupo<TICMSCons>
{
    Currency vBCICMSSTCons, vICMSSTCons;
    QString UFcons;
};

struct Tencerrante : TFiscalGrupo<Tencerrante>
{
    int nBico = 0;
    int nBomba = 0;
    int nTanque = 0;
    Currency vEncIni, vEncFin;
};

struct TorigCombCollectionItem : TFiscalGrupo<TorigCombCollectionItem>
{
    TindImport indImport{};
    int cUFOrig = 0;
    Currency pOrig;
};
using TorigCombCollection = TFiscalObjectList<TorigCombCollectionItem>;

// comb: fuel.
struct TComb : TFiscalGrupo<TComb>
{
    int cProdANP = 0;
    Currency pMixGN;
    QString descANP;
    Currency pGLP, pGNn, pGNi, vPart;
    QString CODIF;
    Currency qTemp;
    QString UFcons;
    TCIDE CIDE;
    TICMSComb ICMS;
    TICMSInter ICMSInter;
    TICMSCons ICMSCons;
    Tencerrante encerrante;
    Currency pBio;
    TorigCombCollection origComb;
};

// gCred: a presumed credit of the item.
struct TCredPresumidoCollectionItem : TFiscalGrupo<TCredPresumidoCollectionItem>
{
    QString cCredPresumido;
    double pCredPresumido = 0;
    double vCredPresumido = 0;
};
using TCredPresumidoCollection = TFiscalObjectList<TCredPresumidoCollectionItem>;

struct TProd : TFiscalGrupo<TProd>
{
    QString cProd;
    int nItem = 0;
    QString cEAN, cBarra, xProd, NCM;
    TNVECollection NVE;
    QString EXTIPI, CFOP, uCom;
    Currency qCom;
    double vUnCom = 0;
    Currency vProd;
    QString cEANTrib, cBarraTrib, uTrib;
    Currency qTrib;
    double vUnTrib = 0;
    Currency vFrete, vSeg, vDesc, vOutro;
    TnfIndicadorTotal IndTot{};
    TDICollection DI;
    QString xPed, nItemPed;
    TdetExportCollection detExport;
    TRastroCollection rastro;
    TveicProd veicProd;
    TMedCollection med;
    TArmaCollection arma;
    TComb comb;
    QString nRECOPI, nFCI, CEST;
    TnfIndEscala indEscala = TnfIndEscala::ieNenhum;
    QString CNPJFab, cBenef;
    TCredPresumidoCollection CredPresumido;
    TIndicadorEx indBemMovelUsado{};
    TTpCredPresIBSZFM tpCredPresIBSZFM{};
};

// obsItem: obsCont / obsFisco of one item.
struct TobsItem : TFiscalGrupo<TobsItem>
{
    QString xCampo, xTexto;
};

// det: one item of the document.
struct TDetCollectionItem : TFiscalGrupo<TDetCollectionItem>
{
    TProd Prod;
    TImposto Imposto;
    Currency pDevol, vIPIDevol; // impostoDevol
    QString infAdProd;
    TobsItem obsCont;
    TobsItem obsFisco;
    Currency vItem;
    TDFeReferenciado DFeReferenciado;
};
using TDetCollection = TFiscalObjectList<TDetCollectionItem>;

} // namespace tolv::fiscal
