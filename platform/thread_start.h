// Threads that start at once beside a busy creator.
#pragma once

#include <functional>

namespace qxd {

// Runs work on a detached thread of its own; false when no thread could be
// made (work is then not run). A new thread can be placed on its creator's
// processor and wait there for milliseconds while the creator keeps running,
// so it is started on another of the processors the process may use, and may
// go to any of them once it runs.
bool StartThreadBeside(std::function<void()> work);

// The processors the process may run on (1 when that cannot be told).
int ProcessorsToRunOn();

}  // namespace qxd
