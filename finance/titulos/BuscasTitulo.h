#pragma once
// The lookup edits of the title dialogs (F8 opens the search): supplier, customer, seller, chart
// account and bank account, each bound to a field of the dialog's data set and showing the name
// found in an edit beside it. Each is placed in `AContainer` (a panel of the .ui file).
#include <QString>

class QWidget;

namespace tolv::ui { class DataSet; }

namespace tolv::masterdata { class TIDBEditDialog; }

namespace tolv::finance {

// PlanoClassificacao: the chart account by its classification code (VIEW_PLANOCONTAS.CODIGO_PLANO),
// searched by classification, name and type.
enum class TBuscaTitulo {
    Fornecedor,
    Cliente,
    Vendedor,
    PlanoConta,
    PlanoClassificacao,
    ContaCorrente,
    FormaPagamento,
    Carteira,
    ContaCaixa
};

masterdata::TIDBEditDialog* CriarBuscaTitulo(TBuscaTitulo ABusca, ui::DataSet& AQry, const QString& ACampo,
                                             QWidget& AContainer, const QString& ANome);
// The same edit not bound to any data set: its text is the code.
masterdata::TIDBEditDialog* CriarBuscaTitulo(TBuscaTitulo ABusca, QWidget& AContainer, const QString& ANome);

} // namespace tolv::finance
