#include "engine/list_read_ahead.h"

#include <exception>

#include "db/session.h"
#include "jet/engine.h"
#include "jet/file_lock.h"
#include "log/exists.h"

namespace qxd {

bool ListReadAhead::Read(const std::string& path, const std::function<void(const jet::Recordset&)>& read) {
  Discard();
  // A list open elsewhere (even one left behind) is left to the normal open and its wait.
  if (FileExists(jet::LockFilePath(path))) return false;
  try {
    db_ = Db().Workspace.OpenToReadAhead(path);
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
