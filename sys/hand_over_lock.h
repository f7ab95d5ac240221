// The maintenance handed on to a program the tool starts (the detail-settings
// program, the system updater, the relaunch): a flock on "qxd.handover" of the
// installation whose open file the started program inherits and passes on to
// the tool it starts again ("qxd -1", "qxd -3"). The kernel keeps the lock
// exactly as long as one of them lives, so while the instance lock is free
// during a hand-over a new start still sees the maintenance in progress, and
// a hand-over whose programs all died leaves nothing behind.
#pragma once

#include <string>

namespace qxd {

// At start-up: takes over the hand-over file of appDir when this process
// inherited it from the program that carried the maintenance; true when it did.
bool HandOverAdopt(const std::string& appDir);
// Whether this process carries a handed-on maintenance (adopted, or begun here).
bool HandOverCarried();

enum class HandOverState {
  Free,        // no other program carries a maintenance of the installation
  InProgress,  // a program started for a maintenance still carries it
  Unknown,     // the file cannot be opened or locked
};
// Whether a program other than this process carries a maintenance of appDir.
HandOverState HandOverProbe(const std::string& appDir);

// Before starting the program that carries the maintenance on: the lock,
// taken here unless this process carries it already; the descriptor the
// program is to inherit, or -1 when the lock could not be had.
int HandOverBegin(const std::string& appDir);
// Closes this process's descriptor (the maintenance has ended here, or a
// test starts afresh). The lock goes when no started program holds it either.
void HandOverForget();

// For the suite's programs: a descriptor of this process that refers to the
// hand-over file of appDir (inherited from the tool), or -1.
int HandOverDescriptorIn(const std::string& appDir);

}  // namespace qxd
