#pragma once
// A number that moves every time the company session's settings are read anew (or cleared), and
// only then (app::TSessaoEmpresa): what was derived from them, such as the secrets opened with
// them, is still good while it stays.
#include <QtGlobal>

namespace tolv::app {

quint64 GeracaoDadosEmpresa();

} // namespace tolv::app
