#pragma once
// Shared by the toolbox's writers (sale items, money writes, NFC-e numbers); not for other code.
#include "app/utilitarios/Utilitarios.h"
#include "platform/core/Currency.h"
#include "platform/core/Errors.h"
#include "platform/db/DatabaseError.h"

#include <QString>
#include <exception>
#include <utility>

namespace tolv::app::escrita {

// Runs the body of an operation; a failure is reported under the operation's name
// (TratarErroSQL) and raised again as core::Error carrying the report's text. A lock conflict goes
// up as it is: the caller's transaction may run again once the other terminal is done.
template <typename Corpo>
auto relancarEmErro(const QString& operacao, Corpo&& corpo) -> decltype(corpo())
{
    try {
        return std::forward<Corpo>(corpo)();
    } catch (const db::DatabaseError& e) {
        if (e.isLockConflict())
            throw;
        throw core::Error(TUtilitarios::TratarErroSQL(operacao, e));
    } catch (const std::exception& e) {
        throw core::Error(TUtilitarios::TratarErroSQL(operacao, e));
    }
}

// a x b, and a percentage of a value, rounded once from the exact value (platform/core).
using core::produtoArredondado;
using core::percentualArredondado;

// The selected company's id (SessaoEmpresa).
int empresaAtual();

} // namespace tolv::app::escrita
