// The session: workspace, system database, passwords by letter, numbered databases.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>

#include "tests/db/db_fixture.h"

namespace qxd::test {
namespace {

// Adds nothing to DbTest. The tests work on shared state: Db() with its numbered slots for
// databases and recordsets, Run() for paths and edition, and TheSecrets() for the passwords, which
// some tests change on purpose.
class SessionTest : public DbTest {};

TEST_F(SessionTest, StartUpOpensWorkspaceAndSystemDatabase) {
  StartSession();
  EXPECT_EQ(Db().Workspace.Name(), "USER");
  EXPECT_EQ(Db().Workspace.UserName(), "QXﾕｰｻﾞｰ");
  EXPECT_EQ(qxd::Run().SystemDbPath, appDir + "/QXSYS.MDB");
  EXPECT_TRUE(Db().Databases[1].IsOpen());
  EXPECT_EQ(Db().Recordsets[1].Name(), "S000");
  EXPECT_EQ(Db().Recordsets[1].Index(), "Key00");
  EXPECT_EQ(Db().Recordsets[2].Name(), "S100");
  EXPECT_EQ(Db().Recordsets[2].Index(), "Key00");
  EXPECT_TRUE(std::filesystem::exists(appDir + "/QXSYS.ldb"));  // open shared
  // Opening it again replaces the objects of the slots.
  std::string msg;
  // Keeps a handle on the first object, so that a different Impl() afterwards shows a real
  // reopening and not the old object left in place.
  auto before = Db().Databases[1];
  EXPECT_EQ(OpenSystemDatabase(msg), 0);
  EXPECT_NE(before.Impl(), Db().Databases[1].Impl());
}

TEST_F(SessionTest, WorkspaceNeedsTheWorkgroupAndItsPassword) {
  std::string msg;
  // One letter too many is enough to make the password wrong. The number comes back as the result
  // and the engine's description in msg.
  TheSecrets().WorkgroupPassword += "X";
  EXPECT_EQ(StartWorkspace(msg), 3029);
  EXPECT_EQ(msg, "アカウント名またはパスワードが正しくありません。");
  std::filesystem::remove(appDir + "/QXSYS.MDW");
  // With the file gone and the setting cleared, the engine falls back to its own workgroup. An
  // unknown user gives the same 3029 as a wrong password.
  jet::DBEngine().SetSystemDB("");
  EXPECT_EQ(StartWorkspace(msg), 3029);  // the engine's own workgroup has no such user
}

TEST_F(SessionTest, SystemDatabaseFailuresGiveNumberAndDescription) {
  std::string msg;
  ASSERT_EQ(StartWorkspace(msg), 0);
  // StartWorkspace alone is called here, so the test sets the path that OpenSystemDatabase reads.
  // Each of the three failures below then changes one thing: the password, the content of the
  // file, the path.
  qxd::Run().SystemDbPath = appDir + "/QXSYS.MDB";
  TheSecrets().DbPassword['S'] = "wrong";
  EXPECT_EQ(OpenSystemDatabase(msg), 3031);
  EXPECT_EQ(msg, "パスワードが正しくありません。");

  WriteFile(appDir + "/QXSYS.MDB", "garbage, not a database");
  EXPECT_EQ(OpenSystemDatabase(msg), 3343);
  EXPECT_EQ(msg, "データベースの形式 '" + appDir + "/QXSYS.MDB' を認識できません。");

  qxd::Run().SystemDbPath = "";
  EXPECT_EQ(OpenSystemDatabase(msg), 3024);
}

TEST_F(SessionTest, SystemDatabaseWithoutItsTablesFails) {
  std::filesystem::remove(appDir + "/QXSYS.MDB");
  auto db = ws.CreateDatabase(appDir + "/QXSYS.MDB", std::string(jet::dbLangJapanese) + ";PWD=" + Pwd('S'));
  // Only S000 is created, and the password is the right one. The open therefore gets as far as the
  // second table, S100, and fails there with 3078, with slot 1 already filled.
  admin::CreateTable(db, admin::SystemTableS000());
  db.Close();
  std::string msg;
  ASSERT_EQ(StartWorkspace(msg), 0);
  qxd::Run().SystemDbPath = appDir + "/QXSYS.MDB";
  EXPECT_EQ(OpenSystemDatabase(msg), 3078);
  EXPECT_TRUE(Db().Databases[1].IsOpen());  // what was opened stays in its slot
  EXPECT_EQ(Db().Recordsets[1].Name(), "S000");
}

TEST_F(SessionTest, PasswordsByLetter) {
  for (char c : std::string("ABCDEFHLS")) EXPECT_EQ(Dpwd(std::string(1, c)), Pwd(c)) << c;
  qxd::Run().EditionNo = 2;
  EXPECT_EQ(Dpwd("W"), Pwd('W'));
  // The password of W is the one that depends on the edition: these four use the maintenance
  // password of their own, while edition 2 above gets the ordinary one.
  for (int vq : {3, 9, 15, 18}) {
    qxd::Run().EditionNo = vq;
    EXPECT_EQ(Dpwd("W"), TheSecrets().VqMaintenancePassword);
  }
  // Every lookup so far was a known letter and showed nothing. The two unknown ones that follow
  // give an empty text and one message box each, without an error for the caller.
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_EQ(Dpwd("N"), "");
  EXPECT_EQ(Dpwd(" "), "");
  ASSERT_EQ(dialogs.boxes.size(), 2u);
  EXPECT_EQ(dialogs.boxes[0].box.text, "予期しない select 文です。[qxdmodu] 20 (dpwd) txt = N");
  EXPECT_EQ(dialogs.boxes[1].box.text, "予期しない select 文です。[qxdmodu] 20 (dpwd) txt =  ");
}

// The last two digits choose the letter, so 10 and 110 both give A, and 26 and 126 both give W.
// Some numbers without a letter give a space, others an empty text; 100 is an error, number 5.
TEST_F(SessionTest, LetterTable) {
  struct Case {
    int n;
    const char* letter;
  } cases[] = {{10, "A"},  {15, "F"}, {110, "A"}, {19, "S"}, {20, "N"}, {26, "W"},
               {126, "W"}, {9, " "},  {16, " "},  {21, " "}, {27, ""},  {91, ""}};
  for (const auto& c : cases) EXPECT_EQ(DatabaseLetter(c.n), c.letter) << c.n;
  EXPECT_EQ(ErrorOf([] { DatabaseLetter(100); }), 5);
}

TEST_F(SessionTest, OpenDatabaseByNoUsesThePasswordOfTheLetter) {
  StartSession();
  ws.CreateDatabase(dir / "a.mdb", std::string(jet::dbLangJapanese) + ";PWD=" + Pwd('A')).Close();
  // Two slots with the same letter open the same file with the same password. Both stay open to
  // the end of the test, which the step with slot 100 needs.
  for (int n : {10, 110}) {
    ErrorTriple e;
    OpenDatabaseByNo(dir / "a.mdb", n, false, false, e);
    EXPECT_EQ(e.erc, 0) << n << e.msg;
    EXPECT_TRUE(Db().Databases[n].IsOpen());
  }
  {
    // The first argument turns the message box off, the second is a text put in front of the error
    // description. The box count of 1 further down relies on this failure staying silent.
    ErrorTriple e(false, "前置き:");
    OpenDatabaseByNo(dir / "a.mdb", 11, false, false, e);  // letter B: another password
    EXPECT_EQ(e.erc, 3031);
    EXPECT_EQ(e.msg, "前置き:パスワードが正しくありません。");
    // A failed open must leave the slot unset and not with a half-open object.
    EXPECT_FALSE(Db().Databases[11].IsSet());
  }
  {
    ErrorTriple e;
    OpenDatabaseByNo(appDir + "/QXSYS.MDB", 19, false, true, e);  // letter S
    EXPECT_EQ(e.erc, 0) << e.msg;
  }
  {
    ErrorTriple e;
    e.erc = 7;                                             // an earlier failure is replaced
    OpenDatabaseByNo(dir / "a.mdb", 20, false, false, e);  // letter N: reported, no password
    // The letter N yields an empty password, so after the message box the open is still tried and
    // the engine refuses it with 3031.
    EXPECT_EQ(e.erc, 3031);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].box.text, "予期しない select 文です。[qxdmodu] 20 (dpwd) txt = N");
  }
  {
    // Slots 10 and 110 hold a.mdb open, so its lock file is there: 100 fails before any wait.
    const long long slept = clock.SleptMs();
    ErrorTriple e;
    OpenDatabaseByNo(dir / "a.mdb", 100, false, false, e);
    // Error 5 comes from looking up the letter for 100. The unchanged sleep time shows that this
    // happens before the wait for the lock file.
    EXPECT_EQ(e.erc, 5);
    EXPECT_EQ(clock.SleptMs(), slept);
  }
  {
    ErrorTriple e;
    OpenDatabaseByNo(dir / "a.mdb", 310, false, false, e);  // letter A, but no such slot
    EXPECT_EQ(e.erc, 9);
  }
}

TEST_F(SessionTest, OpenDatabaseByNoWaitsForTheLockFileThenOpens) {
  StartSession();
  ws.CreateDatabase(dir / "a.mdb", std::string(jet::dbLangJapanese) + ";PWD=" + Pwd('A')).Close();
  // Another program has the database open: its lock file carries its lock.
  const std::string ldb = dir / "a.ldb";
  // Creates the lock file if needed and holds a shared lock on it, as a running program would. The
  // lock lasts as long as the returned descriptor is open, so the caller has to close it.
  auto hold = [&] {
    const int fd = ::open(ldb.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    EXPECT_EQ(::flock(fd, LOCK_SH), 0);
    return fd;
  };
  int holder = hold();
  // Removes the lock file during the fifth sleep. The descriptor still holds its lock, but the
  // path is gone, which ends the wait: exactly five sleeps, then the open succeeds.
  clock.afterSleep = [&](FakeClock& c) {
    if (c.Sleeps() == 5) std::filesystem::remove(ldb);
  };
  ErrorTriple e;
  OpenDatabaseByNo(dir / "a.mdb", 10, false, false, e);
  EXPECT_EQ(e.erc, 0);
  EXPECT_EQ(clock.Sleeps(), 5);
  ::close(holder);
  // A lock file that stays: 60 waits, then the open is tried all the same.
  Db().Databases[10].Close();
  holder = hold();
  clock.afterSleep = nullptr;
  {
    // A new fake clock takes over while it is in scope and counts from zero, so the five sleeps
    // from before don't matter: 60 waits of 1000 ms make 60000.
    FakeClock fresh;
    ErrorTriple e2;
    OpenDatabaseByNo(dir / "a.mdb", 10, false, false, e2);
    EXPECT_EQ(fresh.Sleeps(), 60);
    EXPECT_EQ(fresh.SleptMs(), 60000);
    EXPECT_EQ(e2.erc, 0);
  }
  Db().Databases[10].Close();
  ::close(holder);
  // The lock file of a program that was killed: no wait at all.
  std::filesystem::remove(ldb);
  // The file exists, but no process holds a lock on it. Existence alone must not cause a wait, or
  // each crash would cost the next start a full minute.
  WriteFile(ldb, std::string(64, '\0'));
  FakeClock none;
  ErrorTriple e3;
  OpenDatabaseByNo(dir / "a.mdb", 10, false, false, e3);
  EXPECT_EQ(e3.erc, 0);
  EXPECT_EQ(none.Sleeps(), 0);
}

TEST_F(SessionTest, FailureWithShowMsgShowsTheErrorBox) {
  StartSession();
  // With true as the first argument the failure is also shown, with the given text in front. The
  // caller still gets the number in erc.
  ErrorTriple e(true, "確認:");
  OpenDatabaseByNo(dir / "none.mdb", 10, false, false, e);
  EXPECT_EQ(e.erc, 3024);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].box.text, "確認:ファイル '" + (dir / "none.mdb") + "' が見つかりませんでした。");
  EXPECT_EQ(dialogs.boxes[0].box.title, "確認[QXD]");
  EXPECT_EQ(dialogs.boxes[0].box.icon, MsgIcon::Critical);
  EXPECT_TRUE(dialogs.boxes[0].box.help);
  EXPECT_TRUE(dialogs.boxes[0].beeped);
}

TEST_F(SessionTest, CloseDatabaseByNoClosesItsRecordsetsFirst) {
  StartSession();
  ErrorTriple e;
  OpenDatabaseByNo(appDir + "/QXSYS.MDB", 19, false, false, e);
  // Recordset slots 50 and 51 belong to database slot 19. The numbers have nothing in common, so
  // closing the database has to find its recordsets by their owner.
  OpenTableInSlot(50, 19, "S000", "Key00");
  OpenTableInSlot(51, 19, "Lock", "");
  CloseDatabaseByNo(19, e);
  EXPECT_EQ(e.erc, 0);
  EXPECT_FALSE(Db().Recordsets[50].IsOpen());
  EXPECT_FALSE(Db().Recordsets[51].IsOpen());
  EXPECT_FALSE(Db().Databases[19].IsOpen());
  EXPECT_TRUE(Db().Recordsets[1].IsOpen());  // the system database's own stay
  // Three ways to fail, each with its own number: 3420 for a database already closed, 91 for a
  // slot never filled, 9 for a number outside the table, which 256 already is.
  ErrorTriple again;
  CloseDatabaseByNo(19, again);
  EXPECT_EQ(again.erc, 3420);
  ErrorTriple empty;
  CloseDatabaseByNo(33, empty);
  EXPECT_EQ(empty.erc, 91);
  ErrorTriple outside;
  CloseDatabaseByNo(256, outside);
  EXPECT_EQ(outside.erc, 9);
}

TEST_F(SessionTest, MoveFirstByNo) {
  StartSession();
  EXPECT_EQ(MoveFirstByNo(1), -1);  // S000 is empty
  // The row is added through the database object while recordset 1 is already open, and the next
  // call finds it without reopening the table.
  admin::AddRow(Db().Databases[1], "S000", {{"A000", "T114"}, {"A011", "C:\\x.mdb"}});
  EXPECT_EQ(MoveFirstByNo(1), 0);
  EXPECT_EQ(Db().Recordsets[1].Field("A000").ToText(), "T114");
  // Bad slots give the same -1 as an empty table and raise nothing, so a caller can't tell these
  // cases apart by the result.
  EXPECT_EQ(MoveFirstByNo(77), -1);    // empty slot
  EXPECT_EQ(MoveFirstByNo(1132), -1);  // outside the table
  EXPECT_EQ(MoveFirstByNo(-1), -1);
}

}  // namespace
}  // namespace qxd::test
