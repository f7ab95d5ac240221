/*
 * Holds the process's one workspace and two fixed tables of database and recordset slots, which
 * the rest of the program addresses by number. Start-up makes the workspace first and then opens
 * the system database through it. Numbered opens derive a letter from the slot number, and from
 * the letter the password. Errors either reach the caller as exceptions or are turned into a
 * number and description, depending on the function.
 */
#include "db/session.h"

#include "log/exists.h"
#include "log/run_state.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "settings/secrets.h"
#include "sys/files.h"

namespace qxd {

namespace {

// Nine blanks, "ABCDEF", three blanks, "SN", five blanks, "W".
constexpr const char* kLetterTable = "         ABCDEF   SN     W";

// The slots themselves, with error 9 for a number outside the table.
jet::Database& DatabaseSlot(int n) {
  // The range is tested on the signed number, before the cast would turn a negative one into a
  // huge index.
  if (n < 0 || n >= kDatabaseSlots) throw RuntimeError(err::kSubscript);
  return Db().Databases[static_cast<std::size_t>(n)];
}
jet::Recordset& RecordsetSlot(int slot) {
  if (slot < 0 || slot >= kRecordsetSlots) throw RuntimeError(err::kSubscript);
  return Db().Recordsets[static_cast<std::size_t>(slot)];
}

}  // namespace

DbSession& Db() {
  static DbSession session;
  return session;
}

// Goes from the inside out: recordsets, the databases they were opened on, then the workspace.
// Assigning an empty object makes IsSet fail for later users of the slot.
void ResetDbSession() {
  auto& s = Db();
  for (auto& rs : s.Recordsets) {
    if (rs.IsOpen()) rs.Close();
    rs = jet::Recordset();
  }
  for (auto& db : s.Databases) {
    if (db.IsOpen()) db.Close();
    db = jet::Database();
  }
  s.Workspace = jet::Workspace();
}

std::string Dpwd(const std::string& letter) {
  const auto& secrets = TheSecrets();
  // A letter with no entry gives "", so the engine refuses the open if a password was needed.
  auto password = [&](char c) {
    const auto it = secrets.DbPassword.find(c);
    return it == secrets.DbPassword.end() ? std::string() : it->second;
  };
  // W is missing from this list because its password depends on the edition.
  if (letter.size() == 1 && std::string("ABCDEFHLS").find(letter[0]) != std::string::npos) return password(letter[0]);
  if (letter == "W") return IsVqMaintenanceEdition(Run().EditionNo) ? secrets.VqMaintenancePassword : password('W');
  ReportUnexpectedSelect("qxdmodu", 20, "dpwd", "txt", letter);
  return {};
}

// Numbers 100 apart share a letter: 12 and 112 both give position 12, "C". Multiples of 100 give
// position 0 and raise an error.
std::string DatabaseLetter(int n) {
  const int position = n % 100;
  if (position <= 0) throw RuntimeError(err::kInvalidCall);
  return Mid(kLetterTable, static_cast<std::size_t>(position), 1);
}

std::string ConnectText(const std::string& password) {
  return ";PWD=" + password + ";";
}

std::string WorkgroupFilePath() {
  return ResolvePath(Run().AppDir + "/" + kWorkgroupFileName);
}
std::string SystemDatabaseFilePath() {
  return ResolvePath(Run().AppDir + "/" + kSystemDatabaseFileName);
}

long StartWorkspace(std::string& msg) {
  // Set before the workspace is created, because a Jet workspace logs its user on against the
  // workgroup file.
  if (const std::string workgroup = WorkgroupFilePath(); FileExists(workgroup)) jet::DBEngine().SetSystemDB(workgroup);
  try {
    Db().Workspace = jet::DBEngine().CreateWorkspace(kWorkspaceName, kWorkgroupUser, TheSecrets().WorkgroupPassword);
    return 0;
  } catch (const RuntimeError& e) {
    msg = e.Description();
    return e.Number();
  }
}

long StartDatabaseSession(std::string& msg) {
  if (const long erc = StartWorkspace(msg)) return erc;
  // Without the file, SystemDbPath keeps its earlier value and the open is tried with that.
  if (const std::string system = SystemDatabaseFilePath(); FileExists(system)) Run().SystemDbPath = system;
  return OpenSystemDatabase(msg);
}

long OpenSystemDatabase(std::string& msg) {
  auto& s = Db();
  try {
    // The slots are filled one by one: when "S100" fails, Databases(1) and Recordsets(1) are
    // already set.
    s.Databases[1] = s.Workspace.OpenDatabase(Run().SystemDbPath, false, false, ConnectText(Dpwd("S")));
    s.Recordsets[1] = s.Databases[1].OpenRecordset("S000");
    s.Recordsets[1].SetIndex("Key00");
    s.Recordsets[2] = s.Databases[1].OpenRecordset("S100");
    s.Recordsets[2].SetIndex("Key00");
    return 0;
  } catch (const RuntimeError& e) {
    msg = e.Description();
    return e.Number();
  }
}

void OpenDatabaseByNo(const std::string& path, int n, bool exclusive, bool readOnly, ErrorTriple& e) {
  try {
    const std::string password = Dpwd(DatabaseLetter(n));
    LdbWait(path);  // its answer does not matter: the open is tried in any case
    // Opened into a local first, so a failed open leaves the slot as it was.
    jet::Database db = Db().Workspace.OpenDatabase(path, exclusive, readOnly, ConnectText(password));
    DatabaseSlot(n) = db;  // the slot, after the open
  } catch (const RuntimeError& x) {
    e.FailAlways(x.Number(), x.Description());
  }
}

void CloseDatabaseByNo(int n, ErrorTriple& e) {
  try {
    // An empty slot raises error 91 here, which ends up in e. Unlike ReleaseDatabase, this
    // function does not empty the slot.
    jet::Database& db = DatabaseAt(n);
    for (auto& rs : db.Recordsets()) rs.Close();
    db.Close();
  } catch (const RuntimeError& x) {
    e.FailAlways(x.Number(), x.Description());
  }
}

int MoveFirstByNo(int slot) {
  try {
    RecordsetAt(slot).MoveFirst();
    return 0;
  } catch (const std::exception&) {
    return -1;
  }
}

jet::Database& DatabaseAt(int n) {
  auto& db = DatabaseSlot(n);
  if (!db.IsSet()) throw RuntimeError(err::kObjectNotSet);
  return db;
}

jet::Recordset& RecordsetAt(int slot) {
  auto& rs = RecordsetSlot(slot);
  if (!rs.IsSet()) throw RuntimeError(err::kObjectNotSet);
  return rs;
}

// Replaces whatever rsSlot held. The result refers to the slot itself, so opening another table
// there changes what an earlier reference sees.
jet::Recordset& OpenTableInSlot(int rsSlot, int dbSlot, const std::string& table, const std::string& index) {
  auto& rs = RecordsetSlot(rsSlot);
  rs = DatabaseAt(dbSlot).OpenRecordset(table);
  if (!index.empty()) rs.SetIndex(index);
  return rs;
}

// An empty slot is accepted, so releasing twice is allowed.
void ReleaseRecordset(int slot) {
  auto& rs = RecordsetSlot(slot);
  if (rs.IsOpen()) rs.Close();
  rs = jet::Recordset();
}

void ReleaseDatabase(int n) {
  auto& db = DatabaseSlot(n);
  if (db.IsOpen()) db.Close();
  db = jet::Database();
}

}  // namespace qxd
