// The admin tool qxreg run as a real program, and several real processes
// writing one hive at the same moment.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "settings/hive.h"
#include "settings/machine_values.h"
#include "tests/settings/settings_fixture.h"

// Passed to posix_spawn below so that the child processes get this process's environment. It must
// be declared outside the namespaces to name the C library's variable.
extern char** environ;

namespace qxd::test {
namespace {

// The code stays -1 when the command could not be started or did not exit normally, which no
// expected code equals.
struct Result {
  int code = -1;
  std::string out;
};

// Runs qxreg with args (each quoted for the shell), capturing standard output and error.
Result Qxreg(const std::vector<std::string>& args) {
  std::string cmd = QXREG_PATH;
  for (const auto& a : args) {
    std::string q = "'";
    // A single quote cannot be escaped inside single quotes, so it closes the quoting, adds an
    // escaped quote and opens it again: a'b becomes 'a'\''b'.
    for (char c : a) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    cmd += " " + q + "'";
  }
  // Error messages go to the same pipe, so tests find them in out together with normal output.
  cmd += " 2>&1";
  Result r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  std::size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  int status = pclose(p);
  // pclose gives a wait status, not an exit code, so the code has to be taken out of it.
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

class QxregTest : public SettingsTest {};

TEST_F(QxregTest, HelpDescribesTheCommands) {
  Result r = Qxreg({"--help"});
  EXPECT_EQ(r.code, 0);
  for (const char* word : {"query", "add", "delete-value", "delete-key", "--machine", "--user", "REG_DWORD"})
    EXPECT_NE(r.out.find(word), std::string::npos) << word;
  // A missing command and an unknown one both count as usage errors, code 2.
  EXPECT_EQ(Qxreg({}).code, 2);
  EXPECT_EQ(Qxreg({"frobnicate", "K"}).code, 2);
}

TEST_F(QxregTest, WrongArgumentsAreUsageErrorsInEnglish) {
  const std::string other = dir / "other.db";
  // Covers a hive chosen twice, repeated, empty or unknown options, a type given to a query, a
  // missing value and the deletion of the root. Most rows name a file that does not exist, so that
  // its creation would show.
  const std::vector<std::vector<std::string>> wrong = {
      {"--user", "--machine", "add", "A\\B", "n", "v"},
      {"--machine", "--user", "add", "A\\B", "n", "v"},
      {"--hive", other, "--user", "add", "A\\B", "n", "v"},
      {"--hive", other, "--hive", other, "add", "A\\B", "n", "v"},
      {"--hive", "", "add", "A\\B", "n", "v"},
      {"--hive", other, "add", "A\\B", "n", "1", "--type", "REG_DWORD", "--type", "REG_SZ"},
      {"--hive", other, "add", "A\\B", "n", "v", "--type", ""},
      {"--hive", other, "add", "A\\B", "n", "v", "--type", "REG_BINARY"},
      {"--hive", other, "query", "A\\B", "--type", "REG_SZ"},
      {"--hive", other, "add", "A\\B", "n"},
      {"--hive", other, "--bogus", "query", "A"},
      {"--hive", other, "delete-key", "\\"},
  };
  for (const auto& args : wrong) {
    std::string shown;
    for (const auto& a : args) shown += a + " ";
    SCOPED_TRACE(shown);
    const Result r = Qxreg(args);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.out.find("(qxreg --help shows the usage)"), std::string::npos) << r.out;
    // The unsigned type matters: where char is signed, a byte above 0x7F would be negative and
    // pass the comparison.
    for (unsigned char c : r.out) ASSERT_LT(c, 0x80) << r.out;  // English only
  }
  // Wrong arguments must be refused before a hive is opened for writing, since that would leave a
  // file behind.
  EXPECT_FALSE(std::filesystem::exists(other));
  EXPECT_FALSE(std::filesystem::exists(userHive));
  EXPECT_FALSE(std::filesystem::exists(machineHive));
  // The help is English too.
  EXPECT_NE(Qxreg({"--help"}).out.find("usage: qxreg"), std::string::npos);
}

TEST_F(QxregTest, MachineValuesWrittenByTheToolAreReadByRegGetValue) {
  const std::string key = "SOFTWARE\\norvale\\QX\\INI\\";
  EXPECT_EQ(Qxreg({"--machine", "add", key, "ﾒﾝﾃﾅﾝｽ実行", "1"}).code, 0);
  // Hexadecimal input is accepted: 0x1F is 31, which RegGetValue pads to 00031 and the tool's own
  // query prints as plain 31.
  EXPECT_EQ(Qxreg({"--machine", "add", key, "Count", "0x1F", "--type", "REG_DWORD"}).code, 0);
  EXPECT_EQ(RegGetValue(HKEY_LOCAL_MACHINE, key, "ﾒﾝﾃﾅﾝｽ実行", kRegText, "x"), "1");
  EXPECT_EQ(RegGetValue(HKEY_LOCAL_MACHINE, key, "count", kRegNumber, "x"), "00031");
  // The machine hive keeps a rollback journal, so readers need no write access.
  Hive h(machineHive, HiveOptions{true, false, -1});
  EXPECT_EQ(Qxreg({"--machine", "query", key, "COUNT"}).out, "31\n");

  // A query of a key prints the key and its direct subkeys, in their stored spelling whatever the
  // case asked for; INI lies one level deeper and is not listed.
  Result list = Qxreg({"--machine", "query", "software\\NORVALE"});
  EXPECT_EQ(list.code, 0);
  EXPECT_EQ(list.out, "SOFTWARE\\norvale\nSOFTWARE\\norvale\\QX\n");

  // The first deletion succeeds with 0, the second finds nothing and gives 1.
  EXPECT_EQ(Qxreg({"--machine", "delete-value", key, "count"}).code, 0);
  EXPECT_EQ(Qxreg({"--machine", "delete-value", key, "count"}).code, 1);
  // Deletes two levels above the key in use, so the query and the read below show that the whole
  // subtree went.
  EXPECT_EQ(Qxreg({"--machine", "delete-key", "SOFTWARE\\norvale"}).code, 0);
  EXPECT_EQ(Qxreg({"--machine", "query", key}).code, 1);
  EXPECT_EQ(RegGetValue(HKEY_LOCAL_MACHINE, key, "ﾒﾝﾃﾅﾝｽ実行", kRegText, "gone"), "gone");
}

TEST_F(QxregTest, BadArgumentsAndBadHivesAreReportedNotCrashed) {
  struct Case {
    std::vector<std::string> args;
    int code;
  };
  WriteFile(dir / "damaged.db", std::string(2048, '\x5a'));
  const std::string damaged = dir / "damaged.db";
  // Code 2 stands for wrong arguments, 1 for something not found and 3 for a hive that cannot be
  // used. The numbers -1 and 4294967296 lie just outside the unsigned 32-bit range on either side.
  const Case cases[] = {
      {{"add", "K", "n", "-1", "--type", "REG_DWORD"}, 2},
      {{"add", "K", "n", "4294967296", "--type", "REG_DWORD"}, 2},
      {{"add", "K", "n", "12x", "--type", "REG_DWORD"}, 2},
      {{"add", "K", "n", "1", "--type", "REG_BINARY"}, 2},
      {{"add", "K", "n"}, 2},
      {{"add", "A\\\\B", "n", "1"}, 2},
      {{"delete-key", "\\"}, 2},
      {{"query", "K", "--type", "REG_SZ"}, 2},
      {{"--hive"}, 2},
      {{"query", "Nothing"}, 1},
      {{"--hive", damaged, "query", "K"}, 3},
      {{"--hive", damaged, "add", "K", "n", "1"}, 3},
      {{"--hive", dir / "damaged.db/sub/x.db", "add", "K", "n", "1"}, 3},
  };
  for (const auto& c : cases) {
    Result r = Qxreg(c.args);
    EXPECT_EQ(r.code, c.code) << c.args.front() << ": " << r.out;
    EXPECT_NE(r.out.find("qxreg: "), std::string::npos) << r.out;
  }
  // A leading zero does not mean octal: the query further down expects 10, not 8.
  EXPECT_EQ(Qxreg({"add", "K", "n", "010", "--type", "REG_DWORD"}).code, 0);
  // A database that is no hive is not turned into one; a folder is no hive file.
  const std::string suiteDb = dir / "QXSYS.MDB";
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(suiteDb.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE S000(A000 TEXT)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  // Taken after SQLite has closed the file, so any later difference comes from the tool.
  const std::string before = ReadFile(suiteDb);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--hive", suiteDb, "add", "A\\B", "n", "v"}, {"--hive", suiteDb, "query", "A"},
        {"--hive", suiteDb, "delete-key", "A"}}) {
    const Result r = Qxreg(args);
    EXPECT_EQ(r.code, 3) << r.out;
    // Exit code 3 covers several failures; the number in brackets tells a database that is no
    // hive, 57, from a folder, 75.
    EXPECT_NE(r.out.find("[57]"), std::string::npos) << r.out;
  }
  EXPECT_EQ(ReadFile(suiteDb), before);
  std::filesystem::create_directory(dir / "folder");
  // Here add gets a key alone, and code 3 shows that it is the folder that is refused, not the
  // arguments.
  for (const char* command : {"query", "add"}) {
    const Result r = Qxreg({"--hive", dir / "folder", command, "K"});
    EXPECT_EQ(r.code, 3) << r.out;
    EXPECT_NE(r.out.find("[75]"), std::string::npos) << r.out;
  }
  // Text that is not UTF-8 is refused, not stored.
  EXPECT_EQ(Qxreg({"add", "K", "bad", "\xff\xfe"}).code, 2);
  // Code 1, not found, proves that the refused text left no value behind.
  EXPECT_EQ(Qxreg({"query", "K", "bad"}).code, 1);
  EXPECT_EQ(Qxreg({"query", "K", "n"}).out, "10\n");
  // After "--" a leading dash no longer marks an option, so "-x" is stored as the value.
  EXPECT_EQ(Qxreg({"add", "K", "dash", "--", "-x"}).code, 0);
  EXPECT_EQ(Qxreg({"query", "K", "dash"}).out, "-x\n");
}

// Several processes, each writing its own keys and its own values of one shared
// key, many times and all at once: every write is kept.
TEST_F(QxregTest, ProcessesWritingOneHiveAtOnceLoseNothing) {
  constexpr int kProcesses = 4;
  constexpr int kWrites = 25;
  std::vector<pid_t> pids;
  for (int p = 0; p < kProcesses; ++p) {
    // Each pair of backslashes that reaches the script becomes one inside the shell's double
    // quotes, so process 2 in round 3 writes the key Software\Load\P2\K3 and the shared value
    // P2-3. A failed write ends the script with 1 and is seen by the parent.
    std::string script = "i=0; while [ $i -lt " + std::to_string(kWrites) + " ]; do " + QXREG_PATH +
                         " add \"Software\\\\Load\\\\P" + std::to_string(p) + "\\\\K$i\" v \"$i\" || exit 1; " +
                         QXREG_PATH + " add \"Software\\\\Load\\\\Shared\" \"P" + std::to_string(p) +
                         "-$i\" \"$i\" --type REG_DWORD || exit 1; i=$((i+1)); done";
    // The list must end with a null pointer. The pointer into script is valid only while that
    // string lives, which covers the call below.
    const char* argv[] = {"/bin/sh", "-c", script.c_str(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    pids.push_back(pid);
  }
  // Waiting starts only after all processes have been started; waiting inside the first loop would
  // run them one after another.
  for (pid_t pid : pids) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  Hive h(userHive);
  // The names differ by process and round, so 4 * 25 = 100 values must be there; a smaller count
  // means that a write was lost.
  EXPECT_EQ(h.Values("Software\\Load\\Shared").size(), static_cast<std::size_t>(kProcesses * kWrites));
  for (int p = 0; p < kProcesses; ++p) {
    EXPECT_EQ(h.SubKeys("Software\\Load\\P" + std::to_string(p)).size(), static_cast<std::size_t>(kWrites));
    // The counts alone would miss a value stored under the wrong name, so each number and text is
    // compared with its round.
    for (int i = 0; i < kWrites; ++i) {
      std::string name = "P" + std::to_string(p) + "-" + std::to_string(i);
      auto shared = h.Read("Software\\Load\\Shared", name);
      ASSERT_TRUE(shared) << name;
      EXPECT_EQ(shared->number, static_cast<std::uint32_t>(i));
      auto own = h.Read("Software\\Load\\P" + std::to_string(p) + "\\K" + std::to_string(i), "v");
      ASSERT_TRUE(own) << name;
      EXPECT_EQ(own->text, std::to_string(i));
    }
  }
}

}  // namespace
}  // namespace qxd::test
