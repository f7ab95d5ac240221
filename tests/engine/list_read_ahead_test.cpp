// The lists read ahead of their opens: taken only when the opened slots have
// the same files, unchanged since, and never when an open fails.
#include "engine/list_read_ahead.h"

#include <sched.h>

#include <functional>

#include "engine/detection.h"
#include "engine/list_compare.h"
#include "jet/password_hash_ahead.h"
#include "tests/engine/engine_fixture.h"

namespace qxd::test {
namespace {

class ListReadAheadTest : public EngineTest {
 protected:
  std::string List() const { return cd + "/000000.mdb"; }
  std::string Installed() const { return suite + "/000000.mdb"; }
  HanCall Detect() {
    HanCall call;
    call.dataFolder = cd + "/";
    call.stdDbPath = StdDbPath();
    call.listName = call.installedListName = "000000.mdb";
    DetectByList(call);
    return call;
  }
  jet::Database OpenOther(const std::string& path) {
    return ws.OpenDatabase(path, false, false, ConnectText(ListPassword()));
  }
};

TEST_F(ListReadAheadTest, UnchangedListsAreTakenAndGiveTheSameAnswers) {
  // 600 rows have their files looked at by the lookers from the rows read ahead.
  for (const std::size_t count : {std::size_t{1}, std::size_t{600}}) {
    SCOPED_TRACE(count);
    ResetDbSession();
    std::filesystem::remove_all(cd);
    std::filesystem::create_directories(cd);
    std::filesystem::remove(Installed());
    std::vector<ListFile> installed;
    for (std::size_t i = 0; i < count; ++i) installed.push_back({"地区\\", std::to_string(i) + ".mdb", "2009/04/01"});
    std::vector<ListFile> list = installed;
    list.push_back({"差分\\", "0412.lzh", "2009/04/01"});
    list.push_back({"地区\\", "sized.mdb", "2009/04/01", 16, true, 15});
    MakeList(list);
    installed.push_back({"差分\\", "0412.lzh", "2009/03/01"});
    MakeInstalledList(installed);
    StartSession();
    const HanCall call = Detect();
    EXPECT_EQ(call.modi, 4);
    EXPECT_EQ(call.kindFolder[0], "差分/");
    EXPECT_TRUE(ListRowsTakenAhead().list);
    EXPECT_TRUE(ListRowsTakenAhead().installed);
    ASSERT_EQ(ListSizeMismatches().size(), 1u);
    EXPECT_EQ(ListSizeMismatches()[0].actual, 15);
  }
}

TEST_F(ListReadAheadTest, ListsChangedAfterTheReadAheadAreReadAgain) {
  struct Case {
    const char* what;
    std::function<void()> change;
    bool listTaken, installedTaken;
  } cases[] = {
      {"a row added to the list by another connection",
       [&] {
         auto db = OpenOther(List());
         admin::AddRow(db, "T000", {{"L000", 2}, {"M014", "差分\\"}, {"M013", "0413.lzh"}, {"L001", 16}, {"D000", "2009/04/02"}});
         db.Close();
       },
       false, true},
      {"the installed row removed by another connection",
       [&] {
         OpenOther(Installed()).Execute("DELETE FROM T000", {}, jet::dbFailOnError);
       },
       true, false},
      {"the list replaced by another file",
       [&] {
         MakeList({{"差分\\", "0412.lzh", "2009/04/01"}, {"差分\\", "0413.lzh", "2009/04/02"}}, "other.mdb");
         std::filesystem::rename(cd + "/other.mdb", List());
       },
       false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetDbSession();
    std::filesystem::remove_all(cd);
    std::filesystem::create_directories(cd);
    std::filesystem::remove(Installed());
    DataFile("差分/0413.lzh", 16);
    MakeList({{"差分\\", "0412.lzh", "2009/04/01"}});
    MakeInstalledList({{"差分\\", "0412.lzh", "2009/04/01"}});
    StartSession();
    ForgetListRows();
    ReadListsAhead(List(), Installed(), Dpwd("W"));
    c.change();
    Db().Databases[91] = Db().Workspace.OpenDatabase(List(), true, true, ConnectText(Dpwd("W")));
    Db().Databases[92] = Db().Workspace.OpenDatabase(Installed(), false, false, ConnectText(Dpwd("W")));
    bool installedRow = false;
    EXPECT_TRUE(ListCompare("差分/", "####.lzh", List(), installedRow)) << "the change decides";
    EXPECT_EQ(ListRowsTakenAhead().list, c.listTaken);
    EXPECT_EQ(ListRowsTakenAhead().installed, c.installedTaken);
    EndListReadAhead();
  }
}

// The detection kept to one processor: the two checks are derived together on
// one thread, and the answers are those of the checks each on its own.
TEST_F(ListReadAheadTest, ListsCheckedTogetherOnOneProcessorGiveTheSameAnswers) {
  cpu_set_t all, one;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  CPU_ZERO(&one);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &all)) {
      CPU_SET(cpu, &one);
      break;
    }
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  MakeList({{"差分\\", "0412.lzh", "2009/04/01"}});
  MakeInstalledList({{"差分\\", "0412.lzh", "2009/03/01"}});
  StartSession();
  const HanCall call = Detect();
  sched_setaffinity(0, sizeof all, &all);
  EXPECT_EQ(call.modi, 4);
  EXPECT_TRUE(ListRowsTakenAhead().list);
  EXPECT_TRUE(ListRowsTakenAhead().installed);
  EXPECT_TRUE(jet::DatabasePasswordKnownRight(List(), ListPassword()));
  EXPECT_TRUE(jet::DatabasePasswordKnownRight(Installed(), ListPassword()));
}

TEST_F(ListReadAheadTest, AListOfAnotherPasswordFailsAtItsOpenAndNoneOfItsRowsIsTaken) {
  auto db = admin::CreateListDatabase(ws, List(), "ANOTHER0001");
  admin::AddRow(db, "T000", {{"L000", 1}, {"M014", "差分\\"}, {"M013", "0412.lzh"}, {"L001", 16}, {"D000", "2009/04/01"}});
  db.Close();
  DataFile("差分/0412.lzh", 16);
  MakeInstalledList({});
  StartSession();
  try {
    Detect();
    ADD_FAILURE() << "the open of the list must fail";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), 3031);
    EXPECT_EQ(e.Description(), jet::EngineErrorText(3031));
  }
  EXPECT_FALSE(ListRowsTakenAhead().list);
  EXPECT_FALSE(Db().Databases[91].IsSet());
  // The rows read ahead are gone with the detection: a list opened later is read from its own slot.
  Db().Databases[91] = Db().Workspace.OpenDatabase(List(), true, true, ";PWD=ANOTHER0001;");
  Db().Databases[92] = Db().Workspace.OpenDatabase(Installed(), false, false, ConnectText(Dpwd("W")));
  bool installedRow = false;
  EXPECT_TRUE(ListCompare("差分/", "####.lzh", List(), installedRow));
  EXPECT_FALSE(ListRowsTakenAhead().list);
}

}  // namespace
}  // namespace qxd::test
