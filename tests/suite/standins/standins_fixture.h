// An installation in a temporary folder for the stand-ins of the suite's
// programs: the tool's folder "sys" with the stand-ins and a recording "qxd"
// (fake_qxd.cc), QX.ini (prefix "Tst<pid>", customer 123), QXsecret.ini with
// passwords made up for the run and QXSYS.MDW; the data folder "cd" with the
// list database 000000.mdb; the installed list 000123.mdb in the suite folder.
// The programs run as real processes on a hive of the test's own.
#pragma once

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "jet/jet.h"
#include "platform/text.h"
#include "settings/secrets.h"
#include "settings/user_settings.h"
#include "suite/qxdb/builders.h"
#include "tests/jet/jet_fixture.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace qxd::test {

class StandinsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prefix = "Tst" + std::to_string(getpid());
    app = prefix + "QX";
    std::filesystem::create_directories(appDir);
    std::filesystem::create_directories(data);
    Install(QXS_STANDIN, "QXS.EXE");
    Install(FAKE_QXD, "qxd");
    WriteFile(appDir + "/QX.ini", ToCp932("レジストリ=" + prefix + "\r\n顧客番号=123\r\n"));

    wgPassword = MadeUpPassword();
    listPassword = MadeUpPassword();
    const std::string secrets = appDir + "/QXsecret.ini";
    WriteFile(secrets, "WorkgroupPassword=" + wgPassword + "\r\nDbPasswordW=" + listPassword + "\r\n");
    chmod(secrets.c_str(), 0600);
    admin::CreateWorkgroupFile(appDir + "/QXSYS.MDW", MadeUpPassword(),
                               {{"QXﾕｰｻﾞｰ", wgPassword, {"Admins"}, false}});
    jet::DBEngine().SetSystemDB(appDir + "/QXSYS.MDW");
    ws = jet::DBEngine().CreateWorkspace("fixture", "QXﾕｰｻﾞｰ", wgPassword);
    list = admin::CreateListDatabase(ws, listPath, listPassword);
    installed = admin::CreateListDatabase(ws, installedPath, listPassword);
  }

  void TearDown() override {
    CloseDatabases();
    jet::DBEngine().SetSystemDB("");
  }

  // Copies a built program into the tool's folder (or to path) under name.
  void Install(const std::string& built, const std::string& name, const std::string& folder = "") {
    const std::string to = (folder.empty() ? appDir : folder) + "/" + name;
    std::filesystem::create_directories(std::filesystem::path(to).parent_path());
    std::filesystem::copy_file(built, to, std::filesystem::copy_options::overwrite_existing);
  }

  void ListRow(long seq, const std::string& folder, const std::string& file) {
    admin::AddRow(list, "T000", {{"L000", seq}, {"M014", folder}, {"M013", file}, {"L001", seq * 100}});
  }

  // Closes the fixture's databases: an open database has its lock file,
  // for which the programs wait.
  void CloseDatabases() {
    if (list.IsOpen()) list.Close();
    if (installed.IsOpen()) installed.Close();
  }

  // The recorded files of the installed list, "folder|file" in sequence order.
  std::vector<std::string> InstalledRows() {
    jet::Database db = ws.OpenDatabase(installedPath, false, true, ";PWD=" + listPassword + ";");
    std::vector<std::string> out;
    for (const auto& row : db.Select("SELECT M014, M013 FROM T000 ORDER BY L000").rows)
      out.push_back(row[0].ToText() + "|" + row[1].ToText());
    db.Close();
    return out;
  }

  // Starts program with args and the extra environment entries ("NAME=value").
  pid_t Start(const std::string& program, const std::vector<std::string>& args,
              const std::vector<std::string>& env = {}) {
    std::vector<std::string> strings{program};
    strings.insert(strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : strings) argv.push_back(s.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings(env);
    for (char** e = environ; *e; ++e) envStrings.emplace_back(*e);
    envStrings.push_back("QXD_USER_HIVE=" + hive);
    envStrings.push_back("FAKE_QXD_LOG=" + toolLog);
    std::vector<char*> envp;
    for (auto& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()), 0) << program;
    return pid;
  }

  // Waits for the end of pid (20 s at most): its exit status, -1 when killed or too slow.
  static int Finish(pid_t pid) {
    for (int i = 0; i < 2000; ++i) {
      int st = 0;
      if (waitpid(pid, &st, WNOHANG) == pid) return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
  }

  int RunToEnd(const std::string& program, const std::vector<std::string>& args,
               const std::vector<std::string>& env = {}) {
    return Finish(Start(program, args, env));
  }

  // The command texts the tool was started with, once there are at least n
  // (the stand-ins start it detached; 10 s at most).
  std::vector<std::string> ToolStarts(std::size_t n) {
    std::vector<std::string> lines;
    for (int i = 0; i < 1000; ++i) {
      lines = Lines(ReadFile(toolLog));
      if (lines.size() >= n) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return lines;
  }

  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
      const std::size_t end = text.find('\n', at);
      out.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
      if (end == std::string::npos) break;
      at = end + 1;
    }
    return out;
  }

  std::string Pending() { return GetSetting(app, "Mainte.Shosai", "Renzoku", "<none>"); }
  void SetPending(const std::string& word) { SaveSetting(app, "Mainte.Shosai", "Renzoku", word); }

  TempDir dir;
  std::string appDir = dir / "sys";
  std::string data = dir / "cd";
  std::string hive = dir / "hive.db";
  std::string toolLog = dir / "tool.log";
  std::string listPath = dir / "cd/000000.mdb";
  std::string installedPath = dir / "000123.mdb";
  ScopedEnv hiveEnv{"QXD_USER_HIVE", hive.c_str()};
  std::string prefix, app, wgPassword, listPassword;
  jet::Workspace ws;
  jet::Database list, installed;
};

}  // namespace qxd::test
