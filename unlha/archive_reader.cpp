#include "unlha/archive_reader.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace unlha {
namespace {

struct Closer {
  void operator()(archive* a) const { archive_read_free(a); }
};

// The archive and the file it reads; the library does not close the file.
struct Reader {
  std::unique_ptr<archive, Closer> a;
  int fd = -1;
  off_t size = 0;
  Reader() = default;
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  ~Reader() {
    a.reset();
    if (fd >= 0) close(fd);
  }
  explicit operator bool() const { return a != nullptr; }
  archive* get() const { return a.get(); }
};

// Opens a regular file without waiting: a FIFO or device at the path would
// otherwise block the open or the reads for good.
int OpenRegularFile(const std::string& path, off_t& size) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -1;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  size = st.st_size;
  return fd;
}

bool Open(const std::string& path, Reader& r) {
  r.fd = OpenRegularFile(path, r.size);
  if (r.fd < 0) return false;
  r.a.reset(archive_read_new());
  if (!r.a) return false;
  archive_read_support_format_lha(r.get());
  // Every byte is a character of ISO-8859-1, so a name the archive stores in
  // bytes that are no CP932 still reads and only its entry is left out; the
  // name's bytes are taken back below.
  if (archive_read_set_options(r.get(), "lha:hdrcharset=ISO-8859-1") != ARCHIVE_OK ||
      archive_read_open_fd(r.get(), r.fd, 16384) != ARCHIVE_OK) {
    r.a.reset();
    return false;
  }
  return true;
}

// The stored bytes of a name the library gave as UTF-8 of ISO-8859-1.
std::string StoredBytes(const char* utf8) {
  std::string out;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p; ++p) {
    if ((*p == 0xC2 || *p == 0xC3) && (p[1] & 0xC0) == 0x80) {
      out.push_back(static_cast<char>(((*p & 0x03) << 6) | (p[1] & 0x3F)));
      ++p;
    } else {
      out.push_back(static_cast<char>(*p));
    }
  }
  return out;
}

// A header that could be read; a name that could not be converted is a warning.
bool HeaderRead(int r) { return r == ARCHIVE_OK || r == ARCHIVE_WARN; }

// Reads the entry's data, which makes the library check its CRC.
bool DataSound(archive* a) {
  char buffer[16384];
  for (;;) {
    const la_ssize_t n = archive_read_data(a, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) return false;
  }
}

// An archive ends with its end mark, a zero byte; the library takes the end of
// the file for one, so an archive cut short between two entries would read
// as whole.
bool EndsWithEndMark(const Reader& r) {
  unsigned char last = 0xFF;
  return r.size > 0 && pread(r.fd, &last, 1, r.size - 1) == 1 && last == 0;
}

}  // namespace

bool CheckArchive(const std::string& path, int mode) {
  Reader r;
  if (!Open(path, r)) return false;
  archive_entry* entry = nullptr;
  for (bool first = true;; first = false) {
    const int rc = archive_read_next_header(r.get(), &entry);
    if (rc == ARCHIVE_EOF) return !first && (mode <= 0 || EndsWithEndMark(r));
    if (!HeaderRead(rc)) return false;
    if (mode <= 0) return true;
    if (mode >= 2 ? !DataSound(r.get()) : archive_read_data_skip(r.get()) != ARCHIVE_OK) return false;
  }
}

bool ReadEntries(const std::string& path, std::vector<EntryInfo>& entries) {
  entries.clear();
  Reader r;
  if (!Open(path, r)) return false;
  archive_entry* entry = nullptr;
  while (HeaderRead(archive_read_next_header(r.get(), &entry))) {
    EntryInfo info;
    if (const char* name = archive_entry_pathname(entry)) info.name = StoredBytes(name);
    info.size = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0;
    info.hasTime = archive_entry_mtime_is_set(entry) != 0;
    info.mtime = archive_entry_mtime(entry);
    entries.push_back(std::move(info));
    if (archive_read_data_skip(r.get()) != ARCHIVE_OK) break;
  }
  return true;
}

}  // namespace unlha
