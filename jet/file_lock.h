// How this process uses a database file: shared or exclusive, kept against
// other processes with a lock on the file itself, and the ".ldb" lock file that
// lies beside a database while it is open shared.
#pragma once

#include <memory>
#include <string>

namespace qxd::jet {

class FileHold {
 public:
  // Takes the file for one open database. Fails with 3045 when the file is
  // open exclusively elsewhere, or when exclusive is asked and it is open at
  // all. userName goes into this process's entry of the lock file.
  static std::shared_ptr<FileHold> Acquire(const std::string& path, const std::string& shownName, bool exclusive,
                                           const std::string& userName);
  ~FileHold();
  FileHold(const FileHold&) = delete;
  FileHold& operator=(const FileHold&) = delete;

  struct Entry;

 private:
  explicit FileHold(std::shared_ptr<Entry> entry, bool exclusive) : entry_(std::move(entry)), exclusive_(exclusive) {}
  std::shared_ptr<Entry> entry_;
  bool exclusive_;
};

// "<path minus its extension>.ldb": a name ending in a four-character
// extension (".mdb") loses those four characters.
std::string LockFilePath(const std::string& databasePath);

// Whether the lock file at ldbPath (found without regard to case) belongs to
// a program that still has its database open. Every holder keeps an operating
// system lock on the file while it is open, so a file whose holders are all
// gone (a program killed while it held the database) counts as absent and is
// removed at once. A file that cannot be looked into counts as held.
bool LockFileLive(const std::string& ldbPath);

}  // namespace qxd::jet
