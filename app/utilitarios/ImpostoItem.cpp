#include "app/utilitarios/ImpostoItem.h"

#include "app/utilitarios/Utilitarios.h"
#include "platform/core/Errors.h"

#include <algorithm>

namespace tolv::app {

using core::Currency;

namespace {

Currency r2(Currency valor) { return valor.rounded(2); }

// valor x taxa % rounded: the product first, so a four-decimal rate keeps its digits.
Currency porcento(Currency valor, Currency taxa) { return r2(valor * taxa / 100); }

// The figures every step reads, taken once from the item.
struct Figuras
{
    Currency q;  // quantity
    Currency p;  // unit price of the ICMS standard base (four decimals, or two for the NF-e)
    Currency p2; // unit price of ICMS-ST and of the reform, rounded
    Currency d;  // discount per unit, rounded
    Currency t;  // p x q, rounded
    Currency o;  // other charges
    Currency a;  // ICMS rate, rounded
    Currency r;  // base reduction, four decimals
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
    s.BICMS_ST = r2(f.q * (f.p2 - f.d) * (Currency(1) + margem / 100));
    s.VLR_ICMS_ST = r2(aliquota / 100 * s.BICMS_ST - r2(s.VLR_ICMS));
}

void calcularICMS(const TImpostoItemEntrada& e, const Figuras& f, TImpostoItemResultado& s)
{
    if (e.SimplesNacional) {
        zerarICMS(s, true);
        return;
    }
    const Currency basePadrao = r2(f.o + (f.p - f.d) * f.q);
    const QString& cst = e.CST;
    auto tributado = [&](Currency base) {
        s.BASE_ICMS = base;
        s.VLR_ICMS = porcento(base, f.a);
    };
    auto reduzida = [&] { return f.r > 0 ? r2(basePadrao * (Currency(1) - f.r / 100)) : basePadrao; };

    if (cst == QLatin1String("0")) {
        if (f.a > 0) {
            s.BASE_ICMS = r2(f.o + f.t - f.d * f.q);
            s.VLR_ICMS = r2(TUtilitarios::GetValorPercentual(s.BASE_ICMS, f.a));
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
        s.VPIS = r2(TUtilitarios::GetValorPercentual(base, pis));
    }
    const Currency cofins = e.AliquotaCOFINS.rounded(2);
    if (e.COFINSTributavel && cofins > 0) {
        s.BASE_COFINS_ICMS = base;
        s.VCOFINS = r2(TUtilitarios::GetValorPercentual(base, cofins));
    }
}

void CalcularIPI(const TImpostoItemEntrada& e, TImpostoItemResultado& s)
{
    const Currency aliquota = e.AliquotaIPI.rounded(2);
    if (aliquota > 0) {
        s.BASE_IPI = r2(s.BASE_ICMS);
        s.VLR_IPI = r2(TUtilitarios::GetValorPercentual(s.BASE_IPI, aliquota));
    } else {
        s.BASE_IPI = 0;
        s.VLR_IPI = 0;
    }
}

void CalcularIBSCBSIS(const TImpostoItemEntrada& e, const Figuras& f, TImpostoItemResultado& s)
{
    s.Reforma = true;
    const Currency base = r2(f.o + f.q * (f.p2 - f.d));
    Currency reducao = 0;
    if (e.ReducaoIBS > 0 && e.ReducaoCBS > 0)
        reducao = std::min(e.ReducaoIBS, e.ReducaoCBS);
    else if (e.ReducaoIBS > 0)
        reducao = e.ReducaoIBS;
    else if (e.ReducaoCBS > 0)
        reducao = e.ReducaoCBS;
    const Currency reduzida = reducao > 0 ? r2(base * (Currency(100) - reducao) / 100) : base;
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
    f.q = e.Quantidade;
    f.p2 = e.ValorUnitario.rounded(2);
    f.p = e.PrecoICMSArredondado ? f.p2 : e.ValorUnitario;
    f.d = (e.ValorDesconto / f.q).rounded(2);
    f.t = r2(e.ValorUnitario * f.q);
    f.o = e.ValorOutros;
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
