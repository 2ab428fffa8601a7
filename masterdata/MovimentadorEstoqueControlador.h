#pragma once
// The stock service behind the toolbox's sale stock helpers (TUtilitarios::MovimentarEstoqueVenda
// and EstornarEstoque): the application core declares what it needs (app/estoque/MovimentadorEstoque.h)
// and this layer answers it with TEstoqueController, one instance per movement as every caller of
// the service does. The program installs it once at start-up, before any screen can sell.
#include "app/estoque/MovimentadorEstoque.h"

namespace tolv::masterdata {

class TMovimentadorEstoqueControlador : public app::IMovimentadorEstoque
{
public:
    // An exit of a sold item or a return of a cancelled item, through a TEstoqueController on
    // the transaction's attachment and inside that transaction: created with the connection alone
    // (it reads the company's negative-stock setting) or, when the movement says whether negative
    // stock is allowed, with that and control on.
    void Movimentar(db::Transaction& ATransacao, const app::TMovimentoEstoqueVenda& AMovimento) override;
};

// Installs TMovimentadorEstoqueControlador as the toolbox's stock service.
void RegistrarMovimentadorEstoque();

} // namespace tolv::masterdata
