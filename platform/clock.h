// The clock port: the current time and the waits of the tool, so a test can run
// a 60-second wait at once.
#pragma once

#include "platform/datetime.h"

namespace qxd {

class Clock {
 public:
  virtual ~Clock() = default;
  // Local date and time now.
  virtual VbDate Now() = 0;
  // Milliseconds from an arbitrary start that never goes back.
  virtual long long MonotonicMs() = 0;
  // Waits the given time; the real clock sleeps the thread.
  virtual void Sleep(long long ms) = 0;
};

// The system clock (local time).
Clock& SystemClock();

}  // namespace qxd

#include "platform/port.h"

namespace qxd {
// The clock every part of the tool uses.
Port<Clock>& ClockPort();
inline Clock& TheClock() { return ClockPort().Get(); }
}  // namespace qxd
