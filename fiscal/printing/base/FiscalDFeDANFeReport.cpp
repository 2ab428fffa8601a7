/*
 * Gives printouts their shared behaviour: print operations that raise an error until a derived
 * class overrides them, item and total values, and the folder a document's PDF goes into.
 * Cancelled printing reuses the normal print operation with a flag raised for that one call. The
 * value helpers build on each other, as the net item value subtracts the item discount, which in
 * turn depends on the exempted-ICMS option. The folder and the line-break marker come from the
 * linked component, so both have a fallback for when there is none.
 */
#include "fiscal/printing/base/FiscalDFeDANFeReport.h"

#include "fiscal/model/FiscalException.h"
#include "fiscal/model/NFe.h"
#include "fiscal/sefaz/configuracao/Configuracoes.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "fiscal/sefaz/nfe/NotaFiscal.h"
#include "fiscal/sefaz/nfe/NotasFiscais.h"
#include "platform/core/Formats.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace tolv::fiscal {

TFiscalDFeDANFeReport::TFiscalDFeDANFeReport() = default;

TFiscalDFeDANFeReport::~TFiscalDFeDANFeReport() = default;

void TFiscalDFeDANFeReport::setTipoDANFE(TFiscalTipoImpressao Value)
{
    FTipoDANFE = Value;
}

// ---- print operations ---------------------------------------------------------------------------

QString TFiscalDFeDANFeReport::NomeClasse() const
{
    // The class is polymorphic, so typeid on the object yields the derived printout's type, and
    // the error names the class that lacks the operation.
    const char* mangled = typeid(*this).name();
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free as the deleter. If it
    // fails, the raw mangled name is used, so an error message can still be built.
    std::unique_ptr<char, void (*)(void*)> nome(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    QString texto = QString::fromLatin1(status == 0 && nome ? nome.get() : mangled);
    const qsizetype ultimo = texto.lastIndexOf(QStringLiteral("::"));
    // The 2 skips the "::" itself: "tolv::fiscal::TFiscalDFeDANFeReport" becomes
    // "TFiscalDFeDANFeReport".
    return ultimo < 0 ? texto : texto.mid(ultimo + 2);
}

void TFiscalDFeDANFeReport::ErroNaoImplementado(const QString& AOperacao) const
{
    throw EFiscalNFeException(AOperacao + QStringLiteral(" não implementado em: ") + NomeClasse());
}

void TFiscalDFeDANFeReport::ImprimirDANFE(const TNFe*)
{
    ErroNaoImplementado(QStringLiteral("ImprimirDANFE"));
}

void TFiscalDFeDANFeReport::ImprimirDANFECancelado(const TNFe* ANFe)
{
    // The guard's destructor also runs while an exception unwinds, so a failed print cannot leave
    // the next document marked as cancelled. The flag ends up false whatever it was before the
    // call.
    struct Restaurar
    {
        bool& cancelada;
        ~Restaurar() { cancelada = false; }
    } restaurar{Cancelada};
    Cancelada = true;
    // A virtual call, so a printout that overrides only ImprimirDANFE gets cancelled printing too,
    // provided it reads Cancelada while it prints. Without an override the error names
    // ImprimirDANFE, not this method.
    ImprimirDANFE(ANFe);
}

void TFiscalDFeDANFeReport::ImprimirDANFEResumido(const TNFe*)
{
    ErroNaoImplementado(QStringLiteral("ImprimirDANFEResumido"));
}

void TFiscalDFeDANFeReport::ImprimirDANFEPDF(const TNFe*)
{
    ErroNaoImplementado(QStringLiteral("ImprimirDANFEPDF"));
}

// The stream overload raises the same text as the file one, so the message does not tell which of
// the two was called.
void TFiscalDFeDANFeReport::ImprimirDANFEPDF(QIODevice&, const TNFe*)
{
    ErroNaoImplementado(QStringLiteral("ImprimirDANFEPDF"));
}

void TFiscalDFeDANFeReport::ImprimirDANFEResumidoPDF(const TNFe*)
{
    ErroNaoImplementado(QStringLiteral("ImprimirDANFEResumidoPDF"));
}

void TFiscalDFeDANFeReport::ImprimirDANFEResumidoPDF(QIODevice&, const TNFe*)
{
    ErroNaoImplementado(QStringLiteral("ImprimirDANFEResumidoPDF"));
}

void TFiscalDFeDANFeReport::ImprimirEVENTO(const TNFe*)
{
    ErroNaoImplementado(QStringLiteral("ImprimirEVENTO"));
}

void TFiscalDFeDANFeReport::ImprimirEVENTOPDF(const TNFe*)
{
    ErroNaoImplementado(QStringLiteral("ImprimirEVENTOPDF"));
}

void TFiscalDFeDANFeReport::ImprimirEVENTOPDF(QIODevice&, const TNFe*)
{
    ErroNaoImplementado(QStringLiteral("ImprimirEVENTOPDF"));
}

void TFiscalDFeDANFeReport::ImprimirINUTILIZACAO(const TNFe*)
{
    ErroNaoImplementado(QStringLiteral("ImprimirINUTILIZACAO"));
}

void TFiscalDFeDANFeReport::ImprimirINUTILIZACAOPDF(const TNFe*)
{
    ErroNaoImplementado(QStringLiteral("ImprimirINUTILIZACAOPDF"));
}

void TFiscalDFeDANFeReport::ImprimirINUTILIZACAOPDF(QIODevice&, const TNFe*)
{
    ErroNaoImplementado(QStringLiteral("ImprimirINUTILIZACAOPDF"));
}

void TFiscalDFeDANFeReport::ImprimirCupomVerde(const QString&, const QString&, const TNFe*)
{
    ErroNaoImplementado(QStringLiteral("ImprimirCupomVerde"));
}

// ---- markers, values and the per-document folder -----------------------------------------------

QString TFiscalDFeDANFeReport::CaractereQuebraDeLinha() const
{
    // Read at each call, so a changed setting applies to the next text built.
    if (TFiscalNFe* componente = FiscalNFe())
        return componente->Configuracoes().WebServices().QuebradeLinha;
    return QStringLiteral("|");
}

QString TFiscalDFeDANFeReport::FormatarValor(double v)
{
    return core::formatMask(v, QStringLiteral(",0.00"));
}

double TFiscalDFeDANFeReport::CalcularValorDescontoItem(const TNFe& ANFE, int ANItem) const
{
    // The index is checked before Det is read; an item that does not exist counts as no discount.
    if (ANItem < 0 || ANItem >= ANFE.Det.Count())
        return 0;
    const TDetCollectionItem& det = ANFE.Det[ANItem];
    double desconto = det.Prod.vDesc.toDouble();
    if (ExibeICMSDesoneradoComoDesconto)
        desconto += det.Imposto.ICMS.vICMSDeson.toDouble();
    return desconto;
}

// Reads the totals stored in the document and does not sum the items. The option must act here as
// it does per item, or the printed item discounts and the total would disagree.
double TFiscalDFeDANFeReport::CalcularValorDescontoTotal(const TNFe& ANFE) const
{
    double desconto = ANFE.Total.ICMSTot.vDesc.toDouble();
    if (ExibeICMSDesoneradoComoDesconto)
        desconto += ANFE.Total.ICMSTot.vICMSDeson.toDouble();
    return desconto;
}

double TFiscalDFeDANFeReport::CalcularValorLiquidoItem(const TNFe& ANFE, int ANItem,
                                                       TValoresLiquidos ATipoCalculo) const
{
    // This check is needed although the discount helper has its own, because prod is taken from
    // the list first.
    if (ANItem < 0 || ANItem >= ANFE.Det.Count())
        return 0;
    const TProd& prod = ANFE.Det[ANItem].Prod;
    double valor = prod.vProd.toDouble();
    if (ATipoCalculo.contem(TValorLiquido::TVLDesconto))
        valor -= CalcularValorDescontoItem(ANFE, ANItem);
    if (ATipoCalculo.contem(TValorLiquido::TVLOutros))
        valor += prod.vOutro.toDouble();
    // One condition covers both flags, so freight and insurance are added once even when both are
    // set. With vProd 100, discount 10, vOutro 5, vFrete 8 and vSeg 2, all flags give 100 - 10 + 5
    // + 10 = 105; TVLFrete alone gives 110.
    if (ATipoCalculo.contem(TValorLiquido::TVLFrete) || ATipoCalculo.contem(TValorLiquido::TVLSeguros))
        valor += prod.vFrete.toDouble() + prod.vSeg.toDouble();
    return valor;
}

double TFiscalDFeDANFeReport::CalcularValorLiquidoItem(const TNFe& ANFE, int ANItem) const
{
    return CalcularValorLiquidoItem(ANFE, ANItem,
                                    {TValorLiquido::TVLFrete, TValorLiquido::TVLDesconto, TValorLiquido::TVLOutros,
                                     TValorLiquido::TVLSeguros});
}

QString TFiscalDFeDANFeReport::ComplementarPathPDF(const QString& ADiretorio) const
{
    TFiscalNFe* componente = FiscalNFe();
    if (!componente || componente->NotasFiscais().Count() == 0)
        return ADiretorio;
    // The index must be set to the document being printed before the folder is asked for; outside
    // the list, the folder comes back unchanged.
    const int indice = IndexImpressaoIndividual;
    if (indice < 0 || indice >= componente->NotasFiscais().Count())
        return ADiretorio;
    const TNFe& nfe = componente->NotasFiscais().Items(indice).NFe();
    TArquivosConfNFe& arquivos = componente->Configuracoes().Arquivos();
    // With EmissaoPathNFe the folder follows the issue date, so a later reprint resolves to the
    // same date; otherwise it follows the moment of printing.
    const QDateTime data = arquivos.EmissaoPathNFe ? nfe.Ide.dEmi : QDateTime::currentDateTime();
    QString modelo;
    switch (nfe.Ide.modelo) {
    case 55:
        modelo = QStringLiteral("NFe");
        break;
    case 65:
        modelo = QStringLiteral("NFCe");
        break;
    // A document whose model is not filled in takes the name from the component. Any model other
    // than 55, 65 or 0 leaves the name empty.
    case 0:
        modelo = componente->GetNomeModeloDFe();
        break;
    default:
        break;
    }
    // AdicionarLiteral governs only the literal; the model name is still passed as the last
    // argument.
    const QString literal = arquivos.AdicionarLiteral ? modelo : QString();
    return arquivos.GetPath(ADiretorio, literal, nfe.Emit.CNPJCPF, nfe.Emit.IE, data, modelo);
}

} // namespace tolv::fiscal
