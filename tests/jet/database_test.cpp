// Opening and creating databases: passwords, damaged and foreign files,
// exclusive use, lock files and collation.
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "tests/jet/jet_fixture.h"

namespace qxd::test {
namespace {

namespace fs = std::filesystem;

// Adds nothing of its own, so the suite works through what the JetTest header supplies. ErrorOf
// yields the number of the error its lambda raises and 0 when it runs through, so an expected 0
// means the call must succeed.
class DatabaseTest : public JetTest {};

// Runs the probe program as a second process and returns what it prints, less the line ends at the
// tail, so "3045\n" compares equal to "3045". The shell splits args, so a path in it must hold no
// spaces. A probe that cannot start gives an empty string, which matches none of the expected
// numbers.
std::string RunProbe(const std::string& args) {
  const std::string cmd = std::string(JET_PROBE) + " " + args;
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  char buf[256];
  while (p && std::fgets(buf, sizeof buf, p)) out += buf;
  // Waits for the probe to exit, so it no longer holds the database when the caller makes its next
  // check.
  if (p) pclose(p);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

TEST_F(DatabaseTest, PasswordIsCheckedOnOpen) {
  const std::string pwd = MadeUpPassword();
  // The password travels in the locale argument on creation, but in the connect text on opening.
  ws.CreateDatabase(dir / "p.mdb", std::string(jet::dbLangJapanese) + ";PWD=" + pwd).Close();
  EXPECT_EQ(ErrorOf([&] { ws.OpenDatabase(dir / "p.mdb", false, false, ";PWD=" + pwd + ";").Close(); }), 0);
  // The wrong password is the right one plus one character, so a comparison of the leading part
  // alone would be caught here.
  EXPECT_EQ(ErrorOf([&] { ws.OpenDatabase(dir / "p.mdb", false, false, ";PWD=" + pwd + "X;"); }), 3031);
  EXPECT_EQ(ErrorOf([&] { ws.OpenDatabase(dir / "p.mdb", false, false, ""); }), 3031);
  EXPECT_EQ(DescriptionOf([&] { ws.OpenDatabase(dir / "p.mdb"); }), "パスワードが正しくありません。");
  // The password is kept as a salted hash, never as its text.
  EXPECT_EQ(ReadFile(dir / "p.mdb").find(pwd), std::string::npos);
  // A database without a password opens with any connect text.
  NewDb("open.mdb").Close();
  EXPECT_EQ(ErrorOf([&] { ws.OpenDatabase(dir / "open.mdb", false, false, ";PWD=whatever;").Close(); }), 0);
}

TEST_F(DatabaseTest, NewPasswordNeedsExclusiveUseAndTheOldOne) {
  const std::string first = MadeUpPassword(), second = MadeUpPassword();
  ws.CreateDatabase(dir / "p.mdb", std::string(jet::dbLangGeneral) + ";PWD=" + first).Close();
  {
    // The block ends the shared handle before the exclusive open below, which would otherwise fail
    // with 3045.
    auto shared = ws.OpenDatabase(dir / "p.mdb", false, false, ";PWD=" + first + ";");
    EXPECT_EQ(ErrorOf([&] { shared.NewPassword(first, second); }), 3621);
  }
  auto db = ws.OpenDatabase(dir / "p.mdb", true, false, ";PWD=" + first + ";");
  // Exclusive use is given here, so the wrong old password is the one reason left for a refusal.
  // The change that follows still accepts the first password, which shows that the failed attempt
  // altered nothing.
  EXPECT_EQ(ErrorOf([&] { db.NewPassword(second, second); }), 3031);
  db.NewPassword(first, second);
  // Exclusive use must end first, or the opens below would meet 3045 instead of the password
  // check.
  db.Close();
  EXPECT_EQ(ErrorOf([&] { ws.OpenDatabase(dir / "p.mdb", false, false, ";PWD=" + first + ";"); }), 3031);
  EXPECT_EQ(ErrorOf([&] { ws.OpenDatabase(dir / "p.mdb", false, false, ";PWD=" + second + ";").Close(); }), 0);
}

TEST_F(DatabaseTest, FilesThatCannotBeOpenedGiveTheEngineErrors) {
  WriteFile(dir / "text.mdb", "This is a text file, not a database.\r\n");
  WriteFile(dir / "empty.mdb", "");
  // A plain file that one of the cases uses as if it were a folder.
  WriteFile(dir / "file", "x");
  {
    // An SQLite file that is not one of the engine's.
    sqlite3* raw = nullptr;
    sqlite3_open((dir / "foreign.mdb").c_str(), &raw);
    // The table makes this a well-formed SQLite file with content, so 3343 has to come from a
    // check beyond SQLite's own format.
    sqlite3_exec(raw, "CREATE TABLE T(K TEXT); INSERT INTO T VALUES('x')", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
  }
  // An empty description means that only the number is compared. The cases separate a missing file
  // in an existing folder (3024) from a missing folder (3044), and a folder given as the database
  // (3051) from both.
  struct Case {
    std::string path;
    long number;
    std::string description;
  } cases[] = {
      {dir / "none.mdb", 3024, "ファイル '" + (dir / "none.mdb") + "' が見つかりませんでした。"},
      {dir / "nofolder/x.mdb", 3044, ""},
      {dir / "file/x.mdb", 3044, ""},
      {dir / "text.mdb", 3343, "データベースの形式 '" + (dir / "text.mdb") + "' を認識できません。"},
      {dir / "empty.mdb", 3343, ""},
      {dir / "foreign.mdb", 3343, ""},
      {dir.Str(), 3051, ""},
      {"", 3024, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      ws.OpenDatabase(c.path);
      // This failure does not end the test, so the remaining paths are still tried, and the trace
      // above names the one that opened.
      ADD_FAILURE() << "opened";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.Number(), c.number);
      if (!c.description.empty()) {
        EXPECT_EQ(e.Description(), c.description);
      }
    }
  }
}

TEST_F(DatabaseTest, DamagedFileFailsWithAnErrorNotACrash) {
  {
    auto db = NewDb("d.mdb");
    MakeTable(db);
    db.BeginTrans();
    for (int i = 0; i < 300; ++i) AddRow(db, "k" + std::to_string(i), i);
    db.CommitTrans();
  }
  const std::string good = ReadFile(dir / "d.mdb");
  // The garbage starts at byte 4096, so the file must reach well past that point for the damage to
  // hit table and index data.
  ASSERT_GT(good.size(), 8192u);
  // Garbage over every page after the first, then a file cut short.
  std::string damaged = good;
  // A fixed pattern keeps failures repeatable: the bytes from 4096 on are 0, 131, 6 and so on,
  // starting over every 256 bytes.
  for (std::size_t i = 4096; i < damaged.size(); ++i) damaged[i] = static_cast<char>((i * 131) & 0xff);
  const std::string cut = good.substr(0, good.size() / 2);
  // An SQLite header is 100 bytes long, so this file ends exactly where the header does.
  const std::string headerOnly = good.substr(0, 100);
  for (const auto& bytes : {damaged, cut, headerOnly}) {
    WriteFile(dir / "bad.mdb", bytes);
    // Opening may succeed on a damaged file, so the lambda goes on to walk the index and then
    // update every row. The first step to touch bad data decides the number, which is why three
    // are accepted below.
    const long number = ErrorOf([&] {
      auto db = ws.OpenDatabase(dir / "bad.mdb");
      auto rs = db.OpenRecordset("T");
      rs.SetIndex("Key00");
      while (!rs.Eof()) {
        rs.Field("K");
        rs.MoveNext();
      }
      db.Execute("UPDATE T SET N = N + 1", {}, jet::dbFailOnError);
    });
    EXPECT_TRUE(number == 3049 || number == 3343 || number == 3078) << number;
    fs::remove(dir / "bad.mdb");
  }
}

TEST_F(DatabaseTest, CreateRefusesAnExistingFileAndLeavesNoTemporaryFiles) {
  NewDb("c.mdb").Close();
  EXPECT_EQ(ErrorOf([&] { NewDb("c.mdb"); }), 3204);
  EXPECT_EQ(ErrorOf([&] { NewDb("C.MDB"); }), 3204);  // names compare without regard to case
  EXPECT_EQ(ErrorOf([&] { ws.CreateDatabase(dir / "nofolder/c.mdb", jet::dbLangGeneral); }), 3044);
  EXPECT_EQ(ErrorOf([&] { ws.CreateDatabase(dir / "x.mdb", ";LANGID=0x0999;CP=1;COUNTRY=0"); }), 3001);
  // Counts whatever the refused creations above left in the folder. The final count of 1 also
  // catches an empty folder, where the loop would check nothing.
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir.Path())) {
    ++files;
    EXPECT_EQ(e.path().filename(), "c.mdb");
  }
  EXPECT_EQ(files, 1);
}

TEST_F(DatabaseTest, PathsAreFoundWithoutRegardToCase) {
  fs::create_directories(dir.Path() / "Sub");
  // The folder is matched to the existing "Sub", while the new file keeps the spelling it was
  // given.
  ws.CreateDatabase(dir / "sub/Data.MDB", jet::dbLangGeneral).Close();
  EXPECT_TRUE(fs::exists(dir.Path() / "Sub/Data.MDB"));
  auto db = ws.OpenDatabase(dir / "SUB\\data.mdb");
  // The name is the path as the caller wrote it, not the spelling found on disk.
  EXPECT_EQ(db.Name(), dir / "SUB\\data.mdb");
}

TEST_F(DatabaseTest, ReadOnlyDatabaseRefusesChanges) {
  {
    auto db = NewDb("r.mdb");
    MakeTable(db);
    AddRow(db, "a", 1);
  }
  auto db = ws.OpenDatabase(dir / "r.mdb", false, true);
  EXPECT_FALSE(db.Updatable());
  EXPECT_EQ(ErrorOf([&] { db.Execute("UPDATE T SET N = 2", {}, jet::dbFailOnError); }), 3027);
  auto rs = db.OpenRecordset("T");
  EXPECT_EQ(ErrorOf([&] { rs.Edit(); }), 3027);
  EXPECT_EQ(ErrorOf([&] { rs.AddNew(); }), 3027);
  // The recordset still reads after both refusals, and the value 1 shows that the refused UPDATE
  // did not set N to 2.
  EXPECT_EQ(rs.Field("N").ToLong(), 1);
}

TEST_F(DatabaseTest, ExclusiveUseKeepsOthersOut) {
  NewDb("x.mdb").Close();
  const std::string path = dir / "x.mdb";
  {
    auto ex = ws.OpenDatabase(path, true);
    // Refusal is tested within this process and again through the probe, because a lock that works
    // between processes need not work inside one. The probe's last argument is 0 for a shared open
    // and 1 for an exclusive one.
    EXPECT_EQ(ErrorOf([&] { ws.OpenDatabase(path); }), 3045);
    EXPECT_EQ(ErrorOf([&] { ws.OpenDatabase(path, true); }), 3045);
    EXPECT_EQ(RunProbe("open " + path + " 0"), "3045");
    EXPECT_EQ(RunProbe("open " + path + " 1"), "3045");
  }
  {
    auto shared = ws.OpenDatabase(path);
    auto shared2 = ws.OpenDatabase(path);
    EXPECT_EQ(ErrorOf([&] { ws.OpenDatabase(path, true); }), 3045);
    EXPECT_EQ(RunProbe("open " + path + " 0"), "0");
    EXPECT_EQ(RunProbe("open " + path + " 1"), "3045");
  }
  // Both shared handles are gone with their block, so the exclusive open that failed a moment ago
  // now succeeds.
  EXPECT_EQ(RunProbe("open " + path + " 1"), "0");
  EXPECT_EQ(DescriptionOf([&] {
              auto ex = ws.OpenDatabase(path, true);
              ws.OpenDatabase(path);
            }),
            "'" + path + "' を使用できません。ファイルは既に使用されています。");
}

TEST_F(DatabaseTest, LockFileLiesBesideWhileOpenShared) {
  NewDb("L.mdb").Close();
  const std::string path = dir / "L.mdb", ldb = dir / "L.ldb";
  EXPECT_FALSE(fs::exists(ldb));
  {
    auto a = ws.OpenDatabase(path);
    EXPECT_TRUE(fs::exists(ldb));
    {
      auto b = ws.OpenDatabase(path);
      // Closing one of two shared handles must leave the lock file, since the other is still open.
      b.Close();
      EXPECT_TRUE(fs::exists(ldb));
    }
    a.Close();
    EXPECT_FALSE(fs::exists(ldb));
  }
  {
    auto ex = ws.OpenDatabase(path, true);
    EXPECT_FALSE(fs::exists(ldb));
  }
  // Another process holds it open: the file stays until that process closes it.
  FILE* holder = popen((std::string(JET_PROBE) + " hold " + path + " 0 1").c_str(), "r");
  char line[32] = {};
  // Blocks until the probe prints a line, which the test takes as the sign that it has the
  // database open. Without the wait, the check below could run too early.
  ASSERT_TRUE(std::fgets(line, sizeof line, holder));
  EXPECT_TRUE(fs::exists(ldb));
  {
    auto mine = ws.OpenDatabase(path);
    mine.Close();
    EXPECT_TRUE(fs::exists(ldb));
  }
  // Returns only when the probe has exited, so the lock file is looked for after its close.
  pclose(holder);
  EXPECT_FALSE(fs::exists(ldb));
  // A lock file left by a process that died does not stop an open, and the next close removes it.
  WriteFile(ldb, std::string(64, '\0'));
  { auto db = ws.OpenDatabase(path); }
  EXPECT_FALSE(fs::exists(ldb));
}

// The installation's folders are writable by its whole group: a link planted at
// a database's name or at its lock file's must never reach a file outside.
TEST_F(DatabaseTest, LinksAtTheNameOfADatabaseOrItsLockFileAreNeverFollowed) {
  TempDir outside;
  // The target is a genuine database, so the 3051 below cannot be put down to an unreadable
  // format.
  ws.CreateDatabase(outside / "list.mdb", jet::dbLangJapanese).Close();
  const std::string before = ReadFile(outside / "list.mdb");
  fs::create_symlink(outside / "list.mdb", dir / "000123.mdb");
  for (bool exclusive : {false, true})
    for (bool readOnly : {false, true})
      EXPECT_EQ(ErrorOf([&] { ws.OpenDatabase(dir / "000123.mdb", exclusive, readOnly); }), 3051)
          << exclusive << readOnly;
  EXPECT_EQ(ReadFile(outside / "list.mdb"), before);
  // No lock file may appear on either side, neither beside the link's target nor beside the link
  // itself.
  EXPECT_FALSE(fs::exists(outside / "list.ldb"));
  EXPECT_FALSE(fs::exists(dir / "000123.ldb"));

  // A lock file's name taken by a link: the database opens, the link's target stays untouched.
  NewDb("L.mdb").Close();
  WriteFile(outside / "victim", "keep");
  fs::create_symlink(outside / "victim", dir / "L.ldb");
  ws.OpenDatabase(dir / "L.mdb").Close();
  EXPECT_EQ(ReadFile(outside / "victim"), "keep");

  // Nor is the workgroup file (the password hashes) taken through a link.
  jet::Workgroup::Create(outside / "QXSYS.MDW", MadeUpPassword());
  fs::create_symlink(outside / "QXSYS.MDW", dir / "QXSYS.MDW");
  jet::DBEngine().SetSystemDB(dir / "QXSYS.MDW");
  EXPECT_EQ(ErrorOf([&] { jet::DBEngine().CreateWorkspace("USER", "Admin", ""); }), 3028);
  // The setting outlasts the call that makes it, as the CreateWorkspace above relies on, so it is
  // cleared before the test goes on.
  jet::DBEngine().SetSystemDB("");

  // A link on the way to the folder is the administrator's layout and is followed.
  fs::create_symlink(dir.Path(), outside / "linked");
  auto db = ws.OpenDatabase(outside / "linked/L.mdb");
  MakeTable(db);
  db.Close();
}

TEST_F(DatabaseTest, WriterKilledAtAnyMomentLeavesAConsistentFile) {
  {
    auto db = NewDb("k.mdb");
    MakeTable(db);
  }
  const std::string path = dir / "k.mdb";
  // The rounds share one file, so each writer starts from what the killed one before it left
  // behind.
  for (int round = 0; round < 12; ++round) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (!std::freopen("/dev/null", "w", stdout)) _exit(126);
      execl(JET_PROBE, JET_PROBE, "write", path.c_str(), static_cast<char*>(nullptr));
      // Reached only if the exec fails. Leaving by _exit keeps the child from running the rest of
      // the tests or the parent's cleanup.
      _exit(127);
    }
    // The delay grows from 30 ms in round 0 to 107 ms in round 11, so the kill lands at different
    // points of the writer's work.
    usleep(static_cast<useconds_t>(30000 + round * 7000));
    kill(pid, SIGKILL);
    // The open below must not start before the killed writer is really gone.
    waitpid(pid, nullptr, 0);
    // Every other round read-only: the journal of the killed writer is played back all the same.
    auto db = ws.OpenDatabase(path, false, round % 2 == 1);
    auto rows = db.Select("SELECT count(*), count(DISTINCT K) FROM T");
    // The check counts on the probe committing its rows in groups of 20: a total of 40 passes, 47
    // means part of a group was kept. The next line adds that no key was stored twice.
    EXPECT_EQ(rows.rows[0][0].ToLong() % 20, 0) << "a transaction was left half done";
    EXPECT_EQ(rows.rows[0][0].ToLong(), rows.rows[0][1].ToLong());
    auto check = db.Select("SELECT 1 FROM T WHERE length(M) <> 2000");
    EXPECT_TRUE(check.rows.empty());
  }
}

TEST_F(DatabaseTest, JapaneseLocaleSortsInJapaneseOrderOnEveryConnection) {
  // The list is out of order for both locales. Their expected orders differ only in the last two
  // words, and both put "a" before "B", which plain byte order would not.
  const std::vector<std::string> words = {"一", "亜", "い", "ア", "か", "あ", "B", "a"};
  for (const std::string locale : {jet::dbLangJapanese, jet::dbLangGeneral}) {
    const std::string name = locale == jet::dbLangJapanese ? "ja.mdb" : "gen.mdb";
    {
      auto db = ws.CreateDatabase(dir / name, locale);
      MakeTable(db);
      for (std::size_t i = 0; i < words.size(); ++i) AddRow(db, words[i], static_cast<long>(i));
      EXPECT_EQ(db.CollatingOrder(), locale == jet::dbLangJapanese ? jet::dbSortJapanese : jet::dbSortGeneral);
    }
    auto db = ws.OpenDatabase(dir / name);  // a new connection
    auto rs = db.OpenRecordset("T");
    rs.SetIndex("Key00");
    std::vector<std::string> order;
    for (; !rs.Eof(); rs.MoveNext()) order.push_back(rs.Field("K").ToText());
    if (locale == jet::dbLangJapanese)
      EXPECT_EQ(order, (std::vector<std::string>{"a", "B", "あ", "ア", "い", "か", "亜", "一"}));
    else
      EXPECT_EQ(order, (std::vector<std::string>{"a", "B", "あ", "ア", "い", "か", "一", "亜"}));
    // The sort in SQL has to agree with the walk along the index, so both must use the same
    // collation on this new connection.
    auto sorted = db.Select("SELECT K FROM T ORDER BY K");
    std::vector<std::string> sqlOrder;
    for (auto& r : sorted.rows) sqlOrder.push_back(r[0].ToText());
    EXPECT_EQ(sqlOrder, order);
  }
}

TEST_F(DatabaseTest, ClosedDatabaseIsNoLongerUsable) {
  auto db = NewDb();
  MakeTable(db);
  auto rs = db.OpenRecordset("T");
  db.Close();
  // Closing the database also closes the recordsets opened from it. Later calls on either, a
  // second Close included, raise 3420.
  EXPECT_FALSE(rs.IsOpen());
  EXPECT_EQ(ErrorOf([&] { rs.MoveFirst(); }), 3420);
  EXPECT_EQ(ErrorOf([&] { db.OpenRecordset("T"); }), 3420);
  EXPECT_EQ(ErrorOf([&] { db.Close(); }), 3420);
  // A handle that was never opened is told apart from a closed one by its own number, 91.
  jet::Database none;
  EXPECT_EQ(ErrorOf([&] { none.OpenRecordset("T"); }), 91);
}

}  // namespace
}  // namespace qxd::test
