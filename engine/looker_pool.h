// The threads that look at a large list's files on disk, kept for the life of
// the process: starting a few threads for each detection cost as much as a
// twentieth of a small one. A process made by fork has none of its parent's
// threads and starts its own.
#pragma once

#include <functional>

namespace qxd {

// Starts the threads now, without waiting for them (the first starts the
// others), so that they are there when work comes.
void PrepareLookerThreads();

// Runs work on each of the threads at once and returns at once; false when no
// thread could be started (the work is not run then).
bool RunOnLookerThreads(std::function<void()> work);

// Waits until every thread is done with the work last run.
void WaitForLookerThreads();

}  // namespace qxd
