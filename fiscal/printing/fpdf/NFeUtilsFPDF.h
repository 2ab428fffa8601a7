#pragma once
// The texts and document states the PDF DANFE prints: the contingency key, the additional data,
// the invoice line, and whether the document is cancelled, denied or issued under EPEC.
#include <QString>

namespace tolv::fiscal {

class TNFe;
class TFiscalNFeDANFEClass;

class TNFeUtilsFPDF
{
public:
    // Neither the document nor the DANFE is owned; both outlive this object.
    TNFeUtilsFPDF(const TNFe& ANFe, const TFiscalNFeDANFEClass& ADANFe);

    const TNFe& NFe() const { return FNFe; }
    const TFiscalNFeDANFEClass& DANFe() const { return FDANFe; }

    // The 36-digit contingency key of the document.
    QString GetChaveContingencia() const;
    // The additional data with every line-break marker turned into CR LF.
    QString GetTextoAdicional() const;
    // "Pagamento à Vista - Fatura: ... - Valor Original: R$ ..."; empty without cobr.fat.nFat.
    QString GetTextoFatura() const;
    bool NotaCancelada() const; // cStat 101, 151 or 155
    bool NotaDenegada() const;  // cStat 110, 301, 302 or 303
    bool NotaEPEC() const;      // tpEmis teDPEC

private:
    const TNFe& FNFe;
    const TFiscalNFeDANFEClass& FDANFe;
};

} // namespace tolv::fiscal
