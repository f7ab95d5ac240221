#include "sys/lzh.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "log/run_state.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "unlha/unlha32.h"

namespace qxd {
namespace {

struct UnlhaLibrary {
  void* handle = nullptr;
  decltype(&UnlhaCheckArchive) check = nullptr;
  decltype(&UnlhaOpenArchive) open = nullptr;
  decltype(&UnlhaFindFirst) findFirst = nullptr;
  decltype(&UnlhaFindNext) findNext = nullptr;
  decltype(&UnlhaCloseArchive) close = nullptr;
};

UnlhaLibrary library;
bool last_result = false;

template <typename F>
bool Bind(void* handle, const char* name, F& f) {
  f = reinterpret_cast<F>(dlsym(handle, name));
  return f != nullptr;
}

// Loads the plug-in at the first call; a failed load is tried again next time,
// so a plug-in the installer has put in place meanwhile is found.
const UnlhaLibrary& Library() {
  if (library.handle) return library;
  const std::string path = ResolvePath(Run().AppDir + "/" + kUnlhaLibraryName);
  UnlhaLibrary lib;
  lib.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (lib.handle && Bind(lib.handle, "UnlhaCheckArchive", lib.check) &&
      Bind(lib.handle, "UnlhaOpenArchive", lib.open) && Bind(lib.handle, "UnlhaFindFirst", lib.findFirst) &&
      Bind(lib.handle, "UnlhaFindNext", lib.findNext) && Bind(lib.handle, "UnlhaCloseArchive", lib.close)) {
    library = lib;
    return library;
  }
  if (lib.handle) dlclose(lib.handle);
  throw RuntimeError(err::kFileNotFound, ErrorDescription(err::kFileNotFound) + "(UNLHA32)");
}

// Closes the archive also when a marker raises on the way out.
class OpenArchive {
 public:
  OpenArchive(const UnlhaLibrary& lib, UNLHA_HARC handle) : lib_(lib), handle_(handle) {}
  ~OpenArchive() { lib_.close(handle_); }
  OpenArchive(const OpenArchive&) = delete;
  OpenArchive& operator=(const OpenArchive&) = delete;

 private:
  const UnlhaLibrary& lib_;
  UNLHA_HARC handle_;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal number as a whole: sign, digits with one point, exponent.
bool DecimalText(const std::string& t) {
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  bool digits = false;
  while (i < t.size() && IsDigit(t[i])) ++i, digits = true;
  if (i < t.size() && t[i] == '.')
    for (++i; i < t.size() && IsDigit(t[i]);) ++i, digits = true;
  if (!digits) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    if (i >= t.size() || !IsDigit(t[i])) return false;
    while (i < t.size() && IsDigit(t[i])) ++i;
  }
  return i == t.size();
}

// "&H1F" and "&O17": hexadecimal and octal digits after the prefix.
bool RadixText(const std::string& t) {
  if (t.size() < 3 || t[0] != '&') return false;
  const char kind = t[1];
  if (kind != 'H' && kind != 'h' && kind != 'O' && kind != 'o') return false;
  const bool hex = kind == 'H' || kind == 'h';
  for (std::size_t i = 2; i < t.size(); ++i) {
    const char c = t[i];
    const bool ok = hex ? std::isxdigit(static_cast<unsigned char>(c)) != 0 : (c >= '0' && c <= '7');
    if (!ok) return false;
  }
  return true;
}

// A piece of the marker converted to a 32-bit whole number as the system's
// conversion does: blanks around it allowed, halves rounded to even.
long MarkerNumber(const std::string& piece) {
  const std::string t = Trim(piece);
  double value;
  if (DecimalText(t)) {
    value = std::nearbyint(std::strtod(t.c_str(), nullptr));
  } else if (RadixText(t)) {
    value = Val(t);
  } else {
    throw RuntimeError(err::kTypeMismatch);
  }
  if (!(value >= -2147483648.0 && value <= 2147483647.0)) throw RuntimeError(err::kOverflow);
  return static_cast<long>(value);
}

}  // namespace

bool LzhMarkerOfName(const std::string& storedName, long& first, long& second) {
  const std::string name = FromCp932(storedName);
  if (name.find(".txt") == std::string::npos) return false;
  const std::string base = name.substr(0, name.find('.'));
  first = MarkerNumber(Left(base, 4));
  second = MarkerNumber(Right(base, 4));
  return true;
}

ArchiveMarker LzhMarkerRead(const std::string& path, long& first, long& second) {
  const UnlhaLibrary& lib = Library();
  // The plug-in opens the path as spelt; the data folder's names are matched
  // without regard to case, as everywhere else in the tool.
  const std::string native = ResolvePath(path);
  // The plug-in turns the path back from its code page: a path that does not
  // come back as itself ("〜" comes back as "～") names another file, which
  // would read as an archive without marker.
  const std::string ansi = ToCp932(native);
  if (!IsCp932Representable(native) || FromCp932(ansi) != native)
    throw RuntimeError(err::kBadFileName, ErrorDescription(err::kBadFileName) + "(" + native + ")");
  struct stat st {};
  const bool present = stat(native.c_str(), &st) == 0;
  ArchiveMarker result = present ? ArchiveMarker::kUnreadable : ArchiveMarker::kNone;
  if (present && S_ISREG(st.st_mode) && lib.check(ansi.c_str(), UNLHA_CHECK_BASIC) != 0) {
    // There is no window handle here to own the plug-in's dialogs.
    const UNLHA_HARC handle = lib.open(nullptr, ansi.c_str(), 0);
    if (handle != 0) {
      result = ArchiveMarker::kNone;
      OpenArchive archive(lib, handle);
      INDIVIDUALINFO info;
      for (int r = lib.findFirst(handle, "*.*", &info); r == 0; r = lib.findNext(handle, &info)) {
        const std::string name(info.fileName, strnlen(info.fileName, sizeof info.fileName));
        if (LzhMarkerOfName(name, first, second)) result = ArchiveMarker::kFound;
      }
    }
  }
  last_result = result == ArchiveMarker::kFound;
  return result;
}

bool LzhMarkerGet(const std::string& path, long& first, long& second) {
  return LzhMarkerRead(path, first, second) == ArchiveMarker::kFound;
}

bool LastLzhMarkerResult() { return last_result; }

void ResetUnlhaLibrary() {
  if (library.handle) dlclose(library.handle);
  library = UnlhaLibrary{};
  last_result = false;
}

}  // namespace qxd
