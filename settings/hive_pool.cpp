#include "settings/hive_pool.h"

#include <sys/stat.h>

#include <map>
#include <memory>

namespace qxd {

namespace {

struct Kept {
  std::unique_ptr<Hive> hive;
  HiveOptions options;
  bool fileThere = false;  // a read-only hive opened without its file reads as empty
  dev_t dev = 0;
  ino_t ino = 0;
};

std::map<std::string, Kept>& Pool() {
  static std::map<std::string, Kept> pool;
  return pool;
}

bool Serves(const Kept& kept, const HiveOptions& wanted, const struct stat* now) {
  if (!kept.hive) return false;
  if (kept.options.wal != wanted.wal || kept.options.busyTimeoutMs != wanted.busyTimeoutMs) return false;
  if (!wanted.readOnly && kept.options.readOnly) return false;
  if (!now) return !kept.fileThere;  // still no file, or the file went away under a writable connection
  return kept.fileThere && kept.dev == now->st_dev && kept.ino == now->st_ino;
}

}  // namespace

Hive& PooledHive(const std::string& path, const HiveOptions& options) {
  auto& pool = Pool();
  struct stat st {};
  const bool there = stat(path.c_str(), &st) == 0;
  const auto it = pool.find(path);
  if (it != pool.end() && Serves(it->second, options, there ? &st : nullptr)) return *it->second.hive;
  // A writable connection lost its file (removed by another program): the next one creates it again.
  if (it != pool.end()) pool.erase(it);

  Kept kept;
  kept.hive = std::make_unique<Hive>(path, options);
  kept.options = options;
  struct stat after {};
  kept.fileThere = stat(path.c_str(), &after) == 0;
  if (kept.fileThere) {
    kept.dev = after.st_dev;
    kept.ino = after.st_ino;
  }
  return *pool.insert_or_assign(path, std::move(kept)).first->second.hive;
}

void ClosePooledHives() { Pool().clear(); }

}  // namespace qxd
