// New database files: their rights, and the temporary files of creations that
// were killed part-way.
#include "jet/sqlite_file.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "tests/jet/jet_fixture.h"

namespace qxd::test {
namespace {

namespace fs = std::filesystem;

class SqliteFileTest : public JetTest {
 protected:
  void SetUp() override {
    JetTest::SetUp();
    oldMask = umask(022);
  }
  void TearDown() override {
    for (const pid_t pid : children) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    umask(oldMask);
    JetTest::TearDown();
  }
  // The hidden temporary files beside the databases of dir.
  std::vector<std::string> Temporaries() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.Str()))
      if (e.path().filename().string().rfind(".~", 0) == 0) names.push_back(e.path().filename());
    return names;
  }
  // A child process in the middle of creating name, stopped inside its fill.
  pid_t CreatingChild(const std::string& name) {
    int ready[2];
    EXPECT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives a test that failed
      close(ready[0]);
      try {
        jet::detail::CreateFileAtomically(dir / name, [&](sqlite3* db) {
          sqlite3_exec(db, "CREATE TABLE t(x); INSERT INTO t VALUES(1)", nullptr, nullptr, nullptr);
          [[maybe_unused]] ssize_t n = write(ready[1], "r", 1);
          pause();
        });
      } catch (...) {
      }
      _exit(0);
    }
    children.push_back(pid);
    close(ready[1]);
    char c = 0;
    EXPECT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    return pid;
  }
  // Ends a child at once; it no longer needs ending at the test's end.
  void Kill(pid_t pid) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    std::erase(children, pid);
  }
  mode_t oldMask = 0;
  std::vector<pid_t> children;
};

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST_F(SqliteFileTest, DatabasesWorkgroupsAndLockFilesGiveOthersNoRights) {
  const std::string mdw = dir / "QXSYS.MDW", mdb = dir / "QXSYS.MDB";
  jet::Workgroup::Create(mdw, MadeUpPassword());
  auto db = ws.CreateDatabase(mdb, std::string(jet::dbLangJapanese) + ";PWD=" + MadeUpPassword());
  EXPECT_EQ(ModeOf(mdw), 0660u);
  EXPECT_EQ(ModeOf(mdb), 0660u);
  EXPECT_EQ(ModeOf(dir / "QXSYS.ldb"), 0660u);
  // Nor does the journal that a change leaves for a moment.
  MakeTable(db);
  AddRow(db, "k", 1);
  if (fs::exists(mdb + "-journal")) {
    EXPECT_EQ(ModeOf(mdb + "-journal"), 0660u);
  }
}

TEST_F(SqliteFileTest, TemporaryFilesOfKilledCreationsGoAtTheNextCreation) {
  const pid_t killed = CreatingChild("a.mdb");
  Kill(killed);
  ASSERT_FALSE(Temporaries().empty());  // the file and its journal: nothing removes them on the spot
  // A journal a killed creation left alone goes too.
  const std::string stray = dir / (".~b.mdb." + std::to_string(killed) + ".42.tmp-journal");
  WriteFile(stray, "j");

  const pid_t alive = CreatingChild("c.mdb");
  NewDb("d.mdb").Close();
  const std::vector<std::string> left = Temporaries();
  EXPECT_FALSE(left.empty());  // a creation still at work keeps its files
  for (const auto& name : left) EXPECT_NE(name.find("." + std::to_string(alive) + "."), std::string::npos) << name;
  Kill(alive);
  NewDb("e.mdb").Close();
  EXPECT_TRUE(Temporaries().empty());
  // Files that only look alike are left alone.
  for (const char* name : {".~x.mdb.tmp", ".~x.mdb.abc.1.tmp", ".~notes"}) WriteFile(dir / name, "");
  NewDb("f.mdb").Close();
  EXPECT_EQ(Temporaries().size(), 3u);
}

}  // namespace
}  // namespace qxd::test

namespace qxd::test {
namespace {

// Runs f as user uid in a child process; its exit status (-1 when it died).
int AsUser(uid_t uid, const std::function<int()>& f) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (setgid(uid) != 0 || setuid(uid) != 0) _exit(100);
    int rc = 101;
    try {
      rc = f();
    } catch (...) {
    }
    _exit(rc);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// In the installation's sticky folders a member cannot remove another member's
// journal: the journal a killed writer left is rolled back and emptied instead,
// so the next member's run gets the database back.
TEST_F(SqliteFileTest, AJournalAnotherMemberLeftInAStickyFolderIsRolledBack) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
  fs::permissions(dir.Path(), fs::perms(01777));
  auto made = NewDb("d.mdb");
  MakeTable(made);
  made.Close();
  const std::string path = dir / "d.mdb";
  ::chown(path.c_str(), 1, 1);
  ::chmod(path.c_str(), 0666);
  // A writer of another user killed inside its transaction, its pages already in the file.
  ASSERT_EQ(AsUser(1, [&] {
              sqlite3* db = nullptr;
              if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return 1;
              // A table of its own: the engine's collations are not known to a bare connection.
              sqlite3_exec(db, "CREATE TABLE R(X); PRAGMA cache_size = 5; BEGIN", nullptr, nullptr, nullptr);
              for (int i = 0; i < 200; ++i)
                sqlite3_exec(db, "INSERT INTO R VALUES(randomblob(1000))", nullptr, nullptr, nullptr);
              _exit(0);
            }),
            0);
  ASSERT_TRUE(fs::exists(path + "-journal"));
  ASSERT_GT(fs::file_size(path + "-journal"), 0u);

  EXPECT_EQ(AsUser(65534, [&] {
              auto db = ws.OpenDatabase(path);
              auto rs = db.OpenRecordset("T");
              const long rows = rs.RecordCount();
              rs.Close();
              db.Execute("INSERT INTO T(K, N) VALUES('a', 2)");
              db.Close();
              return rows == 0 ? 0 : 2;
            }),
            0);
  EXPECT_TRUE(!fs::exists(path + "-journal") || fs::file_size(path + "-journal") == 0);
}

}  // namespace
}  // namespace qxd::test
