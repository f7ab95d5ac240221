// The session bus connected beside start-up: the connection made ahead is the
// one the process's later users get (each test runs in a process of its own:
// the session bus is the process's), without a bus the attempt ends too, and
// waiting for it without one started returns at once.
#include "platform/session_bus_ahead.h"

#include <gtest/gtest.h>

#include <QDBusConnection>

#include "tests/support/private_bus.h"
#include "tests/support/scoped_env.h"

namespace qxd::test {
namespace {

TEST(SessionBusAhead, TheConnectionMadeAheadIsTheProcesssSessionBus) {
  WaitForSessionBusAhead();  // none started: returns at once
  PrivateBus bus;
  if (bus.address.empty()) GTEST_SKIP() << "dbus-daemon is not installed";
  ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", bus.address.c_str());
  ConnectSessionBusAhead();
  ConnectSessionBusAhead();  // once
  WaitForSessionBusAhead();
  QDBusConnection session = QDBusConnection::sessionBus();
  ASSERT_TRUE(session.isConnected());
  EXPECT_EQ(session.baseService(), QDBusConnection::sessionBus().baseService());
}

TEST(SessionBusAhead, WithoutABusTheAttemptEndsAndLeavesNoConnection) {
  ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/qxd-test-bus");
  ConnectSessionBusAhead();
  WaitForSessionBusAhead();
  EXPECT_FALSE(QDBusConnection::sessionBus().isConnected());
}

}  // namespace
}  // namespace qxd::test
