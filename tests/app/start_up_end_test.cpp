// The ends of start-up and the maintenance they leave: a continuation that
// ends before its run mode, a start while a started program carries the
// maintenance on, and an instance file that cannot be opened.
#include <sys/file.h>
#include <sys/stat.h>

#include <filesystem>

#include "app/start_up_end.h"
#include "tests/app/app_fixture.h"

namespace qxd::test {
namespace {

using StartUpEndTest = AppTest;

// A program started for the maintenance holds the hand-over file, as the
// suite's programs inherit it; in this process a descriptor of the test's own.
class Carrier {
 public:
  explicit Carrier(const std::string& appDir) {
    fd_ = ::open((appDir + "/qxd.handover").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0660);
    held_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
  }
  ~Carrier() { Drop(); }
  void Drop() {
    if (fd_ >= 0 && !adopted_) ::close(fd_);
    fd_ = -1;
  }
  // The tool took the descriptor over as a continuation's inheritance: it closes it.
  void Adopted() { adopted_ = true; }
  bool Held() const { return held_; }

 private:
  int fd_ = -1;
  bool held_ = false;
  bool adopted_ = false;
};

TEST_F(StartUpEndTest, AContinuationEndingInStartUpFreesTheMaintenanceItContinues) {
  struct Case {
    const char* what;
    std::function<void()> fault;
    int answer;  // to the support prompt, or -1 when none comes
  };
  const Case cases[] = {
      {"screen too small", [this] { screen.SetSize(640, 480); }, answer::kYes},
      {"damaged settings hive", [this] { WriteFile(userHive, std::string(4096, 'x')); }, answer::kYes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TakeLockAs(appDir, "Maintenance", "Maintenance");
    TheSecrets() = Secrets();
    c.fault();
    if (c.answer >= 0) dialogs.Answer(c.answer);
    EXPECT_EQ(RunMain("-1"), exit_code::kStopped);
    EXPECT_EQ(Holder(), "");
    NextCase();
  }
}

// Without the secrets or the workgroup file the system database cannot be
// opened: the run log says the lock stays, and the next start takes it over.
TEST_F(StartUpEndTest, AContinuationThatCannotReachTheDatabaseSaysSo) {
  TakeLockAs(appDir, "Maintenance", "Maintenance");
  TheSecrets() = Secrets();
  chmod((appDir + "/QXsecret.ini").c_str(), 0644);
  EXPECT_EQ(RunMain("-1"), exit_code::kStopped);
  chmod((appDir + "/QXsecret.ini").c_str(), 0600);
  EXPECT_EQ(Holder(), "Maintenance");
  EXPECT_TRUE(RunLogStarts("[Main]メンテナンスのロックを解除できませんでした：")) << RunLogLines().back();
  Cleanup();
  EXPECT_EQ(RunMain(""), std::nullopt);
  EXPECT_NE(LoadedM000F(), nullptr);
}

TEST_F(StartUpEndTest, AContinuationBesideAnotherCopyLeavesTheMaintenanceAlone) {
  TakeLockAs(appDir, "Maintenance", "Maintenance");
  OtherCopy other(appDir);
  ASSERT_TRUE(other.Held());
  EXPECT_EQ(RunMain("-1"), exit_code::kStopped);
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"既に起動されています。"});
  EXPECT_EQ(Holder(), "Maintenance");
}

TEST_F(StartUpEndTest, TheContinuationAStartedProgramHandedOnGetsInBesideAnotherCopy) {
  TakeLockAs(appDir, "Maintenance", "Maintenance");
  Set("Mainte.Shosai", "Renzoku", "4");
  Set("Mainte.Shosai", "Renzoku.Dir", "/data/");
  Carrier carrier(appDir);
  ASSERT_TRUE(carrier.Held());
  carrier.Adopted();
  OtherCopy other(appDir);
  EXPECT_EQ(RunMain("-1"), std::nullopt);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].what, "M000Next");
  EXPECT_EQ(calls[0].mode, 0);
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_TRUE(HandOverCarried());
}

TEST_F(StartUpEndTest, NewStartsLeaveAMaintenanceThatAStartedProgramCarries) {
  for (const char* text : {"", "-2 /data", "-5 /data"}) {
    SCOPED_TRACE(text);
    AllowScheduledRuns();
    TakeLockAs(appDir, "Maintenance", "Maintenance");
    Set("Mainte.Shosai", "Renzoku", "4");
    Carrier carrier(appDir);
    ASSERT_TRUE(carrier.Held());
    EXPECT_EQ(RunMain(text), exit_code::kStopped);
    EXPECT_EQ(Holder(), "Maintenance");
    EXPECT_EQ(Setting("Mainte.Shosai", "Renzoku"), "4");
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(RunLogHas("[Main]他のプログラムがメンテナンスを引き継いで実行中です"));
    if (std::string(text) == "-5 /data") {
      EXPECT_EQ(Setting("mainte", "mainte.schedule").substr(0, 2), "2;");
    }
    // Once its programs have ended, the maintenance left behind is taken over.
    carrier.Drop();
    Cleanup();
    EXPECT_EQ(RunMain(""), std::nullopt);
    EXPECT_NE(LoadedM000F(), nullptr);
    NextCase();
  }
}

TEST_F(StartUpEndTest, AnInstanceFileThatCannotBeOpenedIsNoOtherCopy) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> plant;
  };
  const Case cases[] = {
      {"a link", [](const std::string& file) { std::filesystem::create_symlink("/tmp/elsewhere", file); }},
      {"a fifo", [](const std::string& file) { mkfifo(file.c_str(), 0660); }},
  };
  for (const Case& c : cases) {
    for (const char* text : {"", "-5 /data"}) {
      SCOPED_TRACE(std::string(c.what) + " " + text);
      AllowScheduledRuns();
      const std::string file = appDir + "/qxd.instance";
      c.plant(file);
      EXPECT_EQ(RunMain(text), exit_code::kStopped);
      ASSERT_EQ(dialogs.boxes.size(), 1u);
      EXPECT_EQ(dialogs.boxes[0].box.text.rfind("起動の確認に使うファイルを開けませんでした。\r" + file + ": ", 0), 0u)
          << dialogs.boxes[0].box.text;
      EXPECT_NE(Setting("mainte", "mainte.schedule").substr(0, 2), "3;");
      EXPECT_EQ(Holder(), "");
      NextCase();
    }
  }
}

}  // namespace
}  // namespace qxd::test
