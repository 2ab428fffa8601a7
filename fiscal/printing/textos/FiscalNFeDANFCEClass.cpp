/*
 * Chooses the wording of a DANFCe: authorised or denied titles, the cancellation lines, the
 * payment descriptions and the consumer's document. The denial notice and both protocol titles
 * hang on the same test of cStat, so they agree for a given document. The cancellation lines come
 * instead from the events held by the attached component, which must be there before the call. The
 * setters of the two item forms keep both from being on together.
 */
#include "fiscal/printing/textos/FiscalNFeDANFCEClass.h"

#include "fiscal/model/NFe.h"
#include "fiscal/model/TextosNFe.h"
#include "fiscal/sefaz/eventos/EventoNFe.h"
#include "fiscal/sefaz/mensagens/SituacaoDocumento.h"
#include "fiscal/sefaz/nfe/FiscalNFe.h"
#include "platform/toolkit/DataHoraFiscal.h"
#include "platform/toolkit/Documentos.h"

#include <exception>

namespace tolv::fiscal {

TFiscalNFeDANFCEClass::TFiscalNFeDANFCEClass() = default;
TFiscalNFeDANFCEClass::~TFiscalNFeDANFCEClass() = default;

bool TFiscalNFeDANFCEClass::Denegada(const TNFe& aNFe)
{
    return SituacaoDenegada(aNFe.procNFe.cStat);
}

QStringList TFiscalNFeDANFCEClass::AvisoDenegada(const TNFe& aNFe)
{
    if (!Denegada(aNFe))
        return {};
    // The reason is substituted last, so a "%1" inside SEFAZ's text is not taken for a
    // placeholder.
    return {QStringLiteral("NFC-e DENEGADA - SEM VALOR FISCAL"),
            QStringLiteral("%1 - %2").arg(aNFe.procNFe.cStat).arg(aNFe.procNFe.xMotivo.trimmed())};
}

QStringList TFiscalNFeDANFCEClass::TextoCancelamento(const TNFe& aNFe) const
{
    TFiscalNFe* componente = FiscalNFe();
    if (!componente)
        return {};
    // Both keys are reduced to digits before they are compared, because the document's ID
    // conventionally carries an "NFe" prefix.
    const QString chave = toolkit::SomenteNumeros(aNFe.infNFe.ID);
    const TInfEventoCollectionItem* cancelamento = nullptr;
    const TInfEventoCollection& eventos = componente->EventoNFe().Evento;
    // The whole list is walked and a later match replaces an earlier one. The pointer refers into
    // the collection, which must not change until the lines are built.
    for (int i = 0; i < eventos.Count(); ++i) {
        const TInfEventoCollectionItem& e = eventos[i];
        const TFiscalTipoEvento tipo = e.InfEvento.tpEvento;
        // An event without a protocol in its return does not count as a registered cancellation.
        if ((tipo == TFiscalTipoEvento::teCancelamento || tipo == TFiscalTipoEvento::teCancSubst)
            && toolkit::SomenteNumeros(e.InfEvento.chNFe) == chave && !e.RetInfEvento.nProt.trimmed().isEmpty())
            cancelamento = &e;
    }
    // An empty key would also equal the empty key of an event, so such a match is discarded here.
    if (!cancelamento || chave.isEmpty())
        return {};
    QString protocolo = QStringLiteral("Protocolo de Cancelamento: ") + cancelamento->RetInfEvento.nProt.trimmed();
    if (cancelamento->RetInfEvento.dhRegEvento.isValid())
        protocolo += QLatin1Char(' ') + toolkit::TextoDataHoraFiscal(cancelamento->RetInfEvento.dhRegEvento, aNFe.Ide.cUF);
    QStringList linhas{protocolo};
    const QString justificativa = cancelamento->InfEvento.detEvento.xJust.trimmed();
    if (!justificativa.isEmpty())
        linhas << QStringLiteral("Justificativa: ") + justificativa;
    return linhas;
}

QString TFiscalNFeDANFCEClass::TituloProtocolo(const TNFe& aNFe)
{
    return Denegada(aNFe) ? QStringLiteral("Protocolo de Denegação de Uso:") : QStringLiteral("Protocolo de Autorização:");
}

QString TFiscalNFeDANFCEClass::TituloDataProtocolo(const TNFe& aNFe)
{
    return Denegada(aNFe) ? QStringLiteral("Data de Denegação") : QStringLiteral("Data de Autorização");
}

// Passing false leaves the other form as it is, so both can be off at once.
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
    // Built before the try block so that the handler can still return the payment name.
    const QString forma = FormaPagamentoToDescricao(aPagto.tPag, aPagto.xPag) + QLatin1Char(' ');
    try {
        const QString bandeira =
            aPagto.tBand != bcNaoInformado ? BandeiraCartaoToDescStr(aPagto.tBand) : QString();
        const QString autorizacao = aPagto.cAut.isEmpty() ? QString() : QStringLiteral("- Aut: ") + aPagto.cAut;
        QString texto;
        if (DescricaoPagamentos.contem(TDescricaoPagamento::icaTipo))
            texto += forma;
        // The space is added even without a brand: with the default options such a payment ends in
        // two spaces.
        if (DescricaoPagamentos.contem(TDescricaoPagamento::icaBandeira))
            texto += bandeira + QLatin1Char(' ');
        if (DescricaoPagamentos.contem(TDescricaoPagamento::icaAutorizacao))
            texto += autorizacao;
        return texto;
    } catch (const std::exception&) {
        return forma;
    }
}

TFiscalNFeDANFCEClass::TDocumentoConsumidor TFiscalNFeDANFCEClass::DocumentoConsumidor(const QString& aCNPJCPF)
{
    // The mask goes first so that only the length decides: "529.982.247-25" leaves 11 characters
    // and is a CPF, while 12 or more make a CNPJ. Shorter values are zero-filled on the left, so 9
    // digits gain two zeros, and an empty input becomes a CPF of eleven zeros.
    const QString numero = toolkit::SomenteAlfanumericos(aCNPJCPF);
    if (numero.size() <= 11)
        return {QStringLiteral("CPF"), toolkit::FormatarCPF(numero.rightJustified(11, QLatin1Char('0')))};
    return {QStringLiteral("CNPJ"), toolkit::FormatarCNPJ(numero.rightJustified(14, QLatin1Char('0')))};
}

} // namespace tolv::fiscal
