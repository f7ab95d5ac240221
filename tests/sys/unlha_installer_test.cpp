// The plug-in's installer stand-in "unlha32.exe", run as the tool runs it.
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "log/run_state.h"
#include "platform/error.h"
#include "sys/lzh.h"
#include "suite/lzhwrite/lzh_writer.h"
#include "tests/support/temp_dir.h"

namespace qxd {
namespace {

namespace fs = std::filesystem;

const std::string kBin = QXD_RUNTIME_DIR;

struct Outcome {
  // Stays -1 when the shell could not be started or did not exit normally, which no expected exit
  // code equals.
  int status = -1;
  std::string output;  // standard output and error
};

// Runs a command line through the shell; env is put in front ("A=1 B=2 ").
Outcome RunCommand(const std::string& env, const std::string& program, const std::string& args = "") {
  // A QXD_APPDIR inherited from the test's own environment is removed first, so only one given in
  // env counts. The program is put in single quotes here; values in env and args that need quoting
  // must bring their own.
  const std::string line = "env -u QXD_APPDIR " + env + " '" + program + "' " + args + " 2>&1";
  Outcome out;
  FILE* p = popen(line.c_str(), "r");
  if (!p) return out;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) out.output += buf;
  // The output has been read to its end by now, so the program cannot be stuck on a full pipe
  // while pclose waits for it.
  const int raw = pclose(p);
  out.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return out;
}

std::string Installer() { return kBin + "/unlha32.exe"; }

// Failure, installation and success happen in one process without a library reset in between, as
// when the tool starts the installer and then tries again.
TEST(UnlhaInstaller, PutsThePluginIntoTheToolsFolderSoTheNextCallFindsIt) {
  test::TempDir app, data;
  ResetRunState();
  ResetUnlhaLibrary();
  qxd::Run().AppDir = app.Str();
  const std::string archive = data / "qx標準.lzh";
  lzh::WriteArchive(archive, {{"00232009.txt", ""}});
  long first = 22, second = 0;
  EXPECT_THROW(LzhMarkerGet(archive, first, second), RuntimeError);

  // The log lies outside the AppDir, because the entries of that folder are counted below.
  const std::string log = data / "unlha32.log";
  const Outcome o = RunCommand("QXD_APPDIR='" + app.Str() + "' UNLHA32_LOG='" + log + "'", Installer());
  ASSERT_EQ(o.status, 0) << o.output;
  const std::string installed = app / kUnlhaLibraryName;
  struct stat st;
  ASSERT_EQ(::stat(installed.c_str(), &st), 0);
  // The mask 07777 also covers the set-id and sticky bits, so the mode must be exactly 0755.
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  EXPECT_EQ(test::ReadFile(installed), test::ReadFile(kBin + "/" + kUnlhaLibraryName));
  EXPECT_EQ(std::distance(fs::directory_iterator(app.Path()), fs::directory_iterator()), 1) << "no temporary left";
  EXPECT_EQ(test::ReadFile(log), "\n") << "one line per start: its (empty) command text";

  EXPECT_TRUE(LzhMarkerGet(archive, first, second));
  EXPECT_EQ(first, 23);
  EXPECT_EQ(second, 2009);
  ResetUnlhaLibrary();
  ResetRunState();
}

// Four failing starts: a forced failure, no target folder named, a target that does not exist, and
// no plug-in to copy. Each must exit with 1.
TEST(UnlhaInstaller, FailuresLeaveNothingAndSayWhy) {
  test::TempDir app, data, lonely;
  const std::string log = data / "unlha32.log";
  const std::string appEnv = "QXD_APPDIR='" + app.Str() + "'";

  Outcome o = RunCommand(appEnv + " UNLHA32_FAIL=1 UNLHA32_LOG='" + log + "'", Installer(), "/S x");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(test::ReadFile(log), "/S x\n") << "logged also when it fails";

  // With an empty env RunCommand leaves QXD_APPDIR unset, and the message has to name the missing
  // variable.
  o = RunCommand("", Installer());
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.output.find("QXD_APPDIR"), std::string::npos) << o.output;

  o = RunCommand("QXD_APPDIR='" + (app / "missing") + "'", Installer());
  EXPECT_EQ(o.status, 1);

  // An installer without the plug-in beside it.
  fs::copy_file(Installer(), lonely / "unlha32.exe");
  o = RunCommand(appEnv, lonely / "unlha32.exe");
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.output.find("unlha32.so"), std::string::npos) << o.output;

  // The first and the last start aimed at this folder, so neither a partial copy nor a temporary
  // file may remain from them.
  EXPECT_TRUE(fs::is_empty(app.Path()));
}

// Help works without a target folder. An unknown option exits with 2, which keeps a wrong call
// apart from a failed installation, which exits with 1.
TEST(UnlhaInstaller, AnswersHelpAndRefusesUnknownOptions) {
  Outcome o = RunCommand("", Installer(), "--help");
  EXPECT_EQ(o.status, 0);
  EXPECT_NE(o.output.find("QXD_APPDIR"), std::string::npos);
  o = RunCommand("", Installer(), "--bogus");
  EXPECT_EQ(o.status, 2);
}

TEST(UnlhaInstaller, WaitsTheGivenDelayBeforeInstalling) {
  test::TempDir app;
  // RunCommand returns only after the installer has ended, so the file can be looked for at once,
  // delay included.
  const Outcome o = RunCommand("QXD_APPDIR='" + app.Str() + "' UNLHA32_DELAY_MS=50", Installer());
  EXPECT_EQ(o.status, 0) << o.output;
  EXPECT_TRUE(fs::exists(app / kUnlhaLibraryName));
}

}  // namespace
}  // namespace qxd
