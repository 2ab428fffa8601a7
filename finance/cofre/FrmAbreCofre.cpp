/*
 * Asks for the operator's password and an opening amount and opens a safe period with them.
 * FormShow reads the operator's name through TCofre each time the dialog is shown, and btnOKClick
 * passes the fields to TCofre::Abrir. A refusal keeps the dialog on screen, while an exception
 * closes it. FCofre is set just before accept, so Executar still returns 0 after a cancel or an
 * error.
 */
#include "finance/cofre/FrmAbreCofre.h"

#include "app/log/SistemaMensagens.h"
#include "app/sessao/DmConexao.h"
#include "finance/cofre/Cofre.h"
#include "platform/ui/Presenter.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <utility>

namespace tolv::finance {

using app::TSistemaMensagens;

TFrmAbreCofre::TFrmAbreCofre(TContextoCaixa AContexto, QWidget* AOwner)
    : app::TfrmUniversal(AOwner), FContexto(std::move(AContexto))
{
    setObjectName(QStringLiteral("FrmAbreCofre"));
    setWindowTitle(QStringLiteral("Cofre"));
    setWindowFlag(Qt::FramelessWindowHint);

    EditID = new QLineEdit(this);
    EditID->setEnabled(false);
    EditID->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), EditID));
    EditNome = new QLineEdit(this);
    EditNome->setEnabled(false);
    EditSenha = new QLineEdit(this);
    EditSenha->setEchoMode(QLineEdit::Password);
    // The password is typed in upper case, as it is checked.
    connect(EditSenha, &QLineEdit::textEdited, this, [this](const QString& ATexto) {
        if (ATexto != ATexto.toUpper())
            EditSenha->setText(ATexto.toUpper());
    });
    EditValor = new QLineEdit(this);
    EditValor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    btnOK = new QPushButton(QStringLiteral("F2 (Concluir)"), this);
    btnCancelar = new QPushButton(QStringLiteral("Esc (Sair)"), this);
    // Without this a QDialog may click one of these buttons when Enter is pressed in a field,
    // which would submit or leave before the amount is typed.
    for (QPushButton* b : {btnOK, btnCancelar})
        b->setAutoDefault(false);

    auto* campos = new QFormLayout;
    campos->addRow(new QLabel(QStringLiteral("ID Operador(a)"), this), EditID);
    campos->addRow(new QLabel(QString(), this), EditNome);
    campos->addRow(new QLabel(QStringLiteral("Senha"), this), EditSenha);
    campos->addRow(new QLabel(QStringLiteral("Valor Abertura R$"), this), EditValor);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnOK);
    botoes->addWidget(btnCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(campos);
    layout->addLayout(botoes);

    connect(btnOK, &QPushButton::clicked, this, &TFrmAbreCofre::btnOKClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TFrmAbreCofre::btnCancelarClick);
    Inicializar(app::TTipoFormulario::tfProcesso, QStringLiteral("FrmCofre"));
    // The session's name is only a first value; FormShow replaces it with the one that
    // NomeOperador finds.
    EditID->setText(QString::number(FContexto.UsuarioID));
    EditNome->setText(FContexto.NomeUsuario);
}

TFrmAbreCofre::~TFrmAbreCofre() = default;

// The dialog lives on the stack and its result code is not used: FCofre alone tells whether a
// period was opened.
int TFrmAbreCofre::Executar(const TContextoCaixa& AContexto)
{
    TFrmAbreCofre frm(AContexto);
    ui::presenter().execDialog(frm);
    return frm.CofreAberto();
}

void TFrmAbreCofre::FormShow()
{
    EditID->setText(QString::number(FContexto.UsuarioID));
    // An empty optional means the user id has no operator; the name from the constructor then
    // stays in EditNome.
    const std::optional<QString> nome = TCofre(app::dmConexao().DBConexao(), FContexto).NomeOperador(FContexto.UsuarioID);
    if (!nome) {
        TSistemaMensagens::Informar(QStringLiteral("Usuário não encontrado."));
        EditID->setFocus();
        return;
    }
    EditNome->setText(*nome);
    EditSenha->setFocus();
}

bool TFrmAbreCofre::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    if (AObjeto == EditValor && AEvento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(AEvento);
        if (tecla->key() == Qt::Key_Backspace || tecla->key() == Qt::Key_Delete) {
            EditValor->clear();
            return true;
        }
        // Keys without text, such as the arrows, and control characters, such as Tab, go on to the
        // field. Of the printable ones only digits and "," do: "7" passes, "." and "-" are
        // swallowed.
        const QString texto = tecla->text();
        if (!texto.isEmpty() && texto.at(0).isPrint() && !texto.at(0).isDigit() && texto != QLatin1String(","))
            return true;
    }
    return app::TfrmUniversal::eventFilter(AObjeto, AEvento);
}

void TFrmAbreCofre::btnOKClick()
{
    try {
        TCofre cofre(app::dmConexao().DBConexao(), FContexto);
        const TAberturaCofre r =
            cofre.Abrir(EditID->text().toInt(), EditSenha->text(), TCofre::LerValorAbertura(EditValor->text()));
        // The refusal names the field at fault, so the focus goes there and the user can try again
        // in the same dialog.
        if (!r.Ok()) {
            TSistemaMensagens::Informar(r.Mensagem);
            (r.Campo == TCampoAberturaCofre::Operador ? EditID : EditSenha)->setFocus();
            return;
        }
        FCofre = r.Codigo;
        accept();
    } catch (const std::exception& erro) {
        // Nothing was written; the screen shows the state again.
        TSistemaMensagens::TratarErro(erro, QStringLiteral("Erro ao abrir cofre"));
        reject();
    }
}

void TFrmAbreCofre::btnCancelarClick()
{
    reject();
}

app::TfrmUniversal::TAcaoTecla TFrmAbreCofre::AcaoDaTecla(int ATecla, Qt::KeyboardModifiers AModificadores)
{
    // The keypad flag is masked out, so it does not count as a modifier; with Shift, Ctrl or Alt
    // held the key goes to the base class. click() does nothing on a disabled button, so a
    // shortcut follows the button's state.
    if ((AModificadores & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (ATecla == Qt::Key_F2)
            return [this] { btnOK->click(); };
        if (ATecla == Qt::Key_Escape)
            return [this] { btnCancelar->click(); };
    }
    return app::TfrmUniversal::AcaoDaTecla(ATecla, AModificadores);
}

} // namespace tolv::finance
