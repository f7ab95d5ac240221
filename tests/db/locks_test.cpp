// Named locks in the system database, within one process and between processes.
#include "db/locks.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "tests/db/db_fixture.h"

namespace qxd::test {
namespace {

// Checks the named locks in the system database, first through the session of the test process and
// at the end with worker processes competing for one row. A lock is a row of "Lock" whose A000 is
// its name and whose M010 is its holder, null while it is free. Tests set M010 directly through
// slot 1, call the lock functions, then read the row and the run log back. Waiting goes through
// the fake clock, whose hook lets a test change the row between two release attempts.
class LocksTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    StartSession();
  }
  // Gives null for a free lock and also for a missing row, so a null result alone doesn't prove
  // that the row exists.
  jet::Value Holder(const std::string& name) {
    auto snap = Db().Databases[1].Select("SELECT M010 FROM Lock WHERE A000 = ?", {name});
    return snap.rows.empty() ? jet::Value() : snap.rows[0][0];
  }
  // Writes the holder whatever M010 holds now, which is how a test plays another program. A name
  // without a row changes nothing and raises no error.
  void HoldAs(const std::string& name, const std::string& holder) {
    Db().Databases[1].Execute("UPDATE Lock SET M010 = ? WHERE A000 = ?", {holder, name}, jet::dbFailOnError);
  }
  // Splits the log at CRLF and drops each line's text up to its first comma, so that "x,y\r\nz"
  // gives "y" and "z". A CRLF at the very end adds no empty entry.
  std::vector<std::string> LogLines() {
    std::vector<std::string> out;
    const std::string text = RunLogText();
    std::size_t pos = 0;
    while (pos < text.size()) {
      const auto end = text.find("\r\n", pos);
      const std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
      const auto comma = line.find(',');
      out.push_back(comma == std::string::npos ? line : line.substr(comma + 1));
      if (end == std::string::npos) break;
      pos = end + 2;
    }
    return out;
  }
};

TEST_F(LocksTest, FreeLockIsTakenAndReleased) {
  EXPECT_TRUE(ProcessLock("Maintenance"));
  EXPECT_EQ(Holder("Maintenance"), jet::Value("Maintenance"));
  // An empty holder stands for the lock's own name, here "Maintenance".
  EXPECT_TRUE(ProcessLockHeldBy("Maintenance", ""));
  EXPECT_TRUE(ProcessLockHeldBy("Maintenance", "Maintenance"));
  EXPECT_FALSE(ProcessLockHeldBy("Maintenance", "Download"));
  EXPECT_TRUE(ProcessLock("Maintenance"));  // held under the same name: taken again
  EXPECT_TRUE(ProcessUnlock("Maintenance", ""));
  EXPECT_TRUE(Holder("Maintenance").IsNull());
  // A free row is released without a log line.
  EXPECT_TRUE(ProcessUnlock("Maintenance", ""));
  EXPECT_EQ(RunLogText(), "");
  EXPECT_EQ(clock.SleptMs(), 0);
}

TEST_F(LocksTest, LockHeldByAnotherProgram) {
  HoldAs("Maintenance", "Download");
  EXPECT_FALSE(ProcessLock("Maintenance"));
  EXPECT_EQ(Holder("Maintenance"), jet::Value("Download"));
  EXPECT_TRUE(ProcessLockHeldBy("Maintenance", "Download"));
  EXPECT_FALSE(ProcessLockHeldBy("Maintenance", ""));

  EXPECT_FALSE(ProcessUnlock("Maintenance", ""));
  EXPECT_EQ(Holder("Maintenance"), jet::Value("Download"));
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"qxdmodu{process_unlock}Maintenance Update_False"}));
  // The whole wait of a refused release, passed on the fake clock: the row is tried again before
  // false is returned.
  EXPECT_EQ(clock.SleptMs(), 1000);
  EXPECT_TRUE(ProcessUnlock("Maintenance", "Download"));
}

TEST_F(LocksTest, ReleaseThatSucceedsOnTheRetry) {
  HoldAs("Maintenance", "Download");
  // Runs during the wait, so the first attempt meets "Download" and the second finds the lock's
  // own name. The release succeeds only if the retry looks at the row afresh.
  clock.afterSleep = [&](FakeClock&) { HoldAs("Maintenance", "Maintenance"); };
  EXPECT_TRUE(ProcessUnlock("Maintenance", ""));
  EXPECT_TRUE(Holder("Maintenance").IsNull());
}

TEST_F(LocksTest, RowThatDisappearsDuringTheRetry) {
  HoldAs("Maintenance", "Download");
  clock.afterSleep = [&](FakeClock&) {
    Db().Databases[1].Execute("DELETE FROM Lock WHERE A000 = 'Maintenance'", {}, jet::dbFailOnError);
  };
  EXPECT_FALSE(ProcessUnlock("Maintenance", ""));
  // The first attempt logs the wrong holder, the retry the missing row. The retry's text differs
  // from the one logged when the row is absent from the start.
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"qxdmodu{process_unlock}Maintenance Update_False",
                                                  "qxdmodu{process_unlock}Maintenance Record Not Exist No29595 "}));
}

TEST_F(LocksTest, LockWithoutARow) {
  EXPECT_FALSE(ProcessLock("Import"));
  EXPECT_FALSE(ProcessLockHeldBy("Import", ""));
  EXPECT_FALSE(ProcessUnlock("Import", ""));
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"qxdmodu{process_unlock}Import Record Not Exist"}));
  EXPECT_EQ(Db().Databases[1].Select("SELECT count(*) FROM Lock").rows[0][0].ToLong(), 2);  // no row added
}

TEST_F(LocksTest, NamesWithQuotesAreData) {
  const std::string name = "O'Neil";
  Db().Databases[1].Execute("INSERT INTO Lock (A000, A001, A002, A003) VALUES (?, ?, ?, ?)", {name, name, name, name},
                            jet::dbFailOnError);
  EXPECT_TRUE(ProcessLock(name));
  EXPECT_TRUE(ProcessLockHeldBy(name, ""));
  EXPECT_TRUE(ProcessUnlock(name, ""));
  // Pasted into the SQL text, this name would make the condition true for every row; the next two
  // checks show that neither fixture lock was taken.
  EXPECT_FALSE(ProcessLock("x' OR '1'='1"));
  EXPECT_TRUE(Holder("Maintenance").IsNull());
  EXPECT_TRUE(Holder("Download").IsNull());
}

// Lock names and holders match without regard to case, as the suite's other
// programs see them: a row another program spelled "DOWNLOAD" is the lock
// "Download", and no second row can spell it otherwise.
TEST_F(LocksTest, NamesMatchWithoutRegardToCase) {
  auto& db = Db().Databases[1];
  const std::string upper = "DOWNLOAD";
  // 3022 is Jet's error for a duplicate key: "DOWNLOAD" collides with the fixture's "Download".
  EXPECT_EQ(ErrorOf([&] {
              db.Execute("INSERT INTO Lock (A000, A001, A002, A003) VALUES (?, ?, ?, ?)", {upper, upper, upper, upper},
                         jet::dbFailOnError);
            }),
            3022);
  EXPECT_TRUE(ProcessLock("download"));
  // The holder is stored as the caller spelled it, not as the row's A000 is spelled.
  EXPECT_EQ(Holder("Download"), jet::Value("download"));
  EXPECT_TRUE(ProcessUnlock("DOWNLOAD", "Download"));
  EXPECT_TRUE(Holder("Download").IsNull());
  EXPECT_EQ(RunLogText(), "");
}

TEST_F(LocksTest, DatabaseErrorsGiveFalseAndNoMessage) {
  Db().Databases[1].Close();
  EXPECT_FALSE(ProcessLock("Maintenance"));
  EXPECT_FALSE(ProcessLockHeldBy("Maintenance", ""));
  EXPECT_FALSE(ProcessUnlock("Maintenance", ""));
  // The first three calls met a closed database; after this the slot holds none at all, and the
  // answer must still be false.
  ResetDbSession();
  EXPECT_FALSE(ProcessLock("Maintenance"));
  EXPECT_TRUE(dialogs.boxes.empty());
}

// A worker process racing for the lock.
struct Racer {
  // Stays -1 when no worker was forked, and the destructor then skips its wait, since waitpid(-1)
  // would wait for any child.
  pid_t pid = -1;
  FILE* in = nullptr;   // its input
  FILE* out = nullptr;  // its output

  // If a pipe can't be made, both streams stay null and Line() gives "", so the test stops at its
  // "ready" check before Go() would use them.
  Racer(const std::string& appDir, const std::string& holder) {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
    pid = fork();
    if (pid == 0) {
      dup2(toChild[0], 0);
      dup2(fromChild[1], 1);
      close(toChild[1]);
      close(fromChild[0]);
      execl(DB_WORKER, DB_WORKER, "race", appDir.c_str(), holder.c_str(), static_cast<char*>(nullptr));
      // Reached only when execl fails; _exit ends the child without running the test program's own
      // exit handlers.
      _exit(127);
    }
    close(toChild[0]);
    // With this copy left open, Line() would wait forever on a worker that died, as the pipe would
    // never report its end.
    close(fromChild[1]);
    in = fdopen(toChild[1], "w");
    out = fdopen(fromChild[0], "r");
  }
  // Blocks until the worker prints a line or closes its output, which gives "". A call takes at
  // most 63 characters.
  std::string Line() {
    char buf[64] = {};
    if (!out || !std::fgets(buf, sizeof buf, out)) return {};
    std::string s = buf;
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
  }
  void Go() {
    std::fputs("go\n", in);
    // The stream to a pipe is buffered, so without the flush the worker would stay in its getline.
    std::fflush(in);
  }
  ~Racer() {
    if (in) std::fclose(in);
    if (out) std::fclose(out);
    if (pid > 0) waitpid(pid, nullptr, 0);
  }
};

TEST_F(LocksTest, ProgramsRacingUnderDifferentNamesNeverBothHoldIt) {
  const std::vector<std::string> holders = {"Maintenance", "Download", "Import"};
  int wins = 0;
  for (int round = 0; round < 30; ++round) {
    Db().Databases[1].Execute("UPDATE Lock SET M010 = NULL", {}, jet::dbFailOnError);
    std::vector<std::unique_ptr<Racer>> racers;
    for (const auto& h : holders) racers.push_back(std::make_unique<Racer>(appDir, h));
    // All workers have their sessions open before the first is let go, so start-up time doesn't
    // decide the race.
    for (auto& r : racers) ASSERT_EQ(r->Line(), "ready");
    for (auto& r : racers) r->Go();
    int holding = 0;
    std::string winner;
    for (std::size_t i = 0; i < racers.size(); ++i)
      if (racers[i]->Line() == "1") {
        ++holding;
        winner = holders[i];
      }
    // Waits for the workers to exit before the row is read. They end without releasing, so the
    // winner's name is still there.
    racers.clear();
    ASSERT_LE(holding, 1) << "round " << round;
    if (holding == 1) {
      ++wins;
      EXPECT_EQ(Holder("Maintenance"), jet::Value(winner));
    }
  }
  EXPECT_EQ(wins, 30);  // nobody was kept out by a locked file either
}

}  // namespace
}  // namespace qxd::test
