#include "settings/hive_pool.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "tests/support/temp_dir.h"

namespace qxd::test {
namespace {

constexpr const char* kKey = "Software\\QX\\Mainte";

std::string TextOf(Hive& hive, const std::string& name) {
  const auto v = hive.Read(kKey, name);
  return v ? v->text : "<none>";
}

// Runs the admin tool, another program of the suite, on the hive file; gives
// its exit code and what it printed.
std::pair<int, std::string> Qxreg(const std::vector<std::string>& args) {
  std::string cmd = QXREG_PATH;
  for (const auto& a : args) {
    std::string q = "'";
    for (char c : a) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    cmd += " " + q + "'";
  }
  std::string out;
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return {-1, out};
  std::array<char, 512> buf;
  std::size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  const int status = pclose(p);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// Drops the process's locks on the hive as other code of the process does by
// opening and closing its files.
void LookAtTheFiles(const std::string& path) {
  for (const char* suffix : {"", "-shm", "-wal"}) {
    std::ifstream look(path + suffix, std::ios::binary);
    look.get();
  }
}

HiveOptions ReadOnly() {
  HiveOptions o;
  o.readOnly = true;
  return o;
}

// The kept connection is one object, and what other connections (other
// programs) commit meanwhile reaches it: written values, a file made after a
// read of the missing file, a file replaced or removed.
TEST(HivePoolTest, OneConnectionPerFileThatSeesEveryOtherWriter) {
  TempDir dir;
  const std::string path = dir / "sub/hive.db";

  Hive& missing = PooledHive(path, ReadOnly());
  EXPECT_EQ(TextOf(missing, "a"), "<none>");
  EXPECT_FALSE(std::filesystem::exists(path));
  { Hive(path).WriteText(kKey, "a", "other program"); }
  EXPECT_EQ(TextOf(PooledHive(path, ReadOnly()), "a"), "other program");

  Hive& writer = PooledHive(path);
  writer.WriteText(kKey, "b", "mine");
  EXPECT_EQ(&PooledHive(path, ReadOnly()), &writer);  // a read takes the writable connection
  EXPECT_EQ(&PooledHive(path), &writer);
  Hive other(path);
  other.WriteText(kKey, "a", "changed");
  other.DeleteValue(kKey, "b");
  EXPECT_EQ(TextOf(PooledHive(path), "a"), "changed");
  EXPECT_EQ(TextOf(PooledHive(path), "b"), "<none>");

  // Replaced by a new file of the same name.
  std::filesystem::remove(path);
  std::filesystem::remove(path + "-wal");
  std::filesystem::remove(path + "-shm");
  { Hive(path).WriteText(kKey, "a", "new file"); }
  EXPECT_EQ(TextOf(PooledHive(path, ReadOnly()), "a"), "new file");

  // Removed: a write makes it again, a read of the missing file is empty.
  std::filesystem::remove_all(dir / "sub");
  EXPECT_EQ(TextOf(PooledHive(path, ReadOnly()), "a"), "<none>");
  PooledHive(path).WriteText(kKey, "c", "again");
  Hive check(path);
  EXPECT_EQ(TextOf(check, "c"), "again");
  ClosePooledHives();
}

// A read-only connection kept on an empty file sees the hive once another program made it.
TEST(HivePoolTest, AReaderKeptOnAnEmptyFileSeesTheTablesMadeLater) {
  TempDir dir;
  const std::string path = dir / "hive.db";
  WriteFile(path, "");
  EXPECT_EQ(TextOf(PooledHive(path, ReadOnly()), "a"), "<none>");
  { Hive(path).WriteText(kKey, "a", "made"); }
  EXPECT_EQ(TextOf(PooledHive(path, ReadOnly()), "a"), "made");
  ClosePooledHives();
}

// Other code of the process that opens and closes the file (a folder browser
// reads each file it lists to tell its type) drops the process's locks on it.
// Programs that write the hive afterwards and end (the detail-settings
// program's completion report, one per kind) are still seen by the kept
// connection, and what it writes reaches them.
TEST(HivePoolTest, OtherProgramsStayInStepAfterTheProcessReadTheFileElsewhere) {
  TempDir dir;
  const std::string path = dir / "user-hive.db";
  PooledHive(path).WriteText(kKey, "Mainte.Run", "0");
  for (const std::string kind : {"1", "2", "3"}) {
    LookAtTheFiles(path);
    ASSERT_EQ(Qxreg({"--hive", path, "add", kKey, "Mainte.End", kind}).first, 0);
    EXPECT_EQ(TextOf(PooledHive(path, ReadOnly()), "Mainte.End"), kind);
    PooledHive(path).WriteText(kKey, "Mainte.Run", kind);
    EXPECT_EQ(Qxreg({"--hive", path, "query", kKey, "Mainte.Run"}), std::make_pair(0, kind + "\n"));
  }
  ClosePooledHives();
  EXPECT_EQ(Qxreg({"--hive", path, "query", kKey, "Mainte.End"}), std::make_pair(0, std::string("3\n")));
}

// A connection that lost its locks is closed without acting as the last one:
// it would delete the -wal at the path, here that of a writer killed after its
// commit, and the write would be lost.
TEST(HivePoolTest, ALostConnectionEndsWithoutDeletingAnotherWritersLog) {
  TempDir dir;
  const std::string path = dir / "user-hive.db";
  PooledHive(path).WriteText(kKey, "Mainte.End", "0");
  LookAtTheFiles(path);
  ASSERT_EQ(Qxreg({"--hive", path, "add", kKey, "Mainte.End", "1"}).first, 0);
  const std::string killedWriter =
      "printf \"UPDATE hive_values SET data = '2' WHERE folded = 'mainte.end';\\n.shell kill -KILL \\$PPID\\n\" | "
      "sqlite3 '" + path + "' >/dev/null 2>&1";
  static_cast<void>(std::system(killedWriter.c_str()));
  ASSERT_TRUE(std::filesystem::exists(path + "-wal"));
  EXPECT_EQ(TextOf(PooledHive(path, ReadOnly()), "Mainte.End"), "2");
  ClosePooledHives();
  EXPECT_EQ(Qxreg({"--hive", path, "query", kKey, "Mainte.End"}), std::make_pair(0, std::string("2\n")));
}

}  // namespace
}  // namespace qxd::test
