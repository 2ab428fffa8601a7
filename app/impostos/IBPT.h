#pragma once
// The approximate tax-burden rates (Lei 12.741/12) of one NCM and EX-TIPI, read from the imported
// IBPT table (CAD_IBPT). The sale items of the toolbox and the product records of purchase entry
// read them through GetIBPT.
#include "platform/core/Currency.h"

#include <QString>

namespace tolv::db { class Transaction; }

namespace tolv::app {

struct TIBPT
{
    QString NCM;                       // CAD_IBPT.ID, trimmed
    QString EXTIPI;                    // trimmed
    core::Currency ALiquotaFederal;    // national or imported rate, by the goods origin
    core::Currency AliquotaEstadual;
    core::Currency AliquotaMunicipal;

    // Both texts empty and the three rates 0.
    void Limpar();

    // Loads the row of aNCM and aExTipi ('' for no EX) in the transaction: the federal rate is the
    // national one for the origins 0, 3, 4 and 5 (national goods), else the imported one. Without
    // a row the record stays as it was (callers clear it first). Database errors propagate.
    void GetIBPT(db::Transaction& ATransacao, const QString& aNCM, const QString& aExTipi, int aOrigem);
};

} // namespace tolv::app
