#pragma once
// The first error of the schema check of a document that failed it, taken apart for the person
// who has to fix it: the item and the field it is about, and the check's own words.
#include <QString>

namespace tolv::fiscal {

class NotaFiscal;

struct TErroSchemaNFe
{
    int Item = 0;     // nItem of the det the error is in; 0 outside the items
    QString Campo;    // the element's name, empty when the check named none
    QString Mensagem; // the check's text, without its code and path
    QString Caminho;  // the element's path ("/NFe/infNFe/dest/enderDest/CEP"), empty when none

    // "item 2, campo CFOP", "campo CNPJ", or empty when the check named no element.
    QString Local() const;
    // "<Local()> - <Mensagem>", or the message alone.
    QString Texto() const;
};

// Read from the last line of the document's complete validation text, which ends with
// " --> code - message (/NFe/infNFe/det[@nItem='2']/prod/CFOP)".
TErroSchemaNFe PrimeiroErroSchema(const NotaFiscal& ANota);

} // namespace tolv::fiscal
