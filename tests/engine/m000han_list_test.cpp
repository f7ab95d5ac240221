// The installation's own list as the handler makes it: built whole or not at
// all, a half-made one from an earlier version rebuilt, and after any failure
// the lock "Maintenance" released in the system database.
#include <sys/stat.h>
#include <unistd.h>

#include "db/locks.h"
#include "tests/engine/m000han_fixture.h"

namespace qxd::test {
namespace {

class M000HanListTest : public M000HanTest {
 protected:
  std::string Installed() const { return suite + "/000000.mdb"; }
  // Holds "Maintenance", runs the handler, and releases the lock as the start
  // form's end does: true when the release reached the system database.
  bool RunAndRelease() {
    StartSession();
    EXPECT_TRUE(ProcessLock("Maintenance"));
    Run();
    ProcessUnlock("Maintenance", "");
    ResetDbSession();
    StartSession();
    return !ProcessLockHeldBy("Maintenance", "");
  }
};

TEST_F(M000HanListTest, AFailedCreationLeavesNoListAndTheLockCanBeReleased) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string number;
  } cases[] = {
      {"a link at the name", [&] { fs::create_symlink(dir / "elsewhere.mdb", Installed()); }, ":3204:"},
      {"a shipment's table without description",
       [&] {
         auto db = ws.CreateDatabase(cd + "/000000.mdb", std::string(jet::dbLangJapanese) + ";PWD=" + ListPassword());
         for (auto spec : {admin::ListTableData(), admin::LockTable(), admin::ListTableT000(), admin::ListTableT001()}) {
           if (spec.name == "T001") spec.description.clear();
           admin::CreateTable(db, spec);
         }
       },
       ":3270:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetDbSession();
    dialogs.boxes.clear();
    fs::remove_all(cd);
    fs::create_directories(cd);
    fs::remove(Installed());
    MakeList({{"差分\\", "0412.lzh", "2009/04/01"}});
    if (std::string(c.what) != "a link at the name") fs::remove(cd + "/000000.mdb");
    c.arrange();
    EXPECT_TRUE(RunAndRelease());
    EXPECT_EQ(result, -1);
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_NE(Texts()[0].find(c.number), std::string::npos) << Texts()[0];
    EXPECT_FALSE(fs::exists(Installed()));
  }
}

TEST_F(M000HanListTest, AReadOnlySuiteFolderLeavesTheLockReleasable) {
  if (geteuid() == 0) GTEST_SKIP() << "the folder's rights do not hold for root";
  MakeList({{"差分\\", "0412.lzh", "2009/04/01"}});
  chmod(suite.c_str(), 0555);
  const bool released = RunAndRelease();
  chmod(suite.c_str(), 0755);
  EXPECT_TRUE(released);
  EXPECT_EQ(result, -1);
  EXPECT_FALSE(fs::exists(Installed()));
}

// An earlier version could leave a list without its tables at the name; every
// run then failed on them. It is rebuilt, and the run goes on.
TEST_F(M000HanListTest, AListWithoutItsTablesIsRebuilt) {
  MakeList({{"差分\\", "0412.lzh", "2009/04/01"}});
  {
    auto half = ws.CreateDatabase(Installed(), std::string(jet::dbLangJapanese) + ";PWD=" + ListPassword());
    admin::CreateTable(half, admin::ListTableData());
  }
  Run(0, Choose(4));
  EXPECT_TRUE(formShown);
  EXPECT_EQ(result, 0);
  EXPECT_NE(RunLogText().find(",[M000Han]000000.mdb にテーブルが揃っていないため作り直します\r\n"), std::string::npos)
      << RunLogText();
  auto db = ws.OpenDatabase(Installed(), false, true, ConnectText(ListPassword()));
  for (const char* table : {"Data", "Lock", "T000", "T001"}) EXPECT_NO_THROW(db.GetTableDef(table)) << table;
}

// A list made for another customer does not open with this installation's
// list password: the message names the file and says why.
TEST_F(M000HanListTest, AListOfAnotherPasswordIsNamedWithTheReason) {
  MakeList({{"差分\\", "0412.lzh", "2009/04/01"}});
  TheSecrets().DbPassword['W'] = "ANOTHER0001";
  EXPECT_TRUE(RunAndRelease());
  EXPECT_EQ(result, -1);
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts()[0], "\r[M000Han]:3031:パスワードが正しくありません。\r" + cd + "/000000.mdb\r"
                        "このリストのパスワードはこのインストールのものと一致しません。他のお客様向けに作られたリストの可能性があります。");
}

}  // namespace
}  // namespace qxd::test
