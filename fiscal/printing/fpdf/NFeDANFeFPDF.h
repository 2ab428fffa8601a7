#pragma once
// The DANFE of an NF-e drawn in millimetres: A4 (landscape when the document asks for it), the
// receipt stub, the header on every page, recipient, places, instalments, payments, tax,
// transport, the items over as many pages as they need, the additional data and footer on every
// page and the status watermarks.
#include "fiscal/model/CodigosDFe.h"
#include "fiscal/printing/fpdf/FPDFReport.h"
#include "fiscal/printing/fpdf/NFeUtilsFPDF.h"

#include <QByteArray>

namespace tolv::fiscal {

class TNFe;
class TFiscalNFeDANFEClass;
struct TAmbienteFPDF;

enum class TLogoAlign { laLeft, laCenter, laRight, laFull };

class TNFeDANFeFPDF : public TFPDFReport
{
public:
    // ANFe may be null: Gerar then raises "NF-e não definida".
    TNFeDANFeFPDF(const TNFe* ANFe, const TFiscalNFeDANFEClass& ADANFe);
    ~TNFeDANFeFPDF() override;

    // The footer message; its parts separated by "|" print left, centred and right.
    QString MensagemRodape;

    // What the set-up decided (valid after Gerar).
    bool EmPaisagem() const { return Paisagem; }
    double Margem(int ALado) const; // 0 left, 1 top, 2 right, 3 bottom
    TLogoAlign LogoAlign() const { return FLogoAlign; }

protected:
    void OnInit() override;
    void CriarBandas() override;

private:
    const TNFe* FNFe;
    const TFiscalNFeDANFEClass& FDANFe;
    std::unique_ptr<TNFeUtilsFPDF> FUtils;
    std::unique_ptr<TAmbienteFPDF> FAmbiente;
    QByteArray FLogo;
    TLogoAlign FLogoAlign = TLogoAlign::laRight;
    bool FLogoStretch = false;
    TPosRecibo FPosCanhoto = TPosRecibo::prCabecalho;
};

} // namespace tolv::fiscal
