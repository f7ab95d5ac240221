// These tests start no database worker process.
#ifndef DB_WORKER
#define DB_WORKER ""
#endif

#include "forms/m001f.h"

#include <QTest>
#include <QTimer>
#include <chrono>
#include <filesystem>

#include "settings/config_files.h"
#include "suite/avigen/clips.h"
#include "suite/avigen/avi_writer.h"
#include "tests/net/net_fixture.h"

namespace qxd::test {
namespace {

// Runs the form M001F against a local FTP test server: single key and mouse events on its cancel
// button, a whole download, a close in mid-transfer and a logout that gets no answer. The fixture
// writes the clip the form plays into the application folder before each test. The download tests
// first add updates, then start a server, point the configuration at it and enter EmulateModal,
// which does the work and is expected to leave the form unloaded. What happens in between is seen
// only by a QTimer that runs in the same event loop.
class M001FTest : public FtpTest {
 protected:
  void SetUp() override {
    FtpTest::SetUp();
    WriteFile(appDir + "/Filecopy.avi", avi::WriteAvi(avi::FileCopyClip()));
  }
  void TearDown() override {
    // The configuration outlives a test, so the defaults go back in; otherwise the next test would
    // start with the address of a server that is gone.
    ApplyConfig(ConfigValues{});
    FtpTest::TearDown();
  }
  // The in-house server of the configuration is the test server.
  void UseServer() {
    // The address is read from the running server, so a test must have created the server before
    // it calls this.
    ConfigValues config;
    config.FtpServerInHouse = server->Address();
    config.FtpServerPublic = "192.0.2.1";  // never reached: the tests choose the in-house server
    ApplyConfig(config);
  }
};

TEST_F(M001FTest, TheCancelButtonTakesEnterSpaceAndAReleaseInsideIt) {
  // Each row sends one event without its counterpart, so it shows which half of a key press or
  // click cancels: Enter acts when it goes down, Space when it comes up, and the left mouse button
  // when it is released inside the button.
  struct Case {
    const char* what;
    std::function<void(M001F&)> act;
    bool cancels;
  } cases[] = {
      {"Enter down", [](M001F& f) { QTest::keyPress(&f.VSEBtn(0), Qt::Key_Return); }, true},
      {"Space up", [](M001F& f) { QTest::keyRelease(&f.VSEBtn(0), Qt::Key_Space); }, true},
      {"Space down", [](M001F& f) { QTest::keyPress(&f.VSEBtn(0), Qt::Key_Space); }, false},
      {"Shift+Enter", [](M001F& f) { QTest::keyPress(&f.VSEBtn(0), Qt::Key_Return, Qt::ShiftModifier); }, false},
      {"left inside", [](M001F& f) { QTest::mouseRelease(&f.VSEBtn(0), Qt::LeftButton, {}, QPoint(2, 2)); }, true},
      {"left outside", [](M001F& f) { QTest::mouseRelease(&f.VSEBtn(0), Qt::LeftButton, {}, QPoint(-5, 2)); },
       false},
      {"right inside", [](M001F& f) { QTest::mouseRelease(&f.VSEBtn(0), Qt::RightButton, {}, QPoint(2, 2)); },
       false},
  };
  for (const auto& c : cases) {
    // A fresh form for each row, because a Cancel set by one row would hide a later row that must
    // not cancel.
    M001F form;
    form.Load();
    EXPECT_FALSE(form.Cancel);
    c.act(form);
    EXPECT_EQ(form.Cancel, c.cancels) << c.what;
    form.Unload();
  }
}

TEST_F(M001FTest, AWholeDownloadRunsFromTheActivationAndUnloads) {
  const std::string bytes = AddUpdate("0001.lzh", 250000);
  AddUpdate("0002.lzh", 3000);
  StartServer();
  UseServer();
  M001F form;
  form.Lab2 = 1;
  EXPECT_EQ(form.Caption(), "ｺﾋﾟｰしています");
  std::vector<std::string> captions;
  bool played = false;
  QTimer watch;
  // Sampled every millisecond while the form works. A caption is stored only when it differs from
  // the last one, so the first entry is what the form showed when the loop first served the timer,
  // not the caption checked above.
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (captions.empty() || captions.back() != form.Caption()) captions.push_back(form.Caption());
    played = played || form.Animation->IsPlaying();
  });
  watch.start(1);
  form.EmulateModal();
  watch.stop();

  EXPECT_FALSE(form.Loaded());
  EXPECT_FALSE(form.Cancel) << form.Txt1;
  EXPECT_EQ(form.Lis, 2);
  EXPECT_EQ(form.ListCount(), 2);
  EXPECT_EQ(form.LBox[1]->item(0)->text().toStdString(), "250");
  // Sizes count in thousands of bytes: 250000 gives 250 and 3000 gives 3, together 253. The bar
  // has to end exactly at its maximum.
  EXPECT_EQ(form.ProgressBar->maximum(), 253);
  EXPECT_EQ(form.ProgressBar->value(), 253);
  // A result of 0 from rfind with start 0 means the label begins with this text; whatever follows
  // it is left open.
  EXPECT_EQ(form.Label(0).Caption().rfind("ﾀﾞｳﾝﾛｰﾄﾞするﾌｧｲﾙ数:2個 ｻｲｽﾞ:253kb", 0), 0u);
  EXPECT_EQ(form.Caption(), "終了");
  EXPECT_EQ(captions.front(), "接続中");
  EXPECT_TRUE(played);
  EXPECT_EQ(ReadFile(down + "0001.lzh"), bytes);
  EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(M001FTest, ClosingTheWindowWhileItWorksIsACancel) {
  AddUpdate("0001.lzh", 3000000);
  StartServer(300000);
  UseServer();
  M001F form;
  form.Lab2 = 1;
  bool closed = false;
  bool loadedAfterClose = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    // The timer goes on firing until the form is gone, so the close is sent once only.
    if (closed) return;
    for (const auto& e : std::filesystem::directory_iterator(down)) {
      if (std::filesystem::file_size(e.path()) > 0) {
        form.close();
        closed = true;
        // Read directly after close(): the form must still be loaded here, since closing only asks
        // the running transfer to stop and the unload follows.
        loadedAfterClose = form.Loaded();  // the session ends first
      }
    }
  });
  watch.start(5);
  form.EmulateModal();
  EXPECT_TRUE(closed);
  EXPECT_TRUE(loadedAfterClose);
  EXPECT_TRUE(form.Cancel);
  EXPECT_FALSE(form.Loaded());
  // The file already had bytes in it when the window closed, so an empty list means the partial
  // download was removed.
  EXPECT_TRUE(DownloadedNames().empty());
}

TEST_F(M001FTest, AServerThatNeverAnswersTheLogoutLeavesTheWindowServed) {
  AddUpdate("0001.lzh", 3000);
  // Built by hand instead of with StartServer, because the server needs the extra option that
  // keeps it silent on QUIT.
  server = std::make_unique<FtpTestServer>(root, TheSecrets().FtpUser, TheSecrets().FtpPassword, 0,
                                           std::vector<std::string>{"--silent-quit"});
  UseServer();
  SessionTimeouts().quitMs = 1500;  // the server's response timeout of the fixture is 20 s
  M001F form;
  form.Lab2 = 1;
  int ticksAfterQuit = 0;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (server->Log().find("QUIT") != std::string::npos) ++ticksAfterQuit;
  });
  // At 20 ms a tick, a logout wait of 1500 ms has room for about 75 ticks; asking for more than 10
  // leaves slack for a slow machine and still fails if the wait blocks the event loop.
  watch.start(20);
  const auto start = std::chrono::steady_clock::now();
  form.EmulateModal();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_FALSE(form.Loaded());
  EXPECT_FALSE(form.Cancel) << form.Txt1;
  EXPECT_EQ(DownloadedNames(), (std::vector<std::string>{"0001.lzh"}));
  // The bound lies between the 1.5 s logout limit and the 20 s response timeout, so it holds only
  // if the logout limit ended the wait.
  EXPECT_LT(seconds, 10);
  EXPECT_GT(ticksAfterQuit, 10);  // the window's timers ran while the logout waited
}

}  // namespace
}  // namespace qxd::test
