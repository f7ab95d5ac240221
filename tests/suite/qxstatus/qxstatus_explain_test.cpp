// The explanation of a data folder: on sample installations and CDs in the
// states a run meets, its answer is the run's own detection, and it changes
// nothing the run would change (installed list, rows, settings).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "db/session.h"
#include "engine/detect_kinds.h"
#include "engine/engine_state.h"
#include "engine/list_compare.h"
#include "log/run_state.h"
#include "platform/paths.h"
#include "settings/config_files.h"
#include "settings/secrets.h"
#include "settings/secrets_file.h"
#include "suite/qxsample/sample_cd.h"
#include "suite/qxsample/sample_install.h"
#include "suite/qxstatus/explain.h"
#include "suite/qxstatus/report.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace qxd::test {
namespace {

namespace fs = std::filesystem;

// Every file below folder with its size and time of change.
std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> Snapshot(const std::string& folder) {
  // Comparing two of these maps shows a file added, removed, resized or rewritten; a rewrite of
  // equal length shows by its time. Folders are not recorded.
  std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> files;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file()) files[e.path().string()] = {e.file_size(), e.last_write_time()};
  return files;
}

// The detection of a run, on the same installation.
HanCall RunDetection(const std::string& appDir, const std::string& folder) {
  // Starts from reset state, so nothing from the explanation or an earlier case can affect the
  // answer. The order matters: the settings and secrets of appDir must be in place before the
  // workspace starts, and the workspace before DetectKinds.
  ResetRunState();
  ResetEngineState();
  Run().AppDir = appDir;
  ApplyConfig(ReadConfigFiles(appDir));
  std::string msg;
  EXPECT_TRUE(LoadSecrets(appDir, msg)) << msg;
  EXPECT_EQ(StartWorkspace(msg), 0) << msg;
  Run().SystemDbPath = SystemDatabaseFilePath();
  ForgetListRows();
  HanCall call;
  std::string path = folder;
  DetectKinds(call, path);
  // The result is already held in call, so session, secrets and run state can be cleared for the
  // next case.
  ResetDbSession();
  TheSecrets() = Secrets();
  ResetRunState();
  return call;
}

TEST(Explain, TheAnswerIsTheRunsOnTheSampleCdsAndNothingIsRecorded) {
  // shape changes the two specs before anything is written, installedList tells whether an
  // installed list is made, and says is text the explanation must contain.
  struct Case {
    const char* name;
    std::function<void(sample::InstallSpec&, sample::CdSpec&)> shape;
    bool installedList = true;
    const char* says;  // a line the explanation holds
  } cases[] = {
      {"everything new", [](auto& i, auto&) { i.installedKinds = sample::kStandard, i.installedDates = sample::InstalledDates::Older; },
       true, "list date after the installed date: new"},
      {"everything current", [](auto& i, auto&) { i.installedKinds = sample::kAllKinds; }, true,
       "installed date not before the list date: current"},
      {"no installed list yet", [](auto&, auto&) {}, false, "the run makes it from the folder's list first"},
      {"standard already at this level",
       [](auto& i, auto&) {
         i.level = 23;
         i.years = {2009};
       },
       true, "as installed (not done here)"},
      {"no list database", [](auto&, auto& cd) { cd.noList = true; }, false, "found by file names"},
      {"a cut file", [](auto&, auto& cd) { cd.truncated = {"差分/0412.lzh"}; }, true, "size differs from the list"},
  };
  const std::string bin = ParentOf(QXSTATUS);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // The user hive and the common data folder are pointed into the temporary folder, so the test
    // stays off the real ones and can check afterwards that neither was created.
    ScopedEnv hive("QXD_USER_HIVE", (dir / "hive.db").c_str());
    ScopedEnv common("QXD_COMMON_APPDATA_DIR", (dir / "common").c_str());
    sample::InstallSpec spec;
    spec.dir = dir / "suite";
    spec.customerNo = 123;
    spec.binDir = bin;
    spec.binFiles = {"unlha32.so"};
    // This spec just carries what shape asks for; noList and truncated are copied from it to the
    // real one below, and other changes to it would be lost.
    sample::CdSpec cd;
    c.shape(spec, cd);
    // The wanted kinds and dates are put aside and the spec set to 0, because the installed list
    // is made from the CD's list, which does not exist until WriteSampleCd has run.
    const unsigned installedKinds = spec.installedKinds;
    const auto installedDates = spec.installedDates;
    spec.installedKinds = 0;
    const sample::InstallResult install = sample::WriteSampleInstallation(spec);
    sample::CdSpec meant = sample::CdFor(spec, install);
    meant.dir = dir / "cd";
    meant.noList = cd.noList;
    meant.truncated = cd.truncated;
    sample::WriteSampleCd(meant);
    if (c.installedList && !cd.noList)
      sample::WriteInstalledList({spec.dir, meant.dir, installedKinds, installedDates});

    // Taken after the last file of the sample is written, so a difference can only come from the
    // explanation.
    const auto before = Snapshot(spec.dir);
    std::ostringstream out, err;
    status::Explanation explained;
    EXPECT_EQ(status::ExplainFolder(install.sysDir, meant.dir, out, err, &explained), 0) << err.str() << out.str();
    EXPECT_NE(out.str().find(c.says), std::string::npos) << out.str();
    EXPECT_EQ(Snapshot(spec.dir), before) << "the explanation changed the installation";
    EXPECT_FALSE(fs::exists(dir / "hive.db"));
    EXPECT_FALSE(fs::exists(dir / "common"));

    // The real detection runs after the snapshots are compared, because it may change the
    // installation itself.
    const HanCall run = RunDetection(install.sysDir, meant.dir);
    EXPECT_EQ(explained.modi, run.modi) << out.str();
    EXPECT_EQ(explained.kindFolder, run.kindFolder);
    // The line end is part of the search; without it a word of 1 would also be found in 12.
    EXPECT_NE(out.str().find("detection word: " + std::to_string(run.modi) + "\n"), std::string::npos);
  }
}

TEST(Explain, AFolderThatIsNoInstallation) {
  TempDir dir;
  std::ostringstream out, err;
  // An empty folder serves as both installation and data folder. The answer is the return code,
  // and standard output must stay empty.
  EXPECT_EQ(status::ExplainFolder(dir.Str(), dir.Str(), out, err), status::kNoInstallation);
  EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace qxd::test
