// The texts every DANFE and DANFCe prints: codes, names, units, quantities and unit values of the
// items, the CST column, the item description with its additions, and the additional-data texts
// shared by every layout. M is the line-break marker of the document's free texts
// (CaractereQuebraDeLinha), S the detail separator (SeparadorDetalhamentos).
#include "fiscal/printing/base/FiscalDFeDANFeReport.h"

#include "fiscal/model/CodigosGerais.h"
#include "fiscal/model/NFe.h"
#include "fiscal/model/TextosNFe.h"
#include "platform/toolkit/Documentos.h"

namespace tolv::fiscal {

namespace {

// Two characters long, which the trimming loop in ManterInfAdFisco relies on when it chops 2.
const QString kCRLF = QStringLiteral("\r\n");

// Guards direct indexing of Det; the item texts return empty when it fails.
bool itemValido(const TNFe& nfe, int item)
{
    return item >= 0 && item < nfe.Det.Count();
}

} // namespace

QString TFiscalDFeDANFeReport::SeparadorDetalhamentos() const
{
    return QuebraLinhaEmDetalhamentos ? kCRLF : QStringLiteral(" - ");
}

QString TFiscalDFeDANFeReport::ManterCodigo(const QString& scEAN, const QString& scProd) const
{
    // The code is trimmed before the comparison, so padding around "SEM GTIN", the NF-e marker for
    // a product without a barcode, does not get it printed. The internal code takes over then, and
    // also when the barcode is blank.
    const QString ean = scEAN.trimmed();
    if (ImprimeCodigoEan && !ean.isEmpty() && ean != QLatin1String("SEM GTIN"))
        return ean;
    return scProd.trimmed();
}

QString TFiscalDFeDANFeReport::ManterNomeImpresso(const QString& sXNome, const QString& sXFant) const
{
    return ImprimeNomeFantasia && !sXFant.isEmpty() ? sXFant : sXNome;
}

// Builds a cell of one or two lines: "CX" and "UN" give "CX", CRLF, "UN". Quantities and unit
// values are stacked the same way, but they add their second line on a value above 0, so the three
// columns line up only if the caller passes the taxable unit and its numbers together.
QString TFiscalDFeDANFeReport::ManterUnidades(const QString& sUCom, const QString& sUTrib) const
{
    QString texto = sUCom.trimmed();
    if (!sUTrib.trimmed().isEmpty())
        texto += kCRLF + sUTrib.trimmed();
    return texto;
}

QString TFiscalDFeDANFeReport::ManterQuantidades(double dQCom, double dQTrib) const
{
    // The true forces decimals, so a whole quantity is printed with the configured mask and not as
    // a bare integer.
    QString texto = FormatarQuantidade(dQCom, true);
    if (dQTrib > 0)
        texto += kCRLF + FormatarQuantidade(dQTrib, true);
    return texto;
}

QString TFiscalDFeDANFeReport::ManterValoresUnitarios(double dVCom, double dVTrib) const
{
    QString texto = FormatarValorUnitario(dVCom);
    if (dVTrib > 0)
        texto += kCRLF + FormatarValorUnitario(dVTrib);
    return texto;
}

QString TFiscalDFeDANFeReport::ManterVprod(double dVProd, double dvDesc) const
{
    return FormatarValor(ImprimeTotalLiquido ? dVProd - dvDesc : dVProd);
}

QString TFiscalDFeDANFeReport::ManterdvTotTrib(double dvTotTrib) const
{
    // With the option off the text is a formatted zero, not an empty string.
    return FormatarValor(ExibeTotalTributosItem ? dvTotTrib : 0);
}

QString TFiscalDFeDANFeReport::ManterCst(TnfCRT dCRT, TCSOSNIcms dCSOSN, TCSTIcms dCST) const
{
    // These two regimes print the CST and the others print the CSOSN, except that codes 02, 15, 53
    // and 61 print as CST under any regime.
    const bool regimeNormal = dCRT == TnfCRT::crtSimplesExcessoReceita || dCRT == TnfCRT::crtRegimeNormal;
    const bool cstMonofasico = dCST == TCSTIcms::cst02 || dCST == TCSTIcms::cst15 || dCST == TCSTIcms::cst53 ||
                               dCST == TCSTIcms::cst61;
    return regimeNormal || cstMonofasico ? CSTToStr(dCST) : CSOSNToStr(dCSOSN);
}

QString TFiscalDFeDANFeReport::TrataDocumento(const QString& sCNPJCPF) const
{
    if (sCNPJCPF.isEmpty())
        return {};
    // Expects the bare number without punctuation: exactly 14 characters is a CNPJ, and any other
    // length is labelled CPF.
    const QString rotulo = sCNPJCPF.size() == 14 ? QStringLiteral(" CNPJ: ") : QStringLiteral(" CPF: ");
    return rotulo + toolkit::FormatarCNPJouCPF(sCNPJCPF);
}

QString TFiscalDFeDANFeReport::ManterXProd(const TNFe& aNFE, int inItem) const
{
    if (!itemValido(aNFE, inItem))
        return {};
    // Each addition starts with its own separator or is empty, so plain concatenation leaves no
    // stray separator after the name.
    return aNFE.Det[inItem].Prod.xProd + ManterinfAdProd(aNFE, inItem) + ManterXPedNItemPed(aNFE, inItem);
}

QString TFiscalDFeDANFeReport::ManterinfAdProd(const TNFe& aNFE, int inItem) const
{
    if (ExibeInforAdicProduto != TinfAdcProd::infDescricao || !itemValido(aNFE, inItem))
        return {};
    const QString S = SeparadorDetalhamentos();
    QString texto = aNFE.Det[inItem].infAdProd.trimmed();
    // Markers inside the text become the detail separator, and one more goes in front. With marker
    // "|" and separator " - ", "Lote 1|Val 2" becomes " - Lote 1 - Val 2".
    texto.replace(CaractereQuebraDeLinha(), S, Qt::CaseInsensitive);
    return texto.isEmpty() ? texto : S + texto;
}

QString TFiscalDFeDANFeReport::ManterXPedNItemPed(const TNFe& aNFE, int inItem) const
{
    if (!ImprimeXPedNItemPed || !itemValido(aNFE, inItem))
        return {};
    const TProd& prod = aNFE.Det[inItem].Prod;
    if (prod.xPed.isEmpty() && prod.nItemPed.isEmpty())
        return {};
    // The leading ';' stands for the separator and is swapped below. With
    // QuebraLinhaEmDetalhamentos off, order 123 and item 4 give " - N.Pedido = 123  N.Item = 4".
    QString texto = QStringLiteral(";N.Pedido = ") + prod.xPed + QStringLiteral("  ") + QStringLiteral("N.Item = ") +
                    prod.nItemPed;
    return texto.replace(QLatin1Char(';'), SeparadorDetalhamentos());
}

// ---- additional data ----------------------------------------------------------------------------

QString TFiscalDFeDANFeReport::ManterInfAdFisco(const TNFe& ANFe) const
{
    QString texto = ANFe.InfAdic.infAdFisco;
    if (texto.isEmpty())
        return {};
    // Trailing line breaks go first, so the marker added below does not follow blank lines.
    while (texto.endsWith(kCRLF))
        texto.chop(2);
    const TInfAdic& inf = ANFe.InfAdic;
    // The marker is added only when another additional-data text is present, and not twice when
    // the text already ends with it: "abc" becomes "abc|" if infCpl is filled and stays "abc" if
    // nothing follows.
    const bool segue = !inf.infCpl.isEmpty() || inf.obsFisco.Count() > 0 || inf.procRef.Count() > 0 ||
                       inf.obsCont.Count() > 0;
    const QString M = CaractereQuebraDeLinha();
    if (segue && !texto.endsWith(M))
        texto += M;
    return texto;
}

QString TFiscalDFeDANFeReport::ManterInfCompl(const TNFe& ANFe) const
{
    // Returned as stored, with its line-break markers still in it.
    return ANFe.InfAdic.infCpl;
}

QString TFiscalDFeDANFeReport::ManterInfContr(const TNFe& ANFe) const
{
    const TobsContCollection& obs = ANFe.InfAdic.obsCont;
    if (!ImprimeInfContr || obs.Count() == 0)
        return {};
    const QString M = CaractereQuebraDeLinha();
    QStringList partes;
    for (int i = 0; i < obs.Count(); ++i)
        partes << obs[i].xCampo + QStringLiteral(": ") + obs[i].xTexto;
    // The marker closes the last entry too, so whatever is appended next starts on a new line.
    // Entries A: x and B: y give "A: x|B: y| ".
    return partes.join(M) + M + QLatin1Char(' ');
}

QString TFiscalDFeDANFeReport::ManterObsFisco(const TNFe& ANFe) const
{
    // Same layout as the contributor observations, but ImprimeInfContr has no effect on these.
    const TobsFiscoCollection& obs = ANFe.InfAdic.obsFisco;
    if (obs.Count() == 0)
        return {};
    const QString M = CaractereQuebraDeLinha();
    QStringList partes;
    for (int i = 0; i < obs.Count(); ++i)
        partes << obs[i].xCampo + QStringLiteral(": ") + obs[i].xTexto;
    return partes.join(M) + M + QLatin1Char(' ');
}

QString TFiscalDFeDANFeReport::ManterProcreferenciado(const TNFe& ANFe) const
{
    const TprocRefCollection& processos = ANFe.InfAdic.procRef;
    if (processos.Count() == 0)
        return {};
    const QString M = CaractereQuebraDeLinha();
    QStringList partes;
    // The origin is printed as the description of indProc, not as its code; the closing marker and
    // blank match the observation texts, so the blocks can be joined directly.
    for (int i = 0; i < processos.Count(); ++i)
        partes << QStringLiteral("PROCESSO OU ATO CONCESSÓRIO Nº: ") + processos[i].nProc +
                      QStringLiteral(" - ORIGEM: ") + IndProcToDescStr(processos[i].indProc);
    return partes.join(M) + M + QLatin1Char(' ');
}

} // namespace tolv::fiscal
