// The record locks by which SQLite's connections to a hive in write-ahead-log
// mode tell other processes that they use the file. Those locks belong to the
// process, not to the connection: any close() in the process of any other
// descriptor of the file (a folder browser reading the file to tell its type)
// drops them all, and the connection does not notice. Another program closing
// its connection then takes itself for the last one, checkpoints and deletes
// the -wal and -shm, and the connection left behind reads its own unlinked
// copy from then on: it misses every later write, and its writes are lost.
#pragma once

#include <sys/types.h>

namespace qxd {

struct FileId {
  dev_t dev = 0;
  ino_t ino = 0;
};

// Whether this process holds a connection's locks on the database file db and
// on its wal-index shm. False too when the system does not list its locks.
bool HoldsWalLocks(const FileId& db, const FileId& shm);

// Holds, on a descriptor of its own, a read lock on the database file at path
// that conflicts with a writer's lock of any connection, this process's
// included, so that a connection closed meanwhile cannot take itself for the
// last one. Its end drops every lock of the process on the file (the
// connection it guarded is closed by then).
class LastCloseGuard {
 public:
  enum class State { Held, OtherFile, Busy };  // OtherFile: the file at path is not db (or none)
  LastCloseGuard(const char* path, const FileId& db, int timeoutMs);
  ~LastCloseGuard();
  LastCloseGuard(const LastCloseGuard&) = delete;
  LastCloseGuard& operator=(const LastCloseGuard&) = delete;
  State state() const { return state_; }

 private:
  int fd_ = -1;
  State state_ = State::OtherFile;
};

}  // namespace qxd
