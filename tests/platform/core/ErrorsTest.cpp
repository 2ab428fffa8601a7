#include "platform/core/Errors.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(Errors, MessageOfAnyFailureForTheUser)
{
    // The program's own errors give their message (also through a derived class); other
    // exceptions give what() read as UTF-8.
    const tolv::core::ArgumentError own(QStringLiteral("Código de UF inválido: 99"));
    const std::runtime_error foreign("falha na conexão");
    const std::logic_error empty("");
    EXPECT_EQ(tolv::core::messageOf(own), QStringLiteral("Código de UF inválido: 99"));
    EXPECT_EQ(tolv::core::messageOf(foreign), QStringLiteral("falha na conexão"));
    EXPECT_EQ(tolv::core::messageOf(empty), QString());
}

} // namespace
