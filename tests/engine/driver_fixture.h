// A fixture for the run driver and the completion step: an installation with
// a real system database holding "Maintenance" for this run, both settings
// hives, a fake shell, scripted dialogs, a fake clock and an ending that throws
// ProgramEnded. The forms are the fake views.
#pragma once

// These tests start no database worker process.
#ifndef DB_WORKER
#define DB_WORKER ""
#endif

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "db/locks.h"
#include "db/program_end.h"
#include "db/session.h"
#include "engine/engine_state.h"
#include "log/trace_log.h"
#include "settings/config_files.h"
#include "settings/registry.h"
#include "settings/user_settings.h"
#include "sys/instance_lock.h"
#include "tests/db/db_fixture.h"
#include "tests/engine/fake_views.h"
#include "tests/support/fake_shell.h"
#include "tests/support/log_lines.h"

namespace qxd::test {

class DriverTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    setenv("QXD_USER_HIVE", (dir / "hive/user.db").c_str(), 1);
    setenv("QXD_MACHINE_HIVE", (dir / "hive/machine.db").c_str(), 1);
    setenv("QXD_DESKTOP_DIR", (dir / "desktop").c_str(), 1);
    setenv("QXD_PROGRAMS_DIR", (dir / "programs").c_str(), 1);
    std::filesystem::create_directories(dir / "desktop");
    std::filesystem::create_directories(dir / "state");
    qxd::Run().StateDir = dir / "state";
    ResetAw();
    ResetEngineState();
    ApplyConfig(ConfigValues{});
    views.completion.lockHeld = [] { return ProcessLockHeldBy("Maintenance", ""); };
    StartSession();
    ASSERT_TRUE(ProcessLock("Maintenance"));
    ASSERT_TRUE(InstanceLockTake(appDir));
  }

  void TearDown() override {
    CloseForms();
    InstanceLockRelease();
    TraceLogClose();
    unsetenv("QXD_USER_HIVE");
    unsetenv("QXD_MACHINE_HIVE");
    unsetenv("QXD_DESKTOP_DIR");
    unsetenv("QXD_PROGRAMS_DIR");
    ApplyConfig(ConfigValues{});
    ResetAw();
    ResetEngineState();
    DbTest::TearDown();
  }

  // Unloads what a test left loaded without touching the lock.
  void CloseForms() { views.startForm.loaded = false; }

  // Runs body, which must end the process; the exit code.
  int Ends(const std::function<void()>& body) {
    try {
      body();
    } catch (const ProgramEnded& ended) {
      return ended.code;
    }
    ADD_FAILURE() << "the process did not end";
    return -1;
  }

  // Whether "Maintenance" is still held, read afresh from the system database
  // (an end of the process closes the session).
  bool MaintenanceHeld() {
    ResetDbSession();
    StartSession();
    return ProcessLockHeldBy("Maintenance", "");
  }

  // Takes "Maintenance" again for the next case (after an end closed the session).
  bool TakeMaintenance() {
    ResetDbSession();
    StartSession();
    return ProcessLock("Maintenance");
  }

  // The start form as the interactive run has it: loaded, with option index chosen.
  FakeStartForm& StartForm(int option = 0) {
    views.startForm.loaded = true;
    views.startForm.option = option;
    return views.startForm;
  }
  bool StartFormLoaded() const { return views.startForm.loaded; }

  // Presses button index of the next completion dialog (-1 closes its window); what it showed is kept.
  void PressOnDialog(int index) {
    views.completion.act = [index](const SeenDialog&) { return static_cast<short>(index); };
  }

  std::string Setting(const std::string& section, const std::string& key) {
    return GetSetting("QX", section, key, "<none>");
  }

  // Run log lines of today, the time of day cut off.
  std::vector<std::string> RunLogLines() { return LogLines(RunLogText()); }

  FakeViews views;
  FakeShell shell;
  ThrowingProgramExit throwingExit;
  PortOverride<ProgramExit> exitOverride{ProgramExitPort(), throwingExit};
  SeenDialog& seen = views.completion.seen;
};

}  // namespace qxd::test
