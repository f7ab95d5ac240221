#include "sys/files_safe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "log/text_file.h"
#include "platform/paths.h"

namespace qxd {
namespace {

bool WriteAndSync(int fd, const std::string& bytes) { return WriteAll(fd, bytes) && ::fsync(fd) == 0; }

// The file of another user in a sticky folder: only its contents can change.
// A file with a second name may be a hard link to a file elsewhere.
bool RewriteInPlace(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 && ::ftruncate(fd, 0) == 0 &&
            WriteAndSync(fd, bytes);
  ok = ::close(fd) == 0 && ok;
  return ok;
}

std::optional<std::string> RealPath(const std::string& path) {
  char buffer[PATH_MAX];
  if (!::realpath(path.c_str(), buffer)) return std::nullopt;
  return std::string(buffer);
}

}  // namespace

bool WriteFileReplacing(const std::string& folder, const std::string& name, const std::string& bytes, mode_t mode) {
  const std::string target = PathIn(folder, name);
  // A hidden name, so that no reader of the folder takes it for the file.
  std::string temp = PathIn(folder, "." + name + ".XXXXXX");
  // mkostemp creates the file exclusively: a link of its name is never followed.
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = ::fchmod(fd, mode) == 0 && WriteAndSync(fd, bytes);
  const bool closed = ::close(fd) == 0;
  if (written && closed && ::rename(temp.c_str(), target.c_str()) == 0) return true;
  const bool refused = errno == EPERM || errno == EACCES;
  ::unlink(temp.c_str());
  return written && closed && refused && RewriteInPlace(target, bytes);
}

std::optional<std::string> RegularFileInside(const std::string& folder, const std::string& path) {
  const auto base = RealPath(folder);
  const auto real = RealPath(path);
  if (!base || !real) return std::nullopt;
  const std::string prefix = *base == "/" ? *base : *base + "/";
  if (real->compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  struct stat st {};
  if (::stat(real->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return real;
}

}  // namespace qxd
