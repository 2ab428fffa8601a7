#pragma once
// The question of a start on books without any company: "Cadastrar a empresa" (Enter),
// "Restaurar um backup" or "Sair" (Esc). Its result is the choice (EscolhaDoResultado).
#include "app/inicio/PrimeiroInicio.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace tolv::app {

class TFrmPrimeiroInicio : public QDialog
{
    Q_OBJECT

public:
    // The result code of "Restaurar um backup" (Accepted registers, Rejected leaves).
    static constexpr int ResultadoRestaurar = 2;
    static TEscolhaPrimeiroInicio EscolhaDoResultado(int AResultado);

    explicit TFrmPrimeiroInicio(QWidget* parent = nullptr);

    QLabel* lblMensagem;
    QPushButton* btnCadastrar;
    QPushButton* btnRestaurar;
    QPushButton* btnSair;
};

} // namespace tolv::app
