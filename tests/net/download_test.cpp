/*
 * Runs whole sessions of M001Down against a local FTP server and checks what reaches the window,
 * the server's log and the download folder. Tests fill the server's folders, start it and run a
 * session; RecordingHost stands for the window and keeps the list, the label, the progress and the
 * error text in Txt1. Its onPump hook runs while the session works, and tests use it to cancel,
 * kill or pause in the middle. Failures set Cancel too, so Txt1 is what tells an error from a
 * user's cancel.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "net/differential_download.h"
#include "net/m001down.h"
#include "tests/net/net_fixture.h"

namespace qxd::test {
namespace {

class DownloadTest : public FtpTest {
 protected:
  // One M001F session on the fixture's server; the highest number it saw.
  void RunSession(RecordingHost& host) { M001Down(host, Endpoint()); }

  std::vector<std::string> ListedNames(const RecordingHost& host) const {
    std::vector<std::string> names;
    for (const auto& [name, kb] : host.list) names.push_back(name);
    return names;
  }
  int UpToDateBoxes() const {
    int n = 0;
    for (const auto& b : dialogs.boxes) n += b.box.text == kUpToDateMessage;
    return n;
  }
  int ErrorBoxes() const {
    int n = 0;
    // The error box is told from the up-to-date box by its title, 確認[QXD] here and plain 確認 there,
    // so the whole title must be compared.
    for (const auto& b : dialogs.boxes) n += b.box.title == "確認[QXD]";
    return n;
  }
};

TEST_F(DownloadTest, FetchesExactlyTheNewFilesByteForByte) {
  SetLastNo("0012");
  AddUpdate("0011.lzh", 100);
  AddUpdate("0012.lzh", 100);
  const std::string new13 = AddUpdate("0013.lzh", 2500);
  // The four digits count, not the letters before them: sys0014 is newer than 0012.
  const std::string new14 = AddUpdate("sys0014.lzh", 999);
  AddUpdate("readme.txt", 10);
  StartServer();
  RecordingHost host;
  RunSession(host);

  EXPECT_EQ(host.Txt1, "");
  EXPECT_FALSE(host.Cancel);
  EXPECT_EQ(host.Lis, 2);
  EXPECT_EQ(ListedNames(host), (std::vector<std::string>{"0013.lzh", "sys0014.lzh"}));
  EXPECT_EQ(host.list[0].second, "2");
  EXPECT_EQ(host.list[1].second, "0");
  // Sizes are whole thousands of bytes, cut for each file: 2500 gives 2 and 999 gives 0, so the
  // total is 2, although the 3499 bytes together would give 3.
  EXPECT_EQ(host.max, 2);
  EXPECT_EQ(host.value, 2);
  EXPECT_EQ(DownloadedNames(), (std::vector<std::string>{"0013.lzh", "sys0014.lzh"}));
  EXPECT_EQ(ReadFile(down + "0013.lzh"), new13);
  EXPECT_EQ(ReadFile(down + "sys0014.lzh"), new14);
  EXPECT_EQ(host.label, "ﾀﾞｳﾝﾛｰﾄﾞするﾌｧｲﾙ数:2個 ｻｲｽﾞ:2kb\r\rﾌｧｲﾙ:sys0014.lzh    ｻｲｽﾞ:0kb\r" + down + "へ");
  EXPECT_TRUE(host.animated);
  EXPECT_EQ(host.captions, (std::vector<std::string>{"接続中", "ﾀﾞｳﾝﾛｰﾄﾞ", "ﾀﾞｳﾝﾛｰﾄﾞ", "ﾕｰｻﾞ情報処理中", "終了"}));
  EXPECT_TRUE(dialogs.boxes.empty());

  // The listing asks the one spelling, sizes and fetches the other; one login.
  const std::string log = server->Log();
  EXPECT_EQ(Occurrences(log, "USER "), 1) << log;
  EXPECT_NE(log.find("CWD QxSaBun"), std::string::npos) << log;
  EXPECT_NE(log.find("RETR 0013.lzh"), std::string::npos) << log;
  EXPECT_EQ(log.find("0011.lzh"), std::string::npos) << log;
  EXPECT_EQ(log.find("readme"), std::string::npos) << log;
}

TEST_F(DownloadTest, FilesAlreadyThereAreNotFetchedButCountInTheProgress) {
  AddUpdate("0001.lzh", 3000);
  AddUpdate("0002.lzh", 4000);
  WriteFile(down + "0001.LZH", "kept");  // the folder is read without regard to case
  StartServer();
  RecordingHost host;
  RunSession(host);
  EXPECT_EQ(host.Txt1, "");
  EXPECT_EQ(host.Lis, 2);
  // Both files move the progress, 3000 bytes by 3 and 4000 by 4, though just one was fetched.
  EXPECT_EQ(host.value, 7);
  // Four bytes stand where the server has 3000: the name alone decides, the size is not compared.
  EXPECT_EQ(ReadFile(down + "0001.LZH"), "kept");
  EXPECT_EQ(DownloadedNames(), (std::vector<std::string>{"0001.LZH", "0002.lzh"}));
  EXPECT_EQ(server->Log().find("RETR 0001.lzh"), std::string::npos);
}

TEST_F(DownloadTest, NothingNewGivesTheUpToDateMessageOnlyAfterAListing) {
  // The one file has the last number itself, and only a higher number is new, so the list stays
  // empty without a failure.
  SetLastNo("0013");
  AddUpdate("0013.lzh", 100);
  StartServer();
  RecordingHost host;
  RunSession(host);
  EXPECT_EQ(host.Txt1, "");
  EXPECT_EQ(host.Lis, 0);
  EXPECT_FALSE(host.Cancel);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].box.text, kUpToDateMessage);
  EXPECT_EQ(dialogs.boxes[0].box.title, "確認");
  EXPECT_EQ(dialogs.boxes[0].box.icon, MsgIcon::Information);
}

TEST_F(DownloadTest, ALastNumberTakenThatIsNotFourDigitsFetchesNothing) {
  AddUpdate("0013.lzh", 100);
  StartServer();
  // Each value breaks the rule in its own way: too short, too long, four characters that are not
  // all digits, and a blank among the digits.
  for (const char* lastNo : {"12", "0013a", "&H10", "00 1"}) {
    SetLastNo(lastNo);
    RecordingHost host;
    RunSession(host);
    EXPECT_TRUE(host.Cancel) << lastNo;
    EXPECT_EQ(host.Lis, 0) << lastNo;
    EXPECT_EQ(host.Txt1.rfind("ﾀﾞｳﾝﾛｰﾄﾞｴﾗｰMainte.LastNo", 0), 0u) << host.Txt1;
  }
  EXPECT_TRUE(DownloadedNames().empty());
  EXPECT_EQ(server->Log().find("SIZE"), std::string::npos);
}

TEST_F(DownloadTest, FailuresBeforeTheListingShowTheirErrorsNotUpToDate) {
  StartServer();
  AddUpdate("0013.lzh", 100);
  struct Case {
    const char* what;
    FtpEndpoint endpoint;
  } cases[] = {
      {"refused", {"127.0.0.1:" + std::to_string(UnusedPort()), true, "qxdaccount", "1"}},
      {"wrong password", {server->Address(), true, TheSecrets().FtpUser, "wrong"}},
      {"no account", {server->Address(), true, "", ""}},
  };
  for (const auto& c : cases) {
    // The fixture keeps its boxes from case to case; without the clear, the second case would
    // count two error boxes.
    dialogs.boxes.clear();
    RecordingHost host;
    M001Down(host, c.endpoint);
    EXPECT_TRUE(host.Cancel) << c.what;
    EXPECT_EQ(host.Lis, 0) << c.what;
    EXPECT_EQ(UpToDateBoxes(), 0) << c.what;
    ASSERT_EQ(ErrorBoxes(), 1) << c.what;
    EXPECT_NE(host.Txt1.find("通信ｴﾗｰ ErrorCode: "), std::string::npos) << c.what;
    EXPECT_EQ(host.Txt1.find(TheSecrets().FtpPassword), std::string::npos) << c.what;
    EXPECT_TRUE(DownloadedNames().empty()) << c.what;
  }
  EXPECT_EQ(Occurrences(server->Log(), "PASS"), 3);  // only the wrong password's session logged in
  EXPECT_EQ(RunLogText().find(TheSecrets().FtpPassword), std::string::npos);
}

TEST_F(DownloadTest, CancelDuringTheListingFetchesNothing) {
  // 20 kB of names at 5 kB/s: the server sends twice its rate at once, then pauses
  // about two seconds, so the cancel always comes before the listing's end.
  for (int i = 1; i <= 2000; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "%04d.lzh", i);
    // Both spellings of the folder need the files, as the session lists in one and sizes and
    // fetches in the other.
    for (const char* folder : {"QxSaBun", "QxSabun"}) WriteFile(root + "/" + folder + "/" + name, "");
  }
  StartServer(5000);
  RecordingHost host;
  host.onPump = [&](RecordingHost& h) {
    // The inner search gives the place of the CWD. While that is not in the log, the outer search
    // starts at npos and finds nothing, so Cancel waits for the NLST sent in this folder.
    if (server->Log().find("NLST", server->Log().find("CWD QxSaBun")) != std::string::npos) h.Cancel = true;
  };
  RunSession(host);
  EXPECT_TRUE(host.Cancel);
  EXPECT_EQ(host.Lis, 0);
  EXPECT_EQ(host.Txt1, "");
  EXPECT_TRUE(dialogs.boxes.empty());  // neither up to date nor an error
  EXPECT_TRUE(DownloadedNames().empty());
  const std::string log = server->Log();
  EXPECT_EQ(log.find("SIZE"), std::string::npos) << log;
  EXPECT_EQ(log.find("RETR"), std::string::npos) << log;
}

TEST_F(DownloadTest, CancelDuringAFetchLeavesNoFileAndNoTemporaryFile) {
  AddUpdate("0001.lzh", 10);
  // At 300000 bytes a second this file takes several seconds, long enough for a pump to see it
  // part-way; the small one before it is done by then.
  AddUpdate("0002.lzh", 3000000);
  StartServer(300000);
  RecordingHost host;
  host.onPump = [&](RecordingHost& h) {
    for (const auto& e : std::filesystem::directory_iterator(down)) {
      // The file being fetched lies in the download folder under a name that starts with a dot; a
      // size above zero shows that its data has begun to arrive.
      if (e.path().filename().string().rfind(".0002", 0) == 0 && std::filesystem::file_size(e.path()) > 0)
        h.Cancel = true;
    }
  };
  RunSession(host);
  EXPECT_TRUE(host.Cancel);
  EXPECT_EQ(host.Lis, 2);
  EXPECT_EQ(DownloadedNames(), (std::vector<std::string>{"0001.lzh"}));
}

TEST_F(DownloadTest, AListingPastAnyCutIsTakenWhole) {
  // 400 names of 12 characters make a listing of about 5600 bytes.
  for (int i = 1; i <= 400; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "%04d_abc.lzh", i);
    AddUpdate(name, 1);
  }
  StartServer();
  RecordingHost host;
  RunSession(host);
  EXPECT_EQ(host.Txt1, "");
  EXPECT_EQ(host.Lis, 400);
  EXPECT_EQ(DownloadedNames().size(), 400u);
}

TEST_F(DownloadTest, HostileNamesAreNeverRequestedNorWritten) {
  // Names a server could list (the name rules have the whole table; these
  // are the ones the test server's file system can hold).
  const std::string hostile[] = {"0013\\..\\..\\evil.lzh", "0014\x1b[2J.lzh", "0015" + std::string(250, 'a'),
                                 "0016\x01.lzh"};
  // The names hold folder steps with backslashes, an escape sequence, 254 characters without the
  // extension, and a control byte. Each is reported once in Txt1, which makes the four messages
  // expected below.
  for (const auto& name : hostile) {
    for (const char* folder : {"QxSaBun", "QxSabun"}) WriteFile(root + "/" + folder + "/" + name, "x");
  }
  AddUpdate("0017.lzh", 10);
  StartServer();
  RecordingHost host;
  RunSession(host);
  EXPECT_EQ(host.Lis, 1);
  EXPECT_EQ(DownloadedNames(), (std::vector<std::string>{"0017.lzh"}));
  EXPECT_EQ(Occurrences(host.Txt1, "ﾀﾞｳﾝﾛｰﾄﾞｴﾗｰ使えないファイル名のため取得しません"), 4) << host.Txt1;
  const std::string log = server->Log();
  for (const char* part : {"evil", "[2J", "aaaaaaaa", "0016"}) EXPECT_EQ(log.find(part), std::string::npos) << part;
  // Nothing appeared beside the download folder.
  for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
    EXPECT_TRUE(std::set<std::string>({"sys", "log", "ftp", "down", "config"}).count(e.path().filename().string()))
        << e.path();
}

TEST_F(DownloadTest, AServerKilledMidFetchLeavesNoFileAndTheNextSessionFetchesIt) {
  const std::string bytes = AddUpdate("0001.lzh", 3000000);
  StartServer(300000);
  RecordingHost host;
  host.onPump = [&](RecordingHost&) {
    for (const auto& e : std::filesystem::directory_iterator(down)) {
      if (std::filesystem::file_size(e.path()) > 0) server->Kill();
    }
  };
  RunSession(host);
  EXPECT_TRUE(host.Cancel);
  EXPECT_NE(host.Txt1.find("通信ｴﾗｰ ErrorCode: "), std::string::npos);
  EXPECT_TRUE(DownloadedNames().empty());

  // A new server on the same root, now with no rate given. That the file arrives whole shows that
  // nothing left of the first try was taken for a finished download.
  StartServer();
  RecordingHost again;
  RunSession(again);
  EXPECT_EQ(again.Txt1, "");
  EXPECT_EQ(ReadFile(down + "0001.lzh"), bytes);
}

TEST_F(DownloadTest, AStalledServerEndsInAnErrorWhileTheWindowIsServed) {
  // Short limits, set before the session, let the stall end soon. SessionTimeouts gives access to
  // settings that outlast a session, so longer values are put in before the next one.
  SessionTimeouts() = FtpTimeouts{3000, 2, 2};
  const std::string bytes = AddUpdate("0001.lzh", 900000);
  StartServer(300000);
  RecordingHost host;
  bool paused = false;
  int pumpsWhilePaused = 0;
  host.onPump = [&](RecordingHost&) {
    if (paused) ++pumpsWhilePaused;
    for (const auto& e : std::filesystem::directory_iterator(down)) {
      // The flag makes the pause happen once, at the first data seen. Pumps are counted from the
      // following one on, so the count covers the stall alone.
      if (!paused && std::filesystem::file_size(e.path()) > 0) {
        server->Pause();
        paused = true;
      }
    }
  };
  RunSession(host);
  // The second session below uses this same server, so it must be running again by then.
  server->Resume();
  EXPECT_TRUE(paused);
  EXPECT_GT(pumpsWhilePaused, 10);  // the window's events were served during the stall
  // 28 is libcurl's code for an operation that timed out.
  EXPECT_NE(host.Txt1.find("通信ｴﾗｰ ErrorCode: 28"), std::string::npos) << host.Txt1;
  EXPECT_TRUE(DownloadedNames().empty());

  // The server moves again: the next session fetches the file whole.
  SessionTimeouts() = FtpTimeouts{10000, 20, 20};
  RecordingHost again;
  RunSession(again);
  EXPECT_EQ(again.Txt1, "");
  EXPECT_EQ(ReadFile(down + "0001.lzh"), bytes);
}

}  // namespace
}  // namespace qxd::test
