/*
 * Makes a new installed list out of an existing one: the tables are copied as structure only, and
 * the single row written is a "download" row that takes over I000 of the old list. The work is
 * done in a temporary file beside the target, which gets its final name only when it is finished
 * and closed, so a half-built list never stands under that name. Database slots 1 (source) and 2
 * (new list) are shared by the steps and are released on failure too.
 */
#include "db/installed_list.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <random>

#include "db/session.h"
#include "db/snull.h"
#include "jet/file_lock.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "sys/files.h"

namespace qxd {

namespace {

// The structure of one table of Databases(1) made again in Databases(2).
void CopyTable(const std::string& name) {
  jet::Database& source = DatabaseAt(1);
  jet::Database& target = DatabaseAt(2);
  jet::TableDef from = source.GetTableDef(name);
  jet::TableDef to = target.CreateTableDef(name);

  for (const jet::Index& sourceIndex : from.Indexes()) {
    jet::Index index = to.CreateIndex(sourceIndex.Name());
    for (const jet::Field& f : sourceIndex.Fields()) index.AppendField(index.CreateField(f.Name()));
    index.SetPrimary(sourceIndex.Primary());
    index.SetRequired(sourceIndex.Required());
    index.SetUnique(sourceIndex.Unique());
    index.SetIgnoreNulls(sourceIndex.IgnoreNulls());
    to.AppendIndex(index);
  }
  for (const jet::Field& f : from.Fields()) {
    jet::Field field = to.CreateField(f.Name(), f.Type(), f.Size());
    if (f.Type() == jet::dbText || f.Type() == jet::dbMemo) field.SetAllowZeroLength(f.AllowZeroLength());
    field.SetRequired(f.Required());
    field.SetDefaultValue(f.DefaultValue());
    to.AppendField(field);
  }
  target.AppendTableDef(to);

  // Descriptions follow AppendTableDef because, as in DAO, such a property can be appended only to
  // an object that is already saved in its database.
  for (const jet::Field& f : from.Fields()) {
    for (const jet::Property& p : f.GetProperties()) {
      if (p.name != "Description") continue;
      to.GetField(f.Name()).GetProperties().Append(jet::CreateProperty("Description", jet::dbText, p.value));
      break;
    }
  }
  const jet::Value description = from.GetProperties().Item("Description").value;  // 3270 when it has none
  to.GetProperties().Append(jet::CreateProperty("Description", jet::dbText, description));
}

}  // namespace

// Leaves the Admins group as owner with full access and takes the rights of the Users group, the
// admin user and the workgroup user away. The Databases container and the MSys tables are passed
// over. It reaches only documents that exist when it runs, so Build calls it after the last
// CopyTable.
void RestrictListRights(jet::Database& db) {
  for (const jet::Container& container : db.Containers()) {
    if (container.Name() == "Databases") continue;
    for (jet::Document doc : container.Documents()) {
      if (container.Name() == "Tables" && Left(doc.Name(), 4) == "MSys") continue;
      doc.SetPermissions(jet::kUsersGroup, jet::dbSecNoAccess);
      doc.SetPermissions(jet::kAdminsGroup, jet::dbSecFullAccess);
      doc.SetOwner(jet::kAdminsGroup);
      doc.SetPermissions(jet::kAdminUser, jet::dbSecNoAccess);
      doc.SetPermissions(kWorkgroupUser, jet::dbSecNoAccess);
    }
  }
}

namespace {

constexpr const char* kTempStart = ".~";
constexpr const char* kTempEnd = ".tmp";

// True only when the digits name a process that no longer exists. Signal 0 delivers nothing and
// just tests; a process of another user gives EPERM, not ESRCH, and so counts as running. At most
// 9 digits keeps the number within pid_t, and text that is not a number counts as not gone, so its
// file stays.
bool ProcessGone(const std::string& digits) {
  if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
  const pid_t pid = static_cast<pid_t>(std::atol(digits.c_str()));
  return pid > 0 && pid != getpid() && kill(pid, 0) != 0 && errno == ESRCH;
}

// The lock files that lists being built by killed runs left beside their
// temporary files (".~<name>.<pid>.<n>.ldb"); the temporary files themselves
// are taken away by the engine's next creation in the folder.
void RemoveLeftOverLockFiles(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = readdir(dir)) {
    std::string file = entry->d_name;
    if (file.rfind(kTempStart, 0) != 0 || file.size() < 8 || file.compare(file.size() - 4, 4, ".ldb") != 0) continue;
    // Read from the end, because the list's name may hold dots itself: ".~list.mdb.4321.77.ldb"
    // gives the stem ".~list.mdb.4321.77", whose last dot stands before 77 and the one before it
    // in front of the pid 4321.
    const std::string stem = file.substr(0, file.size() - 4);
    const std::size_t random = stem.rfind('.');
    const std::size_t pid = random == std::string::npos || random == 0 ? std::string::npos : stem.rfind('.', random - 1);
    if (pid == std::string::npos) continue;
    if (ProcessGone(stem.substr(pid + 1, random - pid - 1))) unlinkat(dirfd(dir), file.c_str(), 0);
  }
  closedir(dir);
}

void RemoveQuietly(const std::string& path) {
  // When the database file cannot be removed, its journal and lock file stay with it; a file that
  // was never there does not stop their removal.
  if (unlink(path.c_str()) != 0 && errno != ENOENT) return;
  unlink((path + "-journal").c_str());
  unlink(jet::LockFilePath(path).c_str());
}

// Moves the finished list into place; 3204 when a file is there and may not be replaced.
void MoveIntoPlace(const std::string& temp, const std::string& path, bool replace) {
  bool moved;
  int e;
  if (replace) {
    moved = rename(temp.c_str(), path.c_str()) == 0;
    e = errno;
  } else {
    // Check and move are one step here, so a list that appeared during the build is not
    // overwritten but gives EEXIST.
    moved = renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0;
    e = errno;
    if (!moved && (e == EINVAL || e == ENOSYS)) {
      // A file system without the no-replace move: a hard link does the same.
      moved = link(temp.c_str(), path.c_str()) == 0;
      e = errno;
      // After the link both names lead to the same file, so the temporary one has to go.
      if (moved) unlink(temp.c_str());
    }
  }
  if (moved) {
    const std::string folder = ParentOf(path).empty() ? "." : ParentOf(path);
    // Syncing the folder makes the new name last through a power loss. A failure is passed over,
    // as the list is already in place.
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
      fsync(fd);
      close(fd);
    }
    return;
  }
  if (e == EEXIST) jet::Raise(jet::jerr::kDatabaseExists);
  jet::Raise(jet::jerr::kCannotOpen, path);
}

void Build(const std::string& listPath, const std::string& tempPath) {
  auto& s = Db();
  const std::string password = Dpwd("W");
  LdbWait(listPath);
  s.Databases[1] = s.Workspace.OpenDatabase(listPath, true, true, ConnectText(password));

  OpenTableInSlot(1, 1, "Data", "Key00");
  // Stays 0 when the move to the first row of the old list does not return 0.
  jet::Value level = 0;
  if (MoveFirstByNo(1) == 0) level = Snull(1, "I000");
  ReleaseRecordset(1);

  s.Databases[2] =
      s.Workspace.CreateDatabase(tempPath, std::string(jet::dbLangJapanese) + ";PWD=" + password, jet::dbVersion40);
  CopyTable("Data");
  CopyTable("Lock");

  jet::Recordset& data = OpenTableInSlot(2, 2, "data", "");
  data.AddNew();
  data.SetField("A000", "download");
  data.SetField("A001", "");
  data.SetField("I000", level);
  data.SetField("M000", "");
  data.Update();
  ReleaseRecordset(2);

  CopyTable("T000");
  CopyTable("T001");
  RestrictListRights(DatabaseAt(2));
}

// Each slot has its own try, so an error in slot 1 does not keep slot 2 from being released, nor
// replace the error InstalledListCreate is about to pass on.
void ReleaseSlots() {
  for (int n : {1, 2}) {
    try {
      ReleaseRecordset(n);
      ReleaseDatabase(n);
    } catch (const std::exception&) {
    }
  }
}

}  // namespace

void InstalledListCreate(const std::string& listPath, const std::string& newPath, bool replace) {
  const std::string target = SlashPath(newPath);
  const std::string folder = ParentOf(target);
  const std::string name = NameOf(target);
  struct stat st {};
  // Spares the build when the name is already taken; lstat also notices a dangling link. The move
  // checks again, since a file may appear meanwhile.
  if (!replace && lstat(target.c_str(), &st) == 0)
    jet::Raise(jet::jerr::kDatabaseExists);
  RemoveLeftOverLockFiles(folder.empty() ? "." : folder);
  std::random_device random;
  // Placed in the target's folder because neither rename nor link works across file systems. The
  // pid in the name lets a later run tell whether its builder still lives.
  const std::string temp = (folder.empty() ? "" : folder + "/") + kTempStart + name + "." + std::to_string(getpid()) +
                           "." + std::to_string(random() % 1000000) + kTempEnd;
  try {
    Build(listPath, temp);
    ReleaseDatabase(2);
    ReleaseDatabase(1);
    MoveIntoPlace(temp, target, replace);
  } catch (...) {
    // The slots are released before the files are removed, and the error then goes on to the
    // caller unchanged.
    ReleaseSlots();
    RemoveQuietly(temp);
    throw;
  }
}

// One missing table is enough for false, and extra tables do not matter. The list is opened apart
// from the numbered slots, so whatever they hold is left alone.
bool InstalledListComplete(const std::string& path) {
  jet::Database db = Db().Workspace.OpenDatabase(path, false, true, ConnectText(Dpwd("W")));
  bool complete = true;
  for (const char* table : kInstalledListTables) {
    bool found = false;
    for (jet::TableDef& def : db.TableDefs()) found = found || def.Name() == table;
    complete = complete && found;
  }
  db.Close();
  return complete;
}

}  // namespace qxd
