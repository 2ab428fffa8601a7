#pragma once
// A read-only cell of a list grid (QTableWidget), its text on the left or, for numbers and money,
// on the right.
class QString;
class QTableWidgetItem;

namespace tolv::ui {

QTableWidgetItem* CelulaLeitura(const QString& ATexto, bool ADireita = false);

} // namespace tolv::ui
