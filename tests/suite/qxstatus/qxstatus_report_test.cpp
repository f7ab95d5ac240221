// The status report on installations in given states: real hives, a real
// system database with its lock rows, real log files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "db/locks.h"
#include "jet/jet.h"
#include "platform/text.h"
#include "settings/user_settings.h"
#include "suite/qxdb/builders.h"
#include "suite/qxstatus/report.h"
#include "tests/jet/jet_fixture.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

// Builds an installation in a temporary folder, lets status::PrintStatus report on it and compares
// the printed lines, the returned status and the error text. SetUp writes the ini and secrets
// files, the workgroup file and the system database. A test then adds settings, lock rows or log
// files and calls Report, which leaves the outcome in status and errors. The fixture's environment
// entries point the hive, the common data and the configuration at that same folder, so the tests
// neither read nor change the user's own. Several tests pick lines by index and so depend on the
// order that FreshInstallation spells out.
extern char** environ;

namespace qxd::test {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

class StatusReport : public ::testing::Test {
 protected:
  // The two made-up passwords go both into the secrets file and into the files they open, so the
  // report can log on with what it reads there. Process id 4711 would give the prefix "Tst4711"
  // and the settings application "Tst4711QX".
  void SetUp() override {
    prefix = "Tst" + std::to_string(getpid());
    app = prefix + "QX";
    std::filesystem::create_directories(appDir);
    WriteFile(appDir + "/QX.ini", ToCp932("レジストリ=" + prefix + "\r\n"));
    const std::string wg = MadeUpPassword(), sys = MadeUpPassword();
    const std::string secrets = appDir + "/QXsecret.ini";
    WriteFile(secrets, "WorkgroupPassword=" + wg + "\r\nDbPasswordS=" + sys + "\r\n");
    // With wider permissions the lock line turns to "unknown", as the test with mode 0644 shows.
    chmod(secrets.c_str(), 0600);
    admin::CreateWorkgroupFile(appDir + "/QXSYS.MDW", MadeUpPassword(), {{"QXﾕｰｻﾞｰ", wg, {"Admins"}, false}});
    // The workgroup file has to be named before the workspace is created, because the logon looks
    // up its user there.
    jet::DBEngine().SetSystemDB(appDir + "/QXSYS.MDW");
    ws = jet::DBEngine().CreateWorkspace("fixture", "QXﾕｰｻﾞｰ", wg);
    system = admin::CreateSystemDatabase(ws, appDir + "/QXSYS.MDB", sys, {"Maintenance", "Download"});
  }
  // IsOpen is asked first because a test may have closed the database itself, as the one without
  // an installation does.
  void TearDown() override {
    if (system.IsOpen()) system.Close();
    jet::DBEngine().SetSystemDB("");
  }

  // Returns the standard output split into lines without their line ends; no output gives an empty
  // vector. The argument limits the run log lines at the end, not the report. Each call overwrites
  // status and errors, so check them before calling again.
  std::vector<std::string> Report(std::size_t lines = 10) {
    std::ostringstream out, err;
    status = status::PrintStatus(appDir, lines, out, err);
    errors = err.str();
    std::vector<std::string> result;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
  }
  void Set(const std::string& section, const std::string& key, const std::string& value) {
    SaveSetting(app, section, key, value);
  }
  // The prefix follows "QX" here ("QXTst4711"), while in app it comes before it ("Tst4711QX").
  std::string StateDir() const { return dir / ("common/Norvale/メンテナンス/QX" + prefix); }

  // Members are initialized in the order they are declared, so dir must stay ahead of the paths
  // built from it, and each path ahead of the ScopedEnv that takes its c_str().
  TempDir dir;
  std::string appDir = dir / "suite/sys";
  std::string hive = dir / "hive.db";
  ScopedEnv hiveEnv{"QXD_USER_HIVE", hive.c_str()};
  std::string common = dir / "common";
  ScopedEnv commonEnv{"QXD_COMMON_APPDATA_DIR", common.c_str()};
  std::string config = dir / "config";
  // User units lie under this folder, so timers enabled for the person running the tests stay out
  // of the report.
  ScopedEnv configEnv{"XDG_CONFIG_HOME", config.c_str()};
  std::string prefix, app, errors;
  int status = -1;
  jet::Workspace ws;
  jet::Database system;  // open as a running tool keeps it
};

// All 13 lines in order; the matcher also fails on an extra or a missing line. The indexes used
// further down follow from this list: 2 to 4 for the scheduled result, the run and the pending
// kinds, 7 for the lock, 8 for the running programs.
TEST_F(StatusReport, FreshInstallation) {
  EXPECT_THAT(Report(), ElementsAreArray({
                            "installation: " + appDir,
                            "settings application: " + app,
                            std::string("scheduled result: none recorded"),
                            std::string("scheduled run in progress: no"),
                            std::string("pending kinds: none"),
                            std::string("pending folder: none"),
                            std::string("retry counter: 0"),
                            std::string("maintenance lock: free"),
                            std::string("programs of the installation running: none"),
                            std::string("maintenance started: none recorded"),
                            std::string("latest scheduled start: none in the run logs"),
                            std::string("maintenance timer: none enabled for this user"),
                            "run log: none in " + StateDir() + "/QXD",
                        }));
  EXPECT_EQ(status, status::kOk);
  EXPECT_EQ(errors, "");
  // Reading made no hive.
  EXPECT_FALSE(std::filesystem::exists(hive));
}

TEST_F(StatusReport, ContinuedMaintenanceHandedOnToAnotherProgram) {
  Set("mainte", "mainte.schedule", "4;2026/12/18 03:00:05");
  Set("mainte", "mainte.Taskschedule", "1");
  // The word is a sum of bits: 37 = 1 + 4 + 32, hence three kinds in the expected line.
  Set("Mainte.Shosai", "Renzoku", "37");
  Set("Mainte.Shosai", "Renzoku.Dir", "/media/cd/");
  Set("Mainte.Shosai", "Renzoku.Retry", "3");
  EXPECT_EQ(LockRowTake(system, "Maintenance", "Maintenance"), 1);
  // Of the two times in this file the report shows the first, 09:00:00, as the start.
  WriteFile(StateDir() + "/MainteTime.log", "2026/12/18 09:00:00\r\n2026/12/18 09:10:00\r\n");
  std::string log = "20261218\r\n";
  // The seconds run from 11 to 22, so the two lines asked for below are those of i = 11 and 12.
  for (int i = 1; i <= 12; ++i) log += ToCp932("9:00:" + std::to_string(10 + i) + ",[M000Next]ｽﾀｰﾄ：mode=" + std::to_string(i) + "\r\n");
  // The older log has the higher number, so picking the file by its number would fail the test.
  WriteFile(StateDir() + "/QXD/QXD6.log", "20261211\r\n9:00:00,old\r\n");
  WriteFile(StateDir() + "/QXD/QXD3.log", log);  // written last
  // The note in brackets appears because the lock is held while no program of the installation
  // runs; it moves the lines after it down by one.
  EXPECT_THAT(Report(2), ElementsAreArray({
                             "installation: " + appDir,
                             "settings application: " + app,
                             std::string("scheduled result: 4 (no maintenance needed: the data is already current, or "
                                         "the folder holds no maintenance data) at 2026/12/18 03:00:05"),
                             std::string("scheduled run in progress: yes"),
                             std::string("pending kinds: 標準改訂, 差分更新, 地区ﾃﾞｰﾀ更新 (Renzoku = 37)"),
                             std::string("pending folder: /media/cd/"),
                             std::string("retry counter: 3"),
                             std::string("maintenance lock: held by \"Maintenance\""),
                             std::string("programs of the installation running: none"),
                             std::string("  (no program in the tool's folder runs: unless an updater carries the "
                                         "maintenance on, the lock is left from a run that ended)"),
                             std::string("maintenance started: 2026/12/18 09:00:00"),
                             std::string("latest scheduled start: none in the run logs"),
                             std::string("maintenance timer: none enabled for this user"),
                             "run log: " + StateDir() + "/QXD/QXD3.log, last 2 lines:",
                             std::string("  9:00:21,[M000Next]ｽﾀｰﾄ：mode=11"),
                             std::string("  9:00:22,[M000Next]ｽﾀｰﾄ：mode=12"),
                         }));
  // A held lock and a non-zero result are findings, not failures to read, so the status stays kOk.
  EXPECT_EQ(status, status::kOk);
}

TEST_F(StatusReport, ValuesAsOtherProgramsLeaveThem) {
  // The first three members are written as settings, the last three are the lines expected for
  // them.
  struct Case {
    std::string schedule, taskSchedule, pending;
    std::string scheduleLine, taskLine, pendingLine;
  };
  // The schedule value splits at ";" into code and time: "-1" has no time and gets no "at", while
  // "x" is printed unchecked. Values outside the expected ones are quoted as they stand. In 80 =
  // 16 + 64 only 16 has a name, so the other part is shown as "bit 64".
  const std::vector<Case> cases = {
      {"-1", "0", "0", "scheduled result: -1 (blocks every later scheduled run until the value is changed)",
       "scheduled run in progress: no", "pending kinds: none (Renzoku = 0)"},
      {"1;2009/04/01 03:00:05", "2", "8",
       "scheduled result: 1 (the suite's main program was running; nothing was done) at 2009/04/01 03:00:05",
       "scheduled run in progress: unknown (mainte.Taskschedule = \"2\")", "pending kinds: システム更新 (Renzoku = 8)"},
      {"-10;x", "1", "abc", "scheduled result: -10 (a code no program writes) at x", "scheduled run in progress: yes",
       "pending kinds: unknown (Renzoku = \"abc\")"},
      {"3;t", "0", "80", "scheduled result: 3 (another copy of the tool was running; nothing was done) at t",
       "scheduled run in progress: no", "pending kinds: アドイン更新, bit 64 (Renzoku = 80)"},
  };
  for (const Case& c : cases) {
    Set("mainte", "mainte.schedule", c.schedule);
    Set("mainte", "mainte.Taskschedule", c.taskSchedule);
    Set("Mainte.Shosai", "Renzoku", c.pending);
    const auto lines = Report();
    // Stops the test before the indexes 2 to 4 could reach past the end of a short report.
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[2], c.scheduleLine) << c.schedule;
    EXPECT_EQ(lines[3], c.taskLine) << c.taskSchedule;
    EXPECT_EQ(lines[4], c.pendingLine) << c.pending;
  }
}

TEST_F(StatusReport, LockOfTheDownloadAndARunningTool) {
  // The row is the same as in the maintenance case, but the holder differs, and the holder is what
  // the report quotes.
  EXPECT_EQ(LockRowTake(system, "Maintenance", "Download"), 1);
  // A program named as the tool, running from the tool's folder.
  std::filesystem::copy_file("/bin/sleep", appDir + "/qxd");
  // The copied program sleeps for 30 s, against 500 pauses of 10 ms, about 5 s plus the time of
  // the reports, in the loop below.
  std::string path = appDir + "/qxd", arg = "30";
  char* argv[] = {path.data(), arg.data(), nullptr};
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ), 0);
  std::vector<std::string> lines;
  for (int i = 0; i < 500; ++i) {
    lines = Report();
    if (lines.size() > 8 && lines[8] != "programs of the installation running: none") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Killed and reaped before the assertions, so that a failing one leaves no process behind. The
  // lines were collected while it still ran.
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  ASSERT_GT(lines.size(), 9u);
  EXPECT_EQ(lines[7], "maintenance lock: held by \"Download\"");
  EXPECT_EQ(lines[8], "programs of the installation running: qxd (pid " + std::to_string(pid) + ")");
  EXPECT_THAT(lines[9], HasSubstr("maintenance started:"));  // no note: a program runs
}

TEST_F(StatusReport, SingleRunLogWhenTheSettingSaysSo) {
  // With "0" the report reads QXD.log alone, although the numbered QXD5.log is written after it.
  Set("Mainte", "Mainte.log", "0");
  WriteFile(StateDir() + "/QXD/QXD.log", ToCp932("9:00:00,[QXD起動]-1\r\n"));
  WriteFile(StateDir() + "/QXD/QXD5.log", "20261218\r\n");
  const auto lines = Report();
  ASSERT_GE(lines.size(), 2u);
  // Ten lines were allowed but the file has one, so the heading counts what is printed and stands
  // next to last.
  EXPECT_EQ(lines[lines.size() - 2], "run log: " + StateDir() + "/QXD/QXD.log, last 1 lines:");
  EXPECT_EQ(lines.back(), "  9:00:00,[QXD起動]-1");
}

TEST_F(StatusReport, PartsThatCannotBeReadAreNamedAndTheRestIsPrinted) {
  // A damaged hive, and a secrets file that others may read.
  WriteFile(hive, "this is not a hive");
  chmod((appDir + "/QXsecret.ini").c_str(), 0644);
  WriteFile(StateDir() + "/QXD/QXD2.log", "20261218\r\n9:00:00,x\r\n");
  const auto lines = Report();
  EXPECT_EQ(status, status::kPartUnreadable);
  // The 13 lines of a fresh installation, the last now being the log's heading, plus the two lines
  // of QXD2.log at 13 and 14. Unreadable parts keep their lines, so the indexes hold.
  ASSERT_EQ(lines.size(), 15u);
  EXPECT_EQ(lines[2], "scheduled result: unknown (settings unreadable)");
  EXPECT_EQ(lines[6], "retry counter: unknown (settings unreadable)");
  EXPECT_EQ(lines[7], "maintenance lock: unknown (system database unreadable)");
  EXPECT_EQ(lines[14], "  9:00:00,x");
  EXPECT_THAT(errors, HasSubstr("qxstatus: the settings in " + hive + " cannot be read"));
  EXPECT_THAT(errors, HasSubstr("qxstatus: the lock table cannot be read: "));
  // The message about the lock table must not give away the connection text or the name of the
  // password entry.
  EXPECT_THAT(errors, ::testing::Not(HasSubstr("DbPassword")));

}

// A folder that holds no installation gets no report, only the reason.
TEST_F(StatusReport, AFolderThatIsNoInstallationIsSaidSo) {
  // Closed before its file is removed from under it; TearDown then finds nothing left to close.
  system.Close();
  std::filesystem::remove(appDir + "/QXSYS.MDB");
  EXPECT_TRUE(Report().empty());
  EXPECT_EQ(status, status::kNoInstallation);
  EXPECT_EQ(errors, "qxstatus: " + appDir + " is no installation (no tool's folder with QXSYS.MDB)\n");
  // First only the system database was missing, now the whole folder is; both end with the same
  // status.
  std::filesystem::remove_all(dir / "suite");
  EXPECT_TRUE(Report().empty());
  EXPECT_EQ(status, status::kNoInstallation);
}

}  // namespace
}  // namespace qxd::test
