// Fuzzes the archive plug-in's reading (check, open, the walk of the entries)
// and the marker reading of every stored name, as LzhMarkerGet does them, and
// the marker reading of the raw input as a stored name. A crash, a name that
// leaves its record, or an error other than the conversion's is a finding.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/error.h"
#include "suite/lzhwrite/lzh_writer.h"
#include "sys/lzh.h"
#include "unlha/unlha32.h"

namespace {

int archive_fd = -1;
std::string archive_path;

void ReadMarker(const std::string& name) {
  long first = 0, second = 0;
  try {
    qxd::LzhMarkerOfName(name, first, second);
  } catch (const qxd::RuntimeError& e) {
    if (e.Number() != qxd::err::kTypeMismatch && e.Number() != qxd::err::kOverflow) std::abort();
  }
}

// Sound archives to start from, written into the seed folder the script gives.
void WriteSeeds(const std::string& folder) {
  using qxd::lzh::Entry;
  const std::vector<std::vector<Entry>> seeds = {
      {{"00232009.txt", ""}},
      {{"qx標準.mdb", std::string(64, 'm')}, {"0022.0001.txt", "1"}, {"標準/ﾃﾞｰﾀ/表.dat", "abc"}},
      {{"a/0022.txt", "x"}, {"123.txt", "y"}, {std::string(600, 'n') + ".txt", "z"}},
  };
  for (std::size_t i = 0; i < seeds.size(); ++i)
    qxd::lzh::WriteArchive(folder + "/seed" + std::to_string(i) + ".lzh", seeds[i]);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The archive lives in memory; the plug-in opens it by a path like any file.
  archive_fd = memfd_create("lzh", 0);
  if (archive_fd < 0) std::abort();
  archive_path = "/proc/self/fd/" + std::to_string(archive_fd);
  if (const char* seeds = std::getenv("QXD_FUZZ_SEEDS")) WriteSeeds(seeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (ftruncate(archive_fd, 0) != 0 || pwrite(archive_fd, data, size, 0) != static_cast<ssize_t>(size)) std::abort();

  for (int mode : {UNLHA_CHECK_BASIC, UNLHA_CHECK_FULL}) UnlhaCheckArchive(archive_path.c_str(), mode);
  if (const UNLHA_HARC h = UnlhaOpenArchive(nullptr, archive_path.c_str(), 0)) {
    INDIVIDUALINFO info;
    for (int r = UnlhaFindFirst(h, "*.*", &info); r == 0; r = UnlhaFindNext(h, &info)) {
      const std::size_t n = strnlen(info.fileName, sizeof info.fileName);
      if (n > UNLHA_NAME_MAX) std::abort();
      ReadMarker(std::string(info.fileName, n));
    }
    if (UnlhaCloseArchive(h) != 0) std::abort();
  }

  const char* text = reinterpret_cast<const char*>(data);
  ReadMarker(std::string(text, strnlen(text, size < UNLHA_NAME_MAX ? size : UNLHA_NAME_MAX)));
  return 0;
}
