#pragma once
// The taxes of one sale item: ICMS by the product's CST (with base reduction and ICMS-ST), PIS and
// COFINS, IPI and, for a company in the tax reform, IBS, CBS and IS. A pure calculation over the
// item's figures in four-decimal money. Every figure is computed on the whole quantity from the
// operation's value as the document carries it (the price times the quantity, rounded once to two
// decimals by ABNT NBR 5891), and every tax is its rate on its base rounded once the same way. The
// point of sale and the NF-e editor read the inputs from their rows and write the outputs back.
//
// The bases: the value of the operation is the product value less the discount with its freight,
// insurance and other charges. IPI on it; ICMS on it (with the IPI when the buyer is a final
// consumer); ICMS-ST on it with its IPI raised by the margin, at the ST rate, less the item's own
// ICMS; PIS and COFINS on the revenue, the operation less the ICMS it carries, whatever the ICMS
// situation.
#include "platform/core/Currency.h"

#include <QString>

namespace tolv::app {

struct TImpostoItemEntrada
{
    int Item = 0;                    // the item's number, named in the error texts
    core::Currency Quantidade;       // QUANTIDADE as stored (three decimals for weighed goods)
    core::Currency ValorUnitario;    // VLR_UNIT
    core::Currency ValorDesconto;    // VLR_DESCONTO (the item's whole discount)
    core::Currency ValorOutros;      // VLR_OUTROS
    core::Currency AliquotaICMS;     // ICMS, in percent
    QString CST;                     // the product's ICMS situation as text: "0", "10", "20", ...
    core::Currency ReducaoBaseICMS;  // the product's REDBC_ICMS, in percent
    QString CSOSN;                   // the product's CSOSN, read under the Simples Nacional: "201", ...
    core::Currency MargemST;         // the product's ICMS-ST added-value margin (its "MVA (%)", ALIQ_ICMS1)
    core::Currency MargemSTPadrao;   // the terminal's IVA_ST: the margin of a product that keeps none
    core::Currency AliquotaST;       // the ICMS-ST rate of the destination, in percent
    core::Currency AliquotaSTPadrao; // the terminal's ICMS_ST: the ST rate when the destination gives none
    core::Currency AliquotaFCP;      // the product's poverty fund ("FCP (%)"), on the item's own ICMS base and
                                     // on the ST base (less the own fund) where the item charges ST
    core::Currency AliquotaFCPST;    // above 0 for a sale to another state: the destination's poverty fund, on
                                     // the ST base in place of AliquotaFCP (the own operation carries none)
    core::Currency AliquotaInterestadual; // above 0 for a sale to another state: the ICMS rate of the
                                          // operation, below the destination's rate the ST margin is adjusted
    bool VendaConsumidorOutraUF = false; // a sale to a final consumer who pays no ICMS in another state: the
                                         // destination's share is due, not ST (SituacaoSemST)
    bool ConsumidorFinal = false;    // the buyer is a final consumer: the IPI goes into the ICMS base
    bool SimplesNacional = false;    // the company's REGIME_TRIB is 1
    bool PISTributavel = false;      // the PIS situation is taxed by a percentage
    bool COFINSTributavel = false;   // likewise for COFINS
    core::Currency AliquotaPIS;      // PPIS
    core::Currency AliquotaCOFINS;   // PCOFINS
    core::Currency AliquotaIPI;      // IPI
    bool ReformaTributaria = false;  // the company's GERA_REFORMA_TRIBUTARIA is 'SIM'
    QString CSTIBSCBS;               // the item's IBS/CBS situation (CST_IBS_CBS); empty: taxed by its rates
    int Modelo = 55;                 // the document the item goes into: 55 NF-e, 65 NFC-e
    core::Currency ReducaoIBS;       // PRED_IBS of the item's IBS/CBS situation: reduces the IBS rates
    core::Currency ReducaoCBS;       // PRED_CBS: reduces the CBS rate
    core::Currency ValorFrete;       // the item's share of the document's freight (in every base)
    core::Currency ValorSeguro;      // its share of the insurance
    core::Currency AliquotaIBSUF;    // ALIQ_IBS_UF
    core::Currency AliquotaIBSMun;   // ALIQ_IBS_MUN
    core::Currency AliquotaCBS;      // ALIQ_CBS
    core::Currency AliquotaIS;       // ALIQ_IS
    // Where the two callers differ: the NF-e editor sells at the unit price rounded to two
    // decimals; the point of sale keeps its four.
    bool PrecoICMSArredondado = false;
};

// The item columns the calculation sets. The ICMS-ST figures are set only when the situation
// computes ICMS-ST (ST true) and the reform group only for a company in the reform (Reforma true);
// the row keeps its own values otherwise.
//
// ST's margin between states: when the interstate rate is below the destination's internal rate
// (the ST rate) the product's margin is adjusted so the goods bear the destination's tax:
// MVA ajustada = [(1 + MVA) x (1 - interstate rate) / (1 - internal rate)] - 1, kept to four
// decimals of a percent. The poverty fund of a product that keeps one is charged on the ST base
// too (vBCFCPST = the ST base, vFCPST = the base at the fund's rate less the item's own fund);
// between states the fund on the ST base is the destination's (AliquotaFCPST).
// A sale to a consumer who pays no ICMS in another state carries no ST: the item is taxed in the
// situation SituacaoSemST gives and the destination takes its share (CalcularPartilhaUFDest).
//
// The ICMS base is reduced by the product's reduction for CST 20, 51, 70 and 90, and PREDBC_ICMS
// is the reduction the base was computed with (0 where the base is whole). ICMS-ST is computed for
// CST 10, 30 and 70 and CSOSN 201, 202 and 203, and for CST 90 and CSOSN 900 when the product
// keeps a margin of its own; the margin is the product's, else the terminal's, and the rate the destination's, else
// the terminal's. The poverty fund is the product's rate on the item's own ICMS base, outside the
// Simples Nacional. The IBS/CBS base is the operation's value with its freight,
// insurance and other charges, less its discount and the ICMS, PIS and COFINS it carries; each
// amount is the base times its rate as its reduction leaves it (the layout's pAliqEfet); a
// situation whose group carries no amounts (immune, exempt, monophasic, ...) has base and amounts 0.
struct TImpostoItemResultado
{
    core::Currency ICMS; // the rate, zeroed where the CST carries no ICMS
    core::Currency BASE_ICMS;
    core::Currency VLR_ICMS;
    core::Currency PREDBC_ICMS; // the reduction the ICMS base was computed with, in percent
    core::Currency VBC_FCP;     // the poverty fund of the item's own operation: base, rate, amount
    core::Currency PFCP;
    core::Currency VLR_FCP;
    bool ST = false;
    core::Currency MVA_ST;  // the margin and rate the ST was computed at, as the item keeps them
    core::Currency ICMS_ST;
    core::Currency BICMS_ST;
    core::Currency VLR_ICMS_ST;
    core::Currency VBC_FCPST; // the poverty fund on the ST base: base, rate, amount less the own fund
    core::Currency PFCPST;
    core::Currency VLR_FCPST;
    core::Currency BASE_PIS_ICMS;
    core::Currency VPIS;
    core::Currency BASE_COFINS_ICMS;
    core::Currency VCOFINS;
    core::Currency BASE_IPI;
    core::Currency VLR_IPI;
    bool Reforma = false;
    core::Currency VLR_BASE_IBS_CBS;
    core::Currency VLR_IBS_UF;
    core::Currency VLR_IBS_MUN;
    core::Currency VLR_CBS;
    core::Currency VLR_BASE_IS;
    core::Currency VLR_IS;
};

// Raises core::ArgumentError "Item <n> com quantidade zero" for a zero quantity (the discount per
// unit needs it), and core::Error naming the product's "MVA (%)" for an NF-e item (Modelo 55) whose
// situation charges ICMS-ST without a margin, neither the product's nor the terminal's (an NFC-e
// takes no such situation: its rule check names it).
TImpostoItemResultado CalcularImpostosItem(const TImpostoItemEntrada& aEntrada);

// The ICMS situation of an item sold to a final consumer who pays no ICMS in another state, where
// ST is not charged (the consumer's destination tax is the share of EC 87/2015; ST belongs to goods
// sold on): CST 10 is taxed as 00, 70 as 20 (its reduced base kept), 30 as 40; CSOSN 201 as 101,
// 202 as 102, 203 as 103. Any other situation is its own. aCodigo as the product keeps it ("10",
// "201"); the same text back when it does not change.
QString SituacaoSemST(const QString& aCodigo);

// The ST margin adjusted between states, in percent to four decimals; the margin itself when the
// interstate rate is not below the internal one (or either is not above 0).
core::Currency MargemSTAjustada(core::Currency aMargem, core::Currency aAliquotaInterestadual,
                                core::Currency aAliquotaInterna);

// The ICMS rate of an interstate sale: the rate the settings keep when they keep one, otherwise
// the Senate's: 4 % for imported goods (origin 1, 2, 3 or 8), 7 % from the South and Southeast
// (but Espírito Santo) to the North, Northeast, Centre-West and Espírito Santo, 12 % for the rest.
// A sale inside the state, or abroad ("EX"), has no interstate rate: 0.
core::Currency AliquotaInterestadual(const QString& aUFOrigem, const QString& aUFDestino, int aOrigemMercadoria,
                                     core::Currency aAliquotaConfigurada);

// The destination's share of an interstate sale to a final consumer who pays no ICMS (the ICMSUFDest
// group): the base is the item's ICMS base, the destination's ICMS is its base at the destination's
// internal rate less the interstate ICMS the item carries, all of it the destination's (vICMSUFRemet
// 0) unless the settings keep a smaller share; the poverty fund apart, at its own rate. An item with
// no ICMS base (exempt, or with ST already paid) has nothing to share.
struct TPartilhaICMSUFDest
{
    core::Currency vBCUFDest;
    core::Currency vBCFCPUFDest;
    core::Currency pFCPUFDest;
    core::Currency pICMSUFDest;
    core::Currency pICMSInter;
    core::Currency pICMSInterPart;
    core::Currency vFCPUFDest;
    core::Currency vICMSUFDest;
    core::Currency vICMSUFRemet;
};

TPartilhaICMSUFDest CalcularPartilhaUFDest(core::Currency aBaseICMS, core::Currency aAliquotaInterestadual,
                                          core::Currency aValorICMS, core::Currency aAliquotaDestino,
                                          core::Currency aAliquotaFCP, core::Currency aPercentualPartilha);

} // namespace tolv::app
