// The selection form supervising the real detail-settings stand-in on a real
// display: one OK press walks through three kinds, each window opening and
// closing in turn; a program whose window never comes gives the one failure
// message, or in the companion editions the forced restarts and the pause.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include "forms/m002f.h"
#include "forms/process_command_text.h"
#include "log/run_state.h"
#include "platform/processes.h"
#include "platform/text.h"
#include "settings/registry.h"
#include "settings/user_settings.h"
#include "settings/work_area.h"
#include "tests/support/fake_clock.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_dir.h"

namespace qxd::test {
namespace {

class Env {
 public:
  Env(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~Env() {
    if (old_)
      setenv(name_.c_str(), old_->c_str(), 1);
    else
      unsetenv(name_.c_str());
  }

 private:
  std::string name_;
  std::optional<std::string> old_;
};

bool WaitReal(const std::function<bool()>& cond, int ms = 10000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!cond()) {
    if (std::chrono::steady_clock::now() > end) return false;
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(at, end - at));
    at = text.find_first_not_of("\r\n", end);
    if (at == std::string::npos) break;
  }
  return out;
}

class SelectionSupervision : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "needs DISPLAY (run under scripts/with-xvfb.sh)";
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "Qt is not on xcb (QT_QPA_PLATFORM)";
    std::filesystem::create_directories(appDir);
    std::filesystem::create_directories(dir / "log");
    std::filesystem::create_directories(data);
    std::filesystem::copy_file(QXS_STANDIN, appDir + "/QXS.EXE");
    ResetRunState();
    ResetAw();
    qxd::Run().AppDir = appDir;
    qxd::Run().LogDir = dir / "log";
    WorkWidth = 1280 * 15;
    WorkHeight = 1024 * 15;
    gintRetry = 0;
    SetProcessCommandText("");
  }
  void TearDown() override {
    form.reset();
    // Whatever a test left running.
    std::vector<ProcessInfo> list;
    ProcProcesses().List(list);
    for (const ProcessInfo& p : list)
      if (p.path.rfind(appDir, 0) == 0) ProcProcesses().Terminate(p.pid);
    ClearProcessCommandText();
    ResetRunState();
    ResetAw();
    gintRetry = 0;
  }

  // As the handler of the maintenance data leaves it: the kinds of modi
  // enabled and ticked, the data folder for each kind, one CD.
  M002F& Make(int modi) {
    form = std::make_unique<M002F>();
    M002F& f = *form;
    f.Load();
    f.ImNumber(0).SetValue(1);
    for (int i = 0; i <= 5; ++i) {
      f.Check0(i).SetEnabled(modi & (1 << i));
      f.SetPrpDir(i, data);
    }
    for (int i : {0, 1, 2, 3, 5}) f.Check0(i).SetValue((modi & (1 << i)) ? 1 : 0);
    return f;
  }

  // Runs the form as the handler does, with a guard against a hang.
  // True when the form closed by itself.
  bool RunModal(M002F& f, int limitMs = 60000) {
    bool timedOut = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &f, [&] {
      timedOut = true;
      f.Unload();
    });
    guard.start(limitMs);
    f.EmulateModal();
    return !timedOut;
  }

  std::vector<std::string> RunLogLines() const {
    std::vector<std::string> out;
    for (std::string& line : LinesOf(FromCp932(ReadFile(dir / ("log/QXD" + qxd::Run().WeekdayNo + ".log"))))) {
      const std::size_t comma = line.find(',');
      out.push_back(comma == std::string::npos ? line : line.substr(comma + 1));
    }
    return out;
  }
  long CountLines(const std::string& prefix) const {
    long n = 0;
    for (const std::string& line : RunLogLines()) n += line.rfind(prefix, 0) == 0;
    return n;
  }
  long RunningStandins() const {
    std::vector<ProcessInfo> list;
    ProcProcesses().List(list);
    long n = 0;
    for (const ProcessInfo& p : list) n += p.path.rfind(appDir, 0) == 0;
    return n;
  }

  TempDir dir;
  std::string appDir = dir / "suite/sys";
  std::string data = dir / "データ/CD 1/";
  std::string startLog = dir / "starts.log";
  Env hive{"QXD_USER_HIVE", dir / "hive.db"};
  Env machine{"QXD_MACHINE_HIVE", dir / "machine.db"};
  Env qxsLog{"QXS_LOG", startLog};
  ScriptedDialogs dialogs;
  FakeClock clock;  // the three seconds before a replayed OK
  std::unique_ptr<M002F> form;
};

TEST_F(SelectionSupervision, OneOkWalksThroughThreeKinds) {
  // Each window stays well beyond the start watch's 500 ms between looks, even on a busy machine.
  Env autoclose{"QXS_AUTOCLOSE_MS", "3000"};
  Env delay{"QXS_DELAY_MS", "200"};
  M002F& f = Make(1 | 2 | 32);
  f.Show();

  // "Mainte.Run" as the rest of the suite sees it while the form works.
  std::vector<std::string> runValues;
  QTimer sampler;
  QObject::connect(&sampler, &QTimer::timeout, [&] {
    const std::string v = GetSetting("QX", "Mainte", "Mainte.Run", "<none>");
    if (runValues.empty() || runValues.back() != v) runValues.push_back(v);
  });
  sampler.start(20);
  QTimer::singleShot(0, &f, [&] {
    QTest::mouseClick(&f.VSEBtn(0).Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  });
  EXPECT_TRUE(RunModal(f)) << "the form did not close";
  sampler.stop();
  runValues.push_back(GetSetting("QX", "Mainte", "Mainte.Run", "<none>"));
  if (runValues.size() > 1 && runValues[runValues.size() - 2] == runValues.back()) runValues.pop_back();

  EXPECT_FALSE(f.Loaded());
  EXPECT_EQ(f.Cancel, 35);
  EXPECT_EQ(f.gintCD, 1);
  EXPECT_EQ(f.mintShoDone, 35);
  EXPECT_EQ(LinesOf(ReadFile(startLog)),
            (std::vector<std::string>{"c1 " + data, "c2 " + data, "c6 " + data}));
  EXPECT_EQ(runValues, (std::vector<std::string>{"<none>", "1", "", "1", "", "1", ""}));
  EXPECT_EQ(GetSetting("QX", "Mainte", "Mainte.End"), "6");
  EXPECT_EQ(clock.SleptMs(), 9000);
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_EQ(CountLines("[M0002F]Timer1処理 S状態:起動成功 "), 3);
  EXPECT_TRUE(WaitReal([&] { return RunningStandins() == 0; }));
}

// A program that takes 1.5 s to show its window: the double click on OK, and
// a press in the pause before the next kind, start nothing more.
TEST_F(SelectionSupervision, PressesWhileAProgramIsUnderWayStartNothing) {
  Env autoclose{"QXS_AUTOCLOSE_MS", "500"};
  Env delay{"QXS_DELAY_MS", "1500"};
  M002F& f = Make(1 | 2);
  f.Show();
  QWidget& ok = f.VSEBtn(0).Widget();
  int pausePresses = 0;
  clock.afterSleep = [&](FakeClock&) {
    QTest::mouseClick(&ok, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ++pausePresses;
  };
  QTimer::singleShot(0, &f, [&] {
    QTest::mouseClick(&ok, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseClick(&ok, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5), 100);
  });
  EXPECT_TRUE(RunModal(f)) << "the form did not close";
  EXPECT_EQ(pausePresses, 2);
  EXPECT_EQ(f.Cancel, 3);
  EXPECT_EQ(LinesOf(ReadFile(startLog)), (std::vector<std::string>{"c1 " + data, "c2 " + data}));
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_TRUE(WaitReal([&] { return RunningStandins() == 0; }));
}

TEST_F(SelectionSupervision, AnAutomaticStartPressesOkOnActivation) {
  Env autoclose{"QXS_AUTOCLOSE_MS", "3000"};
  SetProcessCommandText("-2 " + data);
  M002F& f = Make(4);
  EXPECT_TRUE(RunModal(f, 20000)) << "the form did not close";
  EXPECT_EQ(f.Cancel, 4);
  EXPECT_EQ(LinesOf(ReadFile(startLog)), std::vector<std::string>{"c0 " + data});
}

TEST_F(SelectionSupervision, NoWindowInAnOrdinaryEdition) {
  Env noWindow{"QXS_NO_WINDOW", "1"};
  M002F& f = Make(1);
  f.Show();
  f.VSEBtn_MouseUp(0, 1, 0, 5, 5);
  ASSERT_TRUE(WaitReal([&] { return !ReadFile(startLog).empty(); }));
  // About thirty seconds of the start watch, tick by tick.
  M002F::SetTimerEnabled(*f.Timer1, false);
  for (int tick = 2; tick <= 61; ++tick) f.Timer1_Timer();
  EXPECT_TRUE(dialogs.boxes.empty());
  f.Timer1_Timer();
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].box.text, "詳細設定の起動に失敗しました。\r少し間をあけてから、再度実行してください。:0(m002f_1)");
  EXPECT_EQ(dialogs.boxes[0].box.title, "[QXD]");
  EXPECT_FALSE(M002F::TimerEnabled(*f.Timer1));
  EXPECT_FALSE(M002F::TimerEnabled(*f.Timer2));
  EXPECT_TRUE(f.Loaded());
  // The program is not ended in an ordinary edition.
  EXPECT_EQ(RunningStandins(), 1);
}

TEST_F(SelectionSupervision, CompanionEditionRestartsThenPauses) {
  Env noWindow{"QXS_NO_WINDOW", "1"};
  qxd::Run().EditionNo = 15;
  M002F& f = Make(32);
  f.Show();
  f.VSEBtn_MouseUp(0, 1, 0, 5, 5);
  M002F::SetTimerEnabled(*f.Timer1, false);
  for (int tick = 2; tick <= 61; ++tick) f.Timer1_Timer();
  EXPECT_EQ(RunningStandins(), 1);
  f.Timer1_Timer();

  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].box.title, "メンテナンスの継続[QXD]");
  EXPECT_EQ(Left(dialogs.boxes[0].box.text, 12), "ﾒﾝﾃﾅﾝｽの一時停止中");
  EXPECT_EQ(CountLines("[M002F BtnMouseUp]　S起動：c6 "), 11);
  EXPECT_EQ(CountLines("[M0002F]Timer1処理 S再試行:"), 10);
  EXPECT_EQ(CountLines("[M0002F]Timer1処理 S2強制終了:True"), 1);
  EXPECT_EQ(CountLines("[M0002F]Timer1処理 S1強制終了:True"), 9);
  EXPECT_EQ(CountLines("[M0002F]Timer1処理 再試行しても×"), 1);
  EXPECT_TRUE(f.Enabled());
  EXPECT_TRUE(f.Check0(5).Visible());
  EXPECT_EQ(gintRetry, 0);
  // Ten programs ended; the last one started still runs.
  EXPECT_TRUE(WaitReal([&] { return RunningStandins() == 1; }));
}

}  // namespace
}  // namespace qxd::test
