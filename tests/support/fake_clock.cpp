/*
 * Puts a millisecond counter in place of the clock port, so time passes only when a test or a
 * sleep adds to it.
 */
#include "tests/support/fake_clock.h"

namespace qxd::test {

FakeClock::FakeClock(VbDate start) : start_(start), override_(ClockPort(), *this) {}
FakeClock::~FakeClock() = default;

// Integer division drops part seconds: 1999 ms adds one second, 1/86400 of a day.
VbDate FakeClock::Now() { return start_ + static_cast<double>(ms_ / 1000) / 86400.0; }

void FakeClock::Sleep(long long ms) {
  ms_ += ms;
  slept_ += ms;
  ++sleeps_;
  if (afterSleep) afterSleep(*this);
}

}  // namespace qxd::test
