// Creation of the installed list database from a shipment's list database.
#include "db/installed_list.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "tests/db/db_fixture.h"

namespace qxd::test {
namespace {

namespace fs = std::filesystem;

class InstalledListTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    fs::create_directories(dir / "cd");
    listPath = dir / "cd/000000.mdb";
    newPath = dir / "000123.mdb";
  }
  // A list database with "Data" rows (A000, I000) in that order.
  void MakeList(const std::vector<std::pair<std::string, int>>& data, const std::string& password) {
    auto db = admin::CreateListDatabase(ws, listPath, password);
    for (const auto& [key, level] : data) admin::AddRow(db, "Data", {{"A000", key}, {"I000", level}});
    admin::AddRow(db, "T000", {{"L000", 1}, {"M014", "qx\\標準\\"}, {"M013", "qx標準.lzh"}});
    db.Close();
  }
  void Create() {
    std::string msg;
    ASSERT_EQ(StartWorkspace(msg), 0) << msg;
    InstalledListCreate(listPath, newPath);
  }
  std::string listPath, newPath;
};

TEST_F(InstalledListTest, CopiesStructureDescriptionsAndTheDataRow) {
  MakeList({{"zz", 3}, {"aa", 7}}, Pwd('W'));
  Create();
  auto db = ws.OpenDatabase(newPath, false, false, Connect('W'));
  auto list = ws.OpenDatabase(listPath, false, true, Connect('W'));
  EXPECT_EQ(db.CollatingOrder(), jet::dbSortJapanese);
  for (const char* table : {"Data", "Lock", "T000", "T001"}) {
    SCOPED_TRACE(table);
    auto a = list.GetTableDef(table), b = db.GetTableDef(table);
    EXPECT_EQ(b.Name(), table);
    EXPECT_EQ(b.GetProperties().Item("Description").value, a.GetProperties().Item("Description").value);
    ASSERT_EQ(a.Fields().size(), b.Fields().size());
    for (std::size_t i = 0; i < a.Fields().size(); ++i) {
      const auto fa = a.Fields()[i], fb = b.Fields()[i];
      EXPECT_EQ(fb.Name(), fa.Name());
      EXPECT_EQ(fb.Type(), fa.Type());
      EXPECT_EQ(fb.Size(), fa.Size());
      EXPECT_EQ(fb.Required(), fa.Required());
      EXPECT_EQ(fb.AllowZeroLength(), fa.AllowZeroLength());
      EXPECT_EQ(fb.DefaultValue(), fa.DefaultValue());
      EXPECT_EQ(fb.GetProperties().Has("Description"), fa.GetProperties().Has("Description")) << fa.Name();
      if (fa.GetProperties().Has("Description")) {
        EXPECT_EQ(fb.GetProperties().Item("Description").value.ToText(),
                  fa.GetProperties().Item("Description").value.ToText());
        EXPECT_EQ(fb.GetProperties().Item("Description").type, jet::dbText);
      }
    }
    ASSERT_EQ(a.Indexes().size(), b.Indexes().size());
    for (std::size_t i = 0; i < a.Indexes().size(); ++i) {
      const auto ia = a.Indexes()[i], ib = b.Indexes()[i];
      EXPECT_EQ(ib.Name(), ia.Name());
      EXPECT_EQ(ib.Primary(), ia.Primary());
      EXPECT_EQ(ib.Unique(), ia.Unique());
      EXPECT_EQ(ib.Required(), ia.Required());
      EXPECT_EQ(ib.IgnoreNulls(), ia.IgnoreNulls());
      ASSERT_EQ(ib.Fields().size(), ia.Fields().size());
      for (std::size_t k = 0; k < ia.Fields().size(); ++k) EXPECT_EQ(ib.Fields()[k].Name(), ia.Fields()[k].Name());
    }
  }
  // A field without a description (T000.M000) is made without one.
  EXPECT_FALSE(db.GetTableDef("T000").GetField("M000").GetProperties().Has("Description"));
  // Rows are not copied; "data" has its one row, with I000 of the first "Data" row in Key00 order.
  EXPECT_EQ(db.GetTableDef("T000").RecordCount(), 0);
  auto rs = db.OpenRecordset("data");
  EXPECT_EQ(rs.RecordCount(), 1);
  EXPECT_EQ(rs.Field("A000").ToText(), "download");
  EXPECT_EQ(rs.Field("A001").ToText(), "");
  EXPECT_FALSE(rs.Field("A001").IsNull());
  EXPECT_EQ(rs.Field("I000").ToLong(), 7);
  EXPECT_EQ(rs.Field("M000").ToText(), "");
  // Its slots are released.
  for (int n : {1, 2}) {
    EXPECT_FALSE(Db().Databases[n].IsSet());
    EXPECT_FALSE(Db().Recordsets[n].IsSet());
  }
}

TEST_F(InstalledListTest, EmptyDataTableGivesLevelZero) {
  MakeList({}, Pwd('W'));
  Create();
  auto db = ws.OpenDatabase(newPath, false, false, Connect('W'));
  EXPECT_EQ(db.OpenRecordset("data").Field("I000").ToLong(), 0);
}

TEST_F(InstalledListTest, OpensOnlyWithTheListPasswordAndSortsJapanese) {
  MakeList({}, Pwd('W'));
  Create();
  EXPECT_EQ(ErrorOf([&] { ws.OpenDatabase(newPath); }), 3031);
  EXPECT_EQ(ErrorOf([&] { ws.OpenDatabase(newPath, false, false, Connect('S')); }), 3031);
  auto db = ws.OpenDatabase(newPath, false, false, Connect('W'));
  for (const char* name : {"一", "亜", "い", "ア"})
    db.Execute("INSERT INTO T001 (A000) VALUES (?)", {name}, jet::dbFailOnError);
  auto rs = db.OpenRecordset("T001");
  rs.SetIndex("Key00");
  std::vector<std::string> order;
  for (; !rs.Eof(); rs.MoveNext()) order.push_back(rs.Field("A000").ToText());
  EXPECT_EQ(order, (std::vector<std::string>{"ア", "い", "亜", "一"}));
}

TEST_F(InstalledListTest, VqEditionsUseTheVqPassword) {
  qxd::Run().EditionNo = 15;
  MakeList({}, TheSecrets().VqMaintenancePassword);
  Create();
  EXPECT_EQ(
      ErrorOf([&] { ws.OpenDatabase(newPath, false, false, ";PWD=" + TheSecrets().VqMaintenancePassword + ";"); }), 0);
  EXPECT_EQ(ErrorOf([&] { ws.OpenDatabase(newPath, false, false, Connect('W')); }), 3031);
}

TEST_F(InstalledListTest, RightsForAdminsOnlyExceptSystemTables) {
  MakeList({}, Pwd('W'));
  Create();
  auto db = ws.OpenDatabase(newPath, false, false, Connect('W'));
  int checked = 0;
  for (auto& c : db.Containers()) {
    for (auto& doc : c.Documents()) {
      SCOPED_TRACE(c.Name() + "/" + doc.Name());
      if (c.Name() == "Databases" || doc.Name().rfind("MSys", 0) == 0) {
        EXPECT_NE(doc.Owner(), "Admins");
        EXPECT_NE(doc.Permissions("Users"), 0);
        continue;
      }
      ++checked;
      EXPECT_EQ(doc.Permissions("Users"), 0);
      EXPECT_EQ(doc.Permissions("Admins"), 0xFFFFF);
      EXPECT_EQ(doc.Owner(), "Admins");
      EXPECT_EQ(doc.Permissions("Admin"), 0);
      EXPECT_EQ(doc.Permissions("QXﾕｰｻﾞｰ"), 0);
    }
  }
  EXPECT_EQ(checked, 4);
  // A workgroup user outside "Admins" cannot read the new list; QXﾕｰｻﾞｰ can, through "Admins".
  jet::DBEngine().SetSystemDB(appDir + "/QXSYS.MDW");
  auto guest = jet::DBEngine().CreateWorkspace("G", "Guest", "");
  auto g = guest.OpenDatabase(newPath, false, false, Connect('W'));
  EXPECT_EQ(ErrorOf([&] { g.OpenRecordset("T000"); }), 3112);
  EXPECT_EQ(ErrorOf([&] { Db().Workspace.OpenDatabase(newPath, false, false, Connect('W')).OpenRecordset("T000"); }),
            0);
}

// Every file of the folder but the list database and its lock file, as
// creations leave them (temporary files, journals, lock files).
std::vector<std::string> OtherFiles(const fs::path& folder, const std::string& keep = "") {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name != keep && name.rfind("cd", 0) != 0 && name != "sys" && name != "log") names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The whole list as a finished creation leaves it: four tables, the data row
// and the rights of "Admins" only.
void ExpectWholeList(jet::Workspace& ws, const std::string& path, const std::string& connect) {
  SCOPED_TRACE(path);
  auto db = ws.OpenDatabase(path, false, true, connect);
  for (const char* table : kInstalledListTables) EXPECT_EQ(ErrorOf([&] { db.GetTableDef(table); }), 0) << table;
  EXPECT_EQ(db.GetTableDef("Data").RecordCount(), 1);
  for (auto& c : db.Containers()) {
    if (c.Name() != "Tables") continue;
    for (auto& doc : c.Documents()) {
      if (doc.Name().rfind("MSys", 0) == 0) continue;
      EXPECT_EQ(doc.Permissions("Users"), 0) << doc.Name();
    }
  }
}

TEST_F(InstalledListTest, AFailedCreationLeavesNothingAtTheNameNorBeside) {
  // A list whose "T001" table has no description: the creation stops after
  // the data row, with "Data", "Lock" and "T000" made.
  {
    auto db = ws.CreateDatabase(listPath, std::string(jet::dbLangJapanese) + ";PWD=" + Pwd('W'));
    admin::CreateTable(db, admin::ListTableData());
    admin::CreateTable(db, admin::LockTable());
    admin::CreateTable(db, admin::ListTableT000());
    auto t001 = admin::ListTableT001();
    t001.description.clear();
    admin::CreateTable(db, t001);
  }
  std::string msg;
  ASSERT_EQ(StartWorkspace(msg), 0);
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_EQ(ErrorOf([&] { InstalledListCreate(listPath, newPath); }), 3270) << "not 3204: nothing was left";
    EXPECT_FALSE(fs::exists(fs::symlink_status(newPath)));
    EXPECT_EQ(OtherFiles(dir.Path()), std::vector<std::string>{});
    for (int n : {1, 2}) {
      EXPECT_FALSE(Db().Databases[n].IsSet()) << n;
      EXPECT_FALSE(Db().Recordsets[n].IsSet()) << n;
    }
  }

  ResetDbSession();
  ASSERT_EQ(StartWorkspace(msg), 0);
  EXPECT_EQ(ErrorOf([&] { InstalledListCreate(dir / "cd/none.mdb", dir / "x.mdb"); }), 3024);
  TheSecrets().DbPassword['W'] = "wrong";
  EXPECT_EQ(ErrorOf([&] { InstalledListCreate(listPath, dir / "x.mdb"); }), 3031);
  EXPECT_FALSE(fs::exists(dir / "x.mdb"));
  // A file, or a link, at the name is never overwritten.
  WriteFile(dir / "x.mdb", "someone's");
  fs::create_symlink(dir / "elsewhere.mdb", dir / "y.mdb");
  for (const char* name : {"x.mdb", "y.mdb"})
    EXPECT_EQ(ErrorOf([&] { InstalledListCreate(listPath, dir / name); }), 3204) << name;
  EXPECT_EQ(ReadFile(dir / "x.mdb"), "someone's");
  EXPECT_FALSE(fs::exists(dir / "elsewhere.mdb"));
}

TEST_F(InstalledListTest, AHalfMadeListIsToldAndReplaced) {
  MakeList({{"aa", 4}}, Pwd('W'));
  std::string msg;
  ASSERT_EQ(StartWorkspace(msg), 0);
  // An earlier version left only "Data" and "Lock" at the name.
  {
    auto half = ws.CreateDatabase(newPath, std::string(jet::dbLangJapanese) + ";PWD=" + Pwd('W'));
    admin::CreateTable(half, admin::ListTableData());
    admin::CreateTable(half, admin::LockTable());
  }
  EXPECT_FALSE(InstalledListComplete(newPath));
  InstalledListCreate(listPath, newPath, true);
  EXPECT_TRUE(InstalledListComplete(newPath));
  ExpectWholeList(ws, newPath, Connect('W'));
  EXPECT_EQ(OtherFiles(dir.Path(), "000123.mdb"), std::vector<std::string>{});
  TheSecrets().DbPassword['W'] = "wrong";
  EXPECT_EQ(ErrorOf([&] { InstalledListComplete(newPath); }), 3031);
}

// A disk that fills up part-way through the creation (each limit stops it at
// another step) leaves no list, and no file of it, behind.
TEST_F(InstalledListTest, AFullDiskLeavesNoHalfList) {
  MakeList({{"aa", 4}}, Pwd('W'));
  std::string msg;
  ASSERT_EQ(StartWorkspace(msg), 0);
  InstalledListCreate(listPath, dir / "whole.mdb");
  const auto whole = static_cast<long>(fs::file_size(dir / "whole.mdb"));
  fs::remove(dir / "whole.mdb");
  int failed = 0;
  for (long limit = 2048; limit < whole + 8192; limit += whole / 6) {
    SCOPED_TRACE(limit);
    const pid_t pid = StartWorker({"create-full", appDir, listPath, newPath, std::to_string(limit)});
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 0) {
      ExpectWholeList(ws, newPath, Connect('W'));
      fs::remove(newPath);
    } else {
      ++failed;
      EXPECT_FALSE(fs::exists(newPath));
    }
    EXPECT_EQ(OtherFiles(dir.Path()), std::vector<std::string>{});
  }
  EXPECT_GT(failed, 2);
}

// Killed at any moment, a creation leaves either no list at the name or the
// whole one; what it left beside the name goes at the next creation there.
TEST_F(InstalledListTest, KilledMidwayLeavesNoHalfList) {
  MakeList({{"aa", 4}}, Pwd('W'));
  fs::create_directories(dir / "out");
  int files = 0;
  // The kill comes later each round; on a slow machine (sanitizers, two busy
  // cores) the worker needs longer before its file is in place, so the wait
  // grows until at least one file was caught.
  long waitUs = 20000;
  for (int round = 0; round < 40 && (round < 8 || files == 0); ++round) {
    const pid_t pid = StartWorker({"create", appDir, listPath, dir / "out"});
    usleep(static_cast<useconds_t>(waitUs));
    waitUs = std::min<long>(waitUs + 29000 + waitUs / 4, 8000000);
    KillWorker(pid);
    for (const auto& e : fs::directory_iterator(dir.Path() / "out")) {
      if (e.path().extension() != ".mdb" || e.path().filename().string()[0] == '.') continue;
      ExpectWholeList(ws, e.path().string(), Connect('W'));
      fs::remove(e.path());
      ++files;
    }
  }
  EXPECT_GT(files, 0);
  std::string msg;
  ASSERT_EQ(StartWorkspace(msg), 0);
  InstalledListCreate(listPath, dir / "out/last.mdb");
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir.Path() / "out")) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"last.mdb"});
}

}  // namespace
}  // namespace qxd::test
