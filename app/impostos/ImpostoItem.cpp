#include "app/impostos/ImpostoItem.h"

#include "app/impostos/ClassificacaoReforma.h"
#include "fiscal/model/CodigosDFe.h"
#include "fiscal/model/TotaisNFe.h"
#include "platform/core/Errors.h"

#include <QStringList>

namespace tolv::app {

using core::Currency;

namespace {

using core::percentualArredondado;
using core::produtoArredondado;

Currency r2(Currency valor) { return valor.rounded(2); }

// valor x taxa %, rounded once from the exact value.
Currency porcento(Currency valor, Currency taxa) { return percentualArredondado(valor, taxa, 2); }

// The figures every step reads, taken once from the item. Every tax is computed on the whole
// quantity and on the operation's value as the document carries it (two decimals, rounded once
// from the exact price times quantity), never on a per-unit figure multiplied back.
struct Figuras
{
    Currency operacao; // the price times the quantity, rounded once: the item's vProd
    Currency d;        // the item's whole discount
    Currency o;        // other charges
    Currency a;        // ICMS rate, rounded
    Currency r;        // base reduction, four decimals
    Currency fs;       // the item's share of the document's freight and insurance
    Currency ipi;      // the item's IPI, inside the ICMS base of a final consumer
    // The product value less the discount plus the other charges.
    Currency liquido() const { return operacao - d + o; }
    // The value of the operation: with its freight and insurance.
    Currency valorOperacao() const { return liquido() + fs; }
};

void zerarICMS(TImpostoItemResultado& s, bool aliquotaTambem)
{
    s.BASE_ICMS = 0;
    s.VLR_ICMS = 0;
    if (aliquotaTambem)
        s.ICMS = 0;
}

// The margin and rate the item's ST is computed at: the product's margin, else the terminal's;
// the destination's rate, else the terminal's.
Currency margemST(const TImpostoItemEntrada& e)
{
    return (e.MargemST > 0 ? e.MargemST : e.MargemSTPadrao).rounded(4);
}

// A situation that charges ST cannot go into an NF-e without its margin: the document would carry
// no ST at all. The NFC-e takes none of these situations and its rule check says so.
void exigirMargemST(const TImpostoItemEntrada& e, const QString& situacao)
{
    if (e.Modelo == 55 && margemST(e) <= 0)
        throw core::Error(QStringLiteral("Item %1: a situação %2 do ICMS cobra o ICMS-ST, que precisa da margem de valor "
                                         "agregado. Informe a \"MVA (%)\" na aba \"Alíquotas\" do cadastro do produto.")
                              .arg(e.Item)
                              .arg(situacao));
}

// ICMS-ST: the operation with its IPI, freight and insurance raised by the margin (adjusted
// between states), at the ST rate, less the ICMS of the seller's own operation (deducao); the
// product's poverty fund on the same base, less the fund of the own operation (deducaoFCP).
void CalcularICMSST(const TImpostoItemEntrada& e, const Figuras& f, Currency deducao, Currency deducaoFCP,
                    TImpostoItemResultado& s)
{
    s.ST = true;
    s.MVA_ST = margemST(e);
    s.ICMS_ST = (e.AliquotaST > 0 ? e.AliquotaST : e.AliquotaSTPadrao).rounded(4);
    s.VBC_FCPST = s.PFCPST = s.VLR_FCPST = 0;
    if (s.ICMS_ST <= 0 || s.MVA_ST <= 0) {
        s.MVA_ST = s.ICMS_ST = s.BICMS_ST = s.VLR_ICMS_ST = 0;
        return;
    }
    s.MVA_ST = MargemSTAjustada(s.MVA_ST, e.AliquotaInterestadual, s.ICMS_ST);
    const Currency operacao = f.valorOperacao() + s.VLR_IPI;
    s.BICMS_ST = r2(operacao + percentualArredondado(operacao, s.MVA_ST, 4));
    const Currency st = porcento(s.BICMS_ST, s.ICMS_ST) - r2(deducao);
    s.VLR_ICMS_ST = st > 0 ? st : Currency();
    const Currency fcp = (e.AliquotaFCPST > 0 ? e.AliquotaFCPST : e.AliquotaFCP).rounded(4);
    if (fcp > 0) {
        s.VBC_FCPST = s.BICMS_ST;
        s.PFCPST = fcp;
        const Currency fundo = porcento(s.BICMS_ST, fcp) - r2(deducaoFCP);
        s.VLR_FCPST = fundo > 0 ? fundo : Currency();
    }
}

// The Simples Nacional pays its ICMS in its monthly guide; a CSOSN that substitutes (201, 202,
// 203, and 900 when the product keeps a margin) still charges the ST, less the ICMS the operation would carry at the
// item's rate.
void calcularICMSSimples(const TImpostoItemEntrada& e, const Figuras& f, TImpostoItemResultado& s)
{
    zerarICMS(s, true);
    const QString csosn = e.CSOSN.trimmed();
    const bool substitui = csosn == QLatin1String("201") || csosn == QLatin1String("202") || csosn == QLatin1String("203");
    if (substitui)
        exigirMargemST(e, QStringLiteral("CSOSN ") + csosn);
    if (substitui || (csosn == QLatin1String("900") && e.MargemST > 0))
        CalcularICMSST(e, f, porcento(f.valorOperacao() + f.ipi, f.a), porcento(f.valorOperacao() + f.ipi, e.AliquotaFCP.rounded(4)), s);
}

void calcularICMS(const TImpostoItemEntrada& e, const Figuras& f, TImpostoItemResultado& s)
{
    if (e.SimplesNacional) {
        calcularICMSSimples(e, f, s);
        return;
    }
    const Currency basePadrao = f.valorOperacao() + f.ipi;
    const QString& cst = e.CST;
    const bool reduz = cst == QLatin1String("20") || cst == QLatin1String("51") || cst == QLatin1String("70")
        || cst == QLatin1String("90");
    const bool cobraST = cst == QLatin1String("10") || cst == QLatin1String("30") || cst == QLatin1String("70");
    if (cobraST)
        exigirMargemST(e, QStringLiteral("CST ") + cst);
    const bool comST = cobraST || (cst == QLatin1String("90") && e.MargemST > 0);

    if (cst == QLatin1String("30")) {
        zerarICMS(s, true);
        CalcularICMSST(e, f, Currency(), Currency(), s);
        return;
    }
    const bool tributa = cst == QLatin1String("0") || cst == QLatin1String("10") || reduz;
    if (!tributa) {
        zerarICMS(s, true); // 40, 41, 50, 60 and any situation without ICMS of its own
        return;
    }
    if (f.a <= 0) {
        zerarICMS(s, false);
        if (cst == QLatin1String("90") && comST)
            CalcularICMSST(e, f, Currency(), Currency(), s);
        return;
    }
    s.BASE_ICMS = basePadrao;
    if (reduz && f.r > 0) {
        s.BASE_ICMS = basePadrao - porcento(basePadrao, f.r);
        s.PREDBC_ICMS = f.r;
    }
    s.VLR_ICMS = porcento(s.BASE_ICMS, f.a);
    const Currency fcp = e.AliquotaFCP.rounded(4);
    if (fcp > 0) {
        s.VBC_FCP = s.BASE_ICMS;
        s.PFCP = fcp;
        s.VLR_FCP = porcento(s.BASE_ICMS, fcp);
    }
    if (comST)
        CalcularICMSST(e, f, s.VLR_ICMS, s.VLR_FCP, s);
}

// On the revenue: the value of the operation less the ICMS the document charges on it, whatever
// the ICMS situation (an item without ICMS of its own pays on the whole operation).
void CalcularPISCOFINS(const TImpostoItemEntrada& e, const Figuras& f, TImpostoItemResultado& s)
{
    s.BASE_PIS_ICMS = s.VPIS = s.BASE_COFINS_ICMS = s.VCOFINS = 0;
    if (e.SimplesNacional)
        return;
    Currency base = r2(f.valorOperacao() - s.VLR_ICMS);
    if (base < 0)
        base = 0;
    const Currency pis = e.AliquotaPIS.rounded(2);
    if (e.PISTributavel && pis > 0) {
        s.BASE_PIS_ICMS = base;
        s.VPIS = porcento(base, pis);
    }
    const Currency cofins = e.AliquotaCOFINS.rounded(2);
    if (e.COFINSTributavel && cofins > 0) {
        s.BASE_COFINS_ICMS = base;
        s.VCOFINS = porcento(base, cofins);
    }
}

// On the value of the operation with its freight, insurance and other charges. The Simples
// Nacional pays it in its monthly guide and states none on the document.
void CalcularIPI(const TImpostoItemEntrada& e, const Figuras& f, TImpostoItemResultado& s)
{
    const Currency aliquota = e.AliquotaIPI.rounded(2);
    if (aliquota > 0 && !e.SimplesNacional) {
        s.BASE_IPI = f.valorOperacao();
        s.VLR_IPI = porcento(s.BASE_IPI, aliquota);
    } else {
        s.BASE_IPI = 0;
        s.VLR_IPI = 0;
    }
}

// Whether the situation's group in the document carries a base and amounts (gIBSCBS); an item
// without a situation is taxed by its rates.
bool CarregaValores(const TImpostoItemEntrada& e)
{
    const QString cst = e.CSTIBSCBS.trimmed();
    if (cst.isEmpty())
        return true;
    fiscal::TCSTIBSCBS codigo{};
    return fiscal::TryStrToCSTIBSCBS(cst, codigo)
        && fiscal::GrupoIBSCBSDoCST(codigo, e.Modelo) == fiscal::TGrupoIBSCBS::IBSCBS;
}

void CalcularIBSCBSIS(const TImpostoItemEntrada& e, const Figuras& f, TImpostoItemResultado& s)
{
    s.Reforma = true;
    s.VLR_BASE_IBS_CBS = s.VLR_IBS_UF = s.VLR_IBS_MUN = s.VLR_CBS = 0;
    if (CarregaValores(e)) {
        // The transition keeps ICMS, PIS and COFINS out of the base; freight and insurance are
        // part of the operation.
        Currency base = f.valorOperacao() - s.VLR_ICMS - s.VPIS - s.VCOFINS;
        if (base < 0)
            base = 0;
        s.VLR_BASE_IBS_CBS = base;
        s.VLR_IBS_UF = porcento(base, AliquotaEfetiva(e.AliquotaIBSUF, e.ReducaoIBS));
        s.VLR_IBS_MUN = porcento(base, AliquotaEfetiva(e.AliquotaIBSMun, e.ReducaoIBS));
        s.VLR_CBS = porcento(base, AliquotaEfetiva(e.AliquotaCBS, e.ReducaoCBS));
    }
    if (e.AliquotaIS > 0) {
        s.VLR_BASE_IS = f.liquido();
        s.VLR_IS = porcento(s.VLR_BASE_IS, e.AliquotaIS);
    } else {
        s.VLR_BASE_IS = 0;
        s.VLR_IS = 0;
    }
}

} // namespace

TImpostoItemResultado CalcularImpostosItem(const TImpostoItemEntrada& aEntrada)
{
    // A consumer of another state who pays no ICMS: the situation without ST, and no margin that
    // would make a CST 90 or CSOSN 900 charge it.
    TImpostoItemEntrada semST;
    if (aEntrada.VendaConsumidorOutraUF) {
        semST = aEntrada;
        semST.CST = SituacaoSemST(aEntrada.CST);
        semST.CSOSN = SituacaoSemST(aEntrada.CSOSN);
        semST.MargemST = semST.MargemSTPadrao = 0;
    }
    const TImpostoItemEntrada& e = aEntrada.VendaConsumidorOutraUF ? semST : aEntrada;
    if (e.Quantidade.isZero())
        throw core::ArgumentError(QStringLiteral("Item %1 com quantidade zero").arg(e.Item));
    Figuras f;
    f.operacao = produtoArredondado(e.Quantidade, e.PrecoICMSArredondado ? e.ValorUnitario.rounded(2) : e.ValorUnitario, 2);
    f.d = r2(e.ValorDesconto);
    f.o = r2(e.ValorOutros);
    f.a = e.AliquotaICMS.rounded(2);
    f.r = e.ReducaoBaseICMS.rounded(4);
    f.fs = r2(e.ValorFrete) + r2(e.ValorSeguro);

    TImpostoItemResultado s;
    s.ICMS = e.AliquotaICMS;
    CalcularIPI(e, f, s);
    if (e.ConsumidorFinal)
        f.ipi = s.VLR_IPI;
    calcularICMS(e, f, s);
    CalcularPISCOFINS(e, f, s);
    if (e.ReformaTributaria)
        CalcularIBSCBSIS(e, f, s);
    return s;
}

QString SituacaoSemST(const QString& aCodigo)
{
    bool ok = false;
    const int codigo = aCodigo.trimmed().toInt(&ok);
    if (!ok)
        return aCodigo;
    switch (codigo) {
    case 10: return QStringLiteral("0");
    case 70: return QStringLiteral("20");
    case 30: return QStringLiteral("40");
    case 201: return QStringLiteral("101");
    case 202: return QStringLiteral("102");
    case 203: return QStringLiteral("103");
    default: return aCodigo;
    }
}

Currency MargemSTAjustada(Currency aMargem, Currency aAliquotaInterestadual, Currency aAliquotaInterna)
{
    const Currency inter = aAliquotaInterestadual.rounded(4);
    const Currency interna = aAliquotaInterna.rounded(4);
    if (aMargem <= 0 || inter <= 0 || interna <= 0 || inter >= interna || interna >= 100)
        return aMargem;
    // In units of 10^-4 of a percent: (100 + MVA) x (100 - inter) / (100 - internal) - 100,
    // rounded half up to four decimals.
    const __int128 cem = Currency(100).raw();
    const __int128 numerador = (cem + aMargem.raw()) * (cem - inter.raw());
    const __int128 denominador = cem - interna.raw();
    const __int128 quociente = (numerador * 2 + denominador) / (denominador * 2);
    return Currency::fromRaw(static_cast<qint64>(quociente - cem));
}

namespace {

bool UFSulSudesteSemES(const QString& uf)
{
    static const QStringList ufs = {QStringLiteral("PR"), QStringLiteral("SC"), QStringLiteral("RS"),
                                    QStringLiteral("SP"), QStringLiteral("RJ"), QStringLiteral("MG")};
    return ufs.contains(uf);
}

} // namespace

Currency AliquotaInterestadual(const QString& aUFOrigem, const QString& aUFDestino, int aOrigemMercadoria,
                               Currency aAliquotaConfigurada)
{
    const QString origem = aUFOrigem.trimmed().toUpper();
    const QString destino = aUFDestino.trimmed().toUpper();
    if (origem.isEmpty() || destino.isEmpty() || origem == destino || destino == QLatin1String("EX"))
        return Currency();
    if (aAliquotaConfigurada > 0)
        return aAliquotaConfigurada.rounded(2);
    switch (aOrigemMercadoria) {
    case 1: case 2: case 3: case 8: return Currency(4);
    default: break;
    }
    return UFSulSudesteSemES(origem) && !UFSulSudesteSemES(destino) ? Currency(7) : Currency(12);
}

TPartilhaICMSUFDest CalcularPartilhaUFDest(Currency aBaseICMS, Currency aAliquotaInterestadual, Currency aValorICMS,
                                          Currency aAliquotaDestino, Currency aAliquotaFCP, Currency aPercentualPartilha)
{
    TPartilhaICMSUFDest p;
    p.pICMSInter = aAliquotaInterestadual.rounded(2);
    p.pICMSUFDest = aAliquotaDestino.rounded(4);
    p.pFCPUFDest = aAliquotaFCP.rounded(4);
    p.pICMSInterPart = aPercentualPartilha > 0 && aPercentualPartilha < 100 ? aPercentualPartilha.rounded(4) : Currency(100);
    const Currency base = r2(aBaseICMS);
    if (base <= 0)
        return p;
    p.vBCUFDest = base;
    if (p.pFCPUFDest > 0) {
        p.vBCFCPUFDest = base;
        p.vFCPUFDest = porcento(base, p.pFCPUFDest);
    }
    Currency diferenca = porcento(base, p.pICMSUFDest) - r2(aValorICMS);
    if (diferenca < 0)
        diferenca = 0;
    p.vICMSUFDest = porcento(diferenca, p.pICMSInterPart);
    p.vICMSUFRemet = diferenca - p.vICMSUFDest;
    return p;
}

} // namespace tolv::app
