#pragma once
// The A4 portrait DANFE: receipt stub, issuer and header block, recipient, pick-up and delivery
// places, invoice, instalments, payments, tax totals, transport, the items table (continued on
// as many pages as needed), ISSQN, additional data and its continuation, and the watermark.
#include "fiscal/printing/danfe/DANFeRL.h"

namespace tolv::fiscal {

class TfrlDANFeRLRetrato : public TfrlDANFeRL
{
public:
    TfrlDANFeRLRetrato(TFiscalNFeDANFeRL& ADANFe, const TNFe& ANFe);
    ~TfrlDANFeRLRetrato() override;

protected:
    void Montar(report::Report& ARelatorio) override;

private:
    struct Montagem;
    int fpQuantItens = 0;
    std::unique_ptr<Montagem> FMontagem;
};

} // namespace tolv::fiscal
