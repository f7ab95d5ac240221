// A settings hive: a tree of keys addressed by registry paths
// ("Software\VB and VBA Program Settings\QX\Mainte"), each key holding named
// text values or 32-bit number values. Key and value names compare without
// regard to case and keep the spelling they were created with.
//
// The hive is one SQLite file that several processes read and write at once:
// write-ahead log, a busy wait for the other writers, and one transaction per
// write, so no write of another process is lost. A damaged file, a file locked
// beyond the wait, or a folder that cannot be created throws RuntimeError;
// nothing here ends the process.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace qxd {

// Value kinds, numbered as the registry numbers them (REG_SZ, REG_DWORD).
enum class HiveKind : int { Text = 1, Number = 4 };

struct HiveValue {
  std::string name;
  HiveKind kind = HiveKind::Text;
  std::string text;          // Text
  std::uint32_t number = 0;  // Number

  // The data as text: the text, or the number in decimal.
  std::string DataText() const;
};

struct HiveOptions {
  bool readOnly = false;     // never creates or changes the file; a missing file reads as an empty hive
  bool wal = true;           // write-ahead log; off gives a rollback journal (readers need no write access)
  int busyTimeoutMs = 5000;  // how long to wait for another process that holds the file
};

// A key path with its separators "\" tidied: leading and trailing "\" removed.
// An empty component inside ("A\\B") is an invalid argument (error 5).
std::string NormalizeKeyPath(const std::string& path);

class Hive {
 public:
  // Opens (read-write: creates, with its folders) the hive file at path.
  explicit Hive(std::string path, HiveOptions options = {});
  ~Hive();
  Hive(const Hive&) = delete;
  Hive& operator=(const Hive&) = delete;

  const std::string& Path() const { return path_; }
  // Whether the connection reads and writes through the write-ahead log (its
  // locks on the file then last as long as the connection).
  bool UsesWal();

  // The value name of key (name "" is the key's default value); nullopt when
  // the key or the value does not exist.
  std::optional<HiveValue> Read(const std::string& key, const std::string& name);
  // Write a value, creating the key and the keys above it.
  void WriteText(const std::string& key, const std::string& name, const std::string& text);
  void WriteNumber(const std::string& key, const std::string& name, std::uint32_t number);
  // Creates the key and the keys above it (nothing when it exists).
  void CreateKey(const std::string& key);
  // Removes one value; false when there was none.
  bool DeleteValue(const std::string& key, const std::string& name);
  // Removes the key with all its sub-keys and values; false when there was no such key.
  bool DeleteKey(const std::string& key);

  bool KeyExists(const std::string& key);
  // The direct sub-keys of key ("" is the top), by name without regard to case.
  std::vector<std::string> SubKeys(const std::string& key);
  // The values of key, by name without regard to case.
  std::vector<HiveValue> Values(const std::string& key);
  // The spelling of key as created; "" when it does not exist.
  std::string KeySpelling(const std::string& key);

 private:
  void Write(const std::string& key, const HiveValue& value);  // value.name names the value
  void RequireWritable() const;
  bool Ready();  // false for a read-only hive without file or tables

  std::string path_;
  HiveOptions options_;
  sqlite3* db_ = nullptr;
  bool hasTables_ = false;
};

}  // namespace qxd
