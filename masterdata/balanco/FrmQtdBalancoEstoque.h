#pragma once
// The counted quantity of the inventory count: a borderless box with the title "Quantidade", a
// number edit and "Ok (Enter)" / "Sair (Esc)". Ok takes the number typed (decimal comma), a number
// below 1 as 1; a text that is no number says so and keeps the box open.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tolv::masterdata {

class TFrmQtdBalancoEstoque : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmQtdBalancoEstoque(QWidget* parent = nullptr);

    // The quantity accepted by Ok.
    double Quantidade() const { return FQuantidade; }

    QLabel* lblTitulo = nullptr;
    QLineEdit* ValorQtd = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnSair = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Confirmar();

    double FQuantidade = 0;
};

} // namespace tolv::masterdata
