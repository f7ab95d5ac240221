// The run of the program around start-up: its folder from the way it was
// started, and an error that no procedure handled.
#include <unistd.h>

#include "app/program_run.h"
#include "app/program_start.h"
#include "app/start_up_end.h"
#include "platform/error.h"
#include "tests/app/app_fixture.h"

namespace qxd::test {
namespace {

// Checks how the program derives its folder and command text from argv, then drives whole runs
// inside the test process. Those runs replace the exit port with throwingExit, so the end of the
// program arrives here as a ProgramEnded exception whose code can be compared. The fixture's
// recorded boxes, engine calls and lock holder then show what the run left behind.
TEST(ProgramStartTest, TheFolderIsWhereTheProgramWasStartedFrom) {
  EXPECT_EQ(ProgramFolderOf("/opt/tallyra/sys/qxd"), "/opt/tallyra/sys");
  EXPECT_EQ(ProgramFolderOf("/opt/tallyra/x/../sys/./qxd"), "/opt/tallyra/sys");
  EXPECT_EQ(ProgramFolderOf("/qxd"), "/");
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(ProgramFolderOf("sys/qxd"), std::string(cwd) + "/sys");

  // The arguments after the first are joined by single spaces without quotes, so the text alone no
  // longer shows where "/data/my cd" begins or ends.
  char a0[] = "/opt/tallyra/sys/qxd", a1[] = "-5", a2[] = "/data/my cd";
  char* argv[] = {a0, a1, a2, nullptr};
  const ProgramStart start = ProgramStartOf(3, argv);
  EXPECT_EQ(start.appDir, "/opt/tallyra/sys");
  EXPECT_EQ(start.commandLine, "-5 /data/my cd");
}

using ProgramRunTest = AppTest;

TEST_F(ProgramRunTest, AnUnhandledErrorIsShownAndEndsTheRunWithoutTheLock) {
  const std::string data = root + "/data";
  std::filesystem::create_directories(data);
  onMain = [](const std::string&) { throw RuntimeError(err::kDeviceIo); };
  PortOverride<ProgramExit> exits(ProgramExitPort(), throwingExit);
  // Stays at -1 when the run returns without reaching the exit port, which makes the comparison
  // below fail.
  int code = -1;
  try {
    RunQxdProgram({appDir, "-2 " + data});
  } catch (const ProgramEnded& e) {
    code = e.code;
  }
  EXPECT_EQ(code, exit_code::kStopped);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].box.title, "確認[QXD]");
  EXPECT_NE(dialogs.boxes[0].box.text.find(ErrorDescription(err::kDeviceIo)), std::string::npos);
  EXPECT_EQ(Holder(), "");
}

TEST_F(ProgramRunTest, TheRunEndsWhenNoFormIsLeft) {
  PortOverride<ProgramExit> exits(ProgramExitPort(), throwingExit);
  int code = -1;
  try {
    RunQxdProgram({appDir, "-1"});  // nothing pending: the completion step, then no form
  } catch (const ProgramEnded& e) {
    code = e.code;
  }
  EXPECT_EQ(code, exit_code::kDone);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].mode, -2);
}

}  // namespace
}  // namespace qxd::test
