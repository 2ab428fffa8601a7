#pragma once
// "Nota Fiscal | Cancelar": the justification of an NF-e's cancellation, typed into the row's
// CANCELAMENTO_MOTIVO, with the row's cancellation date and user shown below it. "Ok" saves the
// typed text (OnGravarMotivo) and accepts a text of more than 15 characters; Esc is "Cancelar".
#include <QDialog>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tolv::invoices {

struct TNotaFiscalVenda;

class TFrmNFeCancelar : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmNFeCancelar(QWidget* parent = nullptr);

    void SetDadosNFe(const TNotaFiscalVenda& ANota, const QString& ANumeroNotaFiscal);
    // The accepted justification, trimmed and upper-cased; empty until "Ok" accepts one.
    QString Justificativa() const { return FJustificativa; }

    std::function<void(const QString&)> OnGravarMotivo;

    QPlainTextEdit* memMotivo = nullptr;
    QLabel* lblContador = nullptr;
    QLabel* lblData = nullptr;
    QLabel* lblUsuario = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancelar = nullptr;

    void btnOkClick();

private:
    QString FJustificativa;
};

} // namespace tolv::invoices
