/*
 * Prepares a sample installation, its CD and its environment in one temporary folder, starts real
 * programs there and follows them from outside. Since started programs can start others, tracking
 * goes by scanning /proc for executables below the folder, and the list of own child pids serves
 * mainly for reaping. Waiting, window search and cleanup build on that scan, while windows are
 * driven through xdotool. A test makes the installation before it starts the tool, reads logs or
 * opens the databases. Secrets and the system database path are process-wide, so the methods that
 * set them clear them again.
 */
#include "tests/app/whole_run/whole_run_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "db/locks.h"
#include "db/session.h"
#include "jet/jet.h"
#include "platform/text.h"
#include "settings/hive.h"
#include "settings/secrets.h"
#include "settings/secrets_file.h"
#include "settings/user_settings.h"
#include "suite/qxsample/sample_common.h"

// Handed to execve in StartProgram, so a child gets the variables as they stand at the moment of
// its start, including a test's own short-lived ScopedEnv.
extern char** environ;

namespace qxd::test {
namespace fs = std::filesystem;

namespace {

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Runs a program to its end and gives its standard output.
std::string Capture(const std::vector<std::string>& argv, int* exitCode = nullptr) {
  int pipeFd[2];
  if (pipe(pipeFd) != 0) return "";
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFd[1], 1);
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 2);
    close(pipeFd[0]);
    close(pipeFd[1]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  // The parent's copy of the write end must go before reading: while it is open, read never
  // reports end of file and the loop below would hang.
  close(pipeFd[1]);
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = read(pipeFd[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  close(pipeFd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // A program that could not be executed shows as 127, one ended by a signal as -1. When the pipe
  // cannot be made, exitCode is left untouched.
  if (exitCode) *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

// Puts a backslash before each regular expression sign, so "a.b (1)" becomes "a\.b \(1\)". Bytes
// of multi-byte UTF-8 characters match none of these signs and pass unchanged.
std::string RegexQuoted(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) out += '\\';
    out += c;
  }
  return out;
}

// Accepts both line ends: "a\r\nb\n" gives "a" and "b". Blank lines stay as empty entries, and
// empty text gives an empty list.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

std::vector<Proc> ProcessesUnder(const std::string& folder) {
  std::vector<Proc> found;
  // The links in /proc hold resolved paths, so the folder is resolved too. The closing slash keeps
  // "/tmp/a" from also matching "/tmp/ab/qxd".
  const std::string prefix = fs::weakly_canonical(folder).string() + "/";
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code linkError;
    const std::string exe = fs::read_symlink(entry.path() / "exe", linkError).string();
    // A process may end during the scan, and the exe link of a zombie cannot be read; both are
    // passed over, so an ended but unreaped child does not count as running.
    if (linkError || exe.rfind(prefix, 0) != 0) continue;
    std::string command = ReadFile((entry.path() / "cmdline").string());
    for (char& c : command)
      if (c == '\0') c = ' ';
    // The arguments in cmdline each end with a zero byte, so the joined command ends with a blank.
    found.push_back({static_cast<pid_t>(std::stol(name)), exe, command});
  }
  return found;
}

void WholeRunTest::SetUp() {
  if (!std::getenv("DISPLAY")) {
    // GoogleTest calls TearDown even after a skip in SetUp; the flag makes it return at once.
    skipped = true;
    GTEST_SKIP() << "needs a display (scripts/with-xvfb.sh)";
  }
  const auto set = [this](const char* name, const std::string& value) {
    // Held in a member so that the settings outlast SetUp and are still there when the test body
    // starts programs.
    env.push_back(std::make_unique<ScopedEnv>(name, value.c_str()));
  };
  set("QT_QPA_PLATFORM", "xcb");
  set("QXD_USER_HIVE", dir / "user-hive.db");
  set("QXD_MACHINE_HIVE", dir / "machine-hive.db");
  set("QXD_COMMON_APPDATA_DIR", dir / "appdata");
  set("QXD_DESKTOP_DIR", dir / "desktop");
  set("QXD_PROGRAMS_DIR", dir / "programs");
  set("QXD_DIALOG_SCRIPT", dir / "dialogs.txt");
  set("QXD_DIALOG_LOG", dir / "dialogs.log");
  for (const char* p : {"QXS", "QXMAIN", "QXU", "QXADDIN", "ZEPH_ONLINE", "QXMIGRATE", "UNLHA32"}) {
    std::string name = p;
    // The file name is the lower-case program name, which StartLog relies on: ZEPH_ONLINE_LOG
    // points to start-zeph_online.log.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    set((std::string(p) + "_LOG").c_str(), dir / ("start-" + name + ".log"));
  }
  // The detail-settings windows close themselves as a user's OK would.
  set("QXS_AUTOCLOSE_MS", "1500");
  set("QXMAIN_STAY_MS", "0");
  WriteFile(dir / "dialogs.txt", "");
  suiteDir = dir / "suite";
  appDir = suiteDir + "/sys";
  cdDir = dir / "cd";
}

void WholeRunTest::TearDown() {
  if (skipped) return;
  // Listed before KillAll, because afterwards there would be nothing left to name in the failure
  // message.
  const std::vector<Proc> strays = ProcessesUnder(dir.Str());
  KillAll();
  for (pid_t pid : started) waitpid(pid, nullptr, WNOHANG);
  std::string names;
  for (const Proc& p : strays) names += p.command + "; ";
  EXPECT_TRUE(strays.empty()) << "left running: " << names << "\nrun log:\n" << RunLog();
  TheSecrets() = Secrets();
}

void WholeRunTest::MakeInstallation(int edition, unsigned cdKinds, bool withPlugin) {
  const std::string bin = QXD_BIN_DIR;
  spec.dir = suiteDir;
  spec.edition = edition;
  spec.customerNo = 123;
  spec.binDir = bin;
  spec.binFiles = {"qxd", "qxd-program.so", "QXS.EXE", "Qx.exe",
                   "UW.Tallyra.exe", "qxAddin.exe", "Wait.avi", "Filecopy.avi"};
  if (withPlugin) spec.binFiles.push_back("unlha32.so");
  install = sample::WriteSampleInstallation(spec);
  // A failed ASSERT leaves just this method; the calling test continues, without a CD.
  ASSERT_TRUE(install.notFound.empty()) << install.notFound.front();
  // The CD is derived from the installation's result, so the installation has to be written first.
  sample::CdSpec cd = sample::CdFor(spec, install);
  cd.dir = cdDir;
  cd.kinds = cdKinds;
  cd.systemProgram = bin + "/qxu.exe";
  cd.unlhaDir = bin;
  sample::WriteSampleCd(cd);
  // The programs on the CD are started from it, as from a CD mounted with its execute bits.
  for (const char* program : {"qx/update/QXU.exe", "qx/update/unlha32.exe"})
    if (fs::exists(cdDir + "/" + program)) chmod((cdDir + "/" + program).c_str(), 0755);
  fs::create_directories(dir / "desktop");
  fs::create_directories(dir / "programs");
}

void WholeRunTest::SetMachineValues(const std::string& download, const std::string& run) {
  Hive machine(dir / "machine-hive.db");
  machine.WriteText("SOFTWARE\\norvale\\QX\\INI", "ﾀﾞｳﾝﾛｰﾄﾞﾒﾝﾃﾅﾝｽ", download);
  machine.WriteText("SOFTWARE\\norvale\\QX\\INI", "ﾒﾝﾃﾅﾝｽ実行", run);
}

pid_t WholeRunTest::StartProgram(const std::string& program, const std::vector<std::string>& args) {
  const std::string out = dir / "programs-output.log";
  const pid_t pid = fork();
  if (pid == 0) {
    // Append mode lets programs running side by side share the file without overwriting each
    // other's output.
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
    }
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // No search along PATH takes place, so program must be a path; a failed start ends the child
    // with 127.
    execve(program.c_str(), argv.data(), environ);
    _exit(127);
  }
  started.push_back(pid);
  return pid;
}

pid_t WholeRunTest::StartQxd(const std::vector<std::string>& args) { return StartProgram(appDir + "/qxd", args); }

// A death by signal is given as 128 plus its number, so SIGKILL gives 137. The status can be
// collected once: call this before WaitAllEnded, which reaps the same children and would leave
// this method polling until its time-out and returning -1.
int WholeRunTest::WaitExit(pid_t pid, int seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < until) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid)
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    Pause(20);
  }
  return -1;
}

bool WholeRunTest::WaitAllEnded(int seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < until) {
    for (pid_t pid : started) waitpid(pid, nullptr, WNOHANG);
    if (ProcessesUnder(dir.Str()).empty()) return true;
    Pause(50);
  }
  return false;
}

unsigned long WholeRunTest::WaitWindow(const std::string& title, int seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < until) {
    for (const Proc& p : ProcessesUnder(dir.Str())) {
      // The search asks for pid and name together, so a window of the same title from a program
      // outside the folder is not taken. The anchors and quoting turn xdotool's pattern match into
      // an exact comparison.
      const std::string out = Capture({"xdotool", "search", "--all", "--onlyvisible", "--pid",
                                       std::to_string(p.pid), "--name", "^" + RegexQuoted(title) + "$"});
      if (!out.empty()) {
        // The window is mapped; give the form a moment to take input.
        Pause(500);
        // xdotool prints one window id per line; with several matches the first is used.
        return std::stoul(Lines(out).front());
      }
    }
    Pause(200);
  }
  return 0;
}

void WholeRunTest::Click(unsigned long window, int x, int y) {
  Capture({"xdotool", "mousemove", "--window", std::to_string(window), std::to_string(x), std::to_string(y),
           "click", "1"});
}

void WholeRunTest::Key(unsigned long window, const std::string& key) {
  // The key press below names no window and goes to whichever has the focus, so the focus is set
  // and awaited first.
  Capture({"xdotool", "windowfocus", "--sync", std::to_string(window)});
  Pause(200);
  Capture({"xdotool", "key", key});
}

void WholeRunTest::KillAll() {
  // One pass may not be enough, as a process can start another before it is killed. The scan
  // repeats until it finds nothing, for 200 rounds with 20 ms pauses, at least four seconds.
  for (int round = 0; round < 200; ++round) {
    const std::vector<Proc> left = ProcessesUnder(dir.Str());
    for (pid_t pid : started) waitpid(pid, nullptr, WNOHANG);
    if (left.empty()) return;
    for (const Proc& p : left) kill(p.pid, SIGKILL);
    Pause(20);
  }
}

void WholeRunTest::Script(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  // Replaces the whole script; lines from an earlier call do not remain.
  WriteFile(dir / "dialogs.txt", text);
}

std::string WholeRunTest::DialogLog() const { return ReadFile(dir / "dialogs.log"); }

std::vector<std::string> WholeRunTest::StartLog(const std::string& which) const {
  const std::string name = which == "zeph" ? "zeph_online" : which == "migrate" ? "qxmigrate" : which == "unlha" ? "unlha32" : which;
  return Lines(ReadFile(dir / ("start-" + name + ".log")));
}

std::string WholeRunTest::RunLog() const {
  std::string text;
  std::error_code ec;
  // With the error code a folder that does not exist yet gives an empty text instead of an
  // exception. Files come in directory order, so the joined text need not be chronological.
  for (const auto& f : fs::directory_iterator(dir / "appdata/Norvale/メンテナンス/QX/QXD", ec)) {
    const std::string name = f.path().filename().string();
    // Each file is converted from CP932 on its own, so tests can search for UTF-8 text.
    if (name.rfind("QXD", 0) == 0 && name.find('_') == std::string::npos) text += FromCp932(ReadFile(f.path().string()));
  }
  return text;
}

std::string WholeRunTest::Setting(const std::string& section, const std::string& key) {
  return GetSetting("QX", section, key, "<none>");
}

void WholeRunTest::SaveUserSetting(const std::string& section, const std::string& key, const std::string& value) {
  SaveSetting("QX", section, key, value);
}

std::string WholeRunTest::Status(int* exitCode) {
  return Capture({std::string(QXD_BIN_DIR) + "/qxstatus", "--lines", "40", appDir}, exitCode);
}

std::string WholeRunTest::LockState() {
  for (const std::string& line : Lines(Status())) {
    const std::string head = "maintenance lock: ";
    // "maintenance lock: free" gives "free".
    if (line.rfind(head, 0) == 0) return line.substr(head.size());
  }
  return "<no lock line>";
}

void WholeRunTest::TakeLock(const std::string& name, const std::string& holder, bool release) {
  std::string error;
  ASSERT_TRUE(LoadSecrets(appDir, error)) << error;
  const Secrets s = TheSecrets();
  // The workgroup file has to be set before the workspace is created, since the user and password
  // are checked against it.
  jet::DBEngine().SetSystemDB(appDir + "/QXSYS.MDW");
  {
    jet::Workspace ws = jet::DBEngine().CreateWorkspace("whole-run", "QXﾕｰｻﾞｰ", s.WorkgroupPassword);
    jet::Database db = ws.OpenDatabase(appDir + "/QXSYS.MDB", false, false, ConnectText(s.DbPassword.at('S')));
    if (release)
      LockRowRelease(db, name, holder);
    else
      LockRowTake(db, name, holder);
    db.Close();
  }
  jet::DBEngine().SetSystemDB("");
  TheSecrets() = Secrets();
}

}  // namespace qxd::test

namespace qxd::test {

long WholeRunTest::InstalledListRows(std::string& error) {
  if (!LoadSecrets(appDir, error)) return -1;
  const Secrets s = TheSecrets();
  // The copy in s is enough from here on, so the shared secrets are cleared before anything below
  // can throw.
  TheSecrets() = Secrets();
  long rows = -1;
  jet::DBEngine().SetSystemDB(appDir + "/QXSYS.MDW");
  try {
    jet::Workspace ws = jet::DBEngine().CreateWorkspace("whole-run", "QXﾕｰｻﾞｰ", s.WorkgroupPassword);
    jet::Database db = ws.OpenDatabase(suiteDir + "/" + sample::InstalledListName(spec.customerNo, spec.edition), false,
                                       true, ConnectText(sample::ListPassword(s, spec.edition)));
    // Reached only when opening and reading succeed; otherwise rows keeps its -1 and the handler
    // stores the reason.
    rows = static_cast<long>(db.Select("SELECT * FROM T000").rows.size());
    db.Close();
  } catch (const std::exception& e) {
    error = e.what();
  }
  // Placed after the handler, so the path is reset whether or not the list opened.
  jet::DBEngine().SetSystemDB("");
  return rows;
}

}  // namespace qxd::test
