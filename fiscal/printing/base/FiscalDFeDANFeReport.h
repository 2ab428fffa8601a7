#pragma once
// The base of every DANFE and DANFCe printout: the link with the NF-e component, the layout kind,
// the display options of items, tributes and contributor data, the values the caller hands in
// before printing, the item value helpers, the texts every DANFE prints (the Manter* family; the
// A4 and DANFCe bases add theirs) and the print operations.
//
// The print operations raise "<operation> não implementado em: <class>" (EFiscalNFeException)
// until a printout overrides them. A printout overriding one overload of a name brings in the
// others with a using-declaration.
#include "fiscal/printing/base/Conjunto.h"
#include "fiscal/printing/base/FiscalDFeReport.h"
#include "fiscal/sefaz/nfe/DANFeNFe.h"
#include "fiscal/model/CodigosDFe.h"
#include "fiscal/model/CodigosNFe.h"
#include "platform/core/Currency.h"

#include <QString>

class QIODevice;

namespace tolv::fiscal {

class TNFe;

// How the approximate tributes (Lei 12.741/12) are printed.
enum class TnfTributos { trbNenhum, trbNormal, trbSeparadamente };
// Where an item's infAdProd goes: nowhere, after the description, or on its own line.
enum class TinfAdcProd { infNenhum, infDescricao, infSeparadamente };
// What an item's net value takes in besides vProd.
enum class TValorLiquido { TVLFrete, TVLDesconto, TVLOutros, TVLSeguros };
using TValoresLiquidos = TConjunto<TValorLiquido>;

class TFiscalDFeDANFeReport : public TFiscalDFeReport, public IDANFeNFe
{
public:
    TFiscalDFeDANFeReport();
    ~TFiscalDFeDANFeReport() override;

    // ---- options ------------------------------------------------------------------------------
    TFiscalTipoImpressao TipoDANFE() const override { return FTipoDANFE; }
    virtual void setTipoDANFE(TFiscalTipoImpressao Value);
    bool QuebraLinhaEmDetalhamentos = true; // item details separated by CRLF, else " - "
    bool ImprimeTotalLiquido = false;       // item total net of its discount
    TnfTributos ImprimeTributos = TnfTributos::trbNormal;
    bool ExibeICMSDesoneradoComoDesconto = false; // vICMSDeson added to the discounts
    bool ExibeTotalTributosItem = false;
    TinfAdcProd ExibeInforAdicProduto = TinfAdcProd::infDescricao;
    bool ImprimeCodigoEan = false;          // GTIN instead of the internal code
    bool ImprimeInfContr = true;            // contributor observations (obsCont)
    bool ImprimeNomeFantasia = false;
    bool ImprimeXPedNItemPed = false;       // purchase order and its item in the description

    // ---- values the caller hands in before printing -------------------------------------------
    QString Protocolo;     // printed in place of the document's own protocol when set
    bool Cancelada = false; // print as cancelled
    core::Currency vTribFed, vTribEst, vTribMun; // approximate tributes of the whole document
    QString FonteTributos; // source of the tribute rates
    QString ChaveTributos; // version key of that table

    QString ArquivoPDF() const override { return TFiscalDFeReport::ArquivoPDF(); }

    // ---- print operations: the document, or none for every document of the linked list -------
    void ImprimirDANFE(const TNFe* ANFe = nullptr) override;
    // Sets Cancelada, prints through ImprimirDANFE and clears Cancelada again, also on failure.
    void ImprimirDANFECancelado(const TNFe* ANFe = nullptr) override;
    void ImprimirDANFEResumido(const TNFe* ANFe = nullptr) override;
    void ImprimirDANFEPDF(const TNFe* ANFe = nullptr) override;
    void ImprimirDANFEPDF(QIODevice& AStream, const TNFe* ANFe = nullptr) override;
    void ImprimirDANFEResumidoPDF(const TNFe* ANFe = nullptr) override;
    void ImprimirDANFEResumidoPDF(QIODevice& AStream, const TNFe* ANFe = nullptr) override;
    void ImprimirEVENTO(const TNFe* ANFe = nullptr) override;
    void ImprimirEVENTOPDF(const TNFe* ANFe = nullptr) override;
    virtual void ImprimirEVENTOPDF(QIODevice& AStream, const TNFe* ANFe = nullptr);
    void ImprimirINUTILIZACAO(const TNFe* ANFe = nullptr) override;
    void ImprimirINUTILIZACAOPDF(const TNFe* ANFe = nullptr) override;
    virtual void ImprimirINUTILIZACAOPDF(QIODevice& AStream, const TNFe* ANFe = nullptr);
    virtual void ImprimirCupomVerde(const QString& QRCode, const QString& MsgRodape, const TNFe* ANFe = nullptr);

    // ---- texts (item indices from 0) -----------------------------------------------------------
    // S: CRLF with QuebraLinhaEmDetalhamentos, else " - ".
    virtual QString SeparadorDetalhamentos() const;
    virtual QString ManterCodigo(const QString& scEAN, const QString& scProd) const;
    virtual QString ManterNomeImpresso(const QString& sXNome, const QString& sXFant) const;
    virtual QString ManterUnidades(const QString& sUCom, const QString& sUTrib) const;
    virtual QString ManterQuantidades(double dQCom, double dQTrib) const;
    virtual QString ManterValoresUnitarios(double dVCom, double dVTrib) const;
    virtual QString ManterInfAdFisco(const TNFe& ANFe) const;
    // " CNPJ: " or " CPF: " and the formatted document; empty stays empty.
    virtual QString TrataDocumento(const QString& sCNPJCPF) const;
    virtual QString ManterinfAdProd(const TNFe& aNFE, int inItem) const;
    virtual QString ManterXPedNItemPed(const TNFe& aNFE, int inItem) const;
    virtual QString ManterInfCompl(const TNFe& ANFe) const;
    virtual QString ManterInfContr(const TNFe& ANFe) const;
    virtual QString ManterObsFisco(const TNFe& ANFe) const;
    virtual QString ManterProcreferenciado(const TNFe& ANFe) const;
    virtual QString ManterVprod(double dVProd, double dvDesc) const;
    virtual QString ManterCst(TnfCRT dCRT, TCSOSNIcms dCSOSN, TCSTIcms dCST) const;
    virtual QString ManterdvTotTrib(double dvTotTrib) const;
    // xProd, then ManterinfAdProd and ManterXPedNItemPed; empty for an index outside the items.
    QString ManterXProd(const TNFe& aNFE, int inItem) const;

    // M: the linked component's QuebradeLinha, else "|".
    QString CaractereQuebraDeLinha() const;

    // ---- item values ---------------------------------------------------------------------------
    // vProd - discount + vOutro + (vFrete + vSeg) by the flags (TVLFrete or TVLSeguros bring both
    // freight and insurance); 0 for an index outside the items. Without flags: all four.
    double CalcularValorLiquidoItem(const TNFe& ANFE, int ANItem, TValoresLiquidos ATipoCalculo) const;
    double CalcularValorLiquidoItem(const TNFe& ANFE, int ANItem) const;
    // vDesc, plus vICMSDeson with ExibeICMSDesoneradoComoDesconto; 0 outside the items.
    double CalcularValorDescontoItem(const TNFe& ANFE, int ANItem) const;
    double CalcularValorDescontoTotal(const TNFe& ANFE) const;

    // The per-document folder: the component's document path of the document at
    // IndexImpressaoIndividual; the folder unchanged without a linked component or documents.
    QString ComplementarPathPDF(const QString& ADiretorio) const override;

protected:
    // Raises "<AOperacao> não implementado em: <class name>".
    [[noreturn]] void ErroNaoImplementado(const QString& AOperacao) const;
    // The class name of the printout (without namespaces).
    QString NomeClasse() const;
    // money(v): v with the mask ",0.00".
    static QString FormatarValor(double v);

private:
    TFiscalTipoImpressao FTipoDANFE = TFiscalTipoImpressao::tiRetrato;
};

} // namespace tolv::fiscal
