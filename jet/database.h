// An open database: its tables and their definitions, recordsets, statements,
// containers and documents.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "jet/password_hash.h"
#include "jet/recordset.h"
#include "jet/security.h"
#include "jet/tabledef.h"
#include "jet/value.h"

namespace qxd::jet {

namespace detail {
struct DatabaseImpl;
}

// The rows of a query, for reading.
struct Snapshot {
  std::vector<std::string> columns;
  std::vector<std::vector<Value>> rows;
};

class Database {
 public:
  Database() = default;
  bool IsSet() const { return d_ != nullptr; }
  bool IsOpen() const;

  std::string Name() const;  // the path it was opened with
  bool Updatable() const;
  long CollatingOrder() const;
  void Close();  // closes its recordsets first

  // A table recordset (3078 when there is no such table, 3112 without the
  // right to read it).
  Recordset OpenRecordset(const std::string& table, int type = 1);
  std::vector<Recordset> Recordsets() const;  // the open ones

  // Runs an action statement (UPDATE, INSERT, DELETE) with "?" parameters
  // bound in order. With dbFailOnError a failed statement raises its error;
  // without it a statement that fails on its rows changes nothing and
  // reports no error (errors of the statement's text are always raised).
  // Gives the number of rows changed.
  long Execute(const std::string& sql, const std::vector<Value>& parameters = {}, int options = 0);
  long RecordsAffected() const;
  // Reads the rows of a SELECT statement.
  Snapshot Select(const std::string& sql, const std::vector<Value>& parameters = {});

  // Several changes as one: kept by CommitTrans, undone by Rollback.
  void BeginTrans();
  void CommitTrans();
  void Rollback();

  std::vector<TableDef> TableDefs();
  TableDef GetTableDef(const std::string& name);  // 3265 when absent
  TableDef CreateTableDef(const std::string& name) const;
  // Writes a new table with its fields, indexes and rights (3010 when it exists).
  void AppendTableDef(TableDef& table);
  void DeleteTableDef(const std::string& name);

  std::vector<Container> Containers();
  Container GetContainer(const std::string& name);  // 3265 when absent

  Properties GetProperties() const;

  // A mark that moves whenever rows may have changed: a change made through
  // this connection, or one that another connection or process committed.
  // (For callers that keep what they read between calls.)
  std::pair<std::uint64_t, long long> ChangeMark() const;
  // Whether both connections have the same file open and it is still the
  // file at their path (not replaced or moved since they opened it).
  bool SameFileAs(const Database& other) const;
  // The hash of the database password as the file kept it when it was opened
  // to read ahead, to be checked meanwhile (empty otherwise, and when it has none).
  PasswordHash StoredPassword() const;

  // Changes the database password (3031 when old is wrong); needs the database
  // opened exclusively.
  void NewPassword(const std::string& oldPassword, const std::string& newPassword);

  explicit Database(std::shared_ptr<detail::DatabaseImpl> d) : d_(std::move(d)) {}
  const std::shared_ptr<detail::DatabaseImpl>& Impl() const { return d_; }

 private:
  detail::DatabaseImpl& Checked() const;
  std::shared_ptr<detail::DatabaseImpl> d_;
};

}  // namespace qxd::jet
