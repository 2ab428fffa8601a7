/*
 * Draws a rounded box with a soft shadow whose colours, text alignment and hover lift follow from
 * its class list. The widget is larger than the box: AreaCaixa() gives the painted part and
 * AplicarMargens() the matching contents margins, both computed from FElevado and FEstreito. Code
 * that changes either flag must therefore call AplicarMargens() and update(), as the hover
 * handlers and setEstreito() do.
 */
#include "platform/ui/CaixaPainel.h"

#include <QPainter>
#include <QPainterPath>

namespace tolv::ui {

namespace {

// Room kept around the box for its shadow and for the lift.
constexpr int MargemLado = 3;
constexpr int MargemTopo = TCaixaPainel::Elevacao + 1;
// Lifted, the lowest shadow layer ends 6 - 2 + 3 = 7px below the resting box.
constexpr int MargemBase = 7;
constexpr int MargemEstreita = 16; // 1rem

} // namespace

TCaixaPainel::TCaixaPainel(const QStringList& AClasses, QWidget* parent) : QFrame(parent), FClasses(AClasses)
{
    setFrameShape(QFrame::NoFrame);
    setAttribute(Qt::WA_Hover, TemClasse(QStringLiteral("box")));
    QPalette cores = palette();
    cores.setColor(QPalette::WindowText, CorTexto());
    cores.setColor(QPalette::Text, CorTexto());
    setPalette(cores);
    AplicarMargens();
}

bool TCaixaPainel::Centralizado() const
{
    return (TemClasse(QStringLiteral("box")) || TemClasse(QStringLiteral("box2"))) && !TemClasse(QStringLiteral("box3"));
}

QColor TCaixaPainel::CorFundo() const
{
    if (TemClasse(QStringLiteral("primary")))
        return QColor(QStringLiteral("#005a92"));
    if (TemClasse(QStringLiteral("secundary")))
        return QColor(QStringLiteral("#09b7d3"));
    return Qt::white;
}

QColor TCaixaPainel::CorTexto() const
{
    if (TemClasse(QStringLiteral("primary")) || TemClasse(QStringLiteral("secundary")))
        return QColor(QStringLiteral("#FFFFFF"));
    return QColor(QStringLiteral("#585858"));
}

void TCaixaPainel::setEstreito(bool AEstreito)
{
    if (FEstreito == AEstreito)
        return;
    FEstreito = AEstreito;
    AplicarMargens();
    update();
}

QRect TCaixaPainel::AreaCaixa() const
{
    // A 200x100 widget paints a 194x90 box at (3,3); lifted it sits at (3,1), and when narrow it
    // is 74 high.
    QRect area = rect().adjusted(MargemLado, MargemTopo, -MargemLado, -(MargemBase + (FEstreito ? MargemEstreita : 0)));
    if (FElevado)
        area.translate(0, -Elevacao);
    return area;
}

void TCaixaPainel::AplicarMargens()
{
    const int lift = FElevado ? Elevacao : 0;
    // box and graphic both pad by 1rem; together they still pad by 1rem.
    const int p = Preenchimento;
    // Lifting takes 2px from the top margin (19 to 17) and adds them at the bottom (23 to 25), so
    // the contents move with the box without changing size.
    setContentsMargins(MargemLado + p, MargemTopo + p - lift, MargemLado + p,
                       MargemBase + (FEstreito ? MargemEstreita : 0) + p + lift);
}

void TCaixaPainel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect caixa = AreaCaixa();
    // The shadow: a few soft layers below the box, deeper while lifted.
    const int deslocamento = FElevado ? 6 : 4;
    const int desfoque = FElevado ? 12 : 6;
    const double alfa = FElevado ? 0.15 : 0.10;
    p.setPen(Qt::NoPen);
    // The layers overlap near the box and thin out at the edge. At rest 3 layers of alpha 8 come
    // near the 10% of alfa; lifted, 6 of alpha 6 come near its 15%.
    for (int i = desfoque / 2; i >= 1; --i) {
        QColor sombra(0, 0, 0, int(255 * alfa * 2 / desfoque));
        p.setBrush(sombra);
        p.drawRoundedRect(QRectF(caixa).translated(0, deslocamento).adjusted(-i / 2.0, -i / 2.0, i / 2.0, i / 2.0),
                          Raio + i / 2.0, Raio + i / 2.0);
    }
    p.setBrush(CorFundo());
    p.drawRoundedRect(QRectF(caixa), Raio, Raio);
}

void TCaixaPainel::enterEvent(QEnterEvent* AEvento)
{
    QFrame::enterEvent(AEvento);
    if (!TemClasse(QStringLiteral("box")) || FElevado)
        return;
    FElevado = true;
    AplicarMargens();
    update();
}

void TCaixaPainel::leaveEvent(QEvent* AEvento)
{
    QFrame::leaveEvent(AEvento);
    if (!FElevado)
        return;
    FElevado = false;
    AplicarMargens();
    update();
}

} // namespace tolv::ui
