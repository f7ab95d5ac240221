// LHA archives: the level marker of the standard-revision archive, read through
// the archive plug-in, which is loaded from the tool's folder at the first call.
#pragma once

#include <string>

namespace qxd {

// The plug-in's file name in AppDir (found without regard to case).
inline constexpr const char* kUnlhaLibraryName = "unlha32.so";

// What the reading of an archive's marker found.
enum class ArchiveMarker {
  kFound,       // at least one marker entry
  kNone,        // a sound archive without marker, or no file at the path
  kUnreadable,  // something is at the path but it reads as no sound archive
};

// The marker of the last entry whose stored name contains ".txt": first and
// second are then the first and last four characters of its name before its
// first "."; otherwise both stay untouched. Something at the path that is no
// regular file, no archive, or an archive that is damaged or cut short is
// kUnreadable.
// Raises RuntimeError 53 with a description containing "UNLHA32" when the
// plug-in cannot be loaded, 52 naming the file when the path cannot be given
// to the plug-in (it must come back unchanged from its code page), and 13 when
// a marker's pieces are no numbers.
ArchiveMarker LzhMarkerRead(const std::string& path, long& first, long& second);

// LzhMarkerRead answered kFound.
bool LzhMarkerGet(const std::string& path, long& first, long& second);

// The marker reading of one stored name (CP932 bytes, already cut at its first
// NUL): false when it holds no ".txt"; otherwise sets first (then second) from
// the base's first (last) four characters and returns true. Raises 13 when a
// piece is no number, 6 when it is one beyond 32 bits (first may then be set).
bool LzhMarkerOfName(const std::string& storedName, long& first, long& second);

// The result of the last completed LzhMarkerGet of the process (false before any).
bool LastLzhMarkerResult();

// Forgets the loaded plug-in and the last result, so the next call loads it
// again (tests; after the installer has put it in place the next call finds it).
void ResetUnlhaLibrary();

}  // namespace qxd
