/*
 * Draws one small square icon with QPainter, at a size fixed on construction. The icon kind is
 * also set once; only the colour can change later, and changing it schedules a repaint. Painting
 * resolves the colour, scales a 16-unit grid to the widget, then strokes or fills the shape for
 * the kind.
 */
#include "platform/ui/IconePainel.h"

#include <QPainter>
#include <QPainterPath>

namespace tolv::ui {

TIconePainel::TIconePainel(TIcone AIcone, QWidget* parent, int ATamanho)
    : QWidget(parent), FIcone(AIcone), FTamanho(ATamanho)
{
    setFixedSize(ATamanho, ATamanho);
}

void TIconePainel::setCor(const QColor& ACor)
{
    FCor = ACor;
    update();
}

void TIconePainel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor cor = FCor.isValid() ? FCor : palette().color(foregroundRole());
    const double t = FTamanho;
    // Drawn on a 16×16 grid.
    p.scale(t / 16.0, t / 16.0);
    // The pen width is in grid units and scales with the icon: at size 14 the factor is 0.875, so
    // 1.6 becomes 1.4 px.
    p.setPen(QPen(cor, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (FIcone) {
    case TIcone::Carrinho: {
        QPainterPath c;
        c.moveTo(1, 2);
        c.lineTo(3.5, 2);
        c.lineTo(5, 10);
        c.lineTo(13, 10);
        c.lineTo(14.5, 4.5);
        c.lineTo(4, 4.5);
        p.drawPath(c);
        // Filling starts only after the outline is drawn; QPainter would otherwise fill the open
        // path as if it were closed.
        p.setBrush(cor);
        p.drawEllipse(QPointF(6, 13), 1.3, 1.3);
        p.drawEllipse(QPointF(12, 13), 1.3, 1.3);
        break;
    }
    case TIcone::CodigoBarras:
        // Without a pen the bars keep their exact widths; a 1.6 outline would add 0.8 on each side
        // and close the 1.0 gap between the first two.
        p.setPen(Qt::NoPen);
        p.setBrush(cor);
        for (const auto& [x, w] : {std::pair{1.0, 1.5}, {3.5, 0.8}, {5.3, 1.8}, {8.0, 0.8}, {9.8, 1.5}, {12.3, 0.8}, {14.0, 1.2}})
            p.drawRect(QRectF(x, 2.5, w, 11));
        break;
    case TIcone::Arquivo:
        p.drawRect(QRectF(1.5, 2.5, 13, 3.5));
        p.drawRect(QRectF(2.5, 6, 11, 8));
        p.drawLine(QPointF(6, 8.5), QPointF(10, 8.5));
        break;
    case TIcone::Alerta: {
        QPainterPath tri;
        tri.moveTo(8, 1.5);
        tri.lineTo(15, 14.5);
        tri.lineTo(1, 14.5);
        tri.closeSubpath();
        p.drawPath(tri);
        p.drawLine(QPointF(8, 6), QPointF(8, 10));
        p.setBrush(cor);
        p.drawEllipse(QPointF(8, 12.3), 0.6, 0.6);
        break;
    }
    case TIcone::SetaCima:
        p.drawPolyline(QPolygonF({QPointF(3, 11), QPointF(8, 5), QPointF(13, 11)}));
        break;
    case TIcone::SetaBaixo:
        p.drawPolyline(QPolygonF({QPointF(3, 5), QPointF(8, 11), QPointF(13, 5)}));
        break;
    }
}

} // namespace tolv::ui
