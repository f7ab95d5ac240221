// Reading the passwords and accounts of the installation from their protected
// file beside the executable.
#pragma once

#include <sys/types.h>

#include <string>

namespace qxd {

// The name of the secrets file in the folder of the executable.
inline constexpr const char* kSecretsFileName = "QXsecret.ini";

// Fills TheSecrets() from appDir/QXsecret.ini. False with a message in error
// (naming the file and the rule it breaks, never a value) when the file is
// missing, cannot be read, or breaks SecretsFileRule.
bool LoadSecrets(const std::string& appDir, std::string& error);

// The rule the file's owner and mode must keep, so that the installation's
// group may share it and nobody else can read or change it: owned by root or
// the running user, at most readable by its group (0640), nothing for others.
// The message of the broken rule (after the file's path), "" when kept.
std::string SecretsFileRule(uid_t owner, mode_t mode, uid_t runningUser);

}  // namespace qxd
