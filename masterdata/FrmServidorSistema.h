#pragma once
// "Conectar Firebird": where the program finds its Firebird database - server, database file,
// port and user of config.ini [PARAMETROS] (TConfiguracaoServidor). The values can be tried on an
// attachment of their own ("Testar conexão..."); "Ok" writes them and ends the program, which
// reads them at its next start. The password is typed for the test only: masked, never written,
// never logged.
#include "app/telas/FrmUniversal.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tolv::app {
class TInfFile;
}

namespace tolv::masterdata {

class TFrmServidorSistema : public app::TfrmUniversal
{
    Q_OBJECT

public:
    explicit TFrmServidorSistema(QWidget* parent = nullptr);
    ~TFrmServidorSistema() override;

    // Fills the fields from config.ini; the password is emptied.
    void CarregarConfiguracaoServidor();
    // Writes the fields to config.ini. Raises what the writing raises.
    void GravarConfiguracaoServidor();

    void BtnOkClick();
    void BtnCancelarClick();
    // Closes the dialog and ends the program (app::EncerrarPrograma: the main window's forced end).
    void btnfecharClick();
    void BtnTestarClick();
    void BtnFirebirdClick();

    QLineEdit* EditServidor;
    QLineEdit* EditLocalDB;
    QLineEdit* EditPorta;
    QLineEdit* editUsurario;
    QLineEdit* EditSenha;
    QPushButton* BtnFirebird;
    QPushButton* BtnTestar;
    QPushButton* BtnOk;
    QPushButton* BtnCancelar;
    QPushButton* btnfechar;
    QLabel* pnlStatus;

protected:
    void FormShow() override;

private:
    std::unique_ptr<app::TInfFile> FInfFile;
};

} // namespace tolv::masterdata
