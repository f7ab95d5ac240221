// qxd-avigen as a user runs it: --help and wrong arguments write nothing.
#include <gtest/gtest.h>

#include <QProcess>
#include <filesystem>

#include "tests/support/temp_dir.h"

namespace qxd::test {
namespace {

// A code of -1 means that the program did not end normally.
struct Ran {
  int code = -1;
  std::string out, err;
};

class AvigenCli : public ::testing::Test {
 protected:
  // The test folder is the working directory, so "." names it and any stray file would show up
  // there.
  Ran Run(const QStringList& args) {
    QProcess p;
    p.setWorkingDirectory(QString::fromStdString(dir.Str()));
    p.start(AVIGEN_PATH, args);
    // After 30 seconds the program is killed; the second wait lets it end before status and output
    // are read.
    if (!p.waitForFinished(30000)) p.kill();
    p.waitForFinished();
    Ran r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
  }
  TempDir dir;
};

TEST_F(AvigenCli, HelpAndWrongArguments) {
  const Ran help = Run({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("usage: qxd-avigen FOLDER"), std::string::npos) << help.out;
  const QStringList wrong[] = {{}, {""}, {"-x"}, {"a", "b"}, {"--help", "b"}};
  for (const QStringList& args : wrong) {
    SCOPED_TRACE(args.join(' ').toStdString());
    const Ran r = Run(args);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("(qxd-avigen --help shows the usage)"), std::string::npos) << r.err;
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST_F(AvigenCli, WritesBothClipsIntoTheFolder) {
  EXPECT_EQ(Run({"."}).code, 0);
  for (const char* name : {"Wait.avi", "Filecopy.avi"}) {
    // A RIFF file starts with a four-byte tag and a four-byte length, so the form type stands at
    // offset 8.
    const std::string bytes = ReadFile(dir / name);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF") << name;
    EXPECT_EQ(bytes.substr(8, 4), "AVI ") << name;
  }
  // A folder that does not exist is a failure, 1, not a usage error, 2.
  EXPECT_EQ(Run({"missing"}).code, 1);
}

}  // namespace
}  // namespace qxd::test
