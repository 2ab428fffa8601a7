#pragma once
// A denied document (110, 301, 302) is used up at SEFAZ and must be kept with its protocol, but the
// sending and the query raise on it and put no protocol into the document. This joins the
// protocol of SEFAZ's answer to the signed document as an nfeProc, so the stored file is the
// processed document.
#include <QString>

namespace tolv::fiscal {

class NotaFiscal;

// The first protNFe of the answers (the authorisation's and the query's texts, in that order)
// whose chNFe is the document's access key, joined to the signed XML of the document as its
// nfeProc, unless the document already carries a protocol; the document's protocol values (procNFe)
// then read it, so its printouts show the denial. A protocol of another key is never joined.
// Gives the protocol number: the document's own, else the matching answer's; empty without one.
QString IncluirProtocoloDenegado(NotaFiscal& ANota, const QString& ARespostas);

} // namespace tolv::fiscal
