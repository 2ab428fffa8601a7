#include "fiscal/printing/textos/FiscalNFeDANFCEClass.h"

#include "fiscal/model/NFe.h"
#include "fiscal/model/TextosNFe.h"

#include <exception>

namespace tolv::fiscal {

TFiscalNFeDANFCEClass::TFiscalNFeDANFCEClass() = default;
TFiscalNFeDANFCEClass::~TFiscalNFeDANFCEClass() = default;

void TFiscalNFeDANFCEClass::setImprimeEmUmaLinha(bool Value)
{
    FImprimeEmUmaLinha = Value;
    if (Value)
        FImprimeEmDuasLinhas = false;
}

void TFiscalNFeDANFCEClass::setImprimeEmDuasLinhas(bool Value)
{
    FImprimeEmDuasLinhas = Value;
    if (Value)
        FImprimeEmUmaLinha = false;
}

QString TFiscalNFeDANFCEClass::ManterDescricaoPagamentos(const TpagCollectionItem& aPagto) const
{
    const QString forma = FormaPagamentoToDescricao(aPagto.tPag, aPagto.xPag) + QLatin1Char(' ');
    try {
        const QString bandeira =
            aPagto.tBand != bcNaoInformado ? BandeiraCartaoToDescStr(aPagto.tBand) : QString();
        const QString autorizacao = aPagto.cAut.isEmpty() ? QString() : QStringLiteral("- Aut: ") + aPagto.cAut;
        QString texto;
        if (DescricaoPagamentos.contem(TDescricaoPagamento::icaTipo))
            texto += forma;
        if (DescricaoPagamentos.contem(TDescricaoPagamento::icaBandeira))
            texto += bandeira + QLatin1Char(' ');
        if (DescricaoPagamentos.contem(TDescricaoPagamento::icaAutorizacao))
            texto += autorizacao;
        return texto;
    } catch (const std::exception&) {
        return forma;
    }
}

} // namespace tolv::fiscal
