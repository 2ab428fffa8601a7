#pragma once
// The small dialogs of item entry: the item number to cancel ("Deletar Item"), the weight typed
// by hand ("Peso do Produto"), the item discount ("Desconto do Item") and the removal of an item
// by its scanned barcode ("Remover item da venda"). Each is made for one use and read by its
// caller.
#include "platform/core/Currency.h"

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tolv::pos {

class TVendaPDV;

// "Deletar Item": digits only; Enter, F5 or "F5 - Confirmar" confirm, Esc or "Sair (Esc)" leave.
class TFrmExcluirItem : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmExcluirItem(QWidget* parent = nullptr);
    // The number confirmed; 0 when the text is not a number.
    int Numero() const;

    QLineEdit* EditNumItem = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// "Peso do Produto": only digits, ",", ".", backspace, Enter and the arrows are taken.
class TFrmInformarPesoManual : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmInformarPesoManual(QWidget* parent = nullptr);
    // The typed weight with "," as the decimal separator; 0 when it is not a number.
    double Peso() const;

    QLineEdit* EditPeso = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// "Desconto do Item": a percentage (at most 100) or a value (at most the amount to receive); a
// key typed in one field makes it the one that counts, and leaving it fills the other with what
// the sale will give for it (a percentage of the base, a value as typed). F5
// confirms, Esc leaves, Enter moves to the next field.
class TFrmDescontoVenda : public QDialog
{
    Q_OBJECT

public:
    enum class TModo { Nenhum, Percentual, Valor };

    TFrmDescontoVenda(core::Currency aReceber, core::Currency aPercentual, QWidget* parent = nullptr);
    // The amount a percentage is of, as the sale works it out (the item's gross, its promotion
    // not taken off); the amount to receive by default.
    void DefinirBase(core::Currency aBase) { FBase = aBase; }
    core::Currency Percentual() const;
    // The discount typed in reais, to the cent (what the value field holds).
    core::Currency Valor() const;
    TModo Modo() const { return FModo; }

    // Leaving the percentage: above 100 "Limite é 100%", the field cleared and kept (false);
    // else the value.
    bool SairPercentual();
    // Leaving the value: above the amount "Limite é R$ <amount>" and the field cleared (false);
    // else the percentage.
    bool SairValor();
    // F5: leaves the field typed in, then closes with OK unless it was refused.
    void Confirmar();

    QLineEdit* EditDesconto = nullptr;
    QLineEdit* EditDescontoValor = nullptr;
    QLabel* lblReceber = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool SairCampo();

    core::Currency FReceber;
    core::Currency FBase;
    TModo FModo = TModo::Nenhum;
};

// "Remover item da venda": Enter hands the scanned barcode to the sale, which cancels its first
// item with it (or says " Produto não encontrado "); the field is cleared and the dialog closes.
// Esc leaves.
class TFrmRemoveProduto : public QDialog
{
    Q_OBJECT

public:
    TFrmRemoveProduto(TVendaPDV& aVenda, QWidget* parent = nullptr);
    QLineEdit* EdtProduto = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TVendaPDV& FVenda;
};

} // namespace tolv::pos
