// The run driver: the source options of the start form, the folder browser
// and the question of each, and what reaches the completion step.
#include "engine/m000main.h"

#include "log/text_file.h"
#include "platform/text.h"
#include "tests/engine/driver_fixture.h"

namespace qxd::test {
namespace {

// The two prompts tell the browser calls apart: option 0 must show kFolderPrompt and option 2
// kUnitPricePrompt. The comparison is exact, half-width kana included.
constexpr const char* kFolderPrompt = "送付されたCDまたはﾀﾞｳﾝﾛｰﾄﾞしたﾃﾞｰﾀの場所を指定してください。";
constexpr const char* kUnitPricePrompt = "単価改訂ﾃﾞｰﾀのあるﾌｫﾙﾀﾞを指定してください。";
constexpr const char* kQuestion = "単価の改訂ﾃﾞｰﾀはﾀﾞｳﾝﾛｰﾄﾞしてありますか？";

// Dialogs and shell only record and play back answers here, so a test scripts them first, calls
// M000Main and then reads the records.
class M000MainTest : public DriverTest {
 protected:
  // The run log lines of the driver and of the completion step's start.
  std::vector<std::string> DriverLines() {
    std::vector<std::string> out;
    // rfind with position 0 is a prefix test. Of the completion step only the start line passes,
    // so its later lines cannot shift the positions the tests index.
    for (const std::string& line : RunLogLines())
      if (line.rfind("[M000Main]", 0) == 0 || line.rfind("[M000Next]ｽﾀｰﾄ", 0) == 0) out.push_back(line);
    return out;
  }
};

TEST_F(M000MainTest, CancelledFolderBrowserLeavesNothingToDo) {
  StartForm(0);
  dialogs.ChooseNext("");
  M000Main("");

  EXPECT_EQ(dialogs.folderPrompts, std::vector<std::string>{kFolderPrompt});
  EXPECT_EQ(dialogs.folderStarts, std::vector<std::string>{"/"});
  // The driver announces the call and the completion step then logs its own start, so both lines
  // must carry the same mode, Ren and Pth.
  const std::vector<std::string> expected = {
      "[M000Main]Pth=",
      "[M000Main]Opt=0",
      "[M000Main]M000Next実行　mode：-1 Ren： Pth：",
      "[M000Next]ｽﾀｰﾄ：mode=-1 Ren= Pth=",
  };
  EXPECT_EQ(DriverLines(), expected);
  EXPECT_TRUE(Engine().NoMainteData);
  EXPECT_TRUE(shell.opens.empty());
  EXPECT_TRUE(StartFormLoaded());
  EXPECT_TRUE(MaintenanceHeld());
}

// A scheduled or automatic run names its folder: no browser, straight to the data handler.
TEST_F(M000MainTest, GivenFolderGoesToTheDataHandler) {
  // The folder exists but is empty, which is why the outcome expected below is still mode -1.
  const std::string folder = dir / "cd";
  std::filesystem::create_directories(folder);
  StartForm(0);
  M000Main(folder);

  EXPECT_TRUE(dialogs.folderPrompts.empty());
  const std::vector<std::string> lines = DriverLines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "[M000Main]Pth=" + folder);
  EXPECT_EQ(lines[1], "[M000Main]Opt=0");
  // Only the beginning of the line is compared, so whatever follows the folder in Pth is left
  // open; the full line is printed on failure.
  EXPECT_EQ(lines[2].rfind("[M000Main]M000Next実行　mode：-1 Ren： Pth：" + folder, 0), 0u) << lines[2];
  EXPECT_TRUE(shell.opens.empty());
}

TEST_F(M000MainTest, HandDownloadedUnitPriceData) {
  struct Case {
    int answer;
    std::string server;
    std::string page;  // "" no page opened
    bool browser;
    std::string given = "";  // the caller's folder; a cancel does not go on with it
  } cases[] = {
      {answer::kCancel, "support.example.jp", "", false},
      {answer::kCancel, "support.example.jp", "", false, dir / "cd"},
      {answer::kYes, "support.example.jp", "", true},
      {answer::kNo, "support.example.jp", "http://support.example.jp/support/support.htm", true},
      {answer::kNo, "https://help.example.jp/", "https://help.example.jp/support/support.htm", true},
      {answer::kNo, "", "", true},
  };
  std::filesystem::create_directories(dir / "cd");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.answer << " " << c.server << " " << c.given);
    ConfigValues config;
    config.SupportServer = c.server;
    ApplyConfig(config);
    // The recorders live as long as the test, and the checks below count entries, so each case has
    // to start with empty lists.
    dialogs.boxes.clear();
    dialogs.folderPrompts.clear();
    dialogs.folderStarts.clear();
    shell.opens.clear();
    ResetEngineState();
    StartForm(2);
    dialogs.Answer(c.answer);
    dialogs.ChooseNext("");

    M000Main(c.given);

    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].box.text, kQuestion);
    EXPECT_EQ(dialogs.boxes[0].box.title, "ﾀﾞｳﾝﾛｰﾄﾞの確認");
    EXPECT_EQ(dialogs.boxes[0].box.icon, MsgIcon::Question);
    EXPECT_EQ(dialogs.boxes[0].box.buttons, MsgButtons::YesNoCancel);
    EXPECT_TRUE(dialogs.boxes[0].beeped);
    if (c.page.empty()) {
      EXPECT_TRUE(shell.opens.empty());
    } else {
      ASSERT_EQ(shell.opens.size(), 1u);
      EXPECT_EQ(shell.opens[0].file, c.page);
      EXPECT_EQ(shell.opens[0].parameters, "");
      EXPECT_EQ(shell.opens[0].showState, show_state::kNormal);
    }
    if (c.browser) {
      EXPECT_EQ(dialogs.folderPrompts, std::vector<std::string>{kUnitPricePrompt});
      // This browser starts at the desktop folder, unlike that of option 0, which starts at "/".
      EXPECT_EQ(dialogs.folderStarts, std::vector<std::string>{dir / "desktop"});
    } else {
      EXPECT_TRUE(dialogs.folderPrompts.empty());
    }
    // After a cancel the given folder still shows up in Pth; it is mode -1 that keeps it from
    // being processed.
    EXPECT_EQ(DriverLines().back(), "[M000Next]ｽﾀｰﾄ：mode=-1 Ren= Pth=" + c.given);
    EXPECT_TRUE(Engine().NoMainteData);
    EXPECT_TRUE(MaintenanceHeld());
    CloseForms();
    // Without this, back() could return a line of the case before when the driver logged nothing.
    std::filesystem::remove(dir / "log/QXD1.log");
  }
}

TEST_F(M000MainTest, OtherProcessingStartsTheDetailSettingsProgram) {
  StartForm(3);
  M000Main("");
  EXPECT_EQ(DriverLines().at(2), "[M000Main]M000Next実行　mode：3 Ren： Pth：");
  ASSERT_EQ(shell.opens.size(), 1u);
  EXPECT_EQ(shell.opens[0].file, appDir + "/QxS.exe");
  // The parameters are the mode, a blank and the path; with no path the blank stays at the end.
  EXPECT_EQ(shell.opens[0].parameters, "3 ");
  EXPECT_EQ(shell.opens[0].showState, show_state::kNormal);
  EXPECT_FALSE(StartFormLoaded());
  EXPECT_TRUE(MaintenanceHeld());
}

// The companion product's download tool takes over: the lock goes, the process ends.
TEST_F(M000MainTest, CompanionDownloadToolTakesTheMaintenanceOver) {
  WriteFile(appDir + "/Test.txt", "");
  ASSERT_TRUE(TraceLogOpen());
  const std::string trace = TraceLogPath();
  StartForm(4);
  bool instanceFree = false;
  // The lock is sampled during the start itself. A check after the run could not show that it was
  // released before the tool was started.
  shell.onOpen = [&](const RecordedOpen&) { instanceFree = !InstanceLockHeld(); };

  EXPECT_EQ(Ends([] { M000Main(""); }), 0);

  ASSERT_EQ(shell.opens.size(), 1u);
  EXPECT_EQ(shell.opens[0].file, appDir + "/ZEPH_ONLINE/ZEPH_ONLINE.exe");
  EXPECT_EQ(shell.opens[0].parameters, " zefiMaintenanceStart");
  EXPECT_EQ(shell.opens[0].showState, show_state::kNormal);
  EXPECT_TRUE(instanceFree);
  EXPECT_FALSE(StartFormLoaded());
  EXPECT_FALSE(MaintenanceHeld());
  // The completion step has no line here: this option ends the process inside the driver.
  EXPECT_EQ(DriverLines(), (std::vector<std::string>{"[M000Main]Pth=", "[M000Main]Opt=4"}));
  const std::string traced = FromCp932(ReadFile(trace));
  EXPECT_NE(traced.find(",[ZEPH MOOOMain]ZEPH_ONLINE.exe 起動:" + appDir + "/ZEPH_ONLINE/ZEPH_ONLINE.exe"
                        " zefiMaintenanceStart\r\n"),
            std::string::npos)
      << traced;
}

TEST_F(M000MainTest, NoOptionSelectedIsReportedAndRunsNothing) {
  // The value is reported in a message box and the run then goes on to the completion step with
  // mode -1, as if there were nothing to do.
  StartForm(-1);  // no option selected
  M000Main("");
  EXPECT_EQ(dialogs.Texts(),
            std::vector<std::string>{"予期しない select 文です。[qxdm000] 6 (m000main) optv(m000f.option0) = -1"});
  EXPECT_EQ(DriverLines().at(1), "[M000Main]Opt=-1");
  EXPECT_EQ(DriverLines().at(2), "[M000Main]M000Next実行　mode：-1 Ren： Pth：");
  EXPECT_TRUE(shell.opens.empty());
}

// The trace log is closed for the rest of the process once the driver has run.
TEST_F(M000MainTest, TraceLogIsClosedAfterTheRun) {
  WriteFile(appDir + "/Test.txt", "");
  ASSERT_TRUE(TraceLogOpen());
  const std::string trace = TraceLogPath();
  StartForm(0);
  dialogs.ChooseNext("");
  M000Main("");
  EXPECT_FALSE(TraceLogIsOpen());
  const std::vector<std::string> lines = SplitLines(ReadFile(trace));
  // The Opt line and the completion step's start appear in the run log but not here, so the trace
  // holds one line.
  ASSERT_EQ(lines.size(), 1u);
  // The comma is located in the raw bytes and the offset applied to the converted text, which
  // works only while the text before the comma is ASCII.
  EXPECT_EQ(FromCp932(lines[0]).substr(lines[0].find(',')), ",[M000Main]Pth=");
}

}  // namespace
}  // namespace qxd::test
