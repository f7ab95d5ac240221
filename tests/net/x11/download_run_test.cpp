// The download option of the run driver, driven as a user would: the start
// form shown with option 1 selected through its option array, OK pressed,
// the folder chosen, the transfer window shown until it closes by itself.
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "forms/fmodu.h"
#include "forms/form_views.h"
#include "forms/m000f.h"
#include "forms/m001f.h"
#include "suite/avigen/avi_writer.h"
#include "suite/avigen/clips.h"
#include "tests/engine/driver_fixture.h"
#include "tests/net/net_fixture.h"

namespace qxd::test {
namespace {

constexpr const char* kPrompt = "ﾒﾝﾃﾅﾝｽﾌｧｲﾙを格納するﾌｫﾙﾀﾞを指定してください。";

class DownloadRunTest : public DriverTest {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    DriverTest::SetUp();
    for (const char* var : {"ftp_proxy", "FTP_PROXY", "all_proxy", "ALL_PROXY"})
      proxyEnv.push_back(std::make_unique<ScopedEnv>(var, nullptr));
    root = dir / "ftp";
    for (const char* folder : {"QxSaBun", "QxSabun", "Put"}) std::filesystem::create_directories(root + "/" + folder);
    down = dir / "down";
    std::filesystem::create_directories(down);
    TheSecrets().FtpUser = "qxdaccount";
    TheSecrets().FtpPassword = MadeUpPassword(0, 4) + "pw";
    WriteFile(appDir + "/Filecopy.avi", avi::WriteAvi(avi::FileCopyClip()));
    // The real forms in place of the fixture's views.
    UseFormViews();
  }
  void TearDown() override {
    if (!std::getenv("DISPLAY")) return;
    if (M000F* form = LoadedM000F()) form->blnUnlock = true;
    for (Form* form : std::vector<Form*>(LoadedForms())) form->Unload();
    ReleaseM000F();
    server.reset();
    proxyEnv.clear();
    DriverTest::TearDown();
  }

  std::string AddUpdate(const std::string& name, std::size_t size) {
    const std::string bytes = Content(name, size);
    for (const char* folder : {"QxSaBun", "QxSabun"}) WriteFile(root + "/" + folder + "/" + name, bytes);
    return bytes;
  }
  void StartServer(const std::string& password) {
    server = std::make_unique<FtpTestServer>(root, TheSecrets().FtpUser, password);
    ConfigValues config;
    config.FtpServerPublic = server->Address();  // the start form's choice outside the in-house mode
    config.FtpServerInHouse = "192.0.2.1";       // never reached
    ApplyConfig(config);
  }

  // Shows the start form with option 1, presses OK (through its handler, so
  // that the end of the process the completion step may call comes back as
  // ProgramEnded) and runs until the driver has handed its outcome on;
  // whether the transfer window was shown.
  bool PressOkOnOption1() {
    M000F& form = TheM000F();
    for (OptionButton* o : form.Option0.Elements()) o->SetValue(o->Index() == 1);
    form.Show();
    bool transferShown = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      for (Form* f : LoadedForms())
        if (dynamic_cast<M001F*>(f) && f->isVisible()) transferShown = true;
    });
    watch.start(2);
    try {
      form.VSEBtn_MouseUp(0, 1, 0, 0, 0);
    } catch (const ProgramEnded&) {
    }
    return transferShown;
  }

  // Presses button index of the generic dialog once it shows.
  void PressOnTheDialog(int index) { QTimer::singleShot(0, &pollOwner, [this, index] { PollDialog(index); }); }
  void PollDialog(int index) {
    for (Form* f : LoadedForms())
      if (auto* d = dynamic_cast<FModu*>(f); d && d->isVisible()) {
        d->cmd_Click(index);
        return;
      }
    QTimer::singleShot(1, &pollOwner, [this, index] { PollDialog(index); });
  }

  std::string ModeLine() {
    for (const std::string& line : RunLogLines())
      if (line.rfind("[M000Main]M000Next実行", 0) == 0) return line;
    return {};
  }

  std::string root;
  std::string down;
  std::unique_ptr<FtpTestServer> server;
  std::vector<std::unique_ptr<ScopedEnv>> proxyEnv;
  // A poll still waiting when the test ends goes with it.
  QObject pollOwner;
};

TEST_F(DownloadRunTest, FetchedFilesAreADifferentialUpdateInTheChosenFolder) {
  const std::string bytes = AddUpdate("0001.lzh", 120000);
  StartServer(TheSecrets().FtpPassword);
  dialogs.ChooseNext(down);
  EXPECT_TRUE(PressOkOnOption1());

  EXPECT_EQ(dialogs.folderPrompts, std::vector<std::string>{kPrompt});
  EXPECT_EQ(ModeLine(), "[M000Main]M000Next実行　mode：0 Ren： Pth：" + down + "/");
  EXPECT_EQ(Setting("Mainte", "Mainte.Dir"), down + "/");
  EXPECT_EQ(ReadFile(down + "/0001.lzh"), bytes);
  EXPECT_FALSE(std::filesystem::is_empty(root + "/Put"));  // the report went up
}

TEST_F(DownloadRunTest, NothingToFetchIsMinusTwoAndLeavesTheFolderSettingAlone) {
  std::filesystem::create_directories(dir / "earlier");
  SaveSetting("QX", "Mainte", "Mainte.Dir", dir / "earlier/");
  StartServer(TheSecrets().FtpPassword);
  dialogs.ChooseNext(down);
  PressOnTheDialog(0);  // the completion's dialog
  EXPECT_TRUE(PressOkOnOption1());

  // The browser starts at the folder of the last download.
  EXPECT_EQ(dialogs.folderStarts, std::vector<std::string>{dir / "earlier/"});
  EXPECT_EQ(ModeLine(), "[M000Main]M000Next実行　mode：-2 Ren： Pth：" + down + "/");
  EXPECT_EQ(Setting("Mainte", "Mainte.Dir"), dir / "earlier/");
}

TEST_F(DownloadRunTest, AFailedSessionIsMinusOneAfterItsErrorBox) {
  AddUpdate("0001.lzh", 100);
  StartServer("not-the-password");
  dialogs.ChooseNext(down);
  EXPECT_TRUE(PressOkOnOption1());

  EXPECT_EQ(ModeLine(), "[M000Main]M000Next実行　mode：-1 Ren： Pth：" + down + "/");
  bool errorBox = false;
  for (const auto& b : dialogs.boxes) errorBox = errorBox || b.box.title == "確認[QXD]";
  EXPECT_TRUE(errorBox);
  EXPECT_TRUE(std::filesystem::is_empty(down));
}

TEST_F(DownloadRunTest, ACancelledFolderBrowserShowsNoTransferWindow) {
  StartServer(TheSecrets().FtpPassword);
  dialogs.ChooseNext("");
  EXPECT_FALSE(PressOkOnOption1());
  EXPECT_EQ(ModeLine().rfind("[M000Main]M000Next実行　mode：-1 Ren：", 0), 0u) << ModeLine();
  EXPECT_EQ(server->Log(), "");
}

}  // namespace
}  // namespace qxd::test
