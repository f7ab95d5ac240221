/*
 * Checks starting programs and opening documents the way the Windows shell would, on real
 * processes. ShellOpen answers with a result code, Start with a process id or a RuntimeError. Most
 * tests run a probe script that writes its arguments and folder to a file beside itself, which
 * Output waits for and reads. Since started programs are detached, that file and /proc are how the
 * tests see what a program was given.
 */
#include "platform/shell.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "platform/error.h"
#include "platform/processes.h"
#include "tests/support/process_helpers.h"
#include "tests/support/temp_dir.h"

namespace qxd::test {
namespace {

// Writes what it was given beside itself ("<its path>.out"); with PROBE_WAIT
// set it then stays (as sleep) until killed.
constexpr const char* kProbe =
    "#!/bin/sh\n"
    "out=\"$0.out\"\n"
    "{\n"
    "  echo \"argc=$#\"\n"
    "  for a in \"$@\"; do printf 'arg=[%s]\\n' \"$a\"; done\n"
    "  printf 'cwd=%s\\n' \"$(pwd)\"\n"
    "} > \"$out.tmp\"\n"
    "/bin/mv \"$out.tmp\" \"$out\"\n"
    "if [ -n \"$PROBE_WAIT\" ]; then exec /bin/sleep 30; fi\n";

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program = dir / "Programs/Probe.EXE";
    WriteProgram(program, kProbe);
  }
  // What the probe at path wrote, once it has.
  std::string Output(const std::string& path) {
    const std::string out = path + ".out";
    // The probe renames its finished output into place, so a file that exists is complete.
    EXPECT_TRUE(WaitReal([&] { return std::filesystem::exists(out); })) << out;
    return ReadFile(out);
  }
  std::string Cwd() {
    char buf[PATH_MAX];
    return getcwd(buf, sizeof buf) ? buf : "";
  }

  TempDir dir;
  std::string program;
};

TEST_F(ShellTest, ParameterTextArrivesAsOneArgumentUntouched) {
  // No shell may take the text apart: quotes, $HOME, semicolons and a leading blank arrive as
  // typed. Empty text gives no argument at all, not an empty one.
  struct Case {
    std::string parameters;
    std::string expected;
  } cases[] = {
      {"s1 /media/cd rom", "argc=1\narg=[s1 /media/cd rom]\n"},
      {" zefiMaintenanceStart", "argc=1\narg=[ zefiMaintenanceStart]\n"},
      {"a\"b 'c' $HOME; echo x | y > z", "argc=1\narg=[a\"b 'c' $HOME; echo x | y > z]\n"},
      {"c6 /データ/ﾒﾝﾃﾅﾝｽ", "argc=1\narg=[c6 /データ/ﾒﾝﾃﾅﾝｽ]\n"},
      {"", "argc=0\n"},
  };
  for (const Case& c : cases) {
    // Otherwise Output would find the file of the previous case and return at once.
    std::filesystem::remove(program + ".out");
    // Results above 32 mean success, as with ShellExecute.
    EXPECT_GT(ShellOpen(program, c.parameters, show_state::kNormal), 32) << c.parameters;
    // The program starts in the caller's folder, not in its own.
    EXPECT_EQ(Output(program), c.expected + "cwd=" + Cwd() + "\n") << c.parameters;
  }
}

TEST_F(ShellTest, FileIsFoundWithoutRegardToCaseAndWithBackslashes) {
  EXPECT_EQ(ShellOpen(dir.Str() + "\\programs\\PROBE.exe", "x", show_state::kNormal), shell_result::kSuccess);
  // The probe names its output after the path it was started by, so finding it beside program
  // shows that the spelling on disk was used.
  EXPECT_NE(Output(program).find("arg=[x]"), std::string::npos);
}

TEST_F(ShellTest, ProgramRunsDetachedWithNothingInherited) {
  // Keeps the process alive as sleep, so that its /proc entry can be inspected.
  ScopedEnv wait("PROBE_WAIT", "1");
  const int leaked = open("/dev/zero", O_RDONLY);  // not close-on-exec
  ASSERT_GE(leaked, 0);
  ASSERT_GT(ShellOpen(program, "x", show_state::kNormal), 32);
  close(leaked);
  const long pid = SystemShell().LastStartedPid();
  ASSERT_GT(pid, 0);
  // Called only to wait until the probe has written; the text is not needed.
  Output(program);
  // Now it is sleep, with what the program was given.
  ASSERT_TRUE(WaitReal([&] { return ReadFile("/proc/" + std::to_string(pid) + "/comm") == "sleep\n"; }));
  const std::string proc = "/proc/" + std::to_string(pid);
  std::set<std::string> fds;
  for (const auto& e : std::filesystem::directory_iterator(proc + "/fd")) {
    fds.insert(e.path().filename().string());
    // A leaked descriptor would point to /dev/zero here, or add a fourth number to the set.
    EXPECT_EQ(std::filesystem::read_symlink(e.path()).string(), "/dev/null") << e.path();
  }
  EXPECT_EQ(fds, (std::set<std::string>{"0", "1", "2"}));
  EXPECT_EQ(std::filesystem::read_symlink(proc + "/cwd").string(), Cwd());
  // Not a child of this process, and in a session of its own.
  const std::string stat = ReadFile(proc + "/stat");
  long ppid = 0, pgrp = 0, session = 0;
  // The program name in brackets may itself hold blanks or brackets, so reading starts after the
  // last one. Adding 2 skips the bracket and the blank, and %*c skips the state letter.
  ASSERT_EQ(std::sscanf(stat.c_str() + stat.rfind(')') + 2, "%*c %ld %ld %ld", &ppid, &pgrp, &session), 3);
  EXPECT_NE(ppid, getpid());
  EXPECT_NE(session, getsid(0));
  // Ends the sleep, which would otherwise outlive the test.
  EXPECT_TRUE(ProcProcesses().Terminate(pid));
}

TEST_F(ShellTest, FailuresAnswerAsTheShellDoes) {
  WriteFile(dir / "Programs/NoRun.EXE", "MZ");                       // no execute bit
  // The literal is split after \x7f because the E would be read as another hex digit. The bytes
  // begin like an ELF header but have X in place of F.
  WriteProgram(dir / "Programs/Garbage.EXE", std::string("\x7f" "ELX\x01\x02", 6));  // not a program
  WriteProgram(dir / "Programs/Lost.EXE", "#!/nonexistent/sh\n");     // its interpreter is missing
  WriteFile(dir / "plain.txt", "x");
  // A missing file in an existing folder differs from a missing folder, and a plain file used as a
  // folder counts as the latter. A script whose interpreter is missing answers as if the script
  // itself were not found.
  struct Case {
    std::string file;
    long result;
  } cases[] = {
      {"", shell_result::kFileNotFound},
      {dir / "Programs/Missing.exe", shell_result::kFileNotFound},
      {dir / "NoFolder/QxS.exe", shell_result::kPathNotFound},
      {dir / "plain.txt/QxS.exe", shell_result::kPathNotFound},
      {dir / "Programs/norun.exe", shell_result::kAccessDenied},
      {dir / "Programs/garbage.exe", shell_result::kBadFormat},
      {dir / "Programs/lost.exe", shell_result::kFileNotFound},
  };
  for (const Case& c : cases) EXPECT_EQ(ShellOpen(c.file, "s1 x", show_state::kNormal), c.result) << c.file;
}

TEST_F(ShellTest, DocumentsFoldersAndAddressesGoToXdgOpen) {
  const std::string opener = dir / "bin/xdg-open";
  WriteProgram(opener, kProbe);
  WriteFile(dir / "Docs/Notes.TXT", "x");
  // Only this folder is searched, so the probe is found and not an installed xdg-open. The probe
  // therefore calls mv and sleep by their full paths.
  ScopedEnv path("PATH", (dir / "bin").c_str());
  struct Case {
    std::string file;
    // Files and folders arrive in their spelling on disk, a web address unchanged; the parameters
    // are dropped.
    std::string expected;  // the one argument xdg-open gets
  } cases[] = {
      {dir / "docs/notes.txt", dir / "Docs/Notes.TXT"},
      {dir / "DOCS", dir / "Docs"},
      {"http://127.0.0.1/support/support.htm", "http://127.0.0.1/support/support.htm"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(opener + ".out");
    EXPECT_EQ(ShellOpen(c.file, "ignored", show_state::kNormal), shell_result::kSuccess) << c.file;
    EXPECT_EQ(Output(opener), "argc=1\narg=[" + c.expected + "]\ncwd=" + Cwd() + "\n");
  }
}

TEST_F(ShellTest, WithoutXdgOpenADocumentHasNoHandler) {
  WriteFile(dir / "Notes.txt", "x");
  std::filesystem::create_directories(dir / "empty");
  // An empty folder as the whole search path hides an installed xdg-open.
  ScopedEnv path("PATH", (dir / "empty").c_str());
  EXPECT_EQ(ShellOpen(dir / "Notes.txt", "", show_state::kNormal), shell_result::kNoAssociation);
  EXPECT_EQ(ShellOpen("https://127.0.0.1/", "", show_state::kNormal), shell_result::kNoAssociation);
  // A program needs no handler.
  EXPECT_GT(ShellOpen(program, "", show_state::kNormal), 32);
}

TEST_F(ShellTest, StartGivesTheProcessIdOrRaises) {
  ScopedEnv wait("PROBE_WAIT", "1");
  const long pid = SystemShell().Start(dir / "programs/probe.exe", "x", show_state::kNormal);
  EXPECT_GT(pid, 0);
  EXPECT_EQ(pid, SystemShell().LastStartedPid());
  Output(program);
  EXPECT_NE(ProcState(pid), 0);
  EXPECT_TRUE(ProcProcesses().Terminate(pid));

  WriteFile(dir / "doc.txt", "x");
  // Gives 0 when nothing was raised, so a Start that wrongly succeeds fails the comparison.
  auto errorOf = [&](const std::string& file) {
    try {
      SystemShell().Start(file, "", show_state::kNormal);
    } catch (const RuntimeError& e) {
      return e.Number();
    }
    return 0L;
  };
  EXPECT_EQ(errorOf(dir / "missing.exe"), err::kFileNotFound);
  // Start does not pass a document on to a handler as ShellOpen does; it raises instead.
  EXPECT_EQ(errorOf(dir / "doc.txt"), err::kInvalidCall);
}

TEST(WebAddress, SchemesAreNotDrives) {
  EXPECT_TRUE(IsWebAddress("http://127.0.0.1/support/support.htm"));
  EXPECT_TRUE(IsWebAddress("HTTPS://x"));
  EXPECT_TRUE(IsWebAddress("ftp://x/y"));
  // A scheme counts even without the two slashes.
  EXPECT_TRUE(IsWebAddress("mailto:support@example.com"));
  EXPECT_FALSE(IsWebAddress("C:\\Tallyra\\sys\\QxS.exe"));
  // One letter before the colon is a drive, even with two slashes after it.
  EXPECT_FALSE(IsWebAddress("C://x"));
  EXPECT_FALSE(IsWebAddress("/opt/tallyra/sys/QxS.exe"));
  EXPECT_FALSE(IsWebAddress(""));
}

}  // namespace
}  // namespace qxd::test
