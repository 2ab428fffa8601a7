#pragma once
// The program's shared cell painter for grids: every cell black text on white, a selected cell
// white text on RGB 62, 158, 255, whatever the grid's own colours (alternate rows, palette, the
// model's foreground and background); then the cell is drawn the default way with these colours.
// A screen installs it with one line:
//
//   grdItens->setItemDelegate(new ui::DesenharCelulaGrid(grdItens));
#include <QColor>
#include <QStyledItemDelegate>

namespace tolv::ui {

class DesenharCelulaGrid : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static inline const QColor Fonte{0, 0, 0};
    static inline const QColor Fundo{255, 255, 255};
    static inline const QColor FonteSelecionada{255, 255, 255};
    static inline const QColor FundoSelecionado{62, 158, 255};

    explicit DesenharCelulaGrid(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace tolv::ui
