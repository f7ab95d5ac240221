// QXsecret.ini for a test installation, with passwords made up for the run
// in the formats of the suite (never fixed in the code).
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "settings/secrets_file.h"
#include "tests/jet/jet_fixture.h"
#include "tests/support/temp_dir.h"

namespace qxd::test {

// Writes QXsecret.ini (mode 600) into appDir.
inline void WriteMadeUpSecrets(const std::string& appDir) {
  std::string text = "WorkgroupPassword=" + MadeUpPassword(2, 4) + "\r\n";
  text += "DbPasswordS=" + MadeUpPassword(5, 4) + "\r\n";
  for (char c : std::string("ABCDEFHLW")) text += std::string("DbPassword") + c + "=" + MadeUpPassword(6, 4) + "\r\n";
  text += "VqMaintenancePassword=" + MadeUpPassword(8, 4) + "\r\n";
  const std::string path = appDir + "/" + kSecretsFileName;
  WriteFile(path, text);
  chmod(path.c_str(), 0600);
}

// Writes it and loads it as the secrets of the process.
inline void WriteAndLoadMadeUpSecrets(const std::string& appDir) {
  WriteMadeUpSecrets(appDir);
  std::string error;
  if (!LoadSecrets(appDir, error)) ADD_FAILURE() << error;
}

}  // namespace qxd::test
