// The workgroup information file: users, groups and salted password hashes in
// an SQLite file of its own.
#include <sqlite3.h>

#include "jet/constants.h"
#include "jet/detail.h"
#include "jet/engine.h"
#include "jet/errors.h"
#include "jet/password_hash.h"
#include "jet/sqlite_file.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace qxd::jet {

namespace {

// Stored in MSysJet when the file is created and compared on each opening, so another SQLite file
// is not taken for a workgroup.
constexpr const char* kWorkgroupFormat = "QXD-JET-WORKGROUP";

// Users and groups share one table whose key ignores ASCII case, so a group cannot take a user's
// name, and "bob" collides with "Bob". MSysGroups has no foreign keys; callers make sure that both
// names exist.
const char* kWorkgroupSql = R"(
CREATE TABLE MSysJet(Name TEXT PRIMARY KEY, Value);
CREATE TABLE MSysAccounts(Name TEXT PRIMARY KEY COLLATE NOCASE, IsGroup INTEGER NOT NULL, Salt BLOB, Hash BLOB,
  Iterations INTEGER);
CREATE TABLE MSysGroups(GroupName TEXT NOT NULL COLLATE NOCASE, UserName TEXT NOT NULL COLLATE NOCASE,
  PRIMARY KEY(GroupName, UserName));
)";

// One statement on a workgroup connection.
class Q {
 public:
  Q(sqlite3* db, const std::string& sql) : db_(db) {
    const int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &s_, nullptr);
    // When this raises, the destructor does not run, but SQLite leaves the statement null after a
    // failed prepare, so nothing leaks.
    if (rc != SQLITE_OK) Fail(rc);
  }
  ~Q() { sqlite3_finalize(s_); }
  Q& Text(int i, const std::string& t) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so a temporary may be bound. Parameters count
    // from 1, while the columns read by Col and ColInt count from 0.
    sqlite3_bind_text(s_, i, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Q& Blob(int i, const std::string& t) {
    sqlite3_bind_blob(s_, i, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Q& Int(int i, long long n) {
    sqlite3_bind_int64(s_, i, n);
    return *this;
  }
  // True while there is a row to read, false once the statement has finished; a failure raises and
  // never looks like an empty result.
  bool Step() {
    const int rc = sqlite3_step(s_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Fail(rc);
  }
  std::string Col(int i) const {
    const auto* p = static_cast<const char*>(sqlite3_column_blob(s_, i));
    // NULL and zero-length values both come back as an empty string. The length is passed on, so
    // zero bytes inside a salt or hash survive.
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s_, i))) : std::string();
  }
  long long ColInt(int i) const { return sqlite3_column_int64(s_, i); }

 private:
  [[noreturn]] void Fail(int rc) {
    // The low byte is the primary result code: an extended code such as 1555 (primary key
    // violated) reduces to 19, SQLITE_CONSTRAINT.
    if ((rc & 0xff) == SQLITE_CONSTRAINT) Raise(jerr::kAccountExists);
    if ((rc & 0xff) == SQLITE_BUSY) Raise(jerr::kLocked);
    if ((rc & 0xff) == SQLITE_READONLY) Raise(jerr::kReadOnly);
    Raise(jerr::kNoWorkgroup);
  }
  sqlite3* db_;
  sqlite3_stmt* s_ = nullptr;
};

// Account names: 1 to 20 characters, no control characters and none of the
// characters the engine reserves, not starting with a blank.
void CheckAccountName(const std::string& name) {
  static const std::string reserved = "\"\\[]:|<>+=;,.?*/";
  bool ok = !name.empty() && name.front() != ' ' && CharCount(name) <= 20;
  // Read as unsigned, so that bytes of 0x80 and above in non-ASCII names do not count as control
  // characters.
  for (unsigned char c : name)
    if (c < 0x20 || reserved.find(static_cast<char>(c)) != std::string::npos) ok = false;
  if (!ok) Raise(jerr::kNotAnAccount, name);
}

void InsertAccount(sqlite3* db, const std::string& name, bool group, const std::string& password) {
  CheckAccountName(name);
  Q q(db, "INSERT INTO MSysAccounts(Name, IsGroup, Salt, Hash, Iterations) VALUES(?,?,?,?,?)");
  q.Text(1, name).Int(2, group ? 1 : 0);
  // For a group, parameters 3 to 5 stay unbound, which SQLite stores as NULL: a group has no
  // password.
  if (!group) {
    const PasswordHash h = HashPassword(password);
    q.Blob(3, h.salt).Blob(4, h.hash).Int(5, h.iterations);
  }
  // A name already taken, by a user or a group, breaks the primary key here and raises
  // kAccountExists.
  q.Step();
}

void InsertMember(sqlite3* db, const std::string& group, const std::string& user) {
  // OR IGNORE makes adding an existing member a no-op rather than an error.
  Q q(db, "INSERT OR IGNORE INTO MSysGroups(GroupName, UserName) VALUES(?,?)");
  q.Text(1, group).Text(2, user).Step();
}

// The caller owns the returned connection and must close it; on failure it is closed here before
// the error leaves.
sqlite3* OpenWorkgroupFile(const std::string& path, bool readOnly) {
  std::string resolved;
  if (path.empty() || ResolvePath(SlashPath(path), resolved) != Lookup::Found || !detail::IsRegularFile(resolved))
    Raise(jerr::kNoWorkgroup);
  sqlite3* db = nullptr;
  // Neither mode includes SQLITE_OPEN_CREATE, so opening never makes a new file.
  if (sqlite3_open_v2(resolved.c_str(), &db, readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE, nullptr) !=
      SQLITE_OK) {
    // SQLite usually hands out a connection even when opening fails, and it still has to be
    // closed.
    sqlite3_close_v2(db);
    Raise(jerr::kNoWorkgroup);
  }
  detail::ConfigureConnection(db);
  try {
    Q q(db, "SELECT Value FROM MSysJet WHERE Name = 'Format'");
    // A database without the MSysJet table already fails when the query is prepared, which ends in
    // kNoWorkgroup as well.
    if (!q.Step() || q.Col(0) != kWorkgroupFormat) Raise(jerr::kNoWorkgroup);
  } catch (...) {
    sqlite3_close_v2(db);
    throw;
  }
  return db;
}

// The kind of an account: 0 user, 1 group, -1 none.
int AccountKind(sqlite3* db, const std::string& name, std::string* stored = nullptr) {
  Q q(db, "SELECT IsGroup, Name FROM MSysAccounts WHERE Name = ?");
  q.Text(1, name);
  if (!q.Step()) return -1;
  // The lookup ignores case, so this gives callers the spelling on file: asking for "bob" may
  // yield "Bob".
  if (stored) *stored = q.Col(1);
  return static_cast<int>(q.ColInt(0));
}

std::vector<std::string> Names(sqlite3* db, const std::string& sql, const std::string& arg = {}) {
  Q q(db, sql);
  // An empty argument leaves the parameter NULL, and comparing with NULL matches no row, so
  // GroupsOf("") returns an empty list.
  if (!arg.empty()) q.Text(1, arg);
  std::vector<std::string> out;
  while (q.Step()) out.push_back(q.Col(0));
  return out;
}

}  // namespace

struct Workgroup::Impl {
  sqlite3* db = nullptr;
  ~Impl() {
    if (db) sqlite3_close_v2(db);
  }
};

void Workgroup::Create(const std::string& path, const std::string& adminPassword) {
  // The order matters: tables first, then the format mark, the accounts, and last the memberships
  // that refer to them.
  detail::CreateFileAtomically(path, [&](sqlite3* db) {
    const int rc = sqlite3_exec(db, kWorkgroupSql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) detail::RaiseSql(db, rc, path);
    Q(db, "INSERT INTO MSysJet(Name, Value) VALUES('Format', ?)").Text(1, kWorkgroupFormat).Step();
    InsertAccount(db, kAdminUser, false, adminPassword);
    InsertAccount(db, kAdminsGroup, true, {});
    InsertAccount(db, kUsersGroup, true, {});
    InsertMember(db, kAdminsGroup, kAdminUser);
    InsertMember(db, kUsersGroup, kAdminUser);
  });
}

Workgroup Workgroup::Open(const std::string& path) {
  // The Impl owns the connection and closes it when its last holder goes; if opening raises, db is
  // still null and there is nothing to close.
  auto d = std::make_shared<Impl>();
  d->db = OpenWorkgroupFile(path, false);
  return Workgroup(d);
}

void Workgroup::CreateUser(const std::string& name, const std::string& password) {
  // The account comes first, so that a bad or taken name raises before any membership is written.
  InsertAccount(d_->db, name, false, password);
  InsertMember(d_->db, kUsersGroup, name);
}

void Workgroup::CreateGroup(const std::string& name) {
  InsertAccount(d_->db, name, true, {});
}

void Workgroup::AddToGroup(const std::string& user, const std::string& group) {
  std::string u, g;
  if (AccountKind(d_->db, user, &u) != 0) Raise(jerr::kNotAnAccount, user);
  if (AccountKind(d_->db, group, &g) != 1) Raise(jerr::kNotAnAccount, group);
  // Writes the stored spellings rather than the caller's, so GroupsOf lists a group under the name
  // its account has.
  InsertMember(d_->db, g, u);
}

void Workgroup::RemoveFromGroup(const std::string& user, const std::string& group) {
  // Matches without regard to case; if the user is not a member, nothing is deleted and no error
  // is raised.
  Q(d_->db, "DELETE FROM MSysGroups WHERE GroupName = ? AND UserName = ?").Text(1, group).Text(2, user).Step();
}

void Workgroup::SetPassword(const std::string& user, const std::string& password) {
  // Without this check an unknown name would update no row and seem to succeed, and a group would
  // be given a password.
  if (AccountKind(d_->db, user) != 0) Raise(jerr::kNotAnAccount, user);
  const PasswordHash h = HashPassword(password);
  // Salt, hash and iteration count are replaced in one statement because VerifyPassword needs the
  // three that belong together.
  Q(d_->db, "UPDATE MSysAccounts SET Salt = ?, Hash = ?, Iterations = ? WHERE Name = ?")
      .Blob(1, h.salt)
      .Blob(2, h.hash)
      .Int(3, h.iterations)
      .Text(4, user)
      .Step();
}

std::vector<std::string> Workgroup::Users() const {
  // The column's NOCASE collation also governs the sorting, so "adam" comes before "Bob".
  return Names(d_->db, "SELECT Name FROM MSysAccounts WHERE IsGroup = 0 ORDER BY Name");
}

std::vector<std::string> Workgroup::Groups() const {
  return Names(d_->db, "SELECT Name FROM MSysAccounts WHERE IsGroup = 1 ORDER BY Name");
}

std::vector<std::string> Workgroup::GroupsOf(const std::string& user) const {
  return Names(d_->db, "SELECT GroupName FROM MSysGroups WHERE UserName = ? ORDER BY GroupName", user);
}

// Builds the identity a workspace carries: user, groups and the names of all accounts. With a
// workgroup file these are read once and the connection is closed before returning, so later
// changes to the file show only in workspaces created afterwards.
Workspace Engine::CreateWorkspace(const std::string& name, const std::string& user, const std::string& password) {
  auto identity = std::make_shared<detail::Identity>();
  if (systemDb_.empty()) {
    // The engine's own default: "Admin" without a password.
    if (!detail::SameName(user, kAdminUser) || !password.empty()) Raise(jerr::kBadAccount);
    identity->user = kAdminUser;
    identity->groups = {kAdminsGroup, kUsersGroup};
    identity->accounts = {kAdminUser, kAdminsGroup, kUsersGroup};
    return Workspace(name, identity);
  }
  sqlite3* db = OpenWorkgroupFile(systemDb_, true);
  try {
    PasswordHash stored;
    {
      Q q(db, "SELECT Name, Salt, Hash, Iterations FROM MSysAccounts WHERE Name = ? AND IsGroup = 0");
      q.Text(1, user);
      // An unknown name, a group's name and a wrong password all end in the same kBadAccount.
      if (!q.Step()) Raise(jerr::kBadAccount);
      // Keeps the name as stored, whatever case the caller typed.
      identity->user = q.Col(0);
      stored.salt = q.Col(1);
      stored.hash = q.Col(2);
      stored.iterations = static_cast<int>(q.ColInt(3));
    }
    if (!VerifyPassword(password, stored)) Raise(jerr::kBadAccount);
    identity->groups = Names(db, "SELECT GroupName FROM MSysGroups WHERE UserName = ? ORDER BY GroupName", user);
    identity->accounts = Names(db, "SELECT Name FROM MSysAccounts ORDER BY Name");
  } catch (...) {
    sqlite3_close_v2(db);
    throw;
  }
  sqlite3_close_v2(db);
  return Workspace(name, identity);
}

Engine& DBEngine() {
  // Constructed on the first call and shared by the whole process.
  static Engine engine;
  return engine;
}

std::string Workspace::UserName() const {
  return identity_ ? identity_->user : std::string();
}

}  // namespace qxd::jet
