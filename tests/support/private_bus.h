// A session bus of its own: dbus-daemon started for the test, stopped with it
// (address empty when dbus-daemon is not installed).
#pragma once

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace qxd::test {

class PrivateBus {
 public:
  PrivateBus() {
    FILE* p = popen("dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1 2>/dev/null", "r");
    if (!p) return;
    char line[512];
    if (fgets(line, sizeof line, p)) address = line;
    if (fgets(line, sizeof line, p)) pid = std::atol(line);
    pclose(p);
    while (!address.empty() && (address.back() == '\n' || address.back() == '\r')) address.pop_back();
  }
  ~PrivateBus() {
    if (pid > 0) kill(static_cast<pid_t>(pid), SIGTERM);
  }
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;
  std::string address;
  long pid = 0;
};

}  // namespace qxd::test
