#include "suite/programs/behaviour.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace qxd::suite {
namespace {

const char* Env(const std::string& name) { return std::getenv(name.c_str()); }

std::optional<long> Number(const std::string& name) {
  const char* v = Env(name);
  if (!v || !*v) return std::nullopt;
  char* end = nullptr;
  const long n = std::strtol(v, &end, 10);
  if (!end || *end != '\0') return std::nullopt;
  return n;
}

}  // namespace

Behaviour BehaviourFromEnvironment(const std::string& prefix) {
  Behaviour b;
  if (const char* log = Env(prefix + "_LOG")) b.logFile = log;
  if (const char* fail = Env(prefix + "_FAIL")) b.fail = std::string(fail) == "1";
  b.delayMs = std::max(0L, Number(prefix + "_DELAY_MS").value_or(0));
  b.stayMs = Number(prefix + "_STAY_MS").value_or(0);
  if (const auto code = Number(prefix + "_EXIT")) b.exitCode = static_cast<int>(*code);
  return b;
}

bool AppendLine(const std::string& file, const std::string& line) {
  const int fd = open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const std::string text = line + "\n";
  const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  return ok;
}

void Stay(long ms) {
  if (ms < 0) {
    for (;;) pause();
  }
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace qxd::suite
