#pragma once
// "Pesquisa de Produtos": the dialog that picks the product an item of a purchase is linked to.
// The typed text searches by code (whole code), barcode (its beginning) or description (any part,
// case ignored), chosen by idx or by a click on a column title; every change of the text searches
// again. Up and Down move the grid; F2, Enter or a double click link the current product ("F2 |
// Vincular", OK); Esc leaves without one. The text always goes in as a bound parameter.
#include "platform/ui/DataSet.h"

#include <QDialog>
#include <QString>

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace tolv::ui { class DataGrid; }

namespace tolv::invoices {

// The search statement of a mode (0 code, 1 barcode, 2 description) and text; the text is the
// parameter :TEXTO, used only when the trimmed text is not empty.
QString SqlPesquisaProduto(int AModo, const QString& ATexto);

class TFrmPesquisaProduto : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmPesquisaProduto(QWidget* parent = nullptr);
    ~TFrmPesquisaProduto() override;

    int idx = 0; // search mode: 0 code, 1 barcode, 2 description

    // Runs the search of the mode and the edit's text.
    void Pesquisar();
    // A click on a column's title: that column becomes the search mode.
    void TituloClick(int AColuna);
    void btnVincularClick();
    void btnSairClick();

    QLineEdit* edtPesquisa = nullptr;
    QGroupBox* gbPesquisa = nullptr;
    QPushButton* btnVincular = nullptr;
    QPushButton* btnSair = nullptr;
    ui::DataGrid* grdProdutos = nullptr;
    ui::DataSet QryProdutos;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void MostrarTitulos();
};

} // namespace tolv::invoices
