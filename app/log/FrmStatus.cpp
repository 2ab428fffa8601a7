#include "app/log/FrmStatus.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>

namespace tolv::app {

namespace {

QPointer<TFrmStatus>& instancia()
{
    static QPointer<TFrmStatus> frm;
    return frm;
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
    if (!frm)
        frm = new TFrmStatus;
    return frm;
}

TFrmStatus* TFrmStatus::InstanciaExistente()
{
    return instancia();
}

void TFrmStatus::showEvent(QShowEvent* event)
{
    if (const QScreen* tela = screen()) {
        const QRect area = tela->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    QWidget::showEvent(event);
}

} // namespace tolv::app
