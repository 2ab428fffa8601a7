#pragma once
// The login dialog the main window shows once after start-up: company, user name and password.
// Borderless and centred; a left panel with the program's name and version, a right panel with the
// fields and the ENTRAR / CANCELAR buttons. The rules are TServicoLogin's; the dialog gathers the
// fields, calls it and shows the outcome.
//
// Keys: Esc anywhere asks to leave (as CANCELAR); Enter in the user edit moves to the password
// edit when a user name is typed; Enter in the password edit logs in (as ENTRAR).
// The dialog ends Accepted after a successful login. Leaving (CANCELAR, the close button, Esc,
// answered yes) ends it Rejected: the caller then ends the program.
#include "app/sessao/ServicoLogin.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tolv::app {

class TfrmLogin : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmLogin(QWidget* parent = nullptr);

    TServicoLogin& Servico() { return FServico; }
    int UsuarioID() const { return FServico.UsuarioID(); }
    int EmpresaID() const { return FServico.EmpresaID(); }
    bool SenhaVisivel() const { return FSenhaVisivel; }

    // The key of the company chosen in the list; 0 when none.
    int EmpresaEscolhida() const;

    void btnEntrarClick();
    void btnCancelarClick();
    void btnFecharClick() { btnCancelarClick(); }
    void lblMostrarSenhaClick();
    void lblEsqueceuSenhaClick();

    // Esc and the window's close request ask to leave.
    void reject() override;

    QLabel* lblSistema;
    QLabel* lblBemVindo;
    QLabel* lblVersao;
    QLabel* lblAcesso;
    QLabel* lblInstrucao;
    QLabel* lblEmpresa;
    QComboBox* cbxEmpresa;
    QLineEdit* edtUsuario;
    QLineEdit* edtSenha;
    QLabel* lblMostrarSenha;
    QLabel* lblEsqueceuSenha;
    QPushButton* btnEntrar;
    QPushButton* btnCancelar;
    QPushButton* btnFechar;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void edtUsuarioReturn();
    void LimparCamposLogin();
    void MostrarSenha(bool AVisivel);
    bool ConfirmarSaida();

    TServicoLogin FServico;
    bool FSenhaVisivel = false;
};

} // namespace tolv::app
