#pragma once
// The form of the roll DANFCe: builds, for one document and one print run, the sale report
// (rlVenda) or the cancellation report (rlCancelamento) with every text already in place.
#include <memory>

namespace tolv::report {
class Report;
}

namespace tolv::fiscal {

class TFiscalNFeDANFCeFortes;
class TNFe;

class TFiscalNFeDANFCeFortesFr
{
public:
    TFiscalNFeDANFCeFortesFr(TFiscalNFeDANFCeFortes& AComponente, const TNFe& ANFe);
    ~TFiscalNFeDANFCeFortesFr();
    TFiscalNFeDANFCeFortesFr(const TFiscalNFeDANFCeFortesFr&) = delete;
    TFiscalNFeDANFCeFortesFr& operator=(const TFiscalNFeDANFCeFortesFr&) = delete;

    // The sale report; in summary mode without the legend and the items.
    report::Report& rlVenda(bool AResumido);
    // The cancelled document's report (always summary).
    report::Report& rlCancelamento();

private:
    TFiscalNFeDANFCeFortes& fFiscalNFeDANFCeFortes;
    const TNFe& FNFe;
    std::unique_ptr<report::Report> FReport;
};

} // namespace tolv::fiscal
