#pragma once
// What the tests of the guard at the write share: a write that must be refused because the user was
// stopped (blocked, deactivated, a right taken away) after the screen's early check.
#include "app/telas/GuardaUsuario.h"

#include <QString>
#include <functional>
#include <gtest/gtest.h>

namespace tolv::test {

// Runs AEscrita, which must raise the guard's refusal with words containing APalavras.
inline void EsperarRecusaDoUsuario(const std::function<void()>& AEscrita,
                                   const QString& APalavras = QStringLiteral("está bloqueado"))
{
    try {
        AEscrita();
        ADD_FAILURE() << "gravou para um usuário recusado (" << APalavras.toStdString() << ")";
    } catch (const app::EUsuarioRecusado& recusa) {
        EXPECT_TRUE(recusa.message().contains(APalavras)) << recusa.message().toStdString();
    }
}

} // namespace tolv::test
