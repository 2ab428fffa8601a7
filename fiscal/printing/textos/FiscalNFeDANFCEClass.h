#pragma once
// The base of the DANFCe printouts (80 mm roll, A4, receipt printer): the roll and item options
// and the payment description.
#include "fiscal/printing/base/FiscalDFeDANFeReport.h"

namespace tolv::fiscal {

struct TpagCollectionItem;
class TNFe;

// What the payment description holds.
enum class TDescricaoPagamento { icaTipo, icaBandeira, icaAutorizacao };

class TFiscalNFeDANFCEClass : public TFiscalDFeDANFeReport
{
public:
    TFiscalNFeDANFCEClass();
    ~TFiscalNFeDANFCEClass() override;

    int LarguraBobina = 302;            // roll width in report pixels
    bool ImprimeDescAcrescItem = true;  // discount, freight and surcharge lines per item
    bool ImprimeItens = true;
    bool ImprimeQRCodeLateral = false;  // QR code beside the identification texts
    bool ImprimeLogoLateral = false;    // logo beside the issuer texts
    int EspacoFinal = 38;               // blank gap at the end of the roll
    TConjunto<TDescricaoPagamento> DescricaoPagamentos{TDescricaoPagamento::icaTipo,
                                                       TDescricaoPagamento::icaBandeira};
    bool FormatarNumeroDocumento = true; // number zero-filled to 9 digits

    core::Currency vTroco;       // change handed back, printed when the document carries none
    bool ViaConsumidor = false;  // this printout is the customer's copy

    // One-line item form; setting it clears ImprimeEmDuasLinhas.
    bool ImprimeEmUmaLinha() const { return FImprimeEmUmaLinha; }
    void setImprimeEmUmaLinha(bool Value);
    // Two-line item form; setting it clears ImprimeEmUmaLinha.
    bool ImprimeEmDuasLinhas() const { return FImprimeEmDuasLinhas; }
    void setImprimeEmDuasLinhas(bool Value);

    // By DescricaoPagamentos: the payment name and " ", the card brand and " ", "- Aut: " and the
    // authorisation code.
    virtual QString ManterDescricaoPagamentos(const TpagCollectionItem& aPagto) const;

    // A document SEFAZ denied (110, 301, 302) never reads as authorised: its DANFCe says it was
    // denied, with SEFAZ's code and reason, and its protocol is the denial's.
    static bool Denegada(const TNFe& aNFe);
    // "NFC-e DENEGADA - SEM VALOR FISCAL" and "<cStat> - <xMotivo>"; empty unless denied.
    static QStringList AvisoDenegada(const TNFe& aNFe);
    // "Protocolo de Autorização:" or, denied, "Protocolo de Denegação de Uso:".
    static QString TituloProtocolo(const TNFe& aNFe);
    // "Data de Autorização" or, denied, "Data de Denegação".
    static QString TituloDataProtocolo(const TNFe& aNFe);

    // The cancellation of the document as SEFAZ registered it, from the component's events (the
    // last cancellation of its key that has a protocol): "Protocolo de Cancelamento: <protocol>
    // <date and time of the registration>" and "Justificativa: <justification>"; empty when the
    // component holds none.
    QStringList TextoCancelamento(const TNFe& aNFe) const;

    // The consumer's document by its kind, told apart as the XML tells them: at most 11 letters
    // and digits once the mask is off is a CPF ("CPF", "529.982.247-25"), anything longer a CNPJ
    // ("CNPJ", "11.222.333/0001-81"), so a CPF typed with its mask still prints as a CPF.
    struct TDocumentoConsumidor
    {
        QString Tipo;
        QString Numero;
    };
    static TDocumentoConsumidor DocumentoConsumidor(const QString& aCNPJCPF);

private:
    bool FImprimeEmUmaLinha = false;
    bool FImprimeEmDuasLinhas = false;
};

} // namespace tolv::fiscal
