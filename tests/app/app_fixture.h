// An installation in a temporary folder for the tests of start-up: the tool's
// folder with QXsecret.ini, QXSYS.MDW and QXSYS.MDB (locks "Maintenance" and
// "Download"), both hives and the common application data folder inside the
// test folder, and fakes for the screen, dialogs, shell, processes, clock and
// the end of the process. The engine's two procedures are replaced by
// recorders; a test may give them something to do.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/engine_calls.h"
#include "app/scheduled_run.h"
#include "app/start_up.h"
#include "app/start_up_state.h"
#include "db/locks.h"
#include "db/program_end.h"
#include "db/session.h"
#include "engine/engine_state.h"
#include "forms/form_views.h"
#include "forms/m000f.h"
#include "forms/process_command_text.h"
#include "jet/jet.h"
#include "log/run_state.h"
#include "log/trace_log.h"
#include "platform/text.h"
#include "settings/config_files.h"
#include "settings/fonts.h"
#include "settings/hive.h"
#include "settings/registry.h"
#include "settings/secrets.h"
#include "settings/secrets_file.h"
#include "settings/user_settings.h"
#include "suite/qxdb/builders.h"
#include "sys/hand_over_lock.h"
#include "sys/instance_lock.h"
#include "tests/jet/jet_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_processes.h"
#include "tests/support/fake_screen.h"
#include "tests/support/fake_shell.h"
#include "tests/support/log_lines.h"
#include "tests/support/made_up_secrets.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_dir.h"

namespace qxd::test {

// Writes QXsecret.ini (passwords made up for the run, mode 600) into appDir.
inline void WriteInstallationSecrets(const std::string& appDir) { WriteMadeUpSecrets(appDir); }

// Builds QXSYS.MDW and QXSYS.MDB for the secrets of appDir (loaded for the building only).
inline void BuildSystemFiles(const std::string& appDir) {
  std::string error;
  if (!LoadSecrets(appDir, error)) ADD_FAILURE() << error;
  const Secrets s = TheSecrets();
  admin::CreateWorkgroupFile(appDir + "/QXSYS.MDW", MadeUpPassword(6, 4),
                             {{"QXﾕｰｻﾞｰ", s.WorkgroupPassword, {"Admins"}, false}});
  jet::DBEngine().SetSystemDB(appDir + "/QXSYS.MDW");
  jet::Workspace ws = jet::DBEngine().CreateWorkspace("fixture", "QXﾕｰｻﾞｰ", s.WorkgroupPassword);
  admin::CreateSystemDatabase(ws, appDir + "/QXSYS.MDB", s.DbPassword.at('S'), {"Maintenance", "Download"}).Close();
  jet::DBEngine().SetSystemDB("");
  TheSecrets() = Secrets();
}

// The holder of a lock row of the system database in appDir ("" when free),
// read with a session of its own.
inline std::string LockHolder(const std::string& appDir, const std::string& name) {
  std::string error;
  LoadSecrets(appDir, error);
  const Secrets s = TheSecrets();
  jet::DBEngine().SetSystemDB(appDir + "/QXSYS.MDW");
  jet::Workspace ws = jet::DBEngine().CreateWorkspace("probe", "QXﾕｰｻﾞｰ", s.WorkgroupPassword);
  jet::Database db = ws.OpenDatabase(appDir + "/QXSYS.MDB", false, true, ConnectText(s.DbPassword.at('S')));
  std::string holder = "<no row>";
  jet::Snapshot rows = db.Select("SELECT M010 FROM Lock WHERE A000 = ?", {name});
  if (!rows.rows.empty()) holder = rows.rows[0][0].IsNull() ? "" : rows.rows[0][0].ToText();
  db.Close();
  jet::DBEngine().SetSystemDB("");
  return holder;
}

// Makes holder take the lock row name in appDir's system database.
inline void TakeLockAs(const std::string& appDir, const std::string& name, const std::string& holder) {
  std::string error;
  LoadSecrets(appDir, error);
  const Secrets s = TheSecrets();
  jet::DBEngine().SetSystemDB(appDir + "/QXSYS.MDW");
  jet::Workspace ws = jet::DBEngine().CreateWorkspace("probe", "QXﾕｰｻﾞｰ", s.WorkgroupPassword);
  jet::Database db = ws.OpenDatabase(appDir + "/QXSYS.MDB", false, false, ConnectText(s.DbPassword.at('S')));
  LockRowTake(db, name, holder);
  db.Close();
  jet::DBEngine().SetSystemDB("");
}

// Another copy of the tool on the installation: a flock on its instance file
// through a descriptor of its own (so it conflicts even within this process).
class OtherCopy {
 public:
  explicit OtherCopy(const std::string& appDir) {
    fd_ = ::open((appDir + "/qxd.instance").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    held_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
  }
  ~OtherCopy() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool Held() const { return held_; }

 private:
  int fd_ = -1;
  bool held_ = false;
};

struct EngineCall {
  std::string what;  // "M000Main" or "M000Next"
  short mode = 0;
  std::string ren;
  std::string path;
};

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseFormViews();
    NewInstallation();
    TheEngineCalls().m000Main = [this](const std::string& path) {
      calls.push_back({"M000Main", 0, "", path});
      if (onMain)
        onMain(path);
      else if (handsOver)
        HandOver();
    };
    TheEngineCalls().m000Next = [this](short mode, const std::string& ren, const std::string& path) {
      calls.push_back({"M000Next", mode, ren, path});
    };
  }

  void TearDown() override {
    Cleanup();
    UseRealEngineCalls();
    unsetenv("QXD_USER_HIVE");
    unsetenv("QXD_MACHINE_HIVE");
    unsetenv("QXD_COMMON_APPDATA_DIR");
    unsetenv("QXD_APPDIR");
  }

  // The next case of a table: a fresh installation, hives and recorders.
  void NextCase() {
    Cleanup();
    dialogs.boxes.clear();
    dialogs.pointers.clear();
    shell.opens.clear();
    processes.processes.clear();
    calls.clear();
    onMain = nullptr;
    NewInstallation();
  }

  // What the engine does when it starts the program that carries the
  // maintenance on: the start form goes, the lock stays.
  static void HandOver() {
    if (M000F* form = LoadedM000F()) {
      form->blnUnlock = true;
      form->Unload();
    }
  }

  // Milliseconds slept since the case began.
  long long SleptMs() const { return clock.SleptMs() - sleptBefore_; }

  static void Cleanup() {
    // Forms left loaded by a run are unloaded without touching the lock table.
    if (M000F* form = LoadedM000F()) form->blnUnlock = true;
    while (!LoadedForms().empty()) LoadedForms().back()->Unload();
    ReleaseM000F();
    Reset();
  }

  void NewInstallation() {
    root = dir / ("installation" + std::to_string(++installations_));
    appDir = root + "/tallyra/sys";
    std::filesystem::create_directories(appDir);
    WriteInstallationSecrets(appDir);
    BuildSystemFiles(appDir);
    userHive = root + "/user-hive.db";
    machineHive = root + "/machine-hive.db";
    setenv("QXD_USER_HIVE", userHive.c_str(), 1);
    setenv("QXD_MACHINE_HIVE", machineHive.c_str(), 1);
    setenv("QXD_COMMON_APPDATA_DIR", (root + "/appdata").c_str(), 1);
    sleptBefore_ = clock.SleptMs();
    // Today's run log already begun, so the renewal at start-up keeps the lines before it.
    WriteFile(LogDir() + "/QXD6.log", FormatYmd(clock.Now()) + "\r\n");
    Reset();
  }

  static void Reset() {
    LeaveUnattended();
    TraceLogClose();
    InstanceLockRelease();
    HandOverForget();
    ResetDbSession();
    jet::DBEngine().SetSystemDB("");
    TheSecrets() = Secrets();
    ResetRunState();
    ResetStartUpState();
    ResetAw();
    ResetEngineState();
    ResetFontSettings();
    ApplyConfig(ConfigValues{});
    ClearProcessCommandText();
  }

  // Runs start-up with the command line; the exit code when it ended the process.
  std::optional<int> RunMain(const std::string& commandLine) {
    PortOverride<ProgramExit> exits(ProgramExitPort(), throwingExit);
    try {
      Main({appDir, commandLine});
    } catch (const ProgramEnded& e) {
      return e.code;
    }
    return std::nullopt;
  }

  // Settings of application "QX".
  std::string Setting(const std::string& section, const std::string& key) const {
    return GetSetting("QX", section, key, "<none>");
  }
  void Set(const std::string& section, const std::string& key, const std::string& value) {
    SaveSetting("QX", section, key, value);
  }
  void SetMachine(const std::string& name, const std::string& value) {
    Hive(machineHive).WriteText("SOFTWARE\\norvale\\QX\\INI", name, value);
  }
  void AllowScheduledRuns() {
    SetMachine("ﾀﾞｳﾝﾛｰﾄﾞﾒﾝﾃﾅﾝｽ", "0");
    SetMachine("ﾒﾝﾃﾅﾝｽ実行", "1");
  }

  std::string Holder(const std::string& name = "Maintenance") const { return LockHolder(appDir, name); }

  std::string LogDir() const { return root + "/appdata/Norvale/メンテナンス/QX/QXD"; }
  std::string TimingFile() const { return root + "/appdata/Norvale/メンテナンス/QX/MainteTime.log"; }
  // The run log of the fake clock's day (a Friday), each line after its time.
  std::vector<std::string> RunLogLines() const { return LogLines(FromCp932(ReadFile(LogDir() + "/QXD6.log"))); }
  bool RunLogHas(const std::string& text) const {
    for (const std::string& line : RunLogLines())
      if (line == text) return true;
    return false;
  }
  // Whether the run log has a line that starts with prefix.
  bool RunLogStarts(const std::string& prefix) const {
    for (const std::string& line : RunLogLines())
      if (line.rfind(prefix, 0) == 0) return true;
    return false;
  }

  TempDir dir;
  std::string root;  // the folder of the current installation, its hives and its data folder
  std::string appDir;
  std::string userHive;
  std::string machineHive;
  FakeScreen screen;
  ScriptedDialogs dialogs;
  // The engine's run driver hands the maintenance on unless onMain says otherwise.
  bool handsOver = false;
  FakeShell shell;
  FakeProcesses processes;
  FakeClock clock;
  ThrowingProgramExit throwingExit;
  std::vector<EngineCall> calls;
  std::function<void(const std::string&)> onMain;

 private:
  int installations_ = 0;
  long long sleptBefore_ = 0;
};

}  // namespace qxd::test
