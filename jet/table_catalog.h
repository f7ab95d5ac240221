// The SQL that builds tables and indexes, the catalog rows of indexes, and
// table definitions read back from the catalog.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "jet/detail.h"
#include "jet/tabledef_data.h"

namespace qxd::jet::detail {

// The column's definition in CREATE TABLE, with the checks of its type, size
// and zero-length rule; text columns sort by collation.
std::string ColumnSql(const ColumnInfo& c, const std::string& collation);
// CREATE INDEX for ix on table (a filtered index when it ignores nulls).
std::string IndexSql(const IndexInfo& ix, const std::string& table);
std::vector<ColumnInfo> ColumnsOf(const TableDefData& t);
// The index as it is built on table: checked against its columns, with its SQL name.
IndexInfo InfoOf(const IndexData& d, const std::vector<ColumnInfo>& columns, const std::string& table);
// Records ix and its columns in the catalog at ordinal.
void WriteIndexCatalog(DatabaseImpl& d, const std::string& table, const IndexInfo& ix, int ordinal);
// The definition of the catalog's table t, as appended to db.
std::shared_ptr<TableDefData> FromCatalog(const std::shared_ptr<DatabaseImpl>& db, const TableInfo& t);

}  // namespace qxd::jet::detail
