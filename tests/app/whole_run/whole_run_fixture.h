// A sample installation and a sample CD in a temporary folder, with both
// hives, the log folders and the stand-ins' start logs inside it, on which the
// real qxd program runs as a process under the real display. The runs are
// followed through the processes whose executable lies in the folder (the
// stand-ins start the tool again on their own) and driven through the windows
// those processes show.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "suite/qxsample/sample_cd.h"
#include "suite/qxsample/sample_install.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace qxd::test {

struct Proc {
  pid_t pid = 0;
  std::string exe;
  std::string command;  // arguments joined by blanks
};

// The processes whose executable lies under folder.
std::vector<Proc> ProcessesUnder(const std::string& folder);

class WholeRunTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes the installation and the CD meant for it (the CD's updater and
  // archive-library installer are the stand-ins of the build).
  void MakeInstallation(int edition = 0, unsigned cdKinds = sample::kAllKinds, bool withPlugin = true);
  // Allows scheduled runs on the machine (or sets the two values as given).
  void SetMachineValues(const std::string& download = "0", const std::string& run = "1");

  // Starts the tool of the installation with its command text (split on blanks unless whole).
  pid_t StartQxd(const std::vector<std::string>& args);
  // Starts any program with the environment of the test; its output is dropped.
  pid_t StartProgram(const std::string& program, const std::vector<std::string>& args);
  // The exit status of a program this test started, or -1 when it still runs after the time-out.
  int WaitExit(pid_t pid, int seconds = 120);
  // Waits until no process of the folder runs; false at the time-out.
  bool WaitAllEnded(int seconds = 120);
  // The window with exactly this title shown by a process of the folder; 0 at the time-out.
  unsigned long WaitWindow(const std::string& title, int seconds = 120);
  // A click at client coordinates (pixels) of the window; a key pressed in it.
  void Click(unsigned long window, int x, int y);
  void Key(unsigned long window, const std::string& key);
  // Kills every process of the folder and waits until they are gone.
  void KillAll();

  // The dialogs script (one line each) for the tool's next boxes and browsers.
  void Script(const std::vector<std::string>& lines);
  std::string DialogLog() const;
  // Lines of a stand-in's start log ("qxs", "qxmain", "qxu", "qxaddin", "zeph", "migrate", "unlha").
  std::vector<std::string> StartLog(const std::string& which) const;
  // The run log of every run so far, as UTF-8.
  std::string RunLog() const;

  // A per-user setting of the installation ("<none>" when missing).
  std::string Setting(const std::string& section, const std::string& key);
  void SaveUserSetting(const std::string& section, const std::string& key, const std::string& value);
  // The "maintenance lock:" part of qxstatus ("free", "held by \"...\"") and its whole report.
  std::string LockState();
  std::string Status(int* exitCode = nullptr);
  // Makes holder take (or release) the lock row name in the system database.
  void TakeLock(const std::string& name, const std::string& holder, bool release = false);
  void ReleaseLock(const std::string& name, const std::string& holder) { TakeLock(name, holder, true); }
  // The rows of table T000 of the installed list in the suite folder, read
  // through the installation's session; -1 when it does not open (the reason in error).
  long InstalledListRows(std::string& error);

  TempDir dir;
  std::string suiteDir, appDir, cdDir;
  sample::InstallSpec spec;
  sample::InstallResult install;
  std::vector<std::unique_ptr<ScopedEnv>> env;
  std::vector<pid_t> started;
  bool skipped = false;
};

}  // namespace qxd::test
