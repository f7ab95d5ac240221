// A fixture for the form tests: a fresh installation folder and user hive, a
// clean run state, and fake screen, dialogs, shell, windows, processes and
// clock in place of the real ones.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "forms/form_views.h"
#include "forms/process_command_text.h"
#include "log/run_state.h"
#include "log/trace_log.h"
#include "platform/text.h"
#include "settings/fonts.h"
#include "settings/registry.h"
#include "settings/user_settings.h"
#include "settings/work_area.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_processes.h"
#include "tests/support/fake_screen.h"
#include "tests/support/fake_shell.h"
#include "tests/support/fake_windows.h"
#include "tests/support/log_lines.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_dir.h"

namespace qxd::test {

class FormsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("QXD_USER_HIVE", (dir / "hive.db").c_str(), 1);
    setenv("QXD_MACHINE_HIVE", (dir / "machine.db").c_str(), 1);
    ResetRunState();
    ResetAw();
    ResetFontSettings();
    appDir = dir / "suite/sys";
    std::filesystem::create_directories(appDir);
    std::filesystem::create_directories(dir / "log");
    qxd::Run().AppDir = appDir;
    qxd::Run().LogDir = dir / "log";
    qxd::Run().StateDir = dir / "state";
    std::filesystem::create_directories(dir / "state");
    WorkLeft = 0;
    WorkTop = 0;
    WorkWidth = 1024 * 15;
    WorkHeight = 768 * 15;
    SetProcessCommandText("");
    UseFormViews();
  }
  void TearDown() override {
    TraceLogClose();
    ClearProcessCommandText();
    unsetenv("QXD_USER_HIVE");
    unsetenv("QXD_MACHINE_HIVE");
    ResetRunState();
    ResetAw();
  }

  // Opens the trace log in the log folder (it is written only while "Test.txt" lies in AppDir).
  void OpenTraceLog() {
    WriteFile(appDir + "/Test.txt", "");
    ASSERT_TRUE(TraceLogOpen());
  }
  // The lines of the trace log (time of day cut off) or of the run log (after the comma).
  std::vector<std::string> TraceLines() const { return LogLines(FromCp932(ReadFile(TraceLogPath())), true); }
  std::vector<std::string> RunLogLines() const {
    return LogLines(FromCp932(ReadFile(dir / ("log/QXD" + qxd::Run().WeekdayNo + ".log"))));
  }

  std::string Setting(const std::string& section, const std::string& key) const {
    return GetSetting("QX", section, key, "<none>");
  }

  TempDir dir;
  std::string appDir;
  FakeScreen screen;
  ScriptedDialogs dialogs;
  FakeShell shell;
  FakeWindows windows;
  FakeProcesses processes;
  FakeClock clock;
};

}  // namespace qxd::test
