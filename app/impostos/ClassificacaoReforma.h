#pragma once
// A product's IBS/CBS classification (a CAD_CST_IBS_CBS row) as a document may use it: whether it
// is active, which models the table allows it in, its reductions of the rates; the effective rate
// a reduction gives; and the item's IBSCBS group filled from the item's figures, carrying amounts
// only where its CST's group holds them.
#include "platform/core/Currency.h"

#include <QString>

#include <optional>

namespace tolv::db {
class Transaction;
}

namespace tolv::fiscal {
struct TIBSCBS;
}

namespace tolv::app {

struct TClassificacaoReforma
{
    int ID = 0;
    QString CST;        // CST_CODIGO, three digits
    QString cClassTrib; // CCLASSTRIB
    core::Currency PRED_IBS, PRED_CBS;
    bool Ativa = false;
    bool NFe = false;   // IND_NFE
    bool NFCe = false;  // IND_NFCE
};

// The row of that ID, active or not; none for an ID of 0 or less or one no row has.
std::optional<TClassificacaoReforma> LerClassificacaoReforma(db::Transaction& aTransacao, int aID);

// Why a product cannot be sold in a document of model aModelo (55 NF-e, 65 NFC-e) with that
// classification, in words naming the product; empty when it can. Refused: no classification,
// an inactive one, one the table does not allow in that model, and a deferral (CST 510), whose
// percentage nothing keeps.
QString RecusaClassificacaoReforma(const std::optional<TClassificacaoReforma>& aClassificacao, int aModelo,
                                   const QString& aProduto);
// The heading of those refusals' boxes.
QString TituloRecusaClassificacao();

// The rate a reduction leaves: aAliquota x (1 - aReducao %), four decimals (the layout's pAliqEfet).
core::Currency AliquotaEfetiva(core::Currency aAliquota, core::Currency aReducao);

// The item's figures of the reform, as its row keeps them.
struct TReformaItem
{
    QString CST, cClassTrib;
    core::Currency AliquotaIBSUF, AliquotaIBSMun, AliquotaCBS;
    core::Currency ReducaoIBS, ReducaoCBS;
    core::Currency Base, IBSUF, IBSMun, CBS;
};

// Fills the IBSCBS group: its CST (an unknown code raises the code table's error) and
// classification and, where the CST's group in that model is gIBSCBS, the base, each rate with
// its reduction and effective rate (gRed) and each amount; the other CSTs state their situation
// only.
void PreencherIBSCBS(fiscal::TIBSCBS& aGrupo, const TReformaItem& aItem, int aModelo);

} // namespace tolv::app
