/*
 * Clears only the editable flag, so the cell can still be selected; the caller hands the item to a
 * table, which then owns it.
 */
#include "platform/ui/CelulaLeitura.h"

#include <QTableWidgetItem>

namespace tolv::ui {

QTableWidgetItem* CelulaLeitura(const QString& ATexto, bool ADireita)
{
    auto* item = new QTableWidgetItem(ATexto);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    if (ADireita)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace tolv::ui
