#pragma once
// The generic lookups behind every fiscal code table. Each enumeration has one constant table of rows
// (member + code, or member + text); the named converters of the public headers are thin wrappers over
// these templates. Used by the code-table sources and by the tests; callers use the named converters.
//
// Two families:
//  - table-indexed: the rows are in declaration order, one per member; to text indexes by ordinal; from
//    text compares exactly (case-sensitive, no trimming) and the first equal row wins;
//  - pair list: the rows are in list order and may repeat a code or a member; from text ignores case,
//    the last equal row wins, a found flag tells whether any row matched and the first row's member is
//    the default; to text gives the code of the last row holding the member, or the empty text.
// A row whose code is null takes no part in a pair list (a member without a pair).
// Codes are plain ASCII; texts (printed descriptions) are UTF-8.
#include "fiscal/model/FiscalException.h"

#include <QLatin1StringView>
#include <QString>

#include <cstddef>
#include <span>

namespace tolv::fiscal::tabelas {

// One row of a table: a member and its code (or its printed text).
template <typename E>
struct Linha
{
    E membro;
    const char* texto;
};

template <typename E>
constexpr int ordinal(E valor) { return static_cast<int>(valor); }

// True when the rows are exactly the members 0..n-1 in declaration order (table-indexed tables).
template <typename R, std::size_t N>
constexpr bool porOrdem(const R (&t)[N])
{
    for (std::size_t i = 0; i < N; ++i)
        if (ordinal(t[i].membro) != static_cast<int>(i))
            return false;
    return true;
}

// True when every member 0..n-1 occurs in some row (pair lists; other rows, such as the not-informed
// marker, may follow).
template <typename R, std::size_t N>
constexpr bool cobreMembros(const R (&t)[N], int n)
{
    for (int m = 0; m < n; ++m) {
        bool achou = false;
        for (std::size_t i = 0; i < N && !achou; ++i)
            achou = ordinal(t[i].membro) == m;
        if (!achou)
            return false;
    }
    return true;
}

inline QString deCodigo(const char* codigo) { return QString::fromLatin1(codigo); }

// ---- table-indexed family ----

// The code (or text) at the member's ordinal; the empty text for a value outside the table.
template <typename R, typename E>
QString porOrdinal(std::span<const R> t, E valor, const char* R::*coluna)
{
    const int i = ordinal(valor);
    if (i < 0 || static_cast<std::size_t>(i) >= t.size() || !(t[i].*coluna))
        return {};
    return QString::fromUtf8(t[i].*coluna);
}

template <typename E>
QString porOrdinal(std::span<const Linha<E>> t, E valor)
{
    return porOrdinal(t, valor, &Linha<E>::texto);
}

// The first row whose code equals the text exactly.
template <typename R, typename E>
bool primeiroIgual(std::span<const R> t, const QString& texto, E& valor, const char* R::*coluna)
{
    for (const R& linha : t) {
        if (linha.*coluna && texto == QLatin1StringView(linha.*coluna)) {
            valor = linha.membro;
            return true;
        }
    }
    return false;
}

template <typename E>
bool primeiroIgual(std::span<const Linha<E>> t, const QString& texto, E& valor)
{
    return primeiroIgual(t, texto, valor, &Linha<E>::texto);
}

// As primeiroIgual, raising "Valor string inválido para <tipo>: <texto>" when nothing matches.
[[noreturn]] void lancarValorInvalido(const char* tipo, const QString& texto);

template <typename R, typename E = decltype(R::membro)>
E primeiroIgualOuErro(std::span<const R> t, const QString& texto, const char* tipo, const char* R::*coluna)
{
    E valor{};
    if (!primeiroIgual(t, texto, valor, coluna))
        lancarValorInvalido(tipo, texto);
    return valor;
}

template <typename E>
E primeiroIgualOuErro(std::span<const Linha<E>> t, const QString& texto, const char* tipo)
{
    return primeiroIgualOuErro(t, texto, tipo, &Linha<E>::texto);
}

// ---- pair-list family ----

// The member of the last row whose code equals the text ignoring case; ok tells whether any did.
// Without a match: the member of the first pair.
template <typename R, typename E = decltype(R::membro)>
E ultimoIgual(bool& ok, std::span<const R> t, const QString& texto, const char* R::*coluna)
{
    const R* achada = nullptr;
    const R* primeira = nullptr;
    for (const R& linha : t) {
        if (!(linha.*coluna))
            continue;
        if (!primeira)
            primeira = &linha;
        if (QString::compare(texto, QLatin1StringView(linha.*coluna), Qt::CaseInsensitive) == 0)
            achada = &linha;
    }
    ok = achada != nullptr;
    if (achada)
        return achada->membro;
    return primeira ? primeira->membro : E{};
}

template <typename E>
E ultimoIgual(bool& ok, std::span<const Linha<E>> t, const QString& texto)
{
    return ultimoIgual(ok, t, texto, &Linha<E>::texto);
}

// The code of the last row holding the member; the empty text when no row does.
template <typename R, typename E>
QString codigoDoUltimo(std::span<const R> t, E valor, const char* R::*coluna)
{
    const char* codigo = nullptr;
    for (const R& linha : t)
        if (linha.membro == valor && linha.*coluna)
            codigo = linha.*coluna;
    return codigo ? deCodigo(codigo) : QString();
}

template <typename E>
QString codigoDoUltimo(std::span<const Linha<E>> t, E valor)
{
    return codigoDoUltimo(t, valor, &Linha<E>::texto);
}

// ---- the tables ----
// tabela<E>() is the code table of E: in declaration order for the table-indexed enumerations, in list
// order for the pair-list ones. Tables with other rows or a second order have their own accessors
// (TabelasFiscais.h).
template <typename E>
std::span<const Linha<E>> tabela();

// descricoes<E>() is the printed-text table of E.
template <typename E>
std::span<const Linha<E>> descricoes();

} // namespace tolv::fiscal::tabelas
