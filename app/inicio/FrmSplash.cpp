/*
 * Draws the start-up window and moves its progress bar while the program loads.
 * IniciarCarregamento sets the number of steps, ProximaEtapa turns each step into a percentage, a
 * text and an immediate repaint, and FinalizarCarregamento fills the bar. The loading work runs on
 * the GUI thread, so painting is forced through Repintar instead of waiting for the event loop.
 * Callers reach the live window through a file-level pointer, and an application-wide event filter
 * hides it when a dialog opens.
 */
#include "app/inicio/FrmSplash.h"

#include "app/utilitarios/Utilitarios.h"

#include <QApplication>
#include <QGuiApplication>
#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QShowEvent>
#include <QThread>
#include <QVBoxLayout>
#include <cmath>

namespace tolv::app {

namespace {

// Not an owner: the constructor sets it and the destructor clears it, so code that deletes the
// splash leaves no dangling pointer here.
TFrmSplash* splashAtual = nullptr;
// Shared by all splashes, so it can be set before one exists.
int esperaEtapa = 300;

// The colours are kept as the window designer's BGR values.
QString cor(int bgr)
{
    // Red is the lowest byte: 10377728 is 0x9E5A00, which gives "#005a9e".
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF).name();
}

QLabel* rotulo(QWidget* pai, const QString& nome, const QString& texto, int pontos, bool negrito, const QString& corTexto)
{
    auto* label = new QLabel(texto, pai);
    label->setObjectName(nome);
    QFont f = label->font();
    f.setPointSize(pontos);
    f.setBold(negrito);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(corTexto));
    return label;
}

} // namespace

TFrmSplash::TFrmSplash(QWidget* parent)
    // Shown and taken away by the window system itself, without the window manager: a manager that
    // maps a window late (it handles the request to show it after the request to hide it) would
    // leave it on the screen above the start-up's first question.
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                          | Qt::X11BypassWindowManagerHint)
{
    setObjectName(QStringLiteral("FrmSplash"));
    // Only close() deletes the window; after hide() it still exists and Instancia() still returns
    // it.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(620, 360);
    // The selector names this object, otherwise the child labels and frames would take the
    // background and border too.
    setStyleSheet(QStringLiteral("QWidget#FrmSplash { background: %1; border: 1px solid %2; }")
                      .arg(cor(16115411), cor(10377728)));
    // A QWidget subclass does not paint its style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    splashAtual = this;
    // Kept above every window while it shows: a box or dialog of the start-up must never open under it.
    if (QCoreApplication* aplicacao = QCoreApplication::instance())
        aplicacao->installEventFilter(this);

    pnlTitulo = new QFrame(this);
    pnlTitulo->setObjectName(QStringLiteral("pnlTitulo"));
    pnlTitulo->setStyleSheet(QStringLiteral("QFrame#pnlTitulo { background: %1; }").arg(cor(10377728)));
    LblBarraTitulo = rotulo(pnlTitulo, QStringLiteral("LblBarraTitulo"),
                            QStringLiteral("SISTEMA DE GESTÃO COMERCIAL - CARREGANDO..."), 10, true,
                            QStringLiteral("white"));
    auto* linhaTitulo = new QHBoxLayout(pnlTitulo);
    linhaTitulo->setContentsMargins(16, 8, 16, 8);
    linhaTitulo->addWidget(LblBarraTitulo);

    auto* imgLogo = new QLabel(QStringLiteral("Tolv"), this);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setAlignment(Qt::AlignCenter);
    imgLogo->setFixedSize(150, 150);
    QFont fonteLogo = imgLogo->font();
    fonteLogo.setPointSize(34);
    fonteLogo.setBold(true);
    imgLogo->setFont(fonteLogo);
    // The radius is half of the fixed 150 pixel side, which makes the label a circle.
    imgLogo->setStyleSheet(QStringLiteral("color: white; background: %1; border-radius: 75px;").arg(cor(10377728)));

    auto* lblSistema = rotulo(this, QStringLiteral("lblSistema"), QStringLiteral("Sistema para Comércio"), 20, true,
                              cor(10040064));
    auto* lblNFe = rotulo(this, QStringLiteral("lblNFe"), QStringLiteral("NF-e | NFC-e "), 14, true, cor(13395456));
    auto* lblDesenvolvido = rotulo(this, QStringLiteral("lblDesenvolvido"), QStringLiteral("Desenvolvido por:"), 9,
                                   false, QStringLiteral("#33404D"));
    auto* lblEmpresa = rotulo(this, QStringLiteral("lblEmpresa"), QStringLiteral("Tolv Tech Soluções Ltda"), 10, true,
                              QStringLiteral("#33404D"));
    auto* lblSuporte = rotulo(this, QStringLiteral("lblSuporte"), QStringLiteral("Suporte Técnico:"), 9, false,
                              QStringLiteral("#33404D"));
    auto* lblTelefone = rotulo(this, QStringLiteral("lblTelefone"), QStringLiteral("0800 000 0000"), 10, true,
                               QStringLiteral("#33404D"));
    auto* lblDireitos = rotulo(this, QStringLiteral("lblDireitos"),
                               QStringLiteral("© 2026 Tolv Tech Soluções Ltda. Todos os direitos reservados."), 8,
                               false, QStringLiteral("#5A6978"));

    auto* textos = new QVBoxLayout();
    textos->setSpacing(2);
    textos->addWidget(lblSistema);
    textos->addWidget(lblNFe);
    textos->addSpacing(14);
    textos->addWidget(lblDesenvolvido);
    textos->addWidget(lblEmpresa);
    textos->addSpacing(6);
    textos->addWidget(lblSuporte);
    textos->addWidget(lblTelefone);
    textos->addStretch();
    auto* corpo = new QHBoxLayout();
    corpo->setContentsMargins(24, 20, 24, 0);
    corpo->setSpacing(24);
    corpo->addWidget(imgLogo, 0, Qt::AlignTop);
    corpo->addLayout(textos, 1);

    lblCarregando = rotulo(this, QStringLiteral("lblCarregando"), QStringLiteral("Inicializando sistema..."), 9, false,
                           QStringLiteral("#1E3A5F"));
    lblVersao = rotulo(this, QStringLiteral("lblVersao"), QString(), 8, false, QStringLiteral("#5A6978"));
    lblVersao->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* linhaEtapa = new QHBoxLayout();
    linhaEtapa->addWidget(lblCarregando, 1);
    linhaEtapa->addWidget(lblVersao);

    pnlBarraProgresso = new QFrame(this);
    pnlBarraProgresso->setObjectName(QStringLiteral("pnlBarraProgresso"));
    pnlBarraProgresso->setFixedHeight(10);
    pnlBarraProgresso->setStyleSheet(QStringLiteral("QFrame#pnlBarraProgresso { background: %1; }").arg(cor(15128515)));
    // Left out of any layout on purpose: DesenharBarra sets its width by hand, and a layout would
    // overwrite it.
    pnlProgresso = new QFrame(pnlBarraProgresso);
    pnlProgresso->setObjectName(QStringLiteral("pnlProgresso"));
    pnlProgresso->setStyleSheet(QStringLiteral("QFrame#pnlProgresso { background: %1; }").arg(cor(16750899)));
    pnlProgresso->setGeometry(0, 0, 0, 10);

    auto* raiz = new QVBoxLayout(this);
    // One pixel on each side keeps the children off the window's border.
    raiz->setContentsMargins(1, 1, 1, 1);
    raiz->setSpacing(0);
    raiz->addWidget(pnlTitulo);
    raiz->addLayout(corpo, 1);
    auto* rodape = new QVBoxLayout();
    rodape->setContentsMargins(24, 6, 24, 10);
    rodape->setSpacing(6);
    rodape->addLayout(linhaEtapa);
    rodape->addWidget(pnlBarraProgresso);
    rodape->addWidget(lblDireitos);
    raiz->addLayout(rodape);
}

// The pointer is cleared only if it is still this window's, since a splash built later may have
// replaced it. The event filter needs no removal, because Qt drops a destroyed filter object
// itself.
TFrmSplash::~TFrmSplash()
{
    if (splashAtual == this)
        splashAtual = nullptr;
}

// Installed on the application, it runs before the shown window handles its own event, and passing
// on the base result lets that event continue. A window that is neither a dialog nor modal leaves
// the splash up.
bool TFrmSplash::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    if (AEvento->type() == QEvent::Show && isVisible()) {
        // Show events also reach objects that are not widgets, such as QWindow; the cast gives
        // null for those.
        auto* janela = qobject_cast<QWidget*>(AObjeto);
        // Hidden only: the dialog's own event loop tells the window system.
        if (janela && janela != this && janela->isWindow() && (qobject_cast<QDialog*>(janela) || janela->isModal()))
            hide();
    }
    return QWidget::eventFilter(AObjeto, AEvento);
}

void TFrmSplash::Sair()
{
    hide();
    // The window system has taken it away before this returns (a round trip to it), before the
    // window that takes its place waits for the user.
    QGuiApplication::sync();
    // Clicks and keys stay queued, so the user cannot trigger anything in the middle of the
    // start-up.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

TFrmSplash* TFrmSplash::Instancia()
{
    return splashAtual;
}

int TFrmSplash::EsperaEtapaMs()
{
    return esperaEtapa;
}

void TFrmSplash::DefinirEsperaEtapaMs(int AMs)
{
    // A negative pause becomes 0, which Esperar skips; msleep takes an unsigned value and would
    // turn it into a very long sleep.
    esperaEtapa = qMax(0, AMs);
}

// Centres by hand, as the window manager does not place this window: on a free 1920 x 1080 area
// the centre (959, 539) minus (309, 179) gives (650, 360).
void TFrmSplash::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    lblVersao->setText(TUtilitarios::GetVersao(QCoreApplication::applicationFilePath()) + QStringLiteral(" | Build ")
                       + QStringLiteral("2026"));
    if (QScreen* tela = screen())
        move(tela->availableGeometry().center() - rect().center());
}

// The track gets its width from the layout, so the bar is recomputed from the stored percentage
// whenever the window's size is set.
void TFrmSplash::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    DesenharBarra();
}

// repaint() draws at once, where update() would wait for the event loop. Timers and queued calls
// may run inside processEvents, so callers must be in a consistent state before calling this.
void TFrmSplash::Repintar()
{
    if (isVisible())
        repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The sleep blocks the GUI thread, so the new text has to be painted before it starts.
void TFrmSplash::Esperar()
{
    Repintar();
    if (esperaEtapa > 0)
        QThread::msleep(esperaEtapa);
}

void TFrmSplash::DesenharBarra()
{
    // Nine steps put the first at 11 percent; on a 570 pixel track that is 62.7, rounded to 63.
    const int largura = int(std::lround(FProgressoAtual * pnlBarraProgresso->width() / 100.0));
    pnlProgresso->setGeometry(0, 0, largura, pnlBarraProgresso->height());
}

// Changes the texts only; callers follow it with Repintar to make them visible.
void TFrmSplash::Mensagem(const QString& aMensagem)
{
    LblBarraTitulo->setText(QStringLiteral("[") + aMensagem + QStringLiteral("]"));
    lblCarregando->setText(aMensagem);
}

void TFrmSplash::IniciarCarregamento(int ATotalEtapas)
{
    // At least one step, so ProximaEtapa never divides by zero after this call.
    FTotalEtapas = ATotalEtapas <= 0 ? 1 : ATotalEtapas;
    FEtapaAtual = 0;
    FProgressoAtual = 0;
    DesenharBarra();
    LblBarraTitulo->setText(QStringLiteral("[Iniciando sistema...]"));
    lblCarregando->setText(QStringLiteral("Preparando..."));
    Repintar();
}

// Does nothing until IniciarCarregamento has set a total. Exceptions are dropped here and in the
// next two methods, so a display failure does not stop the start-up.
void TFrmSplash::ProximaEtapa(const QString& aMensagem)
{
    try {
        if (FTotalEtapas == 0)
            return;
        // Calls beyond the announced total stay at the last step but still change the text.
        FEtapaAtual = qMin(FEtapaAtual + 1, FTotalEtapas);
        // Multiplying first matters in integer arithmetic: 4 * 100 / 9 is 44, while 4 / 9 * 100
        // would be 0.
        FProgressoAtual = qMin(FEtapaAtual * 100 / FTotalEtapas, 100);
        DesenharBarra();
        Mensagem(aMensagem);
        Repintar();
    } catch (...) {
    }
}

// Fills the bar whatever step was reached; FEtapaAtual keeps its value, so a later ProximaEtapa
// would compute the percentage from it again.
void TFrmSplash::FinalizarCarregamento(const QString& aMensagem)
{
    try {
        FProgressoAtual = 100;
        DesenharBarra();
        Mensagem(aMensagem);
        Repintar();
    } catch (...) {
    }
}

// Changes the text within a step, such as while the database is being created, and leaves the bar
// where it is.
void TFrmSplash::AtualizarMensagem(const QString& aMensagem)
{
    try {
        Mensagem(aMensagem);
        Repintar();
    } catch (...) {
    }
}

} // namespace tolv::app
