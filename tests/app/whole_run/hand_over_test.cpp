// Starts made while a scheduled maintenance passes from the tool to the
// detail-settings program and back (the tool's instance lock is free then):
// none takes the maintenance over, and the continuation gets in although
// another copy holds the instance lock when it arrives.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/app/whole_run/whole_run_fixture.h"

namespace qxd::test {
namespace {

using WholeRunHandOver = WholeRunTest;

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& l : lines)
    if (l == line) return true;
  return false;
}

TEST_F(WholeRunHandOver, StartsDuringTheHandOverLeaveTheMaintenanceToItsPrograms) {
  MakeInstallation(0, sample::kDifferential);
  SetMachineValues();
  // The automatic mode waits before its work: the hand-over lasts seconds.
  ScopedEnv slow("QXS_DELAY_MS", "8000");
  StartQxd({"-5", cdDir});
  const std::string handedOn = "r0 " + cdDir + "/";
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!Contains(StartLog("qxs"), handedOn) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(Contains(StartLog("qxs"), handedOn)) << RunLog();

  // Only while the program still carries the maintenance (it has not applied
  // the kind): once the maintenance has ended a start may rightly begin another.
  const std::string applied = appDir + "/qxs_applied.log";
  const auto raceEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
  int starts = 0;
  while (std::chrono::steady_clock::now() < raceEnd && !std::filesystem::exists(applied)) {
    EXPECT_EQ(WaitExit(StartQxd({"-5", cdDir}), 60), 1);
    EXPECT_EQ(WaitExit(StartQxd({}), 60), 1);
    starts += 2;
  }
  // Another copy holds the instance lock when the continuation comes.
  const int other = ::open((appDir + "/qxd.instance").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  bool held = false;
  for (int i = 0; i < 200 && !held && !std::filesystem::exists(applied); ++i) {
    held = ::flock(other, LOCK_EX | LOCK_NB) == 0;
    if (!held) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const unsigned long done = WaitWindow("メンテナンスの完了", 240);
  ::close(other);
  ASSERT_NE(done, 0u) << RunLog() << DialogLog();
  Key(done, "Return");
  ASSERT_TRUE(WaitAllEnded());

  EXPECT_EQ(StartLog("qxs"), (std::vector<std::string>{"c0 " + cdDir + "/", handedOn}));
  EXPECT_EQ(ReadFile(appDir + "/qxs_applied.log"), "0\t" + cdDir + "/\n");
  EXPECT_EQ(Setting("mainte", "mainte.schedule").substr(0, 2), "0;");
  EXPECT_EQ(Setting("Mainte.Shosai", "Renzoku"), "<none>");
  EXPECT_EQ(LockState(), "free");
  const std::string log = RunLog();
  EXPECT_NE(log.find("[Main]他のプログラムがメンテナンスを引き継いで実行中です"), std::string::npos) << log;
  EXPECT_GE(starts, 2);
  EXPECT_TRUE(held);
  EXPECT_EQ(DialogLog().find("既に起動されています。"), std::string::npos) << DialogLog();
}

}  // namespace
}  // namespace qxd::test
