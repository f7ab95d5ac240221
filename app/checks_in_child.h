// Start-up's password checks in a child process, forked by the launcher while
// it is small and has no other thread. The derivations then run outside the
// process's address space: the loading of the program, which maps and
// protects memory for every library, does not stop at each change to have
// the processors running the checks' threads flush their address translations
// (threads beside the loading made it take twice as long). The child sends
// each pair's digest and answer through a pipe; no password leaves it.
#pragma once

#include <cstddef>
#include <functional>

namespace qxd {

// Forks the child, which runs start() (it starts checks ahead, as
// StartPasswordChecksAhead does), waits for those checks and sends their
// answers. False when no child could be made (start was not run).
bool StartChecksInChild(const std::function<void()>& start);

// The child's answer for a pair by its jet::AnswerKey: 1 right, 0 wrong, -1
// none. Answers are read as they come, so an ask waits until the child has
// given that one or ended; the ended child is collected. A jet::AnswerElsewhere.
int AnswerFromChild(const unsigned char* key, std::size_t size);

}  // namespace qxd
