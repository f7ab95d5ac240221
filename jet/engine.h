// The engine, its workgroup file and the workspaces of its users.
//
// A workgroup file keeps the users and groups with salted hashes of the users'
// passwords. Every workgroup has the user "Admin" and the groups "Admins" and
// "Users"; a new user is a member of "Users". Without a workgroup file the
// engine knows only "Admin" with an empty password.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "jet/database.h"

namespace qxd::jet {

namespace detail {
struct Identity;
}

class Workgroup {
 public:
  // A new workgroup file (3204 when the file exists); "Admin" gets adminPassword.
  static void Create(const std::string& path, const std::string& adminPassword = {});
  // 3028 when the file is missing or is no workgroup file.
  static Workgroup Open(const std::string& path);

  void CreateUser(const std::string& name, const std::string& password);
  void CreateGroup(const std::string& name);
  void AddToGroup(const std::string& user, const std::string& group);
  void RemoveFromGroup(const std::string& user, const std::string& group);
  void SetPassword(const std::string& user, const std::string& password);
  std::vector<std::string> Users() const;
  std::vector<std::string> Groups() const;
  std::vector<std::string> GroupsOf(const std::string& user) const;

  struct Impl;
  explicit Workgroup(std::shared_ptr<Impl> d) : d_(std::move(d)) {}

 private:
  std::shared_ptr<Impl> d_;
};

class Workspace {
 public:
  Workspace() = default;
  bool IsSet() const { return identity_ != nullptr; }
  std::string Name() const { return name_; }
  std::string UserName() const;

  // Opens a database. connect is ";PWD=password;" for a database with a
  // password; a wrong or missing one fails with 3031.
  Database OpenDatabase(const std::string& path, bool exclusive = false, bool readOnly = false,
                        const std::string& connect = {});
  // Opens a database only to read rows ahead of its normal open: what is read
  // through it may be used only once OpenDatabase of the same file has passed
  // its password check, as none is made here. Read-only, with no file hold and
  // no lock file, and it waits for nobody (a busy file fails at once). Fails as
  // OpenDatabase does for a file it cannot read, and with 3051 while a journal
  // lies beside the file.
  Database OpenToReadAhead(const std::string& path);
  // Creates a database and opens it. locale is a locale text (dbLangJapanese,
  // dbLangGeneral) that may end in ";PWD=password" for a database password.
  Database CreateDatabase(const std::string& path, const std::string& locale, int options = 64);

  Workspace(std::string name, std::shared_ptr<const detail::Identity> identity)
      : name_(std::move(name)), identity_(std::move(identity)) {}

 private:
  std::string name_;
  std::shared_ptr<const detail::Identity> identity_;
};

class Engine {
 public:
  // The workgroup file used by CreateWorkspace ("" for none).
  void SetSystemDB(const std::string& path) { systemDb_ = path; }
  const std::string& SystemDB() const { return systemDb_; }
  // A workspace for a user of the workgroup: 3029 when the user or the
  // password does not match, 3028 when the workgroup file is missing.
  Workspace CreateWorkspace(const std::string& name, const std::string& user, const std::string& password);

 private:
  std::string systemDb_;
};

// The engine of the process.
Engine& DBEngine();

}  // namespace qxd::jet
