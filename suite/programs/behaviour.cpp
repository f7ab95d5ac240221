/*
 * Reads a program's test settings from its environment and supplies the logging and waiting they
 * ask for. BehaviourFromEnvironment joins the prefix to each variable name and checks flags and
 * numbers through Flag and Number, which end the program through Refuse on a wrong value. Reading
 * the settings carries none of them out: the caller has to act on the result.
 */
#include "suite/programs/behaviour.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace qxd::suite {
namespace {

const char* Env(const std::string& name) { return std::getenv(name.c_str()); }

// A test that sets a variable wrongly would otherwise test something else
// than it means to: the stand-in refuses to run, as for a wrong argument.
[[noreturn]] void Refuse(const std::string& name, const char* value, const char* wanted) {
  std::fprintf(stderr, "%s takes %s, not \"%s\"\n", name.c_str(), wanted, value);
  std::exit(2);
}

bool Flag(const std::string& name) {
  const char* v = Env(name);
  if (!v || !*v || std::strcmp(v, "0") == 0) return false;
  if (std::strcmp(v, "1") != 0) Refuse(name, v, "1 or 0");
  return true;
}

// Decimal digits, at most maxDigits of them, with a leading "-" when allowed.
std::optional<long> Number(const std::string& name, bool negative, std::size_t maxDigits, const char* wanted) {
  const char* v = Env(name);
  if (!v || !*v) return std::nullopt;
  const char* digits = negative && *v == '-' ? v + 1 : v;
  // Limiting the digits before the conversion keeps strtol from overflowing, as nine digits fit
  // even a 32-bit long. A lone "-", "+5" and " 5" are refused.
  bool ok = *digits && std::strlen(digits) <= maxDigits;
  for (const char* c = digits; *c && ok; ++c) ok = *c >= '0' && *c <= '9';
  if (!ok) Refuse(name, v, wanted);
  return std::strtol(v, nullptr, 10);
}

}  // namespace

Behaviour BehaviourFromEnvironment(const std::string& prefix) {
  Behaviour b;
  if (const char* log = Env(prefix + "_LOG")) b.logFile = log;
  b.fail = Flag(prefix + "_FAIL");
  b.delayMs = Number(prefix + "_DELAY_MS", false, 9, "a number of milliseconds (0 to 999999999)").value_or(0);
  b.stayMs = Number(prefix + "_STAY_MS", true, 9, "a number of milliseconds (negative: until killed)").value_or(0);
  if (const auto code = Number(prefix + "_EXIT", false, 3, "an exit status (0 to 255)")) {
    // Three digits let 256 to 999 through Number, so the upper limit is checked here.
    if (*code > 255) Refuse(prefix + "_EXIT", Env(prefix + "_EXIT"), "an exit status (0 to 255)");
    // Without the variable exitCode stays empty, which differs from a status of 0.
    b.exitCode = static_cast<int>(*code);
  }
  return b;
}

bool AppendLine(const std::string& file, const std::string& line) {
  // O_APPEND moves to the end of the file as part of each write, so other processes' lines are not
  // overwritten.
  const int fd = open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const std::string text = line + "\n";
  const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  return ok;
}

void Stay(long ms) {
  if (ms < 0) {
    // pause returns after a handled signal, hence the loop.
    for (;;) pause();
  }
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace qxd::suite
