#pragma once
// The volume label of an NF-e on an A4 page: the recipient (title "  DESTINATÁRIO:  " in white on
// black, the invoice's number and series, the customer's name and phone, address, district,
// city/state, postcode and "QTDE VOLUMES:") over the sender ("REMETENTE:" and the company's name,
// phone and address). The label is of one sale (its shipping row of VIEW_ROMANEIO, ROMANEIO being
// the sale's code): another series' document of the same number is another shipment. A cancelled,
// denied or voided NF-e ships nothing and gets no label. The sender comes from VIEW_EMPRESA.
#include <QVariant>

namespace tolv::db { class Database; }
namespace tolv::report { struct Document; }

namespace tolv::operations {

class TFrmImpressaoEtiquetaCaixa
{
public:
    TFrmImpressaoEtiquetaCaixa(db::Database& ABanco, int AEmpresa);

    // The number of volumes as the NF-e states it (qVol, a whole number: the figure's whole part).
    static int Volumes(const QVariant& AQuantidade);

    // The laid-out label of the company's sale AVenda. core::UserMessageError naming the document
    // and its state when it is cancelled, denied or voided; core::InvalidOperation when the sale
    // has no shipping row.
    report::Document Preparar(int AVenda);
    // Prepares the label and shows it in the preview, whose print dialog starts with ACopias copies.
    void Visualizar(int AVenda, int ACopias);

private:
    db::Database& FBanco;
    int FEmpresa;
};

} // namespace tolv::operations
