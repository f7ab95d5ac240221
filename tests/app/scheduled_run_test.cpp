// The start by the scheduler: the machine's permission, the previous result,
// the main program, another copy, the lock and the folder, each with its run
// log line, result code and what it leaves of "mainte.Taskschedule" and the lock.
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "app/start_up_end.h"
#include "log/run_state.h"
#include "tests/app/app_fixture.h"

namespace qxd::test {
namespace {

// Drives scheduled starts ("-5 FOLDER") and the continuations that follow them through RunMain, in
// the test process. RunMain gives no value when the run goes on and an exit code when start-up
// ended it. Each test first arranges the machine's permission, settings and lock, then compares
// the engine calls, run log, result code, flag and lock holder. The loops over cases finish each
// one with NextCase, because the next case counts on finding no settings, log lines or calls of
// the one before.
class ScheduledRunTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    handsOver = true;
  }
  // "mainte.schedule" as code and stamp.
  std::string Result() const { return Setting("mainte", "mainte.schedule"); }
  // Both texts are made from the fixture's clock when called, so exact matches rely on that clock
  // still reading what it read during the run.
  std::string Stamp() { return FormatStamp(clock.Now()); }
  std::string General() { return FormatGeneral(clock.Now()); }
  // The space in the folder name matters: a run that took just the first word after "-5" would
  // hand the engine "/data/my" and fail the path comparisons.
  std::string Data() {
    const std::string data = root + "/data/my cd";
    std::filesystem::create_directories(data);
    return data;
  }
};

// Two machine values decide together. Execution must be "1", and download must be "0" or "2";
// download "1", an empty text or a missing value refuses the start even when the other value would
// allow it.
TEST_F(ScheduledRunTest, TheMachineMustAllowScheduledMaintenance) {
  struct Case {
    const char* download;  // nullptr: value missing
    const char* execution;
    bool runs;
  } cases[] = {
      {"0", "1", true},        {"2", "1", true},         {"1", "1", false}, {"0", "0", false},
      {"0", nullptr, false},   {nullptr, nullptr, false}, {"", "1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.download ? c.download : "-") + "/" + (c.execution ? c.execution : "-"));
    // A null pointer writes nothing, which differs from writing an empty text. The case "0" with
    // no execution value therefore tests a missing value only if the "0" written for the case
    // before it is gone.
    if (c.download) SetMachine("ﾀﾞｳﾝﾛｰﾄﾞﾒﾝﾃﾅﾝｽ", c.download);
    if (c.execution) SetMachine("ﾒﾝﾃﾅﾝｽ実行", c.execution);
    const std::string data = Data();
    const auto ended = RunMain("-5 " + data);
    EXPECT_TRUE(RunLogHas("[Main]ﾀｽｸｽｹｼﾞｭｰﾗ起動"));
    // A missing value is expected in the log as nothing after the sign, the same line as for an
    // empty one.
    EXPECT_TRUE(RunLogHas(std::string("[Main]ﾀｽｸｽｹｼﾞｭｰﾗ起動：ﾀﾞｳﾝﾛｰﾄﾞﾒﾝﾃﾅﾝｽ＝") + (c.download ? c.download : "")));
    EXPECT_TRUE(RunLogHas(std::string("[Main]ﾀｽｸｽｹｼﾞｭｰﾗ起動：ﾒﾝﾃﾅﾝｽ実行＝") + (c.execution ? c.execution : "")));
    if (c.runs) {
      EXPECT_EQ(ended, std::nullopt);
      EXPECT_TRUE(qxd::Run().ScheduledRun);
      EXPECT_EQ(Setting("mainte", "mainte.Taskschedule"), "1");
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0].path, data);
    } else {
      EXPECT_EQ(ended, exit_code::kStopped);
      EXPECT_FALSE(qxd::Run().ScheduledRun);
      // Another maintenance may be under way: a refused start leaves its flag alone.
      EXPECT_EQ(Setting("mainte", "mainte.Taskschedule"), "<none>");
      EXPECT_TRUE(RunLogHas("[Main]ﾀｽｸｽｹｼﾞｭｰﾗ設定がされてない 終了(" + General() + ")"));
      EXPECT_EQ(Result(), "<none>");
      EXPECT_TRUE(calls.empty());
    }
    EXPECT_TRUE(dialogs.boxes.empty());
    NextCase();
  }
}

TEST_F(ScheduledRunTest, TheRunGoesOnHiddenWithTheFolderWithoutQuotes) {
  AllowScheduledRuns();
  const std::string data = Data();
  Set("Mainte.Shosai", "Renzoku", "6");
  bool hidden = false;
  // Visibility is sampled while the engine is being called, when the form has to be loaded
  // already. Without a loaded form the flag stays false, so a missing form fails the test just as
  // a visible one does.
  onMain = [&](const std::string&) {
    hidden = LoadedM000F() && !LoadedM000F()->Visible();
    HandOver();
  };
  EXPECT_EQ(RunMain("-5 \"" + data + "\""), std::nullopt);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].what, "M000Main");
  EXPECT_EQ(calls[0].path, data);
  EXPECT_TRUE(hidden);
  EXPECT_EQ(Holder(), "Maintenance");
  EXPECT_EQ(Setting("mainte", "mainte.Taskschedule"), "1");
  EXPECT_EQ(Setting("Mainte.Shosai", "Renzoku"), "<none>");
  EXPECT_TRUE(std::filesystem::exists(TimingFile()));
  EXPECT_TRUE(RunLogHas("[QXD起動]-5 \"" + data + "\""));
  EXPECT_TRUE(RunLogHas("[Mainﾀｽｸｽｹｼﾞｭｰﾗﾓｰﾄﾞ]ﾀｽｸｽｹｼﾞｭｰﾗからの自動起動"));
  EXPECT_TRUE(RunLogHas("[Mainﾀｽｸｽｹｼﾞｭｰﾗﾓｰﾄﾞ]M000F 非表示のまま進む"));
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_EQ(Result(), "<none>");
}

TEST_F(ScheduledRunTest, APreviousAbnormalEndBlocksTheRun) {
  // The code before the semicolon has to be exactly -1, with or without a stamp. "-10" and "-1x"
  // start with the same characters and must not block, so neither a prefix comparison nor a
  // lenient number conversion would do.
  const std::pair<const char*, bool> cases[] = {
      {"-1;2026/12/17 03:00:00", true}, {"-1", true},  {"1;2026/12/17 03:00:00", false},
      {"-10;2026/12/17 03:00:00", false}, {"-1x", false}, {"", false},
  };
  for (const auto& [previous, blocks] : cases) {
    SCOPED_TRACE(previous);
    AllowScheduledRuns();
    Set("mainte", "mainte.schedule", previous);
    const auto ended = RunMain("-5 " + Data());
    const std::string line = "[Mainﾀｽｸｽｹｼﾞｭｰﾗﾓｰﾄﾞ]前回のスケジュールメンテナンスで異常終了の為 終了(" + General() + ")";
    EXPECT_EQ(RunLogHas(line), blocks);
    if (blocks) {
      EXPECT_EQ(ended, exit_code::kStopped);
      // The blocking result is left unchanged, so it goes on blocking later scheduled starts until
      // something else replaces it.
      EXPECT_EQ(Result(), previous);
      EXPECT_TRUE(calls.empty());
    } else {
      EXPECT_EQ(ended, std::nullopt);
      EXPECT_EQ(calls.size(), 1u);
    }
    NextCase();
  }
}

TEST_F(ScheduledRunTest, TheRunningMainProgramStopsItWithCode1) {
  // The edition in QX.ini selects the program to look for: 0 goes with QX.EXE, 10 with
  // UW.Tallyra.exe.
  const std::pair<int, const char*> cases[] = {{0, "QX.EXE"}, {10, "UW.Tallyra.exe"}};
  for (const auto& [edition, program] : cases) {
    SCOPED_TRACE(program);
    WriteFile(appDir + "/QX.ini", ToCp932("エディション=" + std::to_string(edition) + "\r\n"));
    AllowScheduledRuns();
    WriteFile(appDir + "/" + program, "");
    // The process name is listed in lower case while the path keeps the case of the file on disk,
    // so the search cannot depend on the name's case matching the file's.
    processes.Add(LCase(program), appDir + "/" + program);
    EXPECT_EQ(RunMain("-5 " + Data()), exit_code::kStopped);
    EXPECT_TRUE(RunLogHas("[Mainﾀｽｸｽｹｼﾞｭｰﾗﾓｰﾄﾞ]ﾀﾘｰﾗ起動中 終了(" + General() + ")"));
    EXPECT_EQ(Result(), "1;" + Stamp());
    EXPECT_EQ(Holder(), "");
    EXPECT_TRUE(calls.empty());
    NextCase();
  }
  // A process table that cannot be read counts as the program running.
  AllowScheduledRuns();
  processes.listFails = true;
  EXPECT_EQ(RunMain("-5 " + Data()), exit_code::kStopped);
  EXPECT_EQ(Result(), "1;" + Stamp());
}

// A start that does nothing leaves the flag of the run in progress as it was.
TEST_F(ScheduledRunTest, AnotherCopyGivesCode3AndLeavesTheRunInProgressAlone) {
  for (const char* found : std::vector<const char*>{"1", "0", nullptr}) {
    SCOPED_TRACE(found ? found : "missing");
    AllowScheduledRuns();
    if (found) Set("mainte", "mainte.Taskschedule", found);
    // The lock carries the name the tool itself uses, so the holder's name cannot tell a live copy
    // from a dead one. The instance lock held by the other copy makes the difference and gives
    // code 3 here.
    TakeLockAs(appDir, "Maintenance", "Maintenance");
    OtherCopy other(appDir);
    ASSERT_TRUE(other.Held());
    EXPECT_EQ(RunMain("-5 " + Data()), exit_code::kStopped);
    EXPECT_TRUE(RunLogHas("[Mainﾀｽｸｽｹｼﾞｭｰﾗﾓｰﾄﾞ]QXD起動中 終了(" + General() + ")"));
    EXPECT_EQ(Result(), "3;" + Stamp());
    // Checked for "1", "0" and a missing value: writing back a default would turn a missing flag
    // into a present one.
    EXPECT_EQ(Setting("mainte", "mainte.Taskschedule"), found ? found : "<none>");
    EXPECT_EQ(Holder(), "Maintenance");
    EXPECT_TRUE(dialogs.boxes.empty());
    NextCase();
  }
}

// The ends of start-up itself come before the run as well: the flag stays as found.
TEST_F(ScheduledRunTest, AStartThatEndsBeforeTheRunLeavesTheFlagAsFound) {
  enum class End { SmallScreen, NoSystemDatabase, RefusedSecrets };
  const std::pair<End, const char*> cases[] = {
      {End::SmallScreen, "screen too small, Yes"},
      {End::NoSystemDatabase, "system database missing, Yes"},
      {End::RefusedSecrets, "secrets refused"},
  };
  for (const auto& [end, name] : cases) {
    for (const char* found : std::vector<const char*>{"0", nullptr}) {
      SCOPED_TRACE(std::string(name) + ", flag " + (found ? found : "missing"));
      AllowScheduledRuns();
      if (found) Set("mainte", "mainte.Taskschedule", found);
      switch (end) {
        case End::SmallScreen:
          screen.SetSize(640, 480);
          dialogs.Answer(answer::kYes);
          break;
        case End::NoSystemDatabase:
          std::filesystem::remove(appDir + "/QXSYS.MDB");
          dialogs.Answer(answer::kYes);
          break;
        case End::RefusedSecrets:
          // Mode 0644 lets the group and others read the secrets file, and the start refuses the
          // secrets for that.
          chmod((appDir + "/QXsecret.ini").c_str(), 0644);
          break;
      }
      EXPECT_EQ(RunMain("-5 " + Data()), exit_code::kStopped);
      EXPECT_TRUE(calls.empty());
      EXPECT_EQ(Setting("mainte", "mainte.Taskschedule"), found ? found : "<none>");
      NextCase();
    }
  }
}

TEST_F(ScheduledRunTest, AHeldLockGivesCode2) {
  // "Download" has a reason of its own in the log; the other holder, "QXS", gets the general one.
  // Both give code 2.
  const std::pair<const char*, const char*> cases[] = {
      {"Download", "ﾃﾞｰﾀﾀﾞｳﾝﾛｰﾄﾞ中"},
      {"QXS", "ﾒﾝﾃﾅﾝｽ情報をｾｯﾄできない"},
  };
  for (const auto& [holder, reason] : cases) {
    SCOPED_TRACE(holder);
    AllowScheduledRuns();
    Set("mainte", "mainte.Taskschedule", "0");
    TakeLockAs(appDir, "Maintenance", holder);
    // Planted so that its removal can be seen: even a start refused over the lock clears the
    // timing file of an earlier run.
    WriteFile(TimingFile(), "2026/12/18 08:00:00\r\n");
    EXPECT_EQ(RunMain("-5 " + Data()), exit_code::kStopped);
    EXPECT_TRUE(RunLogHas(std::string("[Mainﾀｽｸｽｹｼﾞｭｰﾗﾓｰﾄﾞ]") + reason + " 終了(" + General() + ")"));
    EXPECT_EQ(Result(), "2;" + Stamp());
    // The refused start must not release or rename a lock that belongs to someone else.
    EXPECT_EQ(Holder(), holder);
    EXPECT_FALSE(std::filesystem::exists(TimingFile()));
    EXPECT_EQ(Setting("mainte", "mainte.Taskschedule"), "0");
    EXPECT_TRUE(dialogs.boxes.empty());
    NextCase();
  }
}

TEST_F(ScheduledRunTest, AMissingFolderReleasesTheLockAndLeavesALogLine) {
  AllowScheduledRuns();
  const std::string missing = root + "/no such cd";
  EXPECT_EQ(RunMain("-5 \"" + missing + "\""), exit_code::kStopped);
  EXPECT_EQ(Holder(), "");
  // No result code is recorded for a missing folder, so the log line is the only trace, and the
  // next scheduled start is not blocked by it.
  EXPECT_EQ(Result(), "<none>");
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(RunLogHas("[Mainﾀｽｸｽｹｼﾞｭｰﾗﾓｰﾄﾞ]ﾒﾝﾃﾅﾝｽﾃﾞｰﾀのﾌｫﾙﾀﾞがない(" + missing + ") 終了(" + General() + ")"));
  EXPECT_TRUE(dialogs.boxes.empty());
}

// The run's engine came back without handing the maintenance on: nobody is
// there to close the hidden form, so the run ends as one that did not do its
// work, with the flag at "0" and the lock free.
TEST_F(ScheduledRunTest, AnEngineThatHandsNothingOnEndsTheRunStopped) {
  // Only an engine that hands over and leaves the lock held counts as success. Each of the other
  // cases must give the stopped code, flag "0" and an empty holder.
  struct Case {
    const char* name;
    std::function<void()> engine;
    std::optional<int> exit;
    const char* flag;
    const char* holder;
  } cases[] = {
      {"handed on", [] { HandOver(); }, std::nullopt, "1", "Maintenance"},
      {"error trap, nothing to do", [] { Engine().NoMainteData = true; }, exit_code::kStopped, "0", ""},
      {"form still loaded", [] {}, exit_code::kStopped, "0", ""},
      {"program did not start",
       [] {
         // The hand-over is made and the lock then released, as when the next program fails to
         // start. Having called HandOver is thus not enough for the run to count as handed on.
         HandOver();
         ProcessUnlock("Maintenance", "");
       },
       exit_code::kStopped, "0", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AllowScheduledRuns();
    onMain = [&](const std::string&) { c.engine(); };
    EXPECT_EQ(RunMain("-5 " + Data()), c.exit);
    EXPECT_EQ(Setting("mainte", "mainte.Taskschedule"), c.flag);
    EXPECT_EQ(Holder(), c.holder);
    // Compared with has_value so that the line must also be absent when the maintenance was handed
    // on.
    EXPECT_EQ(RunLogHas("[Mainﾀｽｸｽｹｼﾞｭｰﾗﾓｰﾄﾞ]ﾒﾝﾃﾅﾝｽを完了できない 終了(" + General() + ")"), c.exit.has_value());
    NextCase();
  }
}

// Boxes of a scheduled run and of the runs that carry a scheduled maintenance
// on go to the run log and take the answer that ends the run; an interactive
// continuation keeps its box.
TEST_F(ScheduledRunTest, AnUnattendedRunShowsNoBoxAndLeavesTheFlagAtZero) {
  for (const char* flag : {"1", "0"}) {
    SCOPED_TRACE(std::string("flag ") + flag);
    // The command text is "-3" in both cases, so the stored flag alone tells a continuation of a
    // scheduled maintenance from an interactive one.
    const bool unattended = std::string(flag) == "1";
    TakeLockAs(appDir, "Maintenance", "Maintenance");
    Set("mainte", "mainte.Taskschedule", flag);
    Set("Mainte.Shosai", "Renzoku.Retry", "19");
    // The box of the twentieth relaunch: the script would retry.
    dialogs.Answer(answer::kRetry);
    const auto ended = RunMain("-3 r1 /data/");
    if (unattended) {
      EXPECT_EQ(ended, exit_code::kStopped);
      EXPECT_TRUE(dialogs.boxes.empty());
      EXPECT_TRUE(RunLogHas("[Main]ｽｹｼﾞｭｰﾙﾓｰﾄﾞ(表示なし):標準改訂の起動に失敗しました。"));
      EXPECT_TRUE(RunLogHas("[Main]ｽｹｼﾞｭｰﾙﾓｰﾄﾞ(表示なし):ﾒﾝﾃﾅﾝｽを中止しました。 標準改訂の直前までの処理は正常に終了しています。"));
      // Lowering the flag with the lock matters for later starts: left at "1", it would make the
      // next continuation run unattended and hide its boxes.
      EXPECT_EQ(Setting("mainte", "mainte.Taskschedule"), "0");
      EXPECT_EQ(Holder(), "");
    } else {
      EXPECT_EQ(ended, std::nullopt);
      ASSERT_EQ(dialogs.boxes.size(), 1u);
      EXPECT_EQ(Setting("mainte", "mainte.Taskschedule"), "0");
    }
    NextCase();
  }
  // The support prompt of a scheduled start ends it (Yes) instead of going on.
  AllowScheduledRuns();
  screen.SetSize(640, 480);
  EXPECT_EQ(RunMain("-5 " + Data()), exit_code::kStopped);
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(RunLogHas("[Main]ｽｹｼﾞｭｰﾙﾓｰﾄﾞ(表示なし):この画面サイズでは起動できません。 サポートに連絡してください。"));
}

// The end of a scheduled run is one stderr line for a journal reader.
TEST_F(ScheduledRunTest, TheEndIsOneLineOnStderr) {
  struct Case {
    const char* name;
    std::function<void()> setUp;
    const char* line;
  } cases[] = {
      {"lock held", [this] { TakeLockAs(appDir, "Maintenance", "Download"); },
       ": result 2 (the maintenance lock was not obtained (data download in progress, or another holder); nothing was done)"},
      {"not allowed", [this] { SetMachine("ﾒﾝﾃﾅﾝｽ実行", "0"); }, ": not done, no result recorded (exit status 1;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AllowScheduledRuns();
    // Has to come after AllowScheduledRuns, because the second case overwrites one of the
    // permissions granted there.
    c.setUp();
    const std::string data = Data();
    ::testing::internal::CaptureStderr();
    RunMain("-5 " + data);
    const std::string err = ::testing::internal::GetCapturedStderr();
    // The search starts at the program name and includes the folder, but leaves the end of the
    // line open, so the text after "exit status 1;" is not fixed by this test.
    EXPECT_NE(err.find("qxd: scheduled maintenance of " + data + c.line), std::string::npos) << err;
    NextCase();
  }
}

// A continuation of a scheduled maintenance whose next program does not start ends it.
TEST_F(ScheduledRunTest, AnUnattendedContinuationThatHandsNothingOnEndsStopped) {
  TakeLockAs(appDir, "Maintenance", "Maintenance");
  Set("mainte", "mainte.Taskschedule", "1");
  // A pending step makes "-1" call M000Next for the next program; with nothing pending it would go
  // to the completion step.
  Set("Mainte.Shosai", "Renzoku", "1");
  Set("Mainte.Shosai", "Renzoku.Dir", "/data/cd/");
  // Replaces the engine call with one that records itself and frees the lock, leaving nobody to
  // carry the maintenance on. The single recorded call below shows that the step is not tried
  // again.
  TheEngineCalls().m000Next = [this](short mode, const std::string& ren, const std::string& path) {
    calls.push_back({"M000Next", mode, ren, path});
    ProcessUnlock("Maintenance", "");
  };
  EXPECT_EQ(RunMain("-1"), exit_code::kStopped);
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_EQ(Setting("mainte", "mainte.Taskschedule"), "0");
}

}  // namespace
}  // namespace qxd::test
