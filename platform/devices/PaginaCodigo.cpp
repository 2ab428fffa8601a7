/*
 * Converts Unicode text to single-byte printer text and maps code pages to and from their numbers.
 * The coder picks one table per call and walks the UTF-16 text, copying ASCII directly and
 * searching the table's 128 entries for the rest. The returning overload only wraps the appending
 * one.
 */
#include "platform/devices/PaginaCodigo.h"

#include "platform/core/Errors.h"
#include "platform/devices/TabelasCodigo.h"

#include <QString>

namespace tolv::devices {

namespace {

const char16_t* tabela(TPosPaginaCodigo pagina)
{
    switch (pagina) {
    case TPosPaginaCodigo::pc437: return detail::kCp437;
    case TPosPaginaCodigo::pc850: return detail::kCp850;
    case TPosPaginaCodigo::pc852: return detail::kCp852;
    case TPosPaginaCodigo::pc860: return detail::kCp860;
    case TPosPaginaCodigo::pc1250: return detail::kCp1250;
    case TPosPaginaCodigo::pc1252: return detail::kCp1252;
    }
    // Reached only by a value outside the enumeration, which is then coded as 1252, matching
    // numeroPaginaCodigo.
    return detail::kCp1252;
}

char byteDe(char32_t ponto, const char16_t* t)
{
    if (ponto < 0x80)
        return static_cast<char>(ponto);
    if (ponto <= 0xFFFF) {
        // Entry i is the character of byte 0x80 + i, so a match at index 5 yields 0x85. Entries
        // are 16 bits wide, hence the range test before the search.
        for (int i = 0; i < 128; ++i)
            if (t[i] == ponto)
                return static_cast<char>(0x80 + i);
    }
    return '?';
}

} // namespace

int numeroPaginaCodigo(TPosPaginaCodigo pagina)
{
    switch (pagina) {
    case TPosPaginaCodigo::pc437: return 437;
    case TPosPaginaCodigo::pc850: return 850;
    case TPosPaginaCodigo::pc852: return 852;
    case TPosPaginaCodigo::pc860: return 860;
    case TPosPaginaCodigo::pc1250: return 1250;
    case TPosPaginaCodigo::pc1252: return 1252;
    }
    return 1252;
}

TPosPaginaCodigo paginaCodigoDeNumero(int numero)
{
    // Searches through numeroPaginaCodigo, so the numbers stand in one place; a new page must join
    // this list to be found.
    for (auto p : {TPosPaginaCodigo::pc437, TPosPaginaCodigo::pc850, TPosPaginaCodigo::pc852,
                   TPosPaginaCodigo::pc860, TPosPaginaCodigo::pc1250, TPosPaginaCodigo::pc1252})
        if (numeroPaginaCodigo(p) == numero)
            return p;
    throw core::ArgumentError(QStringLiteral("Página de código não suportada: %1.").arg(numero));
}

void codificarPagina(QStringView texto, TPosPaginaCodigo pagina, QByteArray& destino)
{
    const char16_t* t = tabela(pagina);
    const qsizetype n = texto.size();
    destino.reserve(destino.size() + n);
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = texto[i].unicode();
        if (c < 0x80) {
            destino.append(static_cast<char>(c));
            continue;
        }
        char32_t ponto = c;
        // A surrogate pair is one character and must give one "?", not two.
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(texto[i + 1].unicode())) {
            ponto = QChar::surrogateToUcs4(c, texto[i + 1].unicode());
            ++i;
        }
        destino.append(byteDe(ponto, t));
    }
}

QByteArray codificarPagina(QStringView texto, TPosPaginaCodigo pagina)
{
    QByteArray r;
    codificarPagina(texto, pagina, r);
    return r;
}

} // namespace tolv::devices
