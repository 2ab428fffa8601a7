#pragma once
// The header of a new inventory count ("Novo Balanço"): today's date, the time now and the company,
// read-only, and the choice "Tipo de Balanço" between "Balanço por Contagem" ("BASICO") and
// "Balanço Completo" ("COMPLETO"). "F5 | Confirmar" (F5 or Enter) accepts, "F4 | Cancelar" (F4 or
// Esc) rejects.
#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tolv::masterdata {

class TFrmNovoBalanco : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmNovoBalanco(QWidget* parent = nullptr);

    // The company shown (as the count's screen shows it).
    void DefinirEmpresa(const QString& AEmpresa);
    // "BASICO" or "COMPLETO".
    QString Tipo() const;

    QLineEdit* edtData = nullptr;
    QLineEdit* edtHora = nullptr;
    QLineEdit* edtEmpresa = nullptr;
    QRadioButton* rbContagem = nullptr;
    QRadioButton* rbCompleto = nullptr;
    QPushButton* btnConfirmar = nullptr;
    QPushButton* btnCancelar = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace tolv::masterdata
