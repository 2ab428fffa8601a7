#pragma once
// The instalment booklet of an invoice: three instalments to an A4 page, each a band with the
// customer's stub on the left and the payment slip on the right, a cut line under it. The rows
// are VIEW_BOLETOS rows; the company's name comes from the caller.
#include "platform/db/Rows.h"

namespace tolv::report { struct Document; }

namespace tolv::finance {

// The booklet's list: the instalments of one invoice (:NOTAFISCAL) of the company (:EMPRESA); an
// invoice number repeats across companies.
QString SqlListaCarne();

class TFrmRelatorioCarne
{
public:
    explicit TFrmRelatorioCarne(QString ARazaoSocial) : FRazaoSocial(std::move(ARazaoSocial)) {}
    report::Document Preparar(const QList<db::Row>& AParcelas) const;

private:
    QString FRazaoSocial;
};

} // namespace tolv::finance
