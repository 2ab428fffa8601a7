#pragma once
// The totals of a document as the sums of its items as the writer writes them: ICMSTot from each
// item's two-decimal amounts, vNF by the layout's sum, the tax-reform totals from the IBSCBS groups
// the writer carries (the group each CST has in the document's model) and vNFTot as vNF with the
// taxes outside it (IBS, CBS and the selective tax). The composers fill the items, then call it,
// so no total holds an amount no item does.
#include "fiscal/model/CodigosDFe.h"

namespace tolv::fiscal {

class TNFe;

// The group an IBSCBS of that CST carries in a document of that model (55 or 65).
enum class TGrupoIBSCBS { Nenhum, IBSCBS, IBSCBSMono, TransfCred, AjusteCompet };
TGrupoIBSCBS GrupoIBSCBSDoCST(TCSTIBSCBS aCST, int aModelo);

// True when the item's IBSCBS group is written (a CST and its classification).
bool IBSCBSEscrito(const TNFe& aNFe, int aIndiceItem);

// Sets the totals of the document from its items. Amounts are taken at two decimals.
void TotalizarNFe(TNFe& aNFe);

} // namespace tolv::fiscal
