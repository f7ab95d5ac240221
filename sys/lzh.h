// LHA archives: the level marker of the standard-revision archive, read through
// the archive plug-in, which is loaded from the tool's folder at the first call.
#pragma once

#include <string>

namespace qxd {

// The plug-in's file name in AppDir (found without regard to case).
inline constexpr const char* kUnlhaLibraryName = "unlha32.so";

// True when at least one entry whose stored name contains ".txt" was found;
// first and second are then the first and last four characters of the last such
// entry's name before its first ".". False (both numbers untouched) for a file
// that is no readable archive, cannot be opened or has no marker.
// Raises RuntimeError 53 with a description containing "UNLHA32" when the
// plug-in cannot be loaded, 52 when the path cannot be given to the plug-in
// (characters outside its code page), and 13 when a marker's pieces are no
// numbers.
bool LzhMarkerGet(const std::string& path, long& first, long& second);

// The marker reading of one stored name (CP932 bytes, already cut at its first
// NUL): false when it holds no ".txt"; otherwise sets first (then second) from
// the base's first (last) four characters and returns true. Raises 13 when a
// piece is no number, 6 when it is one beyond 32 bits (first may then be set).
bool LzhMarkerOfName(const std::string& storedName, long& first, long& second);

// The result of the last completed LzhMarkerGet of the process (false before any).
bool LastLzhMarkerResult();

// Forgets the loaded plug-in so the next call loads it again (tests; after the
// installer has put it in place the next call finds it).
void ResetUnlhaLibrary();

}  // namespace qxd
