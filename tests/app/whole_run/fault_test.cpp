// The tool killed (SIGKILL) at random moments of scheduled maintenances, with
// whatever stand-in it had started: afterwards the hives, the system database
// and the logs still open, the lock is free or held by a run that qxstatus
// shows as ended, and the next run goes on; at the end a run completes.
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "settings/hive.h"
#include "tests/app/whole_run/whole_run_fixture.h"

namespace qxd::test {
namespace {

using WholeRunFaults = WholeRunTest;

TEST_F(WholeRunFaults, KilledAtRandomMomentsFiftyTimes) {
  MakeInstallation(0, sample::kDifferential);
  SetMachineValues();
  std::mt19937 random(20091);
  // A run of one kind takes some seconds: the moments cover start-up, the
  // selection, the detail settings, the hand-over and the restart.
  std::uniform_int_distribution<int> moment(0, 6000);
  // A start that ends at once leaves the log folder, which the report reads from the first round on.
  WaitExit(StartQxd({"-7"}));
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    StartQxd({"-5", cdDir});
    std::this_thread::sleep_for(std::chrono::milliseconds(moment(random)));
    // The tool first, then what it had started.
    for (const Proc& p : ProcessesUnder(dir.Str()))
      if (p.exe.size() >= 4 && p.exe.substr(p.exe.size() - 4) == "/qxd") kill(p.pid, SIGKILL);
    KillAll();
    if (HasFatalFailure()) return;

    int status = -1;
    const std::string report = Status(&status);
    ASSERT_EQ(status, 0) << report;
    const std::string lock = LockState();
    if (lock != "free") {
      EXPECT_EQ(lock, "held by \"Maintenance\"") << report;
      EXPECT_NE(report.find("the lock is left from a run that ended"), std::string::npos) << report;
    }
    {
      Hive user(dir / "user-hive.db");
      // A run killed before it took the lock has not written the flag yet: the hive only has to read.
      EXPECT_NO_THROW(user.Read("Software\\VB and VBA Program Settings\\QX\\mainte", "mainte.Taskschedule"));
      Hive machine(dir / "machine-hive.db");
      EXPECT_TRUE(machine.Read("SOFTWARE\\norvale\\QX\\INI", "ﾒﾝﾃﾅﾝｽ実行").has_value());
    }
    if (std::filesystem::exists(suiteDir + "/000123.mdb")) {
      std::string error;
      EXPECT_GE(InstalledListRows(error), 0) << error;
    }
    // Killed before its completion a run records no result; one that reached
    // it, code 0; one after a run that had applied the kind finds nothing new, 4.
    const std::string result = Setting("mainte", "mainte.schedule");
    EXPECT_TRUE(result == "<none>" || result.rfind("0;", 0) == 0 || result.rfind("4;", 0) == 0) << result;
  }

  // The next run goes on over whatever the killed ones left, with new data.
  sample::CdSpec next = sample::CdFor(spec, install);
  next.dir = dir / "next cd";
  next.kinds = sample::kDifferential;
  next.diffNumbers = {"0501"};
  sample::WriteSampleCd(next);
  SaveUserSetting("mainte", "mainte.schedule", "");
  // The first process is waited for first: right after the fork it is not yet the installation's.
  EXPECT_EQ(WaitExit(StartQxd({"-5", next.dir}), 240), 0) << RunLog();
  ASSERT_TRUE(WaitAllEnded(240)) << RunLog();
  EXPECT_EQ(Setting("mainte", "mainte.schedule").substr(0, 2), "0;");
  EXPECT_EQ(LockState(), "free");
}

}  // namespace
}  // namespace qxd::test
