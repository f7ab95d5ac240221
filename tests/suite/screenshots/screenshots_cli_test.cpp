// qxd-screenshots as a user runs it: --help and wrong arguments write nothing.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <filesystem>

#include "tests/support/temp_dir.h"

namespace qxd::test {
namespace {

// Starts qxd-screenshots as a child process in a temporary folder of its own and checks its exit
// code, its output and the files it leaves there. Run collects the first two in a Ran, whose code
// is -1 when the program did not end normally, and Empty shows whether a run that should write
// nothing kept to that.
struct Ran {
  int code = -1;
  std::string out, err;
};

class ScreenshotsCli : public ::testing::Test {
 protected:
  Ran Run(const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(QString::fromStdString(dir.Str()));
    p.start(SCREENSHOTS_PATH, args);
    // After 60 s the program is killed; the second wait collects it, so that exitStatus reports a
    // crash and the code becomes -1.
    if (!p.waitForFinished(60000)) p.kill();
    p.waitForFinished();
    Ran r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
  }
  bool Empty() const { return std::filesystem::is_empty(dir.Path()); }

  TempDir dir;
};

TEST_F(ScreenshotsCli, HelpShowsTheUsageAndWritesNothing) {
  for (const QStringList& args : {QStringList{"--help"}, QStringList{"out", "--help"}, QStringList{"-h"}}) {
    const Ran r = Run(args);
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("usage: qxd-screenshots FOLDER [VIEW...]"), std::string::npos) << r.out;
  }
  EXPECT_TRUE(Empty());
}

TEST_F(ScreenshotsCli, WrongArgumentsAreUsageErrors) {
  // The first entry is a call without arguments.
  const QStringList wrong[] = {{}, {"out", "no_such_view"}, {"--bogus", "out"}, {"out", "-x"}, {"--list", "out"}};
  for (const QStringList& args : wrong) {
    SCOPED_TRACE(args.join(' ').toStdString());
    const Ran r = Run(args);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("(qxd-screenshots --help shows the usage)"), std::string::npos) << r.err;
  }
  EXPECT_TRUE(Empty());
}

TEST_F(ScreenshotsCli, AViewByNameIsTheOnlyOneWritten) {
  const Ran list = Run({"--list"});
  ASSERT_EQ(list.code, 0);
  // The name ends at the first tab, so the test relies on no particular view.
  const std::string first = list.out.substr(0, list.out.find('\t'));
  ASSERT_FALSE(first.empty());
  const Ran r = Run({"out", QString::fromStdString(first)});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir / ("out/" + first + ".png")));
  // One entry in all, so no other view was written.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "out"), std::filesystem::directory_iterator()), 1);
}

}  // namespace
}  // namespace qxd::test
