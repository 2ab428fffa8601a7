#pragma once
// The lookup edits of the payment dialogs, bound to the open sale row: the customer (active
// customers, F8) and the payment form of the listed kinds, each showing the name in the edit
// beside it.
#include <QStringList>

class QLineEdit;
class QWidget;

namespace tolv::ui {
class DataSet;
} // namespace tolv::ui

namespace tolv::masterdata {
class TIDBEditDialog;
} // namespace tolv::masterdata

namespace tolv::pos {

masterdata::TIDBEditDialog* CriarBuscaCliente(ui::DataSet& aVenda, QWidget* aPai, QLineEdit* aNome,
                                              const QString& aVazio);
// aTipos: the TIPO_PAGAMENTO values listed (fixed texts of the program).
masterdata::TIDBEditDialog* CriarBuscaFormaPagto(ui::DataSet& aVenda, QWidget* aPai, QLineEdit* aNome,
                                                 const QStringList& aTipos, const QString& aVazio);

} // namespace tolv::pos
