// Files in folders that others may write to: the installation's folders (every
// member of its group writes there), where nothing is ever written through a
// link or a FIFO planted there and a file is replaced whole or not at all, and
// the data folder, whose links must not hand out files from elsewhere.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace qxd {

// Rights of the files the tool makes in the installation: the group shares
// them, others have none.
inline constexpr mode_t kInstallationFileMode = 0660;

// Makes name in folder hold exactly bytes, with mode whatever the umask says.
// The bytes go to a fresh file of a unique name in folder first, which then
// takes the place of name in one rename: a link of that name is replaced, not
// followed. Where folder forbids the replacement of another user's file (a
// sticky folder), that file is rewritten in place, but only when it is a
// regular file. False when nothing could be written (an existing file then
// stays as it was, and no temporary file is left).
bool WriteFileReplacing(const std::string& folder, const std::string& name, const std::string& bytes,
                        mode_t mode = kInstallationFileMode);

// The path of a file that lies inside folder for reading, with every link on
// the way resolved; nothing when it is not a regular file or a link takes it
// outside folder (so a data folder cannot hand out the installation's files).
std::optional<std::string> RegularFileInside(const std::string& folder, const std::string& path);

}  // namespace qxd
