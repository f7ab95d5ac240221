/*
 * Checks the trace log and the timing log against real files in a temporary folder, with a fake
 * clock so that file names and time stamps are known in advance. Both logs find their folders
 * through the shared state behind Run(), which the fixture points at the temporary folder before a
 * test and resets afterwards. Tests then alter that state, the marker file in the app folder or
 * the file standing at the log's path, and read back what was written. Failure cases check that
 * logging gives up quietly and leaves the rest of the run untouched.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "log/mainte_time_log.h"
#include "log/run_state.h"
#include "log/trace_log.h"
#include "platform/datetime.h"
#include "platform/text.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_dir.h"

namespace qxd {
namespace {

// The trace log and the run state outlive a single test, so both ends of the fixture clean them
// up.
class LogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRunState();
    qxd::Run().AppDir = dir / "app";
    qxd::Run().LogDir = dir / "log";
    qxd::Run().StateDir = dir / "state";
    for (const char* sub : {"app", "log", "state"}) std::filesystem::create_directory(dir / sub);
  }
  void TearDown() override {
    // The log has to be closed here because a failed ASSERT leaves a test early, and an open log
    // would then carry over into the next one.
    TraceLogClose();
    ResetRunState();
  }
  test::TempDir dir;
  // This start time fixes the expected names and prefixes: the file is QXD_261218-090503.log,
  // while a line begins with 9:05:03, its hour without a leading zero.
  test::FakeClock clock{MakeDate({2026, 12, 18, 9, 5, 3})};
};

TEST_F(LogsTest, TraceLogOnlyWithTestTxt) {
  // No marker file was put in the app folder, so opening is refused and the following line has to
  // vanish without creating a file.
  EXPECT_FALSE(TraceLogOpen());
  TraceLog(",[Main]　通常起動");
  EXPECT_TRUE(std::filesystem::is_empty(dir / "log"));
}

TEST_F(LogsTest, TraceLogLinesReachTheFileAtOnce) {
  // Other tests write Test.txt; this spelling shows that the marker is found whatever its case.
  test::WriteFile(dir / "app/test.TXT", "");
  const std::string path = dir / "log/QXD_261218-090503.log";
  // A log with the same second in its name is emptied on opening, not appended to.
  test::WriteFile(path, "old content of the same second\r\n");
  ASSERT_TRUE(TraceLogOpen());
  EXPECT_EQ(TraceLogPath(), path);
  EXPECT_EQ(test::ReadFile(path), "");
  TraceLog(",[Main]　通常起動");
  // The clock counts milliseconds, so 2000 moves the next line from 9:05:03 to 9:05:05.
  clock.Advance(2000);
  TraceLog(",[M000Han]  SAVE: Modw = 0");
  // Read while still open: nothing waits in a buffer.
  EXPECT_EQ(test::ReadFile(path), ToCp932("9:05:03,[Main]　通常起動\r\n9:05:05,[M000Han]  SAVE: Modw = 0\r\n"));
  // Opened once: a second request keeps the same file.
  EXPECT_TRUE(TraceLogOpen());
  EXPECT_EQ(TraceLogPath(), path);
  TraceLogClose();
  EXPECT_FALSE(TraceLogIsOpen());
  TraceLog(",[Main]after");
  EXPECT_EQ(test::ReadFile(path).find("after"), std::string::npos);
}

TEST_F(LogsTest, TraceLogLineOfOutsideTextStaysOneLineInAFileOthersCannotRead) {
  test::WriteFile(dir / "app/Test.txt", "");
  // With the umask cleared, the mode checked below is the one the log itself sets. The old mask
  // comes back before the ASSERT, which could otherwise leave the test with the mask still at 0.
  const mode_t before = ::umask(0);
  const bool open = TraceLogOpen();
  ::umask(before);
  ASSERT_TRUE(open);
  // The line feed must turn into a space and the escape byte into a question mark, so outside text
  // cannot start a second line that looks like a real entry.
  TraceLog(",[M000Next]　/data/x\n9:99:99,[M000Next]forged\x1b");
  EXPECT_EQ(test::ReadFile(TraceLogPath()), ToCp932("9:05:03,[M000Next]　/data/x 9:99:99,[M000Next]forged?\r\n"));
  struct stat st {};
  ASSERT_EQ(::stat(TraceLogPath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0660u);
}

TEST_F(LogsTest, TraceLogInThePlaceOfAFifoStaysClosed) {
  test::WriteFile(dir / "app/Test.txt", "");
  // Opening a FIFO for writing normally blocks until a reader comes, so this test would hang if
  // the log opened the path like a plain file.
  ASSERT_EQ(mkfifo((dir / "log/QXD_261218-090503.log").c_str(), 0600), 0);
  EXPECT_FALSE(TraceLogOpen());
  TraceLog(",[Main]x");
  EXPECT_FALSE(TraceLogIsOpen());
}

TEST_F(LogsTest, TraceLogThatCannotBeCreatedStaysClosed) {
  test::WriteFile(dir / "app/Test.txt", "");
  qxd::Run().LogDir = dir / "missing";
  EXPECT_FALSE(TraceLogOpen());
  TraceLog(",[Main]x");
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

// Mode 0 appends a stamp, mode 2 reads the first line back into MainteStartTime and mode 1 deletes
// the file. Three stamps a minute apart show that later starts do not replace the first.
TEST_F(LogsTest, TimingLogKeepsTheFirstStart) {
  const VbDate first = clock.Now();
  MainteTimeLog(0);
  clock.Advance(60000);
  MainteTimeLog(0);
  clock.Advance(60000);
  MainteTimeLog(0);
  EXPECT_EQ(test::ReadFile(dir / "state/MainteTime.log"),
            "2026/12/18 09:05:03\r\n2026/12/18 09:06:03\r\n2026/12/18 09:07:03\r\n");
  MainteTimeLog(2);
  EXPECT_EQ(FormatStamp(qxd::Run().MainteStartTime), FormatStamp(first));
  MainteTimeLog(7);  // no such mode
  MainteTimeLog(1);
  EXPECT_FALSE(std::filesystem::exists(dir / "state/MainteTime.log"));
  MainteTimeLog(1);  // nothing left to delete
}

TEST_F(LogsTest, TimingLogFirstLineThatIsNoDateKeepsTheStart) {
  const VbDate kept = MakeDate({2025, 1, 2, 3, 4, 5});
  // In turn: words before a valid second line, an empty file, a time without a date, month 13 with
  // day 40, and 100,000 digits with no line end.
  for (const std::string& text : std::vector<std::string>{"not a date\r\n2026/12/18 09:05:03\r\n", "", "9:05:03\r\n", "2026/13/40\r\n",
                                 std::string(100000, '2')}) {
    // Set again in each pass, so a value wrongly taken from one text cannot affect the next.
    qxd::Run().MainteStartTime = kept;
    test::WriteFile(dir / "state/MainteTime.log", text);
    MainteTimeLog(2);
    EXPECT_EQ(qxd::Run().MainteStartTime, kept) << text.substr(0, 20);
  }
  std::filesystem::remove(dir / "state/MainteTime.log");
  MainteTimeLog(2);
  EXPECT_EQ(qxd::Run().MainteStartTime, kept);
  // A date alone, without line end, is a start.
  test::WriteFile(dir / "state/MainteTime.log", "2026/12/01");
  MainteTimeLog(2);
  EXPECT_EQ(qxd::Run().MainteStartTime, MakeDate({2026, 12, 1}));
}

TEST_F(LogsTest, TimingLogThatIsNoRegularFileIsSkipped) {
  const std::string path = dir / "state/MainteTime.log";
  const VbDate kept = MakeDate({2025, 1, 2, 3, 4, 5});
  qxd::Run().MainteStartTime = kept;
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  // Neither writing nor reading may wait for the other end of the FIFO. Mode 1 still removes it,
  // since deleting does not open it.
  MainteTimeLog(0);
  MainteTimeLog(2);
  EXPECT_EQ(qxd::Run().MainteStartTime, kept);
  MainteTimeLog(1);
  EXPECT_FALSE(std::filesystem::exists(path));
  // /dev/zero never ends and never gives a line end, so reading up to the first line break without
  // a check would not return.
  ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0);
  MainteTimeLog(2);
  EXPECT_EQ(qxd::Run().MainteStartTime, kept);
}

TEST_F(LogsTest, TimingLogWithoutItsFolderGoesOn) {
  // None of the three modes may create the missing folder or stop the run.
  qxd::Run().StateDir = dir / "missing";
  MainteTimeLog(0);
  MainteTimeLog(2);
  MainteTimeLog(1);
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

}  // namespace
}  // namespace qxd
