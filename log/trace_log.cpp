#include "log/trace_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "log/exists.h"
#include "log/run_state.h"
#include "log/text_file.h"
#include "platform/clock.h"
#include "platform/datetime.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace qxd {
namespace {

struct TraceFile {
  int fd = -1;
  std::string path;
};

TraceFile& Trace() {
  static TraceFile file;
  return file;
}

}  // namespace

bool TraceLogOpen() {
  TraceFile& t = Trace();
  if (t.fd >= 0) return true;  // opened once per process
  if (Run().LogDir.empty() || !FileExists(PathIn(Run().AppDir, "Test.txt"))) return false;
  const std::string path =
      ResolvePath(PathIn(Run().LogDir, "QXD_" + FormatFileStamp(TheClock().Now()) + ".log"));
  // Never blocking on a FIFO of the name, and emptied only once known to be a regular file.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, kLogFileMode);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::ftruncate(fd, 0) != 0) {
    ::close(fd);
    return false;
  }
  KeepLogMode(fd);
  t.fd = fd;
  t.path = path;
  return true;
}

void TraceLog(const std::string& text) {
  TraceFile& t = Trace();
  if (t.fd < 0) return;
  // One unbuffered write per line: nothing waits in a buffer. A full disk
  // loses the line, not the run.
  WriteAll(t.fd, ToCp932(FormatTimeOfDay(TheClock().Now()) + OneLogLine(text)) + "\r\n");
}

void TraceLogClose() {
  TraceFile& t = Trace();
  if (t.fd >= 0) ::close(t.fd);
  t.fd = -1;
  t.path.clear();
}

bool TraceLogIsOpen() { return Trace().fd >= 0; }

std::string TraceLogPath() { return Trace().path; }

}  // namespace qxd
