/*
 * Forwards a vehicle's fuel code to the namespace-level lookup, qualified because the member's own
 * name hides it.
 */
#include "fiscal/model/NFeItens.h"

#include "fiscal/model/TextosNFe.h"

namespace tolv::fiscal {

QString TveicProd::CombDescricao() const
{
    return tolv::fiscal::CombDescricao(tpComb);
}

} // namespace tolv::fiscal
