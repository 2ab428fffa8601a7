#pragma once
// The clock the fiscal documents read their emission and exit times from. It is the computer's
// clock unless a test installs another, so a document composed again can be made to fall in
// another second without waiting for one.
#include <QDateTime>

namespace tolv::core {

using RelogioFn = QDateTime (*)();

// The current time as the installed clock gives it (the computer's by default).
QDateTime Agora();

// Installs (or, with null, removes) the process's clock; answers the one it replaces.
RelogioFn DefinirRelogio(RelogioFn aRelogio);

} // namespace tolv::core
