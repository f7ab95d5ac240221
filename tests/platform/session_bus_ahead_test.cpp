#include "platform/session_bus_ahead.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <cstdlib>

namespace qxd::test {
namespace {

// A process that ends while the bus is still being connected ends as asked
// (not in the bus manager taken down under the connecting thread), also after
// asking for the bus itself meanwhile.
TEST(SessionBusAheadTest, EndsCleanlyWhileConnecting) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ConnectSessionBusAhead();
        std::exit(7);
      },
      testing::ExitedWithCode(7), "");
  EXPECT_EXIT(
      {
        ConnectSessionBusAhead();
        ConnectSessionBusAhead();
        QDBusConnection::sessionBus();
        std::exit(3);
      },
      testing::ExitedWithCode(3), "");
}

}  // namespace
}  // namespace qxd::test
