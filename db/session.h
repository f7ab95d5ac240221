// The database session of the process: the workspace of the workgroup user,
// the slot tables of open databases and recordsets, the database passwords by
// letter, and the helpers that open and close numbered databases.
#pragma once

#include <array>
#include <string>

#include "jet/jet.h"
#include "log/messages.h"

namespace qxd {

inline constexpr int kDatabaseSlots = 256;
inline constexpr int kRecordsetSlots = 1132;

inline constexpr const char* kWorkspaceName = "USER";
inline constexpr const char* kWorkgroupUser = "QXﾕｰｻﾞｰ";
inline constexpr const char* kWorkgroupFileName = "QXSYS.MDW";
inline constexpr const char* kSystemDatabaseFileName = "QXSYS.MDB";

struct DbSession {
  jet::Workspace Workspace;
  std::array<jet::Database, kDatabaseSlots> Databases;
  std::array<jet::Recordset, kRecordsetSlots> Recordsets;
};

// The session of the process.
DbSession& Db();
// Closes everything and empties the slots (for tests).
void ResetDbSession();

// The password of a database letter: A-F, H, L and S their DbPassword; W the
// VQ-maintenance password in the VQ-maintenance editions and DbPassword W in
// the others. Any other text is reported as an unexpected case and gives "".
std::string Dpwd(const std::string& letter);
// The letter of database number n: the character at position n mod 100 of the
// letter table (blank or "" where the table has none).
std::string DatabaseLetter(int n);
// ";PWD=" & password & ";"
std::string ConnectText(const std::string& password);

// AppDir/QXSYS.MDW and AppDir/QXSYS.MDB, found without regard to case.
std::string WorkgroupFilePath();
std::string SystemDatabaseFilePath();

// Start-up, first part: the workgroup file (when it exists in AppDir) becomes
// the engine's, and the workspace "USER" is created for "QXﾕｰｻﾞｰ" with the
// workgroup password. 0, or the engine's error number with msg = its description.
long StartWorkspace(std::string& msg);
// The whole start-up of the session without the prompts of the start-up
// sequence: the workspace, SystemDbPath when QXSYS.MDB exists, and
// OpenSystemDatabase. 0, or the first error number with its description.
long StartDatabaseSession(std::string& msg);

// Opens SystemDbPath into Databases(1) (shared, writable, password of S), and
// the tables "S000" and "S100" into Recordsets(1) and (2) with index "Key00".
// 0, or the error number with msg = the description.
long OpenSystemDatabase(std::string& msg);

// Opens path into Databases(n) with the password of n's letter, after the wait
// for its lock file. Failures follow the error convention (erc set whatever it was).
void OpenDatabaseByNo(const std::string& path, int n, bool exclusive, bool readOnly, ErrorTriple& e);
// Closes every recordset open on Databases(n), then the database.
void CloseDatabaseByNo(int n, ErrorTriple& e);
// 0 when Recordsets(slot) moved to its first row, -1 on any failure.
int MoveFirstByNo(int slot);

// The slots, with error 9 for a number outside the table and 91 for an empty slot.
jet::Database& DatabaseAt(int n);
jet::Recordset& RecordsetAt(int slot);
// Opens table of Databases(dbSlot) into Recordsets(rsSlot) with the given
// current index ("" for none) and gives the recordset.
jet::Recordset& OpenTableInSlot(int rsSlot, int dbSlot, const std::string& table, const std::string& index);
// Closes Recordsets(slot) (when open) and empties the slot.
void ReleaseRecordset(int slot);
// Closes Databases(n) (when open) and empties the slot.
void ReleaseDatabase(int n);

}  // namespace qxd
