#pragma once
// "Selecione um Certificado": the certificates of the program's store (holder, CNPJ, serial,
// valid until) to pick the company's A3 certificate from. Installed as the store's chooser, so the
// fiscal layer asks for a choice without showing a window itself.
#include <QDialog>
#include <QString>

class QTableWidget;

namespace tolv::fiscal { class TListaCertificados; }

namespace tolv::masterdata {

class TFrmSelecionarCertificado : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmSelecionarCertificado(const fiscal::TListaCertificados& ALista, QWidget* parent = nullptr);

    QTableWidget* Grade() const { return FGrade; }
    // The serial of the chosen row; empty when none is chosen.
    QString NumeroSerie() const;

    // Shows the list through the presenter; the serial picked, or empty when cancelled.
    static QString Escolher(const fiscal::TListaCertificados& ALista);
    // Makes Escolher the chooser of the certificate store.
    static void Instalar();

private:
    QTableWidget* FGrade;
};

} // namespace tolv::masterdata
