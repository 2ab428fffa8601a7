/*
 * Builds the program's one wait window and decides which screen it sits over. Instancia creates it
 * on first request and registers a hook that hides it before a modal box. TelaDaEspera picks the
 * window that is waiting, Sobre makes that window the parent, and showEvent centres over the
 * parent. Sobre has to come before the show, because changing the parent hides the window and the
 * position is worked out only while showing.
 */
#include "app/log/FrmStatus.h"

#include "platform/ui/AntesDoModal.h"
#include "platform/ui/Presenter.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>

namespace tolv::app {

namespace {

// Becomes null by itself when the window is destroyed, for instance along with the screen that
// Sobre gave it as parent; Instancia then builds a new one instead of returning a dead pointer.
QPointer<TFrmStatus>& instancia()
{
    static QPointer<TFrmStatus> frm;
    return frm;
}

QPointer<QWidget>& telaDefinida()
{
    static QPointer<QWidget> tela;
    return tela;
}

QFont fonte(const QString& familia, int pixels)
{
    QFont f(familia);
    f.setPixelSize(pixels);
    return f;
}

} // namespace

TFrmStatus::TFrmStatus(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FrmStatus"));
    setFixedSize(700, 95);
    QPalette fundo = palette();
    fundo.setColor(QPalette::Window, Qt::white);
    setPalette(fundo);
    setAutoFillBackground(true);
    // Owned by the screen that waits, it would otherwise take that screen's style sheet as its own.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#FrmStatus { background: white; }"));

    pnlTitulo = new QWidget(this);
    pnlTitulo->setObjectName(QStringLiteral("pnlTitulo"));
    pnlTitulo->setGeometry(0, 0, 700, 30);
    pnlTitulo->setStyleSheet(QStringLiteral("#pnlTitulo { background: rgb(23, 98, 161); }"));

    frmTitulo = new QFrame(pnlTitulo);
    frmTitulo->setObjectName(QStringLiteral("frmTitulo"));
    frmTitulo->setGeometry(4, 3, 692, 24);
    frmTitulo->setStyleSheet(QStringLiteral("#frmTitulo { border: 1px dotted white; border-radius: 6px; }"));

    lblTitulo = new QLabel(frmTitulo);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    lblTitulo->setGeometry(0, 0, 692, 24);
    lblTitulo->setAlignment(Qt::AlignCenter);
    lblTitulo->setFont(fonte(QStringLiteral("Segoe UI"), 13));
    lblTitulo->setStyleSheet(QStringLiteral("color: white;"));
    lblTitulo->setTextFormat(Qt::PlainText);

    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setGeometry(4, 30, 692, 48);
    lblStatus->setAlignment(Qt::AlignCenter);
    lblStatus->setWordWrap(true);
    lblStatus->setFont(fonte(QStringLiteral("Consolas"), 13));
    lblStatus->setStyleSheet(QStringLiteral("color: black;"));
    lblStatus->setTextFormat(Qt::PlainText);

    pgbStatus = new QProgressBar(this);
    pgbStatus->setObjectName(QStringLiteral("pgbStatus"));
    pgbStatus->setGeometry(0, 78, 700, 17);
    pgbStatus->setTextVisible(false);
    pgbStatus->hide();
}

TFrmStatus* TFrmStatus::Instancia()
{
    QPointer<TFrmStatus>& frm = instancia();
    if (!frm) {
        frm = new TFrmStatus;
        // A box of the screen that waits shows with the wait window gone (it leaves the screen
        // before any box or dialog of the presenter); the wait shows it again when it goes on.
        ui::definirAntesDoModal([] {
            // The window is looked up at each call rather than captured, so the hook stays valid
            // after that window is destroyed.
            if (TFrmStatus* espera = InstanciaExistente(); espera && espera->isVisible())
                ui::presenter().hideWindow(*espera);
        });
    }
    return frm;
}

TFrmStatus* TFrmStatus::InstanciaExistente()
{
    return instancia();
}

QWidget* TFrmStatus::DefinirTela(QWidget* ATela)
{
    QWidget* anterior = telaDefinida();
    telaDefinida() = ATela;
    return anterior;
}

QWidget* TFrmStatus::TelaDaEspera()
{
    // Compares top-level windows, so a child widget of the wait window counts as the wait window
    // too. Without this test it could be chosen as its own parent.
    const auto propria = [](QWidget* w) { return w && w->window() == InstanciaExistente(); };
    if (QWidget* tela = telaDefinida())
        return tela->window();
    if (QWidget* modal = QApplication::activeModalWidget(); modal && !propria(modal))
        return modal;
    if (QWidget* ativa = QApplication::activeWindow(); ativa && !propria(ativa))
        return ativa;
    return nullptr;
}

void TFrmStatus::Sobre(QWidget* ATela)
{
    QWidget* janela = ATela ? ATela->window() : nullptr;
    // A window cannot be its own parent, and setting the same parent again would hide a window
    // that is already showing. No parent now and none asked for also counts as the same.
    if (janela == this || parentWidget() == janela)
        return;
    setParent(janela, windowFlags()); // hidden by the change; the caller shows it
}

void TFrmStatus::showEvent(QShowEvent* event)
{
    // Centred on the screen that waits, else on the screen.
    QRect area;
    if (const QWidget* dono = parentWidget())
        area = dono->window()->frameGeometry();
    else if (const QScreen* tela = screen())
        area = tela->availableGeometry();
    // Half the fixed size is taken off the centre: over a frame at 0,0 of 1000 x 600 the centre is
    // 499,299, so the window goes to 149,252.
    if (area.isValid())
        move(area.center() - QPoint(width() / 2, height() / 2));
    QWidget::showEvent(event);
}

} // namespace tolv::app
