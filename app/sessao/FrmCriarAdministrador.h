#pragma once
// The dialog of the first start: the administrator's user name and password, typed twice. It ends
// Accepted once TServicoAdministrador has created the user; "Cancelar" (or Esc) ends it Rejected,
// and the start-up then ends the program.
//
// Keys: Enter moves from the user name to the password and on to its confirmation; Enter there
// saves.
#include "app/sessao/ServicoAdministrador.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tolv::app {

class TfrmCriarAdministrador : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmCriarAdministrador(db::Database& ABanco, QWidget* parent = nullptr);

    void btnGravarClick();

    QLabel* lblTitulo;
    QLabel* lblInstrucao;
    QLineEdit* edtUsuario;
    QLineEdit* edtSenha;
    QLineEdit* edtConfirmacao;
    QPushButton* btnGravar;
    QPushButton* btnCancelar;

private:
    TServicoAdministrador FServico;
};

} // namespace tolv::app
