#pragma once
// "Relatório de Contas a Receber": the period, the order, the credit restriction, the report kind
// and six selections (each with its "all" box), then "Imprimir..." previews the extract or the
// open list.
#include "app/telas/FrmUniversal.h"
#include "finance/relatorios/RelatoriosReceber.h"

#include <memory>

class QCheckBox;
class QRadioButton;

namespace Ui { class FrmRelCtaReceber; }
namespace tolv::masterdata { class TIDBEditDialog; }

namespace tolv::finance {

class TFrmRelCtaReceber : public app::TfrmUniversal
{
    Q_OBJECT

public:
    explicit TFrmRelCtaReceber(QWidget* parent = nullptr);
    ~TFrmRelCtaReceber() override;

    // The filter as the screen stands; core::ConversionError for a date that does not read.
    TFiltroRelReceber Filtro() const;
    // "Imprimir...": the chosen report of the filter; a bad date is shown and nothing printed.
    void Imprimir();

    Ui::FrmRelCtaReceber* FUi = nullptr;
    QRadioButton* rbExtrato = nullptr;
    QRadioButton* rbReceber = nullptr;
    // The selections in the order of the screen: customer, seller, payment form, portfolio,
    // cash account, bank account.
    struct TSelecao
    {
        QCheckBox* Todos;
        masterdata::TIDBEditDialog* Codigo;
    };
    QList<TSelecao> Selecoes;

private:
    std::unique_ptr<Ui::FrmRelCtaReceber> FUiDono;
};

} // namespace tolv::finance
