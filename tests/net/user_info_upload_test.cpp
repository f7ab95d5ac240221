/*
 * Follows the user-information report from the database counts to the file that arrives on the FTP
 * server. The fixture fixes the clock and the customer number, so the report's name is known in
 * advance: Us20090315140509123.csv. Tests prepare databases, program files and old reports, call
 * UserInfoUpload or the M001Down run around it, and then compare the uploaded text, the host's
 * Txt1 and the files that remain. The rules for report names are tested apart, without a server.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <ctime>
#include <filesystem>

#include "net/os_name.h"
#include "net/user_info_upload.h"
#include "tests/net/net_fixture.h"

namespace qxd::test {
namespace {

class UploadTest : public FtpTest {
 protected:
  void SetUp() override {
    FtpTest::SetUp();
    // The customer number ends the report's file name and is also its tenth field.
    qxd::Run().CustomerNo = 123;
  }

  // As a member, the clock is already fixed when SetUp runs. It supplies the digits 20090315140509
  // of the file name and the report's first two fields.
  FakeClock march{MakeDate({2009, 3, 15, 14, 5, 9})};

  // The suite's data databases: T030 in A, the ten tables in C, each with rows.
  void MakeDataDatabases() {
    const std::string suite = dir.Str();
    auto a = admin::CreateStandardDatabase(ws, suite + "/QXA.MDB", Pwd('A'), 1, {{"T030", "x"}});
    for (int i = 0; i < 3; ++i) admin::AddRow(a, "T030", {{"A000", std::to_string(i)}});
    a.Close();
    // The order is that of the report's columns, not of the table numbers: index t becomes field
    // 11 + t.
    const char* tables[] = {"T214", "T216", "T254", "T256", "T253", "T264", "T266", "T284", "T286", "T280"};
    std::vector<std::pair<std::string, std::string>> specs;
    for (const char* t : tables) specs.emplace_back(t, "x");
    auto c = admin::CreateStandardDatabase(ws, suite + "/QXC.MDB", Pwd('C'), 1, specs);
    // Table t gets t + 1 rows, from 1 for T214 to 10 for T280, so no two counts agree and swapped
    // columns would show.
    for (int t = 0; t < 10; ++t)
      for (int i = 0; i <= t; ++i) admin::AddRow(c, tables[t], {{"A000", std::to_string(i)}});
    c.Close();
    // Each S000 row ties a table name in A000 to a database letter in A011. The single row for
    // T254 is enough for all ten tables of C to be counted.
    auto sys = ws.OpenDatabase(appDir + "/QXSYS.MDB", false, false, Connect('S'));
    admin::AddRow(sys, "S000", {{"A000", "T030"}, {"A011", "A"}});
    admin::AddRow(sys, "S000", {{"A000", "T254"}, {"A011", "C"}});
    sys.Close();
  }

  void Touch(const std::string& name, int year, int month, int day) {
    const std::string path = appDir + "/" + name;
    WriteFile(path, "exe");
    std::tm t{};
    // std::tm counts years from 1900 and months from 0, so 2008, 4, 1 is stored as 108, 3, 1.
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    // Noon keeps the date the same even if the clock shifts by an hour, and the -1 below lets
    // mktime work out daylight saving itself.
    t.tm_hour = 12;
    t.tm_isdst = -1;
    const std::time_t when = std::mktime(&t);
    utimbuf times{when, when};
    utime(path.c_str(), &times);
  }

  // The fields of a report line (none of the tests' values hold a comma).
  static std::vector<std::string> Fields(std::string line) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    for (std::size_t comma; (comma = line.find(',', at)) != std::string::npos; at = comma + 1)
      fields.push_back(line.substr(at, comma - at));
    // The text after the last comma is added even when it is empty, so 20 commas give 21 fields.
    // Quotes stay part of a field.
    fields.push_back(line.substr(at));
    return fields;
  }
};

TEST_F(UploadTest, TheReportLineIsSentFieldByFieldAndTheFilesRemoved) {
  StartSession();
  MakeDataDatabases();
  Touch("QX.EXE", 2008, 4, 1);
  Touch("QXD.EXE", 2009, 1, 31);
  // The last number is 0012 in both the setting and Aw(3), while the upload gets "0015" as its
  // argument. The different values show which one lands in field 7 and which in field 8.
  SetLastNo("0012");
  Aw(3) = "0012";
  // The first two names have the form of a report, one of them in the other letter case, and must
  // be deleted. The next two only begin alike and lack the digits, so a loose pattern such as
  // us*.csv would wrongly take them.
  WriteFile(appDir + "/Us20080101000000123.csv", "old");
  WriteFile(appDir + "/us20080101000000999.CSV", "old too");
  WriteFile(appDir + "/usage.csv", "not a report");
  WriteFile(appDir + "/Us_notes.csv", "not a report");
  StartServer();
  RecordingHost host;
  FtpSession session(Endpoint(), host);
  UserInfoUpload(host, session, "0015");

  EXPECT_EQ(host.Txt1, "");
  EXPECT_EQ(host.captions, (std::vector<std::string>{"ﾕｰｻﾞ情報処理中", "終了"}));
  const std::string sent = ReadFile(root + "/Put/Us20090315140509123.csv");
  ASSERT_FALSE(sent.empty()) << server->Log();
  ASSERT_EQ(sent.substr(sent.size() - 2), "\r\n");
  // The CR LF is cut off first, or it would stick to the last count and break its comparison.
  const auto f = Fields(FromCp932(sent.substr(0, sent.size() - 2)));
  ASSERT_EQ(f.size(), 21u) << sent;
  EXPECT_EQ(f[0], "\"03-15-2009\"");
  EXPECT_EQ(f[1], "\"14:05:09\"");
  EXPECT_EQ(f[2], "\"不明\"");
  EXPECT_EQ(f[3], "\"" + appDir + "\"");
  EXPECT_EQ(f[4], "\"2008/04/01\"");
  EXPECT_EQ(f[5], "\"2099/12/31\"");  // no QXS.EXE
  EXPECT_EQ(f[6], "\"2009/01/31\"");
  EXPECT_EQ(f[7], "\"0012\"");
  EXPECT_EQ(f[8], "\"0015\"");
  EXPECT_EQ(f[9], "123");
  // Text and dates are quoted in the report; the customer number and the counts are not.
  EXPECT_EQ(f[10], "3");
  for (int t = 0; t < 10; ++t) EXPECT_EQ(f[11 + static_cast<std::size_t>(t)], std::to_string(t + 1)) << t;
  // The report is in CP932: the system's name is two bytes a character.
  EXPECT_NE(sent.find(ToCp932("不明")), std::string::npos);

  // Report files of the tool's folder are gone, other files stay.
  EXPECT_FALSE(std::filesystem::exists(appDir + "/Us20090315140509123.csv"));
  EXPECT_FALSE(std::filesystem::exists(appDir + "/Us20080101000000123.csv"));
  EXPECT_FALSE(std::filesystem::exists(appDir + "/us20080101000000999.CSV"));
  EXPECT_TRUE(std::filesystem::exists(appDir + "/usage.csv"));
  EXPECT_TRUE(std::filesystem::exists(appDir + "/Us_notes.csv"));
}

TEST_F(UploadTest, WithoutTheSystemDatabaseEveryCountIsZero) {
  std::filesystem::remove(appDir + "/QXSYS.MDB");
  StartServer();
  RecordingHost host;
  FtpSession session(Endpoint(), host);
  UserInfoUpload(host, session, "0000");
  EXPECT_EQ(host.Txt1, "");
  const std::string sent = FromCp932(ReadFile(root + "/Put/Us20090315140509123.csv"));
  ASSERT_FALSE(sent.empty());
  // Eleven zeros follow the customer number, and the CR LF in the pattern proves that no further
  // field comes after them.
  EXPECT_NE(sent.find(",123,0,0,0,0,0,0,0,0,0,0,0\r\n"), std::string::npos) << sent;
}

// A link planted at the report's name in the group-writable tool folder is
// replaced, never written through.
TEST_F(UploadTest, APlantedLinkAtTheReportNameIsNotWrittenThrough) {
  WriteFile(dir / "victim", "keep");
  std::filesystem::create_symlink(dir / "victim", appDir + "/Us20090315140509123.csv");
  StartServer();
  RecordingHost host;
  FtpSession session(Endpoint(), host);
  UserInfoUpload(host, session, "0000");
  EXPECT_EQ(host.Txt1, "");
  // The kept text shows that the link was not followed, and the next check shows that the report
  // was still written and sent.
  EXPECT_EQ(ReadFile(dir / "victim"), "keep");
  EXPECT_NE(FromCp932(ReadFile(root + "/Put/Us20090315140509123.csv")).find(",123,"), std::string::npos);
}

TEST_F(UploadTest, AMissingDatabaseIsAnErrorLineAndTheFileWaitsForTheNextRun) {
  StartSession();
  auto sys = ws.OpenDatabase(appDir + "/QXSYS.MDB", false, false, Connect('S'));
  // T030 is assigned to letter B, for which this test creates no database.
  admin::AddRow(sys, "S000", {{"A000", "T030"}, {"A011", "B"}});
  sys.Close();
  StartServer();
  RecordingHost host;
  FtpSession session(Endpoint(), host);
  UserInfoUpload(host, session, "0000");
  // rfind with position 0 can only match at the start, so this checks that Txt1 begins with the
  // error text.
  EXPECT_EQ(host.Txt1.rfind("認証ｴﾗｰ", 0), 0u) << host.Txt1;
  EXPECT_TRUE(std::filesystem::is_empty(root + "/Put"));
}

TEST_F(UploadTest, AFailedUploadIsShownButKeepsTheDownload) {
  AddUpdate("0001.lzh", 10);
  // This call removes only an empty folder, which Put still is here. Without it the upload has no
  // target, while the update folders stay usable.
  std::filesystem::remove(root + "/Put");
  StartServer();
  RecordingHost host;
  M001Down(host, Endpoint());
  EXPECT_NE(host.Txt1.find("通信ｴﾗｰ ErrorCode: "), std::string::npos);
  // The failure appears in Txt1 and in one dialog box, yet Cancel stays false and the fetched
  // archive remains.
  EXPECT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_FALSE(host.Cancel);
  EXPECT_EQ(host.Lis, 1);
  EXPECT_EQ(DownloadedNames(), (std::vector<std::string>{"0001.lzh"}));
}

TEST(UploadNames, TheReportFileNameAndItsForm) {
  ResetRunState();
  qxd::Run().CustomerNo = 123;
  EXPECT_EQ(UserInfoFileName(MakeDate({2009, 3, 15, 14, 5, 9})), "Us20090315140509123.csv");
  for (const char* yes : {"Us200903151405090.csv", "Us20090315140509123456.CSV"}) EXPECT_TRUE(IsUserInfoFileName(yes));
  // The accepted names have 15 and 20 digits: 14 for the time plus one to six for the customer.
  // Refused are 13 and 21 digits, a letter among the digits, and text before or after the form.
  for (const char* no : {"usage.csv", "Us.csv", "Us2009031514050.csv", "Us200903151405091234567.csv",
                         "Us2009031514050912a.csv", "xUs20090315140509123.csv", "Us20090315140509123.csv.bak"})
    EXPECT_FALSE(IsUserInfoFileName(no)) << no;
  EXPECT_EQ(OsName(), "不明");
  // This test has no fixture to clean up after it, so it clears the customer number itself.
  ResetRunState();
}

}  // namespace
}  // namespace qxd::test
