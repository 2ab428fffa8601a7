/*
 * Builds the modal first-start question and gives each of its three buttons its own way of
 * closing: accept(), done(ResultadoRestaurar) or reject(). The caller runs the dialog and hands
 * the integer result to EscolhaDoResultado, which turns it into the choice, so the dialog stores
 * no answer itself.
 */
#include "app/inicio/FrmPrimeiroInicio.h"

#include "platform/ui/Presenter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolv::app {

TEscolhaPrimeiroInicio TFrmPrimeiroInicio::EscolhaDoResultado(int AResultado)
{
    if (AResultado == QDialog::Accepted)
        return TEscolhaPrimeiroInicio::Cadastrar;
    if (AResultado == ResultadoRestaurar)
        return TEscolhaPrimeiroInicio::Restaurar;
    // Every other code leaves, so Esc, closing the window or a reject() from outside cannot start
    // a registration or a restore.
    return TEscolhaPrimeiroInicio::Sair;
}

TFrmPrimeiroInicio::TFrmPrimeiroInicio(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmPrimeiroInicio"));
    setWindowTitle(QStringLiteral("Confirmação"));
    setModal(true);

    lblMensagem = new QLabel(ui::displayText(TPrimeiroInicio::Pergunta()), this);
    lblMensagem->setObjectName(QStringLiteral("lblMensagem"));
    lblMensagem->setTextFormat(Qt::PlainText);
    lblMensagem->setWordWrap(true);
    lblMensagem->setMinimumWidth(420);

    auto botao = [this](const QString& texto, const char* nome) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QLatin1String(nome));
        // Push buttons in a dialog are auto-default unless told otherwise, and the default role
        // would then follow the focus away from btnCadastrar.
        b->setAutoDefault(false);
        return b;
    };
    btnCadastrar = botao(QStringLiteral("&Cadastrar a empresa"), "btnCadastrar");
    btnRestaurar = botao(QStringLiteral("&Restaurar um backup"), "btnRestaurar");
    btnSair = botao(QStringLiteral("&Sair"), "btnSair");
    btnCadastrar->setDefault(true); // Enter registers; Esc leaves
    connect(btnCadastrar, &QPushButton::clicked, this, &QDialog::accept);
    // The code must differ from Accepted (1) and Rejected (0), or EscolhaDoResultado could not
    // tell this button apart.
    connect(btnRestaurar, &QPushButton::clicked, this, [this] { done(ResultadoRestaurar); });
    connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnCadastrar);
    botoes->addWidget(btnRestaurar);
    botoes->addWidget(btnSair);
    auto* coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(20, 18, 20, 14);
    coluna->setSpacing(16);
    coluna->addWidget(lblMensagem);
    coluna->addLayout(botoes);
    btnCadastrar->setFocus();
}

} // namespace tolv::app
