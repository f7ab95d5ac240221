/*
 * Looks up one row of the lock table in a short database session of its own. Failures are returned
 * as text in LockState with read still false, and a guard object ends the session on every way
 * out.
 */
#include "suite/qxstatus/lock_holder.h"

#include "db/session.h"
#include "log/exists.h"
#include "log/run_state.h"
#include "platform/error.h"
#include "settings/secrets.h"
#include "settings/secrets_file.h"

namespace qxd::status {
namespace {

struct SessionGuard {
  ~SessionGuard() {
    ResetDbSession();
    TheSecrets() = Secrets();
  }
};

}  // namespace

LockState ReadLockHolder(const std::string& appDir, const std::string& name) {
  LockState state;
  Run().AppDir = appDir;
  // Created before LoadSecrets, so that the early returns reset the session and secrets too.
  SessionGuard guard;
  std::string error;
  if (!LoadSecrets(appDir, error)) {
    state.error = error;
    return state;
  }
  const std::string systemDb = SystemDatabaseFilePath();
  if (!FileExists(systemDb)) {
    state.error = systemDb + " does not exist";
    return state;
  }
  try {
    // A nonzero code is rethrown as a RuntimeError, so it is reported with number and text like a
    // failed query.
    if (const long erc = StartWorkspace(error)) throw RuntimeError(erc, error);
    jet::Database db = Db().Workspace.OpenDatabase(systemDb, false, true, ConnectText(Dpwd("S")));
    const jet::Snapshot rows =
        db.Select("SELECT M010 FROM Lock WHERE A000 = ? AND A001 = ? AND A002 = ? AND A003 = ?", {name, name, name, name});
    db.Close();
    state.read = true;
    state.rowExists = !rows.rows.empty();
    // A row whose value is Null means a free lock: rowExists is true and holder stays empty.
    if (state.rowExists && !rows.rows[0][0].IsNull()) state.holder = rows.rows[0][0].ToText();
  } catch (const RuntimeError& e) {
    state.error = systemDb + ": " + std::to_string(e.Number()) + " " + e.Description();
  }
  return state;
}

}  // namespace qxd::status
