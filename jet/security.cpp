// Containers, documents, owners and rights.
#include "jet/security.h"

#include "jet/catalog.h"
#include "jet/constants.h"
#include "jet/database.h"
#include "jet/detail.h"
#include "jet/errors.h"
#include "platform/error.h"

namespace qxd::jet {

using namespace detail;

namespace {

// The catalog type of a container's documents (0 for a container without any).
int DocumentType(const std::string& container) {
  if (SameName(container, "Tables")) return kTableType;
  if (SameName(container, "Databases")) return kDatabaseDocument;
  return 0;
}

// The public methods here go through this check first. The reference is good only while the
// caller's shared_ptr keeps the database object alive, so don't store it.
DatabaseImpl& Open(const std::shared_ptr<DatabaseImpl>& db) {
  if (!db) throw RuntimeError(err::kObjectNotSet);
  db->CheckOpen();
  return *db;
}

// Gives an empty string when the catalog has no such row; CheckMayAdminister takes that as having
// no owner.
std::string OwnerOf(DatabaseImpl& d, int type, const std::string& name) {
  Stmt s(d, "SELECT Owner FROM MSysObjects WHERE Type = ? AND Name = ?");
  s.BindInt(1, type).BindText(2, name);
  return s.Step() ? s.Text(0) : std::string();
}

// Reads the account's one stored row and adds nothing from its groups. A missing row means 0,
// which is how WriteRights stores having no rights. An empty document stands for the container
// itself.
long OwnRights(DatabaseImpl& d, const std::string& container, const std::string& document, const std::string& account) {
  Stmt s(d, "SELECT Rights FROM MSysACEs WHERE Container = ? AND Document = ? AND Account = ?");
  s.BindText(1, container).BindText(2, document).BindText(3, account);
  return s.Step() ? static_cast<long>(s.Int(0)) : 0;
}

// Whether the user may change the rights (or the owner) of a document.
void CheckMayAdminister(DatabaseImpl& d, const std::string& container, const std::string& document,
                        const std::string& owner, long right) {
  if (d.identity->IsMember(kAdminsGroup)) return;
  // The owner may be a group, hence the membership test. The empty name is ruled out first, so
  // that a missing catalog row never counts as an owner to be matched.
  if (!owner.empty() && d.identity->IsMember(owner)) return;
  // One shared bit is enough: with right = 4, rights of 6 pass (6 & 4 = 4) and rights of 3 do not.
  if (d.Rights(container, document) & right) return;
  Raise(jerr::kNoPermission, document.empty() ? container : document);
}

void WriteRights(DatabaseImpl& d, const std::string& container, const std::string& document, const std::string& account,
                 long rights) {
  // Tested before the branch, so clearing the rights of an unknown account fails just as granting
  // them does.
  if (!d.identity->HasAccount(account)) Raise(jerr::kNotAnAccount, account);
  // Zero is kept as the absence of a row, so AccountRights does not list an account whose rights
  // were cleared here.
  if (rights == 0) {
    Stmt(d, "DELETE FROM MSysACEs WHERE Container = ? AND Document = ? AND Account = ?")
        .BindText(1, container)
        .BindText(2, document)
        .BindText(3, account)
        .Run();
  } else {
    // The value is stored whole, not merged with the old bits: writing 2 where 4 stood is meant to
    // leave 2, not 6. The replacement depends on a unique key over container, document and
    // account.
    Stmt(d, "INSERT OR REPLACE INTO MSysACEs(Container, Document, Account, Rights) VALUES(?, ?, ?, ?)")
        .BindText(1, container)
        .BindText(2, document)
        .BindText(3, account)
        .BindInt(4, rights)
        .Run();
  }
}

}  // namespace

std::string Document::Owner() const {
  return OwnerOf(Open(db_), DocumentType(container_), name_);
}

void Document::SetOwner(const std::string& account) {
  auto& d = Open(db_);
  d.CheckWritable();
  const int type = DocumentType(container_);
  CheckMayAdminister(d, container_, name_, OwnerOf(d, type, name_), dbSecWriteOwner);
  // Comes after the permission check, so a caller who may not change the owner gets kNoPermission
  // whether or not the account exists.
  if (!d.identity->HasAccount(account)) Raise(jerr::kNotAnAccount, account);
  Stmt(d, "UPDATE MSysObjects SET Owner = ? WHERE Type = ? AND Name = ?")
      .BindText(1, account)
      .BindInt(2, type)
      .BindText(3, name_)
      .Run();
}

long Document::Permissions(const std::string& account) const {
  return OwnRights(Open(db_), container_, name_, account);
}

long Document::AllPermissions(const std::string& account) const {
  auto& d = Open(db_);
  // Only the user of this database's identity gets the combined rights; any other account, even
  // one with groups, gets just its own row.
  if (SameName(account, d.identity->user)) return d.Rights(container_, name_);
  return OwnRights(d, container_, name_, account);
}

void Document::SetPermissions(const std::string& account, long rights) {
  auto& d = Open(db_);
  d.CheckWritable();
  CheckMayAdminister(d, container_, name_, OwnerOf(d, DocumentType(container_), name_), dbSecWriteSec);
  WriteRights(d, container_, name_, account, rights);
}

std::vector<std::pair<std::string, long>> Document::AccountRights() const {
  auto& d = Open(db_);
  std::vector<std::pair<std::string, long>> out;
  Stmt s(d, "SELECT Account, Rights FROM MSysACEs WHERE Container = ? AND Document = ? ORDER BY Account");
  s.BindText(1, container_).BindText(2, name_);
  while (s.Step()) out.emplace_back(s.Text(0), static_cast<long>(s.Int(1)));
  return out;
}

std::vector<Document> Container::Documents() const {
  auto& d = Open(db_);
  std::vector<Document> out;
  const int type = DocumentType(name_);
  // Such a container gives an empty list, so GetDocument on it ends in kItemNotFound.
  if (type == 0) return out;
  Stmt s(d, "SELECT Name FROM MSysObjects WHERE Type = ? ORDER BY Name COLLATE NOCASE");
  s.BindInt(1, type);
  while (s.Step()) out.emplace_back(db_, name_, s.Text(0));
  return out;
}

Document Container::GetDocument(const std::string& name) const {
  for (auto& doc : Documents())
    if (SameName(doc.Name(), name)) return doc;
  Raise(jerr::kItemNotFound);
}

long Container::Permissions(const std::string& account) const {
  return OwnRights(Open(db_), name_, "", account);
}

void Container::SetPermissions(const std::string& account, long rights) {
  auto& d = Open(db_);
  d.CheckWritable();
  // The container's own catalog row is wanted here, hence kContainerType; DocumentType would give
  // the type of the documents inside it.
  CheckMayAdminister(d, name_, "", OwnerOf(d, kContainerType, name_), dbSecWriteSec);
  WriteRights(d, name_, "", account, rights);
}

std::vector<Container> Database::Containers() {
  auto& d = Checked();
  std::vector<Container> out;
  Stmt s(d, "SELECT Name FROM MSysObjects WHERE Type = 3 ORDER BY rowid");
  while (s.Step()) out.emplace_back(d_, s.Text(0));
  return out;
}

Container Database::GetContainer(const std::string& name) {
  for (auto& c : Containers())
    if (SameName(c.Name(), name)) return c;
  Raise(jerr::kItemNotFound);
}

}  // namespace qxd::jet
