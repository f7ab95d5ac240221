#include "app/start_up_checks.h"

#include "db/session.h"
#include "jet/password_hash_ahead.h"
#include "platform/thread_start.h"
#include "settings/secrets.h"
#include "settings/secrets_file.h"

namespace qxd {
namespace {

std::string& Started() {
  static std::string started;
  return started;
}

}  // namespace

void NoteChecksStartedAhead(const std::string& appDir) {
  Started() = appDir;
}

void StartPasswordChecksAhead(const std::string& appDir) {
  if (appDir.empty() || appDir == Started()) return;
  Started() = appDir;
  // Start-up reads the file again at its step and reports a refused one there.
  std::string error;
  if (!LoadSecrets(appDir, error)) return;
  const Secrets& secrets = TheSecrets();
  const std::string workgroup = appDir + "/" + kWorkgroupFileName, database = appDir + "/" + kSystemDatabaseFileName;
  const auto system = secrets.DbPassword.find('S');
  const std::string databasePassword = system == secrets.DbPassword.end() ? std::string() : system->second;
  // A thread each needs a processor each beside start-up's own; with fewer, one
  // thread derives both, in little more than the time of one, and start-up keeps its processor.
  if (ProcessorsToRunOn() < 3) {
    jet::CheckWorkgroupAndDatabasePasswordsAhead(workgroup, kWorkgroupUser, secrets.WorkgroupPassword, database,
                                                 databasePassword);
    return;
  }
  jet::CheckWorkgroupPasswordAhead(workgroup, kWorkgroupUser, secrets.WorkgroupPassword);
  jet::CheckDatabasePasswordAhead(database, databasePassword);
}

}  // namespace qxd
