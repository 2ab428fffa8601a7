#pragma once
// The small icons of the dashboard cards, drawn with QPainter paths (no icon font, nothing
// fetched): a cart, a barcode, an archive box, a warning triangle and the up and down arrows.
#include <QColor>
#include <QWidget>

namespace tolv::ui {

class TIconePainel : public QWidget
{
    Q_OBJECT

public:
    enum class TIcone { Carrinho, CodigoBarras, Arquivo, Alerta, SetaCima, SetaBaixo };

    explicit TIconePainel(TIcone AIcone, QWidget* parent = nullptr, int ATamanho = 14);

    TIcone Icone() const { return FIcone; }
    // The drawing colour; an invalid colour follows the palette's text colour.
    void setCor(const QColor& ACor);
    QColor Cor() const { return FCor; }

    QSize sizeHint() const override { return {FTamanho, FTamanho}; }

protected:
    void paintEvent(QPaintEvent* AEvento) override;

private:
    TIcone FIcone;
    int FTamanho;
    QColor FCor;
};

} // namespace tolv::ui
