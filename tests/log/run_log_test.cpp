/*
 * Checks the run log: which file a call writes to, what a line looks like and when an old file is
 * started afresh. RunLog takes a kind first: 0 adds an event line, -1 renews the weekday file.
 * Folder and weekday number come from the shared run state, which the fixture resets around each
 * test, and the time from a fake clock, so whole files can be compared byte for byte.
 */
#include "log/run_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "log/run_state.h"
#include "platform/datetime.h"
#include "platform/text.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_dir.h"

namespace qxd {
namespace {

// 2026-12-18 is a Friday: weekday file QXD6.log.
class RunLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRunState();
    // Set after the reset, which would otherwise wipe it.
    qxd::Run().LogDir = dir / "log";
    qxd::Run().WeekdayNo = "6";
    std::filesystem::create_directory(dir / "log");
  }
  void TearDown() override { ResetRunState(); }
  std::string File(const std::string& name) { return test::ReadFile(dir / ("log/" + name)); }
  test::TempDir dir;
  test::FakeClock clock{MakeDate({2026, 12, 18, 9, 5, 3})};
};

TEST_F(RunLogTest, EventLinesInCp932WithCrLf) {
  RunLog(0, "[QXD起動]-2 /data");
  // One hour and 61 seconds: 9:05:03 becomes 10:06:04. The hour has no leading zero, minutes and
  // seconds do.
  clock.Advance(3600 * 1000 + 61 * 1000);
  RunLog(0, "ｶﾅ");
  EXPECT_EQ(File("QXD6.log"), ToCp932("9:05:03,[QXD起動]-2 /data\r\n10:06:04,ｶﾅ\r\n"));
}

// Text from outside can never make a line of its own, and the file made gives
// others nothing whatever the umask.
TEST_F(RunLogTest, OneEventIsOneLineInAFileOthersCannotRead) {
  // With a umask of 0 nothing is masked away, so the 0660 checked below must come from the logger
  // itself.
  const mode_t before = ::umask(0);
  RunLog(0, "[QXD起動]7\r\n9:99:99,[M000Next]forged");
  ::umask(before);
  // CR, LF and the closing CR LF pair each become one space; tab, escape and DEL become "?". The
  // next call does the same beyond ASCII: U+2028 and U+2029 turn into spaces, the control
  // characters U+0085 and U+009B into "?".
  RunLog(0, "a\rb\nc\td\x1b[2Je\x7f\r\n");
  RunLog(0, "f\u2028g\u2029h\u0085i\u009bj");
  EXPECT_EQ(File("QXD6.log"), ToCp932("9:05:03,[QXD起動]7 9:99:99,[M000Next]forged\r\n9:05:03,a b c?d?[2Je? \r\n"
                                      "9:05:03,f g h?i?j\r\n"));
  struct stat st {};
  ASSERT_EQ(::stat((dir / "log/QXD6.log").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0660u);
}

TEST_F(RunLogTest, OtherKindsWriteNothing) {
  RunLog(10, "x");
  RunLog(1, "x");
  RunLog(-2, "x");
  // Not even an empty file may appear.
  EXPECT_TRUE(std::filesystem::is_empty(dir / "log"));
}

TEST_F(RunLogTest, SingleFileAndTheRenewalStillOfTheWeekdayFile) {
  // With 0 the events go to QXD.log, but the renewal still works on the weekday file, which ends
  // up holding its date line alone. QXD.log gets no date line and keeps "a" across the renewal.
  qxd::Run().RunLogPerWeekday = 0;
  RunLog(0, "a");
  RunLog(-1, "");
  RunLog(0, "b");
  EXPECT_EQ(File("QXD.log"), "9:05:03,a\r\n9:05:03,b\r\n");
  EXPECT_EQ(File("QXD6.log"), "20261218\r\n");
}

TEST_F(RunLogTest, Renewal) {
  struct Case {
    const char* name;
    std::optional<std::string> before;
    std::string after;
  };
  // A weekday file comes round again after seven days, so its first line carries the date:
  // 20261211 is the Friday before and is replaced, 20261218 is today and is kept. A file whose
  // first field is not today's date counts as old.
  const std::vector<Case> cases = {
      {"no file yet", std::nullopt, "20261218\r\n9:05:03,x\r\n"},
      {"last week's file replaced", "20261211\r\n9:00:00,old\r\n", "20261218\r\n9:05:03,x\r\n"},
      {"today's file kept", "20261218\r\n8:00:00,early\r\n", "20261218\r\n8:00:00,early\r\n9:05:03,x\r\n"},
      {"date field ends at a comma", "20261218,z\r\n", "20261218,z\r\n9:05:03,x\r\n"},
      {"file without date line replaced", "8:00:00,early\r\n", "20261218\r\n9:05:03,x\r\n"},
      {"empty file replaced", "", "20261218\r\n9:05:03,x\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir / "log/QXD6.log");
    // No value means no file at all, which is a different case from an empty one.
    if (c.before) test::WriteFile(dir / "log/QXD6.log", *c.before);
    RunLog(-1, "");
    RunLog(0, "x");
    EXPECT_EQ(File("QXD6.log"), c.after);
  }
}

TEST_F(RunLogTest, FileOfAnotherCaseIsTheLog) {
  test::WriteFile(dir / "log/qxd6.LOG", "20261218\r\n");
  RunLog(-1, "");
  RunLog(0, "x");
  // Both the renewal and the event must find the existing spelling; otherwise a second log would
  // grow beside it.
  EXPECT_EQ(File("qxd6.LOG"), "20261218\r\n9:05:03,x\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "log/QXD6.log"));
}

TEST_F(RunLogTest, UnwritableLogGoesOn) {
  // Three ways to fail: the parent is missing, a plain file stands where a folder is needed, and
  // no folder is set. RunLog must return quietly from each.
  for (const std::string& logDir : {dir / "missing/log", dir / "file/log", std::string()}) {
    SCOPED_TRACE(logDir);
    test::WriteFile(dir / "file", "x");
    qxd::Run().LogDir = logDir;
    RunLog(-1, "");
    RunLog(0, "x");
  }
  // The logger does not create missing folders.
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
  // A folder in the place of the weekday file.
  qxd::Run().LogDir = dir / "log";
  std::filesystem::create_directory(dir / "log/QXD6.log");
  RunLog(-1, "");
  RunLog(0, "x");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "log/QXD6.log"));
}

// A FIFO in the place of a log would block its open for ever: it is skipped
// as a log that cannot be written, and the run goes on.
TEST_F(RunLogTest, FifoInThePlaceOfTheLogIsSkipped) {
  for (const char* name : {"QXD.log", "QXD6.log"}) ASSERT_EQ(mkfifo((dir / ("log/" + std::string(name))).c_str(), 0600), 0);
  qxd::Run().RunLogPerWeekday = 0;
  RunLog(0, "a");
  qxd::Run().RunLogPerWeekday = -1;
  RunLog(-1, "");
  RunLog(0, "b");
  // Both must still be FIFOs: the renewal may not replace one with a new file.
  for (const char* name : {"QXD.log", "QXD6.log"})
    EXPECT_EQ(std::filesystem::status(dir / ("log/" + std::string(name))).type(), std::filesystem::file_type::fifo) << name;
}

}  // namespace
}  // namespace qxd
