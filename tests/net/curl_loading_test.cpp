#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "net/ftp_session.h"
#include "tests/net/net_fixture.h"

namespace qxd::test {
namespace {

TEST(CurlLoading, LibcurlIsLoadedByTheFirstSessionOnly) {
  auto mapped = [] {
    std::ifstream maps("/proc/self/maps");
    std::stringstream text;
    text << maps.rdbuf();
    return text.str().find("libcurl") != std::string::npos;
  };
  // Each test runs in a process of its own under CTest; run with others, a
  // session may have come first.
  if (mapped()) GTEST_SKIP() << "libcurl was loaded by an earlier test of this process";
  RecordingHost host;
  FtpSession session({"127.0.0.1:" + std::to_string(UnusedPort()), true, "someone", "x"}, host);
  EXPECT_FALSE(mapped());
  session.Open();
  EXPECT_TRUE(mapped());
}

}  // namespace
}  // namespace qxd::test
