#pragma once
// One NF-e (model 55) or NFC-e (model 65) in memory, shaped after the NF-e layout 4.00 with the
// tax-reform groups: every group of the layout is one class, every element one field named after
// its tag. The model holds data only; it computes and validates nothing.
//
// Every group owns its sub-groups and collections. Copies are deep: copying a TNFe, or Assign,
// gives an independent document (items, payments, signature and protocol included).
#include "fiscal/model/CodigosDFe.h"
#include "fiscal/model/CodigosGerais.h"
#include "fiscal/model/CodigosNFe.h"
#include "fiscal/model/FiscalObjectList.h"
#include "fiscal/model/NFeItens.h"
#include "fiscal/model/NFeTotais.h"
#include "fiscal/model/ProcNFe.h"
#include "fiscal/model/Signature.h"
#include "platform/core/Currency.h"

#include <QDateTime>
#include <QString>

namespace tolv::fiscal {

// infNFe
struct TinfNFe : TFiscalGrupo<TinfNFe>
{
    QString ID;        // the Id attribute: "NFe" followed by the 44-digit access key
    double Versao = 0; // the layout version, such as 4.00
};

// ---- ide ---------------------------------------------------------------------------------------

struct TRefNF : TFiscalGrupo<TRefNF>
{
    int cUF = 0;
    QString AAMM, CNPJ;
    int modelo = 0;
    int serie = 0;
    int nNF = 0;
};

struct TRefNFP : TFiscalGrupo<TRefNFP>
{
    int cUF = 0;
    QString AAMM, CNPJCPF, IE, modelo;
    int serie = 0;
    int nNF = 0;
};

struct TRefECF : TFiscalGrupo<TRefECF>
{
    TnfECFModRef modelo{};
    QString nECF, nCOO;
};

// NFref: one referenced document.
struct TNFrefCollectionItem : TFiscalGrupo<TNFrefCollectionItem>
{
    QString refNFe, refNFeSig, refCTe;
    TRefNF RefNF;
    TRefECF RefECF;
    TRefNFP RefNFP;
};
using TNFrefCollection = TFiscalObjectList<TNFrefCollectionItem>;

struct TgCompraGov : TFiscalGrupo<TgCompraGov>
{
    TtpEnteGov tpEnteGov{};
    double pRedutor = 0;
    TtpOperGov tpOperGov{};
};

struct TgPagAntecipadoCollectionItem : TFiscalGrupo<TgPagAntecipadoCollectionItem>
{
    QString refNFe;
};
using TgPagAntecipadoCollection = TFiscalObjectList<TgPagAntecipadoCollectionItem>;

struct TIde : TFiscalGrupo<TIde>
{
    int cUF = 0;
    int cNF = 0;
    QString natOp;
    TnfIndicadorPagamento indPag{};
    int modelo = 0;
    int serie = 0;
    int nNF = 0;
    QDateTime dEmi; // emission date and time
    QDateTime dSaiEnt;
    QDateTime hSaiEnt;
    TTipoNFe tpNF{};
    TnfDestinoOperacao idDest{};
    int cMunFG = 0;
    TNFrefCollection NFref;
    TFiscalTipoImpressao tpImp{};
    TFiscalTipoEmissao tpEmis{};
    int cDV = 0;
    TFiscalTipoAmbiente tpAmb{};
    TnfFinalidadeNFe finNFe{};
    TnfConsumidorFinal indFinal{};
    TnfPresencaComprador indPres{};
    TindIntermed indIntermed{};
    TFiscalProcessoEmissao procEmi{};
    QString verProc;
    QDateTime dhCont;
    QString xJust;
    QDateTime dPrevEntrega;
    int cMunFGIBS = 0;
    TtpNFDebito tpNFDebito{};
    TtpNFCredito tpNFCredito{};
    TgCompraGov gCompraGov;
    TgPagAntecipadoCollection gPagAntecipado;
};

// ---- parties -----------------------------------------------------------------------------------

struct TenderEmit : TFiscalGrupo<TenderEmit>
{
    QString xLgr, nro, xCpl, xBairro;
    int cMun = 0;
    QString xMun, UF;
    int CEP = 0;
    int cPais = 0;
    QString xPais, fone;
};

struct TEmit : TFiscalGrupo<TEmit>
{
    QString CNPJCPF, xNome, xFant;
    TenderEmit EnderEmit;
    QString IE, IEST, IM, CNAE;
    TnfCRT CRT = TnfCRT::crtRegimeNormal;
};

struct TAvulsa : TFiscalGrupo<TAvulsa>
{
    QString CNPJ, xOrgao, matr, xAgente, fone, UF, nDAR;
    QDateTime dEmi;
    Currency vDAR;
    QString repEmi;
    QDateTime dPag;
};

struct TEnderDest : TFiscalGrupo<TEnderDest>
{
    QString xLgr, nro, xCpl, xBairro;
    int cMun = 0;
    QString xMun, UF;
    int CEP = 0;
    int cPais = 0;
    QString xPais, fone;
};

struct TDest : TFiscalGrupo<TDest>
{
    QString CNPJCPF, idEstrangeiro, xNome;
    TEnderDest EnderDest;
    TindIEDest indIEDest{};
    QString IE, ISUF, IM, Email;
};

// retirada and entrega share their fields.
struct TRetirada : TFiscalGrupo<TRetirada>
{
    QString CNPJCPF, xNome, xLgr, nro, xCpl, xBairro;
    int cMun = 0;
    QString xMun, UF;
    int CEP = 0;
    int cPais = 0;
    QString xPais, fone, Email, IE;
};

struct TEntrega : TFiscalGrupo<TEntrega>
{
    QString CNPJCPF, xNome, xLgr, nro, xCpl, xBairro;
    int cMun = 0;
    QString xMun, UF;
    int CEP = 0;
    int cPais = 0;
    QString xPais, fone, Email, IE;
};

// autXML: one party allowed to download the XML.
struct TautXMLCollectionItem : TFiscalGrupo<TautXMLCollectionItem>
{
    QString CNPJCPF;
};
using TautXMLCollection = TFiscalObjectList<TautXMLCollectionItem>;

struct TinfIntermed : TFiscalGrupo<TinfIntermed>
{
    QString CNPJ, idCadIntTran;
};

// ---- the document ------------------------------------------------------------------------------

class TNFe
{
public:
    // Every group and collection empty, with the defaults of the layout: the emitter's and the
    // recipient's country 1058 "BRASIL", CRT crtRegimeNormal, infNFe.Versao 0.
    TNFe();

    // Deep copy of every group, the signature and the protocol included.
    void Assign(const TNFe& source) { *this = source; }

    TinfNFe infNFe;
    TIde Ide;
    TEmit Emit;
    TAvulsa Avulsa;
    TDest Dest;
    TRetirada Retirada;
    TEntrega Entrega;
    TautXMLCollection autXML;
    TDetCollection Det;
    TTotal Total;
    TTransp Transp;
    TCobr Cobr;
    TpagCollection pag;
    TinfIntermed infIntermed;
    TInfAdic InfAdic;
    TExporta exporta;
    TCompra compra;
    Tcana cana;
    TinfNFeSupl infNFeSupl;
    TSignature signature; // the XMLDSig values of the signed document
    TProcNFe procNFe;     // the authorisation protocol
    TinfRespTec infRespTec;
    Tagropecuario agropecuario;
};

} // namespace tolv::fiscal
