/*
 * Sorts an exception into one TClasseErro, trying casts first and words of the message only when
 * no cast matched. The first match wins, so the order of the tests decides the result. The message
 * that feeds the word tests and the readable class name are also offered on their own.
 */
#include "app/log/ClassificacaoErros.h"

#include "platform/core/Errors.h"
#include "platform/db/DatabaseError.h"

#include <cxxabi.h>
#include <cstdlib>
#include <filesystem>
#include <ios>
#include <memory>
#include <new>
#include <typeinfo>

namespace tolv::app {

namespace {

template <typename T>
bool eh(const std::exception& erro)
{
    // The pointer form of the cast gives null on a mismatch, where the reference form would throw.
    return dynamic_cast<const T*>(&erro) != nullptr;
}

} // namespace

TClasseErro ClassificarErro(const std::exception& erro)
{
    if (eh<db::DatabaseError>(erro))
        return TClasseErro::BancoDados;
    if (eh<core::ConversionError>(erro))
        return TClasseErro::Conversao;
    if (eh<core::FileError>(erro) || eh<std::ios_base::failure>(erro) || eh<std::filesystem::filesystem_error>(erro))
        return TClasseErro::EntradaSaida;
    if (eh<std::bad_alloc>(erro))
        return TClasseErro::Memoria;
    if (eh<core::InvalidOperation>(erro))
        return TClasseErro::OperacaoInvalida;
    if (eh<core::ArgumentError>(erro))
        return TClasseErro::Argumento;
    // A std::runtime_error saying "connection timeout" gives Conexao, because that test comes
    // before the timeout one.
    const QString mensagem = MensagemDoErro(erro);
    if (mensagem.contains(QLatin1String("connection"), Qt::CaseInsensitive)
        || mensagem.contains(QStringLiteral("conexão"), Qt::CaseInsensitive))
        return TClasseErro::Conexao;
    if (mensagem.contains(QLatin1String("timeout"), Qt::CaseInsensitive))
        return TClasseErro::TempoLimite;
    if (mensagem.contains(QLatin1String("permission"), Qt::CaseInsensitive)
        || mensagem.contains(QStringLiteral("permissão"), Qt::CaseInsensitive))
        return TClasseErro::Permissao;
    return TClasseErro::Outro;
}

QString MensagemDoErro(const std::exception& erro)
{
    return core::messageOf(erro);
}

QString NomeClasseErro(const std::exception& erro)
{
    const char* bruto = typeid(erro).name();
    int estado = 0;
    // The demangled name is allocated with malloc, so it must be released with std::free, not
    // delete. If demangling fails, the raw name is returned.
    std::unique_ptr<char, void (*)(void*)> legivel(abi::__cxa_demangle(bruto, nullptr, nullptr, &estado), std::free);
    return QString::fromLatin1(estado == 0 && legivel ? legivel.get() : bruto);
}

} // namespace tolv::app
