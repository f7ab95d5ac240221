// Builders of the suite's databases, for the admin tool, the tests and the
// demo installation: workgroup files, the system database, list databases and
// installed standard databases, rows, and readable dumps.
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "jet/jet.h"

namespace qxd::admin {

struct Account {
  std::string name;
  std::string password;             // users only
  std::vector<std::string> groups;  // groups the user joins
  bool group = false;               // a group, not a user
};

// A new workgroup file; "Admin" gets adminPassword. Groups are made before users.
void CreateWorkgroupFile(const std::string& path, const std::string& adminPassword,
                         const std::vector<Account>& accounts);

struct FieldSpec {
  std::string name;
  int type = jet::dbText;
  long size = 0;
  std::string description;  // "" for none
  bool required = false;
  bool allowZeroLength = true;
  std::string defaultValue;
};

struct TableSpec {
  std::string name;
  std::string description;
  std::vector<FieldSpec> fields;
  std::vector<std::string> key;  // fields of the primary index "Key00"
};

// Appends the table with its index "Key00" and its descriptions.
void CreateTable(jet::Database& db, const TableSpec& spec);

// The tables of the suite's databases.
TableSpec SystemTableS000();
TableSpec SystemTableS100();
TableSpec LockTable();
TableSpec ListTableData();
TableSpec ListTableT000();
TableSpec ListTableT001();

// QXSYS.MDB: "S000", "S100" and "Lock" with one free row per lock name.
jet::Database CreateSystemDatabase(jet::Workspace& ws, const std::string& path, const std::string& password,
                                   const std::vector<std::string>& locks);
// A list database: "Data", "Lock", "T000", "T001", in the Japanese locale.
jet::Database CreateListDatabase(jet::Workspace& ws, const std::string& path, const std::string& password);
// An installed standard database: "data" with the row "基本_標準" (I000 = level)
// and one table per (name, description); descriptions begin with the data's year.
jet::Database CreateStandardDatabase(jet::Workspace& ws, const std::string& path, const std::string& password,
                                     long level, const std::vector<std::pair<std::string, std::string>>& tables);

// One new row; values are converted to the types of the fields.
void AddRow(jet::Database& db, const std::string& table, const std::vector<std::pair<std::string, jet::Value>>& values);

// The rows of a table in the order of an index ("" for stored order): a line
// of field names, then one line per row, separated by tabs; Null shows as <Null>.
void DumpTable(jet::Database& db, const std::string& table, const std::string& index, std::ostream& out);
// The tables with their descriptions, fields and indexes.
void DescribeDatabase(jet::Database& db, std::ostream& out);
// Owners and rights of every document.
void DescribeRights(jet::Database& db, std::ostream& out);
// The rows of a query as DumpTable shows them.
void PrintSnapshot(const jet::Snapshot& snap, std::ostream& out);

}  // namespace qxd::admin
