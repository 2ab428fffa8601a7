#pragma once
// "Lista de Vendedores": the company's collaborators classified 'VENDEDOR' whose name starts with
// the filter (upper case), by name. It opens on the seller idVendedor; Enter or a double click
// take the current row and close, and so does leaving with Esc (the row under the cursor is
// taken): idVendedor and vNome then hold it (0 and empty for an empty list). Up and Down in the
// filter move the list.
#include <QDialog>
#include <QString>

#include <memory>

class QLineEdit;

namespace tolv::ui {
class DataGrid;
class DataSet;
} // namespace tolv::ui

namespace tolv::pos {

class TFrmConsVendedor : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmConsVendedor(QWidget* parent = nullptr);
    ~TFrmConsVendedor() override;

    int idVendedor = 0;
    QString vNome;

    QLineEdit* edtLoc = nullptr;
    ui::DataGrid* DBGrid1 = nullptr;
    ui::DataSet& QryVendedor() const { return *FQryVendedor; }

    // The list for the filter's text, standing on idVendedor when it is listed.
    void Pesquisar();
    void done(int r) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<ui::DataSet> FQryVendedor;
};

} // namespace tolv::pos
