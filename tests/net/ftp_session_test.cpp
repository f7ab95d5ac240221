/*
 * Drives FtpSession against a real FTP server process and checks both ends of the exchange: the
 * status, error and output values the session gives back, and the commands the server logged or
 * the files on disk. A test starts a server, builds a session from an endpoint and a
 * RecordingHost, and then calls the session's operations. Cancels are injected through the host's
 * onPump callback, which runs while the session waits. Where the server has to answer in an
 * unusual way, the test replaces the fixture's server with one that gets extra script arguments.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "net/ftp_session.h"
#include "tests/net/net_fixture.h"

namespace qxd::test {
namespace {

using SessionTest = FtpTest;

TEST_F(SessionTest, ListsSizesFetchesAndSendsOverOneLogin) {
  // The server has to exist before Endpoint() is called, because without one Endpoint() falls back
  // to port 1.
  StartServer();
  const std::string a = AddUpdate("0013.lzh", 1999);
  AddUpdate("sys0014.lzh", 10);
  std::filesystem::create_directories(root + "/QxSabun/folder");
  RecordingHost host;
  FtpSession session(Endpoint(), host);

  ASSERT_EQ(session.Open(), FtpStatus::Ok) << session.ErrorText();
  std::string listing;
  ASSERT_EQ(session.List("/QxSaBun/", listing), FtpStatus::Ok) << session.ErrorText();
  // The listing comes back with CR LF although libcurl passes LF on.
  EXPECT_NE(listing.find("0013.lzh\r\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("sys0014.lzh\r\n"), std::string::npos) << listing;

  std::int64_t bytes = 0;
  ASSERT_EQ(session.Size("/QxSabun/", "0013.lzh", bytes), FtpStatus::Ok) << session.ErrorText();
  EXPECT_EQ(bytes, 1999);
  // A folder has no size, and a failed size leaves no earlier value behind.
  EXPECT_EQ(session.Size("/QxSabun/", "folder", bytes), FtpStatus::Failed);
  // The variable still held 1999 from the previous call, so -1 proves that the failed call
  // overwrote it.
  EXPECT_EQ(bytes, -1);
  EXPECT_EQ(session.Size("/QxSabun/", "missing.lzh", bytes), FtpStatus::Failed);
  EXPECT_NE(session.ErrorText(), "");

  ASSERT_EQ(session.Get("/QxSabun/", "0013.lzh", down + "0013.lzh", 1999), FtpStatus::Ok) << session.ErrorText();
  EXPECT_EQ(ReadFile(down + "0013.lzh"), a);

  WriteFile(dir / "report.csv", "line\r\n");
  ASSERT_EQ(session.Put(dir / "report.csv", "/Put/", "Us1.csv"), FtpStatus::Ok) << session.ErrorText();
  EXPECT_EQ(ReadFile(root + "/Put/Us1.csv"), "line\r\n");

  // The two failed sizes in between must not cost a new login; the server's log confirms the
  // session's own count.
  EXPECT_EQ(session.Logins(), 1);
  session.Close();
  const std::string log = server->Log();
  EXPECT_EQ(Occurrences(log, "USER "), 1) << log;
}

TEST_F(SessionTest, AFetchThatDoesNotMatchItsListedSizeLeavesNoFile) {
  StartServer();
  AddUpdate("0013.lzh", 5000);
  RecordingHost host;
  FtpSession session(Endpoint(), host);
  // The file has 5000 bytes, so one listed size is too small and the other too large. Both must
  // end with 18, the value of libcurl's CURLE_PARTIAL_FILE.
  for (std::int64_t listed : {4000, 6000}) {
    EXPECT_EQ(session.Get("/QxSabun/", "0013.lzh", down + "0013.lzh", listed), FtpStatus::Failed) << listed;
    EXPECT_EQ(session.ErrorCode(), 18) << session.ErrorText();
    EXPECT_TRUE(DownloadedNames().empty()) << listed;
  }
  // The missing file is requested with -1 in place of a listed size. DownloadedNames also returns
  // hidden files, so a leftover temporary file would show.
  EXPECT_EQ(session.Get("/QxSabun/", "gone.lzh", down + "gone.lzh", -1), FtpStatus::Failed);
  EXPECT_TRUE(DownloadedNames().empty());
}

TEST_F(SessionTest, LoginFailuresAreErrorsWithoutTheAccountInTheirText) {
  StartServer();
  struct Case {
    const char* what;
    FtpEndpoint endpoint;
  } cases[] = {
      {"refused", {"127.0.0.1:" + std::to_string(UnusedPort()), true, "qxdaccount", TheSecrets().FtpPassword}},
      {"wrong password", {server->Address(), true, "qxdaccount", "9876"}},
      {"unknown user", {server->Address(), true, "someoneelse", TheSecrets().FtpPassword}},
  };
  for (const auto& c : cases) {
    RecordingHost host;
    FtpSession session(c.endpoint, host);
    EXPECT_EQ(session.Open(), FtpStatus::Failed) << c.what;
    // A nonzero code tells these failures apart from the endpoints of the next test, which are
    // refused with code 0 before anything is sent.
    EXPECT_NE(session.ErrorCode(), 0) << c.what;
    EXPECT_EQ(session.ErrorText().find(TheSecrets().FtpPassword), std::string::npos) << c.what;
    EXPECT_EQ(session.ErrorText().find("qxdaccount"), std::string::npos) << c.what;
  }
}

TEST_F(SessionTest, NoAccountOrABadAddressMakesNoConnection) {
  StartServer();
  // In order: no account at all, a password without a user, an empty address, a path after the
  // port, and a user part before the host. The server runs so that its empty log can prove no
  // command reached it.
  const FtpEndpoint cases[] = {
      {server->Address(), true, "", ""},
      {server->Address(), true, "", "1234"},
      {"", true, "qxdaccount", "1234"},
      {"127.0.0.1:" + std::to_string(server->Port()) + "/x", true, "qxdaccount", "1234"},
      {"user@127.0.0.1:" + std::to_string(server->Port()), true, "qxdaccount", "1234"},
  };
  for (const auto& endpoint : cases) {
    RecordingHost host;
    FtpSession session(endpoint, host);
    EXPECT_EQ(session.Open(), FtpStatus::Failed) << endpoint.address;
    EXPECT_EQ(session.ErrorCode(), 0) << endpoint.address;
    EXPECT_EQ(session.Logins(), 0);
  }
  EXPECT_EQ(server->Log(), "");
}

TEST_F(SessionTest, CancelStopsAFetchAndRemovesItsTemporaryFile) {
  StartServer(200000);  // 200 kB/s: the 2 MB file takes ten seconds
  AddUpdate("0013.lzh", 2000000);
  RecordingHost host;
  // The cancel waits until a file in the download folder has bytes in it. That places it in the
  // middle of the transfer, when there is a temporary file to remove.
  host.onPump = [&](RecordingHost& h) {
    for (const auto& e : std::filesystem::directory_iterator(down)) {
      if (std::filesystem::file_size(e.path()) > 0) h.Cancel = true;
    }
  };
  FtpSession session(Endpoint(), host);
  EXPECT_EQ(session.Get("/QxSabun/", "0013.lzh", down + "0013.lzh", 2000000), FtpStatus::Cancelled);
  EXPECT_TRUE(DownloadedNames().empty());
  // The session goes on after a cancel.
  host.Cancel = false;
  // With the callback gone, no pump during the listing can set Cancel again.
  host.onPump = nullptr;
  std::string listing;
  EXPECT_EQ(session.List("/QxSaBun/", listing), FtpStatus::Ok) << session.ErrorText();
}

TEST_F(SessionTest, OnlyASizeAnswerOfDigitsIsASize) {
  AddUpdate("0013.lzh", 5000);
  const std::string replyFile = dir / "size-reply";
  // The server gets the path of the reply file, and the loop rewrites that file before each Size
  // call, so one running server gives a different answer for each case.
  server = std::make_unique<FtpTestServer>(root, TheSecrets().FtpUser, TheSecrets().FtpPassword, 0,
                                           std::vector<std::string>{"--size-reply", replyFile});
  RecordingHost host;
  FtpSession session(Endpoint(), host);
  // A lenient parser would accept several of these: "213 1e3" could be read as 1, "213 +5" as 5,
  // and the row of twenty nines does not fit in 64 bits. Each has to be refused whole, not read in
  // part.
  struct Case {
    const char* reply;
    std::int64_t bytes;  // -1: refused
  } cases[] = {
      {"213 5000\r\n", 5000}, {"213 0\r\n", 0},       {"213 -5\r\n", -1},  {"213 1e3\r\n", -1},
      {"213  5\r\n", -1},     {"213 0x10\r\n", -1},   {"213 1 2\r\n", -1}, {"213 +5\r\n", -1},
      {"213 \r\n", -1},       {"213-5\r\n213 5\r\n", -1}, {"550 no\r\n", -1},
      {"213 99999999999999999999\r\n", -1},
  };
  for (const auto& c : cases) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before Size asks for it.
    std::ofstream(replyFile, std::ios::binary) << c.reply;
    // 7 is neither an expected size nor -1, so the check below shows that Size sets bytes even
    // when it refuses the answer.
    std::int64_t bytes = 7;
    const FtpStatus status = session.Size("/QxSabun/", "0013.lzh", bytes);
    EXPECT_EQ(status, c.bytes < 0 ? FtpStatus::Failed : FtpStatus::Ok) << c.reply;
    EXPECT_EQ(bytes, c.bytes) << c.reply;
  }
  // A refused answer keeps the session: one login for all of them.
  EXPECT_EQ(session.Logins(), 1);
}

TEST_F(SessionTest, ANameWithALineEndIsNeverSentAsACommand) {
  StartServer();
  RecordingHost host;
  FtpSession session(Endpoint(), host);
  std::int64_t bytes = 0;
  // Sent as it stands, this name would end the SIZE command at the CR LF and make "DELE x" a
  // command of its own. The next call puts a bare LF in the folder instead.
  EXPECT_EQ(session.Size("/QxSabun/", "0013.lzh\r\nDELE x", bytes), FtpStatus::Failed);
  EXPECT_EQ(session.Size("/QxSabun/\n", "0013.lzh", bytes), FtpStatus::Failed);
  session.Close();
  EXPECT_EQ(server->Log().find("DELE"), std::string::npos);
}

TEST_F(SessionTest, CloseLogsOutAndIsBoundedWhenQuitIsNeverAnswered) {
  StartServer();
  {
    RecordingHost host;
    FtpSession session(Endpoint(), host);
    ASSERT_EQ(session.Open(), FtpStatus::Ok);
    std::int64_t bytes = 0;
    ASSERT_EQ(session.Size("/QxSabun/", "missing.lzh", bytes), FtpStatus::Failed);
    const std::string error = session.ErrorText();
    session.Close();
    EXPECT_EQ(Occurrences(server->Log(), "QUIT"), 1) << server->Log();
    EXPECT_EQ(session.ErrorText(), error);  // the logout's outcome is not the last error
  }
  // The new server is running before the assignment destroys the old one; the serial in their file
  // names keeps the two apart.
  server = std::make_unique<FtpTestServer>(root, TheSecrets().FtpUser, TheSecrets().FtpPassword, 0,
                                           std::vector<std::string>{"--silent-quit"});
  struct Case {
    const char* what;
    long quitMs;
    bool cancelDuringClose;
  } cases[] = {{"the wait runs out", 600, false}, {"cancel ends it", 60000, true}};
  for (const auto& c : cases) {
    RecordingHost host;
    // Far beyond the quit wait: libcurl's own logout would wait this long.
    FtpSession session(Endpoint(), host, FtpTimeouts{10000, 30, 30, c.quitMs});
    ASSERT_EQ(session.Open(), FtpStatus::Ok) << c.what;
    // Pumps during Open are ignored until this flag is set, so Cancel cannot be raised before
    // Close begins.
    bool closing = false;
    int pumpsWhileClosing = 0;
    host.onPump = [&](RecordingHost& h) {
      if (!closing) return;
      if (++pumpsWhileClosing == 5 && c.cancelDuringClose) h.Cancel = true;
    };
    closing = true;
    const auto start = std::chrono::steady_clock::now();
    session.Close();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // In the first case the 600 ms run out. In the second the quit wait is 60 seconds, so staying
    // under 10 shows that the cancel on the fifth pump ended it.
    EXPECT_LT(seconds, 10) << c.what;
    EXPECT_GE(pumpsWhileClosing, 5) << c.what;  // the window was served during the close
  }
  // The replacement server began with a new log, so the two are one QUIT for each case.
  EXPECT_EQ(Occurrences(server->Log(), "QUIT"), 2) << server->Log();
}

}  // namespace
}  // namespace qxd::test
