#include "suite/qxs/behaviour.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace qxd::qxs {
namespace {

const char* Env(const char* name) { return std::getenv(name); }

bool Flag(const char* name) {
  const char* v = Env(name);
  return v && std::string(v) == "1";
}

std::optional<long> Milliseconds(const char* name) {
  const char* v = Env(name);
  if (!v || !*v) return std::nullopt;
  char* end = nullptr;
  const long n = std::strtol(v, &end, 10);
  if (!end || *end != '\0' || n < 0) return std::nullopt;
  return n;
}

}  // namespace

Behaviour BehaviourFromEnvironment() {
  Behaviour b;
  if (const char* log = Env("QXS_LOG")) b.logFile = log;
  b.fail = Flag("QXS_FAIL");
  b.noWindow = Flag("QXS_NO_WINDOW");
  b.delayMs = Milliseconds("QXS_DELAY_MS").value_or(0);
  b.autoCloseMs = Milliseconds("QXS_AUTOCLOSE_MS");
  if (const char* end = Env("QXS_END_VALUE")) b.endValue = end;
  return b;
}

bool AppendStartLine(const std::string& file, const std::string& commandText) {
  const int fd = open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // One write, so lines of copies started at the same time do not mix.
  const std::string line = commandText + "\n";
  const bool ok = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  close(fd);
  return ok;
}

}  // namespace qxd::qxs
