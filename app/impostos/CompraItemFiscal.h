#pragma once
// The fiscal values of a product's last purchase item, per unit, for the retained ICMS-ST fields
// of the items of an NF-e or NFC-e. Filled by TUtilitarios::GetCompraItemFiscal.
#include "platform/core/Currency.h"

#include <QString>

namespace tolv::app {

struct TCompraItemFiscal
{
    int ID = 0;                     // CODIGO of the purchase item row
    QString CodFabricante;          // the supplier's item code of the purchase item
    QString Descricao;
    core::Currency QTDE;            // purchased quantity
    core::Currency PICMS;           // ICMS rate
    core::Currency VICMS;           // ICMS value per unit
    core::Currency PREDBCST;        // ST base reduction %
    core::Currency VBCST;           // ST base per unit
    core::Currency PICMSST;         // ST rate
    core::Currency VICMSST;         // ST value per unit
    core::Currency PST;             // rate borne by the final consumer
    core::Currency VBCSTRet;        // retained ST base per unit
    core::Currency VICMSSTRet;      // retained ST value per unit
    core::Currency VICMSSubstituto; // ICMS of the substitute per unit
    core::Currency PREDBCEfet;      // effective base reduction %
    core::Currency VBCEfet;         // effective base per unit
    core::Currency PICMSEfet;       // effective rate
    core::Currency VICMSEfet;       // effective value per unit
};

} // namespace tolv::app
