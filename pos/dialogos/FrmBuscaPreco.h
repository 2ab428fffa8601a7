#pragma once
// "Busca Preço": the price of a product while the operator types or scans its barcode,
// description or reference. Every change of the text shows the first of the company's active
// products whose upper-case description, reference or barcode starts with it (code and
// description in lblCodigo, price in LblPreco); no product, or a blank text, clears both. Del
// clears the text; Esc leaves.
#include <QDialog>

class QLabel;
class QLineEdit;

namespace tolv::pos {

class TFrmBuscaPreco : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmBuscaPreco(QWidget* parent = nullptr);

    QLineEdit* EdtProduto = nullptr;
    QLabel* lblCodigo = nullptr;
    QLabel* LblPreco = nullptr;

    void Pesquisar();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace tolv::pos
