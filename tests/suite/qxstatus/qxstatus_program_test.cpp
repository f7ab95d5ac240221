// The qxstatus program's arguments and exit statuses.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace qxd::test {
namespace {

// Runs qxstatus with the argument text (through the shell: the test's own
// fixed texts only); its exit status and standard output.
int RunQxstatus(const std::string& args, std::string* out = nullptr) {
  const std::string command = std::string(QXSTATUS) + " " + args + " 2>/dev/null";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return -1;
  std::string text;
  char buf[512];
  while (const std::size_t n = fread(buf, 1, sizeof buf, p)) text.append(buf, n);
  const int st = pclose(p);
  if (out) *out = text;
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

TEST(QxstatusProgram, HelpAndUsageErrors) {
  std::string help;
  EXPECT_EQ(RunQxstatus("--help", &help), 0);
  EXPECT_NE(help.find("usage: qxstatus [--lines N] APPDIR"), std::string::npos);
  EXPECT_NE(help.find("Exit status: 0"), std::string::npos);
  for (const char* wrong : {"", "--lines", "--lines x /a", "--lines -1 /a", "/a /b", "--verbose /a"})
    EXPECT_EQ(RunQxstatus(wrong), 2) << wrong;
}

TEST(QxstatusProgram, AMissingInstallationIsNoReport) {
  std::string out;
  EXPECT_EQ(RunQxstatus("--lines 0 /nonexistent/qxstatus/sys", &out), 2);
  EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace qxd::test
