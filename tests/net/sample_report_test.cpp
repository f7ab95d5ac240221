// The sample installation holds the databases the user-information report
// counts, under the letters its system database names.
#include <gtest/gtest.h>

#include "db/session.h"
#include "log/run_state.h"
#include "net/user_info_upload.h"
#include "settings/secrets.h"
#include "settings/secrets_file.h"
#include "suite/qxsample/sample_install.h"
#include "tests/support/fake_clock.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_dir.h"

namespace qxd::test {
namespace {

TEST(SampleReport, TheSampleInstallationIsCountedWithoutAnError) {
  // Run state and database session outlive a single test, so they are cleared here and again at
  // the end.
  ResetRunState();
  ResetDbSession();
  TempDir dir;
  FakeClock clock;
  ScriptedDialogs dialogs;
  sample::InstallSpec spec;
  spec.dir = dir / "suite";
  const auto install = sample::WriteSampleInstallation(spec);
  qxd::Run().AppDir = install.sysDir;
  std::string error;
  ASSERT_TRUE(LoadSecrets(install.sysDir, error)) << error;
  std::string msg;
  ASSERT_EQ(StartDatabaseSession(msg), 0) << msg;

  // The letter becomes part of the file name, as in A to QXA.MDB. Input that would lead out of the
  // folder gives an empty string.
  EXPECT_EQ(DatabaseFileOfLetter("A"), dir / "suite/QXA.MDB");
  EXPECT_EQ(DatabaseFileOfLetter("C"), dir / "suite/QXC.MDB");
  EXPECT_EQ(DatabaseFileOfLetter("../A"), "");
  // Eleven counts: one for T030 and ten for the other tables.
  EXPECT_EQ(UserInfoRowCounts(), std::vector<long>(11, 0));
  EXPECT_TRUE(dialogs.boxes.empty());

  // Secrets and the engine's system database path are global too; left set, they would carry over
  // into later tests.
  ResetDbSession();
  TheSecrets() = Secrets();
  jet::DBEngine().SetSystemDB("");
  ResetRunState();
}

}  // namespace
}  // namespace qxd::test
