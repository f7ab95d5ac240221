#include "settings/hive_pool.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_dir.h"

namespace qxd::test {
namespace {

constexpr const char* kKey = "Software\\QX\\Mainte";

std::string TextOf(Hive& hive, const std::string& name) {
  const auto v = hive.Read(kKey, name);
  return v ? v->text : "<none>";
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

}  // namespace
}  // namespace qxd::test
