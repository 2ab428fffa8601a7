/*
 * Chooses a sale item's CFOP and GTIN by precedence: the first source holding a usable code wins,
 * and those after it are not used.
 */
#include "app/utilitarios/ItemVendaFiscal.h"

#include "app/sessao/SessaoEmpresa.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/toolkit/Gtin.h"

namespace tolv::app {

int CFOPItemNFCe(int aCFOPProduto)
{
    if (aCFOPProduto > 0)
        return aCFOPProduto;
    // Product 0, company 0 and terminal 5102 give 5102; the terminal's value is returned
    // unchecked, so a 0 there reaches the caller.
    const int empresa = SessaoEmpresa().DadosEmpresa().NFCE_CFOP_DENTRO_ET;
    return empresa > 0 ? empresa : SessaoEmpresa().TerminalAtual().NFCE_CFOP;
}

int CFOPItemNFe(int aCFOPProduto, int aCFOPNota)
{
    return aCFOPProduto > 0 ? aCFOPProduto : aCFOPNota;
}

QString GTINProduto(db::Transaction& ATransacao, int aProduto)
{
    // ORDEM 0 sorts the product's main code ahead of additional codes with a positive ID.
    db::Query q(ATransacao.database(), ATransacao,
                QStringLiteral("SELECT CODIGO_BARRA, 0 AS ORDEM FROM CAD_PRODUTOS WHERE CODIGO = :CODIGO "
                               "UNION ALL SELECT COD_BARRAS, ID FROM CAD_PRODUTOS_CODBARRAS "
                               "WHERE ID_PRODUTO = :CODIGO ORDER BY 2"));
    q.setInt(QStringLiteral("CODIGO"), aProduto);
    for (q.open(); !q.eof(); q.next()) {
        const QString codigo = q.field(0).asString().trimmed();
        if (toolkit::GTINValido(codigo))
            return codigo;
    }
    return {};
}

} // namespace tolv::app
