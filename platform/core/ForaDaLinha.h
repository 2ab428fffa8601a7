#pragma once
// Work that must not hold up the caller's thread (a screen's): run on a thread of its own while the
// caller's thread goes on with its events.
#include <functional>

namespace tolv::core {

// Runs ATrabalho on a thread of its own and returns once it is done; meanwhile this thread goes on
// with its events (what the work posts to objects of this thread runs here). A failure of the work
// is raised here. Without an application (no events to keep going) the work runs in place. When
// the program ends meanwhile, the rest of the work is waited for.
void ExecutarForaDaLinha(const std::function<void()>& ATrabalho);

} // namespace tolv::core
