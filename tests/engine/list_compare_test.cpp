// The comparison of a shipment's list with the installation's own, on real
// list databases and real data files.
#include "engine/list_compare.h"

#include <sys/wait.h>
#include <unistd.h>

#include "tests/engine/engine_fixture.h"

namespace qxd::test {
namespace {

class ListCompareTest : public EngineTest {
 protected:
  // Opens both lists into their slots as the detection does.
  void Open() {
    StartSession();
    Db().Databases[91] = Db().Workspace.OpenDatabase(cd + "/000000.mdb", true, true, ConnectText(Dpwd("W")));
    Db().Databases[92] = Db().Workspace.OpenDatabase(suite + "/000000.mdb", false, false, ConnectText(Dpwd("W")));
    ForgetListRows();
  }
  bool Compare(const std::string& folder, const std::string& pattern) {
    installedRow = false;
    return ListCompare(folder, pattern, cd + "/000000.mdb", installedRow);
  }
  bool installedRow = false;
};

struct Case {
  const char* what;
  std::vector<ListFile> list;
  std::vector<ListFile> installed;
  bool newer;
  bool installedRow;
};

TEST_F(ListCompareTest, DecidesByDateSizeAndPresence) {
  const Case cases[] = {
      {"missing from the installation", {{"差分\\", "0412.lzh", "2009/04/01"}}, {}, true, false},
      {"same date", {{"差分\\", "0412.lzh", "2009/04/01"}}, {{"差分\\", "0412.lzh", "2009/04/01"}}, false, true},
      {"newer in the list", {{"差分\\", "0412.lzh", "2009/04/02"}}, {{"差分\\", "0412.lzh", "2009/04/01"}}, true, true},
      {"older in the list", {{"差分\\", "0412.lzh", "2009/03/01"}}, {{"差分\\", "0412.lzh", "2009/04/01"}}, false, true},
      {"installed today, list older", {{"差分\\", "0412.lzh", "2026/12/01"}}, {{"差分\\", "0412.lzh", "2026/12/18"}}, false, true},
      {"installed tomorrow", {{"差分\\", "0412.lzh", "2009/04/01"}}, {{"差分\\", "0412.lzh", "2026/12/19"}}, true, true},
      {"empty dates", {{"差分\\", "0412.lzh", ""}}, {{"差分\\", "0412.lzh", ""}}, false, true},
      {"file not in the data folder is skipped, the next decides",
       {{"差分\\", "0411.lzh", "2009/04/01", 16, false}, {"差分\\", "0412.lzh", "2009/04/01"}},
       {{"差分\\", "0411.lzh", "2000/01/01"}},
       true,
       false},
      {"a size that differs ends the comparison",
       {{"差分\\", "0411.lzh", "2009/04/01", 16, true, 15}, {"差分\\", "0412.lzh", "2009/04/01"}},
       {},
       false,
       false},
      {"names and folders compare without case",
       {{"差分\\", "0412.LZH", "2009/04/02"}},
       {{"差分\\", "0412.lzh", "2009/04/01"}},
       true,
       true},
      {"another folder does not count", {{"qx\\update\\", "0412.lzh", "2009/04/01"}}, {}, false, false},
      {"a name of another pattern does not count", {{"差分\\", "sys0412.lzh", "2009/04/01"}}, {}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(cd);
    fs::create_directories(cd);
    fs::remove(suite + "/000000.mdb");
    MakeList(c.list);
    MakeInstalledList(c.installed);
    Open();
    EXPECT_EQ(Compare("差分/", "####.lzh"), c.newer);
    EXPECT_EQ(installedRow, c.installedRow);
    ResetDbSession();
  }
}

TEST_F(ListCompareTest, AFutureInstalledDateIsLoggedAndASizeMismatchNamed) {
  MakeList({{"差分\\", "0411.lzh", "2009/04/01", 20, true, 7}, {"地区\\", "a.mdb", "2009/04/01"}});
  MakeInstalledList({{"地区\\", "a.mdb", "2027/01/05"}});
  Open();
  EXPECT_FALSE(Compare("差分/", "####.lzh"));
  ASSERT_EQ(ListSizeMismatches().size(), 1u);
  EXPECT_EQ(ListSizeMismatches()[0].file, cd + "/差分/0411.lzh");
  EXPECT_EQ(ListSizeMismatches()[0].listed, 20);
  EXPECT_EQ(ListSizeMismatches()[0].actual, 7);
  EXPECT_TRUE(Compare("地区/", "*.mdb"));
  const std::string log = RunLogText();
  EXPECT_NE(log.find(",ファイル:地区/a.mdb バージョン:2027/01/05 [日付が今日よりも未来の日付になっていたら強制的にﾒﾝﾃﾅﾝｽ対象にする]"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find(cd + "/差分/0411.lzh リスト:20 実際:7"), std::string::npos) << log;
}

TEST_F(ListCompareTest, AnEmptyListNeedsNothing) {
  MakeList({});
  MakeInstalledList({});
  Open();
  EXPECT_FALSE(Compare("差分/", "####.lzh"));
}

TEST_F(ListCompareTest, AListNameThatLeavesItsFolderIsRefused) {
  MakeList({{"qx\\update\\", "..\\..\\..\\etc\\passwd", "2009/04/01", 16, false}});
  MakeInstalledList({});
  Open();
  try {
    Compare("qx/update/", "*");
    FAIL() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), 52);
    EXPECT_NE(e.Description().find("qx/update/..\\..\\..\\etc\\passwd"), std::string::npos) << e.Description();
  }
}

// Small lists have their files looked at as they are compared, large ones by
// threads ahead of the comparisons: both give the answers of a walk of the
// folders, whatever lies on disk under the listed names.
TEST_F(ListCompareTest, FilesOnDiskCountAlikeForSmallAndLargeLists) {
  for (const int padding : {0, 700}) {
    SCOPED_TRACE(padding);
    fs::remove_all(cd);
    fs::create_directories(cd);
    fs::remove(suite + "/000000.mdb");
    std::vector<ListFile> list = {
        {"a\\", "Data.MDB", "2009/04/01", 16, false},   // on disk as DATA.mdb only
        {"b\\", "x.mdb", "2009/04/01", 16, false},      // not on disk
        {"c\\", "x.mdb", "2009/04/01", 16, false},      // a link without its target
        {"d\\", "x.mdb", "2009/04/01", 16, false},      // a folder of the name
        {"e\\", "x.mdb", "2009/04/01", 16, true, 7},    // shorter than listed
        {"f\\", "x.mdb", "2009/04/01", 16, false},      // X.MDB (short) beside x.mdb: the lower-case one counts
        {"Mixed\\", "x.mdb", "2009/04/01", 16, false},  // the folder spelled MIXED on disk
    };
    for (int i = 0; i < padding; ++i) list.push_back({"pad\\", "p" + std::to_string(i) + ".mdb", "2009/04/01"});
    MakeList(list);
    MakeInstalledList({});
    DataFile("a/DATA.mdb", 16);
    fs::create_directories(cd + "/b");
    fs::create_directories(cd + "/c");
    fs::create_symlink(cd + "/nowhere", cd + "/c/x.mdb");
    fs::create_directories(cd + "/d/x.mdb");
    DataFile("f/X.MDB", 7);
    DataFile("f/x.mdb", 16);
    DataFile("MIXED/x.mdb", 16);
    Open();
    const std::pair<const char*, bool> answers[] = {{"a/", true},  {"b/", false}, {"c/", false}, {"d/", false},
                                                    {"e/", false}, {"f/", true},  {"mixed/", true}};
    for (const auto& [folder, newer] : answers) EXPECT_EQ(Compare(folder, "*.mdb"), newer) << folder;
    ASSERT_EQ(ListSizeMismatches().size(), 1u);
    EXPECT_EQ(ListSizeMismatches()[0].file, cd + "/e/x.mdb");
    if (padding) {
      EXPECT_TRUE(Compare("pad/", "*.mdb"));
      // Taken out of the folder after the look: the sizes seen stay for this detection.
      CloseListFolders();
      EXPECT_TRUE(Compare("a/", "*.mdb"));
    }
    ResetDbSession();
  }
}

// The threads that look at a large list's files stay for the process; a
// process made by fork has none of them and looks with threads of its own.
TEST_F(ListCompareTest, AForkedProcessLooksAtALargeListWithThreadsOfItsOwn) {
  std::vector<ListFile> list;
  for (int i = 0; i < 600; ++i) list.push_back({"pad\\", "p" + std::to_string(i) + ".mdb", "2009/04/01", 16, i != 599});
  MakeInstalledList(list);
  list.push_back({"new\\", "n.mdb", "2009/04/01"});  // no installed row: new
  MakeList(list);
  Open();
  EXPECT_FALSE(Compare("pad/", "*.mdb"));
  CloseListFolders();
  ResetDbSession();
  const pid_t child = fork();
  if (child == 0) {
    alarm(60);  // a child waiting for threads it has not got ends the test, not the suite
    Open();
    const bool ok = !Compare("pad/", "*.mdb") && Compare("new/", "*.mdb");
    CloseListFolders();  // waits for the threads to be done
    ResetDbSession();
    _exit(ok ? 0 : 1);
  }
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
}  // namespace qxd::test
