#pragma once
// The checkout's one check of the logged user, asked when an action is taken, not only when the
// screen opened: starting, changing or concluding a sale (items, discount, seller, customer,
// cancellations, the payment screen's amounts and its conclusion), leaving with the sale, the cash
// summary and the drawer. The user's row and rights are read now (app::ExigirAbrirTela on the
// checkout's code), so a cashier blocked, deactivated, deleted or stripped of the checkout on
// another terminal is stopped at once, in the words of the user's refusal or of the checkout's
// right ("PDV", "Visualizar"), headed "PDV". A refused action changes nothing of the sale.
namespace tolv::pos {

bool UsuarioPodeVender();

} // namespace tolv::pos
