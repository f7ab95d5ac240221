#include "app/start_up_checks.h"

#include "db/session.h"
#include "jet/password_hash_ahead.h"
#include "settings/secrets.h"
#include "settings/secrets_file.h"

namespace qxd {

void StartPasswordChecksAhead(const std::string& appDir) {
  static std::string started;
  if (appDir.empty() || appDir == started) return;
  started = appDir;
  // Start-up reads the file again at its step and reports a refused one there.
  std::string error;
  if (!LoadSecrets(appDir, error)) return;
  const Secrets& secrets = TheSecrets();
  jet::CheckWorkgroupPasswordAhead(appDir + "/" + kWorkgroupFileName, kWorkgroupUser, secrets.WorkgroupPassword);
  const auto system = secrets.DbPassword.find('S');
  jet::CheckDatabasePasswordAhead(appDir + "/" + kSystemDatabaseFileName,
                                  system == secrets.DbPassword.end() ? std::string() : system->second);
}

}  // namespace qxd
