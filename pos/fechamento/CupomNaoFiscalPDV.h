#pragma once
// The non-fiscal receipt of a sale at the point of sale (CupomNaoFiscal): the sale's record for
// the receipt builder (app/impressao/CupomNaoFiscal.h) with the sale screen's customer, shift and
// operator, shown in the receipt preview, then the sale marked billed. Used by the sale closing on
// a non-fiscal terminal and to print a concluded sale again.
#include "app/impressao/CupomNaoFiscal.h"

#include <QDateTime>

namespace tolv::pos {

struct TClienteRecord;

class TCupomNaoFiscalPDV
{
public:
    TCupomNaoFiscalPDV() = delete;

    // The receipt of sale aNumeroNota: the number with 6 digits, the session's company and user,
    // the shift aIDCaixa, PIX printed, dated aAgora (invalid: the sale's own date and time). The
    // customer is aCliente (the screen's), unless its document does not read as a 32-bit integer
    // other than 0: then the sale's ID_CLIENTE, when above 0, is loaded into it. The customer line
    // is printed for a registered customer (IDCliente above 0).
    static app::TDadosCupomNaoFiscal Dados(int aNumeroNota, TClienteRecord& aCliente, int aIDCaixa,
                                           const QDateTime& aAgora);
    // Dados dated now shown with TUtilitarios::PDVVisualizar; once the preview is closed, sale
    // aNumeroNota (and no other) gets STATUS 'FATURADO' and NFE_TRANSMITIDO 'NAO' in a transaction
    // of its own, unless it was cancelled. aCliente is not changed. Errors of the reading, the
    // preview or the write reach the caller; the sale is not marked when the preview failed.
    static void CupomNaoFiscal(int aNumeroNota, const TClienteRecord& aCliente, int aIDCaixa);
    // The same for a sale concluded before: the receipt keeps the sale's own date and time, and a
    // cancelled sale's says so.
    static void Reimprimir(int aNumeroNota, const TClienteRecord& aCliente, int aIDCaixa);

private:
    static void Mostrar(int aNumeroNota, const TClienteRecord& aCliente, int aIDCaixa, const QDateTime& aAgora);
};

} // namespace tolv::pos
