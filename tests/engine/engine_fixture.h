// An installation and a maintenance data folder in a temporary folder for the
// tests of the maintenance engine: the tool's folder "suite/sys" with its
// secrets, workgroup and system database (the S000 row "T114" names the
// installed standard database "suite/DATA/std.mdb"), a user hive, fakes for the
// screen, dialogs, shell, windows, processes and clock, and helpers that write
// list databases, data files and real archives into "cd".
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "db/program_end.h"
#include "db/session.h"
#include "engine/engine_state.h"
#include "jet/jet.h"
#include "log/run_state.h"
#include "log/trace_log.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "settings/registry.h"
#include "settings/secrets.h"
#include "settings/user_settings.h"
#include "settings/work_area.h"
#include "suite/lzhwrite/lzh_writer.h"
#include "suite/qxdb/builders.h"
#include "settings/secrets_file.h"
#include "tests/engine/fake_views.h"
#include "tests/jet/jet_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/made_up_secrets.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_dir.h"
#include "tests/support/fake_processes.h"
#include "tests/support/fake_screen.h"
#include "tests/support/fake_shell.h"
#include "tests/support/fake_windows.h"

namespace qxd::test {

namespace fs = std::filesystem;

struct ListFile {
  std::string folder;  // as the list writes it, "\" separated ("差分\")
  std::string name;
  std::string date;    // "yyyy/mm/dd" ("" for none)
  long size = 16;
  bool onDisk = true;  // written into the data folder
  long diskSize = -1;  // the size on disk when it differs from the list
};


class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("QXD_USER_HIVE", (dir / "hive.db").c_str(), 1);
    setenv("QXD_MACHINE_HIVE", (dir / "machine.db").c_str(), 1);
    ResetRunState();
    ResetDbSession();
    ResetAw();
    ResetEngineState();
    WorkWidth = 1024 * 15;
    WorkHeight = 768 * 15;
    suite = dir / "suite";
    appDir = suite + "/sys";
    cd = dir / "cd";
    for (const std::string& d : {appDir, cd, suite + "/DATA", dir.Str() + "/log", dir.Str() + "/state"})
      fs::create_directories(d);
    auto& run = qxd::Run();
    run.AppDir = appDir;
    run.LogDir = dir / "log";
    run.StateDir = dir / "state";
    WriteAndLoadMadeUpSecrets(appDir);
    const Secrets& s = TheSecrets();
    admin::CreateWorkgroupFile(appDir + "/QXSYS.MDW", MadeUpPassword(6, 4), {{"QXﾕｰｻﾞｰ", s.WorkgroupPassword, {"Admins"}, false}});
    jet::DBEngine().SetSystemDB(appDir + "/QXSYS.MDW");
    ws = jet::DBEngine().CreateWorkspace("fixture", "QXﾕｰｻﾞｰ", s.WorkgroupPassword);
    auto sys = admin::CreateSystemDatabase(ws, appDir + "/QXSYS.MDB", s.DbPassword.at('S'), {"Maintenance", "Download"});
    admin::AddRow(sys, "S000", {{"A000", "T100"}, {"A011", "other"}});
    admin::AddRow(sys, "S000", {{"A000", "T114"}, {"A011", StdDbPath()}});
    sys.Close();
    WriteFile(appDir + "/qxs.Mdb", "");
    ProgramExitPort().Use(&exit_);
  }

  void TearDown() override {
    TraceLogClose();
    ProgramExitPort().Use(nullptr);
    ResetDbSession();
    TheSecrets() = Secrets();
    jet::DBEngine().SetSystemDB("");
    ResetEngineState();
    ResetRunState();
    ResetAw();
    unsetenv("QXD_USER_HIVE");
    unsetenv("QXD_MACHINE_HIVE");
  }

  // The archive plug-in in the tool's folder, as an installation has it.
  bool InstallArchivePlugin() const {
#ifdef UNLHA_PLUGIN
    fs::copy_file(UNLHA_PLUGIN, appDir + "/unlha32.so", fs::copy_options::overwrite_existing);
    return true;
#else
    return false;
#endif
  }

  std::string StdDbPath() const { return suite + "/DATA/std.mdb"; }

  // The installed standard database at level, with tables described by year.
  void MakeStandardDb(long level, const std::vector<std::pair<std::string, std::string>>& tables) {
    admin::CreateStandardDatabase(ws, StdDbPath(), TheSecrets().DbPassword.at('A'), level, tables).Close();
  }

  // The session as start-up leaves it (workspace and system database open).
  void StartSession() {
    std::string msg;
    ASSERT_EQ(StartDatabaseSession(msg), 0) << msg;
  }

  static void WriteBytes(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    WriteFile(path, bytes);
  }
  // A data file of size bytes at the relative path (folder with "/").
  void DataFile(const std::string& relative, long size) { WriteBytes(cd + "/" + relative, std::string(static_cast<std::size_t>(size), 'x')); }

  // The standard archive with the given entry names (a marker is any ".txt").
  void StandardArchive(const std::vector<std::string>& names) {
    std::vector<lzh::Entry> entries;
    for (const auto& n : names) entries.push_back({n, "data of " + n});
    WriteBytes(cd + "/qx/標準/qx標準.lzh", lzh::ArchiveBytes(entries));
  }

  // The list database listName in the data folder with one T000 row per file,
  // and the files themselves.
  void MakeList(const std::vector<ListFile>& files, const std::string& listName = "000000.mdb") {
    auto db = admin::CreateListDatabase(ws, cd + "/" + listName, ListPassword());
    long n = 1;
    for (const ListFile& f : files) {
      std::vector<std::pair<std::string, jet::Value>> row = {
          {"L000", n++}, {"M014", f.folder}, {"M013", f.name}, {"L001", f.size}};
      if (!f.date.empty()) row.push_back({"D000", f.date});
      admin::AddRow(db, "T000", row);
      if (f.onDisk && !fs::exists(cd + "/" + SlashPath(f.folder) + f.name))
        DataFile(SlashPath(f.folder) + f.name, f.diskSize >= 0 ? f.diskSize : f.size);
    }
    db.Close();
  }

  // The installation's own list (same structure) with rows for files installed at dates.
  void MakeInstalledList(const std::vector<ListFile>& files) {
    auto db = admin::CreateListDatabase(ws, suite + "/000000.mdb", ListPassword());
    long n = 1;
    for (const ListFile& f : files) {
      std::vector<std::pair<std::string, jet::Value>> row = {{"L000", n++}, {"M014", f.folder}, {"M013", f.name}, {"L001", f.size}};
      if (!f.date.empty()) row.push_back({"D000", f.date});
      admin::AddRow(db, "T000", row);
    }
    db.Close();
  }

  std::string ListPassword() const {
    return IsVqMaintenanceEdition(qxd::Run().EditionNo) ? TheSecrets().VqMaintenancePassword : TheSecrets().DbPassword.at('W');
  }

  std::string Setting(const std::string& section, const std::string& key) const {
    return GetSetting("QX", section, key, "<none>");
  }
  std::string RunLogText() const { return FromCp932(ReadFile(dir / ("log/QXD" + qxd::Run().WeekdayNo + ".log"))); }

  TempDir dir;
  std::string suite, appDir, cd;
  FakeViews views;
  FakeScreen screen;
  ScriptedDialogs dialogs;
  FakeShell shell;
  FakeWindows windows;
  FakeProcesses processes;
  FakeClock clock;
  jet::Workspace ws;
  ThrowingProgramExit exit_;
};

}  // namespace qxd::test
