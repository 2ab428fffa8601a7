/*
 * Builds the borderless login window in code and turns its events into calls on FServico. Showing
 * the dialog runs FormShow, which reloads the company list and empties the fields; btnEntrarClick
 * then validates, logs in and either accepts or stays open for another try. The ways out
 * (CANCELAR, the corner button, Esc, a close request) meet in btnCancelarClick, and only a yes to
 * its question reaches QDialog::reject. FSenhaVisivel, the echo mode and the eye symbol must
 * agree, so they are changed together in MostrarSenha.
 */
#include "app/sessao/FrmLogin.h"

#include "app/log/ClassificacaoErros.h"
#include "app/log/SistemaMensagens.h"
#include "platform/ui/Presenter.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

namespace tolv::app {

namespace {

// Pixels of a fixed layout: 780 less the left panel's 300 leaves 480 for the right one, whose side
// margins of 44 leave 392 for the fields.
constexpr int Largura = 780;
constexpr int Altura = 470;
constexpr int LarguraPainelEsquerdo = 300;
constexpr int AlturaCampo = 36;

const QString MarcaSenha = QStringLiteral("●");
const QString OlhoFechado = QStringLiteral("👁");
const QString OlhoAberto = QStringLiteral("👁🗨");

// The family follows the application font. Sizes are in pixels, not points, so that the text keeps
// its proportion to a window whose size is also fixed in pixels.
QFont fonte(int pixels, bool negrito = false)
{
    QFont f = QApplication::font();
    f.setPixelSize(pixels);
    f.setBold(negrito);
    return f;
}

QLabel* rotulo(QWidget* pai, const QString& nome, const QString& texto, int pixels, bool negrito,
               const QString& cor)
{
    auto* label = new QLabel(texto, pai);
    label->setObjectName(nome);
    label->setFont(fonte(pixels, negrito));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cor));
    return label;
}

// The same fundoFoco colour serves hover and keyboard focus; with the border removed, it is what
// shows which button has the focus. The colours are matched by placeholder number, not by
// position: corTexto is %3 although it appears before %2. The disabled grey is the look of ENTRAR
// while a login runs.
QPushButton* botao(QWidget* pai, const QString& nome, const QString& texto, const QString& fundo,
                   const QString& fundoFoco, const QString& corTexto)
{
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    b->setAutoDefault(false); // Enter is handled by the edits, never by a default button
    b->setDefault(false);
    b->setCursor(Qt::PointingHandCursor);
    b->setFont(fonte(14, true));
    b->setMinimumHeight(42);
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %3; border: none; border-radius: 4px; }"
                                    "QPushButton:hover, QPushButton:focus { background: %2; }"
                                    "QPushButton:disabled { background: #9AA7B5; color: white; }")
                         .arg(fundo, fundoFoco, corTexto));
    return b;
}

QLineEdit* campo(QWidget* pai, const QString& nome, const QString& dica)
{
    auto* edit = new QLineEdit(pai);
    edit->setObjectName(nome);
    edit->setPlaceholderText(dica);
    edit->setFont(fonte(15));
    edit->setMinimumHeight(AlturaCampo);
    // Style sheets take the password character as a Unicode number, not as a glyph: the bullet
    // U+25CF goes in as 9679. Reading only at(0) works because this mark is a single UTF-16 unit;
    // a symbol such as the eye, which needs two, would not fit.
    edit->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #B8C2CC; border-radius: 4px; padding: 0 8px;"
                                       " lineedit-password-character: %1; }"
                                       "QLineEdit:focus { border: 2px solid #1E5AA8; }")
                            .arg(MarcaSenha.at(0).unicode()));
    return edit;
}

} // namespace

TfrmLogin::TfrmLogin(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Login - Tolv ERP Fiscal"));
    setFixedSize(Largura, Altura);
    setModal(true);

    auto* raiz = new QHBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);

    // Left panel: the program.
    auto* pnlEsquerdo = new QFrame(this);
    pnlEsquerdo->setObjectName(QStringLiteral("pnlEsquerdo"));
    pnlEsquerdo->setFixedWidth(LarguraPainelEsquerdo);
    // The rule names the panel by its object name because style sheets cascade to children and
    // QLabel derives from QFrame: a plain QFrame rule would reach the labels too. Renaming the
    // object without the selector loses the background.
    pnlEsquerdo->setStyleSheet(QStringLiteral("QFrame#pnlEsquerdo { background: #1E3A5F; }"));
    auto* esquerda = new QVBoxLayout(pnlEsquerdo);
    esquerda->setContentsMargins(32, 32, 32, 24);
    lblSistema = rotulo(pnlEsquerdo, QStringLiteral("lblSistema"), QStringLiteral("Tolv ERP Fiscal"), 28, true,
                        QStringLiteral("white"));
    lblBemVindo = rotulo(pnlEsquerdo, QStringLiteral("lblBemVindo"), QStringLiteral("Bem-vindo ao Tolv ERP Fiscal"), 15,
                         false, QStringLiteral("#D6E2F0"));
    lblBemVindo->setWordWrap(true);
    lblVersao = rotulo(pnlEsquerdo, QStringLiteral("lblVersao"), QStringLiteral("Versão 6.0"), 12, false,
                       QStringLiteral("#AFC3DA"));
    // The free height is split 2 to 3, which puts the program's name a little above the middle and
    // the version at the bottom.
    esquerda->addStretch(2);
    esquerda->addWidget(lblSistema);
    esquerda->addSpacing(8);
    esquerda->addWidget(lblBemVindo);
    esquerda->addStretch(3);
    esquerda->addWidget(lblVersao);
    raiz->addWidget(pnlEsquerdo);

    // Right panel: the fields.
    auto* pnlDireito = new QFrame(this);
    pnlDireito->setObjectName(QStringLiteral("pnlDireito"));
    pnlDireito->setStyleSheet(QStringLiteral("QFrame#pnlDireito { background: white; }"));
    auto* direita = new QVBoxLayout(pnlDireito);
    direita->setContentsMargins(44, 10, 44, 28);
    direita->setSpacing(0);

    // The frameless window has no title bar, so this button stands in for the system's close
    // button. Without a focus policy it is skipped by Tab, and a click on it does not take the
    // focus from the field being filled.
    btnFechar = new QPushButton(QStringLiteral("✕"), pnlDireito);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    btnFechar->setAutoDefault(false);
    btnFechar->setFocusPolicy(Qt::NoFocus);
    btnFechar->setCursor(Qt::PointingHandCursor);
    btnFechar->setFixedSize(32, 32);
    btnFechar->setFont(fonte(16));
    btnFechar->setToolTip(QStringLiteral("Fechar"));
    btnFechar->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; color: #5A6978; }"
                                            "QPushButton:hover { background: #E81123; color: white; }"));
    auto* topo = new QHBoxLayout();
    topo->addStretch();
    topo->addWidget(btnFechar);
    direita->addLayout(topo);

    lblAcesso = rotulo(pnlDireito, QStringLiteral("lblAcesso"), QStringLiteral("Acesso ao Sistema"), 24, true,
                       QStringLiteral("#1E3A5F"));
    lblInstrucao = rotulo(pnlDireito, QStringLiteral("lblInstrucao"),
                          QStringLiteral("Digite suas credenciais para continuar"), 14, false,
                          QStringLiteral("#5A6978"));
    direita->addWidget(lblAcesso);
    direita->addSpacing(4);
    direita->addWidget(lblInstrucao);
    direita->addSpacing(22);

    lblEmpresa = rotulo(pnlDireito, QStringLiteral("lblEmpresa"), QStringLiteral("EMPRESA"), 12, true,
                        QStringLiteral("#5A6978"));
    cbxEmpresa = new QComboBox(pnlDireito);
    cbxEmpresa->setObjectName(QStringLiteral("cbxEmpresa"));
    cbxEmpresa->setFont(fonte(14));
    cbxEmpresa->setMinimumHeight(AlturaCampo);
    lblEmpresa->setBuddy(cbxEmpresa);
    direita->addWidget(lblEmpresa);
    direita->addSpacing(4);
    direita->addWidget(cbxEmpresa);
    direita->addSpacing(14);

    edtUsuario = campo(pnlDireito, QStringLiteral("edtUsuario"), QStringLiteral("Digite seu usuário"));
    direita->addWidget(edtUsuario);
    direita->addSpacing(12);

    edtSenha = campo(pnlDireito, QStringLiteral("edtSenha"), QStringLiteral("Digite sua senha"));
    lblMostrarSenha = rotulo(pnlDireito, QStringLiteral("lblMostrarSenha"), OlhoFechado, 18, false,
                             QStringLiteral("#1E3A5F"));
    lblMostrarSenha->setAlignment(Qt::AlignCenter);
    lblMostrarSenha->setFixedWidth(40);
    lblMostrarSenha->setCursor(Qt::PointingHandCursor);
    lblMostrarSenha->setToolTip(QStringLiteral("Mostrar ou ocultar a senha"));
    auto* linhaSenha = new QHBoxLayout();
    linhaSenha->setSpacing(4);
    linhaSenha->addWidget(edtSenha);
    linhaSenha->addWidget(lblMostrarSenha);
    direita->addLayout(linhaSenha);
    direita->addSpacing(8);

    lblEsqueceuSenha = rotulo(pnlDireito, QStringLiteral("lblEsqueceuSenha"), QStringLiteral("Esqueceu a senha?"), 13,
                              false, QStringLiteral("#1E5AA8"));
    lblEsqueceuSenha->setCursor(Qt::PointingHandCursor);
    auto* linhaLink = new QHBoxLayout();
    linhaLink->addStretch();
    linhaLink->addWidget(lblEsqueceuSenha);
    direita->addLayout(linhaLink);
    direita->addStretch();

    btnCancelar = botao(pnlDireito, QStringLiteral("btnCancelar"), QStringLiteral("CANCELAR"),
                        QStringLiteral("#E4E8EC"), QStringLiteral("#CBD3DB"), QStringLiteral("#1E3A5F"));
    btnEntrar = botao(pnlDireito, QStringLiteral("btnEntrar"), QStringLiteral("ENTRAR"), QStringLiteral("#1E5AA8"),
                      QStringLiteral("#174A8C"), QStringLiteral("white"));
    auto* botoes = new QHBoxLayout();
    botoes->setSpacing(12);
    botoes->addWidget(btnCancelar, 1);
    botoes->addWidget(btnEntrar, 1);
    direita->addLayout(botoes);
    raiz->addWidget(pnlDireito, 1);

    // Set explicitly because the default order is that of creation, and btnCancelar is created
    // before btnEntrar: Tab from the password would otherwise reach CANCELAR first.
    setTabOrder(cbxEmpresa, edtUsuario);
    setTabOrder(edtUsuario, edtSenha);
    setTabOrder(edtSenha, btnEntrar);
    setTabOrder(btnEntrar, btnCancelar);

    connect(btnEntrar, &QPushButton::clicked, this, &TfrmLogin::btnEntrarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TfrmLogin::btnCancelarClick);
    connect(btnFechar, &QPushButton::clicked, this, &TfrmLogin::btnFecharClick);
    connect(edtUsuario, &QLineEdit::returnPressed, this, &TfrmLogin::edtUsuarioReturn);
    connect(edtSenha, &QLineEdit::returnPressed, this, &TfrmLogin::btnEntrarClick);
    // The filter sees these widgets' events before they do. The two labels need it because QLabel
    // has no clicked signal; the fields need it for Esc. The casts give the braced list the single
    // element type it must have.
    for (QObject* observado : {static_cast<QObject*>(cbxEmpresa), static_cast<QObject*>(edtUsuario),
                               static_cast<QObject*>(edtSenha), static_cast<QObject*>(lblMostrarSenha),
                               static_cast<QObject*>(lblEsqueceuSenha)})
        observado->installEventFilter(this);

    // Brings the echo mode and the eye symbol in line with the flag before the first show.
    MostrarSenha(false);
}

int TfrmLogin::EmpresaEscolhida() const
{
    // An empty list, or one without a selection, has index -1 and gives 0, the value that stands
    // for no company.
    return cbxEmpresa->currentIndex() < 0 ? 0 : cbxEmpresa->currentData().toInt();
}

void TfrmLogin::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window. Running FormShow for them would wipe what the user has already typed.
    if (event->spontaneous())
        return;
    // Centres on the area left free by task bars. With 1920 x 1040 available from the origin, the
    // centres are (959, 519) and (389, 234), so the window goes to (570, 285).
    if (QScreen* tela = screen())
        move(tela->availableGeometry().center() - rect().center());
    FormShow();
}

void TfrmLogin::FormShow()
{
    try {
        // Emptied first, so that showing the dialog again does not list each company twice.
        cbxEmpresa->clear();
        for (const TServicoLogin::TEmpresaLogin& empresa : FServico.CarregarEmpresas())
            cbxEmpresa->addItem(empresa.Dados, empresa.ID);
        // findData gives -1 when the preselected key is not in the list; the combo then shows no
        // selection and EmpresaEscolhida returns 0.
        cbxEmpresa->setCurrentIndex(cbxEmpresa->findData(FServico.EmpresaPreSelecionada()));
        LimparCamposLogin();
        edtUsuario->setFocus();
    } catch (const std::exception& erro) {
        ui::presenter().message(ui::MessageIcon::Information, windowTitle(),
                                QStringLiteral("Erro ao exibir formulário: ") + MensagemDoErro(erro));
    }
}

// Hiding the password again matters here: if it was left visible before, the next one typed would
// appear in clear.
void TfrmLogin::LimparCamposLogin()
{
    edtUsuario->clear();
    edtSenha->clear();
    MostrarSenha(false);
}

void TfrmLogin::MostrarSenha(bool AVisivel)
{
    FSenhaVisivel = AVisivel;
    edtSenha->setEchoMode(AVisivel ? QLineEdit::Normal : QLineEdit::Password);
    lblMostrarSenha->setText(AVisivel ? OlhoAberto : OlhoFechado);
}

void TfrmLogin::lblMostrarSenhaClick()
{
    MostrarSenha(!FSenhaVisivel);
}

void TfrmLogin::lblEsqueceuSenhaClick()
{
    ui::presenter().message(
        ui::MessageIcon::Information, windowTitle(),
        QStringLiteral("Entre em contato com o administrador do sistema para recuperar sua senha."));
}

void TfrmLogin::edtUsuarioReturn()
{
    if (!edtUsuario->text().trimmed().isEmpty())
        edtSenha->setFocus();
}

void TfrmLogin::btnEntrarClick()
{
    // Enter in the password edit calls this slot directly, so a disabled button alone would not
    // stop a second login from starting while one is under way.
    if (!btnEntrar->isEnabled())
        return;
    switch (FServico.ValidarCamposLogin(edtUsuario->text(), edtSenha->text(), EmpresaEscolhida())) {
    case TServicoLogin::TCampoLogin::Usuario: edtUsuario->setFocus(); return;
    case TServicoLogin::TCampoLogin::Senha: edtSenha->setFocus(); return;
    case TServicoLogin::TCampoLogin::Empresa: cbxEmpresa->setFocus(); return;
    case TServicoLogin::TCampoLogin::Nenhum: break;
    }

    btnEntrar->setEnabled(false);
    btnEntrar->setText(QStringLiteral("ENTRANDO..."));
    bool entrou = false;
    // The handler does not return: entrou is still false, so an exception continues along the path
    // of a refused login, after its message.
    try {
        entrou = FServico.Entrar(edtUsuario->text(), edtSenha->text(), EmpresaEscolhida());
    } catch (const std::exception& erro) {
        ui::presenter().message(ui::MessageIcon::Information, windowTitle(),
                                QStringLiteral("Erro ao validar usuário: ") + MensagemDoErro(erro));
    }
    // Restored for success, refusal and exception alike; if the button stayed disabled, the test
    // at the top would ignore every later attempt.
    btnEntrar->setText(QStringLiteral("ENTRAR"));
    btnEntrar->setEnabled(true);

    if (entrou) {
        accept();
        return;
    }
    // The user name and company stay, so only the password has to be typed again.
    edtSenha->clear();
    edtSenha->setFocus();
}

void TfrmLogin::btnCancelarClick()
{
    FServico.EncerrarSessoes();
    // The base version is named on purpose: a plain reject() would call the override below, which
    // comes back here and asks without end. After a no, nothing closes the dialog.
    if (ConfirmarSaida())
        QDialog::reject();
}

bool TfrmLogin::ConfirmarSaida()
{
    return TSistemaMensagens::Confirmar(QStringLiteral("Deseja realmente sair do sistema?"),
                                        QStringLiteral("Confirmação"));
}

// QDialog calls this for an Esc that reaches it and for a close request, so both pass through the
// same question. After a no the dialog is still visible, and QDialog then ignores the close
// request.
void TfrmLogin::reject()
{
    btnCancelarClick();
}

bool TfrmLogin::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        // Returning true consumes the key. Passed on, it could reach QDialog's own Esc handling
        // and, through reject(), ask the question a second time.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            btnCancelarClick();
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            if (watched == lblMostrarSenha) {
                lblMostrarSenhaClick();
                return true;
            }
            if (watched == lblEsqueceuSenha) {
                lblEsqueceuSenhaClick();
                return true;
            }
        }
        break;
    case QEvent::Enter:
    // Underlines the link only while the mouse is over it. The event is not consumed, so the label
    // still gets it.
    case QEvent::Leave:
        if (watched == lblEsqueceuSenha) {
            QFont f = lblEsqueceuSenha->font();
            f.setUnderline(event->type() == QEvent::Enter);
            lblEsqueceuSenha->setFont(f);
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace tolv::app
