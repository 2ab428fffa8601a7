#pragma once
// E-mailing an issued NF-e from its sale, for the invoice screens and the point of sale alike: the
// customer gets the XML and the DANFE PDF, the accountant the XML alone. The message goes through
// the given NF-e component's mail component (its host set by the company's SMTP settings, see
// TdmNFe::SetEmailConfig), and the component's document list is left holding the sent document.
// The sale is read on the given database in a transaction of its own: the caller commits the
// sale's NFE_ARQUIVO before. The company is the session's (SessaoEmpresa()).
// A send tells its outcome in the words of app/log/MensagensEmail.h, logged either way: the
// success is returned (what was sent, to whom), a failure raised as EFalhaEmailNFe with its cause
// (the sender setting that is not an address, the server and what it answered).
#include "platform/core/UserMessageError.h"

#include <QString>

namespace tolv::db {
class Database;
}
namespace tolv::fiscal {
class TFiscalNFe;
}
namespace tolv::net {
class TDIVuZize;
}

namespace tolv::invoices {

class EFalhaEmailNFe : public core::UserMessageError
{
public:
    using core::UserMessageError::UserMessageError;
};

class TEmailNFe
{
public:
    TEmailNFe() = delete;

    // To the customer of sale aVenda (CAD_CLIENTES EMAIL), when the company's EMAIL_NFE_ENVIA is
    // not 'NAO' or aManual is set, and the mail component has a host; otherwise nothing at all.
    // Subject "Nota Fiscal Nº: <number with 6 digits> de <NOME_FANTASIA>", body "Segue em anexo o
    // arquivo XML referente à Nota Fiscal de Número <number>", the XML (<id>-nfe.xml) and the DANFE
    // PDF attached (the PDF kept on disk). A customer without e-mail or a sale whose XML file is
    // missing gives an information box and sends nothing. Returns the words of the send (empty when
    // nothing was sent); a failed send raises EFalhaEmailNFe, the wait box closed also then.
    static QString EnviarEmailNF(db::Database& ABanco, int aVenda, fiscal::TFiscalNFe& FiscalNFe1, bool aManual);
    // The same to the company's EMAIL_ENVIA_XML_EMAIL, only when EMAIL_ENVIA_XML is 'SIM' and the
    // mail component has a host, with the XML alone. aManual is not consulted.
    static QString EnviarEmailNFContador(db::Database& ABanco, int aVenda, fiscal::TFiscalNFe& FiscalNFe1, bool aManual);

    // The mail component of an NF-e component set from the session company's SMTP settings
    // (sender, host, port, account, unscrambled password, SSL/TLS); without a host, or with
    // settings the mail layer refuses (logged), it is left without a server and sends nothing.
    static void ConfigurarEmail(net::TDIVuZize& AMail);
};

} // namespace tolv::invoices
