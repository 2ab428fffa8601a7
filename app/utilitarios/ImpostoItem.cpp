#include "app/utilitarios/ImpostoItem.h"

#include "platform/core/Errors.h"

#include <algorithm>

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
    // The value of the operation: the product value less the discount plus the other charges.
    Currency liquido() const { return operacao - d + o; }
};

void zerarICMS(TImpostoItemResultado& s, bool aliquotaTambem)
{
    s.BASE_ICMS = 0;
    s.VLR_ICMS = 0;
    if (aliquotaTambem)
        s.ICMS = 0;
}

void CalcularICMSST(const TImpostoItemEntrada& e, const Figuras& f, TImpostoItemResultado& s)
{
    const Currency margem = e.ICMS_ST.rounded(2);
    const Currency aliquota = margem; // the row carries one ST figure for both
    s.ST = true;
    if (margem <= 0 || aliquota <= 0) {
        s.BICMS_ST = 0;
        s.VLR_ICMS_ST = 0;
        return;
    }
    s.BICMS_ST = r2(f.operacao - f.d + percentualArredondado(f.operacao - f.d, margem, 4));
    s.VLR_ICMS_ST = r2(porcento(s.BICMS_ST, aliquota) - r2(s.VLR_ICMS));
}

void calcularICMS(const TImpostoItemEntrada& e, const Figuras& f, TImpostoItemResultado& s)
{
    if (e.SimplesNacional) {
        zerarICMS(s, true);
        return;
    }
    const Currency basePadrao = f.liquido();
    const QString& cst = e.CST;
    auto tributado = [&](Currency base) {
        s.BASE_ICMS = base;
        s.VLR_ICMS = porcento(base, f.a);
    };
    auto reduzida = [&] { return f.r > 0 ? basePadrao - porcento(basePadrao, f.r) : basePadrao; };

    if (cst == QLatin1String("0")) {
        if (f.a > 0) {
            tributado(basePadrao);
        } else {
            zerarICMS(s, false);
        }
    } else if (cst == QLatin1String("10")) {
        if (f.a > 0) {
            tributado(basePadrao);
            CalcularICMSST(e, f, s);
        } else {
            zerarICMS(s, false);
        }
    } else if (cst == QLatin1String("20") || cst == QLatin1String("70")) {
        if (f.a > 0) {
            tributado(reduzida());
            if (cst == QLatin1String("70"))
                CalcularICMSST(e, f, s);
        } else {
            zerarICMS(s, false);
        }
    } else if (cst == QLatin1String("30")) {
        zerarICMS(s, true);
        CalcularICMSST(e, f, s);
    } else if (cst == QLatin1String("51") || cst == QLatin1String("90")) {
        if (f.a > 0)
            tributado(basePadrao);
        else
            zerarICMS(s, false);
    } else {
        zerarICMS(s, true); // 40, 41, 50, 60 and any situation without ICMS of its own
    }
}

void CalcularPISCOFINS(const TImpostoItemEntrada& e, TImpostoItemResultado& s)
{
    s.BASE_PIS_ICMS = s.VPIS = s.BASE_COFINS_ICMS = s.VCOFINS = 0;
    if (e.SimplesNacional)
        return;
    Currency base = r2(s.BASE_ICMS - s.VLR_ICMS);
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

void CalcularIPI(const TImpostoItemEntrada& e, TImpostoItemResultado& s)
{
    const Currency aliquota = e.AliquotaIPI.rounded(2);
    if (aliquota > 0) {
        s.BASE_IPI = r2(s.BASE_ICMS);
        s.VLR_IPI = porcento(s.BASE_IPI, aliquota);
    } else {
        s.BASE_IPI = 0;
        s.VLR_IPI = 0;
    }
}

void CalcularIBSCBSIS(const TImpostoItemEntrada& e, const Figuras& f, TImpostoItemResultado& s)
{
    s.Reforma = true;
    const Currency base = f.liquido();
    Currency reducao = 0;
    if (e.ReducaoIBS > 0 && e.ReducaoCBS > 0)
        reducao = std::min(e.ReducaoIBS, e.ReducaoCBS);
    else if (e.ReducaoIBS > 0)
        reducao = e.ReducaoIBS;
    else if (e.ReducaoCBS > 0)
        reducao = e.ReducaoCBS;
    const Currency reduzida = reducao > 0 ? base - porcento(base, reducao) : base;
    auto valor = [&](Currency aliquota) { return aliquota > 0 ? porcento(reduzida, aliquota) : Currency(); };
    s.VLR_BASE_IBS_CBS = reduzida;
    s.VLR_IBS_UF = valor(e.AliquotaIBSUF);
    s.VLR_IBS_MUN = valor(e.AliquotaIBSMun);
    s.VLR_CBS = valor(e.AliquotaCBS);
    if (e.AliquotaIS > 0) {
        s.VLR_BASE_IS = base;
        s.VLR_IS = porcento(base, e.AliquotaIS);
    } else {
        s.VLR_BASE_IS = 0;
        s.VLR_IS = 0;
    }
}

} // namespace

TImpostoItemResultado CalcularImpostosItem(const TImpostoItemEntrada& e)
{
    if (e.Quantidade.isZero())
        throw core::ArgumentError(QStringLiteral("Item %1 com quantidade zero").arg(e.Item));
    Figuras f;
    f.operacao = produtoArredondado(e.Quantidade, e.PrecoICMSArredondado ? e.ValorUnitario.rounded(2) : e.ValorUnitario, 2);
    f.d = r2(e.ValorDesconto);
    f.o = r2(e.ValorOutros);
    f.a = e.AliquotaICMS.rounded(2);
    f.r = e.ReducaoBaseICMS.rounded(4);

    TImpostoItemResultado s;
    s.ICMS = e.AliquotaICMS;
    calcularICMS(e, f, s);
    CalcularPISCOFINS(e, s);
    CalcularIPI(e, s);
    if (e.ReformaTributaria)
        CalcularIBSCBSIS(e, f, s);
    return s;
}

} // namespace tolv::app
