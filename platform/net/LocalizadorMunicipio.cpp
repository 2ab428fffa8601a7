/*
 * Keeps the process-wide pair of municipality queries behind a mutex and runs them for the
 * lookups, answering 0 when no query is registered.
 */
#include "platform/net/LocalizadorMunicipio.h"

#include "platform/core/Errors.h"

#include <exception>
#include <mutex>

namespace tolv::net {

namespace {

std::mutex& localizadorMutex()
{
    static std::mutex m;
    return m;
}

TLocalizadorMunicipio& localizadorAtual()
{
    // Built on the first call, so a registration made during static initialisation already finds
    // it constructed.
    static TLocalizadorMunicipio localizador;
    return localizador;
}

} // namespace

void DefinirLocalizadorMunicipio(TLocalizadorMunicipio localizador)
{
    const std::lock_guard lock(localizadorMutex());
    localizadorAtual() = std::move(localizador);
}

TLocalizadorMunicipio LocalizadorMunicipio()
{
    // The copy is taken under the lock and used after it, so a slow query does not hold up a new
    // registration.
    const std::lock_guard lock(localizadorMutex());
    return localizadorAtual();
}

namespace detail {

int BuscarIDCidadePorIBGE(const QString& codigoIbge)
{
    const QString codigo = codigoIbge.trimmed();
    if (codigo.isEmpty())
        return 0;
    bool ok = false;
    // Text that is no number, such as "12a", is looked up as code 0.
    int valor = codigo.toInt(&ok);
    if (!ok)
        valor = 0;
    const TLocalizadorMunicipio localizador = LocalizadorMunicipio();
    if (!localizador.PorIBGE)
        return 0;
    try {
        return localizador.PorIBGE(valor);
    } catch (const std::exception& e) {
        throw core::Error(QStringLiteral("Erro ao buscar ID da cidade por IBGE: ") + core::messageOf(e));
    }
}

int BuscarIDCidadePorNome(const QString& nome, const QString& uf)
{
    const TLocalizadorMunicipio localizador = LocalizadorMunicipio();
    if (!localizador.PorNome)
        return 0;
    try {
        return localizador.PorNome(nome.trimmed().toUpper(), uf.trimmed().toUpper());
    } catch (const std::exception& e) {
        throw core::Error(QStringLiteral("Erro ao buscar ID da cidade: ") + core::messageOf(e));
    }
}

} // namespace detail

} // namespace tolv::net
