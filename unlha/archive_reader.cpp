#include "unlha/archive_reader.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace unlha {
namespace {

struct Closer {
  void operator()(archive* a) const { archive_read_free(a); }
};
using Reader = std::unique_ptr<archive, Closer>;

Reader Open(const std::string& path) {
  Reader a(archive_read_new());
  if (!a) return nullptr;
  archive_read_support_format_lha(a.get());
  // Entry names are CP932; without this the library refuses them.
  if (archive_read_set_options(a.get(), "lha:hdrcharset=CP932") != ARCHIVE_OK) return nullptr;
  if (archive_read_open_filename(a.get(), path.c_str(), 16384) != ARCHIVE_OK) return nullptr;
  return a;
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

}  // namespace

bool CheckArchive(const std::string& path, int mode) {
  Reader a = Open(path);
  if (!a) return false;
  archive_entry* entry = nullptr;
  for (bool first = true;; first = false) {
    const int r = archive_read_next_header(a.get(), &entry);
    if (r == ARCHIVE_EOF) return !first;
    if (!HeaderRead(r)) return false;
    if (mode <= 0) return true;
    if (mode >= 2 ? !DataSound(a.get()) : archive_read_data_skip(a.get()) != ARCHIVE_OK) return false;
  }
}

bool ReadEntries(const std::string& path, std::vector<EntryInfo>& entries) {
  entries.clear();
  Reader a = Open(path);
  if (!a) return false;
  archive_entry* entry = nullptr;
  while (HeaderRead(archive_read_next_header(a.get(), &entry))) {
    EntryInfo info;
    if (const char* name = archive_entry_pathname(entry)) info.name = name;
    info.size = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0;
    info.hasTime = archive_entry_mtime_is_set(entry) != 0;
    info.mtime = archive_entry_mtime(entry);
    entries.push_back(std::move(info));
    if (archive_read_data_skip(a.get()) != ARCHIVE_OK) break;
  }
  return true;
}

}  // namespace unlha
