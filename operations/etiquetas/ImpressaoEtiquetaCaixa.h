#pragma once
// The volume label of an NF-e on an A4 page: the recipient (title "  DESTINATÁRIO:  " in white on
// black, the invoice number, the customer's name and phone, address, district, city/state,
// postcode and "QTDE VOLUMES:") over the sender ("REMETENTE:" and the company's name, phone and
// address). One page per distinct shipping row of VIEW_ROMANEIO for the company and invoice
// number; the sender comes from VIEW_EMPRESA.
namespace tolv::db { class Database; }
namespace tolv::report { struct Document; }

namespace tolv::operations {

class TFrmImpressaoEtiquetaCaixa
{
public:
    TFrmImpressaoEtiquetaCaixa(db::Database& ABanco, int AEmpresa);

    // The laid-out label pages. core::InvalidOperation when the invoice has no shipping row.
    report::Document Preparar(int ANotaFiscal);
    // Prepares the label and shows it in the preview, whose print dialog starts with ACopias copies.
    void Visualizar(int ANotaFiscal, int ACopias);

private:
    db::Database& FBanco;
    int FEmpresa;
};

} // namespace tolv::operations
