// The detail-settings stand-in run as a program (offscreen: its window is
// real to Qt but needs no display).
#include <gtest/gtest.h>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <filesystem>
#include <map>

#include "platform/text.h"
#include "settings/user_settings.h"
#include "tests/support/process_helpers.h"
#include "tests/support/temp_dir.h"

namespace qxd::test {
namespace {

class QxsStandin : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps runs side by side apart: process 4711 would store its settings under
    // Tst4711QX.
    prefix = "Tst" + std::to_string(getpid());
    app = prefix + "QX";
    std::filesystem::create_directories(dir / "sys");
    std::filesystem::copy_file(QXS_STANDIN, exe);
    // An unknown key passes without a box (a box would never be answered here).
    WriteFile(dir / "sys/QX.ini", ToCp932("レジストリ=" + prefix + "\r\n未知のキー=1\r\n"));
  }

  // Runs the stand-in to its end; its exit status (-1 when it had to be killed).
  int Run(const QStringList& args, const std::map<QString, QString>& vars = {}, const std::string& program = "") {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QXD_USER_HIVE", QString::fromStdString(hive));
    env.insert("QXS_LOG", QString::fromStdString(log));
    // The caller's variables come last, so they replace inherited ones of the same name.
    for (const auto& [k, v] : vars) env.insert(k, v);
    p.setProcessEnvironment(env);
    p.start(QString::fromStdString(program.empty() ? exe : program), args);
    if (!p.waitForFinished(20000)) {
      p.kill();
      p.waitForFinished();
      return -1;
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }
  std::string End(const std::string& appName = "") {
    return GetSetting(appName.empty() ? app : appName, "Mainte", "Mainte.End", "<none>");
  }

  // Members are initialised in the order of declaration, so dir must stand before the paths built
  // from it, and hive before hiveEnv.
  TempDir dir;
  std::string exe = dir / "sys/QXS.EXE";
  std::string hive = dir / "hive.db";
  std::string log = dir / "starts.log";
  // GetSetting runs in the test's own process, which therefore needs the variable as much as the
  // child does.
  ScopedEnv hiveEnv{"QXD_USER_HIVE", hive.c_str()};
  std::string prefix, app;
};

TEST_F(QxsStandin, ClosedNormallyItReportsTheKind) {
  const std::map<QString, QString> autoClose{{"QXS_AUTOCLOSE_MS", "0"}};
  for (const char* text : {"c1 /data/CD 1", "s2 /data", "c0 /data", "s6 /データ/地区"}) {
    EXPECT_EQ(Run({QString::fromUtf8(text)}, autoClose), 0) << text;
    // The kind is the second character of the command text: "c1 /data/CD 1" reports 1.
    EXPECT_EQ(End(), std::string(1, text[1])) << text;
  }
  // Arguments joined by blanks are the same command text.
  EXPECT_EQ(Run({"s1", "/data", "x"}, autoClose), 0);
  EXPECT_EQ(End(), "1");
  EXPECT_EQ(ReadFile(log), "c1 /data/CD 1\ns2 /data\nc0 /data\ns6 /データ/地区\ns1 /data x\n");
}

TEST_F(QxsStandin, EndValueCanBeSet) {
  EXPECT_EQ(Run({"s1 /d"}, {{"QXS_AUTOCLOSE_MS", "0"}, {"QXS_END_VALUE", "9"}}), 0);
  EXPECT_EQ(End(), "9");
  // A variable that is set but empty still counts: an empty text is reported, not the kind 1.
  EXPECT_EQ(Run({"s1 /d"}, {{"QXS_AUTOCLOSE_MS", "0"}, {"QXS_END_VALUE", ""}}), 0);
  EXPECT_EQ(End(), "");
}

TEST_F(QxsStandin, WithoutConfigurationTheApplicationIsQX) {
  std::filesystem::create_directories(dir / "bare");
  std::filesystem::copy_file(QXS_STANDIN, dir / "bare/QXS.EXE");
  // This folder has no QX.ini and so no prefix, and the value goes to plain QX.
  EXPECT_EQ(Run({"c2 /d"}, {{"QXS_AUTOCLOSE_MS", "0"}}, dir / "bare/QXS.EXE"), 0);
  EXPECT_EQ(End("QX"), "2");
  EXPECT_EQ(End(), "<none>");
}

TEST_F(QxsStandin, FailureAndUnknownTextEndAtOnceWithoutReport) {
  EXPECT_EQ(Run({"s1 /d"}, {{"QXS_FAIL", "1"}, {"QXS_AUTOCLOSE_MS", "0"}}), 1);
  // "s /d" lacks the kind and "s1/d" the blank after it. No automatic closing is set, so a window
  // opened by mistake would run into the timeout and give -1.
  for (const char* text : {"", "x1 /d", "s /d", "s1/d", "c"}) EXPECT_EQ(Run({QString::fromUtf8(text)}), 2) << text;
  EXPECT_EQ(End(), "<none>");
  EXPECT_EQ(ReadFile(log), "s1 /d\n\nx1 /d\ns /d\ns1/d\nc\n");  // every start is logged
}

TEST_F(QxsStandin, KindsAndSettingsItDoesNotTakeAreUsageErrors) {
  const std::map<QString, QString> autoClose{{"QXS_AUTOCLOSE_MS", "0"}};
  // These texts have the right shape but a kind that is not taken.
  for (const char* text : {"s9 /d", "c3 /d", "r9 /d", "5 /d", "c4 /d"})
    EXPECT_EQ(Run({QString::fromUtf8(text)}, autoClose), 2) << text;
  const std::map<QString, QString> wrong[] = {
      {{"QXS_DELAY_MS", "abc"}}, {{"QXS_DELAY_MS", "-5"}},     {{"QXS_AUTOCLOSE_MS", "1.5"}},
      {{"QXS_FAIL", "yes"}},     {{"QXS_NO_WINDOW", "true"}},
  };
  for (const auto& vars : wrong) {
    std::map<QString, QString> all = vars;
    // insert keeps entries that already exist, so the wrong QXS_AUTOCLOSE_MS of 1.5 is not
    // replaced by the 0 from autoClose.
    all.insert(autoClose.begin(), autoClose.end());
    EXPECT_EQ(Run({"s1 /d"}, all), 2) << vars.begin()->first.toStdString();
  }
  EXPECT_EQ(End(), "<none>");
  // Off is 0 or empty.
  EXPECT_EQ(Run({"s1 /d"}, {{"QXS_AUTOCLOSE_MS", "0"}, {"QXS_FAIL", "0"}, {"QXS_NO_WINDOW", ""}}), 0);
  EXPECT_EQ(End(), "1");
}

TEST_F(QxsStandin, AutomaticModeShowsNoWindowAndReportsNothing) {
  // No tool in this folder to start again afterwards: status 4.
  for (const char* text : {"r1 /d", "1 /d", "r6 /d"}) EXPECT_EQ(Run({QString::fromUtf8(text)}), 4) << text;
  EXPECT_EQ(End(), "<none>");
}

TEST_F(QxsStandin, WithoutWindowItRunsUntilKilled) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QXD_USER_HIVE", QString::fromStdString(hive));
  env.insert("QXS_NO_WINDOW", "1");
  p.setProcessEnvironment(env);
  p.start(QString::fromStdString(exe), {"c1 /d"});
  ASSERT_TRUE(p.waitForStarted());
  // The wait has to run out: a program still running after 300 ms is the expected result.
  EXPECT_FALSE(p.waitForFinished(300));
  p.kill();
  EXPECT_TRUE(p.waitForFinished());
  // Killed from outside, it never came to report a value.
  EXPECT_EQ(End(), "<none>");
}

}  // namespace
}  // namespace qxd::test
