// A new installation's own files in the tool's folder: QX.ini, QXsecret.ini
// with its passwords, the workgroup file and the system database with its
// lock rows. The sample installations and "qxdb init" both write them here.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "settings/secrets.h"

namespace qxd::admin {

// Random upper-case letters followed by random digits, from the system's
// random source.
std::string RandomPassword(int letters, int digits);
// Fresh passwords for a real installation: 20 letters and digits each.
Secrets MakeInstallationSecrets();

// The secrets of appDir/QXsecret.ini, with that file's own checks; a refused
// file throws std::runtime_error with the reader's message.
Secrets ReadSecrets(const std::string& appDir);

// The keys of QX.ini. The edition and customer number are always written; a
// text left empty is written empty (the tool's default).
struct ConfigSpec {
  int edition = 0;
  long customerNo = 0;
  std::string registryPrefix;
  bool inHouse = false;
  std::string supportServer, ftpInHouse, ftpPublic;
  bool everyKey = false;  // also the keys left at their defaults, for the administrator to fill in
};

struct InstallationSpec {
  std::string appDir;  // the tool's folder
  ConfigSpec config;
  Secrets secrets;
  mode_t secretsMode = 0640;  // 0600 for one user alone
  mode_t configMode = 0640;
  std::vector<std::string> locks = {"Maintenance", "Download"};
};

// The files of an installation in appDir that must never be written over
// (their passwords would be lost): those of them that exist already.
std::vector<std::string> ExistingInstallationFiles(const std::string& appDir);

// Writes a new QXsecret.ini (CP932, CR LF) with the given mode (0600 or 0640);
// the file is never readable by others, not even for a moment. A file there
// already is never written over (std::runtime_error).
void WriteSecretsFile(const std::string& appDir, const Secrets& secrets, mode_t mode);

// Writes the installation's files; an installation there already is refused
// (std::runtime_error naming its files) before anything is written, and what
// was written is taken away again when a later step fails. The folder is made
// when missing.
void WriteInstallation(const InstallationSpec& spec);

// Makes path the engine's workgroup file for the life of the object (""
// for the engine's own default) and puts the earlier one back afterwards.
class EngineWorkgroup {
 public:
  explicit EngineWorkgroup(const std::string& path);
  ~EngineWorkgroup();
  EngineWorkgroup(const EngineWorkgroup&) = delete;
  EngineWorkgroup& operator=(const EngineWorkgroup&) = delete;

 private:
  std::string previous_;
};

}  // namespace qxd::admin
