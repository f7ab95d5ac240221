// A temporary folder for the sample builder's tests, with the process's run
// state, database session and secrets put back afterwards, and a reader of
// the archives it writes (libarchive, as the archive plug-in reads them).
#pragma once

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/session.h"
#include "jet/jet.h"
#include "log/run_state.h"
#include "settings/secrets.h"
#include "settings/secrets_file.h"
#include "suite/qxsample/sample_cd.h"
#include "suite/qxsample/sample_install.h"
#include "tests/support/fake_clock.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_dir.h"

namespace qxd::test {

struct ArchiveEntry {
  std::string name;  // UTF-8
  std::string data;
};

// The entries of an LHA archive with CP932 names; nothing when it does not read to its end.
inline std::vector<ArchiveEntry> ReadArchive(const std::string& path, bool& complete) {
  std::vector<ArchiveEntry> entries;
  archive* a = archive_read_new();
  archive_read_support_format_lha(a);
  archive_read_set_options(a, "lha:hdrcharset=CP932");
  complete = false;
  if (archive_read_open_filename(a, path.c_str(), 10240) == ARCHIVE_OK) {
    archive_entry* e = nullptr;
    int r;
    while ((r = archive_read_next_header(a, &e)) == ARCHIVE_OK) {
      ArchiveEntry entry;
      const char* name = archive_entry_pathname_utf8(e);
      entry.name = name ? name : "";
      char buffer[4096];
      la_ssize_t n;
      while ((n = archive_read_data(a, buffer, sizeof buffer)) > 0)
        entry.data.append(buffer, static_cast<std::size_t>(n));
      if (n < 0) break;
      entries.push_back(entry);
    }
    complete = r == ARCHIVE_EOF;
  }
  archive_read_free(a);
  return entries;
}

class SampleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRunState();
    ResetDbSession();
    TheSecrets() = Secrets();
    jet::DBEngine().SetSystemDB("");
  }
  void TearDown() override {
    ResetDbSession();
    TheSecrets() = Secrets();
    jet::DBEngine().SetSystemDB("");
    ResetRunState();
  }

  // An installation in dir/suite and the data folder dir/cd meant for it.
  sample::InstallResult Install(sample::InstallSpec spec = {}) {
    if (spec.dir.empty()) spec.dir = dir / "suite";
    return sample::WriteSampleInstallation(spec);
  }
  sample::CdResult Cd(sample::CdSpec spec, const sample::InstallResult& install) {
    if (spec.dir.empty()) spec.dir = dir / "cd";
    spec.listPassword = sample::ListPassword(install.secrets, spec.edition);
    return sample::WriteSampleCd(spec);
  }

  // The tool's session on the installation, as start-up makes it.
  void StartSession(const sample::InstallResult& install, int edition) {
    qxd::Run().AppDir = install.sysDir;
    qxd::Run().EditionNo = edition;
    std::string error;
    ASSERT_TRUE(LoadSecrets(install.sysDir, error)) << error;
    std::string msg;
    ASSERT_EQ(StartDatabaseSession(msg), 0) << msg;
  }

  TempDir dir;
  FakeClock clock;
  ScriptedDialogs dialogs;
};

}  // namespace qxd::test
