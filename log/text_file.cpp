#include "log/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/paths.h"
#include "platform/text.h"

namespace qxd {
namespace {

// Opens a file that comes from outside without waiting on it (a FIFO without
// a partner would block the open for ever) and only when it is a regular file:
// a FIFO, a device or a folder of the name is refused like a file that cannot
// be opened.
int OpenRegular(const std::string& path, int flags, struct stat& st, mode_t mode = 0666) {
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool WriteLine(const std::string& path, const std::string& text, int flags) {
  const std::string target = ResolvePath(path);
  struct stat st;
  // O_TRUNC waits until the file is known to be a regular one.
  const int fd = OpenRegular(target, O_WRONLY | O_CREAT | (flags & ~O_TRUNC), st, kLogFileMode);
  if (fd < 0) return false;
  KeepLogMode(fd);
  if ((flags & O_TRUNC) && ::ftruncate(fd, 0) != 0) {
    ::close(fd);
    return false;
  }
  const bool ok = WriteAll(fd, ToCp932(text) + "\r\n");
  return ::close(fd) == 0 && ok;
}

// whole: a file longer than maxBytes is refused; else only its first maxBytes count.
std::optional<std::string> Read(const std::string& path, std::size_t maxBytes, bool whole) {
  struct stat st;
  const int fd = OpenRegular(ResolvePath(path), O_RDONLY, st);
  if (fd < 0) return std::nullopt;
  if (whole && static_cast<unsigned long long>(st.st_size) > maxBytes) {
    ::close(fd);
    return std::nullopt;
  }
  std::string bytes;
  char buffer[65536];
  // One byte past the bound shows a file that grew while it was read.
  const std::size_t limit = whole ? maxBytes + 1 : maxBytes;
  while (bytes.size() < limit) {
    const std::size_t want = std::min(sizeof buffer, limit - bytes.size());
    const ssize_t n = ::read(fd, buffer, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (whole && bytes.size() > maxBytes) return std::nullopt;
  return bytes;
}

}  // namespace

void KeepLogMode(int fd) {
  struct stat st;
  // The umask must not give others the log, nor take the group's rights away.
  if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 07777) != kLogFileMode)
    ::fchmod(fd, kLogFileMode);
}

std::string OneLogLine(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const std::string_view rest = text.substr(i);
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += ' ';
    } else if (rest.starts_with("\xE2\x80\xA8") || rest.starts_with("\xE2\x80\xA9")) {
      i += 2;  // the line and paragraph separators
      out += ' ';
    } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      ++i;  // a C1 control (NEL among them)
      out += '?';
    } else if (c < 0x20 || c == 0x7F) {
      out += '?';
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::string PathIn(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

std::optional<std::string> ReadFileBytes(const std::string& path, std::size_t maxBytes) {
  return Read(path, maxBytes, true);
}

std::optional<std::string> ReadFileStart(const std::string& path, std::size_t maxBytes) {
  return Read(path, maxBytes, false);
}

std::vector<std::string> SplitLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c != '\r' && c != '\n') continue;
    lines.emplace_back(bytes.substr(start, i - start));
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < bytes.size()) lines.emplace_back(bytes.substr(start));
  return lines;
}

bool AppendLine(const std::string& path, const std::string& text) { return WriteLine(path, text, O_APPEND); }

bool WriteSingleLine(const std::string& path, const std::string& text) { return WriteLine(path, text, O_TRUNC); }

}  // namespace qxd
