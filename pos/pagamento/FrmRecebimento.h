#pragma once
// "Recebimento": the amount of one species of payment. The species title above a currency edit of
// two decimals that starts at 0 with the focus; Enter, F5 or "F5 - Confirmar" confirm (an amount
// not above 0 shows "Nenhum valor informado." and the dialog stays), Esc or "Sair (Esc)" cancel.
#include "platform/core/Currency.h"

#include <QDialog>

class QLabel;
class QLineEdit;

namespace tolv::pos {

class TFrmRecebimento : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmRecebimento(const QString& aTitulo, QWidget* parent = nullptr);

    core::Currency Valor() const;
    void Confirmar();

    QLabel* lblTitulo = nullptr;
    QLineEdit* edtValor = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace tolv::pos
