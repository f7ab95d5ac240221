// Where the comparison of the lists looks at the listed files on disk: each
// folder is found once (without regard to case) and held open, each file is
// looked at by the lower-cased name the list gives, and only when no entry has
// that spelling is the folder read for another one (the exact lower-case
// spelling wins over others, as a listing of the folder would have it). The
// folders are looked up from the data folder held open, not by their whole
// path. A large list is looked at by a few threads at once ahead of the
// comparisons, which then take the sizes found.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qxd {

inline constexpr long long kNotLooked = -2;
inline constexpr long long kNotThere = -1;  // not on disk as a file

// The data folder held open, for looking up its folders and files from it.
class DataFolder {
 public:
  DataFolder() = default;
  DataFolder(const DataFolder&) = delete;
  DataFolder& operator=(const DataFolder&) = delete;
  ~DataFolder() { Close(); }
  // Opened when first asked for after Use or Close; -1 when it cannot be.
  int Fd();
  void Use(const std::string& path);
  void Close();

 private:
  std::string path_;
  int fd_ = -1;
  bool tried_ = false;
};

// Whether key (a folder as the list names it) can be looked up from the data folder held open.
bool RelativeKey(const std::string& key);

class DiskFolder {
 public:
  DiskFolder() = default;
  DiskFolder(DiskFolder&& o) noexcept;
  DiskFolder& operator=(DiskFolder&& o) noexcept;
  DiskFolder(const DiskFolder&) = delete;
  DiskFolder& operator=(const DiskFolder&) = delete;
  ~DiskFolder() { Forget(); }

  // dataFolder + key found on disk, once until Forget; base is the data folder
  // held open (or -1), from which a folder found as written is opened.
  void Resolve(const std::string& dataFolder, const std::string& key, int base);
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

// Sizes of many files looked at by the looker threads (engine/looker_pool.h).
class SizeLookers {
 public:
  // Files of one folder, named by its key (RelativeKey) under the data folder.
  struct Chunk {
    const std::string* key;
    ListedFile* first;
    std::size_t count;
  };
  ~SizeLookers() { Stop(); }
  // Starts threads looking at the chunks' files from the data folder held open
  // as base (each opens the chunk's folder as written; a folder or file of
  // another spelling is left to the comparison); base, the keys, names and the
  // files must stay as they are until Stop.
  void Start(std::vector<Chunk> chunks, const std::string* names, int base);
  void Stop();

 private:
  void Work();
  std::vector<Chunk> chunks_;
  const std::string* names_ = nullptr;
  int base_ = -1;
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> stop_{false};
  bool running_ = false;  // on the looker threads
};

}  // namespace qxd
