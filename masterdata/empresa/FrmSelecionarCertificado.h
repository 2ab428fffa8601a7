#pragma once
// "Selecione um Certificado": the certificates of the program's store (holder, CNPJ, serial,
// valid until, kind A1 or A3) to pick the company's certificate from, with the messages of the
// store's sources that could not be read (a card or token module that does not load) above the
// list. Installed as the store's chooser, so the fiscal layer asks for a choice without showing a
// window itself.
#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QTableWidget;

namespace tolv::fiscal { class TListaCertificados; }

namespace tolv::masterdata {

class TFrmSelecionarCertificado : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmSelecionarCertificado(const fiscal::TListaCertificados& ALista, const QStringList& AAvisos = {},
                                       QWidget* parent = nullptr);

    QTableWidget* Grade() const { return FGrade; }
    QLabel* Avisos() const { return FAvisos; }
    // The serial of the chosen row; empty when none is chosen.
    QString NumeroSerie() const;

    // Shows the list through the presenter; the serial picked, or empty when cancelled.
    static QString Escolher(const fiscal::TListaCertificados& ALista, const QStringList& AAvisos);
    // Makes Escolher the chooser of the certificate store.
    static void Instalar();

private:
    QTableWidget* FGrade;
    QLabel* FAvisos;
};

} // namespace tolv::masterdata
