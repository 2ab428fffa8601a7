#pragma once
// The open sale row of the point-of-sale data module, as the payment dialogs edit it: the
// module's QryVenda standing on the sale (opened again when it stands elsewhere).
#include <QString>
#include <QVariant>

namespace tolv::ui {
class DataSet;
} // namespace tolv::ui

namespace tolv::pos {

// The module's sale query on sale aIDVenda; nullptr without a module or without that sale.
ui::DataSet* VendaAberta(int aIDVenda);
// Posts the sale row when it is being edited.
void PostarVenda(int aIDVenda);
// The column's value as an integer; 0 without the sale.
int CampoVenda(int aIDVenda, const QString& aCampo);
// Writes a column of the sale row and posts it.
void GravarCampoVenda(int aIDVenda, const QString& aCampo, const QVariant& aValor);

} // namespace tolv::pos
