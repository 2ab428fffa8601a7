#include "platform/ui/DesenharCelulaGrid.h"

#include <QApplication>
#include <QPainter>

namespace tolv::ui {

void DesenharCelulaGrid::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem celula(option);
    initStyleOption(&celula, index);

    const bool selecionada = celula.state.testFlag(QStyle::State_Selected);
    const QColor& fonte = selecionada ? FonteSelecionada : Fonte;
    const QColor& fundo = selecionada ? FundoSelecionado : Fundo;

    // The cell's own background covers what the grid drew under it (an alternate row colour); the
    // style then draws no selection of its own, so the colours are these on every style.
    painter->fillRect(celula.rect, fundo);
    celula.backgroundBrush = fundo;
    celula.state.setFlag(QStyle::State_Selected, false);
    for (const auto grupo : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        celula.palette.setColor(grupo, QPalette::Text, fonte);
        celula.palette.setColor(grupo, QPalette::WindowText, fonte);
        celula.palette.setColor(grupo, QPalette::HighlightedText, fonte);
        celula.palette.setColor(grupo, QPalette::Highlight, fundo);
        celula.palette.setColor(grupo, QPalette::Base, fundo);
        celula.palette.setColor(grupo, QPalette::AlternateBase, fundo);
    }

    // initStyleOption has already been applied; the base class would apply it again and bring
    // back the model's colours, so draw through the style directly.
    const QWidget* grade = celula.widget;
    QStyle* estilo = grade ? grade->style() : QApplication::style();
    estilo->drawControl(QStyle::CE_ItemViewItem, &celula, painter, grade);
}

} // namespace tolv::ui
