// A fixture for the run driver and the completion step: an installation with
// a real system database holding "Maintenance" for this run, both settings
// hives, a fake shell, scripted dialogs, a fake clock and an ending that throws
// ProgramEnded. The start form is a real (offscreen) M000F.
#pragma once

// These tests start no database worker process.
#ifndef DB_WORKER
#define DB_WORKER ""
#endif

#include <QObject>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "db/locks.h"
#include "db/program_end.h"
#include "db/session.h"
#include "engine/engine_state.h"
#include "forms/fmodu.h"
#include "forms/lock_release.h"
#include "forms/m000f.h"
#include "forms/widgets/form.h"
#include "log/trace_log.h"
#include "settings/config_files.h"
#include "settings/registry.h"
#include "settings/user_settings.h"
#include "sys/instance_lock.h"
#include "tests/db/db_fixture.h"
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
    LockRelease() = [](const std::string& name, const std::string& holder) { return ProcessUnlock(name, holder); };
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
  static void CloseForms() {
    if (M000F* form = LoadedM000F()) {
      form->blnUnlock = true;
      form->Unload();
    }
    const std::vector<Form*> loaded = LoadedForms();
    for (Form* form : loaded) form->Unload();
    ReleaseM000F();
  }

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
  M000F& StartForm(int option = 0) {
    M000F& form = TheM000F();
    for (OptionButton* o : form.Option0.Elements()) o->SetValue(o->Index() == option);
    return form;
  }

  // Works the next generic dialog with act once it shows; what it showed is kept.
  struct SeenDialog {
    bool shown = false;
    std::string caption;
    std::vector<std::string> lines;
    std::vector<std::string> buttons;
    bool lockHeld = false;  // "Maintenance" held while the dialog was up
  };
  void OnDialog(std::function<void(FModu&)> act) {
    dialogAct_ = std::move(act);
    QTimer::singleShot(0, &pollOwner_, [this] { PollDialog(); });
  }
  // Presses button index of the next generic dialog (-1 closes its window).
  void PressOnDialog(int index) {
    OnDialog([index](FModu& d) {
      if (index < 0)
        d.close();
      else
        d.cmd_Click(index);
    });
  }

  std::string Setting(const std::string& section, const std::string& key) {
    return GetSetting("QX", section, key, "<none>");
  }

  // Run log lines of today, the time of day cut off.
  std::vector<std::string> RunLogLines() { return LogLines(RunLogText()); }

  FakeShell shell;
  ThrowingProgramExit throwingExit;
  PortOverride<ProgramExit> exitOverride{ProgramExitPort(), throwingExit};
  SeenDialog seen;

 private:
  void PollDialog() {
    for (Form* f : LoadedForms())
      if (auto* d = dynamic_cast<FModu*>(f); d && d->isVisible()) {
        seen.shown = true;
        seen.caption = d->Caption();
        for (Label* l : d->lbl.Elements())
          if (l->isVisible()) seen.lines.push_back(l->Caption());
        for (CommandButton* b : d->cmd.Elements())
          if (b->isVisible()) seen.buttons.push_back(b->Caption());
        seen.lockHeld = ProcessLockHeldBy("Maintenance", "");
        dialogAct_(*d);
        return;
      }
    QTimer::singleShot(1, &pollOwner_, [this] { PollDialog(); });
  }

  std::function<void(FModu&)> dialogAct_;
  // A poll still waiting when the test ends goes with it.
  QObject pollOwner_;
};

}  // namespace qxd::test
