// The qxsample command: help, usage errors, and a whole installation with
// its data folder written through it.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "suite/qxsample/cli.h"
#include "tests/suite/qxsample/sample_fixture.h"

namespace qxd::test {
namespace {

namespace fs = std::filesystem;

// Drives the qxsample command in process: RunCli hands an argument list to sample::RunQxsample and
// catches its two streams as text, so exit code and messages can be checked together. One test
// feeds it help requests and wrong command lines, then starts the built program to see the same
// codes from a real process. The other runs install, cd and installed-list in that order, because
// cd takes its secrets from the installation's sys folder and installed-list needs both folders;
// it ends by opening the finished list through the database session.
int RunCli(const std::vector<std::string>& args, std::string* out = nullptr, std::string* err = nullptr) {
  std::ostringstream o, e;
  const int rc = sample::RunQxsample(args, o, e);
  if (out) *out = o.str();
  if (err) *err = e.str();
  return rc;
}

TEST_F(SampleTest, HelpAndUsageErrors) {
  std::string out, err;
  EXPECT_EQ(RunCli({"--help"}, &out), 0);
  EXPECT_NE(out.find("usage: qxsample cd DIR"), std::string::npos);
  EXPECT_EQ(RunCli({"install", "x", "--help"}, &out), 0);

  const std::string cd = dir / "cd", inst = dir / "inst";
  const std::vector<std::vector<std::string>> wrong = {
      {},
      {"bogus", cd},
      {"cd"},
      {"cd", cd, cd},
      {"cd", cd, "--unknown"},
      {"cd", cd, "--rows"},
      {"cd", cd},  // a list needs the installation's secrets
      {"cd", cd, "--no-list", "--rows", "many"},
      {"cd", cd, "--no-list", "--size", "-5"},
      {"cd", cd, "--no-list", "--date", "2009/13/45"},
      {"cd", cd, "--no-list", "--kinds", "standard,music"},
      {"cd", cd, "--no-list", "--file-date", "qx/標準/qx標準.lzh"},
      {"cd", cd, "--no-list", "--region", "../evil"},
      {"cd", cd, "--no-list", "--truncate", "nowhere.mdb"},
      {"install", inst, "--installed-dates", "soon"},
      {"install", inst, "--bin", dir / "bin"},
      {"install", inst, "--generic-list"},
      {"install", inst, "--edition", "20"},
      {"installed-list", inst},
  };
  for (const auto& args : wrong) {
    std::string joined;
    for (const auto& a : args) joined += a + " ";
    SCOPED_TRACE(joined);
    // RunCli replaces err on each call, so the prefix found here was written for this case and not
    // left by the one before.
    EXPECT_EQ(RunCli(args, &out, &err), 2);
    EXPECT_NE(err.find("qxsample: "), std::string::npos);
  }
  // Refused commands must leave nothing behind: no region file outside the data folder, and no
  // system database from the install lines, whose folder was never made.
  EXPECT_FALSE(fs::exists(dir / "evil.mdb"));
  EXPECT_FALSE(fs::exists(inst + "/sys/QXSYS.MDB"));

  // The program itself answers the same way.
  const std::string program = QXSAMPLE_PROGRAM;
  // std::system returns a wait status, not the exit code, so WEXITSTATUS has to unpack it.
  EXPECT_EQ(WEXITSTATUS(std::system((program + " --help >/dev/null").c_str())), 0);
  EXPECT_EQ(WEXITSTATUS(std::system((program + " cd >/dev/null 2>&1").c_str())), 2);
}

TEST_F(SampleTest, CommandsWriteAnInstallationWithItsData) {
  const std::string inst = dir / "inst", cd = dir / "cd";
  std::string out, err;
  ASSERT_EQ(RunCli({"install", inst, "--customer", "7", "--level", "23", "--year", "2009"}, &out, &err), 0) << err;
  ASSERT_EQ(RunCli({"cd", cd, "--secrets", inst + "/sys", "--customer", "7", "--kinds", "standard,differential",
                    "--diff", "0412", "--diff", "0413", "--rows", "4", "--date", "2010/05/06"},
                   &out, &err),
            0)
      << err;
  // One standard archive, two differentials (0412 and 0413) and the 4 extra rows make 7. The extra
  // rows are shared between the two chosen kinds, 2 each.
  EXPECT_NE(out.find("7 listed files"), std::string::npos) << out;
  ASSERT_EQ(RunCli({"installed-list", inst, "--cd", cd, "--installed", "differential"}, &out, &err), 0) << err;
  EXPECT_TRUE(fs::exists(cd + "/000007.mdb"));
  EXPECT_TRUE(fs::exists(cd + "/差分/0413.lzh"));
  // Region is not among the chosen kinds, so not even its folder is made.
  EXPECT_FALSE(fs::exists(cd + "/地区"));

  // An installation is never written over: its passwords stay as they were.
  const std::string secrets = ReadFile(inst + "/sys/QXsecret.ini");
  // Exit code 1 means a well-formed command that could not be carried out, as against 2 for a
  // usage error.
  EXPECT_EQ(RunCli({"install", inst}, &out, &err), 1);
  EXPECT_NE(err.find("exists already"), std::string::npos) << err;
  EXPECT_EQ(ReadFile(inst + "/sys/QXsecret.ini"), secrets);

  // The command returns no InstallResult, so one is filled by hand; StartSession reads nothing
  // from it but sysDir.
  sample::InstallResult install;
  install.sysDir = inst + "/sys";
  StartSession(install, 0);
  jet::Database list = Db().Workspace.OpenDatabase(inst + "/000007.mdb", false, true, ConnectText(Dpwd("W")));
  jet::Recordset rs = list.OpenRecordset("T000");
  EXPECT_EQ(rs.RecordCount(), 4);  // 0412, 0413 and the two further differential rows
  for (; !rs.Eof(); rs.MoveNext()) EXPECT_EQ(rs.Field("D000").ToDate(), MakeDate({2010, 5, 6}));
}

}  // namespace
}  // namespace qxd::test
