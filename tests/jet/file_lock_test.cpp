// The lock file beside a database open shared: a live holder is told apart
// from one that was killed; files that are no database are refused at once.
#include "jet/file_lock.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "tests/jet/jet_fixture.h"

namespace qxd::test {
namespace {

namespace fs = std::filesystem;

class FileLockTest : public JetTest {};

// jet_probe holding path open shared, started and waited for until it has it.
struct Holder {
  explicit Holder(const std::string& path) {
    int out[2];
    EXPECT_EQ(pipe(out), 0);
    pid = fork();
    if (pid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives a test that failed
      dup2(out[1], 1);
      execl(JET_PROBE, JET_PROBE, "hold", path.c_str(), "0", "60", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    FILE* f = fdopen(out[0], "r");
    char line[32] = {};
    EXPECT_TRUE(std::fgets(line, sizeof line, f));
    EXPECT_STREQ(line, "ready\n");
    std::fclose(f);
  }
  void Kill() {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
  }
  ~Holder() { Kill(); }
  pid_t pid = -1;
};

TEST_F(FileLockTest, LockFileOfAKilledHolderCountsAsAbsentAndIsRemoved) {
  NewDb("L.mdb").Close();
  const std::string path = dir / "L.mdb", ldb = dir / "L.ldb";
  EXPECT_FALSE(jet::LockFileLive(ldb));
  Holder holder(path);
  EXPECT_TRUE(jet::LockFileLive(ldb));
  EXPECT_TRUE(jet::LockFileLive(dir / "l.LDB"));  // found without regard to case
  EXPECT_TRUE(fs::exists(ldb));
  {
    // Another user of the database does not make the file look abandoned.
    auto db = ws.OpenDatabase(path);
    EXPECT_TRUE(jet::LockFileLive(ldb));
  }
  holder.Kill();
  ASSERT_TRUE(fs::exists(ldb));  // a killed program leaves its lock file
  EXPECT_FALSE(jet::LockFileLive(ldb));
  EXPECT_FALSE(fs::exists(ldb));
  // The next user makes a new one, which again counts as held.
  auto db = ws.OpenDatabase(path);
  EXPECT_TRUE(fs::exists(ldb));
  EXPECT_TRUE(jet::LockFileLive(ldb));
}

TEST_F(FileLockTest, SpecialFilesAreNoDatabaseAndNoLockFile) {
  const std::string fifo = dir / "f.mdb";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(ErrorOf([&] { ws.OpenDatabase(fifo); }), 3051);
  EXPECT_EQ(ErrorOf([&] { ws.OpenDatabase(dir / "d.mdb"); }), 3024);
  ASSERT_EQ(symlink("/dev/zero", (dir / "z.mdb").c_str()), 0);
  EXPECT_EQ(ErrorOf([&] { ws.OpenDatabase(dir / "z.mdb"); }), 3051);
  // Something at the lock file's name that is not one: nobody can tell, so it counts as held.
  ASSERT_EQ(mkfifo((dir / "f.ldb").c_str(), 0600), 0);
  EXPECT_TRUE(jet::LockFileLive(dir / "f.ldb"));
  EXPECT_TRUE(fs::exists(dir / "f.ldb"));
}

}  // namespace
}  // namespace qxd::test
