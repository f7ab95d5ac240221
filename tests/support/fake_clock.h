// A clock whose time moves only when the test, or a wait, moves it.
#pragma once

#include <functional>

#include "platform/clock.h"

namespace qxd::test {

class FakeClock : public Clock {
 public:
  explicit FakeClock(VbDate start = MakeDate({2026, 12, 18, 9, 5, 3}));
  ~FakeClock() override;

  VbDate Now() override;
  long long MonotonicMs() override { return ms_; }
  // A sleep moves the clock; the hook runs after each sleep (for instance to
  // remove a lock file after the fifth second).
  void Sleep(long long ms) override;

  void Advance(long long ms) { ms_ += ms; }
  long long SleptMs() const { return slept_; }
  int Sleeps() const { return sleeps_; }
  std::function<void(FakeClock&)> afterSleep;

 private:
  VbDate start_;
  long long ms_ = 0;
  long long slept_ = 0;
  int sleeps_ = 0;
  PortOverride<Clock> override_;
};

}  // namespace qxd::test
