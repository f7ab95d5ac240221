// An installation in a temporary folder for the tests of the database parts:
// the tool's folder "sys" with QXsecret.ini (passwords made up for the run),
// QXSYS.MDW with the user "QXﾕｰｻﾞｰ" in "Admins", and QXSYS.MDB with its tables
// and the locks "Maintenance" and "Download".
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "db/session.h"
#include "log/run_state.h"
#include "platform/text.h"
#include "settings/secrets.h"
#include "settings/secrets_file.h"
#include "suite/qxdb/builders.h"
#include "tests/jet/jet_fixture.h"
#include "tests/support/made_up_secrets.h"
#include "tests/support/fake_clock.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_dir.h"

namespace qxd::test {

// Writes QXsecret.ini into appDir with fresh passwords and loads it.
inline void WriteSecrets(const std::string& appDir) { WriteAndLoadMadeUpSecrets(appDir); }

// Starts db_worker with args and waits until it prints "ready"; its pid.
inline pid_t StartWorker(const std::vector<std::string>& args) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(DB_WORKER));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(DB_WORKER, argv.data());
    _exit(127);
  }
  close(fds[1]);
  char c;
  std::string line;
  while (read(fds[0], &c, 1) == 1 && c != '\n') line += c;
  close(fds[0]);
  if (line != "ready") ADD_FAILURE() << "worker did not start: " << line;
  return pid;
}

// Kills a worker at once.
inline void KillWorker(pid_t pid) {
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

class DbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRunState();
    ResetDbSession();
    appDir = dir / "sys";
    std::filesystem::create_directories(appDir);
    std::filesystem::create_directories(dir / "log");
    qxd::Run().AppDir = appDir;
    qxd::Run().LogDir = dir / "log";
    WriteSecrets(appDir);
    const auto& s = TheSecrets();
    admin::CreateWorkgroupFile(appDir + "/QXSYS.MDW", MadeUpPassword(6, 4),
                               {{"QXﾕｰｻﾞｰ", s.WorkgroupPassword, {"Admins"}, false}, {"Guest", "", {}, false}});
    jet::DBEngine().SetSystemDB(appDir + "/QXSYS.MDW");
    ws = jet::DBEngine().CreateWorkspace("fixture", "QXﾕｰｻﾞｰ", s.WorkgroupPassword);
    admin::CreateSystemDatabase(ws, appDir + "/QXSYS.MDB", s.DbPassword.at('S'), {"Maintenance", "Download"}).Close();
    jet::DBEngine().SetSystemDB("");
  }

  void TearDown() override {
    ResetDbSession();
    TheSecrets() = Secrets();
    jet::DBEngine().SetSystemDB("");
    ResetRunState();
  }

  std::string Pwd(char letter) const { return TheSecrets().DbPassword.at(letter); }
  std::string Connect(char letter) const { return ConnectText(Pwd(letter)); }

  // The session as start-up makes it.
  void StartSession() {
    std::string msg;
    ASSERT_EQ(StartDatabaseSession(msg), 0) << msg;
  }

  // The run log of today (the weekday file).
  std::string RunLogText() const { return FromCp932(ReadFile(dir / "log/QXD1.log")); }

  TempDir dir;
  std::string appDir;
  FakeClock clock;
  ScriptedDialogs dialogs;
  jet::Workspace ws;  // "QXﾕｰｻﾞｰ", for building fixtures
};

}  // namespace qxd::test
