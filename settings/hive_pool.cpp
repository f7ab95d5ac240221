#include "settings/hive_pool.h"

#include <sys/stat.h>

#include <map>
#include <memory>

#include "platform/error.h"
#include "settings/hive_locks.h"

namespace qxd {

namespace {

struct Kept {
  std::unique_ptr<Hive> hive;
  HiveOptions options;
  bool fileThere = false;  // a read-only hive opened without its file reads as empty
  FileId file;
};

bool SameFile(const Kept& kept, const struct stat* now) {
  return kept.fileThere && now && kept.file.dev == now->st_dev && kept.file.ino == now->st_ino;
}

bool Serves(const Kept& kept, const HiveOptions& wanted, const struct stat* now) {
  if (!kept.hive) return false;
  if (kept.options.wal != wanted.wal || kept.options.busyTimeoutMs != wanted.busyTimeoutMs) return false;
  if (!wanted.readOnly && kept.options.readOnly) return false;
  if (!now) return !kept.fileThere;  // still no file, or the file went away under a writable connection
  return SameFile(kept, now);
}

// Whether the connection still holds the locks that make other programs see
// it; only a connection in write-ahead-log mode holds locks between uses.
bool LocksIntact(Kept& kept, const std::string& path) {
  if (!kept.fileThere) return true;
  try {
    if (!kept.hive->UsesWal()) return true;
  } catch (const RuntimeError&) {
    return false;
  }
  struct stat shm {};
  if (stat((path + "-shm").c_str(), &shm) != 0) return false;
  return HoldsWalLocks(kept.file, FileId{shm.st_dev, shm.st_ino});
}

// Ends a kept connection. One that may have lost its locks must not close as
// the last connection of the file, which checkpoints and deletes the -wal and
// -shm at the path, by now perhaps another connection's: the guard keeps it
// from that. One whose file is gone or replaced is left open, as its close
// could delete the new file's -wal and it holds nothing of that file.
void Retire(Kept& kept, const std::string& path, const struct stat* now, bool intact) {
  if (!kept.hive) return;
  if (!kept.fileThere) {
    kept.hive.reset();
  } else if (!SameFile(kept, now)) {
    static_cast<void>(kept.hive.release());
  } else if (intact) {
    kept.hive.reset();
  } else {
    const LastCloseGuard guard(path.c_str(), kept.file, kept.options.busyTimeoutMs);
    switch (guard.state()) {
      case LastCloseGuard::State::Held: kept.hive.reset(); break;
      case LastCloseGuard::State::OtherFile: static_cast<void>(kept.hive.release()); break;
      case LastCloseGuard::State::Busy:
        // Kept for the next use: a new connection to the same file would share its stale state.
        throw RuntimeError(err::kPermissionDenied, "設定ファイルは他のプログラムが使用中です。 (" + path + ")");
    }
  }
}

void RetireAll(std::map<std::string, Kept>& kept) {
  for (auto& [path, one] : kept) {
    struct stat st {};
    const bool there = stat(path.c_str(), &st) == 0;
    try {
      Retire(one, path, there ? &st : nullptr, LocksIntact(one, path));
    } catch (const RuntimeError&) {
      static_cast<void>(one.hive.release());  // busy beyond the wait: left to the end of the process
    }
  }
  kept.clear();
}

// The connections end as retired ones when the process ends, too.
struct KeptConnections {
  std::map<std::string, Kept> map;
  KeptConnections() = default;
  KeptConnections(const KeptConnections&) = delete;
  KeptConnections& operator=(const KeptConnections&) = delete;
  ~KeptConnections() { RetireAll(map); }
};

std::map<std::string, Kept>& Pool() {
  static KeptConnections pool;
  return pool.map;
}

}  // namespace

Hive& PooledHive(const std::string& path, const HiveOptions& options) {
  auto& pool = Pool();
  struct stat st {};
  const bool there = stat(path.c_str(), &st) == 0;
  const auto it = pool.find(path);
  if (it != pool.end()) {
    const bool serves = Serves(it->second, options, there ? &st : nullptr);
    const bool intact = LocksIntact(it->second, path);
    if (serves && intact) return *it->second.hive;
    Retire(it->second, path, there ? &st : nullptr, intact);
    pool.erase(it);
  }

  Kept kept;
  kept.hive = std::make_unique<Hive>(path, options);
  kept.options = options;
  struct stat after {};
  kept.fileThere = stat(path.c_str(), &after) == 0;
  if (kept.fileThere) kept.file = FileId{after.st_dev, after.st_ino};
  return *pool.insert_or_assign(path, std::move(kept)).first->second.hive;
}

void ClosePooledHives() { RetireAll(Pool()); }

}  // namespace qxd
