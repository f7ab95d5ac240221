// The holder is set by one conditional statement (only where the lock is free),
// so two programs that try at the same moment cannot both become the holder.
// The names travel as bound parameters, never pasted into the statement.
#include "db/locks.h"

#include "db/session.h"
#include "log/run_log.h"
#include "platform/clock.h"

namespace qxd {

namespace {

constexpr const char* kTakeSql =
    "UPDATE Lock SET M010 = ? WHERE A000 = ? AND A001 = ? AND A002 = ? AND A003 = ? AND M010 IS NULL";
constexpr const char* kReleaseSql =
    "UPDATE Lock SET M010 = NULL WHERE A000 = ? AND A001 = ? AND A002 = ? AND A003 = ? AND M010 = ?";

// Opens "Lock" into Recordsets(0) and seeks the row of name; true when there is one.
bool SeekLockRow(const std::string& name) {
  jet::Recordset& rs = OpenTableInSlot(0, 1, "Lock", "Key00");
  rs.Seek("=", {name, name, name, name});
  return !rs.NoMatch();
}

// "M010" of the row found, Null read as "" (as Snull reads a column of kind M,
// but a failure raises instead of showing a box: these operations show nothing).
std::string Holder() {
  return RecordsetAt(0).Field("M010").ToText();
}

}  // namespace

long LockRowTake(jet::Database& db, const std::string& name, const std::string& holder) {
  return db.Execute(kTakeSql, {holder, name, name, name, name}, jet::dbFailOnError);
}

long LockRowRelease(jet::Database& db, const std::string& name, const std::string& holder) {
  return db.Execute(kReleaseSql, {name, name, name, name, holder}, jet::dbFailOnError);
}

bool ProcessLock(const std::string& name) {
  try {
    LockRowTake(DatabaseAt(1), name, name);
    if (!SeekLockRow(name)) return false;
    return Holder() == name;
  } catch (const std::exception&) {
    return false;
  }
}

bool ProcessLockHeldBy(const std::string& name, const std::string& holder) {
  try {
    const std::string who = holder.empty() ? name : holder;
    if (!SeekLockRow(name)) return false;
    return Holder() == who;
  } catch (const std::exception&) {
    return false;
  }
}

bool ProcessUnlock(const std::string& name, const std::string& holder) {
  try {
    const std::string who = holder.empty() ? name : holder;
    LockRowRelease(DatabaseAt(1), name, who);
    if (!SeekLockRow(name)) {
      RunLog(0, "qxdmodu{process_unlock}" + name + " Record Not Exist");
      return false;
    }
    if (RecordsetAt(0).Field("M010").IsNull()) return true;
    RunLog(0, "qxdmodu{process_unlock}" + name + " Update_False");
    TheClock().Sleep(1000);
    LockRowRelease(DatabaseAt(1), name, who);
    if (!SeekLockRow(name)) {
      RunLog(0, "qxdmodu{process_unlock}" + name + " Record Not Exist No29595 ");
      return false;
    }
    return RecordsetAt(0).Field("M010").IsNull();
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace qxd
