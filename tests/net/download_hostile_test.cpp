// The download against servers, proxies and folders that do not behave: a
// proxy in the way, size answers that are not sizes, more files than the list
// holds, names that may not become files, and what killed fetches left.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "net/differential_download.h"
#include "net/error_lines.h"
#include "net/m001down.h"
#include "tests/net/net_fixture.h"

namespace qxd::test {
namespace {

class HostileTest : public FtpTest {
 protected:
  // Counts the boxes whose text contains the given part; the comparison adds 1 or 0.
  int Boxes(const std::string& text) const {
    int n = 0;
    for (const auto& b : dialogs.boxes) n += b.box.text.find(text) != std::string::npos;
    return n;
  }
};

TEST_F(HostileTest, ThroughAnHttpProxyTheSessionTunnelsAndProxyErrorsAreFailures) {
  const std::string bytes = AddUpdate("0013.lzh", 5000);
  StartServer();
  // If either spelling of no_proxy named the local address, libcurl would go around the proxy and
  // the test would prove nothing.
  ScopedEnv noProxy("no_proxy", nullptr), noProxyUpper("NO_PROXY", nullptr);
  struct Case {
    const char* mode;
    bool fetches;
  } cases[] = {{"tunnel", true}, {"refuse", false}, {"portal", false}};
  for (const auto& c : cases) {
    // A file left by an earlier pass would count as already there and hide whether this pass
    // fetched it.
    std::filesystem::remove(down + "0013.lzh");
    dialogs.boxes.clear();
    HttpTestProxy proxy(c.mode);
    ScopedEnv env("ftp_proxy", proxy.Url().c_str());
    RecordingHost host;
    FtpEndpoint endpoint = Endpoint();
    endpoint.direct = false;  // the public server: the system's proxy
    M001Down(host, endpoint);

    const std::string seen = proxy.Log();
    EXPECT_NE(seen, "") << c.mode;  // the proxy was asked
    // With a tunnel the proxy learns where to connect but not the login. A GET in its log would
    // mean that the proxy was asked to fetch the FTP address itself.
    EXPECT_EQ(seen.find(TheSecrets().FtpPassword), std::string::npos) << seen;
    EXPECT_EQ(seen.find(TheSecrets().FtpUser), std::string::npos) << seen;
    EXPECT_EQ(seen.find("GET "), std::string::npos) << seen;
    // Cancel has to be set exactly in the modes where nothing can be fetched, and a proxy error
    // must not pass for having no updates.
    EXPECT_EQ(host.Cancel, !c.fetches) << c.mode << host.Txt1;
    EXPECT_EQ(Boxes(kUpToDateMessage), 0) << c.mode;
    if (c.fetches) {
      EXPECT_EQ(host.Txt1, "") << c.mode;
      EXPECT_EQ(ReadFile(down + "0013.lzh"), bytes);
    } else {
      EXPECT_NE(host.Txt1.find("通信ｴﾗｰ ErrorCode: "), std::string::npos) << c.mode;
      EXPECT_TRUE(DownloadedNames().empty()) << c.mode;
    }
  }
}

TEST_F(HostileTest, ASizeThatIsNotTheFilesLengthKeepsNothing) {
  AddUpdate("0013.lzh", 5000);
  const std::string replyFile = dir / "size-reply";
  server = std::make_unique<FtpTestServer>(root, TheSecrets().FtpUser, TheSecrets().FtpPassword, 0,
                                           std::vector<std::string>{"--size-reply", replyFile});
  // The file has 5000 bytes. The answers are too small, too large, the right number with a space
  // after it, and a number in exponent form; even the third is refused.
  for (const char* reply : {"213 5\r\n", "213 9000\r\n", "213 5000 \r\n", "213 1e3\r\n"}) {
    // The stream is a temporary closed at the end of the statement, so the reply is complete
    // before the session starts. The same server serves all four passes.
    std::ofstream(replyFile, std::ios::binary) << reply;
    RecordingHost host;
    M001Down(host, Endpoint());
    EXPECT_TRUE(host.Cancel) << reply;
    EXPECT_NE(host.Txt1, "") << reply;
    EXPECT_TRUE(DownloadedNames().empty()) << reply;
  }
}

TEST_F(HostileTest, EachFileIsSizedOnceAndTheListIsDecidedBeforeAnyRequest) {
  AddUpdate("0001.lzh", 10);
  AddUpdate("0002.lzh", 20);
  StartServer();
  RecordingHost host;
  M001Down(host, Endpoint());
  EXPECT_EQ(host.Txt1, "");
  // Two files give exactly two size requests, so the size asked for the list is used again for the
  // fetch.
  EXPECT_EQ(Occurrences(server->Log(), "SIZE "), 2) << server->Log();

  // One more new file than the list holds: no size asked, nothing fetched.
  for (int i = 1; i <= kMaxListedFiles + 1; ++i) {
    char name[16];
    // The last five digits of i follow a prefix that keeps the names new: 1 gives 000300001. The
    // prefix steps up at 100000, giving 0004100000, so names stay distinct.
    std::snprintf(name, sizeof name, "%04d%05d", 3 + i / 100000, i);
    // Put in the listing folder alone, since the session must stop before it asks for a size or
    // content.
    std::ofstream(root + "/QxSaBun/" + name);
  }
  // Makes 0001.lzh new again; its absence at the end shows that even a file that could be had was
  // left alone.
  std::filesystem::remove(down + "0001.lzh");
  StartServer();
  RecordingHost many;
  M001Down(many, Endpoint());
  EXPECT_TRUE(many.Cancel);
  EXPECT_EQ(many.Lis, 0);
  EXPECT_NE(many.Txt1.find("ファイルが多すぎます"), std::string::npos) << many.Txt1;
  const std::string log = server->Log();
  EXPECT_EQ(log.find("SIZE"), std::string::npos);
  EXPECT_EQ(log.find("RETR"), std::string::npos);
  EXPECT_EQ(DownloadedNames(), (std::vector<std::string>{"0002.lzh"}));
}

TEST_F(HostileTest, ARefusedNameIsReportedAndTheOthersAreFetched) {
  // Set before the server starts, so that server and session agree on it. It equals the digits at
  // the start of the refused name below.
  TheSecrets().FtpPassword = "0014";
  const std::string good = AddUpdate("0013.lzh", 100);
  // The name exists in both folders, so a request for it would succeed and show up as a downloaded
  // file.
  for (const char* folder : {"QxSaBun", "QxSabun"}) {
    WriteFile(root + "/" + folder + "/0014\x01.lzh", "x");  // a name that holds the password, too
  }
  AddUpdate("0015.lzh", 100);
  StartServer();
  RecordingHost host;
  M001Down(host, Endpoint());
  EXPECT_FALSE(host.Cancel) << host.Txt1;
  // Lis counts the two usable files; the refused name is counted apart and does not cancel the
  // session.
  EXPECT_EQ(host.Lis, 2);
  EXPECT_EQ(host.Refused, 1);
  EXPECT_EQ(DownloadedNames(), (std::vector<std::string>{"0013.lzh", "0015.lzh"}));
  EXPECT_EQ(ReadFile(down + "0013.lzh"), good);
  ASSERT_EQ(Boxes("使えないファイル名のため取得しません"), 1);
  // The box tells of the name without letting the password be read back from it.
  for (const auto& b : dialogs.boxes) {
    EXPECT_EQ(b.box.text.find("0014"), std::string::npos) << b.box.text;
    // Masking just the password would leave the rest of the name around the stars, and the name's
    // position in the list would then give the digits away.
    EXPECT_EQ(b.box.text.find("***"), std::string::npos) << b.box.text;
  }
  EXPECT_EQ(RunLogText().find("0014"), std::string::npos);
}

TEST_F(HostileTest, TemporariesOfDeadFetchesGoAtTheNextDownload) {
  AddUpdate("0013.lzh", 100);
  StartServer();
  // A temporary is named with a dot, the file's name, another dot and six characters. This one
  // belongs to the file about to be fetched, the next to a file no longer on the server.
  WriteFile(down + ".0013.lzh.a1B2c3", std::string(1000, 'x'));  // a fetch killed half-way
  WriteFile(down + ".0009.lzh.Zz9yY8", "");
  WriteFile(down + ".0010.lzh.Qq1wW2", "held");  // a fetch that still runs
  // The lock marks the fetch as running. flock locks belong to the open file, so the download's
  // own attempt on this path is refused even though it runs in the same process.
  const int held = ::open((down + ".0010.lzh.Qq1wW2").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  WriteFile(dir / "outside", "keep");
  // The name fits the pattern, but a link is neither followed nor removed; the file it points to
  // is checked at the end.
  std::filesystem::create_symlink(dir / "outside", down + ".0011.lzh.Ln1kK2");
  // These two each miss a part of the pattern: one has no ending of six characters, the other no
  // leading dot.
  WriteFile(down + ".profile", "not a fetch");
  WriteFile(down + "0001.lzh.a1B2c3", "not hidden");

  RecordingHost host;
  M001Down(host, Endpoint());
  ::close(held);
  EXPECT_EQ(host.Txt1, "");
  EXPECT_EQ(DownloadedNames(), (std::vector<std::string>{".0010.lzh.Qq1wW2", ".0011.lzh.Ln1kK2", ".profile",
                                                         "0001.lzh.a1B2c3", "0013.lzh"}));
  EXPECT_EQ(ReadFile(dir / "outside"), "keep");
}

}  // namespace
}  // namespace qxd::test
