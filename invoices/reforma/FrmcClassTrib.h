#pragma once
// "Tabela de Classificação Tributaria IBS e CBS": a read-only lookup of the IBS/CBS classification
// table (CAD_CST_IBS_CBS), searched by cClassTrib code or by its description. Opened modally.
#include "app/telas/FrmUniversal.h"
#include "platform/ui/DataSet.h"

class QLineEdit;
class QRadioButton;

namespace tolv::ui { class DataGrid; }

namespace tolv::invoices {

class TFrmcClassTrib : public app::TfrmUniversal
{
    Q_OBJECT

public:
    explicit TFrmcClassTrib(QWidget* parent = nullptr);

    // Lists the classifications whose code (or description) contains the typed text; all of them,
    // by code, when it is empty.
    void Pesquisar();

    QRadioButton* rbCClassTrib;
    QRadioButton* rbDescricao;
    QLineEdit* edtPesquisa;
    ui::DataGrid* grdClassificacao;
    ui::DataSet QryClassificacao;

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Abrir(const QString& ASql, const QString& APesquisa);
};

} // namespace tolv::invoices
