#pragma once
// "Informe o PIN do certificado": the masked input of a card or token's PIN, with the holder and
// the token it is asked for. Installed as the certificate store's PIN request, so the fiscal layer
// asks for the PIN without showing a window itself. The PIN typed is handed over once and never
// kept, shown or logged.
#include <QByteArray>
#include <QDialog>
#include <QString>

#include <optional>

class QLineEdit;

namespace tolv::masterdata {

class TFrmPINCertificado : public QDialog
{
    Q_OBJECT

public:
    TFrmPINCertificado(const QString& ATitular, const QString& AToken, QWidget* parent = nullptr);
    ~TFrmPINCertificado() override;

    QLineEdit* EditPIN() const { return FEditPIN; }

    // Asks through the presenter; nothing when cancelled, when left empty, or when asked from a
    // thread other than the screens'.
    static std::optional<QByteArray> Pedir(const QString& ATitular, const QString& AToken);
    // Makes Pedir the store's PIN request.
    static void Instalar();

private:
    QLineEdit* FEditPIN;
};

} // namespace tolv::masterdata
