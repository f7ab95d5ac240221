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

// A file of the list: its lower-cased name in a buffer of names, what the list
// gives, and its size on disk once looked at (read and written atomically
// while lookers run).
struct ListedFile {
  std::uint32_t name = 0, length = 0;
  long long onDisk = kNotLooked;
  double date = 0;  // VbDate
  long long size = 0;

  long long OnDisk() const;
  void SetOnDisk(long long size);  // kept unless not looked at yet
};

// Sizes of many files looked at by threads of their own.
class SizeLookers {
 public:
  struct Chunk {
    const DiskFolder* folder;
    ListedFile* first;
    std::size_t count;
  };
  ~SizeLookers() { Stop(); }
  // Starts threads looking at the chunks' files; names, the folders and the
  // files must stay as they are until Stop.
  void Start(std::vector<Chunk> chunks, const std::string* names);
  void Stop();

 private:
  void Work();
  std::vector<Chunk> chunks_;
  const std::string* names_ = nullptr;
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

}  // namespace qxd
