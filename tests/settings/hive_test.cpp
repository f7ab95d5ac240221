/*
 * Exercises a tree of backslash-separated keys, holding named text and number values in an SQLite
 * file, on real files in a temporary folder. Ordinary behaviour goes through Hive alone; for
 * damaged, foreign and locked files the tests write bytes or open the same file with SQLite
 * directly. Expected failures pass through ErrorNumberOf, which turns a RuntimeError into a number
 * that can be compared. Scopes matter throughout: a Hive is closed before its file is reopened or
 * its bytes are changed, so that the file and not an open connection is what gets tested.
 */
#include "settings/hive.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/error.h"
#include "tests/support/temp_dir.h"

namespace qxd::test {
namespace {

// The path is only a name until a test writes there, which the tests of a missing file rely on. It
// is built from dir, so dir must stay declared first.
class HiveTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::string path = dir / "hive.db";
};

// Returns 0 when nothing was thrown. An exception of another type is not caught here and fails the
// test.
long ErrorNumberOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const RuntimeError& e) {
    return e.Number();
  }
  return 0;
}

TEST_F(HiveTest, NamesCompareWithoutCaseAndKeepTheirFirstSpelling) {
  Hive h(path);
  h.WriteText("Software\\QX\\Mainte", "Mainte.Dir", "/a");
  // This hits the same key and value as the line before: the text is replaced, but the spelling of
  // the first write stays.
  h.WriteText("SOFTWARE\\qx\\mainte", "MAINTE.DIR", "/b");
  // Full-width letters fold among themselves, not to ASCII, so this is a second key beside Mainte
  // and is found again by its own small letters.
  h.WriteText("Software\\QX\\Ｍａｉｎｔｅ", "Ｋｅｙ", "wide");
  auto v = h.Read("software\\Qx\\MAINTE", "mainte.dir");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->text, "/b");
  EXPECT_EQ(v->name, "Mainte.Dir");
  EXPECT_EQ(h.Values("Software\\QX\\Mainte").size(), 1u);
  EXPECT_EQ(h.KeySpelling("software\\qx\\MAINTE"), "Software\\QX\\Mainte");
  auto wide = h.Read("software\\qx\\ｍａｉｎｔｅ", "ｋｅｙ");
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->text, "wide");
  EXPECT_EQ(h.SubKeys("software\\qx"), (std::vector<std::string>{"Mainte", "Ｍａｉｎｔｅ"}));
}

TEST_F(HiveTest, TextAndNumberValuesSurviveReopeningAndChangeKind) {
  {
    Hive h(path);
    h.WriteText("A\\B", "", "default value");
    // The largest unsigned 32-bit number, which would come back changed if it passed through a
    // signed 32-bit type.
    h.WriteNumber("A\\B", "n", 4294967295u);
    h.WriteText("A\\B", "t", "日本語 ﾃｷｽﾄ");
    // Writing a number over the text of the same name replaces its kind as well as its data.
    h.WriteNumber("A\\B", "t", 7);
  }
  Hive h(path);
  EXPECT_EQ(h.Read("A\\B", "")->text, "default value");
  EXPECT_EQ(h.Read("A\\B", "n")->number, 4294967295u);
  auto t = h.Read("A\\B", "t");
  EXPECT_EQ(t->kind, HiveKind::Number);
  EXPECT_EQ(t->DataText(), "7");
  EXPECT_FALSE(h.Read("A\\B", "missing"));
  EXPECT_FALSE(h.Read("A\\X", "n"));
  EXPECT_TRUE(h.KeyExists("a"));  // made on the way
}

// "Mainte.Shosai" and "Mainte2" begin with the deleted name but lack the backslash after it, so a
// plain prefix match would wrongly take them along.
TEST_F(HiveTest, DeletingAKeyTakesItsSubKeysButNoKeyThatOnlySharesItsPrefix) {
  Hive h(path);
  h.WriteText("S\\QX\\Mainte", "a", "1");
  h.WriteText("S\\QX\\Mainte\\Sub\\Deeper", "b", "2");
  h.WriteText("S\\QX\\Mainte.Shosai", "c", "3");
  h.WriteText("S\\QX\\Mainte2", "d", "4");
  EXPECT_TRUE(h.DeleteKey("s\\qx\\MAINTE\\"));
  EXPECT_FALSE(h.KeyExists("S\\QX\\Mainte"));
  // Sub never got a value of its own; it came into being as the parent of Deeper and must go as
  // well.
  EXPECT_FALSE(h.KeyExists("S\\QX\\Mainte\\Sub"));
  EXPECT_FALSE(h.Read("S\\QX\\Mainte\\Sub\\Deeper", "b"));
  EXPECT_EQ(h.Read("S\\QX\\Mainte.Shosai", "c")->text, "3");
  EXPECT_EQ(h.Read("S\\QX\\Mainte2", "d")->text, "4");
  EXPECT_FALSE(h.DeleteKey("S\\QX\\Mainte"));
  // Writing again makes the key afresh.
  h.WriteText("S\\QX\\Mainte", "a", "new");
  EXPECT_EQ(h.Read("S\\QX\\Mainte", "a")->text, "new");
}

TEST_F(HiveTest, DeletingAValue) {
  Hive h(path);
  h.WriteText("K", "a", "1");
  h.WriteText("K", "b", "2");
  // The result tells whether there was something to delete, so the same call again gives false.
  EXPECT_TRUE(h.DeleteValue("k", "A"));
  EXPECT_FALSE(h.DeleteValue("k", "A"));
  EXPECT_FALSE(h.Read("K", "a"));
  EXPECT_TRUE(h.Read("K", "b"));
  EXPECT_TRUE(h.KeyExists("K"));
}

// One backslash at either end is dropped, while an empty name in the middle is refused. The path
// "\" tidies to the empty path, the root, which can neither hold a value nor be deleted.
TEST_F(HiveTest, KeyPaths) {
  EXPECT_EQ(NormalizeKeyPath("\\SOFTWARE\\x\\INI\\"), "SOFTWARE\\x\\INI");
  EXPECT_EQ(NormalizeKeyPath(""), "");
  EXPECT_EQ(ErrorNumberOf([] { NormalizeKeyPath("A\\\\B"); }), err::kInvalidCall);
  Hive h(path);
  EXPECT_EQ(ErrorNumberOf([&] { h.WriteText("", "x", "y"); }), err::kInvalidCall);
  EXPECT_EQ(ErrorNumberOf([&] { h.DeleteKey("\\"); }), err::kInvalidCall);
}

// Reads of a missing file find nothing and raise no error, but a write is refused rather than
// creating the file.
TEST_F(HiveTest, AReadOnlyHiveWithoutFileIsEmptyAndCreatesNothing) {
  HiveOptions ro;
  ro.readOnly = true;
  Hive h(path, ro);
  EXPECT_FALSE(h.Read("A", "b"));
  EXPECT_FALSE(h.KeyExists("A"));
  EXPECT_TRUE(h.SubKeys("").empty());
  EXPECT_EQ(ErrorNumberOf([&] { h.WriteText("A", "b", "c"); }), err::kPermissionDenied);
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(HiveTest, DamagedFilesGiveRuntimeErrors) {
  // Not a database at all.
  WriteFile(path, std::string(4096, 'x'));
  EXPECT_EQ(ErrorNumberOf([&] { Hive h(path); }), err::kDeviceIo);
  HiveOptions ro;
  ro.readOnly = true;
  EXPECT_EQ(ErrorNumberOf([&] { Hive h(path, ro); }), err::kDeviceIo);

  // A real hive whose pages after the first are overwritten.
  std::string other = dir / "other.db";
  {
    Hive h(other, HiveOptions{false, false, -1});
    // Sixty values of 1000 bytes make the file grow well past its first pages, so there is
    // something to damage below.
    for (int i = 0; i < 60; ++i) h.WriteText("K\\" + std::to_string(i), "v", std::string(1000, 'a'));
  }
  std::string bytes = ReadFile(other);
  ASSERT_GT(bytes.size(), 8192u);
  // The first 4096 bytes stay intact, so the file still begins as an SQLite database and the
  // damage lies behind a valid header.
  for (std::size_t i = 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  WriteFile(other, bytes);
  // Opening and reading share one call because the damage may be noticed at either step; both must
  // give the same number.
  long number = ErrorNumberOf([&] {
    Hive h(other);
    for (int i = 0; i < 60; ++i) h.Read("K\\" + std::to_string(i), "v");
  });
  EXPECT_EQ(number, err::kDeviceIo);
}

// A database of another program (the suite's own, say) is no hive: every use
// fails as a damaged hive does, and the file is left byte for byte as it was.
TEST_F(HiveTest, ADatabaseThatIsNoHiveIsDamagedAndStaysUntouched) {
  struct Case {
    const char* name;
    const char* sql;
  };
  // One case has a hive table without its partner, another has both tables and a view besides, so
  // finding the expected names is not enough to pass as a hive.
  const Case cases[] = {
      {"tables of its own", "CREATE TABLE S000(A000 TEXT)"},
      {"half of a hive", "CREATE TABLE hive_keys(folded TEXT PRIMARY KEY, path TEXT, parent TEXT)"},
      {"a hive and more", "CREATE TABLE hive_keys(x); CREATE TABLE hive_values(y); CREATE VIEW v AS SELECT 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(path);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    const std::string before = ReadFile(path);
    HiveOptions ro;
    ro.readOnly = true;
    EXPECT_EQ(ErrorNumberOf([&] { Hive h(path, ro); }), err::kDeviceIo);
    EXPECT_EQ(ErrorNumberOf([&] { Hive h(path); }), err::kDeviceIo);
    EXPECT_EQ(ErrorNumberOf([&] { Hive(path).WriteText("A\\B", "n", "v"); }), err::kDeviceIo);
    EXPECT_EQ(ReadFile(path), before);
    // A -wal file would show that the journal mode had been touched before the file was refused.
    EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
  }
  // An empty file is a hive not yet written.
  std::filesystem::remove(path);
  WriteFile(path, "");
  // The temporary Hive is closed at the end of the statement, so the next line reads what reached
  // the file.
  Hive(path).WriteText("A", "n", "v");
  EXPECT_EQ(Hive(path).Read("a", "N")->text, "v");
}

TEST_F(HiveTest, WhatIsNoRegularFileCannotBeOpened) {
  std::filesystem::create_directory(dir / "folder.db");
  // Opening a FIFO for reading normally blocks until a writer comes, so the file's type has to be
  // found out before it is opened or this test would hang.
  ASSERT_EQ(mkfifo((dir / "fifo.db").c_str(), 0600), 0);
  HiveOptions ro;
  ro.readOnly = true;
  for (const std::string& p : {dir / "folder.db", dir / "fifo.db"}) {
    SCOPED_TRACE(p);
    EXPECT_EQ(ErrorNumberOf([&] { Hive h(p, ro); }), err::kPathFileAccess);
    EXPECT_EQ(ErrorNumberOf([&] { Hive h(p); }), err::kPathFileAccess);
  }
}

// A folder cannot be made below a plain file; the number differs from that of a path that exists
// but is no regular file.
TEST_F(HiveTest, AFolderThatCannotBeMadeIsAnError) {
  WriteFile(dir / "plain", "x");
  EXPECT_EQ(ErrorNumberOf([&] { Hive h(dir / "plain/sub/hive.db"); }), err::kPathNotFound);
}

TEST_F(HiveTest, AHiveHeldByAnotherWriterIsWaitedForThenReported) {
  { Hive h(path); h.WriteText("K", "a", "1"); }
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  // Takes the write lock at once, without waiting for a first change, and still lets readers in.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  {
    // Nothing in this single thread can release the lock during the call, so a short wait is
    // enough to reach the refusal.
    Hive h(path, HiveOptions{false, true, 100});
    // Readers go on reading while another process writes.
    EXPECT_EQ(h.Read("K", "a")->text, "1");
    try {
      h.WriteText("K", "b", "2");
      ADD_FAILURE() << "write went through a held hive";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.Number(), err::kPermissionDenied);
      EXPECT_NE(e.Description().find("使用中"), std::string::npos);
    }
  }
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  // A hive locked for reading, too (exclusive locking mode).
  sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE hive_values SET data = data;", nullptr,
               nullptr, nullptr);
  HiveOptions ro{true, true, 100};
  // The lock may be met on opening or only on reading, so both stand in the checked call.
  EXPECT_EQ(ErrorNumberOf([&] {
              Hive h(path, ro);
              h.Read("K", "a");
            }),
            err::kPermissionDenied);
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  // In exclusive locking mode SQLite keeps its locks after COMMIT; closing the connection frees
  // the file for the write below.
  sqlite3_close(other);
  Hive h(path);
  h.WriteText("K", "b", "2");
  EXPECT_EQ(h.Read("K", "b")->text, "2");
}

}  // namespace
}  // namespace qxd::test
