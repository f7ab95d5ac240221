/*
 * Provides the real clock and the port through which the rest of the tool reaches it. The port
 * starts out with the system clock, and both objects are created on first use.
 */
#include "platform/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace qxd {
namespace {

class RealClock : public Clock {
 public:
  VbDate Now() override {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    // Fractions of a second are dropped.
    return MakeDate({tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec});
  }
  long long MonotonicMs() override {
    // The steady clock does not jump when the system time is set, so differences between readings
    // stay usable.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  void Sleep(long long ms) override {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
};

}  // namespace

Clock& SystemClock() {
  static RealClock clock;
  return clock;
}

}  // namespace qxd

namespace qxd {
Port<Clock>& ClockPort() {
  static Port<Clock> port(SystemClock());
  return port;
}
}  // namespace qxd
