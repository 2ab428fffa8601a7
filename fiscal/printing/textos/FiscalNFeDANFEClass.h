#pragma once
// The base of the A4 DANFE printouts: the layout options of the A4 form and the texts it prints
// besides the shared ones: the item details (approximate tributes, vehicle, medicine,
// traceability, arm, fuel), the discount and tribute percentage columns, and the additional-data
// block (protocol, SUFRAMA, payments, referenced documents, observations, processes,
// complementary information, contingency), joined by the line-break marker M and turned into
// CRLF at the end.
#include "fiscal/printing/base/FiscalDFeDANFeReport.h"

namespace tolv::fiscal {


enum class TDetVeiculo {
    dv_tpOp, dv_chassi, dv_cCor, dv_xCor, dv_pot, dv_cilin, dv_pesoL, dv_pesoB, dv_nSerie, dv_tpComb,
    dv_nMotor, dv_CMT, dv_dist, dv_anoMod, dv_anoFab, dv_tpPint, dv_tpVeic, dv_espVeic, dv_VIN,
    dv_condVeic, dv_cMod, dv_cCorDENATRAN, dv_lota, dv_tpRest
};
enum class TDetMedicamento { dm_nLote, dm_qLote, dm_dFab, dm_dVal, dm_vPMC };
enum class TDetArmamento { da_tpArma, da_nSerie, da_nCano, da_descr };
enum class TDetCombustivel { dc_cProdANP, dc_CODIF, dc_qTemp, dc_UFCons, dc_CIDE, dc_qBCProd, dc_vAliqProd, dc_vCIDE };
enum class TDetRastro { dr_nLote, dr_qLote, dr_dFab, dr_dVal, dr_cAgreg };

class TFiscalNFeDANFEClass : public TFiscalDFeDANFeReport
{
public:
    TFiscalNFeDANFEClass();
    ~TFiscalNFeDANFEClass() override;

    TImprimirUnidQtdeValor ImprimeValor = TImprimirUnidQtdeValor::iuComercial;
    bool ImprimeDescPorPercentual = false;
    bool ImprimeDetalhamentoEspecifico = true; // vehicle, medicine, traceability, arm and fuel details
    TnfImprimeDescAcrescItem ImprimeDescAcrescItem = TnfImprimeDescAcrescItem::idaiSempre;
    TPosRecibo PosCanhoto = TPosRecibo::prCabecalho;
    TPosReciboLayout PosCanhotoLayout = TPosReciboLayout::prlPadrao;
    bool ExibeResumoCanhoto = true;
    QString TextoResumoCanhoto;
    bool ExibeCampoFatura = true;
    bool ExibeDadosISSQN = false;
    bool ExibeDadosDocReferenciados = true;
    bool ExibeDadosInscricaoSuframa = true;
    TConjunto<TDetVeiculo> DetVeiculos{TDetVeiculo::dv_chassi, TDetVeiculo::dv_xCor, TDetVeiculo::dv_nSerie,
                                       TDetVeiculo::dv_tpComb, TDetVeiculo::dv_nMotor, TDetVeiculo::dv_anoMod,
                                       TDetVeiculo::dv_anoFab};
    TConjunto<TDetMedicamento> DetMedicamentos{TDetMedicamento::dm_nLote, TDetMedicamento::dm_qLote,
                                               TDetMedicamento::dm_dFab, TDetMedicamento::dm_dVal,
                                               TDetMedicamento::dm_vPMC};
    TConjunto<TDetArmamento> DetArmamentos{TDetArmamento::da_tpArma, TDetArmamento::da_nSerie,
                                           TDetArmamento::da_nCano, TDetArmamento::da_descr};
    TConjunto<TDetCombustivel> DetCombustiveis{
        TDetCombustivel::dc_cProdANP, TDetCombustivel::dc_CODIF,     TDetCombustivel::dc_qTemp,
        TDetCombustivel::dc_UFCons,   TDetCombustivel::dc_CIDE,      TDetCombustivel::dc_qBCProd,
        TDetCombustivel::dc_vAliqProd, TDetCombustivel::dc_vCIDE};
    TConjunto<TDetRastro> DetRastros{TDetRastro::dr_nLote, TDetRastro::dr_qLote, TDetRastro::dr_dFab,
                                     TDetRastro::dr_dVal, TDetRastro::dr_cAgreg};
    bool ExpandirDadosAdicionaisAuto = false;
    TnfInformacoesDePagamento ExibeCampoDePagamento = TnfInformacoesDePagamento::eipNunca;
    bool Etiqueta = false;
    bool FormatarNumeroDocumento = true;
    bool ExibeCampoDuplicata = true;

    // Any value but ptPersonalizado also sets TributosPercentualPersonalizado to 0.
    TnfPercentualTributos TributosPercentual() const { return FTributosPercentual; }
    void setTributosPercentual(TnfPercentualTributos Value);
    // Stored only while TributosPercentual is ptPersonalizado, else 0 is stored.
    double TributosPercentualPersonalizado() const { return FTributosPercentualPersonalizado; }
    void setTributosPercentualPersonalizado(double Value);

    // ---- item texts: empty outside the items or without the detail; begin with S, every text
    // followed by S -------------------------------------------------------------------------------
    // The shared text, then the approximate tributes and (ImprimeDetalhamentoEspecifico) the
    // vehicle, medicine, traceability, arm and fuel details.
    QString ManterinfAdProd(const TNFe& aNFE, int inItem) const override;
    virtual QString ManterVeiculos(const TNFe& aNFE, int inItem) const;
    virtual QString ManterMedicamentos(const TNFe& aNFE, int inItem) const;
    virtual QString ManterArma(const TNFe& aNFE, int inItem) const;
    virtual QString ManterCombustivel(const TNFe& aNFE, int inItem) const;
    virtual QString ManterRastro(const TNFe& aNFE, int inItem) const;
    // "Val Aprox Tributos: ..." with its percentage (no S after it).
    virtual QString ManterValAprox(const TNFe& aNFE, int inItem) const;

    // ---- A4 columns ----------------------------------------------------------------------------
    virtual double ManterVDesc(core::Currency dvDesc, double dVUnCom, double dQCom) const;
    virtual double ManterVTribPerc(double dVTotTrib, double dVProd, double dVNF) const;
    bool ManterColunaDesconto(double Value) const;

    // ---- additional data (texts end with M or S) ----------------------------------------------
    virtual QString ManterDocreferenciados(const TNFe& aNFE) const;
    virtual QString ManterContingencia(const TNFe& aNFE) const;
    QString ManterProtocolo(const TNFe& aNFE) const;
    QString ManterSuframa(const TNFe& aNFE) const;
    QString ManterPagamentos(const TNFe& aNFE) const;
    // Every text in the form's order, M turned into CRLF.
    QString ManterInformacoesDadosAdicionais(const TNFe& aNFE) const;

private:
    TnfPercentualTributos FTributosPercentual = TnfPercentualTributos::ptValorProdutos;
    double FTributosPercentualPersonalizado = 0;
};

} // namespace tolv::fiscal
