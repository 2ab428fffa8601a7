#pragma once
// The form of the A4 DANFCe: builds, for one document, the A4 report with every text in place.
#include <memory>

namespace tolv::report {
class Report;
}

namespace tolv::fiscal {

class TFiscalNFeDANFCeFortesA4;
class TNFe;

class TfrmFiscalDANFCeFortesFrA4
{
public:
    TfrmFiscalDANFCeFortesFrA4(TFiscalNFeDANFCeFortesA4& AComponente, const TNFe& ANFe);
    ~TfrmFiscalDANFCeFortesFrA4();
    TfrmFiscalDANFCeFortesFrA4(const TfrmFiscalDANFCeFortesFrA4&) = delete;
    TfrmFiscalDANFCeFortesFrA4& operator=(const TfrmFiscalDANFCeFortesFrA4&) = delete;

    // Raises, naming the file, when the printout's logo cannot be read.
    report::Report& rlReportA4();

private:
    TFiscalNFeDANFCeFortesA4& FComponente;
    const TNFe& FNFe;
    std::unique_ptr<report::Report> FReport;
};

} // namespace tolv::fiscal
