// The qxd-download program as a process on a temporary installation against a
// real FTP server on 127.0.0.1: what it fetches and says, its exit codes, the
// lock it holds for its whole run (a maintenance started meanwhile is
// refused), and what it leaves when it is stopped.
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "app/download_command.h"
#include "app/download_host.h"
#include "net/differential_download.h"
#include "tests/app/app_fixture.h"
#include "tests/net/ftp_server.h"
#include "tests/support/process_helpers.h"

namespace qxd::test {
namespace {

// Bytes that differ from file to file, so a mixed-up fetch shows.
std::string Bytes(const std::string& seed, std::size_t size) {
  // The same seed and size give the same bytes on every call, so a test can compare a fetched file
  // with what AddUpdate put on the server.
  std::string bytes(size, '\0');
  std::uint32_t x = 2166136261u;
  // The seed is hashed into the generator's start value; the arithmetic is unsigned, so overflow
  // simply wraps.
  for (char c : seed) x = (x ^ static_cast<unsigned char>(c)) * 16777619u;
  for (auto& b : bytes) {
    x = x * 1664525u + 1013904223u;
    // The top byte is taken because the low bits of a generator of this form repeat after a short
    // period.
    b = static_cast<char>(x >> 24);
  }
  return bytes;
}

// What Finish learned about one process. For a run on a terminal both output streams arrive mixed
// in out, and err stays empty.
struct Outcome {
  int code = -1;  // -1: still running at the time-out
  std::string out, err;
};

class DownloadCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    appDir = dir / "tallyra/sys";
    std::filesystem::create_directories(appDir);
    WriteInstallationSecrets(appDir);
    // The FTP account is appended to the secrets already written. StartServer reads it back
    // through Secret, so server and program agree on it without a second copy in the test.
    WriteFile(appDir + "/QXsecret.ini", ReadFile(appDir + "/QXsecret.ini") + "FtpUser=qxdaccount\r\nFtpPassword=" +
                                            MadeUpPassword(0, 4) + "pw\r\n");
    BuildSystemFiles(appDir);
    // The programs run from the installation as links, as an installation made from the build holds them.
    std::filesystem::create_symlink(QXD_DOWNLOAD_BIN, appDir + "/qxd-download");
    std::filesystem::create_symlink(QXD_BIN, appDir + "/qxd");
    // These set the hives for the test process itself, so that SaveSetting and GetSetting here
    // work on the same files as the programs started with env.
    hive = std::make_unique<ScopedEnv>("QXD_USER_HIVE", (dir / "user-hive.db").c_str());
    machine = std::make_unique<ScopedEnv>("QXD_MACHINE_HIVE", (dir / "machine-hive.db").c_str());
    // This is the whole environment of a started program: Start passes it to execve, so nothing of
    // the caller's own environment leaks in. The offscreen platform lets qxd run without a
    // display.
    env = {"QXD_USER_HIVE=" + (dir / "user-hive.db"), "QXD_MACHINE_HIVE=" + (dir / "machine-hive.db"),
           "QXD_COMMON_APPDATA_DIR=" + (dir / "appdata"), "QT_QPA_PLATFORM=offscreen", "LC_ALL=C.UTF-8",
           "HOME=" + dir.Str(), "PATH=/usr/bin:/bin"};
    root = dir / "ftp";
    // The two update folders differ only in the case of one letter. AddUpdate fills both, so a
    // program finds the updates under either spelling. Put takes the uploaded report.
    for (const char* folder : {"QxSaBun", "QxSabun", "Put"}) std::filesystem::create_directories(root + "/" + folder);
    down = dir / "down";
    std::filesystem::create_directories(down);
  }
  // Only processes that Finish did not reap are still listed, for instance after a failed ASSERT
  // or a time-out. They are killed and waited for here, before the temporary folder they work in
  // is destroyed.
  void TearDown() override {
    for (pid_t pid : running) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }

  // Returns the text between "key=" and the next line end: for FtpUser in "FtpUser=qxdaccount\r\n"
  // that is "qxdaccount". The key must be present, as the position is not checked. The file is
  // read anew on each call, so a changed secret shows at once.
  std::string Secret(const std::string& key) const {
    const std::string text = ReadFile(appDir + "/QXsecret.ini");
    const std::size_t at = text.find(key + "=") + key.size() + 1;
    return text.substr(at, text.find("\r\n", at) - at);
  }
  // A throttle above 0 slows the transfer, so that a test can act in the middle of a fetch. The
  // configuration is written after the server exists because its address is known only then. The
  // server keeps the account it was given here, even if a test changes the secrets file later.
  FtpTestServer& StartServer(long throttle = 0) {
    server = std::make_unique<FtpTestServer>(root, Secret("FtpUser"), Secret("FtpPassword"), throttle);
    WriteConfig(server->Address());
    return *server;
  }
  // Replaces QX.ini completely, in code page 932 with CRLF line ends. Only the public server is
  // named unless more adds lines; the in-house case of the argument test relies on that.
  void WriteConfig(const std::string& publicServer, const std::string& more = "") {
    WriteFile(appDir + "/QX.ini", ToCp932("顧客番号=123\r\n公開FTPサーバー=" + publicServer + "\r\n" + more));
  }
  std::string AddUpdate(const std::string& name, std::size_t size) {
    const std::string bytes = Bytes(name, size);
    for (const char* folder : {"QxSaBun", "QxSabun"}) WriteFile(root + "/" + folder + "/" + name, bytes);
    return bytes;
  }
  // Directory order is unspecified, hence the sort. Names that begin with a dot are listed too, so
  // an empty result also proves that no temporary file of a fetch was left.
  std::vector<std::string> Names(const std::string& folder) const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Starts a program of the installation; its output goes to files of the test (or a terminal).
  pid_t Start(const std::string& program, const std::vector<std::string>& args, bool terminal = false) {
    const std::string path = appDir + "/" + program;
    // Finish reads whichever files these name when it is called, which is the output of the latest
    // Start.
    outFile = dir / (program + ".out");
    errFile = dir / (program + ".err");
    // Runs in the child only and does not return. If execve fails, _exit ends the child with 127
    // without running the exit handlers or flushing the buffers inherited from the test process.
    auto exec = [&] {
      std::vector<char*> argv{const_cast<char*>(path.c_str())};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      std::vector<char*> envp;
      for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
      envp.push_back(nullptr);
      execve(path.c_str(), argv.data(), envp.data());
      _exit(127);
    };
    pid_t pid;
    if (terminal) {
      // The child gets the new terminal as its input, output and error stream, which is why
      // Outcome cannot separate the last two here.
      pid = forkpty(&ptyFd, nullptr, nullptr, nullptr);
      if (pid == 0) exec();
      // Without O_NONBLOCK the read loops in Finish would hang as soon as the program pauses its
      // output, and the time-out would never be checked.
      fcntl(ptyFd, F_SETFL, O_NONBLOCK);
    } else {
      pid = fork();
      if (pid == 0) {
        const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        dup2(err, 2);
        exec();
      }
    }
    running.push_back(pid);
    return pid;
  }
  // Polls until the process ends or the time is up. On a time-out the code stays -1 and the
  // process stays in running, so TearDown kills it.
  Outcome Finish(pid_t pid, bool terminal = false, int seconds = 90) {
    Outcome o;
    std::string seen;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
      if (terminal) {
        char buf[4096];
        // The terminal is drained while the program runs, since its buffer is small and a full one
        // would block the program.
        for (ssize_t n; (n = ::read(ptyFd, buf, sizeof buf)) > 0;) seen.append(buf, static_cast<std::size_t>(n));
      }
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        // Once reaped, the number may be given to an unrelated process, so TearDown must not find
        // it in the list.
        running.erase(std::remove(running.begin(), running.end(), pid), running.end());
        // An end by a signal is reported the way a shell does it: SIGTERM, number 15, gives 143.
        // That keeps it apart from the exit codes the program chooses itself.
        o.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // What the program wrote between the last read and its exit is still in the terminal's buffer,
    // so it is read once more before closing.
    if (terminal) {
      char buf[4096];
      for (ssize_t n; (n = ::read(ptyFd, buf, sizeof buf)) > 0;) seen.append(buf, static_cast<std::size_t>(n));
      o.out = seen;
      ::close(ptyFd);
    } else {
      o.out = ReadFile(outFile);
      o.err = ReadFile(errFile);
    }
    return o;
  }
  Outcome Download(const std::vector<std::string>& args) { return Finish(Start("qxd-download", args)); }

  std::string RunLog() const {
    std::string all;
    // All seven numbered logs are joined, so a test need not know which one the program wrote to.
    // The folder is new for each test, so no older text can match.
    for (int day = 1; day <= 7; ++day) {
      const std::string path = dir / ("appdata/Norvale/メンテナンス/QX/QXD/QXD" + std::to_string(day) + ".log");
      if (std::filesystem::exists(path)) all += FromCp932(ReadFile(path));
    }
    return all;
  }

  // Members are destroyed in reverse order, so with dir declared first the server stops and the
  // environment is restored before the folder is removed.
  TempDir dir;
  std::string appDir, root, down, outFile, errFile;
  std::vector<std::string> env;
  std::vector<pid_t> running;
  std::unique_ptr<FtpTestServer> server;
  std::unique_ptr<ScopedEnv> hive, machine;
  int ptyFd = -1;
};

TEST_F(DownloadCommandTest, FetchesWhatIsNewReportsEachFileAndKeepsTheFolder) {
  // With 0012 as the last number, 0011 and 0012 are old, while 0013 and sys0014 count as new; the
  // prefix does not matter.
  SaveSetting("QX", "Mainte", "Mainte.LastNo", "0012");
  AddUpdate("0011.lzh", 100);
  AddUpdate("0012.lzh", 100);
  const std::string b13 = AddUpdate("0013.lzh", 250000);
  const std::string b14 = AddUpdate("sys0014.lzh", 1999);
  WriteFile(down + "/sys0014.lzh", b14);  // already there: not fetched again
  StartServer();

  const Outcome o = Download({"--folder", down});
  EXPECT_EQ(o.code, download_exit::kDone) << o.out << o.err;
  EXPECT_EQ(Names(down), (std::vector<std::string>{"0013.lzh", "sys0014.lzh"}));
  EXPECT_EQ(ReadFile(down + "/0013.lzh"), b13);
  EXPECT_NE(o.out.find("new on the server: 2 files, 251.0 kB\n"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("fetched 0013.lzh (250.0 kB)\n"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("already in the folder: sys0014.lzh\n"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("qxd-download: 0 done\n"), std::string::npos) << o.out;
  EXPECT_EQ(o.out.find('\r'), std::string::npos) << "no progress line without a terminal";
  EXPECT_EQ(o.err, "");
  // The report reached the server and no report file stays in the tool's folder.
  EXPECT_EQ(Names(root + "/Put").size(), 1u);
  for (const std::string& name : Names(appDir)) EXPECT_NE(name.rfind("Us", 0), 0u) << name;
  // The folder is kept for the next download, as after the transfer window; the lock is free again.
  EXPECT_EQ(GetSetting("QX", "Mainte", "Mainte.Dir", ""), down + "/");
  EXPECT_EQ(LockHolder(appDir, "Maintenance"), "");
  EXPECT_NE(RunLog().find("[qxd-download]終了 0 done"), std::string::npos) << RunLog();

  // The folder now comes from the setting.
  const Outcome again = Download({});
  // Both files are in the folder by now, yet the result is done and not up to date: what is new
  // follows from the last number, not from the folder's contents.
  EXPECT_EQ(again.code, download_exit::kDone) << again.out << again.err;
  EXPECT_NE(again.out.find("already in the folder: 0013.lzh\n"), std::string::npos) << again.out;
}

TEST_F(DownloadCommandTest, NothingNewIsUpToDate) {
  // An update whose number equals the last one is not new, and a name that is no update, such as
  // readme.txt, is passed over.
  SaveSetting("QX", "Mainte", "Mainte.LastNo", "0012");
  AddUpdate("0012.lzh", 100);
  AddUpdate("readme.txt", 100);
  StartServer();
  const Outcome o = Download({"--folder", down, "--server", "public"});
  EXPECT_EQ(o.code, download_exit::kUpToDate) << o.out << o.err;
  EXPECT_NE(o.out.find(kUpToDateMessage), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("qxd-download: 4 up to date\n"), std::string::npos) << o.out;
  EXPECT_TRUE(Names(down).empty());
  EXPECT_EQ(LockHolder(appDir, "Maintenance"), "");
}

TEST_F(DownloadCommandTest, ServerFailuresEndFailedWithTheErrorLinesAndTheLockFree) {
  AddUpdate("0001.lzh", 100);
  StartServer();
  struct Case {
    const char* what;
    std::string address;
    std::string password;  // "" keeps the right one
  };
  const Case cases[] = {
      {"nothing listens", "127.0.0.1:" + std::to_string(UnusedPort()), ""},
      {"a wrong password", server->Address(), "wrong"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteConfig(c.address);
    const std::string secrets = ReadFile(appDir + "/QXsecret.ini");
    if (!c.password.empty()) {
      std::string changed = secrets;
      // 12 is the length of "FtpPassword=". Only the value is replaced, and only in the program's
      // file, so the running server still expects the right password.
      changed.replace(changed.find("FtpPassword=") + 12, Secret("FtpPassword").size(), c.password);
      WriteFile(appDir + "/QXsecret.ini", changed);
    }
    const Outcome o = Download({"--folder", down});
    // Restored before the checks, because the Secret call below must return the real password for
    // the search in the error text to mean anything.
    WriteFile(appDir + "/QXsecret.ini", secrets);
    EXPECT_EQ(o.code, download_exit::kFailed) << o.out << o.err;
    EXPECT_NE(o.err.find("通信ｴﾗｰ ErrorCode: "), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("qxd-download: 1 failed\n"), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find(Secret("FtpPassword")), std::string::npos);
    EXPECT_TRUE(Names(down).empty());
    EXPECT_EQ(LockHolder(appDir, "Maintenance"), "");
  }
}

TEST_F(DownloadCommandTest, TheLockHeldByAMaintenanceOrAnotherDownloadEndsLockedWithoutConnecting) {
  AddUpdate("0001.lzh", 100);
  StartServer();
  const std::pair<const char*, const char*> holders[] = {
      {"Maintenance", "(a maintenance runs)"},
      {"Download", "(a download runs: "},
      {"QXS", "(another program of the suite holds it)"}};
  for (const auto& [holder, why] : holders) {
    SCOPED_TRACE(holder);
    // The lock row is always "Maintenance"; what varies is the holder's name written in it, from
    // which the program derives the reason it prints.
    TakeLockAs(appDir, "Maintenance", holder);
    const Outcome o = Download({"--folder", down});
    EXPECT_EQ(o.code, download_exit::kLocked) << o.out << o.err;
    EXPECT_NE(o.err.find(std::string("is held by \"") + holder + "\" " + why), std::string::npos) << o.err;
    EXPECT_EQ(LockHolder(appDir, "Maintenance"), holder);
    // The log grows over all three cases, so a login attempt in any of them would fail this check
    // from then on.
    EXPECT_EQ(server->Log().find("USER"), std::string::npos) << server->Log();
    EXPECT_TRUE(Names(down).empty());
    // Freed again for the next case, as its holder would.
    std::string error;
    LoadSecrets(appDir, error);
    // The workgroup file is set before the workspace is created with its password, and LoadSecrets
    // has to come first to supply both passwords.
    jet::DBEngine().SetSystemDB(appDir + "/QXSYS.MDW");
    jet::Workspace ws = jet::DBEngine().CreateWorkspace("probe", "QXﾕｰｻﾞｰ", TheSecrets().WorkgroupPassword);
    jet::Database db =
        ws.OpenDatabase(appDir + "/QXSYS.MDB", false, false, ConnectText(TheSecrets().DbPassword.at('S')));
    LockRowRelease(db, "Maintenance", holder);
    db.Close();
    // The engine setting and the secrets are shared by the whole test process, so both are put
    // back to empty for the next case.
    jet::DBEngine().SetSystemDB("");
    TheSecrets() = Secrets();
  }
}

TEST_F(DownloadCommandTest, WrongArgumentsAndMissingSettings) {
  StartServer();
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int code;
    const char* err;
  };
  // Only the path is made; the folder is left uncreated on purpose.
  const std::string missing = dir / "no such folder";
  const Case cases[] = {
      {"unknown option", {"--fast"}, download_exit::kUsage, "unknown argument --fast"},
      {"bad server", {"--server", "private"}, download_exit::kUsage, "--server takes public or in-house"},
      {"value missing", {"--folder"}, download_exit::kUsage, "--folder needs a value"},
      {"the default folder, not there", {}, download_exit::kFailed, "tallyra/Mainte/ does not exist"},
      {"a folder that is not there", {"--folder", missing}, download_exit::kFailed, "does not exist"},
      {"no in-house server in QX.ini", {"--server=in-house", "--folder", down}, download_exit::kFailed,
       "社内FTPサーバー"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome o = Download(c.args);
    EXPECT_EQ(o.code, c.code) << o.out << o.err;
    EXPECT_NE(o.err.find(c.err), std::string::npos) << o.err;
  }
  // Help ends with 0, the same code as a finished download, and its text lists the exit codes.
  const Outcome help = Download({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("  4  up to date"), std::string::npos) << help.out;
  EXPECT_EQ(LockHolder(appDir, "Maintenance"), "");
}

TEST_F(DownloadCommandTest, OnATerminalOneProgressLineIsRedrawn) {
  AddUpdate("0001.lzh", 2000);
  AddUpdate("0002.lzh", 3000);
  StartServer();
  const Outcome o = Finish(Start("qxd-download", {"--folder", down}, /*terminal=*/true), /*terminal=*/true);
  EXPECT_EQ(o.code, download_exit::kDone) << o.out;
  // 2000 and 3000 bytes make the 5.0 kB. The expected text stops before the speed, which differs
  // from run to run.
  EXPECT_NE(o.out.find("\rfiles 2/2  5.0 kB of 5.0 kB  "), std::string::npos) << o.out;
  // This sequence erases to the end of the line, so a shorter progress line leaves no remains of a
  // longer one.
  EXPECT_NE(o.out.find("\x1b[K"), std::string::npos) << o.out;
  EXPECT_EQ(o.out.find("fetched 0001.lzh"), std::string::npos) << "no per-file lines on a terminal";
  // No line feed is expected here, unlike in the tests without a terminal, because a terminal
  // turns it into a carriage return and line feed.
  EXPECT_NE(o.out.find("qxd-download: 0 done"), std::string::npos) << o.out;
}

// A fetch under way: the temporary file of the name has begun to fill.
bool FetchUnderWay(const std::string& folder, const std::string& name) {
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    const std::string n = e.path().filename().string();
    // The temporary name is a dot, the file name, another dot and a suffix, for example
    // ".0001.lzh." and more. A size above 0 shows that data has arrived and not merely that the
    // file was opened.
    if (n.rfind("." + name + ".", 0) == 0 && std::filesystem::file_size(e.path()) > 0) return true;
  }
  return false;
}

TEST_F(DownloadCommandTest, AMaintenanceStartedDuringTheDownloadIsRefusedAndTheDownloadCompletes) {
  const std::string bytes = AddUpdate("0001.lzh", 1500000);
  StartServer(300000);
  Hive(dir / "machine-hive.db").WriteText("SOFTWARE\\norvale\\QX\\INI", "ﾀﾞｳﾝﾛｰﾄﾞﾒﾝﾃﾅﾝｽ", "0");
  Hive(dir / "machine-hive.db").WriteText("SOFTWARE\\norvale\\QX\\INI", "ﾒﾝﾃﾅﾝｽ実行", "1");
  const pid_t download = Start("qxd-download", {"--folder", down});
  // An ASSERT, because the rest of the test means nothing unless the download is in the middle of
  // its fetch and holds the lock.
  ASSERT_TRUE(WaitReal([&] { return FetchUnderWay(down, "0001.lzh"); }, 30000));
  EXPECT_EQ(LockHolder(appDir, "Maintenance"), "Download");

  // The scheduler's start of a maintenance meanwhile: result 2, nothing started, the lock left as it is.
  const std::string cd = dir / "cd";
  std::filesystem::create_directories(cd);
  // While the server is paused the download cannot finish, however long the two refused programs
  // take. It must be resumed before the download is waited for.
  server->Pause();
  const Outcome maintenance = Finish(Start("qxd", {"-5", cd}));
  // The process ends with 1, while the result it stores for the schedule begins with 2; the two
  // are separate values.
  EXPECT_EQ(maintenance.code, 1) << maintenance.err;
  EXPECT_EQ(GetSetting("QX", "mainte", "mainte.schedule", "").substr(0, 2), "2;");
  EXPECT_NE(RunLog().find("[Mainﾀｽｸｽｹｼﾞｭｰﾗﾓｰﾄﾞ]ﾃﾞｰﾀﾀﾞｳﾝﾛｰﾄﾞ中 終了("), std::string::npos) << RunLog();
  // A refused program must not release a lock it does not hold; the same check after the download
  // ends finds it free.
  EXPECT_EQ(LockHolder(appDir, "Maintenance"), "Download");
  // A second download meanwhile: locked.
  const Outcome second = Download({"--folder", dir / "cd"});
  EXPECT_EQ(second.code, download_exit::kLocked) << second.err;
  server->Resume();

  const Outcome o = Finish(download);
  EXPECT_EQ(o.code, download_exit::kDone) << o.out << o.err;
  EXPECT_EQ(ReadFile(down + "/0001.lzh"), bytes);
  EXPECT_EQ(LockHolder(appDir, "Maintenance"), "");
}

TEST_F(DownloadCommandTest, StoppedBySignalItGivesTheLockBackAndLeavesNoPartFile) {
  AddUpdate("0001.lzh", 3000000);
  StartServer(300000);
  const pid_t download = Start("qxd-download", {"--folder", down});
  ASSERT_TRUE(WaitReal([&] { return FetchUnderWay(down, "0001.lzh"); }, 30000));
  // Sent only once the temporary file has content, so there is both a lock and a partial file to
  // tidy up.
  kill(download, SIGTERM);
  const Outcome o = Finish(download, false, 30);
  // An exit code of its own, and not 143, shows that the program caught the signal and ended in
  // its normal way.
  EXPECT_EQ(o.code, download_exit::kFailed) << o.out << o.err;
  EXPECT_NE(o.err.find("qxd-download: interrupted"), std::string::npos) << o.err;
  EXPECT_TRUE(Names(down).empty());
  EXPECT_EQ(LockHolder(appDir, "Maintenance"), "");
}

TEST(DownloadProgress, SizesAndTheProgressLine) {
  // Units step at powers of 1000, and the pairs sit on both sides of the steps: 999 is still in
  // bytes, 1000 is already 1.0 kB. Gigabytes get two decimals, the smaller units one.
  const std::pair<std::int64_t, const char*> sizes[] = {
      {0, "0 B"}, {999, "999 B"}, {1000, "1.0 kB"}, {999949, "999.9 kB"}, {1000000, "1.0 MB"},
      {1500000000, "1.50 GB"}};
  for (const auto& [bytes, text] : sizes) EXPECT_EQ(SizeText(bytes), text) << bytes;
  DownloadProgress p;
  p.filesDone = 1;
  p.filesTotal = 3;
  p.bytesDone = 24000;
  p.bytesTotal = 36000;
  // As long as no speed is set the line shows a dash in its place, and an empty name adds nothing
  // after it.
  EXPECT_EQ(ProgressLine(p), "files 1/3  24.0 kB of 36.0 kB  -");
  p.bytesPerSecond = 1200000;
  p.name = "0412.lzh";
  EXPECT_EQ(ProgressLine(p), "files 1/3  24.0 kB of 36.0 kB  1.2 MB/s  0412.lzh");
}

}  // namespace
}  // namespace qxd::test
