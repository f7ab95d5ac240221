// Recording maintenance files in the installed list.
#include "db/mainte_history.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "tests/db/db_fixture.h"

namespace qxd::test {
namespace {

// Runs MainteHistoryPut on two databases: a shipment's list and the installed list that receives
// its rows. The function works on session slots 91 and 92, filled by Open(), which must come
// before the first call. The tests add and read rows through their own handles from the fixture's
// workspace, so they see what was really stored and can act as another program. Each call copies
// or updates the matching "T000" rows first and then stamps the start and end events in "T001".
class MainteHistoryTest : public DbTest {
 protected:
  void SetUp() override {
    // Comes first because it makes the passwords and the workspace used below.
    DbTest::SetUp();
    listPath = dir / "000000.mdb";
    installedPath = dir / "000123.mdb";
    admin::CreateListDatabase(ws, listPath, Pwd('W')).Close();
    admin::CreateListDatabase(ws, installedPath, Pwd('W')).Close();
    list = ws.OpenDatabase(listPath, false, false, Connect('W'));
    installed = ws.OpenDatabase(installedPath, false, false, Connect('W'));
  }
  // May be called again to replace closed handles. The list is opened read-only, and the start
  // time is fixed at 9:00 so that the start event can be told from the end event, which takes the
  // clock's time.
  void Open() {
    std::string msg;
    ASSERT_EQ(StartWorkspace(msg), 0);
    Db().Databases[91] = Db().Workspace.OpenDatabase(listPath, false, true, Connect('W'));
    Db().Databases[92] = Db().Workspace.OpenDatabase(installedPath, false, false, Connect('W'));
    qxd::MainteListStartTime() = MakeDate({2026, 12, 18, 9, 0, 0});
  }
  // L002 is ten times the sequence, so the copied value tells which list row it came from: 50
  // means row 5. D001 is the day after d.
  void ListRow(long seq, const std::string& folder, const std::string& file, VbDate d, long length,
               const std::string& extra = "") {
    admin::AddRow(list, "T000",
                  {{"L000", seq},
                   {"M014", folder},
                   {"M013", file},
                   {"D000", jet::Value::Date(d)},
                   {"D001", jet::Value::Date(d + 1)},
                   {"L001", length},
                   {"L002", seq * 10},
                   {"M000", extra}});
  }
  // The tests address columns by position: 0 is L000, 3 is D000, 4 is L001, 5 is L002, 6 is D002
  // and 7 is M000. Rows come in sequence order, not in the order they were added.
  jet::Snapshot Installed() {
    return installed.Select("SELECT L000, M014, M013, D000, L001, L002, D002, M000 FROM T000 ORDER BY L000");
  }
  jet::Snapshot Events() { return installed.Select("SELECT A000, D000 FROM T001 ORDER BY rowid"); }

  std::string listPath, installedPath;
  jet::Database list, installed;
};

TEST_F(MainteHistoryTest, FirstRowIntoAnEmptyListGetsSequenceOne) {
  ListRow(5, "Qx\\標準\\", "QX標準.LZH", MakeDate({2009, 4, 1}), 1234, "その他");
  ListRow(6, "差分\\", "0412.lzh", MakeDate({2009, 4, 2}), 99);
  Open();
  MainteHistoryPut("qx\\標準\\", "qx標準.lzh");
  const auto rows = Installed();
  ASSERT_EQ(rows.rows.size(), 1u);
  // The list's own L000, 5, is not carried over; the installed list numbers its rows itself.
  EXPECT_EQ(rows.rows[0][0].ToLong(), 1);
  EXPECT_EQ(rows.rows[0][1].ToText(), "Qx\\標準\\");  // copied as stored, matched without case
  EXPECT_EQ(rows.rows[0][2].ToText(), "QX標準.LZH");
  EXPECT_EQ(rows.rows[0][3].ToDouble(), MakeDate({2009, 4, 1}));
  EXPECT_EQ(rows.rows[0][4].ToLong(), 1234);
  EXPECT_EQ(rows.rows[0][5].ToLong(), 50);
  EXPECT_EQ(rows.rows[0][6].ToDouble(), clock.Now());
  EXPECT_EQ(rows.rows[0][7].ToText(), "その他");  // any other field is copied on insert
  for (int n : {91, 92}) EXPECT_FALSE(Db().Recordsets[n].IsSet());
}

TEST_F(MainteHistoryTest, RecordedFileKeepsItsSequenceAndOtherFields) {
  ListRow(5, "qx\\標準\\", "qx標準.lzh", MakeDate({2010, 4, 1}), 2000, "新しい");
  admin::AddRow(installed, "T000", {{"L000", 1}, {"M014", "差分\\"}, {"M013", "0412.lzh"}, {"L001", 1}});
  admin::AddRow(installed, "T000",
                {{"L000", 3},
                 {"M014", "QX\\標準\\"},
                 {"M013", "qx標準.lzh"},
                 {"D000", "2009/04/01"},
                 {"L001", 1000},
                 {"L002", 1},
                 {"M000", "古い"}});
  Open();
  MainteHistoryPut("qx\\標準\\", "qx標準.lzh");
  const auto rows = Installed();
  // The row was updated in place, found although its folder is spelled "QX". D000, L001 and L002
  // come from the list and D002 from the clock, while L000, the spelling and M000 stay.
  ASSERT_EQ(rows.rows.size(), 2u);
  EXPECT_EQ(rows.rows[1][0].ToLong(), 3);
  EXPECT_EQ(rows.rows[1][1].ToText(), "QX\\標準\\");
  EXPECT_EQ(rows.rows[1][3].ToDouble(), MakeDate({2010, 4, 1}));
  EXPECT_EQ(rows.rows[1][4].ToLong(), 2000);
  EXPECT_EQ(rows.rows[1][5].ToLong(), 50);
  EXPECT_EQ(rows.rows[1][6].ToDouble(), clock.Now());
  EXPECT_EQ(rows.rows[1][7].ToText(), "古い");
}

TEST_F(MainteHistoryTest, NewFileGetsTheLastSequencePlusOne) {
  ListRow(1, "差分\\", "0412.lzh", 0, 10);
  ListRow(2, "差分\\", "0412.lzh", 0, 20);  // a second matching list row: the first match is updated
  // The higher number is added first, so 8 can only come from the highest sequence, 7 + 1.
  // Counting rows or taking the row added last would both give 3.
  admin::AddRow(installed, "T000", {{"L000", 7}, {"M014", "a\\"}, {"M013", "a"}});
  admin::AddRow(installed, "T000", {{"L000", 2}, {"M014", "b\\"}, {"M013", "b"}});
  Open();
  MainteHistoryPut("差分\\", "0412.lzh");
  const auto rows = Installed();
  ASSERT_EQ(rows.rows.size(), 3u);
  EXPECT_EQ(rows.rows[2][0].ToLong(), 8);
  EXPECT_EQ(rows.rows[2][4].ToLong(), 20);  // added by the first, updated by the second
}

TEST_F(MainteHistoryTest, EventsAreStampedEvenWithoutAMatch) {
  ListRow(1, "差分\\", "0412.lzh", 0, 10);
  Open();
  MainteHistoryPut("qx\\標準\\", "qx標準.lzh");
  // No list row matches, so nothing is recorded, yet both events are still written.
  EXPECT_TRUE(Installed().rows.empty());
  auto events = Events();
  ASSERT_EQ(events.rows.size(), 2u);
  EXPECT_EQ(events.rows[0][0].ToText(), "メンテナンス開始");
  EXPECT_EQ(events.rows[0][1].ToDouble(), MakeDate({2026, 12, 18, 9, 0, 0}));
  EXPECT_EQ(events.rows[1][0].ToText(), "メンテナンス終了");
  EXPECT_EQ(events.rows[1][1].ToDouble(), clock.Now());
  EXPECT_EQ(MainteEndTime(), clock.Now());
  // A later call keeps one row per event and moves the end.
  clock.Advance(65000);
  MainteHistoryPut("qx\\標準\\", "qx標準.lzh");
  events = Events();
  ASSERT_EQ(events.rows.size(), 2u);
  EXPECT_EQ(events.rows[0][1].ToDouble(), MakeDate({2026, 12, 18, 9, 0, 0}));
  EXPECT_EQ(events.rows[1][1].ToDouble(), clock.Now());
}

// Calls in a row keep to what the lists hold, also when another program
// changes the installed list between them or other databases take the slots.
TEST_F(MainteHistoryTest, CallsInARowFollowChangesMadeMeanwhile) {
  ListRow(1, "差分\\", "0412.lzh", 0, 10);
  ListRow(2, "差分\\", "0413.lzh", 0, 20);
  Open();
  MainteHistoryPut("差分\\", "0412.lzh");
  // Another program removes that row and records the other file itself.
  installed.Execute("DELETE FROM T000", {}, jet::dbFailOnError);
  admin::AddRow(installed, "T000", {{"L000", 5}, {"M014", "差分\\"}, {"M013", "0413.LZH"}, {"L001", 1}});
  // The installed list now holds only sequence 5, so the removed file must come back as 6. A
  // number or row remembered from the first call would be wrong here.
  MainteHistoryPut("差分\\", "0412.lzh");
  MainteHistoryPut("差分\\", "0413.lzh");
  MainteHistoryPut("差分\\", "0413.lzh");
  auto rows = Installed();
  ASSERT_EQ(rows.rows.size(), 2u);
  EXPECT_EQ(rows.rows[0][0].ToLong(), 5);
  // The other program's spelling remains while L001 went from 1 to 20: its row was updated, and
  // the repeated call added none.
  EXPECT_EQ(rows.rows[0][2].ToText(), "0413.LZH");
  EXPECT_EQ(rows.rows[0][4].ToLong(), 20);
  EXPECT_EQ(rows.rows[1][0].ToLong(), 6);
  EXPECT_EQ(rows.rows[1][2].ToText(), "0412.lzh");

  const std::string other = dir / "other.mdb";
  admin::CreateListDatabase(ws, other, Pwd('W')).Close();
  // Another database in the same slot must be read anew: its empty "T000" starts at 1, and the
  // first installed list keeps its two rows.
  Db().Databases[92] = Db().Workspace.OpenDatabase(other, false, false, Connect('W'));
  MainteHistoryPut("差分\\", "0413.lzh");
  rows = ws.OpenDatabase(other, false, false, Connect('W')).Select("SELECT L000, M013 FROM T000");
  ASSERT_EQ(rows.rows.size(), 1u);
  EXPECT_EQ(rows.rows[0][0].ToLong(), 1);
  EXPECT_EQ(Installed().rows.size(), 2u);
}

TEST_F(MainteHistoryTest, DatabaseErrorsReachTheCaller) {
  Open();
  Db().Databases[92].Close();
  EXPECT_EQ(ErrorOf([&] { MainteHistoryPut("a", "b"); }), 3420);  // the events are written in any case
  ListRow(1, "a", "b", 0, 1);
  // Puts an open database back into slot 92. This time a list row matches, so the call has
  // something to save before it reaches the missing "T001".
  Open();
  installed.DeleteTableDef("T001");
  EXPECT_EQ(ErrorOf([&] { MainteHistoryPut("a", "b"); }), 3078);
  // The file's row is written before the events and isn't rolled back when they fail.
  EXPECT_EQ(Installed().rows.size(), 1u);  // what was saved before the error stays
}

TEST_F(MainteHistoryTest, KilledMidwayLeavesFilesThatOpenAndRead) {
  ListRow(1, "qx\\標準\\", "qx標準.lzh", MakeDate({2009, 4, 1}), 10);
  ListRow(2, "差分\\", "0412.lzh", MakeDate({2009, 4, 1}), 10);
  // The worker opens both files itself, the list with the flag that means exclusive in DAO, so the
  // fixture's handles must be gone first.
  list.Close();
  installed.Close();
  for (int round = 0; round < 10; ++round) {
    const pid_t pid = StartWorker({"history", appDir, listPath, installedPath});
    // The kill comes 5 ms after "ready" in the first round and 122 ms in the last. The files
    // aren't reset, so later rounds go on from what earlier kills left.
    usleep(static_cast<useconds_t>(5000 + round * 13000));
    KillWorker(pid);
    auto db = ws.OpenDatabase(installedPath, false, false, Connect('W'));
    const auto rows = db.Select("SELECT count(*), count(DISTINCT M013) FROM T000");
    EXPECT_LE(rows.rows[0][0].ToLong(), 2);
    // The worker records two files over and over. Equal counts mean that neither is there twice
    // and that no row lacks its file name; no rows at all is fine after an early kill.
    EXPECT_EQ(rows.rows[0][0].ToLong(), rows.rows[0][1].ToLong());
    EXPECT_LE(db.Select("SELECT count(*) FROM T001").rows[0][0].ToLong(), 2);
    auto rs = db.OpenRecordset("T001");
    // The value doesn't matter: an event row that can't be read would raise an error and fail the
    // test.
    for (; !rs.Eof(); rs.MoveNext()) rs.Field("D000");
  }
}

}  // namespace
}  // namespace qxd::test
