// Containers and documents of a database, with their owners and the rights of
// the workgroup's accounts. Containers: "Databases" (document "MSysDb"),
// "Tables" (every table, system tables included) and "Relationships".
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qxd::jet {

namespace detail {
struct DatabaseImpl;
}

class Document {
 public:
  std::string Name() const { return name_; }
  std::string Container() const { return container_; }
  std::string Owner() const;
  // Only the owner (or a member of the owning group), a member of "Admins" or
  // an account with dbSecWriteOwner may give the document a new owner (3033);
  // the owner must be an account of the workgroup (3030).
  void SetOwner(const std::string& account);
  // The rights given to the account itself.
  long Permissions(const std::string& account) const;
  // Its rights with those of the groups it is a member of (for a user of the
  // workgroup) .
  long AllPermissions(const std::string& account) const;
  // As for the owner: the owner, "Admins" or dbSecWriteSec may change rights.
  void SetPermissions(const std::string& account, long rights);
  // Every account given rights on the document, with them.
  std::vector<std::pair<std::string, long>> AccountRights() const;

  Document(std::shared_ptr<detail::DatabaseImpl> db, std::string container, std::string name)
      : db_(std::move(db)), container_(std::move(container)), name_(std::move(name)) {}

 private:
  std::shared_ptr<detail::DatabaseImpl> db_;
  std::string container_, name_;
};

class Container {
 public:
  std::string Name() const { return name_; }
  std::vector<Document> Documents() const;
  Document GetDocument(const std::string& name) const;  // 3265 when absent
  // Rights that documents made later in this container start with.
  long Permissions(const std::string& account) const;
  void SetPermissions(const std::string& account, long rights);

  Container(std::shared_ptr<detail::DatabaseImpl> db, std::string name) : db_(std::move(db)), name_(std::move(name)) {}

 private:
  std::shared_ptr<detail::DatabaseImpl> db_;
  std::string name_;
};

}  // namespace qxd::jet
