// The level check against a real installed standard database.
#include "engine/data_level_check.h"

#include "tests/engine/engine_fixture.h"

namespace qxd::test {
namespace {

// Asks DataLevelCheck, against a database file built for the test, whether a given level and year
// still need installing. The answer is the return value and a breakdown is reported through
// failed, so the two are asserted separately. The database must be complete and closed before
// StartSession, and the check runs inside that session.
class DataLevelCheckTest : public EngineTest {
 protected:
  bool Check(long level, long year) {
    // Cleared on each call, so a failure seen afterwards belongs to this call and not to an
    // earlier one.
    failed = false;
    return DataLevelCheck(StdDbPath(), level, year, failed);
  }
  bool failed = false;
};

TEST_F(DataLevelCheckTest, LevelAndYearRules) {
  // With equal levels the table descriptions decide: level 23 asked for 2009 is needed beside
  // "2008年度" but not beside "2009年度".
  struct Case {
    const char* what;
    long installedLevel;
    std::vector<std::pair<std::string, std::string>> tables;
    long level, year;
    bool needed;
  } cases[] = {
      {"lower level", 23, {}, 22, 2009, false},
      {"same level, no table of the year", 23, {{"T2008", "2008年度"}}, 23, 2009, true},
      {"same level, a table of the year", 23, {{"T2009", "2009年度"}}, 23, 2009, false},
      {"higher level, a later table", 23, {{"T2010", "2010年度"}}, 24, 2009, false},
      {"tables Data* and Lock* do not count", 23, {{"Data2001", "2010"}, {"LockTbl", "2010"}}, 23, 2009, true},
      {"a description that is no year", 23, {{"Tx", "平成21年"}}, 23, 2009, true},
      {"no marker: any year-stamped table answers", 22, {{"T1999", "1999"}}, 22, 0, false},
      {"no marker, no year-stamped table", 22, {{"Tx", "なし"}}, 22, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removing a file that does not exist is no error, so the first case passes here too.
    fs::remove(StdDbPath());
    MakeStandardDb(c.installedLevel, c.tables);
    StartSession();
    EXPECT_EQ(Check(c.level, c.year), c.needed);
    EXPECT_FALSE(failed);
    EXPECT_TRUE(dialogs.boxes.empty());
    // The check has to leave slot 0 empty again after its work.
    EXPECT_FALSE(Db().Databases[0].IsSet());
    ResetDbSession();
  }
}

TEST_F(DataLevelCheckTest, AMissingDatabaseIsAnErrorNotAnAnswer) {
  StartSession();
  // The return value is dropped on purpose: once failed is set it answers nothing.
  Check(23, 2009);
  EXPECT_TRUE(failed);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].box.title, "確認[QXD]");
  EXPECT_EQ(dialogs.boxes[0].box.icon, MsgIcon::Critical);
}

TEST_F(DataLevelCheckTest, ATableWithoutDescriptionCountsAsEmpty) {
  MakeStandardDb(23, {{"T2008", "2008"}});
  {
    auto db = ws.OpenDatabase(StdDbPath(), false, false, ConnectText(TheSecrets().DbPassword.at('A')));
    // The empty description must neither fail the check nor pass for a year, leaving 2008 against
    // the wanted 2009.
    admin::CreateTable(db, {"Plain", "", {{"A000", jet::dbText, 10, "", false, true, ""}}, {"A000"}});
    db.Close();
  }
  StartSession();
  EXPECT_TRUE(Check(23, 2009));
  EXPECT_FALSE(failed);
}

}  // namespace
}  // namespace qxd::test
