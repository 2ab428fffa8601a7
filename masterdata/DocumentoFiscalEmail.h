#pragma once
// A fiscal document that the e-mail form sends in place of its attachment list (TFrmEmail with
// eNotaFiscal set): the fiscal component's side hands one in, loaded with the document, and gives
// the files that go with the message - the document's XML and its printout as a PDF. The form
// sends them with the company's mail settings, to its recipient and subject, with the typed
// message as the body and no other attachment.
#include "platform/net/SmtpClient.h"

#include <QList>
#include <QString>

namespace tolv::masterdata {

class IDocumentoFiscalEmail
{
public:
    virtual ~IDocumentoFiscalEmail() = default;

    // The attachments of the document. ATipo is the form's vTipo: "NFE" asks for the A4 DANFE
    // printout, any other value for the A4 DANFCe. The PDF made is kept where the fiscal
    // component keeps its printouts. Raises when the document or its printout cannot be had.
    virtual QList<net::MailAttachment> AnexosDoDocumento(const QString& ATipo) = 0;
};

} // namespace tolv::masterdata
