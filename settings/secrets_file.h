// Reading the passwords and accounts of the installation from their protected
// file beside the executable.
#pragma once

#include <string>

namespace qxd {

// The name of the secrets file in the folder of the executable.
inline constexpr const char* kSecretsFileName = "QXsecret.ini";

// Fills TheSecrets() from appDir/QXsecret.ini. False with a message in error
// (naming the file, never a value) when the file is missing, is readable or
// writable by group or others, is not owned by the running user, or cannot be read.
bool LoadSecrets(const std::string& appDir, std::string& error);

}  // namespace qxd
