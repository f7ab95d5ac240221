#include "suite/qxs/behaviour.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qxd::qxs {
namespace {

const char* Env(const char* name) { return std::getenv(name); }

// A test that sets a variable wrongly would otherwise test something else
// than it means to: the stand-in refuses to run.
[[noreturn]] void Refuse(const char* name, const char* value, const char* wanted) {
  std::fprintf(stderr, "QXS: %s takes %s, not \"%s\"\n", name, wanted, value);
  std::exit(2);
}

bool Flag(const char* name) {
  const char* v = Env(name);
  if (!v || !*v || std::strcmp(v, "0") == 0) return false;
  if (std::strcmp(v, "1") != 0) Refuse(name, v, "1 or 0");
  return true;
}

std::optional<long> Milliseconds(const char* name) {
  const char* v = Env(name);
  if (!v || !*v) return std::nullopt;
  bool digits = std::strlen(v) <= 9;
  for (const char* c = v; *c && digits; ++c) digits = *c >= '0' && *c <= '9';
  if (!digits) Refuse(name, v, "a number of milliseconds (0 to 999999999)");
  return std::strtol(v, nullptr, 10);
}

}  // namespace

Behaviour BehaviourFromEnvironment() {
  Behaviour b;
  if (const char* log = Env("QXS_LOG")) b.logFile = log;
  b.fail = Flag("QXS_FAIL");
  b.noWindow = Flag("QXS_NO_WINDOW");
  b.delayMs = Milliseconds("QXS_DELAY_MS").value_or(0);
  b.autoCloseMs = Milliseconds("QXS_AUTOCLOSE_MS");
  b.dieMs = Milliseconds("QXS_DIE_MS");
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
