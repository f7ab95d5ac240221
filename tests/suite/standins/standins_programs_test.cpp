// The stand-ins of the main program, the updaters and the companion tools, run
// as the tool starts them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>

#include "platform/paths.h"
#include "sys/process.h"
#include "tests/suite/standins/standins_fixture.h"

namespace qxd::test {
namespace {

using ::testing::ElementsAre;

class SuitePrograms : public StandinsTest {
 protected:
  std::string log = dir / "starts.log";
};

TEST_F(SuitePrograms, MainProgramIsFoundRunningByItsPathUntilKilled) {
  for (const auto& [built, name] : {std::pair{QX_MAIN_STANDIN, "Qx.exe"}, {UW_MAIN_STANDIN, "UW.Tallyra.exe"}}) {
    Install(built, name);
    // The tool asks for "QX.EXE" in its folder; the lookup ignores case.
    const std::string asked = appDir + "/" + (std::string(name) == "Qx.exe" ? "QX.EXE" : name);
    EXPECT_FALSE(ProcessRunning(asked)) << name;
    const pid_t pid = Start(appDir + "/" + name, {"StartMenuHide Mainte"}, {"QXMAIN_STAY_MS=-1", "QXMAIN_LOG=" + log});
    // Its start is recorded before it waits to be killed.
    const std::size_t before = Lines(ReadFile(log)).size();
    for (int i = 0; i < 1000 && Lines(ReadFile(log)).size() == before; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(ProcessRunning(asked)) << name;
    kill(pid, SIGKILL);
    EXPECT_EQ(Finish(pid), -1);
    EXPECT_FALSE(ProcessRunning(asked)) << name;
  }
  EXPECT_EQ(ReadFile(log), "StartMenuHide Mainte\nStartMenuHide Mainte\n");
}

TEST_F(SuitePrograms, MainProgramStaysForTheTimeGivenOrEndsAtOnce) {
  Install(QX_MAIN_STANDIN, "Qx.exe");
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(RunToEnd(appDir + "/Qx.exe", {"Mainte"}, {"QXMAIN_STAY_MS=300"}), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(300));
  EXPECT_EQ(RunToEnd(appDir + "/Qx.exe", {}), 0);
}

TEST_F(SuitePrograms, SystemUpdaterClearsItsKindAndContinuesTheTool) {
  const std::string update = data + "/qx/update";
  Install(QXU_STANDIN, "qxu.exe", update);
  SetPending("9");
  // As the tool starts it: "r", a blank and the tool's folder, with QXD_APPDIR set.
  EXPECT_EQ(RunToEnd(update + "/qxu.exe", {"r " + appDir}, {"QXD_APPDIR=" + appDir, "QXU_LOG=" + log}), 0);
  EXPECT_EQ(Pending(), "1");
  // Without QXD_APPDIR the parameter names the installation; a maintenance of
  // the system update alone has no "Renzoku".
  DeleteSetting(app, "Mainte.Shosai");
  EXPECT_EQ(RunToEnd(update + "/qxu.exe", {appDir}, {"QXD_APPDIR=", "QXU_LOG=" + log}), 0);
  EXPECT_EQ(Pending(), "<none>");
  EXPECT_THAT(ToolStarts(2), ElementsAre("-1", "-1"));
  EXPECT_EQ(ReadFile(log), "r " + appDir + "\n" + appDir + "\n");
  // No installation to go on with.
  EXPECT_EQ(RunToEnd(update + "/qxu.exe", {}, {"QXD_APPDIR="}), 2);
  EXPECT_EQ(RunToEnd(update + "/qxu.exe", {"r " + (dir / "elsewhere")}, {"QXD_APPDIR="}), 4);
}

TEST_F(SuitePrograms, RecordingProgramsTakeTheirParametersAsGiven) {
  struct Case {
    const char* built;
    std::string path;
    const char* prefix;
    std::string text;
  };
  const std::vector<Case> cases = {
      {QXADDIN_STANDIN, data + "/qxAddin.exe", "QXADDIN", appDir},
      {ZEPH_ONLINE_STANDIN, appDir + "/ZEPH_ONLINE/ZEPH_ONLINE.exe", "ZEPH_ONLINE", " zefiMaintenanceStart"},
      {MIGRATION_STANDIN, dir / "programs/QXInsLocationlChange/QXInsLocationlChange.exe", "QXMIGRATE",
       "\"" + dir.Str() + ";C:\\ZEPH" + prefix},
  };
  for (const Case& c : cases) {
    Install(c.built, NameOf(c.path), ParentOf(c.path));
    const std::string p = c.prefix;
    EXPECT_EQ(RunToEnd(c.path, {c.text}, {p + "_LOG=" + log}), 0) << p;
    EXPECT_EQ(RunToEnd(c.path, {c.text}, {p + "_LOG=" + log, p + "_EXIT=7"}), 7) << p;
    EXPECT_EQ(RunToEnd(c.path, {c.text}, {p + "_LOG=" + log, p + "_FAIL=1"}), 1) << p;
    EXPECT_EQ(RunToEnd(c.path, {"--help"}, {p + "_LOG=" + log}), 0) << p;
    EXPECT_EQ(RunToEnd(c.path, {"--what"}, {p + "_LOG=" + log}), 2) << p;
    // Settings a test cannot mean are refused before anything is done.
    for (const std::string& wrong : {p + "_FAIL=yes", p + "_STAY_MS=abc", p + "_EXIT=300", p + "_DELAY_MS=-1"})
      EXPECT_EQ(RunToEnd(c.path, {c.text}, {p + "_LOG=" + log, wrong}), 2) << wrong;
    EXPECT_EQ(ReadFile(log), c.text + "\n" + c.text + "\n" + c.text + "\n") << p;
    std::filesystem::remove(log);
  }
  EXPECT_EQ(ReadFile(toolLog), "");
}

TEST_F(SuitePrograms, FailingUpdaterDoesNothing) {
  Install(QXU_STANDIN, "qxu.exe", data);
  SetPending("8");
  EXPECT_EQ(RunToEnd(data + "/qxu.exe", {appDir}, {"QXU_FAIL=1"}), 1);
  EXPECT_EQ(Pending(), "8");
  EXPECT_EQ(ReadFile(toolLog), "");
}

TEST_F(SuitePrograms, AnotherNameIsNoProgramOfTheSuite) {
  Install(QX_MAIN_STANDIN, "Other.exe");
  EXPECT_EQ(RunToEnd(appDir + "/Other.exe", {"Mainte"}), 2);
}

}  // namespace
}  // namespace qxd::test
