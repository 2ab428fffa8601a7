#pragma once
// "Pagamento PIX": the static PIX QR code (BR Code) of an amount of the open sale, built locally
// from the company's PIX key and data; nothing is written to the database. On show the code is
// generated, written in the memo and drawn as a QR picture; a failure of any step shows
// "Erro: %s" and closes the window with Cancel. Enter or F5 act as "Confirma" (OK once a code was
// generated), Esc as "Sair" (Cancel), each only while its button is enabled; every key is
// consumed. The sale code is the code's transaction id.
#include "platform/core/Currency.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tolv::pos {

class TFrmPagamentoPIXPDV : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmPagamentoPIXPDV(QWidget* parent = nullptr);

    // An amount not above 0: "Valor deve ser maior que zero para gerar PIX." and false. Otherwise
    // the window for the amount, the sale and the additional information; true exactly when it
    // closed with OK.
    static bool ExibirPagamentoPIX(core::Currency AValor, int AIDVenda, const QString& AInfoAdicional,
                                   QWidget* parent = nullptr);

    core::Currency ValorReceber;
    int IDVenda = 0;
    QString InfoAdicional;

    bool QRCodeGerado() const { return FQRCodeGerado; }
    void Confirma();
    void Sair();

    QLabel* imgQRCode = nullptr;
    QLineEdit* edtValor = nullptr;
    QLineEdit* edtInfoAdicional = nullptr;
    QPlainTextEdit* memBRCode = nullptr;
    QPushButton* btnConfirma = nullptr;
    QPushButton* btnSair = nullptr;

public slots:
    void done(int r) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Exibir();
    void GerarQRCode();
    void Tecla(int ATecla);

    bool FQRCodeGerado = false;
    bool FExibido = false;
};

} // namespace tolv::pos
