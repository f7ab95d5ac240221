// The maintenance-information file "MainteInfo.txt" that the companion
// product reads from the tool's folder, and the counter files it leaves there.
#pragma once

#include <optional>
#include <string>

namespace qxd {

// The longest first line taken from the data folder's file, in characters.
constexpr std::size_t kMainteInfoLineMax = 200;

// The first line of the file at path, without control characters and cut to
// kMainteInfoLineMax characters; nothing when the file cannot be read, is not
// a regular file, or is a link to a file outside its folder.
std::optional<std::string> MainteInfoFirstLine(const std::string& path);

// Writes "MainteInfo.txt" in appDir: kindLine, "状態:完了" and "日付:" + stamp,
// each ended by CR LF, with the installation's rights. The text goes to a
// temporary file of a unique name first and replaces the old file in one
// rename, so a reader never sees half a file and a link planted in the folder
// is never written through. False when it could not be written (the old file
// then stays as it was).
bool WriteMainteInfo(const std::string& appDir, const std::string& kindLine, const std::string& stamp);

// Deletes the existing counter files "MainteCnt1.txt", "MainteCnt2.txt",
// "MainteCnt0.txt", "MainteCnt6.txt" of appDir in this order, each with its
// trace line.
void DeleteMainteCounters(const std::string& appDir);

}  // namespace qxd
