#pragma once
// "Sobre o Sistema": the program's version, the database's schema version, the Firebird engine in
// use and the company of the session. Borderless and centred; Esc or "Ok" closes it.
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace tolv::app {

class TFrmAboutBox : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmAboutBox(QWidget* parent = nullptr);

    void btnOkClick() { accept(); }

    // VERSAO_BANCO of the first active CONFIG_VERSAO row; empty when there is none.
    const QString& VersaoBanco() const { return FVersaoBanco; }
    // "Firebird <engine version>" of the connection; empty when it cannot be read.
    static QString DescricaoMotorBanco();

    QLabel* imgLogo;
    QLabel* lblTitulo;
    QLabel* lblVersaoSistema;
    QLabel* lbVercaoBanco;
    QLabel* lbGerenciadoBanco;
    QLabel* lbRazaoSocial;
    QLabel* lbCNPJ;
    QPushButton* btnOk;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();
    void FormShow();

    QString FVersaoBanco;
};

} // namespace tolv::app
