// The engine's constants, with the values of the DAO interface the suite's
// programs were written against.
#pragma once

namespace qxd::jet {

// Field types.
enum FieldType : int {
  dbBoolean = 1,
  dbByte = 2,
  dbInteger = 3,
  dbLong = 4,
  dbCurrency = 5,
  dbSingle = 6,
  dbDouble = 7,
  dbDate = 8,
  dbBinary = 9,
  dbText = 10,
  dbLongBinary = 11,
  dbMemo = 12,
  dbGUID = 15,
  dbBigInt = 16,
};

// Field attributes.
constexpr long dbFixedField = 1;
constexpr long dbVariableField = 2;
constexpr long dbUpdatableField = 32;
// Index field attribute: descending order.
constexpr long dbDescending = 1;

// Table attributes: system tables carry both bits.
constexpr long dbSystemObject = static_cast<long>(0x80000002L);
constexpr long dbHiddenObject = 1;

// Execute options.
constexpr int dbFailOnError = 128;

// Recordset types (only table recordsets are offered).
constexpr int dbOpenTable = 1;

// Edit modes.
constexpr int dbEditNone = 0;
constexpr int dbEditInProgress = 1;
constexpr int dbEditAdd = 2;

// Rights of an account on a document.
constexpr long dbSecNoAccess = 0;
constexpr long dbSecFullAccess = 0xFFFFF;
constexpr long dbSecDelete = 0x10000;
constexpr long dbSecReadSec = 0x20000;
constexpr long dbSecWriteSec = 0x40000;
constexpr long dbSecWriteOwner = 0x80000;
constexpr long dbSecCreate = 1;
constexpr long dbSecReadDef = 4;
constexpr long dbSecWriteDef = 0x1000C;
constexpr long dbSecRetrieveData = 20;
constexpr long dbSecInsertData = 32;
constexpr long dbSecReplaceData = 64;
constexpr long dbSecDeleteData = 128;
constexpr long dbSecDBOpen = 2;
constexpr long dbSecDBExclusive = 4;
constexpr long dbSecDBAdmin = 8;

// Database format and collating orders.
constexpr int dbVersion40 = 64;
constexpr long dbSortGeneral = 1033;
constexpr long dbSortJapanese = 1041;

// Locale texts for CreateDatabase.
inline constexpr const char* dbLangGeneral = ";LANGID=0x0409;CP=1252;COUNTRY=0";
inline constexpr const char* dbLangJapanese = ";LANGID=0x0411;CP=932;COUNTRY=0";

// The accounts every workgroup has.
inline constexpr const char* kAdminUser = "Admin";
inline constexpr const char* kAdminsGroup = "Admins";
inline constexpr const char* kUsersGroup = "Users";

}  // namespace qxd::jet
