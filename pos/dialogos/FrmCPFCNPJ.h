#pragma once
// "Informar CPF/CNPJ": the customer's document of the open sale. Enter, F5 or "F5 - Confirmar"
// confirm after checking the document; Esc or "Sair (Esc)" leave without one. Digits only, at
// most 14.
#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace tolv::pos {

// The result of checking a typed document.
struct TValidacaoDocumento
{
    QString Documento; // the document kept: empty for no document
    QString Mensagem;  // empty when it is accepted
    QString Titulo;
};

class TFrmCPFCNPJ : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmCPFCNPJ(QWidget* parent = nullptr);

    // The trimmed text; text that is not a whole number, or is 0, counts as empty (accepted). A
    // length other than 11 or 14, and wrong check digits, are refused with their message.
    static TValidacaoDocumento Validar(const QString& aTexto);

    // The document confirmed (possibly empty).
    const QString& Documento() const { return FDocumento; }

    QLineEdit* EditDocumento = nullptr;
    QPushButton* btnConfirmar = nullptr;
    QPushButton* btnSair = nullptr;

    void Confirmar();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString FDocumento;
};

} // namespace tolv::pos
