/*
 * Turns one NF-e into the texts and yes/no states that a PDF drawing asks for. The texts come from
 * the DANFE settings object, from a short-lived component or straight from the invoice fields,
 * while the states compare the SEFAZ status code or the emission type. Nothing is cached, so each
 * call reads the referenced document again and sees later changes to it.
 */
#include "fiscal/printing/fpdf/NFeUtilsFPDF.h"

#include "fiscal/model/NFe.h"
#include "fiscal/printing/textos/FiscalNFeDANFEClass.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "platform/core/Formats.h"

namespace tolv::fiscal {

namespace {

QString dinheiro(const core::Currency& v)
{
    return core::formatMask(v.toDouble(), QStringLiteral(",0.00"));
}

} // namespace

TNFeUtilsFPDF::TNFeUtilsFPDF(const TNFe& ANFe, const TFiscalNFeDANFEClass& ADANFe) : FNFe(ANFe), FDANFe(ADANFe) {}

QString TNFeUtilsFPDF::GetChaveContingencia() const
{
    // The key generator is a member of the component, so one is built for this call alone and
    // destroyed on return.
    TFiscalNFe temporario;
    return temporario.GerarChaveContingencia(FNFe);
}

QString TNFeUtilsFPDF::GetTextoAdicional() const
{
    QString texto = FDANFe.ManterInformacoesDadosAdicionais(FNFe);
    const QString quebra = FDANFe.CaractereQuebraDeLinha();
    // QString::replace with an empty search string would insert CR LF around every character,
    // hence the test.
    if (!quebra.isEmpty())
        texto.replace(quebra, QStringLiteral("\r\n"));
    return texto;
}

QString TNFeUtilsFPDF::GetTextoFatura() const
{
    const TFat& f = FNFe.Cobr.Fat;
    if (f.nFat.isEmpty())
        return {};
    QString texto;
    // Any other indPag adds no prefix, and the line then starts at "Fatura: ".
    if (FNFe.Ide.indPag == TnfIndicadorPagamento::ipVista)
        texto = QStringLiteral("Pagamento à Vista - ");
    else if (FNFe.Ide.indPag == TnfIndicadorPagamento::ipPrazo)
        texto = QStringLiteral("Pagamento à Prazo - ");
    const QString separador = QStringLiteral("   -   ");
    return texto + QStringLiteral("Fatura: ") + f.nFat + separador + QStringLiteral("Valor Original: R$ ") +
           dinheiro(f.vOrig) + separador + QStringLiteral("Desconto: R$ ") + dinheiro(f.vDesc) + separador +
           QStringLiteral("Valor Líquido: R$ ") + dinheiro(f.vLiq);
}

bool TNFeUtilsFPDF::NotaCancelada() const
{
    const int c = FNFe.procNFe.cStat;
    return c == 101 || c == 151 || c == 155;
}

bool TNFeUtilsFPDF::NotaDenegada() const
{
    const int c = FNFe.procNFe.cStat;
    return c == 110 || c == 301 || c == 302 || c == 303;
}

bool TNFeUtilsFPDF::NotaEPEC() const
{
    return FNFe.Ide.tpEmis == TFiscalTipoEmissao::teDPEC;
}

} // namespace tolv::fiscal
