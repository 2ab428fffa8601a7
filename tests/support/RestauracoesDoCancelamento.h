#pragma once
// The restores a cancellation met again as SEFAZ's duplicate is tried against: SEFAZ registered
// it on 12/03/2025 and the books were then restored after it, never, or before it. Only after it
// was the customer paid back before these books, so only then is nothing handed back again.
#include <QDate>
#include <QDateTime>
#include <QTime>

#include <array>

namespace tolv::test {

struct RestauracaoDoCancelamento
{
    const char* caso;
    QDateTime restauracao; // when the books were restored; invalid: never
    bool jaDevolvido;      // the registration came before the restore
};

inline std::array<RestauracaoDoCancelamento, 3> RestauracoesDoCancelamento()
{
    return {{
        {"restaurado depois do cancelamento", QDateTime::currentDateTime(), true},
        {"nunca restaurado", {}, false},
        {"restaurado antes do cancelamento", QDateTime(QDate(2025, 3, 1), QTime(9, 0)), false},
    }};
}

} // namespace tolv::test
