/*
 * Builds the texts and figures a DANFE prints from an NF-e and the display options held by the
 * object. Item texts start at ManterinfAdProd, which appends the approximate tax and, if enabled,
 * the vehicle, medicine, batch, weapon and fuel details. The additional data start at
 * ManterInformacoesDadosAdicionais, which joins the document-level parts and turns the line-break
 * markers into CR LF at the end. A part that does not apply returns an empty string, so the
 * callers concatenate without testing. The document is only read, and the options must be set
 * before the texts are asked for.
 */
#include "fiscal/printing/textos/FiscalNFeDANFEClass.h"

#include "fiscal/model/CodigosGerais.h"
#include "fiscal/model/NFe.h"
#include "fiscal/model/TextosNFe.h"
#include "platform/core/Formats.h"
#include "platform/toolkit/ChaveAcesso.h"
#include "platform/toolkit/DataHoraFiscal.h"
#include "platform/toolkit/Documentos.h"

namespace tolv::fiscal {

namespace {

const QString kCRLF = QStringLiteral("\r\n");

// Checked before Det is indexed by the detail methods of this class, so that a bad item number
// gives an empty text.
bool itemValido(const TNFe& nfe, int item)
{
    return item >= 0 && item < nfe.Det.Count();
}

QString mascara(const core::Currency& v, const char* m)
{
    return core::formatMask(v.toDouble(), QString::fromLatin1(m));
}

// Texts each followed by S, the whole beginning with S; empty without texts.
class Detalhes
{
public:
    explicit Detalhes(QString separador) : S(std::move(separador)) {}
    void operator<<(const QString& peca) { texto += peca + S; }
    // With ";" as separator, the pieces A and B give ";A;B;". Because each block both starts and
    // ends with it, two adjoining blocks have two separators between them.
    QString resultado() const { return texto.isEmpty() ? texto : S + texto; }

private:
    QString S;
    QString texto;
};

} // namespace

TFiscalNFeDANFEClass::TFiscalNFeDANFEClass() = default;
TFiscalNFeDANFEClass::~TFiscalNFeDANFEClass() = default;

// Leaving the custom mode erases the custom percentage, so it must be set again after returning to
// that mode.
void TFiscalNFeDANFEClass::setTributosPercentual(TnfPercentualTributos Value)
{
    FTributosPercentual = Value;
    if (Value != TnfPercentualTributos::ptPersonalizado)
        FTributosPercentualPersonalizado = 0;
}

// The mode must already be ptPersonalizado when this is called; in any other mode the value is
// dropped and zero is stored.
void TFiscalNFeDANFEClass::setTributosPercentualPersonalizado(double Value)
{
    FTributosPercentualPersonalizado = FTributosPercentual == TnfPercentualTributos::ptPersonalizado ? Value : 0;
}

// ---- item texts ---------------------------------------------------------------------------------

QString TFiscalNFeDANFEClass::ManterinfAdProd(const TNFe& aNFE, int inItem) const
{
    // The inherited text and the tax estimate do not depend on ImprimeDetalhamentoEspecifico; only
    // the blocks by kind of product do. The order of the calls is the order on paper.
    QString texto = TFiscalDFeDANFeReport::ManterinfAdProd(aNFE, inItem) + ManterValAprox(aNFE, inItem);
    if (ImprimeDetalhamentoEspecifico)
        texto += ManterVeiculos(aNFE, inItem) + ManterMedicamentos(aNFE, inItem) + ManterRastro(aNFE, inItem) +
                 ManterArma(aNFE, inItem) + ManterCombustivel(aNFE, inItem);
    return texto;
}

QString TFiscalNFeDANFEClass::ManterValAprox(const TNFe& aNFE, int inItem) const
{
    if (!ExibeTotalTributosItem || !itemValido(aNFE, inItem))
        return {};
    const TDetCollectionItem& det = aNFE.Det[inItem];
    // A zero tax total prints nothing rather than a line with zero.
    if (det.Imposto.vTotTrib == core::Currency())
        return {};
    // The products value is the base in every mode but ptValorNF, the custom one included: the
    // custom percentage is not used for items.
    core::Currency base = det.Prod.vProd;
    if (FTributosPercentual == TnfPercentualTributos::ptValorNF)
        base = det.Prod.vProd + det.Prod.vFrete + det.Prod.vOutro + det.Prod.vSeg + det.Imposto.IPI.vIPI +
               det.Imposto.ICMS.vICMSST;
    QString texto = SeparadorDetalhamentos() + QStringLiteral("Val Aprox Tributos: ") +
                    FormatarValor(det.Imposto.vTotTrib.toDouble());
    // A tax of 18.50 on products worth 100 gives 18.5 percent; with 85 more of freight under
    // ptValorNF the base is 185 and the result 10. With a zero base the amount stands alone, which
    // avoids a division by zero.
    if (base != core::Currency())
        texto += QStringLiteral(" (") + FormatarValor(det.Imposto.vTotTrib.toDouble() * 100 / base.toDouble()) +
                 QStringLiteral("%)");
    return texto;
}

QString TFiscalNFeDANFEClass::ManterVeiculos(const TNFe& aNFE, int inItem) const
{
    if (!itemValido(aNFE, inItem))
        return {};
    const TveicProd& v = aNFE.Det[inItem].Prod.veicProd;
    // The chassis marks whether the item carries vehicle data; without it the other vehicle fields
    // are ignored.
    if (v.chassi.isEmpty())
        return {};
    using D = TDetVeiculo;
    // The order of the rows is the print order. Every text is built here, even for options that
    // are off, so a new row needs only its flag and its text.
    const std::pair<D, QString> pecas[] = {
        {D::dv_tpOp, QStringLiteral("TIPO DA OPERAÇÃO: ") + TipoOperacaoToDescStr(v.tpOP)},
        {D::dv_chassi, QStringLiteral("CHASSI: ") + v.chassi},
        {D::dv_cCor, QStringLiteral("CÓDIGO DA COR: ") + v.cCor},
        {D::dv_xCor, QStringLiteral("NOME DA COR: ") + v.xCor},
        {D::dv_pot, QStringLiteral("POTÊNCIA DO MOTOR: ") + v.pot},
        {D::dv_cilin, QStringLiteral("CILINDRADAS: ") + v.Cilin},
        {D::dv_pesoL, QStringLiteral("PESO LÍQUIDO: ") + v.pesoL},
        {D::dv_pesoB, QStringLiteral("PESO BRUTO: ") + v.pesoB},
        {D::dv_nSerie, QStringLiteral("NÚMERO DE SÉRIE: ") + v.nSerie},
        {D::dv_tpComb, QStringLiteral("COMBUSTÍVEL: ") + TpCombToDescStr(v.tpComb)},
        {D::dv_nMotor, QStringLiteral("NÚMERO DO MOTOR: ") + v.nMotor},
        {D::dv_CMT, QStringLiteral("CAP. MÁX. TRAÇÃO: ") + v.CMT},
        {D::dv_dist, QStringLiteral("DISTÂNCIA ENTRE EIXOS: ") + v.dist},
        {D::dv_anoMod, QStringLiteral("ANO DO MODELO: ") + QString::number(v.anoMod)},
        {D::dv_anoFab, QStringLiteral("ANO DE FABRICAÇÃO: ") + QString::number(v.anoFab)},
        {D::dv_tpPint, QStringLiteral("TIPO DE PINTURA: ") + v.tpPint},
        {D::dv_tpVeic, QStringLiteral("TIPO DE VEÍCULO: ") + TpVeiculoToDescStr(v.tpVeic)},
        {D::dv_espVeic, QStringLiteral("ESPÉCIE DO VEÍCULO: ") + EspVeiculoToDescStr(v.espVeic)},
        {D::dv_VIN, QStringLiteral("VIN (CHASSI): ") + VINToDescStr(v.VIN)},
        {D::dv_condVeic, QStringLiteral("CONDIÇÃO DO VEÍCULO: ") + CondVeiculoToDescStr(v.condVeic)},
        {D::dv_cMod, QStringLiteral("CÓDIGO MARCA MODELO: ") + v.cMod},
        {D::dv_cCorDENATRAN, QStringLiteral("CÓDIGO COR DENATRAN: ") + CorDENATRANToDescStr(v.cCorDENATRAN)},
        {D::dv_lota, QStringLiteral("CAPACIDADE MÁXIMA DE LOTAÇÃO: ") + QString::number(v.lota)},
        {D::dv_tpRest, QStringLiteral("RESTRIÇÃO: ") + TpRestToDescStr(v.tpRest)},
    };
    Detalhes d(SeparadorDetalhamentos());
    // Only the flag decides: a selected field that is empty still prints its label.
    for (const auto& [flag, peca] : pecas)
        if (DetVeiculos.contem(flag))
            d << peca;
    return d.resultado();
}

QString TFiscalNFeDANFEClass::ManterMedicamentos(const TNFe& aNFE, int inItem) const
{
    if (!itemValido(aNFE, inItem))
        return {};
    const TMedCollection& meds = aNFE.Det[inItem].Prod.med;
    using D = TDetMedicamento;
    Detalhes d(SeparadorDetalhamentos());
    for (int i = 0; i < meds.Count(); ++i) {
        const TMedCollectionItem& m = meds[i];
        // From layout 4.00 on, a medicine carries its ANVISA registration, and the batch data live
        // in the rastro group, which ManterRastro prints. The registration is printed whatever
        // DetMedicamentos holds; the older batch fields each obey their own flag.
        if (aNFE.infNFe.Versao >= 4.0) {
            d << QStringLiteral("Registro ANVISA ") + m.cProdANVISA;
        } else {
            if (DetMedicamentos.contem(D::dm_nLote))
                d << QStringLiteral("LOTE: ") + m.nLote;
            if (DetMedicamentos.contem(D::dm_qLote))
                d << QStringLiteral("QTD: ") + mascara(m.qLote, ",0.000");
            if (DetMedicamentos.contem(D::dm_dFab))
                d << QStringLiteral("FAB: ") + core::formatDate(m.dFab.date());
            if (DetMedicamentos.contem(D::dm_dVal))
                d << QStringLiteral("VAL: ") + core::formatDate(m.dVal.date());
        }
        // Stands outside the version test because the maximum consumer price exists in both
        // layouts. A zero price is left out.
        if (DetMedicamentos.contem(D::dm_vPMC) && m.vPMC > core::Currency())
            d << QStringLiteral("PMC: R$") + FormatarValor(m.vPMC.toDouble());
    }
    return d.resultado();
}

QString TFiscalNFeDANFEClass::ManterArma(const TNFe& aNFE, int inItem) const
{
    if (!itemValido(aNFE, inItem))
        return {};
    const TArmaCollection& armas = aNFE.Det[inItem].Prod.arma;
    using D = TDetArmamento;
    Detalhes d(SeparadorDetalhamentos());
    // The pieces of all the weapons go into one block, one weapon after the other; an item without
    // weapons leaves it empty and so prints nothing.
    for (int i = 0; i < armas.Count(); ++i) {
        const TArmaCollectionItem& a = armas[i];
        if (DetArmamentos.contem(D::da_tpArma))
            d << QStringLiteral("TIPO DE ARMA: ") + TipoArmaToDescStr(a.tpArma);
        if (DetArmamentos.contem(D::da_nSerie))
            d << QStringLiteral("No. SÉRIE ARMA: ") + a.nSerie;
        if (DetArmamentos.contem(D::da_nCano))
            d << QStringLiteral("No. SÉRIE CANO: ") + a.nCano;
        if (DetArmamentos.contem(D::da_descr))
            d << QStringLiteral("DESCRIÇÃO ARMA: ") + a.descr;
    }
    return d.resultado();
}

QString TFiscalNFeDANFEClass::ManterCombustivel(const TNFe& aNFE, int inItem) const
{
    if (!itemValido(aNFE, inItem))
        return {};
    const TComb& c = aNFE.Det[inItem].Prod.comb;
    // A product code of zero or less means that the item has no fuel data, and this also
    // suppresses the CIDE and pump readings below.
    if (c.cProdANP <= 0)
        return {};
    using D = TDetCombustivel;
    const core::Currency zero;
    Detalhes d(SeparadorDetalhamentos());
    if (DetCombustiveis.contem(D::dc_cProdANP))
        d << QStringLiteral("CÓD. PRODUTO ANP: ") + QString::number(c.cProdANP);
    if (DetCombustiveis.contem(D::dc_CODIF) && !c.CODIF.isEmpty())
        d << QStringLiteral("AUTORIZAÇÃO/CODIF: ") + c.CODIF;
    if (DetCombustiveis.contem(D::dc_qTemp) && c.qTemp > zero)
        d << QStringLiteral("QTD. FATURADA TEMP. AMBIENTE: ") + mascara(c.qTemp, ",0.0000");
    if (DetCombustiveis.contem(D::dc_UFCons))
        d << QStringLiteral("UF DE CONSUMO: ") + c.UFcons;
    // The taxed quantity decides for the whole CIDE group: at zero, neither the rate nor the
    // amount prints, even when their flags are set.
    if (c.CIDE.qBCProd > zero) {
        if (DetCombustiveis.contem(D::dc_qBCProd))
            d << QStringLiteral("BASE DE CÁLCULO CIDE: ") + mascara(c.CIDE.qBCProd, ",0.0000");
        if (DetCombustiveis.contem(D::dc_vAliqProd))
            d << QStringLiteral("ALÍQUOTA CIDE: ") + mascara(c.CIDE.vAliqProd, ",0.0000");
        if (DetCombustiveis.contem(D::dc_vCIDE))
            d << QStringLiteral("VALOR CIDE: ") + FormatarValor(c.CIDE.vCIDE.toDouble());
    }
    const Tencerrante& e = c.encerrante;
    // The pump readings have no flag in DetCombustiveis; a nozzle number above zero is enough to
    // print them.
    if (e.nBico > 0) {
        d << QStringLiteral("ENCERRANTE");
        d << QStringLiteral("BICO: ") + QString::number(e.nBico);
        // The pump number is left out when it is zero, whereas the tank and both readings print
        // even at zero.
        if (e.nBomba > 0)
            d << QStringLiteral("BOMBA: ") + QString::number(e.nBomba);
        d << QStringLiteral("TANQUE: ") + QString::number(e.nTanque);
        d << QStringLiteral("NO INÍCIO: ") + mascara(e.vEncIni, ",0.000");
        d << QStringLiteral("NO FINAL: ") + mascara(e.vEncFin, ",0.000");
    }
    return d.resultado();
}

QString TFiscalNFeDANFEClass::ManterRastro(const TNFe& aNFE, int inItem) const
{
    // With no batch field selected the loop could add nothing, so the method leaves before
    // touching the item.
    if (DetRastros.vazio() || !itemValido(aNFE, inItem))
        return {};
    const TRastroCollection& rastros = aNFE.Det[inItem].Prod.rastro;
    using D = TDetRastro;
    Detalhes d(SeparadorDetalhamentos());
    for (int i = 0; i < rastros.Count(); ++i) {
        const TRastroCollectionItem& r = rastros[i];
        if (DetRastros.contem(D::dr_nLote))
            d << QStringLiteral("LOTE: ") + r.nLote;
        if (DetRastros.contem(D::dr_qLote))
            d << QStringLiteral("QTD: ") + mascara(r.qLote, ",0.000");
        if (DetRastros.contem(D::dr_dFab))
            d << QStringLiteral("FAB: ") + core::formatDate(r.dFab.date());
        if (DetRastros.contem(D::dr_dVal))
            d << QStringLiteral("VAL: ") + core::formatDate(r.dVal.date());
        // The aggregation code is the one batch field that also needs a value; the others print
        // their label once selected.
        if (DetRastros.contem(D::dr_cAgreg) && !r.cAgreg.isEmpty())
            d << QStringLiteral("C.AGREGAÇÃO: ") + r.cAgreg;
    }
    return d.resultado();
}

// ---- A4 columns ---------------------------------------------------------------------------------

double TFiscalNFeDANFEClass::ManterVDesc(core::Currency dvDesc, double dVUnCom, double dQCom) const
{
    // The result is an amount or a percentage according to ImprimeDescPorPercentual, so the column
    // heading must follow the same option.
    const double desconto = dvDesc.toDouble();
    if (!ImprimeDescPorPercentual)
        return desconto;
    // A discount of 15 on 2 units at 50 gives 15 * 100 / 100, that is 15 percent. The tests on
    // price and quantity also keep the divisor above zero; if one fails, the result is 0.
    if (desconto > 0 && dVUnCom > 0 && dQCom > 0)
        return desconto * 100 / (dVUnCom * dQCom);
    return 0;
}

double TFiscalNFeDANFEClass::ManterVTribPerc(double dVTotTrib, double dVProd, double dVNF) const
{
    // The chosen mode picks the divisor: a tax of 30 is 15 percent of products worth 200 but 12
    // percent of an invoice total of 250. A divisor of zero or less gives 0.
    switch (FTributosPercentual) {
    case TnfPercentualTributos::ptValorProdutos:
        return dVProd > 0 ? dVTotTrib * 100 / dVProd : 0;
    case TnfPercentualTributos::ptValorNF:
        return dVNF > 0 ? dVTotTrib * 100 / dVNF : 0;
    // The custom percentage is returned as stored, without looking at the three arguments.
    case TnfPercentualTributos::ptPersonalizado:
        return FTributosPercentualPersonalizado;
    }
    return 0;
}

bool TFiscalNFeDANFEClass::ManterColunaDesconto(double Value) const
{
    // Value matters only for idaiComValor, where a zero or negative figure hides the column.
    switch (ImprimeDescAcrescItem) {
    case TnfImprimeDescAcrescItem::idaiSempre:
        return true;
    case TnfImprimeDescAcrescItem::idaiNunca:
        return false;
    case TnfImprimeDescAcrescItem::idaiComValor:
        return Value > 0;
    }
    return false;
}

// ---- additional data ----------------------------------------------------------------------------

QString TFiscalNFeDANFEClass::ManterProtocolo(const TNFe& aNFE) const
{
    const TFiscalTipoEmissao tpEmis = aNFE.Ide.tpEmis;
    const bool contingencia = tpEmis == TFiscalTipoEmissao::teContingencia || tpEmis == TFiscalTipoEmissao::teFSDA;
    // The protocol goes into the additional data only for these two contingency forms, and only
    // once the document has cStat 100; before that there is no authorisation to quote.
    if (!contingencia || aNFE.procNFe.cStat != 100)
        return {};
    return QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO: ") + aNFE.procNFe.nProt + QLatin1Char(' ') +
           toolkit::TextoDataHoraFiscal(aNFE.procNFe.dhRecbto, aNFE.Ide.cUF) + CaractereQuebraDeLinha();
}

QString TFiscalNFeDANFEClass::ManterSuframa(const TNFe& aNFE) const
{
    // Needs both a registration on the recipient and the option; the text ends in the line-break
    // marker, which is converted later with the rest.
    if (aNFE.Dest.ISUF.isEmpty() || !ExibeDadosInscricaoSuframa)
        return {};
    return QStringLiteral("INSCRIÇÃO SUFRAMA: ") + aNFE.Dest.ISUF + CaractereQuebraDeLinha();
}

QString TFiscalNFeDANFEClass::ManterPagamentos(const TNFe& aNFE) const
{
    // The payments are listed here only when the option sends them to the additional data; the
    // other settings yield an empty text.
    if (ExibeCampoDePagamento != TnfInformacoesDePagamento::eipAdicionais || aNFE.pag.Count() == 0)
        return {};
    QStringList pagamentos;
    for (int i = 0; i < aNFE.pag.Count(); ++i) {
        const TpagCollectionItem& p = aNFE.pag[i];
        pagamentos << FormaPagamentoToDescricao(p.tPag, p.xPag) + QStringLiteral(" R$") + FormatarValor(p.vPag.toDouble());
    }
    // Two payments read "Pagamento(s): (A R$..., B R$...)". The block ends in the detail
    // separator, not in the line-break marker.
    return QStringLiteral("Pagamento(s): (") + pagamentos.join(QStringLiteral(", ")) + QLatin1Char(')') +
           SeparadorDetalhamentos();
}

QString TFiscalNFeDANFEClass::ManterDocreferenciados(const TNFe& aNFE) const
{
    const TNFrefCollection& refs = aNFE.Ide.NFref;
    if (!ExibeDadosDocReferenciados || refs.Count() == 0)
        return {};
    QString texto;
    // A label is written only the first time it occurs, so two NF-e in a row read "NFe Ref.:(a),
    // (b)". The search runs over the text built so far, so no label may be contained in another.
    const auto acrescentar = [&texto](const QString& rotulo, const QString& peca) {
        if (texto.contains(rotulo))
            texto += QStringLiteral(", ");
        else if (texto.isEmpty())
            texto += rotulo;
        else
            texto += QStringLiteral(", ") + rotulo;
        texto += QLatin1Char('(') + peca + QLatin1Char(')');
    };
    for (int i = 0; i < refs.Count(); ++i) {
        const TNFrefCollectionItem& r = refs[i];
        // The tests are independent of each other, and an entry with none of these references adds
        // nothing.
        if (!r.refNFe.isEmpty()) {
            // In the 44-digit access key the model follows the state (2), year and month (4) and
            // CNPJ (14), hence offset 20. A model other than 59 or 65 takes the NFe label.
            const QString modelo = r.refNFe.mid(20, 2);
            const QString rotulo = modelo == QLatin1String("59")   ? QStringLiteral("CFe-SAT Ref.:")
                                   : modelo == QLatin1String("65") ? QStringLiteral("NFCe Ref.:")
                                                                   : QStringLiteral("NFe Ref.:");
            acrescentar(rotulo, toolkit::FormatarChaveAcesso(r.refNFe));
        }
        if (!r.refCTe.isEmpty())
            acrescentar(QStringLiteral("CTe Ref.:"), toolkit::FormatarChaveAcesso(r.refCTe));
        if (r.RefECF.modelo != TnfECFModRef::ECFModRefVazio)
            acrescentar(QStringLiteral("ECF Ref.:"), QStringLiteral("modelo: ") + ECFModRefToStr(r.RefECF.modelo) +
                                                          QStringLiteral(" ECF: ") + r.RefECF.nECF +
                                                          QStringLiteral(" COO: ") + r.RefECF.nCOO);
        if (!r.RefNF.CNPJ.isEmpty())
            acrescentar(QStringLiteral("NF Ref.:"),
                        QStringLiteral("série: ") + QString::number(r.RefNF.serie) + QStringLiteral(" número: ") +
                            QString::number(r.RefNF.nNF) + QStringLiteral(" emit: ") +
                            toolkit::FormatarCNPJ(r.RefNF.CNPJ) + QStringLiteral(" modelo: ") +
                            QString::number(r.RefNF.modelo));
        // A producer's note is recognised by its number, whereas the plain NF above is recognised
        // by its CNPJ. The issuer here may be a person or a company, so the formatter accepts both
        // kinds of document.
        if (r.RefNFP.nNF > 0)
            acrescentar(QStringLiteral("NFP Ref.:"),
                        QStringLiteral("série: ") + QString::number(r.RefNFP.serie) + QStringLiteral(" número: ") +
                            QString::number(r.RefNFP.nNF) + QStringLiteral(" modelo: ") + r.RefNFP.modelo +
                            QStringLiteral(" emit: ") + toolkit::FormatarCNPJouCPF(r.RefNFP.CNPJCPF) +
                            QStringLiteral(" IE: ") + r.RefNFP.IE + QStringLiteral(" UF: ") + CUFToUF(r.RefNFP.cUF));
    }
    // The closing separator is added only after real content, so references that are all empty
    // leave no stray separator.
    return texto.isEmpty() ? texto : texto + SeparadorDetalhamentos();
}

QString TFiscalNFeDANFEClass::ManterContingencia(const TNFe& aNFE) const
{
    const QString M = CaractereQuebraDeLinha();
    switch (aNFE.Ide.tpEmis) {
    case TFiscalTipoEmissao::teNormal:
        return {};
    case TFiscalTipoEmissao::teDPEC: {
        // A missing start time or reason becomes a blank, so both labels still print.
        const QString inicio = aNFE.Ide.dhCont.isValid() ? toolkit::TextoDataHoraFiscal(aNFE.Ide.dhCont, aNFE.Ide.cUF) : QStringLiteral(" ");
        const QString motivo = aNFE.Ide.xJust.isEmpty() ? QStringLiteral(" ") : aNFE.Ide.xJust;
        return QStringLiteral("DANFE IMPRESSO EM CONTINGÊNCIA - DPEC REGULARMENTE RECEBIDA PELA RECEITA FEDERAL DO BRASIL") +
               M + QStringLiteral("DATA/HORA INÍCIO: ") + inicio + M + QStringLiteral("MOTIVO CONTINGÊNCIA: ") + motivo + M;
    }
    // Every emission type other than normal and teDPEC shares this general sentence, including any
    // type added to the enumeration later.
    default:
        return QStringLiteral("DANFE EM CONTINGÊNCIA, IMPRESSO EM DECORRÊNCIA DE PROBLEMAS TÉCNICOS") + M;
    }
}

QString TFiscalNFeDANFEClass::ManterInformacoesDadosAdicionais(const TNFe& aNFE) const
{
    // The order of the calls is the order on paper, from the protocol down to the contingency
    // notice.
    QString texto = ManterProtocolo(aNFE) + ManterSuframa(aNFE) + ManterPagamentos(aNFE) +
                    ManterDocreferenciados(aNFE) + ManterInfAdFisco(aNFE) + ManterObsFisco(aNFE) +
                    ManterProcreferenciado(aNFE) + ManterInfContr(aNFE) + ManterInfCompl(aNFE) +
                    ManterContingencia(aNFE);
    // The conversion comes last so that it covers the markers of all the parts, both those added
    // by the methods above and those within the document's own texts.
    return texto.replace(CaractereQuebraDeLinha(), kCRLF);
}

} // namespace tolv::fiscal
