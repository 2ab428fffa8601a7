#pragma once
// "Pesquisa Detalhada" (F8 on the sale screen): the company's products by code, part of the
// description, reference or barcode, each a bound parameter (only products in stock when the
// company forbids negative stock). F2 to F7 focus their field, F8 searches and focuses the grid,
// Enter or a double click on the grid chooses the row, Esc leaves.
#include <QDialog>
#include <QString>
#include <memory>

class QLineEdit;
class QPushButton;

namespace tolv::ui {
class DataGrid;
class DataSet;
} // namespace tolv::ui

namespace tolv::pos {

class TFrmPesqProdutoAvancado : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmPesqProdutoAvancado(QWidget* parent = nullptr);
    ~TFrmPesqProdutoAvancado() override;

    void Pesquisar();
    ui::DataSet& Produtos() const { return *FQryProdutos; }
    // Takes the current row and closes with OK; nothing without a row.
    void Selecionar();

    QString vDescricao;
    QString vReferencia;
    int vCodigo = 0;

    QLineEdit* edtCod = nullptr;
    QLineEdit* edtDescricao = nullptr;
    QLineEdit* edtReferencia = nullptr;
    QLineEdit* edtAplicacao = nullptr;
    QLineEdit* edtMarca = nullptr;
    QLineEdit* edtBarra = nullptr;
    QPushButton* btnFiltrar = nullptr;
    ui::DataGrid* DBGrid1 = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<ui::DataSet> FQryProdutos;
};

} // namespace tolv::pos
