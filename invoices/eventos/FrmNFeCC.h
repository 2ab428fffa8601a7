#pragma once
// "Carta de Correção Eletrônica - CC-e": the correction text (at most 1000 characters; the memo
// admits Backspace, Enter and the characters 32 to 126 and 192 to 255), the event's date and
// user, and the counter of the text as SEFAZ measures it. F2 "Confirmar" checks the text; Esc
// "Cancelar".
#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tolv::invoices {

class TFrmNFeCC : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmNFeCC(QWidget* parent = nullptr);

    // The memo's text trimmed (line breaks kept).
    QString Justificativa() const;
    void SetDataEvento(const QString& AValor);
    QString DataEvento() const;
    void SetUsuario(const QString& AValor);
    QString Usuario() const;

    QPlainTextEdit* memMotivo = nullptr;
    QLabel* lblContador = nullptr;
    QLineEdit* edtDataHora = nullptr;
    QLineEdit* edtUsuario = nullptr;
    QPushButton* btnConfirmar = nullptr;
    QPushButton* btnCancelar = nullptr;

    void btnConfirmarClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void AtualizarContador();
};

} // namespace tolv::invoices
