#pragma once
// The fiscal document of a sale for the e-mail form: the sale's stored NF-e or NFC-e XML, loaded
// into the given NF-e component when the form sends, and its printout as a PDF - the A4 DANFE for
// an NF-e, set up as every NF-e printout is, the A4 DANFCe for any other kind - written into the
// PDF folder and kept there.
#include "masterdata/DocumentoFiscalEmail.h"

#include <QString>

namespace tolv::db {
class Database;
}
namespace tolv::fiscal {
class TFiscalNFe;
}

namespace tolv::invoices {

class TDocumentoFiscalEmailVenda : public masterdata::IDocumentoFiscalEmail
{
public:
    TDocumentoFiscalEmailVenda(db::Database& ABanco, int AVenda, fiscal::TFiscalNFe& AFiscalNFe, const QString& APastaPDF);

    // The XML (named by the access key, "-nfe.xml") and the PDF. Raises "Arquivo XML não foi
    // gerado para enviar por e-mail." when the sale has no stored XML file, and what loading or
    // printing raises. The component's own printout link is given back afterwards.
    QList<net::MailAttachment> AnexosDoDocumento(const QString& ATipo) override;

private:
    db::Database& FBanco;
    int FVenda;
    fiscal::TFiscalNFe& FFiscalNFe;
    QString FPastaPDF;
};

} // namespace tolv::invoices
