#include "engine/list_read_ahead.h"

#include <exception>

#include "db/session.h"
#include "jet/engine.h"
#include "jet/file_lock.h"
#include "log/exists.h"

namespace qxd {

bool ListReadAhead::Open(const std::string& path) {
  Discard();
  // A list open elsewhere (even one left behind) is left to the normal open and its wait.
  if (FileExists(jet::LockFilePath(path))) return false;
  try {
    db_ = Db().Workspace.OpenToReadAhead(path);
  } catch (const std::exception&) {
    Discard();
    return false;
  }
  return true;
}

jet::PasswordHash ListReadAhead::StoredPassword() const {
  return db_.IsOpen() ? db_.StoredPassword() : jet::PasswordHash();
}

bool ListReadAhead::Read(const std::function<void(const jet::Recordset&)>& read) {
  if (!db_.IsOpen()) return false;
  try {
    // In one transaction, so that the version asked belongs to the rows read.
    db_.BeginTrans();
    jet::Recordset rs = db_.OpenRecordset("T000");
    rs.SetIndex("Key00");
    read(rs);
    rs.Close();
    version_ = db_.ChangeMark().second;
    db_.CommitTrans();
  } catch (const std::exception&) {
    Discard();
    return false;
  }
  if (version_ < 0) Discard();
  return db_.IsSet();
}

bool ListReadAhead::Adopt(const jet::Database& db) {
  bool same = false;
  if (db_.IsOpen() && db.IsOpen()) {
    try {
      same = db_.SameFileAs(db) && db_.ChangeMark().second == version_;
    } catch (const std::exception&) {
      same = false;
    }
  }
  Discard();
  return same;
}

void ListReadAhead::Discard() {
  if (db_.IsOpen()) db_.Close();
  db_ = jet::Database();
  version_ = -1;
}

}  // namespace qxd
