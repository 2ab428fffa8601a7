/*
 * Builds the first-start dialog in code and runs its single action. The save button and Enter in
 * the confirmation both end in btnGravarClick, which hands the typed texts to FServico, first to
 * be checked and then to create the user. A refused field gets the focus and a failed creation is
 * reported; either way the dialog stays open, and accept() is reached only after
 * CriarAdministrador has returned without raising.
 */
#include "app/sessao/FrmCriarAdministrador.h"

#include "app/log/SistemaMensagens.h"
#include "platform/core/Errors.h"

#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolv::app {

namespace {

// The edit belongs to pai, which deletes it. Typing or pasting stops at 60 characters, so a 61st
// never reaches the service.
QLineEdit* campo(QWidget* pai, const QString& nome, bool senha)
{
    auto* edit = new QLineEdit(pai);
    edit->setObjectName(nome);
    edit->setMinimumHeight(30);
    edit->setMaxLength(60);
    if (senha)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

} // namespace

TfrmCriarAdministrador::TfrmCriarAdministrador(db::Database& ABanco, QWidget* parent)
    : QDialog(parent), FServico(ABanco)
{
    setObjectName(QStringLiteral("frmCriarAdministrador"));
    setWindowTitle(QStringLiteral("Administrador do Sistema"));
    setModal(true);
    setMinimumWidth(460);

    lblTitulo = new QLabel(QStringLiteral("Primeiro acesso"), this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    QFont fonteTitulo = lblTitulo->font();
    // Relative to the inherited size: a 9-point font gives a 14-point title.
    fonteTitulo.setPointSize(fonteTitulo.pointSize() + 5);
    fonteTitulo.setBold(true);
    lblTitulo->setFont(fonteTitulo);
    lblTitulo->setStyleSheet(QStringLiteral("color: #1E3A5F;"));
    lblInstrucao = new QLabel(QStringLiteral("Nenhum usuário cadastrado. Crie o usuário administrador do sistema; "
                                             "ele terá acesso a todas as telas e cadastrará os demais usuários."),
                              this);
    lblInstrucao->setObjectName(QStringLiteral("lblInstrucao"));
    lblInstrucao->setWordWrap(true);

    edtUsuario = campo(this, QStringLiteral("edtUsuario"), false);
    edtSenha = campo(this, QStringLiteral("edtSenha"), true);
    edtConfirmacao = campo(this, QStringLiteral("edtConfirmacao"), true);
    auto* campos = new QFormLayout();
    campos->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    campos->setSpacing(10);
    // The & letters are Alt shortcuts: addRow makes each label the buddy of its edit, so Alt+S
    // focuses the password. "C&ancelar" takes the A because C already belongs to the confirmation.
    campos->addRow(QStringLiteral("&Usuário:"), edtUsuario);
    campos->addRow(QStringLiteral("&Senha:"), edtSenha);
    campos->addRow(QStringLiteral("&Confirme a senha:"), edtConfirmacao);

    btnGravar = new QPushButton(QStringLiteral("&Gravar"), this);
    btnGravar->setObjectName(QStringLiteral("btnGravar"));
    btnCancelar = new QPushButton(QStringLiteral("C&ancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    for (QPushButton* b : {btnGravar, btnCancelar}) {
        b->setAutoDefault(false); // Enter is the edits' own
        b->setMinimumSize(110, 32);
    }
    auto* botoes = new QHBoxLayout();
    botoes->addStretch();
    botoes->addWidget(btnGravar);
    botoes->addWidget(btnCancelar);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(24, 20, 24, 18);
    raiz->setSpacing(12);
    raiz->addWidget(lblTitulo);
    raiz->addWidget(lblInstrucao);
    raiz->addSpacing(6);
    raiz->addLayout(campos);
    raiz->addSpacing(6);
    raiz->addLayout(botoes);

    // A name made only of blanks keeps the focus here, while the password below is tested
    // untrimmed, so blanks count as typed there.
    connect(edtUsuario, &QLineEdit::returnPressed, this, [this] {
        if (!edtUsuario->text().trimmed().isEmpty())
            edtSenha->setFocus();
    });
    connect(edtSenha, &QLineEdit::returnPressed, this, [this] {
        if (!edtSenha->text().isEmpty())
            edtConfirmacao->setFocus();
    });
    connect(edtConfirmacao, &QLineEdit::returnPressed, this, &TfrmCriarAdministrador::btnGravarClick);
    connect(btnGravar, &QPushButton::clicked, this, &TfrmCriarAdministrador::btnGravarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    edtUsuario->setFocus();
}

void TfrmCriarAdministrador::btnGravarClick()
{
    switch (FServico.Validar(edtUsuario->text(), edtSenha->text(), edtConfirmacao->text())) {
    case TServicoAdministrador::TCampo::Usuario: edtUsuario->setFocus(); return;
    case TServicoAdministrador::TCampo::Senha: edtSenha->setFocus(); return;
    // Only the confirmation is emptied; the user name and the first password stay as typed.
    case TServicoAdministrador::TCampo::Confirmacao:
        edtConfirmacao->clear();
        edtConfirmacao->setFocus();
        return;
    case TServicoAdministrador::TCampo::Nenhum: break;
    }
    // A failure arrives as an exception. The return skips accept(), so the fields keep their text
    // for another try.
    try {
        FServico.CriarAdministrador(edtUsuario->text(), edtSenha->text());
    } catch (const std::exception& erro) {
        TSistemaMensagens::TratarErro(erro, QStringLiteral("Criar administrador"), true);
        return;
    }
    accept();
}

} // namespace tolv::app
