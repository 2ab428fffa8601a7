#pragma once
// The checkout's checks of the logged user. Asked when an action is taken, not only when the
// screen opened: starting, changing or concluding a sale (items, discount, seller, customer,
// cancellations, the payment screen's amounts and its conclusion), leaving with the sale, the cash
// summary and the drawer. The user's row and rights are read now (app::ExigirAbrirTela on the
// checkout's code), so a cashier blocked, deactivated, deleted or stripped of the checkout on
// another terminal is stopped at once, in the words of the user's refusal or of the checkout's
// right ("PDV", "Visualizar"), headed "PDV". A refused action changes nothing of the sale.
//
// What changes the sale asks, besides, the checkout's right of its kind (app/telas/DireitosTela.h):
// starting a sale, adding or weighing an item and importing an order "Incluir"; a discount, the
// seller and the customer's document "Alterar"; deleting an item and cancelling the sale "Excluir".
// The check when the key is pressed gives early words; the one that holds is made by the write
// itself, in its transaction (ExigirDireitoPDV), after every dialog and question: a cashier
// blocked, deactivated or stripped of the right while they were open writes nothing.
namespace tolv::db {
class Transaction;
} // namespace tolv::db

namespace tolv::pos {

// A kind of right and the action it is asked for, in the words of the refusal.
struct TDireitoPDV
{
    const char* Tipo;
    const char* Acao;
};

inline constexpr TDireitoPDV DireitoIniciarVenda{"INCLUIR", "iniciar uma venda"};
inline constexpr TDireitoPDV DireitoIncluirItem{"INCLUIR", "incluir itens na venda"};
inline constexpr TDireitoPDV DireitoImportarPedido{"INCLUIR", "importar um pedido de venda"};
inline constexpr TDireitoPDV DireitoDesconto{"ALTERAR", "dar desconto no item"};
inline constexpr TDireitoPDV DireitoVendedor{"ALTERAR", "informar o vendedor da venda"};
inline constexpr TDireitoPDV DireitoCliente{"ALTERAR", "informar o CPF/CNPJ do cliente"};
inline constexpr TDireitoPDV DireitoExcluirItem{"EXCLUIR", "excluir itens da venda"};
inline constexpr TDireitoPDV DireitoCancelarVenda{"EXCLUIR", "cancelar a venda"};

// The checkout's view right (and the user in force), shown as refused when not.
bool UsuarioPodeVender();
// The same, then the right of that kind: the early words of a key.
bool UsuarioPodeVender(const TDireitoPDV& aDireito);
// At the write, in its transaction: the user in force and the right of that kind as the books hold
// them now; raises app::EUsuarioRecusado (the write rolled back with it) otherwise.
void ExigirDireitoPDV(db::Transaction& aTransacao, const TDireitoPDV& aDireito);

} // namespace tolv::pos
