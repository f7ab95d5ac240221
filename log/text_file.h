// Plain text files as the suite writes them: CP932 bytes, lines ended by CR LF.
// Every path is resolved without regard to case before it is opened.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qxd {

// dir & "/" & name (no doubled "/"); name alone when dir is empty.
std::string PathIn(const std::string& dir, const std::string& name);

// Files that come from outside are read and appended to only when they are
// regular files, without waiting on them: a FIFO, a device or a folder of the
// name counts as a file that cannot be opened.

// Bound of ReadFileBytes when the caller names none: far more than any text
// file of the suite, far less than a file that would exhaust the memory.
inline constexpr std::size_t kTextFileMaxBytes = 16u << 20;

// The bytes of a file; nothing when it cannot be opened or read, or when it is
// longer than maxBytes.
std::optional<std::string> ReadFileBytes(const std::string& path, std::size_t maxBytes = kTextFileMaxBytes);
// At most maxBytes from the start of a file; nothing when it cannot be read.
std::optional<std::string> ReadFileStart(const std::string& path, std::size_t maxBytes);

// Lines of a text: each ends at CR LF, a lone LF or a lone CR; a last line
// without a line end counts as a line, an empty rest after the last end does not.
std::vector<std::string> SplitLines(std::string_view bytes);

// Rights of the log files: the user and the group, nothing for others.
inline constexpr unsigned kLogFileMode = 0660;

// Gives the open log file fd kLogFileMode when this user owns it.
void KeepLogMode(int fd);

// text as one line of a log: a line end (CR LF, CR, LF, U+2028, U+2029)
// becomes a blank and every other control character (C0, DEL, C1) a "?", so
// text from outside (a command text, a folder name, a server reply) can never
// start a line of its own.
std::string OneLogLine(std::string_view text);

// Writes all bytes to the descriptor; false when the file takes no more (a full disk).
bool WriteAll(int fd, const std::string& bytes);

// Appends text as one line (CP932, CR LF) with a single write, so lines of
// several processes never mix. A file this makes (or owns) gets kLogFileMode
// whatever the umask. False when the file cannot be written.
bool AppendLine(const std::string& path, const std::string& text);
// Creates the file anew (emptying an existing one) with text as its only line.
bool WriteSingleLine(const std::string& path, const std::string& text);

}  // namespace qxd
