/*
 * Draws sample labels on a grey widget. MostrarPrevia copies the preview into FPrevia, and
 * sizeHint and paintEvent work from that copy alone, so a changed layout shows up only after
 * another MostrarPrevia call. Positions arrive already in pixels: each label in widget
 * coordinates, its texts and bars relative to the label's corner.
 */
#include "operations/etiquetas/PainelPreviaEtiqueta.h"

#include <QFont>
#include <QPaintEvent>
#include <QPainter>

namespace tolv::operations {

TPainelPreviaEtiqueta::TPainelPreviaEtiqueta(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette fundo = palette();
    fundo.setColor(QPalette::Window, QColor(0xE0, 0xE0, 0xE0));
    setPalette(fundo);
}

void TPainelPreviaEtiqueta::MostrarPrevia(const TPreviaEtiqueta& APrevia)
{
    FPrevia = APrevia;
    // FPrevia must already be replaced here, because sizeHint measures its labels.
    setMinimumSize(sizeHint()); // the scroll area around it scrolls to labels larger than it
    updateGeometry();
    update();
}

QSize TPainelPreviaEtiqueta::sizeHint() const
{
    // With no samples the rectangle stays null and the minimum of 300 × 100 applies.
    QRect tudo;
    for (const TAmostraEtiqueta& a : FPrevia.Amostras)
        tudo |= a.Painel;
    return QSize(std::max(tudo.right() + 10, 300), std::max(tudo.bottom() + 10, 100));
}

void TPainelPreviaEtiqueta::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    for (const TAmostraEtiqueta& amostra : FPrevia.Amostras) {
        p.save();
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.setBrush(Qt::white);
        // The outline pen adds a pixel to the right and bottom, so the rectangle shrinks by one to
        // stay inside the clip.
        p.drawRect(amostra.Painel.adjusted(0, 0, -1, -1));
        p.setClipRect(amostra.Painel);
        p.translate(amostra.Painel.topLeft());
        p.setPen(Qt::black);
        for (const TElementoPrevia& texto : amostra.Textos) {
            if (!texto.Visivel)
                continue;
            QFont fonte(QStringLiteral("Liberation Sans"));
            fonte.setPixelSize(std::max(texto.TamanhoFonte, 1));
            p.setFont(fonte);
            // Only the corner of Area counts, as a text's Area has no size.
            p.drawText(QRect(texto.Area.topLeft(), QSize(amostra.Painel.width(), amostra.Painel.height())),
                       Qt::AlignLeft | Qt::AlignTop, texto.Texto);
        }
        if (amostra.Barra.Visivel) {
            // Sample bars: a fixed pattern of thin and wide bars filling the barcode's rectangle.
            const QRect r = amostra.Barra.Area;
            // Even positions are bars and odd ones gaps; the even length keeps them alternating
            // when the pattern repeats.
            static const int padrao[] = {1, 1, 2, 1, 1, 3, 2, 1, 1, 2, 3, 1, 1, 1, 2, 2};
            int x = r.left();
            int i = 0;
            while (x < r.right()) {
                const int largura = padrao[i % int(std::size(padrao))];
                if (i % 2 == 0)
                    p.fillRect(QRect(x, r.top(), std::min(largura, r.right() - x + 1), r.height()), Qt::black);
                x += largura;
                ++i;
            }
        }
        p.restore();
    }
}

} // namespace tolv::operations
