// The qxd program as a process on a temporary installation: its usage, the
// end of a run with no form left, and the single-instance lock between real
// copies, also after the first copy has been killed.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/app/app_fixture.h"

namespace qxd::test {
namespace {

class QxdProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    appDir = dir / "tallyra/sys";
    std::filesystem::create_directories(appDir);
    WriteInstallationSecrets(appDir);
    BuildSystemFiles(appDir);
    // The program runs from the installation as a link, as an installation made from the build holds it.
    std::filesystem::create_symlink(QXD_BIN, appDir + "/qxd");
    env = {"QXD_USER_HIVE=" + (dir / "user-hive.db"), "QXD_MACHINE_HIVE=" + (dir / "machine-hive.db"),
           "QXD_COMMON_APPDATA_DIR=" + (dir / "appdata"), "QT_QPA_PLATFORM=offscreen", "LC_ALL=C.UTF-8",
           "HOME=" + dir.Str(), "PATH=/usr/bin:/bin"};
  }
  void TearDown() override {
    for (pid_t pid : running) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }

  // Starts qxd with the arguments; its standard output goes to outFile, its errors to errFile.
  pid_t Start(const std::vector<std::string>& args, const std::string& outFile = "/dev/null",
              const std::string& errFile = "/dev/null") {
    const std::string program = appDir + "/qxd";
    const pid_t pid = fork();
    if (pid == 0) {
      const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (out >= 0) dup2(out, 1);
      const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (err >= 0) dup2(err, 2);
      std::vector<char*> argv{const_cast<char*>(program.c_str())};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      std::vector<char*> envp;
      for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
      envp.push_back(nullptr);
      execve(program.c_str(), argv.data(), envp.data());
      _exit(127);
    }
    running.push_back(pid);
    return pid;
  }

  // The exit status of pid, or -1 when it still runs after the time-out (generous for a loaded machine).
  int Finish(pid_t pid, int timeoutSeconds = 60) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (std::chrono::steady_clock::now() < until) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        running.erase(std::remove(running.begin(), running.end(), pid), running.end());
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }

  // Whether pid holds the flock of the installation's instance file (as /proc/locks lists it).
  bool HoldsInstanceLock(pid_t pid) const {
    struct stat st;
    if (::stat((appDir + "/qxd.instance").c_str(), &st) != 0) return false;
    std::ifstream locks("/proc/locks");
    std::string line;
    const std::string inode = ":" + std::to_string(st.st_ino) + " ";
    while (std::getline(locks, line)) {
      std::istringstream fields(line);
      std::string no, kind, advisory, mode, owner;
      fields >> no >> kind;
      if (kind == "->") fields >> kind;  // a waiter
      fields >> advisory >> mode >> owner;
      if (kind == "FLOCK" && owner == std::to_string(pid) && line.find(inode) != std::string::npos) return true;
    }
    return false;
  }
  bool WaitForInstanceLock(pid_t pid) const {
    for (int i = 0; i < 3000; ++i) {
      if (HoldsInstanceLock(pid)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  std::string UserSetting(const std::string& section, const std::string& key) {
    ScopedEnv hive("QXD_USER_HIVE", (dir / "user-hive.db").c_str());
    return GetSetting("QX", section, key, "<none>");
  }
  std::string RunLog() const {
    std::string text;
    for (const auto& f : std::filesystem::directory_iterator(dir / "appdata/Norvale/メンテナンス/QX/QXD"))
      if (f.path().filename().string().rfind("QXD", 0) == 0 && f.path().extension() == ".log" &&
          f.path().filename().string().find('_') == std::string::npos)
        text += FromCp932(ReadFile(f.path().string()));
    return text;
  }

  TempDir dir;
  std::string appDir;
  std::vector<std::string> env;
  std::vector<pid_t> running;
};

TEST_F(QxdProcessTest, HelpPrintsTheCommandNumbersAndTouchesNothing) {
  const std::string out = dir / "help.txt";
  EXPECT_EQ(Finish(Start({"--help"}, out)), 0);
  const std::string text = ReadFile(out);
  EXPECT_NE(text.find("Usage: qxd"), std::string::npos);
  for (const char* mode : {"-1 ", "-2 FOLDER", "-3 ", "-5 FOLDER", "StartMenuHide"})
    EXPECT_NE(text.find(mode), std::string::npos) << mode;
  EXPECT_FALSE(std::filesystem::exists(dir / "user-hive.db"));
  EXPECT_FALSE(std::filesystem::exists(dir / "appdata"));
  EXPECT_FALSE(std::filesystem::exists(appDir + "/qxd.instance"));
  EXPECT_EQ(Finish(Start({"--no-such-option"})), 2);
}

// qxd runs the program module that lies beside its executable (a link's
// target): a copy of qxd without its module ends with a message and touches
// nothing; with the module copied beside it, the copy runs.
TEST_F(QxdProcessTest, ACopyRunsTheProgramModuleBesideIt) {
  std::filesystem::remove(appDir + "/qxd");
  std::filesystem::copy_file(QXD_BIN, appDir + "/qxd");
  const std::string err = dir / "err.txt", out = dir / "help.txt";
  EXPECT_EQ(Finish(Start({}, "/dev/null", err)), 1);
  EXPECT_NE(ReadFile(err).find("qxd: cannot load the program " + appDir + "/qxd-program.so: "), std::string::npos)
      << ReadFile(err);
  EXPECT_FALSE(std::filesystem::exists(appDir + "/qxd.instance"));
  EXPECT_FALSE(std::filesystem::exists(dir / "appdata"));

  std::filesystem::copy_file(QXD_PROGRAM_MODULE, appDir + "/qxd-program.so");
  EXPECT_EQ(Finish(Start({"--help"}, out)), 0);
  EXPECT_NE(ReadFile(out).find("Usage: qxd"), std::string::npos);
}

// The password checks made ahead decide the opens of start-up: a wrong
// workgroup or system database password in QXsecret.ini stops it at its box.
TEST_F(QxdProcessTest, AWrongPasswordStopsStartUpAtItsOpen) {
  const std::string secrets = appDir + "/QXsecret.ini", right = ReadFile(secrets);
  const struct {
    const char* key;
    const char* box;
  } cases[] = {{"WorkgroupPassword=", "システム(QXSYS.MDW)を開けませんでした。"},
               {"DbPasswordS=", "QXSYS.MDBを開けませんでした。"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    std::string text = right;
    const std::size_t at = text.find(c.key) + std::string(c.key).size();
    text.insert(at, "x");  // the right password with one letter more
    WriteFile(secrets, text);
    const std::string boxes = dir / "boxes.txt";
    std::filesystem::remove(boxes);
    env.push_back("QXD_DIALOG_LOG=" + boxes);
    EXPECT_EQ(Finish(Start({})), 1);
    env.pop_back();
    EXPECT_NE(ReadFile(boxes).find(c.box), std::string::npos) << ReadFile(boxes);
  }
}

TEST_F(QxdProcessTest, ARunWithNoFormLeftEnds) {
  EXPECT_EQ(Finish(Start({"-7"})), 0);
  EXPECT_NE(RunLog().find(",[QXD起動]-7\r\n"), std::string::npos) << RunLog();
}

// A command text with a line break is one event of the run log, and the log
// and its folders give others nothing.
TEST_F(QxdProcessTest, ACommandTextCannotForgeARunLogLine) {
  Finish(Start({"7\r\n9:99:99,[M000Next]forged"}));
  const std::string log = RunLog();
  EXPECT_NE(log.find(",[QXD起動]7 9:99:99,[M000Next]forged\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("\r\n9:99:99"), std::string::npos) << log;
  const std::string folder = dir / "appdata/Norvale/メンテナンス/QX/QXD";
  EXPECT_EQ(std::filesystem::status(folder).permissions(), std::filesystem::perms(0770));
  for (const auto& f : std::filesystem::directory_iterator(folder))
    EXPECT_EQ(f.status().permissions(), std::filesystem::perms(0660)) << f.path();
}

TEST_F(QxdProcessTest, ASecondCopyIsRefusedUntilTheFirstDies) {
  {
    Hive machine((dir / "machine-hive.db"));
    machine.WriteText("SOFTWARE\\norvale\\QX\\INI", "ﾀﾞｳﾝﾛｰﾄﾞﾒﾝﾃﾅﾝｽ", "0");
    machine.WriteText("SOFTWARE\\norvale\\QX\\INI", "ﾒﾝﾃﾅﾝｽ実行", "1");
  }
  const std::string data = dir / "data";
  std::filesystem::create_directories(data);

  // The first copy: a normal start, its start form shown.
  const pid_t first = Start({});
  ASSERT_TRUE(WaitForInstanceLock(first));
  std::string holder;
  for (int i = 0; i < 3000 && holder != "Maintenance"; ++i) {
    holder = LockHolder(appDir, "Maintenance");
    if (holder != "Maintenance") std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_EQ(holder, "Maintenance");

  // A scheduled start meanwhile leaves code 3 and the first copy running.
  EXPECT_EQ(Finish(Start({"-5", data})), 1);
  EXPECT_EQ(UserSetting("mainte", "mainte.schedule").substr(0, 2), "3;");
  EXPECT_NE(RunLog().find("[Mainﾀｽｸｽｹｼﾞｭｰﾗﾓｰﾄﾞ]QXD起動中 終了("), std::string::npos);
  EXPECT_EQ(Finish(first, 0), -1);
  EXPECT_TRUE(HoldsInstanceLock(first));

  // Killed, the first copy leaves the instance lock free: the next start passes
  // the check (and, on a folder that does not exist, ends with its own line).
  kill(first, SIGKILL);
  Finish(first);
  const std::string missing = dir / "no such cd";
  EXPECT_EQ(Finish(Start({"-5", missing})), 1);
  const std::string log = RunLog();
  EXPECT_NE(log.find("[Mainﾀｽｸｽｹｼﾞｭｰﾗﾓｰﾄﾞ]ﾒﾝﾃﾅﾝｽﾃﾞｰﾀのﾌｫﾙﾀﾞがない(" + missing + ")"), std::string::npos) << log;
  EXPECT_EQ(log.find("QXD起動中"), log.rfind("QXD起動中"));
  EXPECT_EQ(UserSetting("mainte", "mainte.schedule").substr(0, 2), "3;");
  // The maintenance lock of the killed copy was taken over and released.
  EXPECT_EQ(LockHolder(appDir, "Maintenance"), "");
}

// A logout (SIGHUP), a service stop (SIGTERM) or Ctrl-C (SIGINT) while the
// start form holds the maintenance: the lock is released and the process ends
// as the signal ends it, with a run-log line.
TEST_F(QxdProcessTest, TheSignalsOfALogoutOrAStopReleaseTheMaintenance) {
  for (const int signo : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(signo);
    const pid_t qxd = Start({});
    ASSERT_TRUE(WaitForInstanceLock(qxd));
    std::string holder;
    for (int i = 0; i < 3000 && holder != "Maintenance"; ++i) {
      holder = LockHolder(appDir, "Maintenance");
      if (holder != "Maintenance") std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(holder, "Maintenance");
    kill(qxd, signo);
    EXPECT_EQ(Finish(qxd), 128 + signo);
    EXPECT_EQ(LockHolder(appDir, "Maintenance"), "");
    EXPECT_NE(RunLog().find("[QXD終了]シグナル" + std::to_string(signo) + "により終了"), std::string::npos) << RunLog();
  }
}

}  // namespace
}  // namespace qxd::test
