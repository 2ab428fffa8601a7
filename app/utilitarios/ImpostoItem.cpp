#include "app/utilitarios/ImpostoItem.h"

#include "app/utilitarios/ClassificacaoReforma.h"
#include "fiscal/model/CodigosDFe.h"
#include "fiscal/model/TotaisNFe.h"
#include "platform/core/Errors.h"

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
        Currency base = f.liquido() + r2(e.ValorFrete) + r2(e.ValorSeguro) - s.VLR_ICMS - s.VPIS - s.VCOFINS;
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
