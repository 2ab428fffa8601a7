#pragma once
// What runs before any box, dialog or file picker of the presenter shows, whichever presenter shows
// it (the program's or a test's): the program's wait window leaves the screen, so no box ever shows
// over or under a window that says an operation is still running. Every presenter calls
// antesDoModal() first in each call that waits for the user.
#include <functional>

namespace tolv::ui {

// One action for the process; empty sets none.
void definirAntesDoModal(std::function<void()> acao);
// Runs the action set, when one is set.
void antesDoModal();

} // namespace tolv::ui
