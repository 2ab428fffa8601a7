#pragma once
// "Atualizar IBPT": imports the IBPT tax table from a CSV file the user downloaded (TImportacaoIBPT)
// and lists the table imported. Lines the reader rejects are listed on the "Erros" page; the file's
// version, validity, key and source and the rows written are shown above. Opened in a workspace tab.
#include "app/telas/FrmUniversal.h"
#include "platform/ui/DataSet.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace tolv::ui { class DataGrid; }

namespace tolv::invoices {

class TFrmAtualizarIBPT : public app::TfrmUniversal
{
    Q_OBJECT

public:
    explicit TFrmAtualizarIBPT(QWidget* parent = nullptr);

    void btnAbrirClick();
    void btnAtualizarClick();
    // Lists the rows whose code contains the search text.
    void Pesquisar();

    QLineEdit* edtCaminho;
    QPushButton* btnAbrir;
    QPushButton* btnAtualizar;
    QLabel* lblVersao;
    QLabel* lblQuantidade;
    QLabel* lblVigencia;
    QLabel* lblChave;
    QLabel* lblFonte;
    QTabWidget* pgcPrincipal;
    QLineEdit* edtPesquisa;
    QPushButton* btnPesquisar;
    ui::DataGrid* grdDados;
    QPlainTextEdit* mmErros;
    QPushButton* btnSair;
    ui::DataSet QryIBPT;

protected:
    void FormShow() override;
};

} // namespace tolv::invoices
