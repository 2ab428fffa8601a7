#pragma once
// "Inutilizar NFC-e": the range of NFC-e numbers to disable. Year (read-only), series, first and
// last number and model take digits only; "Ok" disables through TInutilizacaoNFCe and closes on
// success; "Cancelar" and Esc close. A failure is reported by the application's error handler.
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace tolv::invoices {

class TInutilizacaoNFCe;

class TFrmInutilizarNFCe : public QDialog
{
    Q_OBJECT

public:
    TFrmInutilizarNFCe(TInutilizacaoNFCe& AInutilizacao, QWidget* parent = nullptr);

    // The proposal of the list: model 65, the selected row's series (the company's NFC-e series
    // when none is given), this year, the standard justification, numbers empty.
    void Propor(const QString& aSerie);

    void OkClick();

    QLineEdit* edtAno = nullptr;
    QLineEdit* edtSerie = nullptr;
    QLineEdit* edtNumInicial = nullptr;
    QLineEdit* edtNumFinal = nullptr;
    QLineEdit* edtModelo = nullptr;
    QLineEdit* edtJustificativa = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancelar = nullptr;

private:
    TInutilizacaoNFCe& FInutilizacao;
};

} // namespace tolv::invoices
