// Errors of the database engine: its numbers and Japanese descriptions, raised
// as RuntimeError values. A description may name an object ("'T000'"), never a
// password.
#pragma once

#include <string>

#include "platform/error.h"

namespace qxd::jet {

namespace jerr {
constexpr long kReserved = 3000;
constexpr long kInvalidArgument = 3001;
// Raised when a new definition takes the name of a table in the catalog. Compare kNameExists, for
// a definition that was appended before.
constexpr long kTableExists = 3010;
constexpr long kObjectNotFound = 3011;
constexpr long kNotAnIndex = 3015;
constexpr long kNoCurrentIndex = 3019;
constexpr long kUpdateWithoutEdit = 3020;
constexpr long kNoCurrentRecord = 3021;
constexpr long kDuplicate = 3022;
// Nothing could be found at the path. When something is there but is not a regular file, cannot be
// opened, or was exchanged during the opening, FileHold::Acquire raises kCannotOpen instead.
constexpr long kFileNotFound = 3024;
constexpr long kDiskFull = 3026;
constexpr long kReadOnly = 3027;
constexpr long kNoWorkgroup = 3028;
constexpr long kBadAccount = 3029;
constexpr long kNotAnAccount = 3030;
constexpr long kBadPassword = 3031;
constexpr long kNoPermission = 3033;
constexpr long kNoTransaction = 3034;
constexpr long kNoResources = 3035;
constexpr long kDiskError = 3043;
constexpr long kBadPath = 3044;
// An exclusive opening meets any other holder, or a shared one meets an exclusive holder, in this
// process or another.
constexpr long kInUse = 3045;
constexpr long kCorrupt = 3049;
constexpr long kCannotOpen = 3051;
constexpr long kIndexNull = 3058;
constexpr long kTooFewParameters = 3061;
constexpr long kSelectExecuted = 3065;
constexpr long kNoInputTable = 3078;
constexpr long kSyntaxError = 3075;
constexpr long kNoInsertPermission = 3107;
constexpr long kNoUpdatePermission = 3108;
constexpr long kNoDeletePermission = 3109;
constexpr long kNoReadDefPermission = 3110;
constexpr long kNoReadPermission = 3112;
constexpr long kBadName = 3125;
constexpr long kInvalidSql = 3129;
constexpr long kInsertSyntax = 3134;
constexpr long kSelectSyntax = 3141;
constexpr long kUpdateSyntax = 3144;
constexpr long kFieldTooSmall = 3163;
constexpr long kRecordDeleted = 3167;
constexpr long kFieldTwice = 3191;
constexpr long kDatabaseExists = 3204;
// DeleteTableDef raises this while a recordset of the table is open on the same connection.
constexpr long kLocked = 3218;
// Covers requests that do not fit their object, such as deleting a system table or allowing zero
// length on a field that is neither text nor memo.
constexpr long kInvalidOperation = 3219;
constexpr long kNotSupported = 3251;
constexpr long kBadFieldType = 3259;
constexpr long kNoFields = 3264;
constexpr long kItemNotFound = 3265;
constexpr long kPropertyNotFound = 3270;
constexpr long kPrimaryExists = 3283;
constexpr long kIndexExists = 3284;
constexpr long kRequired = 3314;
constexpr long kZeroLength = 3315;
constexpr long kUnrecognizedFormat = 3343;
constexpr long kNumericOverflow = 3349;
constexpr long kNameExists = 3367;
constexpr long kBadIndexField = 3409;
// Raised by CheckOpen once the database is closed.
constexpr long kObjectInvalid = 3420;
constexpr long kConversion = 3421;
// The list is not strictly in numeric order (3390 stands after 3421, 3075 after 3078), so look
// through all of it before adding a number.
constexpr long kAccountExists = 3390;
constexpr long kSharedPassword = 3621;
}  // namespace jerr

// The description of an engine error, with "|" (or "|1", "|2") replaced by the
// arguments.
std::string EngineErrorText(long number, const std::string& arg1 = {}, const std::string& arg2 = {});

// The error value for number with its description.
RuntimeError EngineError(long number, const std::string& arg1 = {}, const std::string& arg2 = {});

// Being noreturn, it lets callers go on without an else: GetTableDef dereferences info right after
// the null check that raises.
[[noreturn]] void Raise(long number, const std::string& arg1 = {}, const std::string& arg2 = {});

}  // namespace qxd::jet
