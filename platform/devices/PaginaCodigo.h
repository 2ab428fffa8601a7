#pragma once
// The character tables of the printer code pages: Unicode text in, the printer's bytes out.
// ASCII passes unchanged; a character the page does not have becomes "?".
#include <QByteArray>
#include <QStringView>

namespace tolv::devices {

enum class TPosPaginaCodigo { pc437, pc850, pc852, pc860, pc1250, pc1252 };

// The page's number as printers and settings name it (437, 850, ..., 1252).
int numeroPaginaCodigo(TPosPaginaCodigo pagina);
// The page of a number; ArgumentError for a page without a table here.
TPosPaginaCodigo paginaCodigoDeNumero(int numero);

QByteArray codificarPagina(QStringView texto, TPosPaginaCodigo pagina);
// Appends the coded text to `destino` (no intermediate buffer).
void codificarPagina(QStringView texto, TPosPaginaCodigo pagina, QByteArray& destino);

} // namespace tolv::devices
