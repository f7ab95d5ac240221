/*
 * Checks how configuration text and files become ConfigValues and then the run state. Text cases
 * go straight to ReadConfigText; file cases write into a temporary folder and go through
 * ReadConfigFiles, some of them on to ApplyConfig. Unknown keys show up as dialog reports,
 * unusable values in rejected and unreadable files in unreadable. The run state is global, so the
 * fixture resets it before and after each test.
 */
#include "settings/config_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "log/run_state.h"
#include "platform/text.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_dir.h"

namespace qxd {
namespace {

// The two report texts differ in module and number, so a test also sees which kind of file the
// reader took the text for.
const std::string kMainReport = "予期しない select 文です。[qxdmodu] 4 (main) ftx0 = ";
const std::string kSystemReport = "予期しない select 文です。[qxmodu] 12 (main) ftx0 = ";

// Lines in CP932 joined by CR LF, as the suite writes the files.
std::string Cp932Lines(std::initializer_list<std::string> lines, bool finalEnd = true) {
  std::string out;
  for (const auto& l : lines) out += ToCp932(l) + "\r\n";
  // Takes the last CR LF off again, two bytes, to give a file whose last line has no end.
  if (!finalEnd && !out.empty()) out.resize(out.size() - 2);
  return out;
}

class ConfigFiles : public ::testing::Test {
 protected:
  void SetUp() override { ResetRunState(); }
  void TearDown() override { ResetRunState(); }
  test::ScriptedDialogs dialogs;
  test::TempDir dir;
};

TEST_F(ConfigFiles, EntriesOfMainFile) {
  struct Case {
    const char* name;
    std::string text;
    std::string prefix;
    std::vector<std::string> reports;
  };
  // Keys are compared exactly, so a trailing blank or half-width spelling makes another key. The
  // value is everything after the first "=": "レジストリ=a=b" gives "a=b", blanks included.
  const std::vector<Case> cases = {
      {"value then empty value", Cp932Lines({"レジストリ=ABC", "レジストリ="}), "", {}},
      {"last value wins", Cp932Lines({"レジストリ=A", "レジストリ=B"}), "B", {}},
      {"blank before = makes another key", Cp932Lines({"レジストリ=A", "レジストリ =X"}), "A", {kMainReport + "レジストリ "}},
      {"value kept with its blanks", Cp932Lines({"レジストリ= A "}), " A ", {}},
      {"line without = skipped, empty key reported", Cp932Lines({"レジストリ", "=x", "レジストリ=C"}), "C",
       {kMainReport}},
      {"half-width katakana is another key", Cp932Lines({"ﾚｼﾞｽﾄﾘ=Q"}), "", {kMainReport + "ﾚｼﾞｽﾄﾘ"}},
      {"value holds further =", Cp932Lines({"レジストリ=a=b"}), "a=b", {}},
      {"no final line end", Cp932Lines({"ダウンロード=1", "レジストリ=Z"}, false), "Z", {}},
      {"lone LF and lone CR end lines", ToCp932("レジストリ=A\nスタート=2\rレジストリ=D"), "D", {}},
      {"unknown keys reported in order", Cp932Lines({"foo=1", "区分=2"}), "", {kMainReport + "foo", kMainReport + "区分"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The dialogs live as long as the fixture, so reports of the previous case would spoil the
    // exact comparison below.
    dialogs.boxes.clear();
    ConfigValues v;
    ReadConfigText(c.text, false, v);
    EXPECT_EQ(v.RegistryPrefix, c.prefix);
    EXPECT_EQ(dialogs.Texts(), c.reports);
  }
}

TEST_F(ConfigFiles, SystemFileKnowsItsOwnKeysOnly) {
  ConfigValues v;
  // The first three keys are accepted without a report. エディション belongs to the main file only, so
  // here it is reported and sets nothing.
  ReadConfigText(Cp932Lines({"区分=1", "特殊=xyz", "メンテナンス=", "ダウンロード=3", "マニフェスト=4", "スタート=5",
                             "エディション=3", "レジストリ=S"}),
                 true, v);
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{kSystemReport + "エディション"});
  EXPECT_EQ(v.RegistryPrefix, "S");
  EXPECT_EQ(v.Download, 3);
  EXPECT_EQ(v.Manifest, 4);
  EXPECT_EQ(v.Start, 5);
  EXPECT_FALSE(v.EditionNo);
  for (const auto& box : dialogs.boxes) {
    EXPECT_EQ(box.box.title, "確認");
    EXPECT_TRUE(box.beeped);
  }
}

TEST_F(ConfigFiles, SuiteKeysOfMainFileAndTheirRanges) {
  ConfigValues v;
  ReadConfigText(Cp932Lines({"エディション=15", "顧客番号=000123", "社内=-1", "サポートサーバー=support.example.jp",
                             "社内FTPサーバー=10.0.0.5", "公開FTPサーバー=ftp.example.jp", "ダウンロード= 7 "}),
                 false, v);
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_EQ(v.EditionNo, 15);
  // Leading zeros do not make the number octal: "000123" is 123.
  EXPECT_EQ(v.CustomerNo, 123);
  // -1 counts as true, as 1 does; the text "yes" further down is refused.
  EXPECT_EQ(v.InHouseMode, true);
  EXPECT_EQ(v.SupportServer, "support.example.jp");
  EXPECT_EQ(v.FtpServerInHouse, "10.0.0.5");
  EXPECT_EQ(v.FtpServerPublic, "ftp.example.jp");
  EXPECT_EQ(v.Download, 7);
  EXPECT_TRUE(v.rejected.empty());

  // Unusable values are set aside; the earlier value of the key stands.
  ReadConfigText(Cp932Lines({"エディション=20", "エディション=-1", "顧客番号=1000000", "顧客番号=12a", "社内=yes",
                             "スタート=99999999999", "マニフェスト=", "レジストリ=../x", "レジストリ=a\\b"}),
                 false, v);
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_EQ(v.EditionNo, 15);
  EXPECT_EQ(v.CustomerNo, 123);
  EXPECT_EQ(v.InHouseMode, true);
  EXPECT_FALSE(v.Start);
  EXPECT_FALSE(v.Manifest);
  EXPECT_EQ(v.RegistryPrefix, "");
  // One entry for each of the nine lines above, including the empty number and both prefixes with
  // a path separator.
  EXPECT_EQ(v.rejected.size(), 9u);

  // The limits themselves are accepted. A 0 or false replaces the earlier value, so it must not be
  // mistaken for "not given".
  ReadConfigText(Cp932Lines({"社内=0", "エディション=0", "顧客番号=999999"}), false, v);
  EXPECT_EQ(v.InHouseMode, false);
  EXPECT_EQ(v.EditionNo, 0);
  EXPECT_EQ(v.CustomerNo, 999999);
}

TEST_F(ConfigFiles, InvalidBytesAndLongLinesStillRead) {
  // A lone lead byte and a byte CP932 never uses, in a value and in a key.
  const std::string longValue(1 << 20, 'x');
  // The lead byte 0x81 stands right before CR LF. If it took the CR as its second byte, the line
  // end would be damaged; instead it becomes U+FFFD alone and the next line is read as usual.
  const std::string text = ToCp932("サポートサーバー=") + "ab\x81" + "\r\n" + "k\xFF=1\r\n" +
                           ToCp932("社内FTPサーバー=") + longValue + "\r\n" + ToCp932("レジストリ=T");
  ConfigValues v;
  ReadConfigText(text, false, v);
  EXPECT_EQ(v.SupportServer, "ab\xEF\xBF\xBD");
  EXPECT_EQ(v.FtpServerInHouse, longValue);
  EXPECT_EQ(v.RegistryPrefix, "T");
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{kMainReport + "k\xEF\xBF\xBD"});
}

TEST_F(ConfigFiles, SystemFileWinsAndApplySetsTheRunState) {
  test::WriteFile(dir / "QX.ini", Cp932Lines({"レジストリ=MAIN", "エディション=6", "顧客番号=42", "社内=1"}));
  // Both files set the prefix and this one wins. The edition, customer number and in-house flag
  // stand only in QX.ini and must come through unchanged.
  test::WriteFile(dir / "QXsys.ini", Cp932Lines({"レジストリ=SYS", "区分=1"}));
  const ConfigValues v = ReadConfigFiles(dir.Str());
  EXPECT_TRUE(dialogs.boxes.empty());
  ApplyConfig(v);
  EXPECT_EQ(qxd::Run().RegistryPrefix, "SYS");
  // The settings name is the prefix followed by "QX"; with no prefix it is just "QX", as the next
  // test shows.
  EXPECT_EQ(qxd::Run().SettingsAppName, "SYSQX");
  EXPECT_EQ(qxd::Run().EditionNo, 6);
  EXPECT_EQ(qxd::Run().CustomerNo, 42);
  EXPECT_TRUE(qxd::Run().InHouseMode);
  EXPECT_EQ(TheConfig().RegistryPrefix, "SYS");
}

TEST_F(ConfigFiles, MissingOrOddFilesLeaveTheDefaults) {
  // The folder is still empty here, so this applies values that were never set.
  ApplyConfig(ReadConfigFiles(dir.Str()));
  EXPECT_EQ(qxd::Run().SettingsAppName, "QX");
  EXPECT_EQ(qxd::Run().EditionNo, 0);
  EXPECT_EQ(qxd::Run().CustomerNo, 0);
  EXPECT_FALSE(qxd::Run().InHouseMode);

  // A folder of the name is no file; a link that loops exists but cannot be read.
  std::filesystem::create_directory(dir / "QX.ini");
  ASSERT_EQ(symlink("QXsys.ini", (dir / "QXsys.ini").c_str()), 0);
  const ConfigValues v = ReadConfigFiles(dir.Str());
  EXPECT_TRUE(v.unreadable.empty());  // the listing does not show a looping link
  EXPECT_TRUE(dialogs.boxes.empty());

  std::filesystem::remove(dir / "QX.ini");
  ASSERT_EQ(symlink("QX.ini", (dir / "QX.ini").c_str()), 0);
  const ConfigValues w = ReadConfigFiles(dir.Str());
  // The looping QXsys.ini link is still there but gave no entry above, so the one entry comes from
  // QX.ini.
  EXPECT_EQ(w.unreadable.size(), 1u);
  EXPECT_EQ(w.RegistryPrefix, "");
}

TEST_F(ConfigFiles, SpecialAndEndlessFilesAreSkippedAsUnreadable) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
  };
  // Opening a FIFO without a writer normally blocks, and /dev/zero never ends, so a plain read to
  // the end would hang the test. The last case is one byte over 1 MiB even before its key is
  // counted.
  const std::vector<Case> cases = {
      {"FIFO without a writer", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
      {"link to an endless device", [](const std::string& p) { ASSERT_EQ(symlink("/dev/zero", p.c_str()), 0); }},
      {"one line longer than any configuration",
       [](const std::string& p) { test::WriteFile(p, ToCp932("レジストリ=") + std::string((1 << 20) + 1, 'x')); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir / "QX.ini";
    // Clears the previous case first: mkfifo and symlink fail on an existing name, and WriteFile
    // would otherwise write through the link. Removing a link leaves its target alone.
    std::filesystem::remove(path);
    c.make(path);
    const ConfigValues v = ReadConfigFiles(dir.Str());
    EXPECT_EQ(v.unreadable, std::vector<std::string>{path});
    EXPECT_EQ(v.RegistryPrefix, "");
  }
  // The bound leaves room for every real file.
  std::filesystem::remove(dir / "QX.ini");
  // About 60,000 bytes stay far below 1 MiB, and the prefix on the line after the long one must
  // still be read.
  test::WriteFile(dir / "QX.ini", Cp932Lines({"サポートサーバー=" + std::string(60000, 's'), "レジストリ=P"}));
  EXPECT_EQ(ReadConfigFiles(dir.Str()).RegistryPrefix, "P");
}

TEST_F(ConfigFiles, NamesFoundWithoutRegardToCase) {
  // Linux file names normally differ by case, so opening "QX.ini" directly would miss this file;
  // the reader has to match names itself.
  test::WriteFile(dir / "qx.INI", Cp932Lines({"レジストリ=L"}));
  test::WriteFile(dir / "QXSYS.INI", Cp932Lines({"スタート=1"}));
  const ConfigValues v = ReadConfigFiles(dir.Str());
  EXPECT_EQ(v.RegistryPrefix, "L");
  EXPECT_EQ(v.Start, 1);
}

}  // namespace
}  // namespace qxd
