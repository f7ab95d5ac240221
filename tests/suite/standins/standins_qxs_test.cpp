// The detail-settings stand-in's automatic mode: it applies the kind to the
// installation, clears the kind in "Renzoku" and starts the tool again.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/suite/standins/standins_fixture.h"

namespace qxd::test {
namespace {

using ::testing::ElementsAre;

class QxsAutomatic : public StandinsTest {
 protected:
  std::string Qxs() const { return appDir + "/QXS.EXE"; }
  std::string Applied() const { return ReadFile(appDir + "/qxs_applied.log"); }
};

TEST_F(QxsAutomatic, EachKindRecordsItsRowsAndClearsOnlyItsBit) {
  ListRow(1, "Qx\\標準\\", "QX標準.LZH");
  ListRow(2, "追加\\01\\", "基礎単価A.mdb");
  ListRow(3, "基礎単価\\00\\", "2026年度基礎単価.mdb");
  ListRow(4, "差分\\", "0412.lzh");
  ListRow(5, "地区\\", "東京.mdb");
  ListRow(6, "qx\\update\\", "qxu.exe");
  CloseDatabases();
  SetPending("47");  // 1 + 2 + 4 + 8 + 32

  struct Step {
    const char* text;
    const char* pending;
    std::size_t rows;
  };
  const Step steps[] = {{"r1 ", "46", 2}, {"2 ", "44", 3}, {"r0 ", "40", 4}, {"r6 ", "8", 5}};
  std::size_t n = 0;
  for (const Step& s : steps) {
    const std::string text = s.text + data;
    EXPECT_EQ(RunToEnd(Qxs(), {text}), 0) << text;
    EXPECT_EQ(Pending(), s.pending) << text;
    EXPECT_EQ(ToolStarts(++n).size(), n) << text;
    EXPECT_EQ(InstalledRows().size(), s.rows) << text;
  }
  EXPECT_THAT(ToolStarts(4), ElementsAre("-1", "-1", "-1", "-1"));
  // Rows go in as the list stores them; the updater's folder is no kind of this program.
  EXPECT_THAT(InstalledRows(), ElementsAre("Qx\\標準\\|QX標準.LZH", "追加\\01\\|基礎単価A.mdb",
                                           "基礎単価\\00\\|2026年度基礎単価.mdb", "差分\\|0412.lzh", "地区\\|東京.mdb"));
  EXPECT_EQ(Applied(), "1\t" + data + "\n2\t" + data + "\n0\t" + data + "\n6\t" + data + "\n");
}

TEST_F(QxsAutomatic, ApplyingAgainUpdatesTheRecordedRow) {
  ListRow(1, "差分\\", "0412.lzh");
  CloseDatabases();
  for (int i = 0; i < 2; ++i) EXPECT_EQ(RunToEnd(Qxs(), {"r0 " + data}), 0);
  EXPECT_THAT(InstalledRows(), ElementsAre("差分\\|0412.lzh"));
  // A maintenance of one kind writes no "Renzoku"; none is made.
  EXPECT_EQ(Pending(), "<none>");
}

TEST_F(QxsAutomatic, OtherProcessingAppliesNothingAndContinues) {
  ListRow(1, "差分\\", "0412.lzh");
  CloseDatabases();
  SetPending("4");
  EXPECT_EQ(RunToEnd(Qxs(), {"3 " + data}), 0);
  EXPECT_THAT(ToolStarts(1), ElementsAre("-1"));
  EXPECT_EQ(Pending(), "4");
  EXPECT_TRUE(InstalledRows().empty());
  EXPECT_EQ(Applied(), "");
}

TEST_F(QxsAutomatic, FailingOrUnableToApplyItAsksForARelaunch) {
  ListRow(1, "差分\\", "0412.lzh");
  CloseDatabases();
  SetPending("5");
  // Told to fail.
  EXPECT_EQ(RunToEnd(Qxs(), {"r0 " + data}, {"QXS_AUTO_FAIL=1"}), 0);
  // A list database that its password does not open.
  WriteFile(appDir + "/QXsecret.ini", "WorkgroupPassword=" + wgPassword + "\r\nDbPasswordW=wrong\r\n");
  EXPECT_EQ(RunToEnd(Qxs(), {"1 " + data}), 0);
  EXPECT_THAT(ToolStarts(2), ElementsAre("-3 r0 " + data, "-3 1 " + data));
  EXPECT_EQ(Pending(), "5");
  EXPECT_TRUE(InstalledRows().empty());
  EXPECT_EQ(Applied(), "");
}

TEST_F(QxsAutomatic, WithoutListsItStillRecordsAndContinues) {
  CloseDatabases();
  std::filesystem::remove(installedPath);
  SetPending("33");
  const std::string log = dir / "starts.log";
  EXPECT_EQ(RunToEnd(Qxs(), {"r6 " + data}, {"QXS_LOG=" + log}), 0);
  std::filesystem::remove(listPath);
  EXPECT_EQ(RunToEnd(Qxs(), {"r1 " + (dir / "nowhere")}, {"QXS_LOG=" + log}), 0);
  EXPECT_EQ(ReadFile(log), "r6 " + data + "\nr1 " + (dir / "nowhere") + "\n");
  EXPECT_THAT(ToolStarts(2), ElementsAre("-1", "-1"));
  EXPECT_EQ(Pending(), "0");
}

TEST_F(QxsAutomatic, EndsWithAStatusWhenItCannotGoOn) {
  CloseDatabases();
  SetPending("x1");
  EXPECT_EQ(RunToEnd(Qxs(), {"r1 " + data}), 3);  // "Renzoku" no number: left as it is
  EXPECT_EQ(Pending(), "x1");
  EXPECT_EQ(RunToEnd(Qxs(), {"r4 " + data}), 2);  // a kind this program is never given
  EXPECT_EQ(RunToEnd(Qxs(), {"r1 " + data}, {"QXS_AUTO_FAIL=yes"}), 2);
  std::filesystem::remove(appDir + "/qxd");
  SetPending("1");
  EXPECT_EQ(RunToEnd(Qxs(), {"r1 " + data}), 4);
  EXPECT_EQ(ReadFile(toolLog), "");
}

TEST_F(QxsAutomatic, HelpTellsTheModes) {
  // --help is answered before anything else: no window, no record.
  const std::string log = dir / "starts.log";
  EXPECT_EQ(RunToEnd(Qxs(), {"--help"}, {"QXS_LOG=" + log}), 0);
  EXPECT_EQ(ReadFile(log), "");
}

}  // namespace
}  // namespace qxd::test
