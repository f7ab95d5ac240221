// These tests start no database worker process.
#ifndef DB_WORKER
#define DB_WORKER ""
#endif

#include "forms/event_loop_wait.h"

#include <gtest/gtest.h>

#include <QTimer>

#include "net/ftp_session.h"
#include "tests/net/net_fixture.h"

namespace qxd::test {
namespace {

// A window's host: waits in the event loop and counts how often it woke.
class EventLoopHost : public RecordingHost {
 public:
  EventLoopWait wait;
  int wakes = 0;
  void Wait(const std::vector<WaitSocket>& sockets, long timeoutMs) override {
    ++wakes;
    wait.Wait(sockets, timeoutMs);
  }
};

using EventLoopWaitTest = FtpTest;

TEST_F(EventLoopWaitTest, ASilentServerLetsTheProcessSleepAndACancelWakesIt) {
  StartServer();
  server->Pause();  // connections are accepted by the system, nothing is answered
  {
    EventLoopHost host;
    FtpSession session(Endpoint(), host, FtpTimeouts{3000, 3, 3, 100});
    EXPECT_EQ(session.Open(), FtpStatus::Failed);
    EXPECT_EQ(session.ErrorCode(), 28);
    // Three seconds of silence: a poll every 25 ms would wake 120 times.
    EXPECT_LT(host.wakes, 20) << host.wakes;
  }
  {
    EventLoopHost host;
    FtpSession session(Endpoint(), host, FtpTimeouts{10000, 60, 60, 100});
    QTimer::singleShot(200, [&] {
      host.Cancel = true;
      host.wait.Wake();
    });
    EXPECT_EQ(session.Open(), FtpStatus::Cancelled);
    EXPECT_LT(host.wakes, 10);
  }
  server->Resume();
}

TEST_F(EventLoopWaitTest, ManyFetchesInARowNeverStall) {
  // libcurl at times names no socket while it opens a data connection; a
  // wait that trusted its distant timeout then stalled until the connect
  // timeout, about once in a few hundred fetches.
  constexpr int kFiles = 400;
  for (int i = 0; i < kFiles; ++i) WriteFile(root + "/QxSabun/" + std::to_string(i) + ".lzh", std::string(100, 'x'));
  StartServer();
  EventLoopHost host;
  FtpSession session(Endpoint(), host, FtpTimeouts{3000, 3, 3, 100});
  for (int i = 0; i < kFiles; ++i) {
    const std::string name = std::to_string(i) + ".lzh";
    ASSERT_EQ(session.Get("/QxSabun/", name, down + name, 100), FtpStatus::Ok) << i << " " << session.ErrorText();
  }
}

}  // namespace
}  // namespace qxd::test
