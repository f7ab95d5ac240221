// Where the comparison of the lists looks at the listed files on disk: each
// folder is found once (without regard to case) and held open, each file is
// looked at by the lower-cased name the list gives, and only when no entry has
// that spelling is the folder read for another one (the exact lower-case
// spelling wins over others, as a listing of the folder would have it). A large
// list is looked at by a few threads at once ahead of the comparisons, which
// then take the sizes found.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace qxd {

inline constexpr long long kNotLooked = -2;
inline constexpr long long kNotThere = -1;  // not on disk as a file

class DiskFolder {
 public:
  DiskFolder() = default;
  DiskFolder(DiskFolder&& o) noexcept;
  DiskFolder& operator=(DiskFolder&& o) noexcept;
  DiskFolder(const DiskFolder&) = delete;
  DiskFolder& operator=(const DiskFolder&) = delete;
  ~DiskFolder() { Forget(); }

  // dataFolder + key found on disk, once until Forget.
  void Resolve(const std::string& dataFolder, const std::string& key);
  bool Found() const { return found_; }
  const std::string& Resolved() const { return resolved_; }
  // The size of the named file, or kNotThere.
  long long SizeOf(std::string_view name);
  // The same from any thread, but kNotLooked where another spelling would have to be looked for.
  long long QuickSize(std::string_view name) const;
  // Lets go of the open folder; it is opened again when asked.
  void Close();
  void Forget();

 private:
  bool looked_ = false;
  bool found_ = false;
  std::string resolved_;  // with "/" at the end
  int fd_ = -1;
  bool closed_ = false;  // Close was called: SizeOf opens the folder again
  std::optional<std::unordered_map<std::string, std::string>> otherSpellings_;
};

// Sizes of many files looked at by threads of their own into a table by row number.
class SizeLookers {
 public:
  struct Job {
    const DiskFolder* folder;
    std::uint32_t name, length, row;  // the name in names, the row number
  };
  ~SizeLookers() { Stop(); }
  // A table for rows sizes, and threads looking at the jobs' files (none
  // without jobs); names and the folders must stay as they are until Stop.
  void Start(std::vector<Job> jobs, const std::string* names, std::size_t rows);
  // kNotLooked when not (yet) looked at.
  long long Size(std::uint32_t row) const;
  void Set(std::uint32_t row, long long size);
  void Stop();

 private:
  void Work();
  std::vector<Job> jobs_;
  const std::string* names_ = nullptr;
  std::unique_ptr<std::atomic<long long>[]> sizes_;
  std::size_t rows_ = 0;
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

}  // namespace qxd
