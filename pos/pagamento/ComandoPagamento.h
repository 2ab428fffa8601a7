#pragma once
// A command of a payment dialog (a key or a button): an error it raises is logged and shown in
// Portuguese and the dialog stays as it was.
#include "app/log/SistemaMensagens.h"

#include <exception>
#include <utility>

namespace tolv::pos {

template <typename F>
void ExecutarComando(const QString& aContexto, F&& aComando)
{
    try {
        std::forward<F>(aComando)();
    } catch (const std::exception& erro) {
        app::TSistemaMensagens::TratarErro(erro, aContexto);
    }
}

} // namespace tolv::pos
