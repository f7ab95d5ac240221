// The open to read ahead of a database's normal open: it reads without the
// password, but only reads, holds nothing and waits for nobody.
#include <sqlite3.h>

#include <filesystem>

#include "tests/jet/jet_fixture.h"

namespace qxd::test {
namespace {

class ReadAheadOpenTest : public JetTest {
 protected:
  const std::string password = MadeUpPassword();
  std::string Made() {
    auto db = ws.CreateDatabase(dir / "p.mdb", std::string(jet::dbLangJapanese) + ";PWD=" + password);
    MakeTable(db);
    AddRow(db, "b", 2);
    AddRow(db, "a", 1);
    db.Close();
    return dir / "p.mdb";
  }
};

TEST_F(ReadAheadOpenTest, ReadsInIndexOrderWithoutThePasswordButChangesNothingAndHoldsNothing) {
  const std::string path = Made();
  auto db = ws.OpenToReadAhead(path);
  EXPECT_FALSE(db.Updatable());
  auto rs = db.OpenRecordset("T");
  rs.SetIndex("Key00");
  std::vector<std::string> keys;
  rs.ReadAll({"K"}, [&](const std::vector<jet::Value>& v, long long) { keys.push_back(v[0].ToText()); });
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(ErrorOf([&] { db.Execute("DELETE FROM T", {}, jet::dbFailOnError); }), 3027);
  EXPECT_FALSE(std::filesystem::exists(dir / "p.ldb"));
  // Nothing is held: the file opens exclusively beside it.
  EXPECT_EQ(ErrorOf([&] { ws.OpenDatabase(path, true, false, ";PWD=wrong;"); }), 3031);
  // The hash the file keeps, for the check run meanwhile: it answers as the normal open does.
  const jet::PasswordHash stored = db.StoredPassword();
  EXPECT_TRUE(jet::VerifyPassword(password, stored));
  EXPECT_FALSE(jet::VerifyPassword("wrong", stored));
  db.Close();
}

TEST_F(ReadAheadOpenTest, FailsOnWhatTheNormalOpenWouldWaitForOrRepair) {
  const std::string path = Made();
  // A writer of another connection in the middle of its change.
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &writer), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(writer, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_NE(ErrorOf([&] {
              auto db = ws.OpenToReadAhead(path);
              db.OpenRecordset("T");
            }),
            0);
  sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(writer);
  // A journal left beside the file is played back by the normal open only.
  WriteFile(path + "-journal", "x");
  EXPECT_EQ(ErrorOf([&] { ws.OpenToReadAhead(path); }), 3051);
}

TEST_F(ReadAheadOpenTest, TheSameFileIsToldFromAReplacedOne) {
  const std::string path = Made();
  auto ahead = ws.OpenToReadAhead(path);
  auto other = ws.OpenToReadAhead(path);
  EXPECT_TRUE(ahead.SameFileAs(other));
  std::filesystem::copy_file(path, dir / "copy.mdb");
  std::filesystem::rename(dir / "copy.mdb", path);
  auto now = ws.OpenToReadAhead(path);
  EXPECT_FALSE(ahead.SameFileAs(now));
  EXPECT_FALSE(now.SameFileAs(ahead));
}

}  // namespace
}  // namespace qxd::test
